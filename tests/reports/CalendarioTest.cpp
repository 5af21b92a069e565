#include "reports/Calendario.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "tools/mksample/SamplePlant.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The customer's calendar from week 1 of 2015 (Saturday 27/12/2014) to
// week 2 of 2017: a week is its Friday's year's, counted from the week
// holding 1 January and in the month of that Friday. 2015 has 52 weeks,
// 2016 has 53 (its last starts on 24/12/2016).
QStringList Registros() { return sample::RolMorvel({2015, 2016, 2017}, 2); }

double Ini(int y, int m, int d)
{
    return vb::ToDate(QDate(y, m, d));
}
double Fin(int y, int m, int d)
{
    return vb::ToDate(QDateTime(QDate(y, m, d), QTime(23, 59, 59)));
}

class Calendario : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Parametros().reset();
        Globales().CarpetaJet = dir.path() + u'/';
        QDir().mkpath(dir.filePath(QStringLiteral("Morvel")));
        ruta = dir.filePath(QStringLiteral("Morvel/ROL.TXT"));
        // Slots an earlier run left, which a lookup that fails must not
        // pass off as the new period.
        for (int n = 1; n <= 5; ++n) {
            FechaIniSlot(Parametros().ParamGrafica, n) = 1000 + n;
            FechaFinSlot(Parametros().ParamGrafica, n) = 2000 + n;
        }
    }
    void TearDown() override
    {
        Globales().reset();
        Parametros().reset();
    }
    void escribe(const QStringList& registros)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1252::encode(registros.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    static double ini(int n) { return FechaIniSlot(Parametros().ParamGrafica, n); }
    static double fin(int n) { return FechaFinSlot(Parametros().ParamGrafica, n); }
    void slotsIntactos()
    {
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(ini(n), 1000 + n) << n;
            EXPECT_EQ(fin(n), 2000 + n) << n;
        }
    }
    QString noEncontrado(const QString& par) const { return QStringLiteral("No se encontró (") + par + QStringLiteral(") en ") + ruta; }

    QTemporaryDir dir;
    QString ruta;
};

struct Periodo {
    double ini, fin;
};

TEST_F(Calendario, AWeekFillsItsFiveSlotsAndTheWeekBeforeWeekOneIsTheLastOfTheYearBefore)
{
    escribe(Registros());
    const struct {
        const char *ano, *semana;
        Periodo esperado[5];
    } casos[] = {
        {"2016", "10",
         {{Ini(2016, 2, 27), Fin(2016, 3, 4)}, {Ini(2016, 2, 20), Fin(2016, 2, 26)}, {Ini(2016, 3, 1), Fin(2016, 3, 4)},
          {Ini(2016, 1, 1), Fin(2016, 3, 4)}, {Ini(2016, 1, 1), Fin(2016, 3, 4)}}},
        {"2016", "1",
         {{Ini(2015, 12, 26), Fin(2016, 1, 1)}, {Ini(2015, 12, 19), Fin(2015, 12, 25)}, {Ini(2016, 1, 1), Fin(2016, 1, 1)},
          {Ini(2016, 1, 1), Fin(2016, 1, 1)}, {Ini(2016, 1, 1), Fin(2016, 1, 1)}}},
        // 2016 has 53 weeks: week 52 would be a week too early.
        {"2017", "1",
         {{Ini(2016, 12, 31), Fin(2017, 1, 6)}, {Ini(2016, 12, 24), Fin(2016, 12, 30)}, {Ini(2017, 1, 1), Fin(2017, 1, 6)},
          {Ini(2017, 1, 1), Fin(2017, 1, 6)}, {Ini(2017, 1, 1), Fin(2017, 1, 6)}}},
    };
    for (const auto& c : casos) {
        ui::TestUi ui;
        const ResultadoRol r = RolSemanas(QLatin1String(c.ano), QLatin1String(c.semana));
        EXPECT_TRUE(r.encontrado && r.previo) << c.ano << " " << c.semana;
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(ini(n), c.esperado[n - 1].ini) << c.ano << " " << c.semana << " slot " << n;
            EXPECT_EQ(fin(n), c.esperado[n - 1].fin) << c.ano << " " << c.semana << " slot " << n;
        }
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}

TEST_F(Calendario, AMonthFillsFourSlotsAndLeavesTheFifth)
{
    escribe(Registros());
    const struct {
        const char* semana;
        Periodo esperado[4];
    } casos[] = {
        {"10",
         {{Ini(2016, 3, 1), Fin(2016, 3, 31)}, {Ini(2016, 2, 1), Fin(2016, 2, 29)}, {Ini(2016, 1, 1), Fin(2016, 3, 31)},
          {Ini(2016, 1, 1), Fin(2016, 3, 31)}}},
        {"1",
         {{Ini(2016, 1, 1), Fin(2016, 1, 31)}, {Ini(2015, 12, 1), Fin(2015, 12, 31)}, {Ini(2016, 1, 1), Fin(2016, 1, 31)},
          {Ini(2016, 1, 1), Fin(2016, 1, 31)}}},
    };
    for (const auto& c : casos) {
        ui::TestUi ui;
        const ResultadoRol r = RolMeses(QStringLiteral("2016"), QLatin1String(c.semana));
        EXPECT_TRUE(r.encontrado && r.previo) << c.semana;
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(ini(n), c.esperado[n - 1].ini) << c.semana << " slot " << n;
            EXPECT_EQ(fin(n), c.esperado[n - 1].fin) << c.semana << " slot " << n;
        }
        EXPECT_EQ(ini(5), 1005);
        EXPECT_EQ(fin(5), 2005);
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}

