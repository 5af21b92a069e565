#include "HojaPrueba.h"

#include "platform/db/DbError.h"
#include "sheet/HerramientasHoja.h"

using namespace vt;
using vt::test::FilaPrueba;
using vt::test::Motor;

namespace {

class Busqueda : public test::HojaPrueba {};

// Each column's prefilled condition, completed where the caret stands, is
// a criterion the grid's recordset finds rows with, on either kind.
TEST_P(Busqueda, EveryPrefilledConditionIsAcceptedByFind)
{
    FilaPrueba f;
    f.fecha = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    f.turno = 3;
    f.flags = 1;
    f.operador = QStringLiteral("JUAN");
    f.diam = 12.5;
    f.acabado = QStringLiteral("Rugoso");
    llenaSerie(3);
    llena({f});
    const bool jet = GetParam() == Motor::Jet;
    const struct {
        int col;
        QString prefill;
        int caret;
        QString typed;
    } casos[] = {
        {0, "N like ", 7, "4"},
        {1, jet ? "Fecha >= #yyyy-mm-dd#" : "Fecha >= 'yyyy-mm-dd'", 10, "2026-03-05"},
        {2, "Turno like ''", 12, "3"},
        {3, "Operador like '%%'", 16, "UA"},
        {4, "Bitacora like '%%'", 16, ""},
        {5, "Flags like ", 11, "1"},
        {6, "DIAM = ", 7, "12.5"},
        {7, "ACABADO like '%%'", 15, "ugo"},
    };
    db::Conexion c = abre();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.prefill.toStdString());
        const CondicionInicial ci = CondicionBusqueda(k.col, Globales().Caracteristicas, Globales().TipoBD);
        EXPECT_EQ(ci.texto, k.prefill);
        EXPECT_EQ(ci.caret, k.caret);
        QString completa = ci.texto;
        if (k.col == 1)
            completa.replace(ci.caret, 10, k.typed);
        else
            completa.insert(ci.caret, k.typed);
        db::Recordset rs = rejilla(c);
        rs.MoveFirst();
        if (k.col == 4) {
            // An empty pattern finds nothing in empty notes, and must not fail.
            EXPECT_NO_THROW(BuscaCondicion(rs, completa, SentidoBusqueda::Primero));
            continue;
        }
        ASSERT_TRUE(BuscaCondicion(rs, completa, SentidoBusqueda::Primero)) << completa.toStdString();
        EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 4);
    }
}

TEST_P(Busqueda, StepsForwardAndBackAndComesBackWhenNothingMore)
{
    llenaSerie(6);   // shifts 1 2 1 2 1 2 on N 1..6
    db::Conexion c = abre();
    db::Recordset rs = rejilla(c);
    rs.MoveFirst();
    const QString cond = QStringLiteral("Turno = 2");
    ASSERT_TRUE(BuscaCondicion(rs, cond, SentidoBusqueda::Primero));
    EXPECT_EQ(rs.value(0).toInt(), 2);
    ASSERT_TRUE(BuscaCondicion(rs, cond, SentidoBusqueda::Siguiente));
    EXPECT_EQ(rs.value(0).toInt(), 4);
    ASSERT_TRUE(BuscaCondicion(rs, cond, SentidoBusqueda::Siguiente));
    EXPECT_EQ(rs.value(0).toInt(), 6);
    // Past the last matching row: the cursor stays on it.
    EXPECT_FALSE(BuscaCondicion(rs, cond, SentidoBusqueda::Siguiente));
    EXPECT_EQ(rs.value(0).toInt(), 6);
    ASSERT_TRUE(BuscaCondicion(rs, cond, SentidoBusqueda::Anterior));
    EXPECT_EQ(rs.value(0).toInt(), 4);
    rs.MoveFirst();
    rs.MoveNext();   // N 2
    EXPECT_FALSE(BuscaCondicion(rs, cond, SentidoBusqueda::Anterior));
    EXPECT_EQ(rs.value(0).toInt(), 2);
    // A condition the recordset cannot read raises, the row kept.
    EXPECT_THROW(BuscaCondicion(rs, QStringLiteral("Turno === 2"), SentidoBusqueda::Siguiente), db::DbException);
    EXPECT_EQ(rs.value(0).toInt(), 2);
}

