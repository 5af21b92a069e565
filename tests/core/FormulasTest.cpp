#include "core/formats/Caracteristicas.h"
#include "core/formulas/CompilaFormula.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "core/formulas/Formulas.h"
#include "core/Globales.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <bit>
#include <memory>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// A data sheet in a SQLite file: N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS
// and one column per characteristic ("V" and "A" kinds as numbers, the
// others as texts), read back in N order as the grid's recordset.
class Sheet {
public:
    explicit Sheet(const QStringList& kinds) : kinds_(kinds)
    {
        const QString path = dir_.filePath(QStringLiteral("F1.mdb"));
        db::Conexion::CreateJetDatabase(path);
        conn_.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
                   + QStringLiteral(";Jet OLEDB:Database Password=;"));
        QString sql = QStringLiteral("CREATE TABLE Datos (N INTEGER, FECHA DATETIME, TURNO TEXT(1), OPERADOR TEXT(8), "
                                     "BITACORA MEMO, FLAGS TEXT(5)");
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const bool numeric = kinds[i] == QLatin1String("V") || kinds[i] == QLatin1String("A");
            sql += QStringLiteral(", C") + vb::CStr(qint64(i + 1)) + (numeric ? QStringLiteral(" DOUBLE") : QStringLiteral(" TEXT(30)"));
        }
        conn_.Execute(sql + QLatin1Char(')'));
        conn_.Execute(QStringLiteral("CREATE TABLE USU (USUCLAVE TEXT(8), USUCONTR TEXT(240))"));
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            FormulaCharacteristic fc;
            fc.Clave = QStringLiteral("K") + vb::CStr(qint64(i + 1));
            fc.TipoAnalisis = kinds[i];
            fc.LadosLimite = QStringLiteral("B");
            ctx.Caracteristicas.push_back(fc);
        }
        ctx.Config = conn_;
    }

    // One row: its cells by characteristic (missing ones Null); FECHA one
    // day apart from 2024-03-04 unless given.
    void add(const QVariantList& cells, const QVariant& fecha = QVariant(), const QVariant& turno = QVariant(),
             const QVariant& operador = QVariant())
    {
        ++n_;
        QString cols = QStringLiteral("N, FECHA, TURNO, OPERADOR");
        QString marks = QStringLiteral("?, ?, ?, ?");
        QVariantList params{n_,
                            fecha.isValid() ? fecha : QVariant(QDateTime(QDate(2024, 3, 4).addDays(n_ - 1), QTime(0, 0))),
                            turno, operador};
        for (qsizetype i = 0; i < cells.size(); ++i) {
            cols += QStringLiteral(", C") + vb::CStr(qint64(i + 1));
            marks += QStringLiteral(", ?");
            params << cells[i];
        }
        conn_.Execute(QStringLiteral("INSERT INTO Datos (") + cols + QStringLiteral(") VALUES (") + marks
                          + QLatin1Char(')'),
                      params);
    }

    // Opens the rows and makes row n current.
    void at(int n)
    {
        if (!ctx.Datos.isOpen())
            ctx.Datos = conn_.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), db::CursorType::Static,
                                            db::LockType::ReadOnly);
        ctx.Datos.setAbsolutePosition(n);
    }

    void user(const QString& key, const QString& stored)
    {
        conn_.Execute(QStringLiteral("INSERT INTO USU (USUCLAVE, USUCONTR) VALUES (?, ?)"), {key, stored});
    }

    QString substitute(const QString& compiled, bool* any = nullptr) const
    {
        QString out;
        bool anyValue = false;
        SustituyeReferencias(ctx, compiled, out, anyValue);
        if (any) *any = anyValue;
        return out;
    }

    // CalcResult of a compiled formula on the current row: the text.
    QString calc(const QString& compiled, double* number = nullptr) const
    {
        double n = -7;
        QString t = QStringLiteral("old");
        CalcResult(ctx, compiled, substitute(compiled), n, t);
        if (number) *number = n;
        return t;
    }

    FormulaContext ctx;

private:
    QTemporaryDir dir_;
    db::Conexion conn_;
    QStringList kinds_;
    int n_ = 0;
};

class Formulas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        vb::ResetLocale();
        FormulaSecurityHooks() = FormulaSecurity();
    }
    void TearDown() override
    {
        FormulaSecurityHooks() = FormulaSecurity();
        vb::SetClock({});
        Globales().reset();
    }
};

} // namespace