TEST_F(Calendario, ARequestedPeriodNotFoundIsToldAndWritesNoSlot)
{
    escribe(Registros());
    const struct {
        bool mensual;
        const char *ano, *semana;
        const char* mensajes[2];
    } casos[] = {
        // Matched as typed: "01" is no week 1, though its previous week is.
        {false, "2016", "01", {"2016 01", nullptr}},
        {false, "2016", " 1", {"2016  1", nullptr}},
        // Letters are week 0, whose previous week is -1.
        {false, "2016", "ab", {"2016 -1", "2016 ab"}},
        {false, "2018", "5", {"2018 4", "2018 5"}},
        // A week the calendar lacks has no month, so its previous month is (0 0).
        {true, "2016", "60", {"0 0", "2016 60"}},
        {true, "2016", "01", {"0 0", "2016 01"}},
    };
    for (const auto& c : casos) {
        ui::TestUi ui;
        QStringList esperados;
        for (const char* m : c.mensajes) {
            if (m) {
                esperados << noEncontrado(QLatin1String(m));
                ui.answer(ui::Answer::Ok);
            }
        }
        const QString ano = QLatin1String(c.ano), semana = QLatin1String(c.semana);
        const ResultadoRol r = c.mensual ? RolMeses(ano, semana) : RolSemanas(ano, semana);
        EXPECT_FALSE(r.encontrado) << c.ano << " " << c.semana;
        EXPECT_EQ(ui.messages(), esperados) << c.ano << " " << c.semana;
        slotsIntactos();
    }
}

TEST_F(Calendario, APreviousPeriodNotFoundIsToldAndItsSlotEmptied)
{
    // Week 1 of 2016 in a calendar that starts with 2016, and week 3 recorded
    // before week 2 (quoted and padded fields read as plain ones).
    escribe({QStringLiteral("2016,1,1,26/12/2015,01/01/2016,01/01/2016,31/01/2016,01/01/2016,31/03/2016,01/01/2016,31/12/2016"),
             QStringLiteral("\"2016\", 1 , \"3\",09/01/2016,15/01/2016,01/01/2016,31/01/2016,01/01/2016,31/03/2016,01/01/2016,31/12/2016"),
             QStringLiteral("2016,1,2,02/01/2016,08/01/2016,01/01/2016,31/01/2016,01/01/2016,31/03/2016,01/01/2016,31/12/2016")});
    const struct {
        const char* semana;
        const char* mensaje;
        Periodo semanaPedida;
    } casos[] = {
        {"1", "2015 52", {Ini(2015, 12, 26), Fin(2016, 1, 1)}},
        {"3", "2016 2", {Ini(2016, 1, 9), Fin(2016, 1, 15)}},
    };
    for (const auto& c : casos) {
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        const ResultadoRol r = RolSemanas(QStringLiteral("2016"), QLatin1String(c.semana));
        EXPECT_TRUE(r.encontrado) << c.semana;
        EXPECT_FALSE(r.previo) << c.semana;
        EXPECT_EQ(ui.messages(), QStringList{noEncontrado(QLatin1String(c.mensaje))});
        EXPECT_EQ(ini(1), c.semanaPedida.ini) << c.semana;
        EXPECT_EQ(fin(1), c.semanaPedida.fin) << c.semana;
        EXPECT_EQ(ini(2), 0) << "no earlier run's previous week";
        EXPECT_EQ(fin(2), 0);
    }
}

TEST_F(Calendario, AMissingOrDamagedCalendarIsReportedAndWritesNoSlot)
{
    {
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        EXPECT_FALSE(RolSemanas(QStringLiteral("2016"), QStringLiteral("3")).encontrado);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Critical);
        EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Module1. RolSemanas(2016, 3)\n\n")));
        EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("53.- ")));
        EXPECT_TRUE(ui.shown()[0].text.endsWith(QStringLiteral("\n") + ruta));
    }
    // The requested week's dates are not dates; a record cut short.
    for (const QString& texto : {QStringLiteral("2016,1,3,x,x,x,x,x,x,x,x"), QStringLiteral("2016,1,3,09/01/2016")}) {
        escribe({texto});
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        EXPECT_FALSE(RolMeses(QStringLiteral("2016"), QStringLiteral("3")).encontrado) << texto.toStdString();
        ASSERT_EQ(ui.shown().size(), 1) << texto.toStdString();
        EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Module1. RolMeses(2016, 3)\n\n"))) << texto.toStdString();
        EXPECT_FALSE(ui.shown()[0].text.endsWith(ruta)) << texto.toStdString();
        slotsIntactos();
    }
}

} // namespace
