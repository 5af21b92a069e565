#pragma once

// The figures of bench_muestreo that need the sampling windows.
namespace vt::bench {

// Prints the ratio of the variables drawing's pass over a sheet of
// 1,000,000 rows to that over 10,000 rows, `pares` alternated pairs.
void FiguraDatosMuestreo(int pares);

} // namespace vt::bench