TEST_F(Formulas, SubstitutionQuotesTextsAndMarksBlankCells)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("L"), QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("V")});
    s.add({2.5, QStringLiteral(" 7* "), QStringLiteral("say \"hi\" & 1"), QStringLiteral("#2024-01-01#")},
          QVariant(QDateTime(QDate(2024, 3, 4), QTime(6, 30))), QStringLiteral("B"), QStringLiteral("ANA"));
    s.add({}, QVariant(), QStringLiteral("2"));
    s.add({}, QVariant(), QStringLiteral("1"), QStringLiteral("O\"Neil"));
    s.at(1);
    bool any = false;
    EXPECT_EQ(s.substitute(QStringLiteral("@001+@002&@003&@004+@005"), &any),
              QStringLiteral("2.5+7&\"say \"\"hi\"\" & 1\"&#2024-01-01#+00"));
    EXPECT_TRUE(any);
    // The date as its serial, shift, operator and log book as texts.
    EXPECT_EQ(s.substitute(QStringLiteral("@-04|@-03|@-02|@-01")),
              QStringLiteral("45355.2708333333|\"B\"|\"ANA\"|00"));
    double serial = 0;
    s.calc(QStringLiteral("@-04+1"), &serial);
    EXPECT_NEAR(serial, vb::DateSerial(2024, 3, 5) + 6.5 / 24, 1e-9);
    // A captured text with quotes stays one text: the expression cannot be changed by it.
    EXPECT_EQ(Eval(s.substitute(QStringLiteral("@003"))).string(), QStringLiteral("say \"hi\" & 1"));

    s.at(2);
    EXPECT_EQ(s.substitute(QStringLiteral("@001*@002"), &any), QStringLiteral("00*\"\""));
    EXPECT_FALSE(any);
    EXPECT_EQ(s.substitute(QStringLiteral("@-03+1"), &any), QStringLiteral("\"2\"+1"));
    EXPECT_TRUE(any);
    EXPECT_EQ(s.calc(QStringLiteral("@-03+1")), QStringLiteral("3")) << "a shift's digits still add as a number";
    s.at(3);
    EXPECT_EQ(s.substitute(QStringLiteral("@-02&@-03")), QStringLiteral("\"O\"\"Neil\"&\"1\"")) << "quotes doubled";
    EXPECT_EQ(Eval(s.substitute(QStringLiteral("@-02&@-03"))).string(), QStringLiteral("O\"Neil1"));

    vb::Locale comma = vb::Locale::Default();
    comma.decimal = QLatin1Char(',');
    comma.grouping = QLatin1Char('.');
    vb::SetLocale(comma);
    s.at(1);
    EXPECT_EQ(s.substitute(QStringLiteral("@001*2")), QStringLiteral("2.5*2"));
    EXPECT_EQ(s.calc(QStringLiteral("@001*2")), QStringLiteral("5"));
    EXPECT_EQ(s.calc(QStringLiteral("@001/2")), QStringLiteral("1,25"));
    EXPECT_EQ(s.substitute(QStringLiteral("@-04")), QStringLiteral("45355.2708333333")) << "the serial with its point";
}

TEST_F(Formulas, SustituyeValoresWritesEachRowAsTheGrid)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("A")});
    s.add({1.5, QStringLiteral("12"), QStringLiteral("x\"y"), QStringLiteral("#5#")}, QVariant(), QStringLiteral("A"),
          QStringLiteral("JO"));
    s.add({2, QStringLiteral("1+998"), QStringLiteral("(5)"), QStringLiteral("5-")}, QVariant(), QStringLiteral("3"));
    s.add({-1, QStringLiteral("\")+Len(\""), QStringLiteral("1E999"), QStringLiteral("#2024-03-05#")});
    s.add({3, QStringLiteral("2,5"), QStringLiteral(" 7* "), QStringLiteral("#1/1/2024# + 1")});
    s.add({});
    QString e;
    bool has = false;
    s.at(1);
    SustituyeValores(s.ctx, QStringLiteral("@001+@002+@003+@004+@005+@-03+@-02"), e, has);
    EXPECT_EQ(e, QStringLiteral("1.5+12+\"x\"\"y\"+\"#5#\"+00+\"A\"+\"JO\""));
    EXPECT_TRUE(has);
    SustituyeValores(s.ctx, QStringLiteral("@005*@-01"), e, has);
    EXPECT_EQ(e, QStringLiteral("00*00"));
    EXPECT_FALSE(has);
    // A text cell holding an expression is no part of the formula; numbers
    // in the accounting forms enter as their value.
    s.at(2);
    SustituyeValores(s.ctx, QStringLiteral("@002*2|@003|@004|@-03"), e, has);
    EXPECT_EQ(e, QStringLiteral("\"1+998\"*2|-5|-5|\"3\""));

    const QStringList formulas = {
        QStringLiteral("@002*2"),        QStringLiteral("@003+@004"),    QStringLiteral("@002 & @003 & @004"),
        QStringLiteral("Len(@002)"),     QStringLiteral("@001*@003"),    QStringLiteral("@-03 & @004"),
        QStringLiteral("0+IIf(@002=12,1,2)"), QStringLiteral("2^@003"),
    };
    vt::ui::TestUi ui;
    for (int row = 1; row <= 5; ++row) {
        s.at(row);
        for (const QString& f : formulas) {
            QString grid, range;
            bool anyGrid = false, anyRange = false;
            SustituyeReferencias(s.ctx, f, grid, anyGrid);
            SustituyeValores(s.ctx, f, range, anyRange);
            EXPECT_EQ(range, grid) << f.toStdString() << " row " << row;
            EXPECT_EQ(anyRange, anyGrid);
            double n1 = -1, n2 = -1;
            QString t1 = QStringLiteral("old"), t2 = QStringLiteral("old");
            EXPECT_EQ(ComputeColumn(s.ctx, 1, f, 0, n1, t1), anyRange) << f.toStdString() << " row " << row;
            if (anyRange) CalcResult(s.ctx, f, range, n2, t2);
            EXPECT_EQ(t1, t2) << f.toStdString() << " row " << row << " " << range.toStdString();
            EXPECT_EQ(n1, n2) << f.toStdString() << " row " << row;
        }
    }
    s.at(2);
    double n = 0;
    EXPECT_EQ(s.calc(QStringLiteral("@003+@004"), &n), QStringLiteral("-10"));
    s.at(3);
    EXPECT_EQ(s.calc(QStringLiteral("@002 & @003")), QStringLiteral("\")+Len(\"1E999"));
}

