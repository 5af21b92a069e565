#pragma once

// The sample installation, written once for a suite, with the program
// state a report or listing starts from: the program folder, the language
// table, the company, the catalog and work databases, and a clock stopped
// at 4 March 2025, 05:06:07. Tests that use it link vt_sample.

#include "core/kinds/ConexionBD.h"
#include "core/config/Arranque.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Dates.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

class InstalacionMuestra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        carpeta_ = std::make_unique<QTemporaryDir>();
        escrita_ = sample::WriteInstallation(carpeta_->path(), buildPath(QStringLiteral("OMx")), QStringLiteral("~~"));
    }
    static void TearDownTestSuite() { carpeta_.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(escrita_, QString());
        Limpia();
        qputenv("VELTRANO_HOME", carpeta_->path().toUtf8());
        InitProgramFolders();
        ASSERT_TRUE(InitIdioma().ok());
        ASSERT_TRUE(LeeCompania());
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.CadenaConfig = ConnStr(g.RutaApp + QStringLiteral("Tutorial/Veltrano.MDB"));
        g.CadenaTrabajo = ConnStr(g.RutaApp + QStringLiteral("VLTRWORK.MDB"));
        vb::SetClock([] { return Momento(); });
    }
    void TearDown() override
    {
        vb::SetClock({});
        Limpia();
        qunsetenv("VELTRANO_HOME");
    }
    static void Limpia()
    {
        Seleccion().reset();
        Globales().reset();
        Parametros().reset();
        Principal().reset();
    }

    static QDateTime Momento() { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)); }
    static QString Carpeta() { return carpeta_->path() + QLatin1Char('/'); }
    // A test that writes the catalog works on a copy of it in `carpeta`,
    // so the suite's later tests find it as the sample made it.
    static void UsaCopiaCatalogo(const QString& carpeta)
    {
        EstadoGlobal& g = Globales();
        const QString copia = carpeta + QStringLiteral("/Veltrano.MDB");
        ASSERT_TRUE(QFile::copy(g.RutaApp + QStringLiteral("Tutorial/Veltrano.MDB"), copia));
        g.CadenaConfig = ConnStr(copia);
    }

private:
    static inline std::unique_ptr<QTemporaryDir> carpeta_;
    static inline QString escrita_;
};

} // namespace vt::test
