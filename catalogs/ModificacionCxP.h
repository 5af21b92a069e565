#pragma once

// The bulk change of set-ups without the window: the sample size and the
// three specification sets written into every set-up of a selection of
// machines, products and characteristics, and into their limit history.

#include "platform/db/Conexion.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace vt {

// One box of the bulk change: its check box, its text box, the CXP column
// it writes and the history column (none for the sample size). In each
// set the boxes are lower, nominal and upper.
struct CampoModiCxP {
    const char* check;
    const char* caja;
    const char* cxp;
    const char* esp;   // "" for none
};
constexpr int NumCamposModiCxP = 10;
const std::array<CampoModiCxP, NumCamposModiCxP>& CamposModiCxP();

// What is asked: the trimmed text of each checked box that holds one; an
// unchecked box, or a checked one left blank, keeps its column.
using PedidoModiCxP = std::array<std::optional<QString>, NumCamposModiCxP>;

// How a run ended: the set-ups found, and the refusal when nothing was
// written (a box that is no number, or a set whose lower limit would lie
// above its nominal or upper one, named with its box).
struct ResultadoModiCxP {
    int encontradas = 0;
    QString rechazo;
};

// ModiCxPProc over every machine x product x characteristic of the lists
// (keys trimmed). A set-up found takes the boxes asked; where it has a
// history and a box changes a limit of the newest row, a row dated `ahora`
// is added with the newest row's twelve limits and the boxes applied, so
// that rows captured before keep the limits they were judged by. No
// history row is made where a combination has none. Every box is checked
// before anything is written and the whole run is one transaction: a
// refusal or a layer error (which passes to the caller) leaves every row
// as it was. `avance` is told each row it reaches ("CXP n" or "ESP n", a
// line break and the row's keys).
ResultadoModiCxP ModiCxPProc(db::Conexion& con, const QStringList& maquinas, const QStringList& productos,
                             const QStringList& caracteristicas, const PedidoModiCxP& pedido, const QDateTime& ahora,
                             const std::function<void(const QString&)>& avance = {});

// The progress label's last text: the count, a line break, `ahora` and " FIN".
QString FinModiCxP(int encontradas, const QDateTime& ahora);

} // namespace vt