TEST_F(Formulas, FunctionsOfTheRow)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("L"), QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("D")});
    s.add({4, QVariant(), QVariant(), 6, QStringLiteral("abc")});
    s.at(1);
    double n = 0;
    const struct {
        const char* compiled;
        const char* text;
    } cases[] = {
        {"AVG(@001,@003,@004)", "5"},
        {"AVG(@003)", "0"},
        {"SUM(@001,@004)/2", "10"},
        {"SUM(@001,@005)", "4"},
        {"MAX(@001,@003,@004)", "6"},
        {"MAX(@003)", "-1E+100"},
        {"MIN(@003)", "1E+100"},
        {"MIN(@001,@004)", "4"},
        {"RNG(@001,@004)", "2"},
        {"RNG(@003)", "-2E+100"},
        {"IIF(@002=\"\",1,2)", "1"},
        {"IIF(@001>5,\"big\",\"small\")", "small"},
        {"IIF(@001>5)", ""},
        {"(@001+@004)/4", "2.5"},
        {"@005 & \"-\" & @001", "abc-4"},
        {"@001 & @004", "46"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.calc(QString::fromUtf8(c.compiled)), QString::fromUtf8(c.text)) << c.compiled;
    // A concatenation's number is the text read as a number.
    s.calc(QStringLiteral("@001 & @004"), &n);
    EXPECT_EQ(n, 46);
    // A text result that is no number leaves the number as it was.
    EXPECT_EQ(s.calc(QStringLiteral("@005"), &n), QStringLiteral("-7"));
    EXPECT_EQ(n, -7);
}

TEST_F(Formulas, FunctionsOverPreviousRowsWaitForACompleteGroup)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V")});
    for (int i = 1; i <= 12; ++i) s.add({QVariant(), QVariant(), i});
    for (int n = 1; n <= 12; ++n) {
        s.at(n);
        double number = 0;
        const QString text = s.calc(QStringLiteral("SUMV(@003,5)"), &number);
        if (n % 5 == 0)
            EXPECT_EQ(number, 5 * n - 10) << n;  // the sum of n-4 .. n
        else
            EXPECT_EQ(number, kNotDue) << n;
    }
    s.at(10);
    EXPECT_EQ(s.calc(QStringLiteral("AVGV(@003,5)")), QStringLiteral("8"));
    EXPECT_EQ(s.calc(QStringLiteral("MAXV(@003,5)")), QStringLiteral("10"));
    EXPECT_EQ(s.calc(QStringLiteral("RNGV(@003,5)")), QStringLiteral("4"));
    s.at(9);
    EXPECT_EQ(s.calc(QStringLiteral("MAXV(@003,5)")), QStringLiteral("-1E+100"));
    EXPECT_EQ(s.calc(QStringLiteral("MINV(@003,5)")), QStringLiteral("1E+100"));
    EXPECT_EQ(ValoresAnteriores(s.ctx, 3, 3), QStringLiteral("7,8,9"));
    EXPECT_EQ(s.ctx.Datos.AbsolutePosition(), 9);
    s.at(2);
    EXPECT_EQ(ValoresAnteriores(s.ctx, 3, 5), QStringLiteral("1,2"));
}

TEST_F(Formulas, ACounterColumnClosesTheGroup)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V")});
    s.ctx.Caracteristicas[0].Formula = QStringLiteral("SEQ(1,2,3)");
    const int counter[] = {1, 2, 3, 1, 2};
    for (int i = 0; i < 5; ++i) s.add({counter[i], 10 * (i + 1)});
    s.at(3);
    EXPECT_EQ(s.calc(QStringLiteral("SUMV(@002,3)")), QStringLiteral("60"));
    s.at(4);
    EXPECT_EQ(s.calc(QStringLiteral("SUMV(@002,3)")), QStringLiteral("1E+100"));
    s.at(5);
    EXPECT_EQ(s.calc(QStringLiteral("SUMV(@002,2)")), QStringLiteral("90"));
}

