#pragma once

// A data sheet's row holds the reserved fields first (N, FECHA, TURNO,
// OPERADOR, BITACORA, FLAGS: fields 0 to 5) and then one field per
// characteristic, so characteristic c (from 1) is field 5 + c of the row,
// and column 5 + c of the capture grid, which shows the row's fields in
// their order. Formulas, the data selection and the grid all count so.
namespace vt {

constexpr int CampoCaracteristica(int c)
{
    return 5 + c;
}

} // namespace vt
