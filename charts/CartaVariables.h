#pragma once

// The computation of the variables chart (X-R, X-S and individuals with
// moving ranges), kept apart from its window so that tests, benchmarks and
// the collective and three-way charts call it directly: the stage table,
// each stage's statistics and control limits, the capability index, the
// stage's point arrays with their out-of-limit counts, the panel ranges and
// the side histogram's classes. Everything works on the column arrays of
// the charted rows, reached through an index of N; the chart's variants
// (chart kind, stage mode, where nominal limits come from) are parameters.

#include "charts/Series.h"
#include "core/formats/Especificaciones.h"
#include "core/config/ParamGrafica.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vt {

// The charted rows as columns, in the order the chart reads them (the main
// window's data come ordered by date, then N). `valor` holds the charted
// column, `nulo` marks its Null values; `escala` is the column chosen for
// the x labels of scale type "C".
struct FilasCarta {
    std::vector<qint32> N;
    std::vector<double> FECHA;
    std::vector<QVariant> TURNO;
    std::vector<QString> OPERADOR;
    std::vector<QString> BITACORA;
    std::vector<double> valor;
    std::vector<bool> nulo;
    std::vector<QVariant> escala;
    // Positions of the rows whose BITACORA is not empty, ascending, and
    // the count of Null values: the passes over a million rows look at the
    // few rows with a note and skip the Null test when there is none.
    std::vector<qsizetype> conBitacora;
    qsizetype nulos = 0;

    qsizetype size() const { return qsizetype(N.size()); }
    void clear();
    // One row; BITACORA empty means none.
    void agrega(qint32 n, double fecha, std::optional<double> v, const QString& bitacora = QString(),
                const QVariant& turno = QVariant(), const QString& operador = QString(),
                const QVariant& escalaValor = QVariant());
    // Rebuilds the index of N, the rows with a note and the Null count;
    // agrega keeps them current.
    void indexa();
    // Position of the row numbered n; -1 when none.
    qsizetype posicion(qint32 n) const;

private:
    // Rows come in N order as a rule: their position is then found by
    // bisection, and the hash of N is only built once a row breaks the order.
    bool ascendente_ = true;
    QHash<qint32, qsizetype> indice_;
    void indexaHash();
};

enum class TipoCarta { IRm, XR, XS };

// The chart kind a window draws: subgroup size 1 is always I-Rm; else the
// window's Tag "1" is X-R and any other X-S.
TipoCarta TipoDeCarta(int n, const QString& tag);

// Lower, centre and upper control limits.
using LimitesControl = std::array<double, 3>;
// The control limits in force at a date (days from 1899-12-30).
using LimitesEnFecha = std::function<LimitesControl(double fecha)>;

// The control limits in force by date in a characteristic's history.
LimitesEnFecha LimitesDeHistoria(const HistEspecificacionesT& hist, int index);
// The dates at which the limits in force of a characteristic's history
// may change (its rows' dates in force), ascending and each once: between
// two of them every lookup by date gives one answer.
std::vector<double> FechasDeCambio(const HistEspecificacionesT& hist, int index);

// The stage table (element 0 of every array unused and 0).
struct TablaEtapas {
    int NumEtapas = 0;
    std::vector<qint32> PuntoIniEtapa, PuntoFinEtapa, RenIniEtapa, RenFinEtapa;
    std::vector<int> XIniEtapa, XFinEtapa, HolguraEtapa;

    void reinicia();
    void agregaEtapa();
};

// How stages are split: "H" at the operators' stage marks; "C" where the
// control limits in force change; "C" with one stage for data that carry
// their limits in the characteristic record (the search dialog's).
struct ModoEtapas {
    QString modo;              // "C" nominal, anything else historical
    bool etapaUnica = false;   // nominal data without a dated history
    LimitesEnFecha limites;    // nominal mode without etapaUnica
};

// Builds the stage table of subgroups of n (n = 1: individuals) and gives
// the point count. `ultimoRenglon` is N of the selection's last row. A
// subgroup begins at each value v with v mod n = 1; only such a row can
// begin a stage, and only when at least two points precede it in the
// current stage. An incomplete last subgroup keeps a slot but belongs to no
// stage; a last stage of a single point is given up. `minimo` is the number
// of points a stage must hold before the next may begin (and below which a
// last stage is given up): 2 for the variables chart, 1 for the three-way
// chart, whose stages of one subgroup stay in the table, marked undrawable.
// `cambios`, when given, holds the dates at which `modo.limites` may
// change, ascending (as OpcionesPuntos::cambiosEspec): the limits are then
// asked once in each stretch between them instead of at every subgroup.
qint32 PriPasoAgru(const FilasCarta& f, int n, const QString& columna, const ModoEtapas& modo,
                   qint32 ultimoRenglon, TablaEtapas& t, int minimo = 2,
                   const std::vector<double>* cambios = nullptr);
