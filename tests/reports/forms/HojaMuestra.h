#pragma once

// The scope reports over a window of 3 March 2025 the sample has no rows
// in, with rows the test writes into the sheet DIMEN / TORNO1 / EJE-100.

#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "dialogs/Documentos.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"

#include <QPair>

namespace vt::test {

class HojaMuestra : public test::InstalacionMuestra {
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
        g.FormatoActual = QStringLiteral("DIMEN");
        g.MaquinaActual = QStringLiteral("TORNO1");
        g.ProductoActual = QStringLiteral("EJE-100");
        ParamGraficaT& pg = Parametros().ParamGrafica;
        pg.NIdi = 1;
        pg.FechaDesde = desde;
        pg.FechaHasta = hasta;
        pg.ColumnasSel.clear();
        hoja.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/DIMEN/TORNO1/EJE-100.mdb")));
        hoja.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                     {vb::FromDate(desde - 1), vb::FromDate(hasta + 1)});
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
        Globales().MensaBox = [this](const QString& t, ui::Icon, double s) { avisos << QPair<QString, double>(t, s); };
    }
    void TearDown() override
    {
        hoja.Close();
        SetAbridorDocumentos({});
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    void fila(double fecha, const QVariant& diam, const QVariant& acabado, const QVariant& nota)
    {
        hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, DIAM, ACABADO) "
                                    "VALUES (?, 1, 'OPER1', ?, 0, ?, ?)"),
                     {vb::FromDate(fecha), nota, diam, acabado});
    }
    // The rows of the sheet's table (the second table of the format).
    static QList<QStringList> filas(const test::HtmlLeido& h, int tabla)
    {
        QList<QStringList> out;
        for (const test::FilaLeida& f : h.tablas.value(tabla))
            out << f.textos();
        return out;
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    const double desde = dia + 10.0 / 24, hasta = dia + 12.0 / 24;
    db::Conexion hoja;
    QStringList abiertos;
    QList<QPair<QString, double>> avisos;
    ui::TestUi answers;
};


} // namespace vt::test
