#include "reports/DefinicionReporte.h"
#include "reports/InfGenera.h"

#include "core/Globales.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

int ErrorDe(const char* texto)
{
    try {
        LeeDefinicionReporteTexto(QString::fromUtf8(texto));
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

TEST(DefinicionReporte, ReadsTitlesSourceAndColumnsSkippingUnknownTags)
{
    const DefinicionReporte d = LeeDefinicionReporteTexto(QStringLiteral(
        "[TITULOS]\r\n\"comment\"\r\n\"A\tB, C\tD\"\r\n\"\"\r\n\"Three\"\r\n\"\"\r\n"
        "[OTRO]\r\n"
        "[CONSULTA]\r\n\"EXU left join EST on EXUESTAC = ESTCLAVE\"\r\n"
        "[COLUMNAS]\r\n\"S\",\"N\",\"S\"\r\n4\r\n"
        "1,\"EXUEstac\",\"\"\r\n2,\"SPC3\",\"\"\r\n2,\"LEFT$(ESTDesc1,12)\",\"T\"\r\n0,\"=A+B@USUDescr\",\"WA@nReal\"\r\n"
        "[FIN]\r\n"));
    EXPECT_EQ(d.titulos[0], QStringLiteral("A\tB, C\tD"));
    EXPECT_EQ(d.titulos[1], QString());
    EXPECT_EQ(d.titulos[2], QStringLiteral("Three"));
    EXPECT_EQ(d.consulta, QStringLiteral("EXU left join EST on EXUESTAC = ESTCLAVE"));
    EXPECT_TRUE(d.agrupa);
    EXPECT_TRUE(d.totales);
    ASSERT_EQ(d.columnas.size(), 4);
    EXPECT_EQ(d.renglones(), 2);
    using T = ColumnaDefinicion::Tipo;
    const struct {
        int renglon;
        T tipo;
        const char* campo;
        int cuenta;
        const char* total;
    } esperado[] = {{1, T::Campo, "EXUEstac", 0, ""},
                    {2, T::Espacios, "", 3, ""},
                    {2, T::Izquierda, "ESTDesc1", 12, "T"},
                    {0, T::Calculada, "USUDe", 0, "WA@nReal"}};
    for (int i = 0; i < 4; ++i) {
        const ColumnaDefinicion& c = d.columnas[i];
        EXPECT_EQ(c.renglon, esperado[i].renglon) << i;
        EXPECT_EQ(c.tipo(), esperado[i].tipo) << i;
        EXPECT_EQ(c.campo(), QString::fromLatin1(esperado[i].campo)) << i;
        EXPECT_EQ(c.cuenta(), esperado[i].cuenta) << i;
        EXPECT_EQ(c.total, QString::fromLatin1(esperado[i].total)) << i;
    }
    // Without totals a column has two items.
    const DefinicionReporte s = LeeDefinicionReporteTexto(
        QStringLiteral("[COLUMNAS]\n\"N\",\"N\",\"N\"\n2\n1,\"A\"\n1,\"B\"\n[FIN]\n"));
    ASSERT_EQ(s.columnas.size(), 2);
    EXPECT_EQ(s.columnas[1].expresion, QStringLiteral("B"));
    EXPECT_FALSE(s.totales);
}

TEST(DefinicionReporte, ADefinitionThatEndsEarlyOrIsMissingRaises)
{
    EXPECT_EQ(ErrorDe("[TITULOS]\n\"x\",\"a\",\"b\"\n"), vb::err::InputPastEnd);
    EXPECT_EQ(ErrorDe("[CONSULTA]\n\"USU\"\n[COLUMNAS]\n\"N\",\"N\",\"N\"\n3\n1,\"A\"\n[FIN]\n"), vb::err::InputPastEnd);
    EXPECT_EQ(ErrorDe(""), vb::err::InputPastEnd);
    EXPECT_EQ(ErrorDe("[COLUMNAS]\n\"N\",\"N\",\"N\"\n99999\n[FIN]\n"), vb::err::Overflow);
    QTemporaryDir dir;
    Globales().RutaApp = dir.path() + u'/';
    EXPECT_EQ(RutaDefinicionReporte(QStringLiteral("VTIns")), dir.path() + QStringLiteral("/_Reports/VTInsRPT.PRO"));
    try {
        LeeDefinicionReporte(RutaDefinicionReporte(QStringLiteral("VTIns")));
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_TRUE(e.number() == vb::err::FileNotFound || e.number() == vb::err::PathNotFound) << e.number();
    }
    Globales().reset();
}

TEST(InfGenera, Masks)
{
    const struct {
        int decimales, ancho;
        const char* mascara;
    } casos[] = {{0, 6, "##,##0"},          {0, 14, "##,###,###,##0"}, {2, 14, "###,###,##0.00"},
                 {3, 14, "##,###,##0.000"}, {0, 11, "###,###,##0"},    {0, 4, "###0"}};
    for (const auto& c : casos)
        EXPECT_EQ(Mascara(c.decimales, c.ancho), QString::fromLatin1(c.mascara)) << c.mascara;
}

TEST(InfGenera, ConditionsBindWhatTheUserTyped)
{
    Globales().TipoBD = QStringLiteral("[JET4]");
    const struct {
        char tipo;
        const char* comparacion;
        const char* valor;
        const char* sql;
        QVariant bound;
        const char* texto;
    } casos[] = {
        {'T', "=", "AB%", "[CARClave] like ?", QStringLiteral("AB%"), "[CARClave] like 'AB%'"},
        {'T', "<>", "AB%", "[CARClave] not like ?", QStringLiteral("AB%"), "[CARClave] not like 'AB%'"},
        {'T', " >= ", "O'Brien", "[CARClave] >= ?", QStringLiteral("O'Brien"), "[CARClave] >= 'O''Brien'"},
        {'N', "<", "2.5", "[CARClave] < ?", 2.5, "[CARClave] < 2.5"},
        {'D', ">", "15/01/2025", "[CARClave] > ?", QDateTime(QDate(2025, 1, 15), QTime(0, 0)), "[CARClave] > #2025-01-15"},
        {'T', "; drop table CAR", "x", "", QVariant(), ""},
        {'X', "=", "x", "", QVariant(), ""},
    };
    for (const auto& c : casos) {
        const CondicionSQL r = FiltroCond(QStringLiteral("CARClave"), QLatin1Char(c.tipo), QString::fromLatin1(c.comparacion),
                                          QString::fromLatin1(c.valor));
        EXPECT_EQ(r.sql, QString::fromLatin1(c.sql)) << c.sql;
        EXPECT_EQ(r.valores, c.bound.isValid() ? QVariantList{c.bound} : QVariantList{}) << c.sql;
        if (*c.texto) {
            EXPECT_TRUE(r.texto.startsWith(QString::fromLatin1(c.texto))) << r.texto.toStdString();
        }
    }
    EXPECT_THROW(FiltroCond(QStringLiteral("CXFPosic"), QLatin1Char('N'), QStringLiteral("="), QStringLiteral("10x")),
                 vb::VbError);
    EXPECT_THROW(FiltroCond(QStringLiteral("USUCreDa"), QLatin1Char('D'), QStringLiteral("="), QStringLiteral("ayer")),
                 vb::VbError);
    Globales().reset();
}

TEST(InfGenera, RangeEndsAtTheirDefaultsOrEmptyStayOpen)
{
    Globales().TipoBD = QStringLiteral("[JET4]");
    PeticionListado p;
    p.orden = CampoListado{QStringLiteral("F"), QLatin1Char('T'), QStringLiteral("F")};
    const struct {
        int tipo;
        const char* desde;
        const char* hasta;
        const char* where;  // the query's condition
        QVariantList valores;
    } casos[] = {
        {202, "", "ZZZZ", "", {}},
        {202, "A", "ZZZZ", " where [F] >= ?", {QStringLiteral("A")}},
        {202, "", "M", " where [F] <= ?", {QStringLiteral("M")}},
        {202, "A", "M", " where [F] between ? and ?", {QStringLiteral("A"), QStringLiteral("M")}},
        {2, "0", "999999", "", {}},
        {5, "-5", "999999", " where [F] >= ?", {-5.0}},
        {3, "", "1e7", " where [F] <= ?", {1e7}},
        {7, "x", "", "", {}},
        {7, "15/01/2025", "31/12/2025", " where [F] between ? and ?",
         {QDateTime(QDate(2025, 1, 15), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(0, 0))}},
        {7, "15/01/2025", "", " where [F] >= ?", {QDateTime(QDate(2025, 1, 15), QTime(0, 0))}},
    };
    for (const auto& c : casos) {
        p.desde = QString::fromLatin1(c.desde);
        p.hasta = QString::fromLatin1(c.hasta);
        const ConsultaListado q = ArmaConsulta(p, QStringLiteral("T"), c.tipo);
        EXPECT_EQ(q.sql, QStringLiteral("Select * from T") + QString::fromLatin1(c.where) + QStringLiteral(" order by [F]"))
            << c.tipo << " " << c.desde << " " << c.hasta;
        EXPECT_EQ(q.valores, c.valores) << c.tipo << " " << c.desde << " " << c.hasta;
        EXPECT_EQ(q.rango.isEmpty(), !*c.where);
    }
    p.desde = QStringLiteral("0");
    p.hasta = QStringLiteral("10x");
    EXPECT_THROW(ArmaConsulta(p, QStringLiteral("T"), 2), vb::VbError);
    Globales().reset();
}

} // namespace