TEST(BusquedaHoja, HitsOfOneRowAndTheirColumns)
{
    ArregloCaracteristicas car(3);
    car[1].ClaveCar = QStringLiteral("A");
    car[2].ClaveCar = QStringLiteral("B");
    const QVariantList reservadas{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), 2, QStringLiteral("ANA"), QString()};
    const QVariantList valores{QStringLiteral("xx-xx"), QStringLiteral("axxb")};
    EXPECT_EQ(TextoPegado(reservadas, valores, false, car), QStringLiteral("|||||xx-xx|axxb|"));
    EXPECT_EQ(TextoPegado(reservadas, valores, true, car), QStringLiteral("2026-03-05 14:07:09|2|ANA|||xx-xx|axxb|"));
    EXPECT_EQ(CuentaBarras(QStringLiteral("|||||xx")), 5);

    const struct {
        QString texto;
        bool auditoria;
        QList<Acierto> esperados;
    } casos[] = {
        // Twice in one cell and once in another: three hits of the same row.
        {"xx", false, {{7, 6}, {7, 6}, {7, 7}}},
        {"XX", false, {}},                       // letter case counts
        {"ANA", false, {}},                      // the operator only with the audit view
        {"ANA", true, {{7, 3}}},
        {"14:07", true, {{7, 1}}},
    };
    for (const auto& k : casos) {
        QList<Acierto> a;
        AgregaAciertos(a, 7, TextoPegado(reservadas, valores, k.auditoria, car), k.texto);
        EXPECT_EQ(a, k.esperados) << k.texto.toStdString();
    }
    // The 300th hit is the last.
    QList<Acierto> muchos;
    AgregaAciertos(muchos, 1, QStringLiteral("|||||") + QString(400, u'z') + u'|', QStringLiteral("z"));
    EXPECT_EQ(muchos.size(), kMaxAciertos);
}

// Quotes and the wildcards of either kind's LIKE find exactly the cells
// that hold them.
TEST_P(Busqueda, WildcardsAndQuotesMatchLiterally)
{
    const QStringList textos = {"O'Brien", "100%", "a_b", "x*y", "p?q", "[z]", "plain"};
    QList<FilaPrueba> filas;
    for (int i = 0; i < textos.size(); ++i) {
        FilaPrueba f;
        f.fecha = QDateTime(QDate(2026, 3, 1), QTime(8, i));
        f.acabado = textos[i];
        filas << f;
    }
    llena(filas);
    db::Conexion c = abre();
    for (const QString& t : {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("*"),
                             QStringLiteral("?"), QStringLiteral("["), QStringLiteral("i")}) {
        const QList<Acierto> a = BuscaEnHoja(c, t, false);
        QList<qint32> ns;
        for (const Acierto& h : a) {
            ns << h.n;
            EXPECT_EQ(h.campo, 7);
        }
        QList<qint32> esperados;
        for (int i = 0; i < textos.size(); ++i)
            if (textos[i].contains(t))
                esperados << i + 1;
        EXPECT_EQ(ns, esperados) << t.toStdString();
    }
}

TEST_P(Busqueda, SheetSearchOnTheDatabase)
{
    QList<FilaPrueba> filas;
    for (int i = 0; i < 4; ++i) {
        FilaPrueba f;
        f.fecha = QDateTime(QDate(2026, 3, 1), QTime(8, i));
        f.operador = i == 2 ? QStringLiteral("ROSA") : QStringLiteral("OP");
        f.diam = 10.5 + i;
        f.acabado = i == 1 ? QStringLiteral("Rosa Rosa") : QStringLiteral("liso");
        f.orden = i == 1 ? QStringLiteral("rosa") : QString();
        filas << f;
    }
    llena(filas);
    db::Conexion c = abre();
    EXPECT_EQ(BuscaEnHoja(c, QStringLiteral("Rosa"), false), (QList<Acierto>{{2, 7}, {2, 7}}));
    EXPECT_TRUE(BuscaEnHoja(c, QStringLiteral("ROSA"), false).isEmpty());
    EXPECT_TRUE(BuscaEnHoja(c, QStringLiteral("   "), false).isEmpty());
    // Numbers as the grid shows them: two decimals.
    EXPECT_EQ(BuscaEnHoja(c, QStringLiteral("12.50"), false), (QList<Acierto>{{3, 6}}));
    if (GetParam() == Motor::Jet) {
        // The audit view searches the reserved columns too (the servers'
        // date conversion is their own SQL, checked as text below).
        EXPECT_EQ(BuscaEnHoja(c, QStringLiteral("ROSA"), true), (QList<Acierto>{{3, 3}}));
        EXPECT_EQ(BuscaEnHoja(c, QStringLiteral("08:02:00"), true), (QList<Acierto>{{3, 1}}));
    }
}

