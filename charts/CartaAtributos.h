#pragma once

// The computation of the attribute charts p, np, c and u, kept apart from
// their window so that tests and benchmarks call it directly. One point is
// a period group (GruposPeriodo); each group gets its own control limits
// from its own sample total, and its specification lines, at its own last
// row. Kind "A" rows hold a count and (p, np, u) a sample size; kind "D"
// rows are one inspected unit each, nonconforming when the text begins
// with "R".
//
// Units: the p chart works in percent throughout (plotted ratios, centre,
// limits, mean limits, the stored limits of mode "C" and those the fix-
// limits button records), so that fixing and then drawing in mode "C"
// gives the same lines. The centre lines of p and u are the pooled ratio
// (total count over total sample size), not the mean of the groups'
// ratios, which sample sizes that differ would bias.

#include "charts/CartaVariables.h"
#include "charts/GruposPeriodo.h"
#include "charts/Series.h"
#include "core/config/ParamGrafica.h"
#include "core/formats/Caracteristicas.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace vt {

enum class TipoAtributo { P, NP, C, U };
// "ATP", "ATN", "ATC", "ATU" (any case, trimmed); another gives P.
TipoAtributo TipoDeAtributo(const QString& tipGra);
// Its chart kind number of the dispatch: 10 to 13.
int IndiceDeAtributo(TipoAtributo t);

// The rows of an attribute chart: `filas.valor` holds the count (kind
// "A") or 1 for a nonconforming unit and 0 for another (kind "D");
// `tamano` each row's sample size (kind "A", charts p, np and u; a Null
// is 0); `texto` the kind "D" texts as the sheet holds them.
struct FilasAtributos {
    FilasCarta filas;
    std::vector<double> tamano;
    std::vector<QString> texto;
    void clear();
};

// A nonconforming unit of kind "D": the trimmed text begins with "R" (or
// "r", as the alarm message has always counted it).
bool EsDefectuoso(const QString& texto);

struct OpcionesAtributos {
    TipoAtributo tipo = TipoAtributo::P;
    bool claseD = false;            // analysis kind "D"
    QString modo = QStringLiteral("H");  // "C": the stored control limits
    double centroNominal = 0;       // mode "C": the stored centre (p: percent)
    // Mode "C": lower, centre and upper control limit in force at a date.
    LimitesEnFecha limites;
    Periodo periodo = Periodo::Dia;
    bool lineasEsp = false;         // Limi ends with "E"
    // Specification at a date: upper and lower of the characteristic and
    // the nominal of the sample-size column.
    std::function<std::array<double, 3>(double fecha)> especEn;
    QString lados = QStringLiteral("B");
    // With the lines on: the widest specification limits of the period,
    // already in the plotted unit (EscalaRangoEsp), widen the range.
    double especSupPeriodo = 0, especInfPeriodo = 0;
    QString columna;                // its notes
    bool notas = true;              // Bita "S"
    ParamGraficaT param;            // Alrm and the rules
};

// The first row whose count and sample size cannot make a chart: a count
// above its sample size (p, np), a negative count or sample size, or a
// positive count with no sample size (p, np, u). `cuantas` how many rows.
struct FilaIncorrecta {
    qint32 N = 0;
    double cuenta = 0, tamano = 0;
    qint32 cuantas = 0;
};

struct CartaAtributos {
    TipoAtributo tipo = TipoAtributo::P;
    GruposPeriodoT grupos;
    // Per group (index 1 to groups): count d and sample total n. Empty
    // when each group is one row (GruposPeriodoT::unaFilaPorGrupo): they
    // are then the row's own count and sample size.
    std::vector<double> d, n;
    // Columns 1 value (p: percent), 2 and 3 the group's control limits
    // (never below 0), 4 and 5 its specification lines (0 when off);
    // AlarmasEtapa's one column, 1, the group's alarm word.
    PuntosEtapa p;
    double centro = 0;               // centre line, in the plotted unit
    double pBarra = 0;               // pooled proportion (np limits)
    double mediaLimSup = 0, mediaLimInf = 0;  // p, u: mean of the groups'; np, c: the first group's (judged ones)
    double sumaCuentas = 0, cuentaMin = 1E38, cuentaMax = -1E38, cuentaMedia = 0;
    double razonMin = 1E38, razonMax = -1E38, razonMedia = 0;  // ratios d / n (pooled mean)
    qint32 fueraSup = 0, fueraInf = 0;
    // Groups whose sample total is 0: they inspected nothing, so they are
    // drawn but not judged (no alarm word, no count beyond the limits) and
    // left out of the mean limits.
    qint32 vacios = 0;
    double maximo = 0, minimo = 1E38;   // vertical range
    int Holgura = 0;                    // label slots
    std::vector<QString> notas;         // per group to the last with a note (NotasPorGrupo)
    FilaIncorrecta incorrecta;          // cuantas > 0: nothing computed
    bool centroExcesivo = false;        // p, mode "C": a stored centre above 100 %

    // The statistics the panel shows: ratio for p and u, count for np and c.
    bool muestraRazon() const { return tipo == TipoAtributo::P || tipo == TipoAtributo::U; }
};

// The rows that cannot make a chart (see FilaIncorrecta); cuantas 0 when none.
FilaIncorrecta RevisaCuentas(const FilasAtributos& f, TipoAtributo tipo, bool claseD);

// Limits of one group (LimitesY): fills row k's columns 1 to 5 from its
// count d, sample total n and the date of its last row, counts it when
// beyond its limits and widens the range by the row. The centre (and for
// np the pooled proportion) must be known.
void LimitesY(CartaAtributos& c, const OpcionesAtributos& o, qint32 k, double d, double n, double fecha);

// The whole computation: groups, centre, per group limits and lines, the
// run rules (family "ATR"), the mean limits and the vertical range.
void CalculaAtributos(const FilasAtributos& f, const OpcionesAtributos& o, CartaAtributos& c);
CartaAtributos CalculaAtributos(const FilasAtributos& f, const OpcionesAtributos& o);

// The widest specification limits of the period scaled to the plotted unit:
// kind "A" divided by the sample-size column's limit of the same side
// (then p times 100); u of kind "D" divided by 100.
std::array<double, 2> EscalaRangoEsp(TipoAtributo t, bool claseD, double sup, double inf, double supTamano,
                                     double infTamano);

// The label slots of a chart of `grupos` points whose notes are `notas`
// (index 1 to grupos): 0.1 x groups, rounded, when there are more than 4
// groups and one of the last five has a note, else 0.
int HolguraGrupos(const std::vector<QString>& notas, qint32 grupos);


// What the fix-limits button records: the mean lower limit, the centre and
// the mean upper limit (p: percent), as the last drawing computed them.
LimitesControl LimitesAtributosParaFijar(const CartaAtributos& c);

} // namespace vt
