#include "mainwin/Temporizadores.h"

#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QTime>

namespace vt {

int SegundosTemporizador(const QString& respuesta)
{
    double v = 0;
    try {
        v = vb::Val(respuesta);
    } catch (const LayerError&) {
        // A number beyond a Double's range is simply very long.
        v = vb::Trim(respuesta).startsWith(u'-') ? 0 : 65;
    }
    if (v <= 10)
        return 10;
    if (v >= 65)
        return 65;
    return int(vb::Int(v));
}

namespace {

// The time of day of an entry hhmm; invalid for an entry that is no time.
QTime HoraDe(qint16 hhmm)
{
    if (hhmm < 0)
        return {};
    const int h = hhmm / 100 % 24, m = hhmm % 100;
    return m < 60 ? QTime(h, m) : QTime();
}

} // namespace

EventosTurno EventosEntre(const QDateTime& anterior, const QDateTime& ahora, const QList<qint16>& fines)
{
    EventosTurno e;
    if (!anterior.isValid() || !ahora.isValid() || ahora <= anterior)
        return e;
    // A moment between the ticks: a day before the previous tick's up to
    // the present day's, so that an end just after midnight whose warning
    // falls on the day before is seen as well. A gap of days (a suspended
    // machine) looks only at its last day.
    const QDate desde = std::max(anterior.date(), ahora.date().addDays(-1));
    for (qsizetype i = 0; i + 1 < fines.size(); ++i) {
        const QTime t = HoraDe(fines[i]);
        if (!t.isValid())
            continue;
        for (QDate d = desde; d <= ahora.date().addDays(1); d = d.addDays(1)) {
            const QDateTime fin(d, t);
            const QDateTime aviso = fin.addSecs(-180);
            if (aviso > anterior && aviso <= ahora)
                e.aviso = true;
            if (fin > anterior && fin <= ahora)
                e.cierre = true;
        }
    }
    return e;
}

Mosaico CalculaMosaico(int n, double L, double T, double R, double B, double altoPrincipal)
{
    Mosaico m;
    if (n <= 1)
        return m;
    m.aplica = true;
    const double alto = B - T, ancho = R - L;
    // The rectangles are the windows' visible frames: they abut edge to edge
    // and stay inside the work area, with no margin for borders drawn
    // outside a frame.
    double H = altoPrincipal;
    if (n <= 4)
        H = alto / 2;
    else if (n <= 9)
        H = alto / 3;
    else if (n <= 13)
        H = alto / 4;
    m.cambiaAlto = n <= 13;
    m.principal = QRectF(L, T, ancho, H);
    if (!m.cambiaAlto)
        return m;
    int c = 1, r = 1;
    switch (n) {
    case 2: c = 1; r = 1; break;
    case 3: c = 2; r = 1; break;
    case 4: c = 3; r = 1; break;
    case 5: c = 2; r = 2; break;
    case 6:
    case 7: c = 3; r = 2; break;
    case 8:
    case 9:
    case 10: c = 3; r = 3; break;
    default: c = 4; r = 3; break;
    }
    const double h = (alto - H) / r;
    for (int k = 1; k <= n - 1; ++k) {
        const int i = (k - 1) / c, j = (k - 1) % c;
        m.otras << QRectF(L + j * ancho / c, T + H + i * h, ancho / c, h);
    }
    return m;
}

QRectF PosicionCascada(int k)
{
    return QRectF(k * 300.0, k * 345.0, 0, 0);
}

} // namespace vt
