#include "charts/Cuadritos.h"

#include <array>

namespace vt {

namespace {

using Tabla = std::array<std::array<std::array<int, MaxColumnasCuadritos + 1>, MaxFilasCuadritos + 1>,
                         MaxCeldasCuadritos + 1>;

struct Tablas {
    Tabla primera{};
    Tabla ultima{};
    Tabla panel{};
};

struct Rejilla {
    int filas, columnas, bloqueFilas, bloqueColumnas;
};

// The supported grids and the block of their big first panel.
constexpr std::array<Rejilla, 10> kRejillas{{
    {1, 1, 1, 1}, {2, 3, 2, 2}, {3, 3, 2, 2}, {3, 4, 2, 2}, {4, 4, 2, 2},
    {4, 5, 2, 3}, {5, 5, 3, 3}, {5, 6, 3, 3}, {6, 6, 3, 3}, {6, 7, 3, 4},
}};

Tablas llena()
{
    Tablas t;
    for (const Rejilla& g : kRejillas) {
        const int r = g.filas;
        const int c = g.columnas;
        t.primera[1][r][c] = 1;
        t.ultima[1][r][c] = (g.bloqueFilas - 1) * c + g.bloqueColumnas;
        int siguiente = 2;
        for (int celda = 1; celda <= r * c; ++celda) {
            const int fila = (celda - 1) / c + 1;
            const int columna = (celda - 1) % c + 1;
            if (fila <= g.bloqueFilas && columna <= g.bloqueColumnas) {
                t.panel[celda][r][c] = 1;
                continue;
            }
            t.primera[siguiente][r][c] = celda;
            t.ultima[siguiente][r][c] = celda;
            t.panel[celda][r][c] = siguiente++;
        }
    }
    return t;
}

const Tablas& tablas()
{
    static const Tablas t = llena();
    return t;
}

int lee(const Tabla& tabla, int i, int filas, int columnas)
{
    if (i < 1 || i > MaxCeldasCuadritos || filas < 1 || filas > MaxFilasCuadritos || columnas < 1
        || columnas > MaxColumnasCuadritos)
        return 0;
    return tabla[i][filas][columnas];
}

} // namespace

void IniTablasCuadritos()
{
    (void)tablas();
}

int PrimeraCeldaPanel(int panel, int filas, int columnas)
{
    return lee(tablas().primera, panel, filas, columnas);
}

int UltimaCeldaPanel(int panel, int filas, int columnas)
{
    return lee(tablas().ultima, panel, filas, columnas);
}

int PanelDeCelda(int celda, int filas, int columnas)
{
    return lee(tablas().panel, celda, filas, columnas);
}

} // namespace vt
