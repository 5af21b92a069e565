#pragma once

// The three-way chart without its window: for processes whose subgroups
// differ more between than within, the subgroup means are charted as
// individuals with limits from the moving range of the means, below them
// that moving range, and at the bottom the range within each subgroup. The
// stage table, each stage's statistics, limits, points, counts and run
// rules, the chart's alarm words and the capability of the last stage (of
// single values, by their total spread) are computed here; DibujaTresVias lays them out on the 640 x 480 page.

#include "charts/CartaVariables.h"
#include "charts/HerramientasPunto.h"

#include <functional>

namespace vt {

// 3 / d2(2): the means' limits lie this many moving ranges from the centre.
double FactorTresVias();

struct ParametrosTresVias {
    int n = 5;
    QString columna;
    ModoEtapas etapas;            // "H" at the marks, "C" where the dated limits change
    // The dates at which etapas.limites may change, ascending (unset: the
    // limits are asked at every subgroup).
    std::optional<std::vector<double>> cambiosLimites;
    qint32 ultimoRenglon = 0;     // N of the selection's last row
    qint32 pxGr = 0;              // ParamGrafica.PxGr before its adjustment
    ParamGraficaT param;          // AjuL, Sigm, Alrm, Bita, Limi, rules
    QString lados = QStringLiteral("B");
    double lsl = 0, usl = 0;      // specification limits at the selection's end
    double especSupPeriodo = 0, especInfPeriodo = 0;  // widest over the period
    OpcionesPuntos puntos;        // spec limits by date, labels
};

// The lines of one panel: level values and, for the means, the ends of the
// sloped lines.
struct LineasTresVias {
    double LCL = 0, CL = 0, UCL = 0;
    double LCLIni = 0, CLIni = 0, UCLIni = 0;
    double LCLFin = 0, CLFin = 0, UCLFin = 0;
};

struct EtapaTresVias {
    bool zro = true;          // fewer than two complete subgroups: neither computed nor drawn
    qint32 np = 0;            // complete subgroups
    double media = 0;         // mean of the means
    double rangoMedio = 0;    // mean range
    double rmMedio = 0;       // mean moving range of the means
    double sigma = 0;         // within-stage sigma of the means, MR / d2(2)
    // The sigma of single values the capability is of, their total spread:
    // sqrt(max(0, sigma^2 - sw^2 / n) + sw^2), sw = R / d2(n) the spread
    // within the subgroups.
    double sigmaTotal = 0;
    double pendiente = 0, ordenada = 0;  // the means' trend: ordenada + pendiente x k
    double valorMin = 1E38, valorMax = -1E38;  // single values of the stage
    LineasTresVias X, RM, R;
    // Columns: 1 mean, 2 range, 3 upper and 4 lower specification limit,
    // 5 moving range of the means (point 1: its centre line), 6 maximum,
    // 7 minimum.
    PuntosEtapa p;
    std::vector<qsizetype> filaPunto;   // row position of each subgroup's last row
    std::vector<qint32> RenglonesNota;  // N of each value with a chart note
    QHash<qint32, QString> EtiquetasX;
    qint32 FueraSupX = 0, FueraInfX = 0, FueraSupR = 0, FueraInfR = 0;
};

struct ResultadoTresVias {
    TablaEtapas etapas;
    qint32 J = 0;             // subgroup starts over the selection
    qint32 PxGrLocal = 0;
    double XMin = 1E38, XMax = -1E38, RMMin = 1E38, RMMax = -1E38, RMin = 1E38, RMax = -1E38;
    std::vector<EtapaTresVias> etapa;  // index 0 unused
    // Points 0 to J; columns 1 means, 2 ranges, 3 moving ranges.
    Tabla<qint32> AlarmasGrafica;
    // The moving-range counts run over all stages.
    qint32 FueraSupRM = 0, FueraInfRM = 0;
    bool conCapacidad = false;  // the last stage was computed
    Capacidad capacidad;
    int primeraDibujada = 0;    // 0: nothing to draw
    // The lines as drawn on screen, kept until the chart is computed again.
    TrazosSerie trazos;
    PuntosCarta base;           // the stage's subgroup points, as the variables chart builds them
};

// The whole computation; `f` holds the selection's rows in chart order.
ResultadoTresVias CalculaTresVias(const FilasCarta& f, const ParametrosTresVias& pt);
// The same into a previous result, whose storage it reuses (as the window
// does for every reading).
void CalculaTresVias(const FilasCarta& f, const ParametrosTresVias& pt, ResultadoTresVias& r);

// The last point's capability bit (only when the last stage was computed
// and its index is below `cpMinimo`) and whether it asks for its alarm
// message.
AlarmaUltimoPunto MarcaUltimoPuntoTresVias(ResultadoTresVias& r, double cpMinimo, bool alarmaUltimoPunto);

// What the fix-limits button records: the means panel's level lower,
// centre and upper line of the last stage and N of its first row; nothing
// when the last stage was not computed ("ZRO").
std::optional<LimitesAFijar> LimitesParaFijarTresVias(const ResultadoTresVias& r);

struct OpcionesTresVias {
    ParamGraficaT param;       // Grid, Rang, Limi, AjuL, Bita
    qint16* tics = nullptr;    // ParamGrafica.Tics: raised when labels would overlap, and kept
    bool mini = false;         // monitor layout
    bool imprimiendo = false;
    int n = 5;
    int decimales = 2;
    QString lados = QStringLiteral("B");
    QString tituloX, tituloRM, tituloR;
    QString textoZRO;          // printed again when a skipped stage's turn comes
    std::function<QString(int item)> texto;     // the chart section's texts
    std::function<QString(double)> formato;     // the characteristic's number format
    std::function<void()> encabezado;           // the heading of the normal layout
    std::function<QString(qsizetype fila, qint32 j)> etiqueta;
    // The notes beside the means (Bita "S").
    std::function<void(const EtapaTresVias&, int izq, int arr, int der, int aba, int holgura, double max,
                       double min)>
        notas;
};

// Draws every computed stage: page and heading with the first drawn stage,
// the side panel with the last, the three panels and the point labels.
// Writes the stages' x extent into the stage table.
void DibujaTresVias(ResultadoTresVias& r, const OpcionesTresVias& od);

} // namespace vt
