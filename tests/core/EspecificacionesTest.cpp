#include "core/formats/Especificaciones.h"

#include "core/formats/Caracteristicas.h"
#include "tests/core/CatalogoCaracteristicasFixture.h"

#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "tests/common/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>

#include <cmath>
#include <random>
#include <sqlite3.h>

namespace vt {
namespace {

using test::CatalogoCaracteristicas;

const QString M1 = QStringLiteral("M1");
const QString P1 = QStringLiteral("P1");

class EspecificacionesTest : public CatalogoCaracteristicas {
protected:
    void Carga()
    {
        EstadoGlobal& g = Globales();
        g.MaquinaActual = M1;
        g.ProductoActual = P1;
        LeeColumnasFormato(QStringLiteral("F1"), g.Caracteristicas);
        sinHistoria_ = LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, M1, P1, false);
        CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, P1, M1);
    }
    static const HistEspecificacionesT& H() { return Globales().HistEspecificaciones; }
    QStringList sinHistoria_;
};

// Computed on use: the runtime's date base is not ready while statics of
// other files are initialised.
double K2020() { return vb::DateSerial(2020, 3, 1) + vb::TimeSerial(8, 0, 0); }
double K2021() { return vb::DateSerial(2021, 6, 15); }

TEST_F(EspecificacionesTest, LimitsAtADate)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("B"), 2);
    Cxp(M1, P1, QStringLiteral("A"));
    Cxp(M1, P1, QStringLiteral("B"));
    Esp(M1, P1, QStringLiteral("A"), K2021(), {-1, 0, 1}, {-0.5, 0, 0.5}, {-2, 0, 2}, {-7, 0, 7});
    Esp(M1, P1, QStringLiteral("A"), K2020(), {-10, 1, 10}, {-5, 1, 5}, {-20, 1, 20}, {-30, 1, 30});
    // B's history already reaches back to 1-1-1900; a generic machine row
    // is not used while the machine has its own.
    Esp(M1, P1, QStringLiteral("B"), vb::DateSerial(1900, 1, 1), {-8, 0, 8}, {-4, 0, 4});
    Esp(QStringLiteral("***"), P1, QStringLiteral("B"), K2021(), {-9, 0, 9}, {-9, 0, 9});
    ui::TestUi ui;
    Carga();
    EXPECT_TRUE(sinHistoria_.isEmpty());
    ASSERT_EQ(H().usadas(1), 3); // two rows and the default row
    EXPECT_EQ(H().usadas(2), 1);
    EXPECT_EQ(H().filas(), 3);
    EXPECT_EQ(H().fila(2, 3).FechaVigor, 0); // past B's history

    // Before the first change: the default row.
    const double antes = K2020() - 1;
    EXPECT_EQ(LInfEspEnFecha(H(), 1, antes), -3);
    EXPECT_EQ(LMedEspEnFecha(H(), 1, antes), 0);
    EXPECT_EQ(LSupEspEnFecha(H(), 1, antes), 3);
    EXPECT_EQ(LInfCtlEnFecha(H(), 1, antes), -2);
    EXPECT_EQ(LSupCtlEnFecha(H(), 1, antes), 2);
    // On the very time of a change the new row holds; a second earlier not.
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2020()), 10);
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2020() - 1.0 / 86400), 3);
    EXPECT_EQ(LMedCtlEnFecha(H(), 1, K2020()), 1);
    // After the last change.
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2021() + 100), 1);
    EXPECT_EQ(LInfCtlEnFecha(H(), 1, K2021() + 100), -0.5);
    EXPECT_EQ(LSupEspEnFecha(H(), 2, K2021() + 100), 8);

    // The set the lookups return.
    Globales().ConjEspVigente = 1;
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2021()), 2);
    Globales().ConjEspVigente = 2;
    EXPECT_EQ(LInfEspEnFecha(H(), 1, K2020()), -30);
    Globales().ConjEspVigente = 3;
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2021()), 0);
    Globales().ConjEspVigente = 0;

    // The loaded records carry the limits in force now.
    const RegCaracteristica& a = Globales().Caracteristicas[1];
    EXPECT_EQ(a.EspSup, 1);
    EXPECT_EQ(a.EspSupB, 2);
    EXPECT_EQ(a.EspInfC, -7);
    EXPECT_EQ(a.LimSupCtl, 0.5);

    // Widest limits over a period spanning both changes stop at the row in
    // force at its start (the default row).
    EXPECT_EQ(LInfEMin(H(), 1, antes, K2021() + 1), -10);
    EXPECT_EQ(LSupEMax(H(), 1, antes, K2021() + 1), 10);
    EXPECT_EQ(LSupEMax(H(), 1, K2021(), K2021() + 1), 1);
}

