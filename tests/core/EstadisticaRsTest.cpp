#include "TablasEstadisticasFixture.h"

#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "platform/ui/TestUi.h"

using namespace vt;

namespace {

// A data sheet of the JET kind with a numeric, a text and an attribute
// column, some of them Null.
class StatRecordsets : public vt::test::StatTables {
protected:
    void SetUp() override
    {
        StatTables::SetUp();
        const QString path = dir.filePath("Datos.mdb");
        db::Conexion::CreateJetDatabase(path);
        con.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
        con.Execute("CREATE TABLE Datos (N INTEGER, V DOUBLE, T TEXT(10), A TEXT(10))");
        const QVariantList rows[] = {
            {1, 9.0, "9", "A"},      {2, 10.0, "10", "R"},          {3, QVariant(), "1x", QVariant()},
            {4, 11.0, "11", "Acep"}, {5, 14.0, QVariant(), "x"},   {6, 12.0, "12", "R2"},
        };
        for (const auto& r : rows) con.Execute("INSERT INTO Datos (N, V, T, A) VALUES (?, ?, ?, ?)", r);
    }

    db::Recordset Rows() { return con.OpenRecordset("SELECT * FROM Datos ORDER BY N"); }

    db::Conexion con;
};

} // namespace

TEST_F(StatRecordsets, IndicesCapacidadMatchesTheArrayForm)
{
    db::Recordset rs = Rows();
    IndicesCap fromRows, fromArray;
    IndicesCapacidad(rs, "V", "B", 16, 11, 6, 2, fromRows);
    IndicesCapacidad({9.0, 10.0, std::nullopt, 11.0, 14.0, 12.0}, "B", 16, 11, 6, 2, fromArray);
    EXPECT_EQ(fromRows.count, 5);
    EXPECT_EQ(fromRows.mean, fromArray.mean);
    EXPECT_EQ(fromRows.sdN1, fromArray.sdN1);
    EXPECT_EQ(fromRows.meanRange, fromArray.meanRange);
    EXPECT_EQ(fromRows.Cpk, fromArray.Cpk);
    EXPECT_EQ(fromRows.inside, fromArray.inside);

    // Texts are read the way captured values are: "1x" counts as 1.
    IndicesCap fromText;
    IndicesCapacidad(rs, "T", "B", 16, 11, 6, 1, fromText);
    EXPECT_EQ(fromText.count, 5);
    EXPECT_EQ(fromText.min, 1);
}

// Several fields in one walk give each field's own results, a field the
// rows lack included (said once, zeros).
TEST_F(StatRecordsets, IndicesCapacidadOfSeveralFieldsInOneWalk)
{
    db::Recordset rs = Rows();
    const std::vector<CampoCapacidad> campos{
        {"V", "B", 16, 11, 6, 2}, {"T", "S", 16, 11, 6, 1}, {"NADA", "B", 16, 11, 6, 1}, {"V", "I", 15, 11, 7, 3}};
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    std::vector<IndicesCap> juntos;
    IndicesCapacidad(rs, campos, juntos);
    ASSERT_EQ(juntos.size(), campos.size());
    EXPECT_EQ(ui.messages().size(), 1);
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const CampoCapacidad& c = campos[i];
        IndicesCap solo;
        if (c.field == "NADA")
            ui.answer(ui::Answer::Ok);
        IndicesCapacidad(rs, c.field, c.sides, c.upper, c.nominal, c.lower, c.n, solo);
        EXPECT_EQ(juntos[i].count, solo.count) << i;
        EXPECT_EQ(juntos[i].mean, solo.mean) << i;
        EXPECT_EQ(juntos[i].sdN1, solo.sdN1) << i;
        EXPECT_EQ(juntos[i].sdR, solo.sdR) << i;
        EXPECT_EQ(juntos[i].Pp, solo.Pp) << i;
        EXPECT_EQ(juntos[i].Cpk, solo.Cpk) << i;
        EXPECT_EQ(juntos[i].Cpmk, solo.Cpmk) << i;
        EXPECT_EQ(juntos[i].above, solo.above) << i;
    }
}

TEST_F(StatRecordsets, TendenciaLinealAndAttributes)
{
    db::Recordset rs = Rows();
    double slope, intercept, r;
    TendenciaLineal(rs, "V", 2, 5, 1, slope, intercept, r);
    // Rows 2 to 5: values 10, 11, 14 at subgroup numbers 1, 2, 3.
    EXPECT_NEAR(slope, 2, 1e-12);
    EXPECT_NEAR(intercept, 35.0 / 3 - 2 * 2, 1e-12);

    double count, accepted, rejected;
    CuentaAtributos(rs, "A", count, accepted, rejected);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(rejected, 2);
}

TEST_F(StatRecordsets, ValorConsulta)
{
    con.Execute("CREATE TABLE PRODUCTOS (PRODCLAV TEXT(10), PRODESC1 TEXT(40), PESO DOUBLE)");
    con.Execute("INSERT INTO PRODUCTOS VALUES ('P1', 'Tornillo', 2.5)");
    con.Execute("INSERT INTO PRODUCTOS VALUES ('P2', NULL, NULL)");
    EXPECT_EQ(ValorConsulta(con, "SELECT PRODESC1 FROM PRODUCTOS WHERE PRODCLAV = 'P1'", "PRODESC1"), "Tornillo");
    EXPECT_EQ(ValorConsulta(con, "SELECT PESO FROM PRODUCTOS WHERE PRODCLAV = 'P1'", "PESO"), "2.5");
    EXPECT_EQ(ValorConsulta(con, "SELECT PRODESC1 FROM PRODUCTOS WHERE PRODCLAV = 'P2'", "PRODESC1"), "");
    EXPECT_EQ(ValorConsulta(con, "SELECT PRODESC1 FROM PRODUCTOS WHERE PRODCLAV = 'P9'", "PRODESC1"), "PRODESC1?");

    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(ValorConsulta(con, "SELECT PRODESC1 FROM NOSUCHTABLE", "PRODESC1"), "PRODESC1?");
    EXPECT_TRUE(ui.last().text.startsWith("Stat. ValorConsulta.\n\n"));

    // Without a connection the program's catalog connection serves.
    Globales().ConConfig = con;
    EXPECT_EQ(ValorConsulta("SELECT PRODESC1 FROM PRODUCTOS WHERE PRODCLAV = 'P1'", "PRODESC1"), "Tornillo");
    Globales().reset();
}
