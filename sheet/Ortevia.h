#pragma once

#include "sheet/FilaEditada.h"

#include <QString>
#include <QVariant>

namespace vt {

// The customer ERP order link: hands a change of the row's key, decision
// or date to the ERP's exchange table, and sets `cancelar` to refuse a
// change the ERP has already processed. Called only for installations
// whose company name holds "ORTEVIA".
void Ortevia(int columna, const QVariant& anterior, bool& cancelar, int i, const QString& texto,
             const FilaEditada& fila);

} // namespace vt