TEST_F(EspecificacionesTest, CharacteristicWithoutHistoryKeepsItsSetUpLimits)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("SIN"), 2);
    Cxp(M1, P1, QStringLiteral("A"));
    Cxp(M1, QStringLiteral("***"), QStringLiteral("SIN"),
        {{QStringLiteral("CXPLINFE"), 4}, {QStringLiteral("CXPLMEDE"), 5}, {QStringLiteral("CXPLSUPE"), 6},
         {QStringLiteral("CXPLINFN"), 4.5}, {QStringLiteral("CXPMEDIA"), 5}, {QStringLiteral("CXPLSUPN"), 5.5}});
    Esp(M1, P1, QStringLiteral("A"), K2020(), {-1, 0, 1}, {-1, 0, 1});
    ui::TestUi ui;
    QStringList temporales;
    Globales().MensaBox = [&](const QString& t, ui::Icon, double s) {
        temporales.append(t);
        EXPECT_EQ(s, 4);
    };
    LeeColumnasFormato(QStringLiteral("F1"), Globales().Caracteristicas);
    EXPECT_EQ(LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, M1, P1, true),
              QStringList{QStringLiteral("SIN")});
    ASSERT_EQ(temporales.size(), 1);
    EXPECT_EQ(temporales[0], QStringLiteral("Module1. LeeTablaSpecs(M1\\P1). No Specifications History for \r\n\r\nSIN "));
    CargaCaracteristicas(Globales().Caracteristicas, Globales().HistEspecificaciones, P1, M1);

    const RegCaracteristica& sin = Globales().Caracteristicas[2];
    EXPECT_EQ(sin.EspInf, 4);
    EXPECT_EQ(sin.EspNom, 5);
    EXPECT_EQ(sin.EspSup, 6);
    EXPECT_EQ(sin.EspInfB, -3);
    EXPECT_EQ(sin.EspSupC, 4);
    EXPECT_EQ(sin.LimInfCtl, 4.5);
    EXPECT_EQ(sin.LimSupCtl, 5.5);
    // Its lookups answer the same set-up limits at any date, not the zeros
    // of an empty row that would put every value out of specification.
    EXPECT_EQ(H().usadas(2), 1);
    EXPECT_EQ(LInfEspEnFecha(H(), 2, K2021()), 4);
    EXPECT_EQ(LMedEspEnFecha(H(), 2, K2020()), 5);
    EXPECT_EQ(LSupEspEnFecha(H(), 2, K2021()), 6);
    EXPECT_EQ(LSupCtlEnFecha(H(), 2, K2021()), 5.5);
    Globales().ConjEspVigente = 2;
    EXPECT_EQ(LSupEspEnFecha(H(), 2, K2021()), 4);
    Globales().ConjEspVigente = 0;
    EXPECT_EQ(LInfEMin(H(), 2, K2020(), K2021()), 4);
}