TEST_F(Formulas, TStatisticAgainstTheNominal)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V")});
    s.ctx.Caracteristicas[1].EspNom = 10;
    const double values[] = {9, 11, 12, 12};
    for (double v : values) s.add({QVariant(), v});
    s.add({});
    s.add({});
    s.at(4);
    double t = 0;
    s.calc(QStringLiteral("TSTV(@002,4)"), &t);
    // mean 11, s = sqrt(2), t = 1 / (sqrt(2) / 2)
    EXPECT_NEAR(t, std::sqrt(2.0), 1e-12);
    s.ctx.FondoTSTV = true;
    s.calc(QStringLiteral("TSTV(@002,4)"), &t);
    EXPECT_NEAR(t, -std::sqrt(2.0), 1e-12);
    s.at(2);
    EXPECT_EQ(s.calc(QStringLiteral("TSTV(@002,4)")), QStringLiteral("1E+100"));
    s.ctx.FondoTSTV = false;

    // The same spread far from 0 keeps its digits.
    Sheet far({QStringLiteral("V"), QStringLiteral("V")});
    far.ctx.Caracteristicas[1].EspNom = 12345688.9;
    for (double v : values) far.add({QVariant(), 12345678.9 + v});
    far.at(4);
    far.calc(QStringLiteral("TSTV(@002,4)"), &t);
    EXPECT_NEAR(t, std::sqrt(2.0), 1e-9);

    // A group of empty cells is reported and the column keeps its value.
    s.add({});
    s.add({});
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    s.ctx.Datos.Close();
    s.at(8);
    double n = -7;
    EXPECT_EQ(s.calc(QStringLiteral("TSTV(@001,4)"), &n), QStringLiteral("old"));
    EXPECT_EQ(n, -7);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text.toStdString(), std::string("Module1. CalcResult(TSTV(@001,4), TSTV(00,4))\n"
                                             "Veltrano\n6.- Overflow"));
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
}

TEST_F(Formulas, SequencesAndIncrements)
{
    Sheet s({QStringLiteral("L"), QStringLiteral("V"), QStringLiteral("L")});
    s.add({QStringLiteral("B"), 7, QStringLiteral("AZ")});
    s.add({QStringLiteral("C"), QVariant(), QStringLiteral("X")});
    s.add({QStringLiteral("Z"), QVariant(), QStringLiteral("Q*")});
    s.add({QStringLiteral("C*")});
    s.add({QStringLiteral("Y")});
    s.add({QStringLiteral("Q*")});
    s.add({QStringLiteral("M")});
    s.ctx.ColActual = 1;
    const QString seq = QStringLiteral("SEQ(A,B,C)");
    // First row, next item, after C and after C* back to A, a starred value kept.
    const char* expected[] = {"A", "C", "A", "C*", "A", "Q*", ""};
    for (int row = 1; row <= 7; ++row) {
        s.at(row);
        EXPECT_EQ(CalcSecuencia(s.ctx, seq), QString::fromUtf8(expected[row - 1])) << row;
        EXPECT_EQ(s.ctx.Datos.AbsolutePosition(), row);
    }
    s.at(2);
    EXPECT_EQ(CalcSecuencia(s.ctx, QStringLiteral("SEQ(A,B)")), QStringLiteral("A"));
    EXPECT_EQ(CalcSecuencia(s.ctx, QStringLiteral("SEQ(X,Y)")), QString());

    s.ctx.ColActual = 3;
    s.at(2);
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(2)"), QStringLiteral("A")), QStringLiteral("BB"));
    s.at(3);
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(2)"), QStringLiteral("A")), QStringLiteral("Q*"));
    s.at(1);
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(2)"), QStringLiteral("A")), QStringLiteral("AZ"));
    s.ctx.ColActual = 2;
    s.at(2);
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(0.5)"), QStringLiteral("N")), QStringLiteral("7.5"));
    EXPECT_EQ(s.ctx.Datos.AbsolutePosition(), 2);

    // The column's kind chooses the mode.
    double n = 0;
    QString t;
    s.ctx.ColActual = 0;
    ASSERT_TRUE(ComputeColumn(s.ctx, 3, QStringLiteral("INC(1)"), 0, n, t));
    EXPECT_EQ(t, QStringLiteral("BA"));
    EXPECT_EQ(s.ctx.ColActual, 3);
}

