#include "common/TestSupport.h"
#include "platform/vb/Format.h"
#include "reports/CumplimientoMuestra.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace vt;
using namespace vt::cumplimiento;

using test::CumplimientoMuestra;

TEST_F(CumplimientoMuestra, TableCAndTheListingsTotalsEqualTheValuesWorkedByHand)
{
    cincoFilas();
    const ResultadoCumplimiento r = HabiliProc(p);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.algunFormato);
    EXPECT_EQ(r.filas, 3);
    // DIAM: range 0.04 over d2(5) = 2.326; LONG: range 0.2; RUGOS: moving
    // ranges 0, 0, 0, 1.5 over 4 and d2(2) = 1.128, mean 0.8, CP Null.
    const double sDiam = 0.04 / 2.326, sLong = 0.2 / 2.326, sRugos = 1.5 / 4 / 1.128;
    db::Conexion c;
    c.Open(ConnStr(trabajo));
    db::Recordset rs = c.OpenRecordset(QStringLiteral("Select * from C order by Caracteristica"),
                                       db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const struct {
        const char* car;
        double plan, fuera, bita;
        QVariant cp;
        double cpk;
    } esperado[] = {{"DIAM", 120, 0, 0, 0.1 / (6 * sDiam), 0.05 / sDiam / 3},
                    {"LONG", 120, 0, 0, 0.4 / (6 * sLong), 0.2 / sLong / 3},
                    {"RUGOS", 24, 1, 1, QVariant(), (1.6 - 0.8) / sRugos / 3}};
    for (const auto& e : esperado) {
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(QStringLiteral("Area")).toString(), QStringLiteral(".."));
        EXPECT_EQ(rs.value(QStringLiteral("Maquina")).toString(), QStringLiteral("TORNO1"));
        EXPECT_EQ(rs.value(QStringLiteral("Proceso")).toString(), QStringLiteral("EJE-100"));
        EXPECT_EQ(rs.value(QStringLiteral("Formato")).toString(), QStringLiteral("DIMEN"));
        EXPECT_EQ(rs.value(QStringLiteral("Caracteristica")).toString(), QLatin1String(e.car));
        EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("nPlan")).toDouble(), e.plan) << e.car;
        EXPECT_EQ(rs.value(QStringLiteral("nReal")).toDouble(), 5);
        EXPECT_EQ(rs.value(QStringLiteral("nFuera")).toDouble(), e.fuera) << e.car;
        EXPECT_EQ(rs.value(QStringLiteral("nBitacora")).toDouble(), e.bita) << e.car;
        const QVariant cp = rs.value(QStringLiteral("CP"));
        EXPECT_EQ(cp.isNull(), e.cp.isNull()) << e.car;
        if (!e.cp.isNull()) {
            EXPECT_NEAR(cp.toDouble(), e.cp.toDouble(), 1e-9) << e.car;
        }
        EXPECT_NEAR(rs.value(QStringLiteral("CPK")).toDouble(), e.cpk, 1e-9) << e.car;
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    c.Close();

    ListadoCumplimiento l;
    l.desde = p.desde;
    l.hasta = p.hasta;
    const QString ruta = ListaCumplimiento(l);
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_TRUE(ruta.contains(QStringLiteral("_Reports/InspAMPFC/InspAMPFC_"))) << ruta.toStdString();
    const test::HtmlLeido h = test::LeeHtml(ruta);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_GE(h.bloques.size(), 5);
    EXPECT_EQ(h.bloques[1].texto, LangText(0, 77));
    EXPECT_EQ(h.bloques[2].texto, LangText(1, 10) + QStringLiteral(" 03/03/2025 00:00:00 ") + LangText(2, 10)
                                      + QStringLiteral(" 04/03/2025 00:00:00"));
    EXPECT_EQ(h.bloques[3].texto, LangText(14, 58) + QStringLiteral(" Area, Maquina, Proceso, Formato, Caracteristica"));
    ASSERT_EQ(h.tablas.size(), 1);
    const QList<QStringList> t = filas(h, 0);
    // three title lines; "<tr></tr>" and the area; "<tr></tr>" and the
    // machine; the three characteristics; the group's block and the grand
    // block of three rows each
    ASSERT_EQ(t.size(), 3 + 2 + 2 + 3 + 3 + 3);
    EXPECT_EQ(t[4], QStringList{QStringLiteral("..")});
    EXPECT_EQ(t[6], (QStringList{"", "TORNO1"}));
    EXPECT_EQ(t[7].mid(0, 5), (QStringList{"", "", "EJE-100", "DIMEN", "DIAM"}));
    EXPECT_EQ(t[7].mid(5, 6), (QStringList{"0.00", "0.00", "", "120.00", "5.00", "4.17"}));
    EXPECT_EQ(t[9].mid(5, 4), (QStringList{"1.00", "1.00", "100.00", "24.00"}));
    EXPECT_EQ(t[9][11], QString());   // RUGOS has no Cp
    // nReal over nPlan: 15 / 264; Cp weighed by nReal over the rows that
    // have one; Cpk by nReal over all three.
    const double cp = (0.1 / (6 * sDiam) + 0.4 / (6 * sLong)) / 2;
    const double cpk = (0.05 / sDiam / 3 + 0.2 / sLong / 3 + (1.6 - 0.8) / sRugos / 3) / 3;
    const QStringList totales{"", "", "", "", "", "1.00", "1.00", "100.00%", "264.00", "15.00", "5.68%",
                              vb::Format(cp, QStringLiteral("0.00")), vb::Format(cpk, QStringLiteral("0.00"))};
    EXPECT_EQ(t[12], totales);
    EXPECT_EQ(t[15], totales);
}