TEST_F(EspecificacionesTest, FijarLimitesAtTheGenericMachineScope)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Cxp(QStringLiteral("***"), P1, QStringLiteral("A"), {{QStringLiteral("CXPDECIM"), 1}});
    Esp(QStringLiteral("***"), P1, QStringLiteral("A"), K2020(), {-1, 0, 1}, {-1, 0, 1}, {-2, 0, 2}, {-3, 0, 3});
    ui::TestUi ui;
    Carga();
    ASSERT_EQ(Globales().Caracteristicas[1].Alcance, QStringLiteral("*P"));
    QStringList temporales;
    Globales().MensaBox = [&](const QString& t, ui::Icon, double) { temporales.append(t); };

    // A refusal writes nothing.
    ui.answer(ui::Answer::No);
    EXPECT_FALSE(FijarLimites(1, K2021(), 0.1, 0.2, 0.3));
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(FijarLimites(1, K2021(), -0.12345, 0.01, 0.98765));
    EXPECT_EQ(ui.last().icon, ui::Icon::Question);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral(": ***\n")));
    EXPECT_EQ(temporales.size(), 1);

    db::Recordset cxp = con().OpenRecordset(QStringLiteral("Select * from CXP"));
    ASSERT_EQ(cxp.RecordCount(), 1);
    EXPECT_EQ(cxp.value(QStringLiteral("CXPMAQUI")).toString(), QStringLiteral("***"));
    EXPECT_DOUBLE_EQ(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), 0.988); // 1 + 2 decimals
    EXPECT_DOUBLE_EQ(cxp.value(QStringLiteral("CXPMEDIA")).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), -0.123);
    EXPECT_EQ(cxp.value(QStringLiteral("CXPETAPA")).toString(), QStringLiteral("C"));
    const RegCaracteristica& a = Globales().Caracteristicas[1];
    EXPECT_EQ(a.Etapa, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(a.LimSupCtl, 0.988);

    db::Recordset esp = con().OpenRecordset(QStringLiteral("Select * from ESP order by ESPFECHA desc"));
    ASSERT_EQ(esp.RecordCount(), 2);
    EXPECT_EQ(esp.value(QStringLiteral("ESPMAQUI")).toString(), QStringLiteral("***"));
    EXPECT_EQ(vb::ToDate(esp.value(QStringLiteral("ESPFECHA")).toDateTime()), K2021());
    EXPECT_DOUBLE_EQ(esp.value(QStringLiteral("ESPLSUPN")).toDouble(), 0.988);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUPE")).toDouble(), 1);
    // Sets B and C go on from the newest row instead of becoming 0.
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUEB")).toDouble(), 2);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLINEC")).toDouble(), -3);

    // Reloaded, the new row is in force from its date for every machine.
    Globales().MaquinaActual = QStringLiteral("M9");
    LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, QStringLiteral("M9"), P1, false);
    Globales().ConjEspVigente = 1;
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2021()), 2);
    EXPECT_DOUBLE_EQ(LSupCtlEnFecha(H(), 1, K2021()), 0.988);
    EXPECT_EQ(LSupCtlEnFecha(H(), 1, K2021() - 1), 1);
}

TEST_F(EspecificacionesTest, FijarLimitesWithoutSetUpRowStops)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    ui::TestUi ui;
    Carga();
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(FijarLimites(1, K2021(), 1, 2, 3));
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. FijarLimites.\n\n")));
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral(" : A")));
    EXPECT_EQ(con().OpenRecordset(QStringLiteral("Select * from ESP")).RecordCount(), 0);
}

TEST_F(EspecificacionesTest, FijarLimitesWhenTheSetUpRowIsGoneStillAddsTheHistoryRow)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Cxp(M1, P1, QStringLiteral("A"));
    ui::TestUi ui;
    Carga();
    con().Execute(QStringLiteral("DELETE FROM CXP"));
    ui.answer(ui::Answer::Yes);
    ui.answer(ui::Answer::Ok); // not found
    ui.answer(ui::Answer::Ok); // recorded
    ASSERT_TRUE(FijarLimites(1, K2021(), 1, 2, 3));
    EXPECT_TRUE(ui.messages()[1].endsWith(QStringLiteral("CXPCARAC='A'\nNot Found.")));
    db::Recordset esp = con().OpenRecordset(QStringLiteral("Select * from ESP"));
    ASSERT_EQ(esp.RecordCount(), 1);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUPN")).toDouble(), 3);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUPE")).toDouble(), 0);
}

