// One walk over a real sheet's selection gives every characteristic the
// same summary as the statistics routines over its column.

#include "core/stats/Estadistica.h"
#include "core/TablasEstadisticasFixture.h"
#include "mainwin/ImagenDatos.h"
#include "platform/db/Conexion.h"
#include "platform/db/KeysetCursor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt::mainwin {
namespace {

class ImagenDatos : public vt::test::StatTables {
protected:
    void SetUp() override
    {
        StatTables::SetUp();
        const QString path = dir.filePath(QStringLiteral("Datos.mdb"));
        db::Conexion::CreateJetDatabase(path);
        con.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
        con.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER, V DOUBLE, T TEXT(10), D TEXT(10), L TEXT(10))"));
        const QVariantList filas[] = {
            {1, 9.0, "9", "A", "x"},   {2, 10.0, "10", "R", "y"},       {3, QVariant(), "1x", QVariant(), "z"},
            {4, 11.0, "11", "Acep", "w"}, {5, 14.0, QVariant(), "x", "v"}, {6, 12.0, "12", "R2", "u"},
            {7, 12.5, "12.5", "A", "t"}, {8, 10.5, "10.5", "A", "s"},    {9, 13.0, "13", "A", "r"},
        };
        for (const auto& f : filas)
            con.Execute(QStringLiteral("INSERT INTO Datos (N, V, T, D, L) VALUES (?, ?, ?, ?, ?)"), f);
    }
    db::Recordset Filas() { return con.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N")); }
    db::Conexion con;
};

void Iguales(const IndicesCap& a, const IndicesCap& b)
{
    const double va[] = {a.count, a.min, a.max, a.mean, a.sdN, a.sdN1, a.sdR, a.sdT, a.meanRange,
                         a.Pp, a.Ppk, a.Cp, a.Cpk, a.Cpm, a.Cpmk};
    const double vb[] = {b.count, b.min, b.max, b.mean, b.sdN, b.sdN1, b.sdR, b.sdT, b.meanRange,
                         b.Pp, b.Ppk, b.Cp, b.Cpk, b.Cpm, b.Cpmk};
    for (std::size_t i = 0; i < std::size(va); ++i)
        EXPECT_DOUBLE_EQ(va[i], vb[i]) << "statistic " << i;
}

TEST_F(ImagenDatos, OneWalkMatchesTheRoutinesColumnByColumn)
{
    const std::vector<ColumnaImagen> columnas = {
        {1, QStringLiteral("V"), QStringLiteral("B"), 16, 11, 6, 2},
        {2, QStringLiteral("A"), QStringLiteral("S"), 13, 11, 0, 1},  // a text column, read as numbers
        {3, QStringLiteral("D"), {}, 0, 0, 0, 1},
        {4, QStringLiteral("L"), {}, 0, 0, 0, 1},
    };
    db::Recordset rs = Filas();
    rs.MoveLast();
    const auto r = EstadisticasImagen(rs, columnas);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(rs.AbsolutePosition(), 1);  // back on the first row

    IndicesCap v, t;
    db::Recordset otro = Filas();
    IndicesCapacidad(otro, QStringLiteral("V"), QStringLiteral("B"), 16, 11, 6, 2, v);
    IndicesCapacidad(otro, QStringLiteral("T"), QStringLiteral("S"), 13, 11, 0, 1, t);
    Iguales(r[0].cap, v);
    Iguales(r[1].cap, t);
    EXPECT_EQ(r[0].cap.count, 8);

    double n = 0, a = 0, rej = 0;
    CuentaAtributos(otro, QStringLiteral("D"), n, a, rej);
    EXPECT_EQ(r[2].presentes, n);
    EXPECT_EQ(r[2].aceptados, a);
    EXPECT_EQ(r[2].rechazados, rej);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(rej, 2);
    EXPECT_EQ(r[3].presentes, 0);  // other kinds are not summarised
}

// Several blocks of rows, on a keyset cursor whose pages are smaller than
// a block, with cells that are no stored number (Null, texts that read as
// a number and texts that do not) among them: the subgroup ranges depend on
// the order of the values, so the walk must keep it.
TEST_F(ImagenDatos, BlocksOverPagesKeepTheOrderOfTheValues)
{
    con.Execute(QStringLiteral("DELETE FROM Datos"));
    con.BeginTrans();
    for (int i = 1; i <= 1300; ++i) {
        const QVariant v = i % 97 == 0 ? QVariant() : QVariant(10 + (i * 7919 % 101) / 25.0);
        const QVariant d = i % 13 == 0 ? QVariant() : QVariant(i % 5 ? QStringLiteral("A") : QStringLiteral("R"));
        con.Execute(QStringLiteral("INSERT INTO Datos (N, V, D) VALUES (?, ?, ?)"), {i, v, d});
    }
    con.CommitTrans();
    // Texts in the number column, as a file written by another program may
    // hold them (the layer itself refuses them).
    ASSERT_EQ(sqlite3_exec(con.sqliteHandle(),
                           "UPDATE Datos SET V = CASE WHEN N % 89 = 0 THEN '11.5' ELSE 'x' END "
                           "WHERE N % 89 = 0 OR N % 83 = 0",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    db::KeysetRows::setPaging(7, 2);
    const std::vector<ColumnaImagen> columnas = {{1, QStringLiteral("V"), QStringLiteral("B"), 16, 11, 6, 3},
                                                 {3, QStringLiteral("D"), {}, 0, 0, 0, 1}};
    for (const db::CursorType cursor : {db::CursorType::Keyset, db::CursorType::Static}) {
        SCOPED_TRACE(int(cursor));
        db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), cursor);
        const auto r = EstadisticasImagen(rs, columnas);
        IndicesCap v;
        IndicesCapacidad(rs, QStringLiteral("V"), QStringLiteral("B"), 16, 11, 6, 3, v);
        Iguales(r[0].cap, v);
        EXPECT_EQ(v.count, 1300 - 13);  // Nulls left out; texts read as captured values
        double n = 0, a = 0, rej = 0;
        CuentaAtributos(rs, QStringLiteral("D"), n, a, rej);
        EXPECT_EQ(r[1].presentes, n);
        EXPECT_EQ(r[1].aceptados, a);
        EXPECT_EQ(r[1].rechazados, rej);
        EXPECT_EQ(n, 1300 - 100);
    }
    db::KeysetRows::setPaging(256, 8);
}

TEST_F(ImagenDatos, EmptySelectionGivesZeroCounts)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT * FROM Datos WHERE N > 100"));
    const auto r = EstadisticasImagen(rs, {{1, QStringLiteral("V"), QStringLiteral("B"), 16, 11, 6, 2},
                                           {3, QStringLiteral("D"), {}, 0, 0, 0, 1}});
    EXPECT_EQ(r[0].cap.count, 0);
    EXPECT_EQ(r[1].presentes, 0);
}

} // namespace
} // namespace vt::mainwin
