#pragma once

#include "charts/ChartsBench.h"

// The visual capture window's redraw figure of bench_imagen.
namespace vt::bench {

// Makes the window on a sample installation and registers its two
// benchmarks; false (with the reason on stderr) when it cannot be made.
bool RegistraVisual();
// Prints the figure and closes the window.
void InformaVisual(const Recorder& rec);

} // namespace vt::bench