TEST_F(EspecificacionesTest, FijarLimitesTwiceOnOneDateUpdatesTheRowAndAgreesWithTheSetUpRow)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Cxp(M1, P1, QStringLiteral("A"));
    Esp(M1, P1, QStringLiteral("A"), K2020(), {-1, 0, 1}, {-1, 0, 1});
    ui::TestUi ui;
    Carga();
    Globales().MensaBox = [](const QString&, ui::Icon, double) {};
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(FijarLimites(1, K2021(), 1, 2, 3));
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(FijarLimites(1, K2021(), 4, 5, 6));

    db::Recordset esp = con().OpenRecordset(QStringLiteral("Select * from ESP order by ESPFECHA desc"));
    ASSERT_EQ(esp.RecordCount(), 2);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLINFN")).toDouble(), 4);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUPN")).toDouble(), 6);
    EXPECT_EQ(esp.value(QStringLiteral("ESPLSUPE")).toDouble(), 1);
    db::Recordset cxp = con().OpenRecordset(QStringLiteral("Select * from CXP"));
    EXPECT_EQ(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), 6);
    LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, M1, P1, false);
    EXPECT_EQ(LSupCtlEnFecha(H(), 1, K2021()), 6);
}

TEST_F(EspecificacionesTest, FijarLimitesWritesNothingWhenTheHistoryRowCannotBeWritten)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Cxp(M1, P1, QStringLiteral("A"), {{QStringLiteral("CXPLSUPN"), 9}});
    Esp(M1, P1, QStringLiteral("A"), K2020(), {-1, 0, 1}, {-1, 0, 9});
    ui::TestUi ui;
    Carga();
    con().Execute(QStringLiteral("CREATE TRIGGER NoEsp BEFORE INSERT ON ESP BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ui.answer(ui::Answer::Yes);
    EXPECT_THROW(FijarLimites(1, K2021(), 1, 2, 3), db::DbException);
    EXPECT_EQ(con().OpenRecordset(QStringLiteral("Select CXPLSUPN from CXP")).value(0).toDouble(), 9);
    EXPECT_EQ(con().OpenRecordset(QStringLiteral("Select * from ESP")).RecordCount(), 1);
    EXPECT_EQ(Globales().Caracteristicas[1].LimSupCtl, 9);
}

TEST_F(EspecificacionesTest, TheFirstFixWithoutHistoryKeepsTheSetUpLimitsForEarlierRows)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("SIN"), 1);
    Cxp(M1, P1, QStringLiteral("SIN"),
        {{QStringLiteral("CXPLINFE"), 4}, {QStringLiteral("CXPLMEDE"), 5}, {QStringLiteral("CXPLSUPE"), 6},
         {QStringLiteral("CXPLINFN"), 4.5}, {QStringLiteral("CXPMEDIA"), 5}, {QStringLiteral("CXPLSUPN"), 5.5}});
    ui::TestUi ui;
    Carga();
    Globales().MensaBox = [](const QString&, ui::Icon, double) {};
    ui.answer(ui::Answer::Yes);
    ASSERT_TRUE(FijarLimites(1, K2021(), 4.8, 5, 5.2));

    EXPECT_EQ(con().OpenRecordset(QStringLiteral("Select * from ESP")).RecordCount(), 2);
    EXPECT_TRUE(LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, M1, P1, false).isEmpty());
    // Before the fix: the limits the characteristic carried, not -3/0/3.
    EXPECT_EQ(LInfEspEnFecha(H(), 1, K2020()), 4);
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2020()), 6);
    EXPECT_EQ(LSupCtlEnFecha(H(), 1, K2020()), 5.5);
    // From the fix on: the new control limits with the same specification.
    EXPECT_EQ(LSupEspEnFecha(H(), 1, K2021()), 6);
    EXPECT_DOUBLE_EQ(LSupCtlEnFecha(H(), 1, K2021()), 5.2);
    EXPECT_EQ(H().usadas(1), 2);
}

