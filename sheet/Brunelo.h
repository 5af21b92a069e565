#pragma once

#include "sheet/FilaEditada.h"

#include "core/formats/Caracteristicas.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt {

// The columns ENSEQN, ENDATE, ENTIME, ENPROF, ENRDGA, ENRDGN, ENUNIT and
// ENBLNK of the request table for `texto` typed in characteristic `car` of a
// row dated `fecha` by `operador`.
QStringList ValoresTerdin(const RegCaracteristica& car, const QString& texto, double fecha, const QString& operador);

// The customer terminal link: keeps the customer's request table in step
// with an accepted change of characteristic i's cell (grid column
// `columna`, `anterior` its old value, `texto` the new trimmed text).
// Called only for installations whose company name holds "BRUNELO".
// The row's OPERADOR becomes the logged-on user when a value is typed;
// errors show their box and leave the stored value as it is.
void Brunelo(int columna, const QVariant& anterior, int i, const QString& texto, const FilaEditada& fila);

} // namespace vt