qint32 PriPasoIndi(const FilasCarta& f, const QString& columna, const ModoEtapas& modo, qint32 ultimoRenglon,
                   TablaEtapas& t);

// The positions in `f` of a stage's first and last row; the walk stops at
// the end of the rows when the last is not found.
struct TramoEtapa {
    qsizetype desde = 0;
    qsizetype hasta = -1;
};
TramoEtapa TramoDeEtapa(const FilasCarta& f, const TablaEtapas& t, int etapa);

// The statistics of one stage.
struct EstadEtapa {
    qint32 m = 0;  // points: values (I-Rm) or complete subgroups
    double ValorMin = 1E38, ValorMax = -1E38;
    double MediaMin = 1E38, MediaMax = -1E38;
    double DispMin = 1E38, DispMax = -1E38;
    double MediaEtapa = 0, RangoMedio = 0, DesvMedia = 0;
    double SigmaCapacidad = 0;
    // Over every value read (an incomplete subgroup's too): the count, and
    // the sums of the distances to the stage's first value (`origen`) and
    // of their squares. CalculaCarta adds up suma and suma2 of a stage of
    // subgroups only when the capability sigma is the overall one (CCpk
    // "PP", "1/PP", "CM"), the only one that reads them; otherwise they
    // may stay 0.
    double cuenta = 0, origen = 0, suma = 0, suma2 = 0;
    // Row position where the walk stopped.
    qsizetype ultimaFila = -1;

    // What the statistics block shows as the panel's dispersion.
    double DispMedia(TipoCarta tipo) const { return tipo == TipoCarta::XS ? DesvMedia : RangoMedio; }
};

// c4: the mean of s (divisor n - 1) over sigma, for n >= 2.
double FactorC4(int n);

// Walks the stage's rows (skipping Null values) and fills its statistics;
// then the capability sigma by `ccpk` ("CP", "1/CP", "CPM": within the
// subgroups; "PP", "1/PP", "CM": overall; another keeps `sigmaPrevia`).
// `nominalEsp` is the nominal specification value "CPM" measures from.
EstadEtapa CalcEstadisticas(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, const QString& ccpk,
                            double nominalEsp, double sigmaPrevia = 0);

// A stage's lines.
struct LimitesEtapa {
    double LimCentro = 0, LimCentroIni = 0, LimCentroFin = 0;
    double LimSup = 0, LimSupIni = 0, LimSupFin = 0;
    double LimInf = 0, LimInfIni = 0, LimInfFin = 0;
    double LimCentroR = 0, LimSupR = 0, LimInfR = 0;
    double LimHistInf = 0, LimHistSup = 0;
    // The trend line the counts and run rules measure from.
    double pendiente = 0, ordenada = 0;
};

// The least-squares trend of a stage's values against their subgroup
// number (the line's value at subgroup k is ordenada + pendiente x k); with
// `ajuste` off the slope is 0 and the intercept `media`.
void TendenciaDeEtapa(const FilasCarta& f, const TablaEtapas& t, int etapa, TramoEtapa tramo, int n, bool ajuste,
                      double media, double& pendiente, double& ordenada);

// The limits of a stage (CalcPI, CalcXR, CalcXS). Historical ("H"): from
// the stage's statistics, along the trend `pendiente` x i + `ordenada`,
// i = 1 to `e` (the last stage's lines run on to the right edge). Nominal
// ("C"): the control limits `nominal`, the trend switched off. Another
// mode leaves `l` as it was.
void CalcLimites(TipoCarta tipo, int n, const QString& modo, const EstadEtapa& est, double pendiente,
                 double ordenada, qint32 e, const LimitesControl& nominal, LimitesEtapa& l);
// The end index e of a stage's lines.
qint32 IndiceFinLineas(const TablaEtapas& t, int etapa, qint32 m, qint32 pxGrLocal);