TEST(HistEspecificaciones, WidestLimitsWithoutRowInForce)
{
    HistEspecificacionesT h;
    h.reset(1);
    h.setClave(1, QStringLiteral("X1"));
    RegEspecificacion r;
    r.FechaVigor = K2021();
    r.InfE = -1;
    h.agrega(1, r);
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(LInfEMin(h, 1, K2020(), K2020() + 1), -5);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. LInfEMin.\n")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral(" X1\n")));
    // Outside the array every lookup gives its no-row value.
    EXPECT_EQ(LMedCtlEnFecha(h, 7, K2021()), 0.5);
}

// The row in force is the first, as the rows stand, dated at or before the
// moment: found by halves in a history loaded newest first and row by row in
// one added out of order, with equal dates giving the first of them.
TEST(HistEspecificaciones, TheRowInForceIsTheFirstDatedAtOrBeforeTheMoment)
{
    const double d1 = vb::DateSerial(2020, 1, 1), d2 = vb::DateSerial(2021, 1, 1), d3 = vb::DateSerial(2022, 1, 1);
    const auto historia = [](std::initializer_list<std::pair<double, double>> filas) {
        HistEspecificacionesT h;
        h.reset(1);
        for (const auto& [fecha, lic] : filas) {
            RegEspecificacion r;
            r.FechaVigor = fecha;
            r.InfN = lic;
            h.agrega(1, r);
        }
        return h;
    };
    const HistEspecificacionesT enOrden = historia({{d3, 3}, {d2, 2}, {d2, 22}, {d1, 1}});
    const HistEspecificacionesT revuelta = historia({{d1, 1}, {d3, 3}, {d2, 2}});
    const HistEspecificacionesT conNaN = historia({{d3, 3}, {std::nan(""), 9}, {d1, 1}});
    struct Caso {
        const HistEspecificacionesT* h;
        double fecha;
        double esperado; // 0: no row in force (the lookup's own value)
    };
    const Caso casos[] = {
        {&enOrden, d1 - 1, 0},      {&enOrden, d1, 1},          {&enOrden, d2 - 0.5, 1},
        {&enOrden, d2, 2},          {&enOrden, d2 + 0.5, 2},    {&enOrden, d3, 3},
        {&enOrden, d3 + 400, 3},    {&revuelta, d1 - 1, 0},     {&revuelta, d3 + 1, 1},
        {&revuelta, d1 + 1, 1},     {&conNaN, d3 + 1, 3},       {&conNaN, d2, 1},
        {&conNaN, std::nan(""), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fecha);  // a NaN moment has no date text
        const RegEspecificacion* r = c.h->enVigor(1, c.fecha);
        EXPECT_EQ(r ? r->InfN : 0, c.esperado);
        EXPECT_EQ(LInfCtlEnFecha(*c.h, 1, c.fecha), c.esperado);
    }
    EXPECT_EQ(enOrden.enVigor(2, d3), nullptr);
    EXPECT_EQ(enOrden.enVigor(-1, d3), nullptr);
}

