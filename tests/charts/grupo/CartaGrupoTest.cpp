#include "charts/CartaGrupo.h"
#include "charts/FilasDiarias.h"

#include "charts/MismosBits.h"

#include <gtest/gtest.h>

#include <random>

using namespace vt;
using vt::test::FilasDiarias;

namespace {

const QString kCol = QStringLiteral("DIAM");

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
    const CartaGrupo c = CalculaGrupoVertical(FilasDiarias(kHoja), Opciones(4));
    EXPECT_EQ(c.iniciados, 3);
    EXPECT_FALSE(c.incompleto);
    CompruebaHoja(c);
}

TEST(CartaGrupo, HojaDeCuatroMiembrosHorizontal)
{
    std::vector<std::vector<std::optional<double>>> filas;
    for (size_t i = 0; i < kHoja.size(); i += 4)
        filas.push_back({kHoja[i], kHoja[i + 1], kHoja[i + 2], kHoja[i + 3]});
    const CartaGrupo c = CalculaGrupoHorizontal(Horizontal(filas), FilasDiarias(std::vector<std::optional<double>>(3, 0.0)),
                                                Opciones(4));
    CompruebaHoja(c);
}

TEST(CartaGrupo, UltimoSubgrupoIncompletoEsUnaCeldaVacia)
{
    std::vector<std::optional<double>> v = kHoja;
    v.push_back(50);
    v.push_back(-50);
    const CartaGrupo c = CalculaGrupoVertical(FilasDiarias(v), Opciones(4));
    EXPECT_EQ(c.iniciados, 4);
    EXPECT_TRUE(c.incompleto);
    CompruebaHoja(c);  // 50 and -50 in no statistic
}

TEST(CartaGrupo, UnSubgrupoSinCambios)
{
    const CartaGrupo c = CalculaGrupoVertical(FilasDiarias({10, 12, 9, 11}), Opciones(4));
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
    const CartaGrupo c = CalculaGrupoVertical(FilasDiarias({10, 12, std::nullopt, 9, 11}), Opciones(2));
    ASSERT_EQ(c.completos, 2);
    EXPECT_EQ(c.iniciados, 2);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 2), 11);
    EXPECT_EQ(c.miembro[RolAlto][2], 2);
    // With the Null in the middle of a subgroup the later values shift.
    const CartaGrupo d = CalculaGrupoVertical(FilasDiarias({10, std::nullopt, 12, 9, 11, 13}), Opciones(2));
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
        FilasDiarias(std::vector<std::optional<double>>(3, 0.0)), Opciones(4));
    ASSERT_EQ(c.completos, 2);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 3), 8);
    EXPECT_EQ(c.miembro[RolBajo][2], 4);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 4), 3);
    EXPECT_EQ(c.miembro[RolCambioMax][2], 3);
    EXPECT_EQ(c.filaSubgrupo[2], 2);
}

TEST(CartaGrupo, TamanoUnoNoCalcula)
{
    const CartaGrupo c = CalculaGrupoVertical(FilasDiarias({1, 2, 3}), Opciones(1));
    EXPECT_EQ(c.completos, 0);
    EXPECT_EQ(c.iniciados, 0);
}

