#pragma once

#include "sheet/FilaEditada.h"

#include <QString>
#include <QVariant>

namespace vt {

// The customer terminal link: keeps the customer's request table in step
// with an accepted change of characteristic i's cell (grid column
// `columna`, `anterior` its old value, `texto` the new trimmed text).
// Called only for installations whose company name holds "BRUNELO".
void Brunelo(int columna, const QVariant& anterior, int i, const QString& texto, const FilaEditada& fila);

} // namespace vt