// A walk through the dates of a pass, in order, backwards, repeated, in
// jumps and with a NaN moment, gives at each step the six limits the
// lookups give, over a history in order (equal dates included), one out of
// order, one with a NaN row and an index without rows.
TEST(HistEspecificaciones, TheLimitsFollowedAlongAPassAreThoseOfTheLookupsAtEachDate)
{
    const double d1 = vb::DateSerial(2020, 1, 1), d2 = vb::DateSerial(2021, 1, 1), d3 = vb::DateSerial(2022, 1, 1);
    const auto historia = [](std::initializer_list<double> fechas) {
        HistEspecificacionesT h;
        h.reset(2);
        double k = 1;
        for (double fecha : fechas) {
            RegEspecificacion r;
            r.FechaVigor = fecha;
            r.InfE = -k, r.MedE = 0, r.SupE = k;
            r.InfB = -10 * k, r.MedB = k, r.SupB = 10 * k;
            r.InfN = -k / 2, r.MedN = k / 4, r.SupN = k / 2;
            h.agrega(1, r);
            ++k;
        }
        return h;
    };
    const HistEspecificacionesT historias[] = {historia({d3, d2, d2, d1}), historia({d1, d3, d2}),
                                               historia({d3, std::nan(""), d1})};
    const double fechas[] = {d1 - 1, d1, d1 + 0.25, d2 - 1e-9, d2, d2, d2 + 0.5, d3, d3 + 400, d2 + 0.1, d1 - 5,
                             std::nan(""), d3, d1};
    EstadoGlobal& g = Globales();
    const int conjunto = g.ConjEspVigente;
    for (int conj : {0, 1}) {
        g.ConjEspVigente = conj;
        for (const HistEspecificacionesT& h : historias) {
            for (int indice : {1, 2}) {
                CursorLimites cursor(h, indice);
                for (double f : fechas) {
                    SCOPED_TRACE(f);
                    const LimitesVigentes& l = cursor.en(f);
                    EXPECT_EQ(l.lie, LInfEspEnFecha(h, indice, f));
                    EXPECT_EQ(l.nom, LMedEspEnFecha(h, indice, f));
                    EXPECT_EQ(l.lse, LSupEspEnFecha(h, indice, f));
                    EXPECT_EQ(l.lic, LInfCtlEnFecha(h, indice, f));
                    EXPECT_EQ(l.lc, LMedCtlEnFecha(h, indice, f));
                    EXPECT_EQ(l.lsc, LSupCtlEnFecha(h, indice, f));
                }
            }
        }
    }
    g.ConjEspVigente = conjunto;
}