TEST_F(Formulas, NextCodes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"A1", "A2"}, {"A ", "A1"}, {"9", "0"}, {"19", "20"}, {"Z9", "A0"}, {"ZZ", "AA"},
                 {"AZ", "BA"}, {"Z", "A"}, {"B-", "C-"}, {"-", "-"}, {"a", "a"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SiguienteCodigo(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(Formulas, AlphanumericIncrementOfAnyStepIsTheCodeThatManyStepsOn)
{
    const char* codes[] = {"9", "Z9", "x9Z", "AZ99", "A 9", "B-9", "a"};
    Sheet s({QStringLiteral("L")});
    for (const char* code : codes)
        s.add({QString::fromLatin1(code)});
    s.add({QStringLiteral("next")});
    s.ctx.ColActual = 1;
    for (int row = 2; row <= int(std::size(codes)) + 1; ++row) {
        s.at(row);
        const QString previous = QString::fromLatin1(codes[row - 2]);
        for (const int step : {1, 7, 26, 260, 1001}) {
            QString expected = previous;
            for (int i = 0; i < step; ++i)
                expected = SiguienteCodigo(expected);
            EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(") + vb::CStr(step) + u')', QStringLiteral("A")),
                      expected)
                << previous.toStdString() << " + " << step;
        }
    }
    // Steps no loop could go through come back at once.
    s.at(6);
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(1E15)"), QStringLiteral("A")), QStringLiteral("K09"));
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(1000000000000003)"), QStringLiteral("A")), QStringLiteral("K12"));
    EXPECT_EQ(CalcIncremento(s.ctx, QStringLiteral("INC(8.8E29)"), QStringLiteral("A")), QString()) << "overflow";
}

TEST_F(Formulas, WorkingDaysTimeStampsAndDisposition)
{
    Sheet s({QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("V"), QStringLiteral("D"),
             QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V")});
    // Friday 2024-03-08 to Monday 2024-03-11; a Saturday start; a blank.
    s.add({QStringLiteral("2024-03-08"), QStringLiteral("2024-03-11"), 5, QStringLiteral("Accepted"), 1});
    s.add({QStringLiteral("2024-03-09 12:00"), QStringLiteral("2024-03-20"), 12, QStringLiteral("Rejected"), 1, 50});
    s.add({QStringLiteral("x"), QStringLiteral("2024-03-20"), QVariant(), QStringLiteral("A")});
    s.ctx.Caracteristicas[4].LadosLimite = QStringLiteral("S");
    s.ctx.LimitsAt = [](int c, double, double& lower, double& upper) {
        if (c == 6) return false;
        lower = 2;
        upper = 10;
        return true;
    };
    s.at(1);
    EXPECT_EQ(s.calc(QStringLiteral("WRD(@001,@002)")), QStringLiteral("1"));
    EXPECT_EQ(s.calc(QStringLiteral("DIS(@003,@004,@005)")), QStringLiteral("A"));
    s.at(2);
    EXPECT_EQ(s.calc(QStringLiteral("WRD(@001,@002)")), QStringLiteral("7.5"));
    EXPECT_EQ(s.calc(QStringLiteral("DIS(@005,@003)")), QStringLiteral("R"));
    EXPECT_EQ(s.calc(QStringLiteral("DIS(@004)")), QStringLiteral("R"));
    EXPECT_EQ(s.calc(QStringLiteral("DIS(@005,@006)")), QStringLiteral("A"));
    s.at(3);
    EXPECT_EQ(s.calc(QStringLiteral("WRD(@001,@002)")), QStringLiteral("0"));
    EXPECT_EQ(s.calc(QStringLiteral("DIS(@004,@003)")), QString());

    vb::SetClock([] { return QDateTime(QDate(2024, 3, 12), QTime(9, 5, 7)); });
    const QString tis = QStringLiteral("TIS(@003,@007)");
    EXPECT_EQ(CalcTIS(s.ctx, tis, 3), QStringLiteral("12-mar-2024 09:05:07"));
    EXPECT_EQ(CalcTIS(s.ctx, tis, 7), QStringLiteral("12-mar-2024 09:05:07"));
    EXPECT_EQ(CalcTIS(s.ctx, tis, 5), QStringLiteral("NOCHANGE"));
    EXPECT_EQ(CalcTIS(s.ctx, QStringLiteral("TIS()"), 5), QStringLiteral("12-mar-2024 09:05:07"));
    double n = 0;
    QString t = QStringLiteral("keep");
    EXPECT_FALSE(ComputeColumn(s.ctx, 1, tis, 4, n, t));
    EXPECT_EQ(t, QStringLiteral("keep"));
}

TEST_F(Formulas, SignatureAsksThePasswordOfTheUser)
{
    Sheet s({QStringLiteral("L")});
    s.add({}, QVariant(), QVariant(), QStringLiteral("ANA"));
    s.add({QStringLiteral("OK ANA")}, QVariant(), QVariant(), QStringLiteral("ANA"));
    s.add({}, QVariant(), QVariant(), QStringLiteral("LUIS"));
    s.user(QStringLiteral("ANA"), QStringLiteral("stored-slots"));
    EstadoGlobal& g = Globales();
    g.IdiomaActual = 2;
    g.TablaIdioma.resize(2, 30, 2);
    g.TablaIdioma.set(2, 28, 2, QStringLiteral("Record signature"));
    g.TablaIdioma.set(2, 29, 2, QStringLiteral("type your password to sign"));
    QStringList asked;
    FormulaSecurityHooks().SuperInputBox = [&](const PasswordRequest& box) {
        asked << box.title + QLatin1Char('|') + box.prompt;
        EXPECT_EQ(box.passwordChar, QLatin1Char('*'));
        EXPECT_EQ(box.height, 1860);
        EXPECT_EQ(box.background, QColor(235, 247, 235));
        return asked.size() == 1 ? QStringLiteral("right") : QStringLiteral("wrong");
    };
    FormulaSecurityHooks().ContraMatch = [](const QString& typed, const QString& stored) {
        return typed == QLatin1String("right") && stored == QLatin1String("stored-slots") ? QStringLiteral("Y")
                                                                                          : QStringLiteral("N");
    };
    const QString sgn = QStringLiteral("SGN(@-02)");
    double n = 0;
    QString t;
    s.at(1);
    ASSERT_TRUE(ComputeColumn(s.ctx, 1, sgn, 0, n, t));
    EXPECT_EQ(t, QStringLiteral("OK ANA"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Record signature|ANA type your password to sign")});
    EXPECT_EQ(s.calc(sgn), QStringLiteral("NOK"));
    // A row already signed by the user is not asked again.
    s.at(2);
    EXPECT_FALSE(ComputeColumn(s.ctx, 1, sgn, 0, n, t));
    EXPECT_EQ(asked.size(), 2);

    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    s.at(3);
    EXPECT_EQ(s.calc(sgn), QString());
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("User LUIS Not Found!")});

    // Without hooks the catalog's own password check serves (a plain-text
    // slot here); the prompt hides the typing.
    FormulaSecurityHooks() = FormulaSecurity();
    ui.answerInput(QStringLiteral("right"));
    s.at(1);
    EXPECT_EQ(s.calc(sgn), QStringLiteral("NOK"));
    EXPECT_EQ(ui.last().passwordChar, QLatin1Char('*'));
    ui.answerInput(QStringLiteral("stored-slots"));
    EXPECT_EQ(s.calc(sgn), QStringLiteral("OK ANA"));
}

TEST_F(Formulas, EvalSwallowsArithmeticErrorsAndShowsTheRest)
{
    vt::ui::TestUi ui;
    EXPECT_EQ(Eval(QStringLiteral("1/0")).number(), 0);
    EXPECT_EQ(Eval(QStringLiteral("CInt(99999)")).number(), 0);
    EXPECT_EQ(Eval(QStringLiteral("\"a\"*2")).number(), 0);
    EXPECT_TRUE(ui.shown().isEmpty());
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_EQ(Eval(QStringLiteral("2*(3")).number(), 1E30);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text, QStringLiteral("Module1. Eval(2*(3)\n\nMicrosoft VBScript compilation error\n"
                                             "1006.- Expected ')'\n"));
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
    EXPECT_EQ(TextoANumero(QStringLiteral("-1E999")), -1.797E308);
    EXPECT_EQ(ComaAPunto(QStringLiteral("1,5,2")), QStringLiteral("1.5.2"));
}

TEST_F(Formulas, CompilaFormulaTurnsNamesIntoColumnNumbers)
{
    FormulaContext ctx;
    for (const char* key : {"DIAM", "ALTO"}) {
        FormulaCharacteristic fc;
        fc.Clave = QString::fromUtf8(key) + QStringLiteral("  ");
        ctx.Caracteristicas.push_back(fc);
    }
    ctx.EstacionActual = QStringLiteral("EST1");
    const struct {
        const char* formula;
        const char* compiled;
    } cases[] = {
        {"@DIAM*2+@[ALTO]", "@001*2+@002"},
        {"@DIAM+@FECHA", "@001+@-04"},
        {"@turno & @Operador & @BITACORA", "@-03 & @-02 & @-01"},
        {"@Station", "\"EST1\""},
        {"@DIAM *2", "@001 *2"},
        {"SUMV(@ALTO,5)", "SUMV(@002,5)"},
        {"IIF(@DIAM>=@ALTO,1,0)", "IIF(@001>=@002,1,0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompilaFormula(ctx, QString::fromUtf8(c.formula)), QString::fromUtf8(c.compiled)) << c.formula;

    EstadoGlobal& g = Globales();
    g.IdiomaActual = 2;
    g.TablaIdioma.resize(2, 70, 0);
    g.TablaIdioma.set(2, 67, 0, QStringLiteral("Unknown column:"));
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_EQ(CompilaFormula(ctx, QStringLiteral("@DIAM+@XYZ*2")), QString());
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Unknown column: @DIAM+@XYZ*2\nXYZ")});
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
}

// The parsed form of a plain formula gives what the text path gives, on
// every kind of cell: negatives (also before "^"), texts, blanks, stars,
// shifts, texts with quotes.
TEST_F(Formulas, ParsedFormulasAgreeWithTheTextPath)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("L"), QStringLiteral("D")});
    s.add({3, 2, QStringLiteral("4*"), QStringLiteral("ok")}, QVariant(), QStringLiteral("1"));
    s.add({-3, 2, QStringLiteral("x\"y"), QStringLiteral("a,b")}, QVariant(), QStringLiteral("C"));
    s.add({-0.5, QVariant(), QVariant(), QVariant()});
    s.add({1E-7, 1E20, QStringLiteral("-2"), QStringLiteral("12")});
    s.add({1.0 / 3, 0.1 + 0.2, QStringLiteral("1,5"), QStringLiteral(" 7 ")});
    s.add({});
    const QStringList formulas = {
        QStringLiteral("@001^2+@002"),       QStringLiteral("-@001^@002"),
        QStringLiteral("2^@001*3"),          QStringLiteral("@001-@002*@001"),
        QStringLiteral("@003 & @004"),       QStringLiteral("@003=\"\""),
        QStringLiteral("Len(@004)+@003"),    QStringLiteral("@001/@002"),
        QStringLiteral("@-03 & @001"),       QStringLiteral("Abs(@001) Mod 2"),
        QStringLiteral("(@001+@002)/2"),     QStringLiteral("@002 \\ @001"),
        QStringLiteral("@001*3-1"),          QStringLiteral("@002=0.3"),
        QStringLiteral("0+IIf(@004=12,1,2)"),QStringLiteral("@003>Len(@004)"),
    };
    vt::ui::TestUi ui;
    for (int row = 1; row <= 6; ++row) {
        s.at(row);
        for (const QString& f : formulas) {
            double n1 = -1, n2 = -1;
            QString t1 = QStringLiteral("old"), t2 = QStringLiteral("old");
            const bool computed = ComputeColumn(s.ctx, 1, f, 0, n1, t1);
            bool any = false;
            const QString sub = [&] {
                QString out;
                SustituyeReferencias(s.ctx, f, out, any);
                return out;
            }();
            EXPECT_EQ(computed, any) << f.toStdString() << " row " << row;
            if (any) CalcResult(s.ctx, f, sub, n2, t2);
            EXPECT_EQ(t1, t2) << f.toStdString() << " row " << row << " " << sub.toStdString();
            EXPECT_EQ(n1, n2) << f.toStdString() << " row " << row;
        }
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Formulas, FailuresAreShownAndTheColumnKeepsItsValue)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V")});
    s.add({1, 2});
    s.at(1);
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    ui.answer(vt::ui::Answer::Ok);
    double n = -7;
    QString t = QStringLiteral("old");
    // A group of no rows divides by zero.
    EXPECT_FALSE(ComputeColumn(s.ctx, 2, QStringLiteral("SUMV(@001,0)"), 0, n, t));
    EXPECT_FALSE(ComputeColumn(s.ctx, 2, QStringLiteral("@001+@020"), 0, n, t));
    EXPECT_EQ(t, QStringLiteral("old"));
    EXPECT_EQ(n, -7);
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toStdString(), "Module1. CalcResult(SUMV(@001,0), SUMV(1,0))\nVeltrano\n11.- Division by zero");
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Module1. CalcResult(@001+@020, )\n"))) << shown[1].toStdString();
}

TEST_F(Formulas, ReferencesAndCountsBeyondTheirRangeOverflow)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V")});
    s.add({1, 2});
    s.add({3, 4});
    s.at(2);
    vt::ui::TestUi ui;
    const QStringList formulas = {QStringLiteral("@4D9*2"), QStringLiteral("SUMV(@001,1E12)"),
                                  QStringLiteral("AVGV(@9E9,2)"), QStringLiteral("SUM(@001,@9D9)")};
    for (const QString& f : formulas) {
        ui.answer(vt::ui::Answer::Ok);
        double n = -7;
        QString t = QStringLiteral("old");
        EXPECT_FALSE(ComputeColumn(s.ctx, 2, f, 0, n, t)) << f.toStdString();
        EXPECT_EQ(t, QStringLiteral("old"));
        ASSERT_FALSE(ui.messages().isEmpty()) << f.toStdString();
        EXPECT_TRUE(ui.messages().last().contains(QStringLiteral("\n6.- "))) << ui.messages().last().toStdString();
    }
    QString e;
    bool has = false;
    EXPECT_THROW(SustituyeValores(s.ctx, QStringLiteral("@4D9"), e, has), vt::vb::VbError);
}

