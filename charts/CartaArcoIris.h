#pragma once

// The computation of the pre-control chart, kept apart from its window so
// that tests and benchmarks call it directly: the zones of the tolerance,
// the pairs of consecutive readings with their verdicts and action codes,
// the notes per reading and the vertical range.

#include "charts/CartaVariables.h"
#include "charts/Series.h"
#include "core/config/ParamGrafica.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace vt {

// The zone lines: the specification limits, the green band's edges at a
// quarter and three quarters of the tolerance, and its centre.
struct ZonasArcoIris {
    double L = 0, verdeInf = 0, centro = 0, verdeSup = 0, U = 0;
};
ZonasArcoIris ZonasDe(double lsl, double usl);

// Zone of a reading: 5 red above, 4 yellow above, 3 green upper half, 2
// green lower half, 1 yellow below, 0 red below. A reading on a line falls
// in the inner zone.
int ZonaLectura(double v, const ZonasArcoIris& z);

enum class VeredictoPar { Ok, Check, Stop };

struct AccionPar {
    VeredictoPar veredicto = VeredictoPar::Ok;
    int codigo = 0;
    bool rojo = false;  // a reading beyond a specification limit
};

// The verdict of a pair from the zones of its higher and lower reading.
// Any reading beyond a specification limit stops the process (code 3),
// whatever the other reading.
AccionPar RainbowAction(int h, int l);

struct CartaArcoIris {
    qint32 paresIniciados = 0;  // values / 2 rounded up
    qint32 pares = 0;           // complete pairs
    bool incompleto = false;    // an odd last value: one empty cell
    ZonasArcoIris zonas;
    PuntosEtapa p;              // column 1 the higher reading, 2 the lower; AlarmasEtapa 1 the code
    std::vector<AccionPar> acciones;     // index 1 to pares
    std::vector<qsizetype> filaEtiqueta; // row position the pair's label is built from
    std::vector<qint32> RenglonesNota;   // per reading: N of a row with a note for the column
    double minimo = 1E38, maximo = 1E-38;  // the vertical range, L and U included
    int Holgura = 0;
};

// Pairs the non-null readings in order.
CartaArcoIris CalculaArcoIris(const FilasCarta& f, double lsl, double usl, const QString& columna, bool notas);
// The same into the previous drawing's result, whose arrays are reused.
void CalculaArcoIris(const FilasCarta& f, double lsl, double usl, const QString& columna, bool notas,
                     CartaArcoIris& c);

// Where the plot lies on the page of each layout.
struct PlanoArcoIris {
    int izq = 60, der = 624, arr = 95, aba = 401;
};
PlanoArcoIris PlanoDeArcoIris(bool compacta);

// What the page layout needs besides the computed chart.
struct OpcionesDibujoArcoIris {
    ParamGraficaT param;   // Grid, Bita
    qint16* tics = nullptr;  // ParamGrafica.Tics: raised when labels would overlap, and kept
    bool compacta = false; // monitor layout
    int decimales = 2;
    std::function<QString(int item)> texto;   // section 52 in the chart language
    std::function<QString(double)> formato;   // the characteristic's number format
    std::function<void()> encabezado;         // the heading of the full layout
    std::function<QString(qsizetype fila, qint32 par)> etiqueta;
    std::function<void(const CartaArcoIris&, int izq, int arr, int der, int aba, int extra, double max,
                       double min)>
        notas;
};

// Lays the chart out on the current target's 640 x 480 page: zones, the
// specification and centre lines, the scale, every pair as a range with
// its readings and verdict below, the labels of every tics-th pair and the
// notes (kept in `etiquetas`). Nothing without a complete pair.
void DibujaArcoIris(const CartaArcoIris& c, const OpcionesDibujoArcoIris& od, QHash<qint32, QString>& etiquetas);

} // namespace vt
