#include "charts/CartaGrupo.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

FilasCarta Filas(const std::vector<std::optional<double>>& v)
{
    FilasCarta f;
    for (size_t i = 0; i < v.size(); ++i)
        f.agrega(int(i) + 1, 46023 + double(i), v[i]);
    return f;
}

OpcionesGrupo Opciones(int n)
{
    OpcionesGrupo o;
    o.n = n;
    o.columna = kCol;
    return o;
}

// Four members, three subgroups, worked by hand:
//   S1 10 12  9 11  mean 10.5   high m2, low m3
//   S2 11 12 12  8  mean 10.75  high m2 (tie with m3), low m4;
//                   changes 1 0 3 3: largest m3 (tie with m4), smallest m2
//   S3 13 10 12  9  mean 11     high m1, low m4; changes 2 2 0 1: largest m1, smallest m3
const std::vector<std::optional<double>> kHoja = {10, 12, 9, 11, 11, 12, 12, 8, 13, 10, 12, 9};

void CompruebaHoja(const CartaGrupo& c)
{
    ASSERT_EQ(c.completos, 3);
    const double esperado[3][5] = {{10.5, 12, 9, 0, 0}, {10.75, 12, 8, 3, 0}, {11, 13, 9, 2, 0}};
    for (int j = 1; j <= 3; ++j)
        for (int col = 1; col <= 5; ++col)
            EXPECT_DOUBLE_EQ(c.p.ValoresPunto(j, col), esperado[j - 1][col - 1]) << j << "," << col;
    const int miembros[4][3] = {{2, 2, 1}, {3, 4, 4}, {0, 3, 1}, {0, 2, 3}};
    for (int r = 0; r < 4; ++r)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(c.miembro[size_t(r)][size_t(j)], miembros[r][j - 1]) << r << "," << j;
    // Most frequent: highest m2 2/3, lowest m4 2/3; the largest change a
    // tie of m3 and m1 goes to m1 (1/2); the smallest m2 and m3 to m2.
    const int frec[4] = {2, 4, 1, 2};
    const double partes[4] = {2.0 / 3, 2.0 / 3, 0.5, 0.5};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(c.frecuente[size_t(r)].miembro, frec[r]) << r;
        EXPECT_DOUBLE_EQ(c.frecuente[size_t(r)].parte, partes[r]) << r;
    }
    EXPECT_DOUBLE_EQ(c.mediaGeneral, 10.75);
    EXPECT_DOUBLE_EQ(c.maximo, 13);
    EXPECT_DOUBLE_EQ(c.minimo, 8);
    EXPECT_DOUBLE_EQ(c.cambioMax, 3);
    EXPECT_DOUBLE_EQ(c.cambioMin, 0);
    // (1.75 + 1.25) over 3 subgroups, the first counted without a change.
    EXPECT_DOUBLE_EQ(c.cambioMedio, 1.0);
}

std::vector<LecturaGrupo> Horizontal(const std::vector<std::vector<std::optional<double>>>& filas)
{
    std::vector<LecturaGrupo> l;
    for (size_t r = 0; r < filas.size(); ++r)
        for (size_t x = 0; x < filas[r].size(); ++x)
            l.push_back({qint32(r) + 1, int(x) + 1, filas[r][x], qsizetype(r)});
    return l;
}

} // namespace

TEST(CartaGrupo, HojaDeCuatroMiembrosVertical)
{
    const CartaGrupo c = CalculaGrupoVertical(Filas(kHoja), Opciones(4));
    EXPECT_EQ(c.iniciados, 3);
    EXPECT_FALSE(c.incompleto);
    CompruebaHoja(c);
}

TEST(CartaGrupo, HojaDeCuatroMiembrosHorizontal)
{
    std::vector<std::vector<std::optional<double>>> filas;
    for (size_t i = 0; i < kHoja.size(); i += 4)
        filas.push_back({kHoja[i], kHoja[i + 1], kHoja[i + 2], kHoja[i + 3]});
    const CartaGrupo c = CalculaGrupoHorizontal(Horizontal(filas), Filas(std::vector<std::optional<double>>(3, 0.0)),
                                                Opciones(4));
    CompruebaHoja(c);
}

TEST(CartaGrupo, UltimoSubgrupoIncompletoEsUnaCeldaVacia)
{
    std::vector<std::optional<double>> v = kHoja;
    v.push_back(50);
    v.push_back(-50);
    const CartaGrupo c = CalculaGrupoVertical(Filas(v), Opciones(4));
    EXPECT_EQ(c.iniciados, 4);
    EXPECT_TRUE(c.incompleto);
    CompruebaHoja(c);  // 50 and -50 in no statistic
}

TEST(CartaGrupo, UnSubgrupoSinCambios)
{
    const CartaGrupo c = CalculaGrupoVertical(Filas({10, 12, 9, 11}), Opciones(4));
    ASSERT_EQ(c.completos, 1);
    EXPECT_EQ(c.frecuente[RolCambioMax].parte, 0);
    EXPECT_EQ(c.frecuente[RolCambioMin].parte, 0);
    EXPECT_EQ(c.frecuente[RolCambioMax].miembro, 0);
    EXPECT_DOUBLE_EQ(c.cambioMax, 0);
    EXPECT_DOUBLE_EQ(c.frecuente[RolAlto].parte, 1);
}

TEST(CartaGrupo, NuloVerticalCorreLosMiembros)
{
    // The Null takes no place: 10 12 Null 9 11 gives (10, 12) and (9, 11).
    const CartaGrupo c = CalculaGrupoVertical(Filas({10, 12, std::nullopt, 9, 11}), Opciones(2));
    ASSERT_EQ(c.completos, 2);
    EXPECT_EQ(c.iniciados, 2);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 2), 11);
    EXPECT_EQ(c.miembro[RolAlto][2], 2);
    // With the Null in the middle of a subgroup the later values shift.
    const CartaGrupo d = CalculaGrupoVertical(Filas({10, std::nullopt, 12, 9, 11, 13}), Opciones(2));
    ASSERT_EQ(d.completos, 2);
    EXPECT_DOUBLE_EQ(d.p.ValoresPunto(1, 3), 10);
    EXPECT_DOUBLE_EQ(d.p.ValoresPunto(2, 2), 11);  // (9, 11): 11 is member 2
    EXPECT_TRUE(d.incompleto);                      // 13 begins a third
}

TEST(CartaGrupo, FilaHorizontalSinMiembroSeSalta)
{
    // Row 2 misses member 3: it is left out and row 3 keeps its members,
    // so the changes compare row 3 with row 1 member by member.
    const CartaGrupo c = CalculaGrupoHorizontal(
        Horizontal({{10, 12, 9, 11}, {11, 12, std::nullopt, 8}, {11, 12, 12, 8}}),
        Filas(std::vector<std::optional<double>>(3, 0.0)), Opciones(4));
    ASSERT_EQ(c.completos, 2);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 3), 8);
    EXPECT_EQ(c.miembro[RolBajo][2], 4);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 4), 3);
    EXPECT_EQ(c.miembro[RolCambioMax][2], 3);
    EXPECT_EQ(c.filaSubgrupo[2], 2);
}

TEST(CartaGrupo, TamanoUnoNoCalcula)
{
    const CartaGrupo c = CalculaGrupoVertical(Filas({1, 2, 3}), Opciones(1));
    EXPECT_EQ(c.completos, 0);
    EXPECT_EQ(c.iniciados, 0);
}
