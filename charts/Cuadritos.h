#pragma once

// Placement of the panels of the collective charts when the first panel is
// drawn large ("CBig"): for each supported grid of R rows by C columns the
// first panel covers a block of cells in the top left corner and the other
// panels one cell each, row by row. Cells are numbered row by row from 1.
// Grid sizes not supported give 0 everywhere.
namespace vt {

constexpr int MaxFilasCuadritos = 6;
constexpr int MaxColumnasCuadritos = 7;
constexpr int MaxCeldasCuadritos = MaxFilasCuadritos * MaxColumnasCuadritos;

// First and last cell of `panel` (1-based) in the R x C grid; for the big
// first panel the block spans the rows and columns between them.
int PrimeraCeldaPanel(int panel, int filas, int columnas);
int UltimaCeldaPanel(int panel, int filas, int columnas);
// The panel that covers `celda` (1-based).
int PanelDeCelda(int celda, int filas, int columnas);

// Fills the tables; they are constant, so any call after the first does
// nothing, and the look-ups above call it themselves.
void IniTablasCuadritos();

} // namespace vt
