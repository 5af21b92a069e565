#pragma once

// The compliance report's fixture over the sample installation, shared by
// the computing and the window tests.

#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/Cumplimiento.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vt::test {


// The compliance report over the sample's format DIMEN on one day, 3 March
// 2025, for EJE-100 on TORNO1: copies of the catalog (every set-up sampled
// every 60 minutes), of the sheet and of the work database, so that the
// suite's other tests find the sample as it was written.
//   DIAM  V, sides B, subgroups of 5, 24.95..25.05 on TORNO1
//   LONG  V, sides B, subgroups of 5, 99.8..100.2
//   RUGOS V, sides S, single values, up to 1.6
//   ACABADO  kind L: never counted
class CumplimientoMuestra : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        const QString r = copias.path() + u'/';
        UsaCopiaCatalogo(copias.path());
        ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("DIMEN/TORNO1")));
        ASSERT_TRUE(QFile::copy(g.RutaApp + QStringLiteral("Tutorial/DIMEN/TORNO1/EJE-100.mdb"),
                                r + QStringLiteral("DIMEN/TORNO1/EJE-100.mdb")));
        ASSERT_TRUE(QFile::copy(g.RutaApp + QStringLiteral("VLTRWORK.MDB"), r + QStringLiteral("VLTRWORK.MDB")));
        trabajo = r + QStringLiteral("VLTRWORK.MDB");
        g.CadenaTrabajo = ConnStr(trabajo);
        g.CarpetaJet = g.CarpetaHojas = r;
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        g.ConConfig.Execute(QStringLiteral("UPDATE CXP SET CXPNMUES = 60"));
        AnchosCampos();
        ASSERT_TRUE(GPConfLee());
        hoja.Open(CadenaModelo(r + QStringLiteral("DIMEN/TORNO1/EJE-100.mdb")));
        hoja.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                     {vb::FromDate(dia - 1), vb::FromDate(dia + 2)});
        p.desde = dia;
        p.hasta = dia + 1;
        p.formatos = {QStringLiteral("DIMEN")};
        p.maquinas = {QStringLiteral("TORNO1")};
        p.productos = {QStringLiteral("EJE-100")};
        p.cCpk = QStringLiteral("CP");
        p.niveles = {false, true, true, true};
    }
    void TearDown() override
    {
        hoja.Close();
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    void fila(double horas, double diam, double lon, double rugos, const QString& bitacora = QString())
    {
        hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, DIAM, LONG, RUGOS) "
                                    "VALUES (?, 1, 'OPER1', ?, 0, ?, ?, ?)"),
                     {vb::FromDate(dia + horas / 24), bitacora.isEmpty() ? QVariant() : QVariant(bitacora), diam, lon, rugos});
    }
    // Five rows at 8:00: DIAM and LONG one subgroup each, RUGOS one value
    // out of specification with a note.
    void cincoFilas()
    {
        const double d[] = {25.00, 25.02, 24.98, 25.00, 25.00};
        const double l[] = {100.0, 100.1, 99.9, 100.0, 100.0};
        const double ru[] = {0.5, 0.5, 0.5, 0.5, 2.0};
        for (int i = 0; i < 5; ++i)
            fila(8 + i / 60.0, d[i], l[i], ru[i], i == 4 ? QStringLiteral("@RUGOS alto") : QString());
    }
    QStringList tablaC(const QString& sql = QStringLiteral("Select * from C order by Caracteristica"))
    {
        db::Conexion c;
        c.Open(ConnStr(trabajo));
        QStringList out;
        db::Recordset rs = c.OpenRecordset(sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs.FieldCount(); ++i)
                f << (rs.value(i).isNull() ? QStringLiteral("Null") : rs.value(i).toString());
            out << f.join(u'|');
        }
        rs.Close();
        c.Close();
        return out;
    }
    static QList<QStringList> filas(const HtmlLeido& h, int t)
    {
        QList<QStringList> out;
        for (const FilaLeida& f : h.tablas.value(t))
            out << f.textos();
        return out;
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    QTemporaryDir copias;
    QString trabajo;
    db::Conexion hoja;
    cumplimiento::PeticionCumplimiento p;
    ui::TestUi ui;
};

} // namespace vt::test