TEST_F(Formulas, TheFormatsRecordsAndSpecificationHistoryFeedTheContext)
{
    QList<RegCaracteristica> cars(3);
    cars[1].ClaveCar = QStringLiteral("DIAM");
    cars[1].TipoAnalisis = QStringLiteral("V");
    cars[1].LadosLimite = QStringLiteral("B");
    cars[1].EspNom = 10;
    cars[1].Indice = 1;
    cars[2].ClaveCar = QStringLiteral("DISP");
    cars[2].TipoAnalisis = QStringLiteral("D");
    cars[2].Formula = QStringLiteral("DIS(@DIAM)");
    cars[2].Indice = 2;
    HistEspecificacionesT hist;
    hist.reset(2);
    RegEspecificacion newer;
    newer.FechaVigor = vb::DateSerial(2024, 3, 6);
    newer.InfE = 9;
    newer.SupE = 11;
    RegEspecificacion older;
    older.FechaVigor = vb::DateSerial(2024, 1, 1);
    older.InfE = 0;
    older.SupE = 20;
    hist.agrega(1, newer);
    hist.agrega(1, older);

    Sheet s({});
    FillFormulaContext(s.ctx, cars, &hist);
    ASSERT_EQ(s.ctx.Caracteristicas.size(), 2u);
    EXPECT_EQ(s.ctx.characteristic(2)->Formula, QStringLiteral("DIS(@DIAM)"));
    EXPECT_EQ(s.ctx.characteristic(1)->EspNom, 10);
    const QString compiled = CompilaFormula(s.ctx, s.ctx.characteristic(2)->Formula);
    EXPECT_EQ(compiled, QStringLiteral("DIS(@001)"));
    // 15 is inside the limits in force on 5 March, outside those of 6 March.
    double lower = 0, upper = 0;
    ASSERT_TRUE(s.ctx.LimitsAt(1, vb::DateSerial(2024, 3, 5), lower, upper));
    EXPECT_EQ(upper, 20);
    ASSERT_TRUE(s.ctx.LimitsAt(1, vb::DateSerial(2024, 3, 6), lower, upper));
    EXPECT_EQ(upper, 11);
}