// A fix writes control limits only: at every date the specification limits
// stay as the history gave them before the fix, the control limits are the
// fix's from its date on and the old ones before it, and the set-up row
// holds what the dated lookup gives for now. Fixes before, at and after the
// newest history row, with the history under the machine itself or only
// under "***".
TEST_F(EspecificacionesTest, FijarLimitesChangesOnlyTheControlLimitsFromItsDateOn)
{
    const double r1 = vb::DateSerial(2020, 3, 1), r2 = vb::DateSerial(2022, 1, 1);
    struct Caso {
        const char* what;
        bool propia;  // the history under M1 itself, else only under "***"
        double fecha;
    };
    const Caso casos[] = {
        {"own history, fix before the newest row", true, vb::DateSerial(2021, 6, 15)},
        {"own history, fix at the newest row", true, r2},
        {"own history, fix after the newest row", true, vb::DateSerial(2023, 5, 1)},
        {"history under ***, fix before the newest row", false, vb::DateSerial(2021, 6, 15)},
        {"history under ***, fix at the newest row", false, r2},
        {"history under ***, fix after the newest row", false, vb::DateSerial(2023, 5, 1)},
    };
    const double fechas[] = {vb::DateSerial(2019, 1, 1), vb::DateSerial(2020, 6, 1), vb::DateSerial(2021, 6, 14),
                             vb::DateSerial(2021, 6, 15), vb::DateSerial(2021, 12, 31), r2,
                             vb::DateSerial(2023, 4, 30), vb::DateSerial(2023, 5, 1), vb::Now()};
    const double inf = -0.25, med = 0.125, sup = 0.5;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        con().Execute(QStringLiteral("DELETE FROM ESP"));
        con().Execute(QStringLiteral("DELETE FROM CXP"));
        con().Execute(QStringLiteral("DELETE FROM CXF"));
        con().Execute(QStringLiteral("DELETE FROM CAR"));
        Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
        // The set-up row's own specification limits differ from the
        // history's, so that a fix taking them would show.
        Cxp(M1, P1, QStringLiteral("A"), {{QStringLiteral("CXPLSUPN"), 9}});
        const QString m = c.propia ? M1 : QStringLiteral("***");
        Esp(m, P1, QStringLiteral("A"), r1, {-1, 0, 1}, {-0.5, 0, 0.5}, {-7, 0, 7}, {-8, 0, 8});
        Esp(m, P1, QStringLiteral("A"), r2, {-1.5, 0.25, 1.5}, {-1, 0.25, 1}, {-6, 0, 6}, {-9, 0, 9});
        ui::TestUi ui;
        Carga();
        ASSERT_EQ(Globales().Caracteristicas[1].Alcance, QStringLiteral("MP"));
        struct Limites {
            double infE, supE, infB, infC, infN, medN, supN;
        };
        const auto lee = [&](double f) {
            Limites l{};
            Globales().ConjEspVigente = 0;
            l.infE = LInfEspEnFecha(H(), 1, f), l.supE = LSupEspEnFecha(H(), 1, f);
            Globales().ConjEspVigente = 1;
            l.infB = LInfEspEnFecha(H(), 1, f);
            Globales().ConjEspVigente = 2;
            l.infC = LInfEspEnFecha(H(), 1, f);
            Globales().ConjEspVigente = 0;
            l.infN = LInfCtlEnFecha(H(), 1, f), l.medN = LMedCtlEnFecha(H(), 1, f), l.supN = LSupCtlEnFecha(H(), 1, f);
            return l;
        };
        std::vector<Limites> antes;
        for (double f : fechas)
            antes.push_back(lee(f));
        Globales().MensaBox = [](const QString&, ui::Icon, double) {};
        ui.answer(ui::Answer::Yes);
        ASSERT_TRUE(FijarLimites(1, c.fecha, inf, med, sup));

        LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, M1, P1, false);
        for (size_t i = 0; i < std::size(fechas); ++i) {
            SCOPED_TRACE(vb::GeneralDate(fechas[i]).toStdString());
            const Limites l = lee(fechas[i]);
            EXPECT_EQ(l.infE, antes[i].infE);
            EXPECT_EQ(l.supE, antes[i].supE);
            EXPECT_EQ(l.infB, antes[i].infB);
            EXPECT_EQ(l.infC, antes[i].infC);
            const bool fijado = fechas[i] >= c.fecha;
            EXPECT_EQ(l.infN, fijado ? inf : antes[i].infN);
            EXPECT_EQ(l.medN, fijado ? med : antes[i].medN);
            EXPECT_EQ(l.supN, fijado ? sup : antes[i].supN);
        }
        db::Recordset cxp = con().OpenRecordset(QStringLiteral("Select * from CXP"));
        EXPECT_EQ(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), LInfCtlEnFecha(H(), 1, vb::Now()));
        EXPECT_EQ(cxp.value(QStringLiteral("CXPMEDIA")).toDouble(), LMedCtlEnFecha(H(), 1, vb::Now()));
        EXPECT_EQ(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), sup);
        EXPECT_EQ(cxp.value(QStringLiteral("CXPLSUPE")).toDouble(), 2) << "the set-up row's specification is left alone";
        EXPECT_EQ(Globales().Caracteristicas[1].LimSupCtl, sup);
        if (!c.propia) {
            // Another machine still reads the "***" history, unchanged.
            LeeTablaSpecs(Globales().Caracteristicas, Globales().HistEspecificaciones, QStringLiteral("M2"), P1, false);
            EXPECT_EQ(LSupCtlEnFecha(H(), 1, vb::Now()), 1);
            EXPECT_EQ(LSupEspEnFecha(H(), 1, vb::Now()), 1.5);
        }
    }
}