TEST(BusquedaHoja, StatementPerKindBindsTheText)
{
    ArregloCaracteristicas car(3);
    car[1].ClaveCar = QStringLiteral("DIAM");
    car[1].TipoAnalisis = QStringLiteral("V");
    car[1].FormatoValor = QStringLiteral("###0.00");
    car[2].ClaveCar = QStringLiteral("O'X");
    const QString t = QStringLiteral("a'%_b");
    const ConsultaBusqueda jet = ConsultaBuscaAll(tipobd::Jet, QStringLiteral("Datos"), car, false, t);
    EXPECT_EQ(jet.sql, QStringLiteral("Select top 300 N, Fecha, Turno, Operador, Bitacora, [DIAM], [O'X] from Datos where "
                                      "(InStr([O'X], ?) > 0) order by Fecha, N"));
    EXPECT_EQ(jet.params, QVariantList{t});
    const ConsultaBusqueda sql = ConsultaBuscaAll(tipobd::SqlServer, QStringLiteral("[Datos_F_M_P]"), car, true, t);
    EXPECT_EQ(sql.sql, QStringLiteral("Select N, Fecha, Turno, Operador, Bitacora, [DIAM], [O'X] from [Datos_F_M_P] where "
                                      "(CONVERT(varchar(19), Fecha, 120) LIKE ? ESCAPE '\\' or Turno LIKE ? ESCAPE '\\' or "
                                      "Operador LIKE ? ESCAPE '\\' or Bitacora LIKE ? ESCAPE '\\' or [O'X] LIKE ? ESCAPE '\\') "
                                      "order by Fecha, N"));
    // A text that can be part of a number leaves the numbers to the rows'
    // own formatting; one that cannot skips them.
    EXPECT_TRUE(ConsultaBuscaAll(tipobd::Jet, QStringLiteral("t"), car, false, QStringLiteral("2.50")).sql.contains(
        QStringLiteral("or [DIAM] IS NOT NULL)")));
    EXPECT_TRUE(ConsultaBuscaAll(tipobd::SqlServer, QStringLiteral("t"), car, false, QStringLiteral("2.50")).sql.contains(
        QStringLiteral("or [DIAM] IS NOT NULL)")));
    EXPECT_EQ(sql.params.value(0).toString(), QStringLiteral("%a'\\%\\_b%"));
    EXPECT_TRUE(ConsultaBuscaAll(tipobd::Informix, QStringLiteral("t"), car, true, t).sql.contains(
        QStringLiteral("TO_CHAR(Fecha, '%Y-%m-%d %H:%M:%S') LIKE ?")));
    EXPECT_TRUE(ConsultaBuscaAll(tipobd::Sybase, QStringLiteral("t"), car, true, t).sql.contains(
        QStringLiteral("DATEFORMAT(Fecha, 'yyyy-mm-dd hh:nn:ss') LIKE ?")));
}

TEST(HerramientasTexto, RowNumbersAndTitles)
{
    const struct {
        const char* texto;
        qint32 n;
    } casos[] = {{"12", 12}, {" 7 ", 7}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"abc", 0}, {"12abc", 0}};
    for (const auto& k : casos)
        EXPECT_EQ(NumeroRenglon(QLatin1String(k.texto)), k.n) << k.texto;
    EXPECT_EQ(TituloDeMenu(QStringLiteral("&Buscar en esta Columna")), QStringLiteral("Buscar en esta Columna"));
}

INSTANTIATE_TEST_SUITE_P(Motores, Busqueda, ::testing::Values(Motor::Jet, Motor::Odbc), test::nombreMotor);

} // namespace
