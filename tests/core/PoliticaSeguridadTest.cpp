/*
 * Runs the load and the save of the security policy against a SEC table in a real Jet catalog.
 * Loading starts from a built-in set of defaults, lays the rows of SEC over it and leaves the
 * result in Globales(), where saving leaves its policy too. The tests therefore look at the
 * returned value, the global copy and the rows. A call expected to show a message needs its answer
 * queued in ui first.
 */
#include "SeguridadFixture.h"

#include "core/security/PoliticaSeguridad.h"
#include "platform/db/Catalogo.h"

using namespace vt;
using vt::test::SeguridadFixture;

class Politica : public SeguridadFixture {};

TEST_F(Politica, WithoutTableSecTheDefaultsStand)
{
    // The flag picks the defaults: false gives Estandar, true gives Estricta.
    EXPECT_EQ(CargaPoliticaSeguridad(conn, false), PoliticaSeguridadT::Estandar());
    const PoliticaSeguridadT s = CargaPoliticaSeguridad(conn, true);
    EXPECT_EQ(s, PoliticaSeguridadT::Estricta());
    EXPECT_EQ(Globales().PoliticaSeguridad, s);
    EXPECT_EQ(s.ACaObCo, 91);
    EXPECT_EQ(s.AMeCoAn, 4);
    EXPECT_EQ(s.ABlAcIn, 3);
    EXPECT_EQ(s.ICiAuTu, 1);
    EXPECT_EQ(PoliticaSeguridadT::Estandar().ALoMiCo, 6);
}

TEST_F(Politica, RowsReplaceTheDefaultsAndTheLogRuleHolds)
{
    conn.Execute(SentenciaCreaSEC(QStringLiteral("[JET4]")));
    // RMaBiCa is stored as 0 beside RMaCoEl at 1, yet the load gives 1 for it: a stored value can
    // be overruled.
    for (const auto& [item, value] : QList<QPair<QString, QString>>{{QStringLiteral("RMaCoEl"), QStringLiteral("1")},
                                                                    {QStringLiteral("RMaBiCa"), QStringLiteral("0")},
                                                                    {QStringLiteral("Bogus"), QStringLiteral("5")},
                                                                    {QStringLiteral("ABlAcIn"), QStringLiteral("40")},
                                                                    {QStringLiteral("ALoMiCo"), QStringLiteral("8")}})
        conn.Execute(QStringLiteral("INSERT INTO SEC (ITEM, VALOR) VALUES (?, ?)"), {item, value});
    ui.answer(ui::Answer::Ok);
    const PoliticaSeguridadT p = CargaPoliticaSeguridad(conn, false);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Strange Item 'Bogus' in table SEC")});
    EXPECT_EQ(p.RMaBiCa, 1);
    EXPECT_EQ(p.ALoMiCo, 8);
    // Out of the panel's range, and used as it is.
    EXPECT_EQ(p.ABlAcIn, 40);
    // No row for ACaObCo, so the standard 0 stays; the strict set has 91.
    EXPECT_EQ(p.ACaObCo, 0);
}

TEST_F(Politica, FirstSaveCreatesSecAndWritesEveryItemInOrder)
{
    PoliticaSeguridadT p;
    p.ALoMiCo = 9;
    p.ABlAcIn = 3;
    p.RSoMoCa = 1;
    p.RMaBiCa = 0;
    ASSERT_TRUE(GuardaPoliticaSeguridad(conn, QStringLiteral("[JET4]"), p));
    const QList<db::CatalogColumn> cols = db::Catalogo(conn).Columns(QStringLiteral("SEC"));
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].name.toUpper(), QStringLiteral("ITEM"));
    EXPECT_EQ(cols[0].definedSize, 10);
    EXPECT_EQ(cols[1].definedSize, 10);

    QStringList items;
    db::Recordset rs;
    rs.Open(QStringLiteral("Select ITEM, VALOR from SEC"), conn, db::CursorType::Static, db::LockType::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext())
        items << rs.value(0).toString();
    rs.Close();
    QStringList order;
    for (const char* k : OrdenGuardadoSEC())
        order << QLatin1String(k);
    EXPECT_EQ(items, order);

    // A second save updates the rows in place.
    p.ALoMiCo = 7;
    ASSERT_TRUE(GuardaPoliticaSeguridad(conn, QStringLiteral("[JET4]"), p));
    // p went in with 0 here and the policy kept holds 1, so the expected value is changed before
    // comparing.
    p.RMaBiCa = 1;
    EXPECT_EQ(Globales().PoliticaSeguridad, p);
    // Cleared so that the next load has to get its values from the rows of SEC.
    Globales().PoliticaSeguridad = {};
    EXPECT_EQ(CargaPoliticaSeguridad(conn, false), p);
    rs.Open(QStringLiteral("Select count(*) from SEC"), conn, db::CursorType::Static, db::LockType::ReadOnly);
    // Still 20 rows after two saves: the second one inserted nothing.
    EXPECT_EQ(rs.value(0).toInt(), 20);
}

TEST_F(Politica, AViewNamedSecIsRefusedButTheValuesHoldForTheRun)
{
    // The view offers ITEM and VALOR, so a Select on it would work; the refusal has to come from
    // the kind of object.
    conn.Execute(QStringLiteral("CREATE VIEW SEC AS SELECT USUCLAVE AS ITEM, USUDESCR AS VALOR FROM USU"));
    PoliticaSeguridadT p;
    p.AMeCoAn = 3;
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(GuardaPoliticaSeguridad(conn, QStringLiteral("[JET4]"), p));
    EXPECT_EQ(ui.last().text, QStringLiteral("A query/view named SEC is not allowed. Please Remove.\n\nChanges were not commited."));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    // Set although the save returned false, so false does not mean that the former policy is still
    // in force.
    EXPECT_EQ(Globales().PoliticaSeguridad.AMeCoAn, 3);
}

TEST_F(Politica, StatementsAndRangesOfThePanel)
{
    EXPECT_EQ(SentenciaCreaSEC(QStringLiteral("[SQLSERVER]")), QStringLiteral("CREATE TABLE SEC( ITEM NVARCHAR(10) NOT NULL, VALOR NVARCHAR(10))"));
    EXPECT_EQ(SentenciaCreaSEC(QStringLiteral("[INFORMIX10]")), SentenciaCreaSEC(QStringLiteral("[MSOLEDBSQL]")));
    EXPECT_EQ(SentenciaCreaSEC(QStringLiteral("[SYBASE9]")), QStringLiteral("CREATE TABLE SEC( ITEM VARCHAR(10) NOT NULL, VALOR VARCHAR(10))"));
    // typed is the entry and left what remains after the check: 20 is cut to 12, 0 raised to 1, 75
    // cut to 60, 365 kept, and an empty entry becomes 4.
    const struct {
        const char* item;
        const char* typed;
        const char* left;
    } cases[] = {{"ALoMiCo", "20", "12"}, {"AMeCoAn", "0", "1"}, {"ALoMiCo", "", "4"}, {"ACaObCo", "365", "365"}, {"ADeAuMi", "75", "60"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const RangoItem r = RangoDeItem(QLatin1String(c.item));
        EXPECT_EQ(ValidaRangoNumerico(QLatin1String(c.typed), r.min, r.max), QLatin1String(c.left));
    }
}
