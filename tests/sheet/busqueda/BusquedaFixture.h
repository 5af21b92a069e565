/*
 * Gives each search test a fresh plant: the shared globals are reset, the sample files are written
 * and the globals are pointed at them before the catalog opens. Tests hand the open config
 * connection to busca, set its scope with alcance and find a sheet's file with hoja.
 */
#pragma once

// The sample plant's installation in a temporary folder, its catalog open
// as the main window opens it, for the search over its sheets.

#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Dates.h"
#include "sheet/Busqueda.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt::test {

class BusquedaMuestra : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Seleccion().reset();
        Principal().reset();
        Parametros().reset();
        ASSERT_EQ(sample::WriteInstallation(dir.path(), buildPath(QStringLiteral("OMx")), QStringLiteral("~~")), QString());
        EstadoGlobal& g = Globales();
        g.RutaApp = dir.path() + u'/';
        g.RutaConf = g.RutaApp + QStringLiteral("OMx/");
        g.RutaCCC = g.RutaApp + QStringLiteral("CCC/");
        ASSERT_TRUE(InitIdioma().ok());
        g.TipoBD = tipobd::Jet;
        g.CarpetaHojas = tutorial();
        g.CadenaConfig = ConnStr(tutorial() + QStringLiteral("Veltrano.MDB"));
        config.Open(g.CadenaConfig);
    }
    void TearDown() override
    {
        config.Close();
        Globales().reset();
        Seleccion().reset();
    }

    QString tutorial() const { return dir.path() + QStringLiteral("/Tutorial/"); }
    QString hoja(const QString& f, const QString& m, const QString& p) const
    {
        return tutorial() + f + u'/' + m + u'/' + p + QStringLiteral(".mdb");
    }

    // The whole plant, the first three days of the sample rows.
    void alcance(BusquedaGeneral& b, const QString& clave)
    {
        // Leaves the filter and the hooks alone, so a test may set them before or after this call.
        b.clave = clave;
        b.formatos = {QStringLiteral("DIMEN"), QStringLiteral("INSPEC")};
        b.maquinas = {QStringLiteral("TORNO1"), QStringLiteral("TORNO2"), QStringLiteral("PRENSA1")};
        b.productos = {QStringLiteral("EJE-100"), QStringLiteral("EJE-150"), QStringLiteral("BUJE-20"), QStringLiteral("TAPA-A")};
        b.desde = vb::DateSerial(2025, 1, 6);
        // A bare date is midnight, so the time is added to keep the rows of 8 January in the
        // period.
        b.hasta = vb::DateSerial(2025, 1, 8) + vb::TimeSerial(23, 59, 59);
    }

    // Declared before config, so it is destroyed after it: the connection is gone before its
    // folder is deleted.
    QTemporaryDir dir;
    db::Conexion config;
};

} // namespace vt::test
