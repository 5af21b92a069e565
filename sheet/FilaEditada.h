#pragma once

#include <QVariant>

#include <functional>

namespace vt {

// The grid row whose cell is being stored, as the customer hooks see it
// during the before-update step: `valor` reads any grid column (0 N ..
// 5 FLAGS, 5 + i characteristic i), the edited column giving its new
// text; `escribe` stores another cell of the same row.
struct FilaEditada {
    std::function<QVariant(int columna)> valor;
    std::function<void(int columna, const QVariant& v)> escribe;
};

} // namespace vt
