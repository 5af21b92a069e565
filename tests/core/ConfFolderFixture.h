#pragma once

// Fresh program state and parameters, with an empty configuration folder
// of the test's own as RutaConf.

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt::test {

class ConfFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::Globales().reset();
        vt::Parametros().reset();
        conf = dir.path() + "/OMx/";
        QDir().mkpath(conf);
        vt::Globales().RutaConf = conf;
    }
    void TearDown() override
    {
        vt::Globales().reset();
        vt::Parametros().reset();
    }

    QTemporaryDir dir;
    QString conf; // ends in "/"
};

} // namespace vt::test
