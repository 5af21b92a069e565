// One walk over a real sheet's selection gives every characteristic the
// same summary as the statistics routines over its column.

#include "core/Estadistica.h"
#include "core/TablasEstadisticasFixture.h"
#include "mainwin/ImagenDatos.h"
#include "platform/db/Conexion.h"

#include <gtest/gtest.h>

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
