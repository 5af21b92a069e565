#pragma once

// The scope reports over a window of 3 March 2025 the sample has no rows
// in, with rows the test writes into the sheets of product EJE-100 of a
// format (DIMEN unless the fixture names another) on its machines
// (TORNO1, or the fixture's).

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

#include <array>

namespace vt::test {

class HojaMuestra : public test::InstalacionMuestra {
protected:
    explicit HojaMuestra(const QString& formato = QStringLiteral("DIMEN"),
                         const QStringList& maquinas = {QStringLiteral("TORNO1")})
        : formato_(formato), maquinas_(maquinas)
    {
    }
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        g.CarpetaJet = g.CarpetaHojas = g.RutaApp + QStringLiteral("Tutorial/");
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        AnchosCampos();
        ASSERT_TRUE(GPConfLee());
        g.IdiomaActual = 1;
        g.FormatoActual = formato_;
        g.MaquinaActual = QStringLiteral("TORNO1");
        g.ProductoActual = QStringLiteral("EJE-100");
        ParamGraficaT& pg = Parametros().ParamGrafica;
        pg.NIdi = 1;
        pg.FechaDesde = desde;
        pg.FechaHasta = hasta;
        pg.ColumnasSel.clear();
        for (qsizetype i = 0; i < maquinas_.size(); ++i) {
            db::Conexion& h = hojas[size_t(i)];
            h.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/") + formato_ + u'/' + maquinas_[i]
                                + QStringLiteral("/EJE-100.mdb")));
            h.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                      {vb::FromDate(desde - 1), vb::FromDate(hasta + 1)});
        }
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
        Globales().MensaBox = [this](const QString& t, ui::Icon, double s) { avisos << QPair<QString, double>(t, s); };
    }
    void TearDown() override
    {
        for (db::Conexion& h : hojas)
            h.Close();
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

    const QString formato_;
    const QStringList maquinas_;
    const double dia = vb::DateSerial(2025, 3, 3);
    const double desde = dia + 10.0 / 24, hasta = dia + 12.0 / 24;
    // The sheet of each machine, in the fixture's order; `hoja` the first.
    std::array<db::Conexion, 2> hojas;
    db::Conexion& hoja = hojas[0];
    QStringList abiertos;
    QList<QPair<QString, double>> avisos;
    ui::TestUi answers;
};


} // namespace vt::test
