#pragma once

// The computation of the EWMA chart, kept apart from its window so that
// tests and benchmarks call it directly: the statistics of the one stage,
// the centre line and the limits of both panels, the EWMA points with the
// limits each point is judged against, the out-of-limit counts, the run
// rules and the chart's alarm words. Subgroup size 1 charts individuals
// with their moving ranges, a larger one the subgroup means with ranges.

#include "charts/CartaVariables.h"
#include "charts/Series.h"
#include "core/config/ParamGrafica.h"

#include <QHash>
#include <QString>

#include <functional>
#include <limits>
#include <vector>

namespace vt {

struct OpcionesEWMA {
    int n = 1;                       // subgroup size
    double lambda = 0.2;             // weight of the newest point
    QString modo = QStringLiteral("H");  // "H" limits from the data, "C" the limits in force
    LimitesControl nominal{};        // LIC, LC, LSC in force at the selection's end
    QString ccpk = QStringLiteral("CP");
    double nominalEsp = 0;           // nominal specification value ("CPM")
    QString columna;                 // the characteristic's column, for its notes
    bool notas = true;               // option Bita "S"
    qint32 ultimoRenglon = std::numeric_limits<qint32>::max();  // N of the selection's last row
};

struct CartaEWMA {
    TipoCarta tipo = TipoCarta::IRm;
    int n = 1;
    qint32 N = 0;            // slots: values, or subgroup starts (an incomplete one included)
    qint32 np = 0;           // points: values, or complete subgroups
    bool incompleto = false; // the values read are not a multiple of n
    double lambda = 0.2, L = 3, w = 1;
    double media = 0;        // x-bar or x-double-bar, shown on the side panel
    double dispMedia = 0;    // mean moving range or mean range
    double sigma = 0;        // sigma of the plotted value (value or subgroup mean)
    double sigmaCapacidad = 0;
    // Asymptotic limits of the EWMA panel and the range panel's lines: LCL, CL, UCL.
    LimitesControl ewma{}, rango{};
    // The points' own limits while they still differ from the asymptotic
    // ones (index 1 up to a few dozen points at lambda 0.2, a few thousand
    // at 0.01; 0 unused); every later point's are `ewma`'s, to the last
    // digit. Read them through lciEn and lcsEn.
    std::vector<double> lciPunto, lcsPunto;
    PuntosEtapa p;           // column 1 z, column 2 the (moving) range
    std::vector<qint32> RenglonesNota;   // per value: N of a row with a note for the column
    // Row position of each point's closing row, kept only when a Null
    // value takes no place; read it through filaEn.
    std::vector<qsizetype> filaPunto;
    qsizetype primeraFila = 0;           // the stage's first row
    qint32 FueraSupX = 0, FueraInfX = 0, FueraSupR = 0, FueraInfR = 0;
    double ZMin = 1E38, ZMax = -1E38, RMin = 1E38, RMax = -1E38;
    int Holgura = 0;

    // Row position of point t's closing row (0 <= t <= np; -1 for 0).
    qsizetype filaEn(qint32 t) const
    {
        return filaPunto.empty() ? primeraFila + qsizetype(t) * n - 1 : filaPunto[size_t(t)];
    }
    // Point t's own lower and upper limit (1 <= t <= np).
    double lciEn(qint32 t) const { return size_t(t) < lciPunto.size() ? lciPunto[size_t(t)] : ewma[0]; }
    double lcsEn(qint32 t) const { return size_t(t) < lcsPunto.size() ? lcsPunto[size_t(t)] : ewma[2]; }
    // The range series of individuals starts at point 2: the first moving
    // range only holds the centre line.
    int primerDibujable() const { return tipo == TipoCarta::IRm ? 2 : 1; }
    bool dibujable() const { return np >= primerDibujable(); }
    // Panel scales: the lowest and highest of the points and the limits.
    double escalaMinX() const;
    double escalaMaxX() const;
    double escalaMinR() const { return std::min(RMin, rango[0]); }
    double escalaMaxR() const { return std::max(RMax, rango[2]); }
};

// The half-width factor of the EWMA limits at point t, in units of the
// plotted value's sigma before L: sqrt(lambda / (2 - lambda) x (1 - (1 -
// lambda)^(2t))); t <= 0 gives the asymptote sqrt(lambda / (2 - lambda)).
double FactorAnchoEWMA(double lambda, qint32 t);

// Statistics, limits and points. z starts at the centre line, so the early
// points are judged against their own, narrower limits.
CartaEWMA CalculaEWMA(const FilasCarta& f, const OpcionesEWMA& o);
// The same into the previous drawing's result, whose arrays are reused.
void CalculaEWMA(const FilasCarta& f, const OpcionesEWMA& o, CartaEWMA& c);

// The chart judges rule 1 alone, each EWMA point against its own limits
// and each range against the range panel's, as CalculaEWMA computes the
// points; ReglasEWMA keeps those words when `alrm` (clears them otherwise)
// and copies them into `alarmas` dimensioned (N, 2).
void ReglasEWMA(CartaEWMA& c, const ParamGraficaT& param, bool alrm, Tabla<qint32>& alarmas);

// The last-point test: the capability bit when the index is below the
// minimum, and whether the alarm message opens. A chart with too few points
// sets no bit and opens nothing.
AlarmaUltimoPunto MarcaUltimoPuntoEWMA(const CartaEWMA& c, Tabla<qint32>& alarmas, double cpk, double cpMinimo,
                                       bool alarmaUltimoPunto);

// What the page layout needs besides the computed chart.
struct OpcionesDibujoEWMA {
    ParamGraficaT param;       // Grid, Bita, CCpk
    qint16* tics = nullptr;    // ParamGrafica.Tics: raised when labels would overlap, and kept
    qint32 pxGrLocal = 0;      // the point positions across the plot (after AjustaPxGr)
    bool mini = false;         // monitor layout
    int decimales = 2;
    QString tituloX, tituloR;
    Capacidad capacidad;       // shown by the normal layout
    std::function<QString(int item)> texto;      // the chart section's texts (57)
    std::function<QString(double)> formato;      // the characteristic's number format
    std::function<void()> encabezado;            // the heading of the normal layout
    std::function<QString(qsizetype fila, qint32 t)> etiqueta;
    // The notes beside the EWMA points (Bita "S").
    std::function<void(const CartaEWMA&, int izq, int arr, int der, int aba, int extra, double max, double min)>
        notas;
};

// x of the plot's right edge for np points of pxGrLocal positions.
int XDerEWMA(qint32 np, qint32 pxGrLocal);

// Lays the chart out on the current target's 640 x 480 page: page and
// heading (or the monitor's bare page), side panel with its statistics and
// capability lines, the EWMA panel with its band and limit lines following
// each point's own limits, the range panel, scales, notes and the labels of
// every Tics-th point (kept in `etiquetas`). Nothing when the chart has too
// few points.
void DibujaEWMA(const CartaEWMA& c, const OpcionesDibujoEWMA& od, QHash<qint32, QString>& etiquetas);

} // namespace vt
