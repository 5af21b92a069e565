#pragma once

// The catalog windows that read rows into boxes and grids treat an error of
// a step by its number instead of ending the whole procedure on any error:
// a row another user holds locked is offered for a retry, a value that is
// not there skips the box it was for.

#include "platform/ui/Ui.h"

#include <QList>
#include <QString>

#include <functional>

namespace vt {

namespace errcat {
constexpr qint64 ObjetoNoFijado = 91;   // an object not set: ends quietly
constexpr qint64 UsoNulo = 94;          // invalid use of an empty value
constexpr qint64 Automatizacion = 440;  // an automation error of the grid
constexpr qint64 SinFilaActual = 3021;  // no current row
constexpr qint64 Bloqueado = 3186;      // the row is locked by another user
} // namespace errcat

// How a procedure treats an error of one of its steps.
struct TratoPasos {
    // A procedure that writes skips nothing: any error but 3186's retry
    // ends it, so that a row not written is never taken for one written.
    bool escribe = false;
    // The numbers whose step is skipped, the procedure going on.
    QList<qint64> salta = {errcat::UsoNulo, errcat::Automatizacion, errcat::SinFilaActual};
    // The icon of the message of an error that is not retried.
    ui::Icon icono = ui::Icon::Exclamation;
    // After that message, or after Cancel on a locked row, the step runs
    // once more outside this treatment (a lock may be gone by then); when
    // it fails again its message shows and the procedure ends.
    bool otraVez = false;
};

// Runs `pasos` in order. An error of the database layer or the runtime in a
// step: 91 ends without a message; the numbers of `trato.salta` skip that
// step; 3186 shows the message with Retry and Cancel (information icon),
// Retry runs the step again and Cancel ends; any other number shows the
// message and ends. `donde` heads the message ("VTC. DBGrid1_RowColChange.").
// True when every step ran or was skipped.
bool EjecutaPasos(const QString& donde, const QList<std::function<void()>>& pasos, const TratoPasos& trato);
// The same with the usual treatment, or that of a procedure that writes.
bool EjecutaPasos(const QString& donde, const QList<std::function<void()>>& pasos, bool escribe = false);

} // namespace vt
