#pragma once

#include "charts/Series.h"
#include "core/config/ParamGrafica.h"

#include <QString>

#include <vector>

// The run rules: which out-of-control signals each point of a stage shows,
// written as bits of the point's alarm word in AlarmasEtapa.
namespace vt {

// The bits of a point's alarm word (bits are added, never removed).
namespace BanderasAlarma {
constexpr qint32 SobreLimite = 0x1;          // rule 1, above the upper control limit
constexpr qint32 BajoLimite = 0x2;           // rule 1, below the lower control limit
constexpr qint32 ZonaExterior = 0x4;         // rule 2, 2 of 3 in an outer third
constexpr qint32 TendenciaSube = 0x8;        // rule 3, rising
constexpr qint32 TendenciaBaja = 0x10;       // rule 3, falling
constexpr qint32 RachaRegla8 = 0x20;         // rules 8 to 12: a run on one side
constexpr qint32 RachaRegla9 = 0x40;
constexpr qint32 RachaRegla10 = 0x80;
constexpr qint32 RachaRegla11 = 0x100;
constexpr qint32 RachaRegla12 = 0x200;
constexpr qint32 Mezcla = 0x400;             // rule 4, beyond the inner third on both sides
constexpr qint32 FueraTercioCentral = 0x800; // rule 5, beyond the inner third on one side
constexpr qint32 Estratificacion = 0x1000;   // rule 6, inside the inner third on both sides
constexpr qint32 Alternancia = 0x2000;       // rule 7, alternating up and down
constexpr qint32 CapacidadBaja = 0x4000;     // set by the chart procedures, not here
constexpr qint32 SobreEspecificacion = 0x8000;
constexpr qint32 BajoEspecificacion = 0x10000;

// The bit of rule k of 8 to 12.
constexpr qint32 Racha(int regla) { return qint32(1) << (regla - 3); }
} // namespace BanderasAlarma

static_assert(BanderasAlarma::SobreEspecificacion == BitEspSuperior
              && BanderasAlarma::BajoEspecificacion == BitEspInferior);

// The groups of charts that share one rule set (index group x 13 + rule).
namespace GrupoReglas {
constexpr int Individuales = 1;  // I-Rm individuals, attribute c and np
constexpr int Medias = 2;        // X-R and X-S means, attribute p and u
constexpr int RangosMoviles = 3; // I-Rm and three-way moving ranges
constexpr int Rangos = 4;        // X-R ranges, X-S standard deviations

constexpr int Indice(int grupo, int regla) { return grupo * 13 + regla; }
// Location panels test both sides of their limits whatever their shape.
constexpr bool EsPosicion(int grupo) { return grupo == Individuales || grupo == Medias; }
} // namespace GrupoReglas

// The bounds of a rule's N and M (rules 3 to 12): whole numbers 1 to 99
// with N <= M. A rule whose stored sizes break them is never tested, so a
// hand-edited GrafParm.OMX cannot make it fire on every point.
constexpr int ReglaTamanoMin = 1;
constexpr int ReglaTamanoMax = 99;
constexpr bool TamanosReglaValidos(int n, int m)
{
    return n >= ReglaTamanoMin && m >= ReglaTamanoMin && n <= ReglaTamanoMax
           && m <= ReglaTamanoMax && n <= m;
}

// Evaluates points 1 to n of the stage (n the last point of ValoresPunto)
// for the family "VAR", "ATR" or "EWMA" (another does nothing), reading
// column `columna` of ValoresPunto and adding the bits to the same column
// of AlarmasEtapa. The centre line of point i is base + i x pendiente
// (trend-adjusted limits; without them base is the centre line and the
// slope 0). `tipoEsp` is the characteristic's specification letter ("B",
// "S", "I" or empty); specification bits only when `param.Limi` ends in "E".
// "VAR" reads the specification limits from columns 3 and 4, "ATR" its own
// control limits from columns 2 and 3 and its tolerance from 4 and 5.
void EvaluaReglas(PuntosEtapa& etapa, const ParamGraficaT& param, const QString& familia,
                  double lci, double lc, double lcs, double base, double pendiente, int columna,
                  int grupo, const QString& tipoEsp);
// The "EWMA" family against each point's own limits: point i of column
// `columna` is above lcs[i] or below lci[i] (vectors indexed from 1).
void EvaluaReglasEWMA(PuntosEtapa& etapa, const std::vector<double>& lci, const std::vector<double>& lcs,
                      int columna);
// The same with the settings of Parametros().ParamGrafica.
void EvaluaReglas(PuntosEtapa& etapa, const QString& familia, double lci, double lc, double lcs,
                  double base, double pendiente, int columna, int grupo, const QString& tipoEsp);

} // namespace vt