// The capability index of the chart from the last stage.
struct Capacidad {
    bool sigmaNula = false;  // sigma below 1e-7: "-" on both lines
    bool conCp = false;      // line 1 shows Cp (sides "B")
    double Cp = 0;
    double Cpk = 0;
};
// sides "B", "I" or "S"; another letter keeps `cpkPrevio`. `sigm` is the
// multiplier k of both: Cp = (USL - LSL) / (2 k sigma), Cpk = the nearer
// side's z / k.
Capacidad CalcCapacidad(double sigma, double media, double lsl, double usl, const QString& lados, double sigm,
                        double cpkPrevio);
// The two labels of the capability lines by CCpk ("" for an unknown kind).
std::array<QString, 2> EtiquetasCapacidad(const QString& ccpk);

// A stage's point arrays (Gr, GrPI).
struct PuntosCarta {
    PuntosEtapa p;                      // ValoresPunto columns 1..6 (I-Rm 1..4)
    std::vector<qint32> RenglonesNota;  // N of each value with a chart note
    // The x labels built: the last point's, and those of the points the
    // layout labels (every Tics-th); a chart of many points builds few.
    QHash<qint32, QString> EtiquetasX;
    std::vector<qsizetype> filaPunto;   // row position of each point's closing row
    qint32 k = 0;                       // points built
    qint32 FueraSupX = 0, FueraInfX = 0, FueraSupR = 0, FueraInfR = 0;
    int Holgura = 0;                    // annotation room right of the stage
};

// What building the points needs besides the rows.
struct OpcionesPuntos {
    QString columna;
    bool notas = true;                          // option Bita "S"
    std::function<std::array<double, 2>(double fecha)> especEn;  // upper, lower spec limit
    // The dates at which especEn's answer may change, ascending: from each
    // to the next (and before the first) it gives one answer, so it is
    // asked once per stretch the points reach instead of at every point.
    // Unset (or not ascending): asked at every point whose date differs
    // from the one before.
    std::optional<std::vector<double>> cambiosEspec;
    // Off: the caller counts and judges the points itself, and the counts
    // beyond the limits stay 0 (a pass over the points is saved).
    bool cuentas = true;
    // The x label of point j from its closing row; none leaves them empty.
    std::function<QString(qsizetype fila, qint32 j)> etiqueta;
};

// Fills the stage's points: for subgroups the mean, range (X-R) or s
// (X-S), the specification limits at the closing row, maximum and minimum;
// for individuals the value, its moving range (point 1: LimCentroR) and the
// specification limits. Counts the points beyond their limits (measured
// from the trend line) unless the closing row's note is "CAP", and the
// annotation room the last five points' notes need.
PuntosCarta ConstruyePuntos(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n,
                            const LimitesEtapa& l, const OpcionesPuntos& op);
// The same into `r`, whose arrays are reused when they are large enough.
void ConstruyePuntos(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, const LimitesEtapa& l,
                     const OpcionesPuntos& op, PuntosCarta& r);

// The value ranges of the two panels.
struct EscalasCarta {
    double XMin = 1E38, XMax = -1E38, RMin = 1E38, RMax = -1E38;
};
// Widens them by a stage (MinMax); `especSup`/`especInf` the widest
// specification limits of the period when the zones are drawn (NaN: not).
void MinMax(EscalasCarta& e, const EstadEtapa& est, const LimitesEtapa& l, double especSup, double especInf);

// Adds column c of the points to the 2h + 1 class counts (DistFrecYYY).
void DistFrecYYY(const PuntosEtapa& p, int c, double centro, double ancho, int h, std::vector<double>& cuentas);
// The side histograms' class half-counts for m points.
int ClasesHistoX(qint32 m);
int ClasesHistoR(qint32 m);

// The annotation room of an individuals stage (0 unless more than four
// points and a note among the last five: then CInt(0.1 x k)).
int HolguraIndividuales(const std::vector<qint32>& renglonesNota, qint32 k);

