#pragma once

// What the main window's timers and window arrangement decide, as
// functions of their inputs: the auto-refresh interval typed, the shift
// ends met between two ticks of the sample-due timer, and the tiling of
// the open windows over the work area.

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

namespace vt {

// The auto-refresh interval in seconds from the typed answer: its numeric
// value (Val) at most 10 gives 10, at least 65 gives 65, else its whole
// seconds.
int SegundosTemporizador(const QString& respuesta);

// What the shift table asks of one tick of the sample-due timer. A shift
// end (and its warning three minutes before) is met when that moment lies
// after the previous tick and at or before this one, whatever the ticks'
// spacing, across midnight too; each moment is met by exactly one tick.
struct EventosTurno {
    bool aviso = false;    // a shift ends in three minutes
    bool cierre = false;   // a shift has ended: the user logs off
};
// `fines`: the end times hhmm of the shift table; the last entry is not
// checked (it closes the day's table). `anterior` is the previous tick or
// the timer's start.
EventosTurno EventosEntre(const QDateTime& anterior, const QDateTime& ahora, const QList<qint16>& fines);

// The tiling of n open windows (the main window included) over the work
// area (left, top, right, bottom in twips): the rectangles are outer frames
// that fill the area edge to edge. Empty for n <= 1.
struct Mosaico {
    bool aplica = false;
    // The main window: left, top and width always; its height only when
    // cambiaAlto (with 14 or more windows it keeps its own and the others
    // are not moved).
    QRectF principal;
    bool cambiaAlto = false;
    // Windows 1 to n - 1 in load order (empty with 14 or more).
    QList<QRectF> otras;
};
Mosaico CalculaMosaico(int n, double L, double T, double R, double B, double altoPrincipal);

// Where window k (1 to n - 1) of the cascade stands: top k x 345, left k x 300.
QRectF PosicionCascada(int k);

} // namespace vt
