#pragma once

// The computation of the minimum-maximum chart, kept apart from its window
// so that tests and benchmarks call it directly: per period group
// (GruposPeriodo) the mean, highest and lowest value, the control limits
// and the tolerance limits at the group's last row, the counts beyond the
// limits and the vertical range. The chart judges no run rules.
//
// Limits from the data (mode "H") use one pooled sigma: the mean of each
// group's range over d2 of its size, over the groups of two values or more
// (none: the mean moving range of the group means over 1.128), so that
// groups of one value get limits too; a group of n values is judged by
// X +/- 3 sigma / sqrt(n).

#include "charts/CartaVariables.h"
#include "charts/GruposPeriodo.h"
#include "charts/Series.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace vt {

struct OpcionesMinMax {
    QString modo = QStringLiteral("H");  // "C": the stored control limits
    double centroNominal = 0;            // mode "C": the stored centre
    LimitesEnFecha limites;              // mode "C": lower, centre, upper at a date
    Periodo periodo = Periodo::Dia;
    bool claseA = false;                 // analysis kind "A": no limit below 0
    // Upper and lower specification at a date (columns 6 and 7).
    std::function<std::array<double, 2>(double fecha)> especEn;
    QString lados = QStringLiteral("B");
    // With the bands on: the widest specification limits of the period.
    bool bandas = false;
    double especSupPeriodo = 0, especInfPeriodo = 0;
    QString columna;                     // its notes
    bool notas = true;                   // Bita "S"
};

// One group's values: how many, their sum, the highest and the lowest.
struct GrupoMinMax {
    qint32 cuenta = 0;
    double suma = 0, alto = -1E300, bajo = 1E300;
};

struct CartaMinMax {
    GruposPeriodoT grupos;
    // Per group (index 1 to groups). Empty when each group is one row
    // (GruposPeriodoT::unaFilaPorGrupo): the row's value is then the
    // group's sum, highest and lowest.
    std::vector<GrupoMinMax> valores;
    // Columns 1 mean, 2 and 3 control limits, 4 maximum, 5 minimum, 6 and
    // 7 upper and lower specification (0 without them); AlarmasEtapa's
    // one column, 1, all 0 (the chart judges no rules).
    PuntosEtapa p;
    double mediaGeneral = 0, mediaMaximos = 0, mediaMinimos = 0;
    double mediaMin = 1E38, mediaMax = -1E38;
    double maximoMin = 1E38, maximoMax = -1E38;
    double minimoMin = 1E38, minimoMax = -1E38;
    double sigma = 0;                    // pooled sigma of mode "H"
    double centro = 0;
    double mediaLimSup = 0, mediaLimInf = 0;
    qint32 fueraSup = 0, fueraInf = 0;
    double maximo = 1E-38, minimo = 1E38;  // vertical range
    int Holgura = 0;
    std::vector<QString> notas;          // per group to the last with a note (NotasPorGrupo)
};

// Lowers `minimo` to v or raises `maximo` to it (Abarcar).
inline void Abarcar(double v, double& minimo, double& maximo)
{
    if (v < minimo)
        minimo = v;
    if (v > maximo)
        maximo = v;
}

// Limits of group k (limites): fills its row from its values at the date
// of its last row, counts its mean when beyond its limits and widens the
// range. The grand mean and (mode "H") the pooled sigma must be known.
void LimitesMinMax(CartaMinMax& c, const OpcionesMinMax& o, qint32 k, const GrupoMinMax& grupo, double fecha);

void CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o, CartaMinMax& c);
CartaMinMax CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o);

} // namespace vt
