#pragma once

// The certificate window's fixture, shared by the text and the workbook
// certificate tests.

#include "common/InstalacionMuestra.h"
#include "core/config/ParamGrafica.h"
#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "core/selection/EstadoSeleccion.h"
#include "platform/db/Conexion.h"
#include "platform/files/Files.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/forms/Certifi.h"

#include <QComboBox>
#include <QDir>

namespace vt::test {

// The certificate window over the sheet DIMEN / TORNO1 / EJE-100 with
// three rows of 3 March 2025 (DIAM 25.00, 25.02, 25.04) selected by date.
class CertifiForm : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        g.CarpetaJet = g.CarpetaHojas = g.RutaApp + QStringLiteral("Tutorial/");
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        AnchosCampos();
        ASSERT_TRUE(GPConfLee());
        g.IdiomaActual = 1;
        g.UsuarioActual = QStringLiteral("AB");
        g.FormatoActual = QStringLiteral("DIMEN");
        g.MaquinaActual = QStringLiteral("TORNO1");
        g.ProductoActual = QStringLiteral("EJE-100");
        g.RutaCCC = g.RutaApp + QStringLiteral("CCC/");
        QDir().mkpath(g.RutaCCC);
        const QString sheet = Carpeta() + QStringLiteral("Tutorial/DIMEN/TORNO1/EJE-100.mdb");
        g.CadenaDatos = CadenaModelo(sheet);
        g.TablaDatos = QStringLiteral("Datos");
        hoja.Open(g.CadenaDatos);
        hoja.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                     {vb::FromDate(dia), vb::FromDate(dia + 1)});
        for (int i = 0; i < 3; ++i)
            fila(dia + (10 + i) / 24.0, 25.0 + 0.02 * i);
        LeeColumnasFormato(g.FormatoActual, g.Caracteristicas);
        LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, g.MaquinaActual, g.ProductoActual, false);
        CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, g.ProductoActual, g.MaquinaActual);
        ParamGraficaT& pg = Parametros().ParamGrafica;
        pg.ModoDesde = pg.ModoHasta = ModoSeleccion::Fecha;
        pg.FechaDesde = dia;
        pg.FechaHasta = dia + 1;
        clona();
    }
    void TearDown() override
    {
        Seleccion().ClonHojaDatos = db::Recordset();
        hoja.Close();
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    void clona()
    {
        Seleccion().ClonHojaDatos = hoja.OpenRecordset(QStringLiteral("Select * from Datos order by N"));
    }
    void fila(double fecha, double diam)
    {
        hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, DIAM, ACABADO) "
                                    "VALUES (?, 1, 'OPER1', 0, ?, 'BR')"),
                     {vb::FromDate(fecha), diam});
    }
    static QString plantilla(const QString& nombre, const QStringList& lineas)
    {
        const QString ruta = Globales().RutaCCC + nombre;
        EXPECT_TRUE(files::writeLines1252(ruta, lineas).ok);
        return ruta;
    }
    static void elige(Certifi& w, const QString& nombre)
    {
        w.Form_Load();
        w.ComboCCC->setEditText(nombre);
        w.ComboCCC_Click();
    }
    static QStringList conceptosDelGrid(Certifi& w)
    {
        QStringList out;
        const grid::GridModel* m = w.TG->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 1), Qt::DisplayRole).toString() + u'=' + m->data(m->index(r, 2), Qt::DisplayRole).toString();
        return out;
    }
    static QStringList lineasDe(const QString& ruta)
    {
        QStringList l;
        EXPECT_TRUE(files::readLines1252(ruta, &l).ok) << ruta.toStdString();
        return l;
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    db::Conexion hoja;
    ui::TestUi ui;
};

} // namespace vt::test
