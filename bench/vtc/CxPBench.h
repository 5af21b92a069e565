#pragma once

#include <QString>

namespace vt::bench {

// Prints the ratio of opening the set-up window over a characteristic with
// `historia` limit history rows to opening it over one with a single row,
// both added to the catalog of `cadena`.
void MideAperturaCxP(const QString& cadena, int historia);

} // namespace vt::bench