// The number route a pass runs on several threads gives, wherever it
// answers, what ComputeColumn gives for the same row: the very same bits,
// and blank where ComputeColumn finds every reference blank.
TEST_F(Formulas, TheNumberRouteAgreesWithComputeColumnWhereverItAnswers)
{
    Sheet s({QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("L")});
    const QList<QVariantList> rows = {
        {3, 2, 0.125},        {-3, 2, -1},           {-0.5, QVariant(), 7},     {1E-7, 1E20, 0},
        {1.0 / 3, 0.1 + 0.2, 2.675}, {QVariant(), QVariant(), QVariant()}, {0, 0, 0}, {1E300, 1E300, -1E300},
        {123456789.123456789, -9.87654321e-12, 5}};
    for (const QVariantList& r : rows)
        s.add(r);
    const QStringList numericas = {
        QStringLiteral("@001^2+@002"),          QStringLiteral("-@001^@002"),
        QStringLiteral("@001-@002*@003"),       QStringLiteral("@001/@002"),
        QStringLiteral("Sqr(@001)+Log(@003)"),  QStringLiteral("Round(@001*@002, 2)"),
        QStringLiteral("0+IIf(@001>@002, @001, @002)"), QStringLiteral("Abs(@001) Mod 2"),
        QStringLiteral("@002 \\ @001"),         QStringLiteral("@001*1E3+.5E-2"),
        QStringLiteral("(@001+@002+@003)/3"),   QStringLiteral("@004=0"),
        QStringLiteral("Not @001 And @002 Or @003"), QStringLiteral("CInt(@003)+CLng(@001)"),
        QStringLiteral("@001*@001*@001"),
    };
    const QStringList otras = {
        QStringLiteral("@001 & @002"),  QStringLiteral("Len(@001)"),     QStringLiteral("@-04+@001"),
        QStringLiteral("SUMV(@001,3)"), QStringLiteral("Now()+@001"),    QStringLiteral("@001+\"1\""),
        QStringLiteral("INC(1)"),       QStringLiteral("#2024-01-01#+@001"), QStringLiteral("Year(@001)"),
        QStringLiteral("IIf(@001>1, 1, 2)"),
    };
    for (const QString& f : otras) {
        FormulaNumerica fn;
        EXPECT_FALSE(fn.Prepara(s.ctx, f)) << f.toStdString();
    }
    vt::ui::ScriptedUi ui;
    int numeros = 0, vacias = 0;
    for (const QString& f : numericas) {
        FormulaNumerica fn;
        ASSERT_TRUE(fn.Prepara(s.ctx, f)) << f.toStdString();
        for (int row = 1; row <= int(rows.size()); ++row) {
            s.at(row);
            std::vector<double> valores;
            std::unique_ptr<bool[]> nulos(new bool[fn.Campos().size()]);
            for (std::size_t k = 0; k < fn.Campos().size(); ++k) {
                const QVariant v = s.ctx.Datos.value(fn.Campos()[k]);
                nulos[k] = v.isNull();
                valores.push_back(v.isNull() ? 0 : v.toDouble());
            }
            double n1 = 0, n2 = 0;
            QString t;
            bool vacia = false;
            const FormulaNumerica::Resultado r = fn.Evalua(valores.data(), nulos.get(), n1);
            const bool computed = ComputeColumn(s.ctx, 1, f, 0, n2, t, &vacia);
            const std::string where = f.toStdString() + " row " + std::to_string(row);
            if (r == FormulaNumerica::Resultado::Numero) {
                ++numeros;
                EXPECT_TRUE(computed) << where;
                EXPECT_EQ(std::bit_cast<quint64>(n1), std::bit_cast<quint64>(n2)) << where << ": " << n1 << " " << n2;
            } else if (r == FormulaNumerica::Resultado::Vacia) {
                ++vacias;
                EXPECT_FALSE(computed) << where;
                EXPECT_TRUE(vacia) << where;
            }
        }
    }
    EXPECT_GT(numeros, 80);
    EXPECT_GT(vacias, 5);
}