TEST_F(CumplimientoMuestra, TheFilterIsCheckedAndBoundOverTableCsColumns)
{
    cincoFilas();
    ASSERT_TRUE(HabiliProc(p).ok);
    ListadoCumplimiento l;
    l.desde = p.desde;
    l.hasta = p.hasta;
    l.agrupacion = 3;
    l.filtro = QStringLiteral("Caracteristica = 'DIAM' Or nFuera > 0");
    QString ruta = ListaCumplimiento(l);
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_TRUE(ruta.contains(QStringLiteral("/InspAPCFM/"))) << ruta.toStdString();
    test::HtmlLeido h = test::LeeHtml(ruta);
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.textos().contains(QStringLiteral("Filtro: Caracteristica = 'DIAM' Or nFuera > 0")));
    // grouped by product, then characteristic, format and machine
    const QList<QStringList> t = filas(h, 0);
    ASSERT_GE(t.size(), 9);
    EXPECT_EQ(t[6], (QStringList{"", "EJE-100"}));
    EXPECT_EQ(t[7].mid(0, 5), (QStringList{"", "", "DIAM", "DIMEN", "TORNO1"}));
    EXPECT_EQ(t[8].mid(0, 5), (QStringList{"", "", "RUGOS", "DIMEN", "TORNO1"}));

    // A quote in a value is the value's: no row has it, the head stands alone.
    l.filtro = QStringLiteral("Caracteristica = 'DI''AM'");
    ruta = ListaCumplimiento(l);
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_TRUE(test::LeeHtml(ruta).tablas.isEmpty());

    // Anything but a condition on the table's columns lists nothing.
    for (const char* refused : {"1=1; Delete from C", "Fecha > 0", "nReal > (Select 1)"}) {
        ui.clearShown();
        ui.answer(ui::Answer::Ok);
        l.filtro = QLatin1String(refused);
        EXPECT_TRUE(ListaCumplimiento(l).isEmpty()) << refused;
        ASSERT_EQ(ui.shown().size(), 1) << refused;
        EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Exclamation);
    }
    EXPECT_EQ(tablaC().size(), 3);
}

TEST_F(CumplimientoMuestra, AWorkDatabaseWithoutTableCSaysSoAndARunKeepsTheRowsBeforeIt)
{
    {
        db::Conexion c;
        c.Open(ConnStr(trabajo));
        c.Execute(QStringLiteral("Drop table C"));
        c.Close();
    }
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(HabiliProc(p).ok);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(LangText(4, 77)));
}

// Table C filled by a child killed at random moments holds the rows of the
// run before or those of a whole run, never a part of one; the file stays
// sound and no journal or log is left once it is opened again.
TEST_F(CumplimientoMuestra, ARunKilledAtAnyMomentLeavesTheRowsBeforeOrAWholeRun)
{
    // Enough sheets' worth of rows that a run takes a while.
    for (int i = 0; i < 400; ++i)
        fila(1 + i / 30.0, 25.0 + (i % 3) * 0.01, 100.0, 0.5 + (i % 2) * 0.1, i % 7 ? QString() : QStringLiteral("TM=0.1"));
    ASSERT_TRUE(HabiliProc(p).ok);
    const QStringList entera = tablaC();
    ASSERT_EQ(entera.size(), 3);
    QRandomGenerator azar(72);
    const PeticionCumplimiento peticion = p;
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        {
            db::Conexion c;
            c.Open(ConnStr(trabajo));
            c.Execute(QStringLiteral("Delete from C"));
            c.Execute(QStringLiteral("Insert into C (Area, Maquina, Caracteristica, nReal) values ('..', 'ANTES', 'X', 1)"));
            c.Close();
        }
        const QStringList antes = tablaC();
        test::RunKilledAfter(
            [&] {
                Globales().ConConfig.Close();
                ASSERT_TRUE(OpenDBOK(Globales().CadenaConfig, Globales().ConConfig, true));
                for (;;)
                    HabiliProc(peticion);
            },
            2000 + qint64(azar.bounded(200000)));
        const QStringList ahora = tablaC();
        EXPECT_TRUE(ahora == antes || ahora == entera) << vuelta << ": " << ahora.join(u'\n').toStdString();
        EXPECT_EQ(tablaC(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        for (const char* resto : {"-journal", "-wal"})
            EXPECT_FALSE(QFileInfo::exists(trabajo + QLatin1String(resto))) << resto;
    }
}