// A fix killed at any moment leaves the catalog as it was or with the whole
// fix: the history copied under the keys, the control limits from its date
// on and the set-up row, never part of them; the file sound, nothing beside it.
TEST_F(EspecificacionesTest, AFixKilledAtAnyMomentLeavesTheCatalogBeforeOrAfterIt)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A"), 1);
    Cxp(M1, P1, QStringLiteral("A"), {{QStringLiteral("CXPLSUPN"), 9}});
    // Only "***" has a history: the fix copies it under M1 first.
    for (int k = 0; k < 40; ++k)
        Esp(QStringLiteral("***"), P1, QStringLiteral("A"), vb::DateSerial(2020, 1, 1) + 7 * k, {-1.0 - k, 0, 1.0 + k},
            {-0.5, 0, 0.5}, {-7, 0, 7}, {-8, 0, 8});
    ui::TestUi ui;
    Carga();
    Globales().MensaBox = [](const QString&, ui::Icon, double) {};
    const QString cadena = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path() + QLatin1Char(';');
    const auto huella = [&] {
        QCryptographicHash sha(QCryptographicHash::Sha1);
        for (const char* q : {"SELECT * FROM ESP ORDER BY 1, 2, 3, 4", "SELECT * FROM CXP ORDER BY 1, 2, 3"}) {
            db::Recordset rs = con().OpenRecordset(QString::fromLatin1(q));
            for (; !rs.Eof(); rs.MoveNext())
                for (int i = 0; i < rs.FieldCount(); ++i)
                    sha.addData((rs.value(i).toString() + u'|').toUtf8());
            sha.addData("\n");
        }
        return QString::fromLatin1(sha.result().toHex());
    };
    const auto fija = [&] {
        // The parent's connection is left open as it is: a new one, as a
        // program of its own would have.
        new db::Conexion(con());
        con() = db::Conexion();
        con().Open(cadena);
        ui::TestUi respuestas;
        respuestas.answer(ui::Answer::Yes);
        FijarLimites(1, vb::DateSerial(2020, 6, 1), -0.25, 0.125, 0.5);
    };
    const auto reabre = [&] {
        con().Close();
        con().Open(cadena);
    };
    const QString antes = huella();
    con().Close();
    const QByteArray original = test::readAll(path());
    con().Open(cadena);
    const qint64 entera = test::RunKilledAfter(fija, 600'000'000);
    ASSERT_GT(entera, 0);
    reabre();
    const QString despues = huella();
    ASSERT_NE(despues, antes);
    const QString carpeta = QFileInfo(path()).absolutePath();
    std::mt19937 azar(std::random_device{}());
    int muertas = 0;
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        con().Close();
        for (const char* lado : {"-wal", "-shm", "-journal"})
            QFile::remove(path() + QString::fromLatin1(lado));
        QFile::remove(carpeta + QStringLiteral("/Veltrano.LDB"));
        test::writeAll(path(), original);
        con().Open(cadena);
        const qint64 en = std::uniform_int_distribution<qint64>(0, entera)(azar);
        SCOPED_TRACE("killed after " + std::to_string(en) + " us of " + std::to_string(entera));
        if (test::RunKilledAfter(fija, en) >= 0)
            continue;
        ++muertas;
        reabre();
        const QString h = huella();
        EXPECT_TRUE(h == antes || h == despues);
        // Through the layer's own handle, which knows the JET text comparison.
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(con().sqliteHandle(), "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        QStringList otros = QDir(carpeta).entryList(QDir::Files);
        // The catalog, SQLite's own journal of it and a killed holder's lock
        // entry, which counts no more.
        for (const char* f : {"Veltrano.MDB", "Veltrano.MDB-wal", "Veltrano.MDB-shm", "Veltrano.MDB-journal", "Veltrano.LDB"})
            otros.removeAll(QString::fromLatin1(f));
        EXPECT_TRUE(otros.isEmpty()) << otros.join(u' ').toStdString();
    }
    std::printf("fix killed %d times in 20, whole fix %lld us\n", muertas, static_cast<long long>(entera));
    EXPECT_GT(muertas, 0);
}

} // namespace
} // namespace vt
