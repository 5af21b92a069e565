#pragma once

#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/stats/TablasEstadisticas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt::test {

// An installation folder whose OMx/ holds the statistical tables the build
// generated; the tables read so far are forgotten before and after.
class StatTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString conf = dir.filePath(QStringLiteral("OMx/"));
        ASSERT_TRUE(QDir().mkpath(conf));
        for (const char* name : {"VTacnt.OMX", "vttstudent.omx", "vttab1A.omx", "vttab1B.omx", "vttab2.omx"}) {
            const QString from = buildPath(QStringLiteral("OMx/") + QLatin1String(name));
            ASSERT_TRUE(QFile::copy(from, conf + QLatin1String(name))) << name;
        }
        Globales().reset();
        Globales().RutaConf = conf;
        OlvidaTablasEstadisticas();
    }

    void TearDown() override
    {
        OlvidaTablasEstadisticas();
        Globales().reset();
    }

    QString conf() const { return Globales().RutaConf; }

    QTemporaryDir dir;
};

} // namespace vt::test
