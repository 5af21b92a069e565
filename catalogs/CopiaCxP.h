#pragma once

// Pasting a copied set-up: the CXP row of the copied machine, product and
// characteristic (or every characteristic of the copied machine and
// product) onto the machine and product on screen, each with a new history
// row of its limits.

#include "platform/db/Conexion.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace vt {

// Machine, product and characteristic keys, trimmed.
using ClavesCopia = std::array<QString, 3>;

// Every column after the three keys of each source row goes to the target
// row of the target machine and product (the source's characteristic with
// `todas`, else the target's), created when missing, overwritten when not;
// each target gets an ESP row dated `ahora` with all twelve limits of the
// source's CXP row (sets A, B and C and the control limits), so that a set
// in force other than A judges with the copied limits too. Returns how
// many set-ups were copied (0 when the source no longer exists). Each row
// stands alone: a layer error passes to the caller with the rows before it
// stored.
int PegaCxP(db::Conexion& con, const ClavesCopia& origen, const ClavesCopia& destino, bool todas, const QDateTime& ahora);

} // namespace vt
