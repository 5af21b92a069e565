#pragma once

#include <QString>

namespace vt::bench {

// Prints the machine copy and the bulk change of set-ups against their bare
// SQLite statements, over a catalog made in `carpeta`.
void MideRelaciones(const QString& carpeta);

} // namespace vt::bench
