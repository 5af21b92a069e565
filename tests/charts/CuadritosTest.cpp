#include "charts/Cuadritos.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(Cuadritos, ClicksAndPanelsOfTheListedCases)
{
    EXPECT_EQ(PanelDeCelda(7, 4, 5), 1);
    EXPECT_EQ(PanelDeCelda(9, 4, 5), 4);
    EXPECT_EQ(PrimeraCeldaPanel(31, 6, 7), 42);
    EXPECT_EQ(UltimaCeldaPanel(31, 6, 7), 42);
    EXPECT_EQ(PrimeraCeldaPanel(2, 6, 7), 5);
    EXPECT_EQ(UltimaCeldaPanel(1, 6, 7), 18);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(PanelDeCelda(i, 2, 2), 0);
        EXPECT_EQ(PrimeraCeldaPanel(i, 2, 2), 0);
        EXPECT_EQ(UltimaCeldaPanel(i, 2, 2), 0);
    }
    EXPECT_EQ(PanelDeCelda(0, 4, 5), 0);
    EXPECT_EQ(PanelDeCelda(99, 9, 9), 0);
}

TEST(Cuadritos, EveryGridCoversItsBlockAndNumbersItsPanels)
{
    struct Caso {
        int r, c, b, d, paneles;
    };
    const Caso casos[] = {{1, 1, 1, 1, 1},  {2, 3, 2, 2, 3},  {3, 3, 2, 2, 6},  {3, 4, 2, 2, 9},
                          {4, 4, 2, 2, 13}, {4, 5, 2, 3, 15}, {5, 5, 3, 3, 17}, {5, 6, 3, 3, 22},
                          {6, 6, 3, 3, 28}, {6, 7, 3, 4, 31}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.r << " x " << k.c);
        EXPECT_EQ(PrimeraCeldaPanel(1, k.r, k.c), 1);
        EXPECT_EQ(UltimaCeldaPanel(1, k.r, k.c), (k.b - 1) * k.c + k.d);
        int bloque = 0;
        int maximo = 0;
        for (int celda = 1; celda <= k.r * k.c; ++celda) {
            const int p = PanelDeCelda(celda, k.r, k.c);
            const int fila = (celda - 1) / k.c + 1;
            const int col = (celda - 1) % k.c + 1;
            EXPECT_EQ(p == 1, fila <= k.b && col <= k.d) << "cell " << celda;
            bloque += p == 1;
            if (p > 1) {
                EXPECT_EQ(PrimeraCeldaPanel(p, k.r, k.c), celda);
                EXPECT_EQ(UltimaCeldaPanel(p, k.r, k.c), celda);
            }
            maximo = std::max(maximo, p);
        }
        EXPECT_EQ(bloque, k.b * k.d);
        EXPECT_EQ(maximo, k.paneles);
        EXPECT_EQ(PrimeraCeldaPanel(k.paneles + 1, k.r, k.c), 0);
    }
}

} // namespace
} // namespace vt
