#pragma once

// The rows the chart computations' tests start from: N = 1.. one a day
// from 1-1-2026 (46023), the log books by N.

#include "charts/CartaVariables.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vt::test {

// `v` a container of values or of optional values (no value: Null).
template <class Valor>
FilasCarta FilasDiarias(const std::vector<Valor>& v, const std::map<int, QString>& bitacora = {})
{
    FilasCarta f;
    for (size_t i = 0; i < v.size(); ++i) {
        const int n = int(i) + 1;
        const auto it = bitacora.find(n);
        f.agrega(n, 46023 + double(i), v[i], it == bitacora.end() ? QString() : it->second);
    }
    return f;
}

// A braced list of values, std::nullopt among them where a row has none.
inline FilasCarta FilasDiarias(const std::vector<std::optional<double>>& v, const std::map<int, QString>& bitacora = {})
{
    return FilasDiarias<std::optional<double>>(v, bitacora);
}

} // namespace vt::test