TEST(CartaGrupo, CualquierNumeroDeHilosDaLosMismosBits)
{
    // Long sheets for several blocks of subgroups and of readings: Nulls,
    // notes, specification limits by date; horizontal rows with a missing
    // member, a place outside 1 to n, a place read twice, a row split in
    // two by another N, and Null values. Each thread count computes every
    // configuration into one reused result, which must also be what a
    // fresh result gets.
    test::HilosRestaurados restaura;
    std::mt19937 gen(9);
    std::normal_distribution<double> normal(10, 1);
    const auto hoja = [&](int filas, bool nulos) {
        FilasCarta f;
        for (int i = 1; i <= filas; ++i) {
            std::optional<double> v = normal(gen);
            if (nulos && i % 89 == 0)
                v.reset();
            f.agrega(i, 46023 + i / 1440.0, v,
                     i % 3001 == 0 ? QStringLiteral("@DIAM (x)") : i % 2003 == 0 ? QStringLiteral("@OTRA (y)") : QString());
        }
        return f;
    };
    const FilasCarta hojas[] = {hoja(150000, false), hoja(150000, true)};
    const auto lecturas = [&](int n) {
        std::vector<LecturaGrupo> l;
        std::uniform_int_distribution<int> raro(0, 199);
        for (qint32 r = 1; r <= 30000; ++r) {
            const int caso = raro(gen);
            for (int x = 1; x <= n; ++x) {
                if (caso == 0 && x == 2)
                    continue;  // member 2 missing
                LecturaGrupo g{r, x, normal(gen), qsizetype(r - 1)};
                if (caso == 1 && x == 3)
                    g.lugar = n + 1;
                if (caso == 2 && x == 1)
                    g.valor.reset();
                if (caso == 3 && x == n / 2)
                    g.N = r + 100000;  // the row split in two
                l.push_back(g);
                if (caso == 4 && x == 2)
                    l.push_back({r, 2, normal(gen), qsizetype(r - 1)});  // read twice
            }
        }
        return l;
    };
    const std::vector<LecturaGrupo> horizontales[] = {lecturas(8), lecturas(3)};
    const FilasCarta filasH = hoja(30000, false);
    struct Config { bool horizontal; int hoja; int n; bool espec; };
    const Config configs[] = {{false, 0, 8, false}, {false, 1, 5, true}, {false, 0, 2, true}, {false, 1, 8, false},
                              {true, 0, 8, true}, {true, 1, 3, false}, {true, 0, 8, false}};
    const auto calcula = [&](int hilos, bool reusa) {
        FijaHilosCalculo(hilos);
        CartaGrupo c;
        std::vector<CartaGrupo> r;
        for (const Config& k : configs) {
            OpcionesGrupo o = Opciones(k.n);
            if (k.espec)
                o.especEn = [](double fecha) { return std::array<double, 2>{fecha - 46000, 46000 - fecha}; };
            if (!reusa)
                c = CartaGrupo{};
            if (k.horizontal)
                CalculaGrupoHorizontal(horizontales[k.hoja], filasH, o, c);
            else
                CalculaGrupoVertical(hojas[k.hoja], o, c);
            r.push_back(c);
        }
        return r;
    };
    const auto nuevo = calcula(1, false);
    for (int hilos : {1, 2, 3, 8}) {
        const auto varios = calcula(hilos, true);
        for (size_t i = 0; i < std::size(configs); ++i) {
            const CartaGrupo &a = nuevo[i], &b = varios[i];
            SCOPED_TRACE(testing::Message() << hilos << " threads, configuration " << i);
            ASSERT_GT(a.completos, 1000);
            EXPECT_TRUE(test::MismosBits(a.p.ValoresPunto, b.p.ValoresPunto));
            EXPECT_TRUE(test::MismosBits(a.p.AlarmasEtapa, b.p.AlarmasEtapa));
            for (int r = 0; r < 4; ++r) {
                EXPECT_TRUE(test::MismosBits(a.miembro[size_t(r)], b.miembro[size_t(r)])) << r;
                EXPECT_EQ(std::tie(a.frecuente[size_t(r)].miembro, a.frecuente[size_t(r)].cuenta),
                          std::tie(b.frecuente[size_t(r)].miembro, b.frecuente[size_t(r)].cuenta));
                EXPECT_TRUE(test::MismosBits(a.frecuente[size_t(r)].parte, b.frecuente[size_t(r)].parte));
            }
            EXPECT_TRUE(test::MismosBits(a.RenglonesNota, b.RenglonesNota));
            EXPECT_TRUE(test::MismosBits(a.filaSubgrupo, b.filaSubgrupo));
            for (auto [x, y] : {std::pair{a.mediaGeneral, b.mediaGeneral}, {a.maximo, b.maximo}, {a.minimo, b.minimo},
                                {a.cambioMax, b.cambioMax}, {a.cambioMin, b.cambioMin}, {a.cambioMedio, b.cambioMedio}})
                EXPECT_TRUE(test::MismosBits(x, y)) << x << " " << y;
            EXPECT_EQ(std::tie(a.iniciados, a.completos, a.incompleto, a.Holgura),
                      std::tie(b.iniciados, b.completos, b.incompleto, b.Holgura));
        }
    }
}
