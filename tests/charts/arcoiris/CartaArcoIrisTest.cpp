#include "charts/CartaArcoIris.h"
#include "charts/FilasDiarias.h"

#include <gtest/gtest.h>

#include <map>

using namespace vt;
using vt::test::FilasDiarias;

namespace {

const QString kCol = QStringLiteral("DIAM");

} // namespace

TEST(CartaArcoIris, LecturasSobreLasLineasCaenEnLaZonaInterior)
{
    // L 0, U 8: green band 2 to 6, centre 4.
    const ZonasArcoIris z = ZonasDe(0, 8);
    struct Caso { double v; int zona; };
    const Caso casos[] = {{8.01, 5}, {8, 4}, {6.01, 4}, {6, 3}, {4.01, 3}, {4, 2},
                          {2, 2},    {1.99, 1}, {0, 1}, {-0.01, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(ZonaLectura(c.v, z), c.zona) << c.v;
}

TEST(CartaArcoIris, VeredictoDeCadaParDeZonas)
{
    // Codes by (h, l), h >= l: any red reading stops with code 3; one in
    // each yellow zone stops with 4; both in one yellow zone check with 2.
    const int codigo[6][6] = {
        // l:  0  1  2  3  4  5
        /*h0*/ {3, 0, 0, 0, 0, 0},
        /*h1*/ {3, 2, 0, 0, 0, 0},
        /*h2*/ {3, 0, 0, 0, 0, 0},
        /*h3*/ {3, 0, 0, 0, 0, 0},
        /*h4*/ {3, 4, 0, 0, 2, 0},
        /*h5*/ {3, 3, 3, 3, 3, 3},
    };
    for (int h = 0; h <= 5; ++h)
        for (int l = 0; l <= h; ++l) {
            const AccionPar a = RainbowAction(h, l);
            EXPECT_EQ(a.codigo, codigo[h][l]) << h << "," << l;
            const VeredictoPar v = a.codigo == 0 ? VeredictoPar::Ok
                                   : a.codigo == 2 ? VeredictoPar::Check
                                                   : VeredictoPar::Stop;
            EXPECT_EQ(a.veredicto, v) << h << "," << l;
            EXPECT_EQ(a.rojo, h == 5 || l == 0) << h << "," << l;
            // The order of the readings does not matter.
            EXPECT_EQ(RainbowAction(l, h).codigo, a.codigo);
        }
}

TEST(CartaArcoIris, ParesDeLecturasConsecutivasNoNulas)
{
    // L 0, U 8. Pairs: (5, 3) Ok; (9, 5) red Stop; (1, 7) yellow both sides
    // Stop 4; (7, 7) Check 2; the odd last 4 leaves an empty cell.
    const FilasCarta f = FilasDiarias({5, std::nullopt, 3, 9, 5, 1, 7, 7, 7, 4}, {{10, QStringLiteral("@DIAM (x)")}});
    const CartaArcoIris c = CalculaArcoIris(f, 0, 8, kCol, true);
    EXPECT_EQ(c.paresIniciados, 5);
    ASSERT_EQ(c.pares, 4);
    EXPECT_TRUE(c.incompleto);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 1), 5);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 2), 3);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 1), 9);
    const int codigos[] = {0, 3, 4, 2};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(c.p.AlarmasEtapa(p, 1), codigos[p - 1]) << p;
        EXPECT_EQ(c.acciones[size_t(p)].codigo, codigos[p - 1]) << p;
    }
    // The label comes from the row before the pair's second reading.
    EXPECT_EQ(c.filaEtiqueta[1], 1);
    EXPECT_EQ(c.RenglonesNota[9], 10);
    EXPECT_DOUBLE_EQ(c.maximo, 9);
    EXPECT_DOUBLE_EQ(c.minimo, 0);
}

TEST(CartaArcoIris, SinParesNadaQueDibujar)
{
    EXPECT_EQ(CalculaArcoIris(FilasDiarias({}), 0, 8, kCol, true).pares, 0);
    const CartaArcoIris uno = CalculaArcoIris(FilasDiarias({4}), 0, 8, kCol, true);
    EXPECT_EQ(uno.paresIniciados, 1);
    EXPECT_EQ(uno.pares, 0);
    EXPECT_TRUE(uno.incompleto);
    // A tolerance wholly below 0 still reaches up to 0.
    const CartaArcoIris bajo = CalculaArcoIris(FilasDiarias({-5, -6}), -8, -2, kCol, true);
    EXPECT_GT(bajo.maximo, 0);
    EXPECT_DOUBLE_EQ(bajo.minimo, -8);
}

TEST(CartaArcoIris, CalculoSobreElResultadoAnteriorNoArrastraNada)
{
    CartaArcoIris c;
    CalculaArcoIris(FilasDiarias({5, 3, 9, 5, 1, 7, 7, 7, 4, 4, 5, 5}), 0, 8, kCol, true, c);
    ASSERT_EQ(c.pares, 6);
    const FilasCarta corto = FilasDiarias({9, 1, 5});
    CalculaArcoIris(corto, 0, 8, kCol, true, c);
    const CartaArcoIris nuevo = CalculaArcoIris(corto, 0, 8, kCol, true);
    ASSERT_EQ(c.pares, 1);
    EXPECT_TRUE(c.incompleto);
    EXPECT_EQ(c.acciones.size(), nuevo.acciones.size());
    EXPECT_EQ(c.p.AlarmasEtapa(1, 1), 3);
    EXPECT_EQ(c.RenglonesNota, nuevo.RenglonesNota);
    EXPECT_DOUBLE_EQ(c.maximo, nuevo.maximo);
}
