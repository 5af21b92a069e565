#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

double at(int y, int m, int d, int h = 0, int n = 0)
{
    return vt::vb::DateSerial(y, m, d) + vt::vb::TimeSerial(h, n, 0);
}

class Periodos : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::Globales().reset();
        vt::Parametros().reset();
        vt::Seleccion().reset();
    }
    void TearDown() override
    {
        vt::Globales().reset();
        vt::Parametros().reset();
        vt::Seleccion().reset();
    }
};

TEST_F(Periodos, InicioPeriodoHonoursTheDayBoundary)
{
    vt::AsignaTurnos({"1", "2", "3"}, {700, 1500, 2300});
    struct Case {
        double when;
        const char* letter;
        const char* expected;
    };
    // 4 March 2024 is a Monday.
    const Case cases[] = {
        {at(2024, 3, 4, 6, 30), "S", "26/02/2024 07:00:00"},
        {at(2024, 3, 5, 6, 30), "s", "4/03/2024 07:00:00"},
        {at(2024, 3, 10, 23, 0), "S", "4/03/2024 07:00:00"},
        {at(2024, 1, 1, 5, 0), "M", "1/12/2023 07:00:00"},
        {at(2024, 3, 15, 5, 0), "M", "1/03/2024 07:00:00"},
        {at(2024, 3, 4, 6, 59), "D", "3/03/2024 07:00:00"},
        {at(2024, 3, 4, 7, 0), "D", "4/03/2024 07:00:00"},
        {at(2024, 3, 4, 16, 45), "H", "4/03/2024 16:00:00"},
        {at(2024, 3, 4, 8, 0), "Q", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vt::InicioPeriodo(c.when, c.letter), QString::fromLatin1(c.expected)) << c.letter;

    vt::AsignaTurnos({"1", "2"}, {600, 1800});
    EXPECT_EQ(vt::InicioPeriodo(at(2024, 1, 1, 5, 0), "A"), "1/01/2023 06:00:00");
    EXPECT_EQ(vt::InicioPeriodo(at(2024, 1, 1, 6, 0), "A"), "1/01/2024 06:00:00");
    // The text reads back as the date the callers store.
    EXPECT_NEAR(vt::vb::CDate(vt::InicioPeriodo(at(2024, 3, 5, 6, 30), "S")), at(2024, 3, 4, 6, 0), 1e-6);
}

// Every hour of a day against the installation's own shift table, worked
// by hand: shift 3 runs 22:00 to 06:00 (entries 1 and 4), shift 1 06:00 to
// 14:00, shift 2 14:00 to 22:00; the day boundary is 06:00.
TEST_F(Periodos, ShiftStartForEveryHourOfTheDay)
{
    vt::AsignaTurnos({"3", "1", "2", "3"}, {600, 1400, 2200, 2400});
    for (int h = 0; h < 24; ++h) {
        const char* expected = h < 6    ? "4/03/2024 22:00:00"
                               : h < 14 ? "5/03/2024 06:00:00"
                               : h < 22 ? "5/03/2024 14:00:00"
                                        : "5/03/2024 22:00:00";
        for (int m : {0, 59})
            EXPECT_EQ(vt::InicioPeriodo(at(2024, 3, 5, h, m), "T"), QString::fromLatin1(expected)) << h << ":" << m;
    }
    EXPECT_EQ(vt::InicioPeriodo(at(2024, 3, 5, 8, 0), "Turno"), "5/03/2024 06:00:00");
    // A start labelled 24:00 is midnight of the next day; a shift name that
    // is no entry number starts at the day boundary.
    vt::AsignaTurnos({"1", "2", "3"}, {800, 1600, 2400});
    EXPECT_EQ(vt::InicioPeriodo(at(2024, 3, 5, 20, 0), "T"), "6/03/2024 00:00:00");
    vt::AsignaTurnos({"A", "B"}, {1200, 2400});
    EXPECT_EQ(vt::InicioPeriodo(at(2024, 3, 5, 20, 0), "T"), "5/03/2024 12:00:00");
}

TEST_F(Periodos, TurnoDeHoraExcludesTheEndTime)
{
    vt::AsignaTurnos({"A", "B", "C"}, {700, 1500, 2359});
    EXPECT_EQ(vt::TurnoDeHora(vt::vb::TimeSerial(6, 59, 0)), "A");
    EXPECT_EQ(vt::TurnoDeHora(vt::vb::TimeSerial(7, 0, 0)), "B");
    EXPECT_EQ(vt::TurnoDeHora(vt::vb::TimeSerial(23, 58, 0)), "C");
    EXPECT_EQ(vt::TurnoDeHora(vt::vb::TimeSerial(23, 59, 0)), " ");
}

TEST_F(Periodos, DateTexts)
{
    EXPECT_EQ(vt::NormalizaAmPm("3/04/2024 5:10 P.M."), "3/04/2024 5:10 pm");
    EXPECT_EQ(vt::NormalizaAmPm("3/04/2024 5:10 a. m."), "3/04/2024 5:10 am");
    EXPECT_EQ(vt::NormalizaAmPm("3/04/2024 17:10"), "3/04/2024 17:10");
    EXPECT_DOUBLE_EQ(vt::TextoAFecha("3/04/2024 5:10 p.m."), at(2024, 4, 3, 17, 10));
    EXPECT_EQ(vt::FechaDMA(at(2024, 4, 3)), "3/04/2024");
    EXPECT_DOUBLE_EQ(vt::Futuro(at(2024, 1, 31), "m", 1), at(2024, 2, 29));

    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_EQ(vt::Futuro(at(2024, 1, 31), "qq", 1), 0);
    EXPECT_TRUE(ui.last().text.startsWith("Module1. Futuro.\n\n"));
}

TEST_F(Periodos, ClavePeriodoOfTheCurrentRow)
{
    vt::db::Recordset rs;
    rs.AppendField("N", vt::db::adtype::Integer);
    rs.AppendField("FECHA", vt::db::adtype::Date);
    rs.AppendField("TURNO", vt::db::adtype::VarWChar, 10);
    rs.OpenFabricated();
    rs.AddNew();
    rs.setValue("N", 42);
    rs.setValue("FECHA", vt::vb::FromDate(at(2024, 3, 5, 9, 7)));
    rs.setValue("TURNO", "2");
    rs.Update();
    rs.MoveFirst();
    const std::pair<const char*, const char*> cases[] = {
        {"M", "2024/03"}, {"W", "2024/10"}, {"D", "2024/03/05"}, {"T", "2024/03/052"},
        {"S", "2024/03/052"}, {"H", "2024/03/05 09"}, {"I", "42"}, {"X", ""},
    };
    for (const auto& [letter, key] : cases)
        EXPECT_EQ(vt::ClavePeriodo(rs, letter), QString::fromLatin1(key)) << letter;
}

TEST_F(Periodos, ExprEstratoPerKind)
{
    auto& p = vt::Parametros().ParamGrafica;
    p.NGruDesde = 1;
    p.NGruHasta = 7;
    p.CStrat = "FECHA";
    struct Case {
        QString kind;
        QString fecha;
        QString column;
    };
    const Case cases[] = {
        {vt::tipobd::SqlServer, "substring(convert(nchar,FECHA,120),1,7)", "substring(convert(nchar,[LOTE]),3,2)"},
        {vt::tipobd::MsOleDbSql, "substring(convert(nchar,FECHA,120),1,7)", "substring(convert(nchar,[LOTE]),3,2)"},
        {vt::tipobd::Sybase, "substring(convert(char,FECHA,120),1,7)", "substring(convert(char,[LOTE]),3,2)"},
        {vt::tipobd::Informix, "substr(TO_CHAR(FECHA),1,7)", "substr(\"lote\",3,2)"},
        {vt::tipobd::Jet,
         "mid(Year(FECHA) & '-' & right('0' & Month(FECHA),2) & '-' & right('0' & Day(FECHA),2) & ' ' & "
         "right('0' & Hour(FECHA),2),1,7)",
         "mid([LOTE],3,2)"},
        {"[ORACLE]", "", ""},
    };
    for (const Case& c : cases) {
        vt::Globales().TipoBD = c.kind;
        p.CStrat = "LO]TE";
        EXPECT_EQ(vt::ExprEstrato(), "");
        p.CStrat = "FECHA";
        p.NGruDesde = 1;
        p.NGruHasta = 7;
        EXPECT_EQ(vt::ExprEstrato(), c.fecha) << c.kind.toStdString();
        p.CStrat = "LOTE";
        p.NGruDesde = 3;
        p.NGruHasta = 4;
        EXPECT_EQ(vt::ExprEstrato(), c.column) << c.kind.toStdString();
    }
}

TEST_F(Periodos, JetStrataGroupRowsByMonthAndHour)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("F.mdb");
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion con;
    con.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
    con.Execute("CREATE TABLE H (N INTEGER, FECHA DATETIME)");
    const double fechas[] = {at(2024, 3, 5, 9), at(2024, 3, 5, 9, 30), at(2024, 3, 5, 10), at(2024, 4, 1, 9)};
    int n = 0;
    for (double f : fechas)
        con.Execute("INSERT INTO H (N, FECHA) VALUES (?, ?)", {++n, vt::vb::FromDate(f)});

    vt::Globales().TipoBD = vt::tipobd::Jet;
    vt::Globales().Caracteristicas.resize(1);
    auto& p = vt::Parametros().ParamGrafica;
    p.CStrat = "FECHA";
    auto grupos = [&](int b, const QString& filtro = QString()) {
        p.NGruDesde = 1;
        p.NGruHasta = qint16(b);
        const vt::ConsultaEstratosT q = vt::ConsultaEstratos("H", 1, 4, filtro);
        vt::db::Recordset rs = con.OpenRecordset(q.sql, vt::db::CursorType::Static, vt::db::LockType::ReadOnly, q.params);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value("ESTRATO").toString() + "=" + rs.value("CUENTA").toString();
        return out;
    };
    EXPECT_EQ(grupos(7), QStringList({"2024-03=3", "2024-04=1"}));
    EXPECT_EQ(grupos(13), QStringList({"2024-03-05 09=2", "2024-03-05 10=1", "2024-04-01 09=1"}));
    EXPECT_EQ(grupos(10, "N >= 2"), QStringList({"2024-03-05=2", "2024-04-01=1"}));
    const vt::ConsultaEstratosT refused = vt::ConsultaEstratos("H", 1, 4, "N > 1) or (1 = 1");
    EXPECT_TRUE(refused.sql.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST_F(Periodos, MultiSelectionsKeptOnlyWhenLarger)
{
    vt::Globales().MaquinaActual = "M01";
    vt::Globales().ProductoActual = "P01";
    auto& s = vt::Seleccion();
    s.SelMaquinas.asigna({"M02", "M03"});
    vt::IniciaSelMaquinas(1);
    EXPECT_EQ(s.SelMaquinas.lista(), QStringList({"M02", "M03"}));
    vt::IniciaSelMaquinas(2);
    EXPECT_EQ(s.SelMaquinas.lista(), QStringList({"M01"}));
    vt::IniciaSelProductos(0);
    EXPECT_EQ(s.SelProductos.Claves, QStringList({"", "P01"}));
    vt::IniciaSelCaract(0);
    EXPECT_EQ(s.SelCaract.Cuenta, 1);
    EXPECT_EQ(s.SelCaract.Claves[1], "");
}

} // namespace