// Everything one drawing of the chart computes, before any pixel: the
// variants are the fields, so the collective and three-way charts run the
// same driver per panel.
struct ParametrosCarta {
    TipoCarta tipo = TipoCarta::XR;
    int n = 5;
    QString columna;
    ModoEtapas etapas;            // stage mode and the dated limits
    LimitesControl limitesFijos{};  // nominal limits of data without a history
    qint32 ultimoRenglon = 0;     // N of the selection's last row
    qint32 pxGr = 0;              // ParamGrafica.PxGr before its adjustment
    ParamGraficaT param;          // AjuL, CCpk, Sigm, Alrm, Bita, Limi, rules
    QString lados = QStringLiteral("B");  // the characteristic's limit sides
    double nominalEsp = 0;        // nominal specification value at the period's end
    double lsl = 0, usl = 0;      // specification limits at the period's end
    double especSupPeriodo = 0, especInfPeriodo = 0;  // widest limits over the period
    OpcionesPuntos puntos;        // spec limits by date, labels, notes
    double cpkPrevio = 0;
    // The collective chart's panels split their stages at the marks alone
    // (etapas.modo "H") and give only the last stage the characteristic's
    // own mode: "C" takes `limitesUltimaEtapa`, the limits in force at the
    // selection's end. Empty: every stage by etapas.modo.
    QString modoUltimaEtapa;
    LimitesControl limitesUltimaEtapa{};
    // The upper panel's range spans the subgroup means, not the single
    // values (the collective chart keeps no range of single values).
    bool extremosDeMedias = false;
};

// One stage's results.
struct EtapaCarta {
    EstadEtapa est;
    LimitesEtapa lim;
    PuntosCarta puntos;
    bool dibujable = false;  // enough points for its statistics
};

struct ResultadoCarta {
    TablaEtapas etapas;
    qint32 P = 0;             // point count (slots)
    qint32 PxGrLocal = 0;     // its absolute value is the slots across the plot
    EscalasCarta escalas;
    std::vector<EtapaCarta> etapa;  // index 0 unused
    Tabla<qint32> AlarmasGrafica;   // points 0 to P, panels 0 to 2
    Capacidad capacidad;
    double CpkGrafica = 0;
};

// The whole computation: stage table, the scale pass (statistics, trend,
// limits, ranges), then per stage the points, counts, run rules and alarm
// words, and the capability index of the last stage drawn. A nominal X-R or
// X-S stage takes the limits in force at its own last row.
ResultadoCarta CalculaCarta(const FilasCarta& f, const ParametrosCarta& pc);
// The same into the result of the previous drawing: a window that reads
// its rows again reuses the point arrays instead of allocating a chart's
// worth of memory each time.
void CalculaCarta(const FilasCarta& f, const ParametrosCarta& pc, ResultadoCarta& r);

// The bit of the last point when the chart's capability is below the
// characteristic's minimum, and whether the last point then asks for its
// message (any bit in either panel and the last-point alarm on).
struct AlarmaUltimoPunto {
    qint32 punto = 0;
    bool pedir = false;
};
AlarmaUltimoPunto MarcaUltimoPunto(ResultadoCarta& r, double cpMinimo, bool alarmaUltimoPunto);

// What the page layout needs besides the computed chart.
struct OpcionesDibujo {
    TipoCarta tipo = TipoCarta::XR;
    int n = 5;
    ParamGraficaT param;       // HisH, Grid, Rang, Limi, CCpk
    qint16* tics = nullptr;    // ParamGrafica.Tics: raised when labels would overlap, and kept
    bool mini = false;         // compact layout (monitor mode on screen)
    bool imprimiendo = false;
    int decimales = 2;
    QString lados = QStringLiteral("B");
    QString tituloX, tituloR;
    // Texts of the statistics block by item (the chart section).
    std::function<QString(int item)> texto;
    // The characteristic's number format.
    std::function<QString(double)> formato;
    // The heading of the full layout (drawn after the page background).
    std::function<void()> encabezado;
    // The x label of a stage's point j from its closing row position.
    std::function<QString(qsizetype fila, qint32 j)> etiqueta;
    // The notes beside the points of the upper panel (Bita "S").
    std::function<void(const PuntosCarta&, int izq, int arr, int der, int aba, int holgura, double max,
                       double min, int n)>
        notas;
};

// x of the plot's right edge: 431 with side histograms, else 502.
int XDerGrafica(const ParamGraficaT& p);

// Lays out every drawable stage on the current target's 640 x 480 page
// (VerGraf, or VerGrafMini when `mini`): page, heading, both panels with
// their bands, lines, series, scales, x labels, side histograms, and the
// last stage's statistics block with the capability lines. Writes the
// stages' x extent into the stage table.
void DibujaCarta(ResultadoCarta& r, const OpcionesDibujo& od);

} // namespace vt
