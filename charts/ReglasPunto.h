#pragma once

// The run rules point by point: a pass that builds a stage's points can
// judge each one as it is written, instead of walking the tables again
// per panel. Points are given in order from 1, each once. Everything is
// inline and kept in the evaluator itself, so that in a pass over a
// million points its counts and settings stay in registers (the
// evaluations are inlined into the pass that calls them).

#include "charts/Reglas.h"

#include <algorithm>

namespace vt::reglas {

// Running counts of a per-point condition over the last 128 points: how
// many of points lo to hi meet it, in constant time and without an array
// as long as the stage. Points are marked in order from 1, each once;
// every window a rule reads ends at most two points before the last
// marked and spans at most ReglaTamanoMax points, so a ring of 128
// running sums holds it.
class Historia {
public:
    // The running total stays in a register: reading it back from the
    // ring would chain every point's store to the next point's load.
    void marca(int i, bool si)
    {
        total_ += si ? 1 : 0;
        suma_[i & kMascara] = total_;
    }
    bool en(int j) const { return entre(j, j) != 0; }
    int entre(int lo, int hi) const { return lo > hi ? 0 : suma_[hi & kMascara] - suma_[(lo - 1) & kMascara]; }

private:
    static constexpr int kMascara = 127;
    int total_ = 0;
    int suma_[kMascara + 1] = {};
};
static_assert(ReglaTamanoMax + 2 <= 128);

struct Regla {
    bool activa = false;
    int n = 0;
    int m = 0;
};

inline Regla LeeRegla(const ParamGraficaT& param, int grupo, int regla)
{
    const int k = GrupoReglas::Indice(grupo, regla);
    if (k < 0 || k >= TamanoReglas)
        return {};
    Regla r;
    r.n = param.ReglasN[k];
    r.m = param.ReglasM[k];
    // Sizes outside the bounds would make the counts true from the first
    // point and flood the chart with alarms: such a rule stays off.
    r.activa = param.ReglasActivas[k] == 1 && (regla <= 2 || TamanosReglaValidos(r.n, r.m));
    return r;
}

// Points an evaluator is shown before the first point of a block of
// points judged on its own, so that it reaches the state of one shown
// every point from 1: a verdict reads the marks of the last
// ReglaTamanoMax + 1 points at most, each point's marks the two values
// before it, and the evaluator keeps its last 128 points. This holds only
// while no alarm restarts the windows: then a verdict depends on every
// word before it, and the rules run in one pass.
constexpr int kPuntosPrevios = 130;
static_assert(ReglaTamanoMax + 3 <= kPuntosPrevios);

// The first point to show an evaluator before the block that begins at
// point `desde`.
constexpr int PrimerPuntoPrevio(int desde)
{
    return std::max(1, desde - kPuntosPrevios);
}

// The rules both "VAR" and "ATR" test in the same way: 3 (trend), 7
// (alternation) and 8 to 12 (runs on one side of the centre). The last
// 128 values are kept here: no window reaches further back.
class ReglasSecuencia {
public:
    ReglasSecuencia(const ParamGraficaT& param, int grupo, double base, double pendiente, bool centroPropio)
        : base_(base), pendiente_(pendiente), centroPropio_(centroPropio), r3_(LeeRegla(param, grupo, 3)),
          r7_(LeeRegla(param, grupo, 7))
    {
        for (int k = 8; k <= 12; ++k) {
            const Regla rr = LeeRegla(param, grupo, k);
            if (rr.activa) {
                activas_[nActivas_] = k;
                racha_[nActivas_++] = rr;
            }
        }
        alguna_ = r3_.activa || r7_.activa || nActivas_ > 0;
    }

    // Whether one of these rules is on.
    bool alguna() const { return alguna_; }
    // Whether only runs on one side, each point at its own centre, can be
    // on: then evalua<true> gives the same words without the work of the
    // other rules (no values are kept).
    bool soloRachas() const { return !r3_.activa && !r7_.activa && usaLados(); }

    // Point i of value x, the windows starting no earlier than point r:
    // each point first adds what it tells of itself and of the step that
    // reaches it.
    template <bool SoloRachas = false>
    [[gnu::always_inline]] qint32 evalua(int i, int r, double x)
    {
        qint32 bits = 0;
        if (!alguna_)
            return bits;
        if constexpr (!SoloRachas)
            valores_[i & kMascara] = x;
        // Step j goes from point j to point j + 1; step i - 1 is known now.
        if (!SoloRachas && i >= 2) {
            if (r3_.activa) {
                sube_.marca(i - 1, V(i - 1) < x);
                baja_.marca(i - 1, V(i - 1) > x);
            }
            // A step breaks the alternation when it does not strictly
            // reverse the one before (an equal first step counts as down).
            if (r7_.activa) {
                bool q = false;
                if (i >= 3)
                    q = V(i - 2) < V(i - 1) ? !(V(i - 1) > x) : !(V(i - 1) < x);
                quiebra_.marca(i - 1, q);
            }
        }
        const double t = centro(i);
        if (nActivas_ > 0 && (SoloRachas || usaLados())) {
            arriba_.marca(i, x > t);
            abajo_.marca(i, x < t);
        }
        const int o = i - r + 1;
        if (!SoloRachas && r3_.activa && o >= r3_.n && i >= 2) {
            const int lo = std::max(i - r3_.m + 1, r);
            int c = 0;
            if (V(i - 1) < x)
                c = 1 + sube_.entre(lo, i - 1);
            if (c >= r3_.n) {
                bits |= BanderasAlarma::TendenciaSube;
            } else if (V(i - 1) > x && 1 + baja_.entre(lo, i - 1) >= r3_.n) {
                bits |= BanderasAlarma::TendenciaBaja;
            }
        }
        if (!SoloRachas && r7_.activa && o >= r7_.n) {
            const int lo = std::max(i - r7_.m + 1, r);
            if (quiebra_.entre(lo + 1, i - 1) == 0)
                bits |= BanderasAlarma::Alternancia;
        }
        const int sobre = x > t, bajo = x < t;
        for (int a = 0; a < nActivas_; ++a) {
            const Regla& rr = racha_[a];
            if (o < rr.n)
                continue;
            const int lo = std::max(i - rr.m + 1, r);
            int c = 0;
            if (SoloRachas || usaLados()) {
                // Both counts are read and the side picks one without a branch.
                c = sobre * (1 + arriba_.entre(lo, i - 1)) + bajo * (1 + abajo_.entre(lo, i - 1));
            } else if (sobre) {
                c = 1 + lado(lo, i - 1, t, true);
            } else if (bajo) {
                c = 1 + lado(lo, i - 1, t, false);
            }
            if (c >= rr.n)
                bits |= BanderasAlarma::Racha(activas_[a]);
        }
        return bits;
    }

private:
    static constexpr int kMascara = 127;
    // Whether the runs count each point at its own centre (the running
    // counts) rather than at the centre of the point evaluated.
    bool usaLados() const { return centroPropio_ || pendiente_ == 0; }
    double V(int j) const { return valores_[j & kMascara]; }
    double centro(int j) const { return base_ + j * pendiente_; }
    // Points lo to hi above (or below) the centre: each at its own centre,
    // or, for attribute charts, at the centre `t` of the point evaluated.
    int lado(int lo, int hi, double t, bool encima) const
    {
        if (!centroPropio_ && pendiente_ != 0) {
            int c = 0;
            for (int j = lo; j <= hi; ++j)
                c += encima ? V(j) > t : V(j) < t;
            return c;
        }
        return encima ? arriba_.entre(lo, hi) : abajo_.entre(lo, hi);
    }

    double base_;
    double pendiente_;
    bool centroPropio_;
    bool alguna_ = false;
    Regla r3_;
    Regla r7_;
    Regla racha_[5];       // the run rules on, in order
    int activas_[5] = {};  // their numbers
    int nActivas_ = 0;
    Historia sube_, baja_, quiebra_, arriba_, abajo_;
    double valores_[kMascara + 1] = {};
};

// The "VAR" family (EvaluaReglas) point by point.
class ReglasVariables {
public:
    ReglasVariables(const ParamGraficaT& param, double lci, double lc, double lcs, double base, double pendiente,
                    int grupo, const QString& tipoEsp)
        : base_(base), pendiente_(pendiente), d_(lcs - lc), e_(lc - lci),
          r1_(LeeRegla(param, grupo, 1)), r2_(LeeRegla(param, grupo, 2)), r4_(LeeRegla(param, grupo, 4)),
          r5_(LeeRegla(param, grupo, 5)), r6_(LeeRegla(param, grupo, 6)),
          reinicia_(param.AlarmaReinicia != 0), secuencia_(param, grupo, base, pendiente, true)
    {
        const double banda = lcs - lci;
        const double forma = banda != 0 ? (d_ - e_) / banda : 0;
        const bool simetrico = forma < 0.02;
        // Location panels (individuals, means) test both sides of any
        // limits, their lower zones measured from the lower half-width;
        // dispersion panels with a wide upper half test the upper side only.
        const bool posicion = GrupoReglas::EsPosicion(grupo);
        ambosLados_ = simetrico || posicion;
        const double dInf = posicion ? e_ : d_;
        // The zone widths, worked out once (the same expressions per point gave the same values).
        d3_ = d_ / 3, dInf3_ = dInf / 3, d23_ = 2 * d_ / 3, dInf23_ = 2 * dInf / 3;
        const bool espec = param.Limi.endsWith(QLatin1Char('E'));
        especSup_ = espec && (tipoEsp == QLatin1String("B") || tipoEsp == QLatin1String("S"));
        especInf_ = espec && (tipoEsp == QLatin1String("B") || tipoEsp == QLatin1String("I"));
        zonas45_ = r4_.activa || r5_.activa;
        zonas6_ = r6_.activa && ambosLados_;
        zonas_ = zonas45_ || r6_.activa;
    }

    // Whether the rules on are at most rule 1, the tolerance-limit bits and
    // runs on one side, with no restart: then evalua<true> gives the same
    // words, compiled without the other rules.
    bool simple() const { return !r2_.activa && !zonas_ && !reinicia_ && secuencia_.soloRachas(); }

    // Point i of value x with its upper and lower specification limits:
    // `palabra` with the bits of the rules added. A word that is not 0
    // (whatever set it) restarts every window at the next point when the
    // settings ask for it.
    template <bool Simple = false>
    [[gnu::always_inline]] qint32 evalua(int i, double x, double espSup, double espInf, qint32 palabra)
    {
        const double ti = base_ + i * pendiente_;
        const int o = i - r_ + 1;
        // Only the zones an active rule reads are marked.
        if (!Simple && r2_.activa) {
            const bool extSup = x >= ti + d23_ && x <= ti + d_;
            const bool extInf = ambosLados_ && x >= ti - e_ && x <= ti - dInf23_;
            exterior_.marca(i, extSup || extInf);
        }
        if (!Simple && zonas45_) {
            sobreCentral_.marca(i, x > ti + d3_);
            bajoCentral_.marca(i, x < ti - dInf3_);
        }
        if (!Simple && zonas6_) {
            dentro_.marca(i, x >= ti - dInf3_ && x <= ti + d3_);
            dentroSup_.marca(i, x >= ti && x <= ti + d3_);
            dentroInf_.marca(i, x >= ti - dInf3_ && x <= ti);
        }
        qint32 bits = 0;
        if (especSup_ && x > espSup)
            bits |= BanderasAlarma::SobreEspecificacion;
        if (especInf_ && x < espInf)
            bits |= BanderasAlarma::BajoEspecificacion;
        if (r1_.activa) {
            if (x > ti + d_)
                bits |= BanderasAlarma::SobreLimite;
            else if (ambosLados_ && x < ti - e_)
                bits |= BanderasAlarma::BajoLimite;
        }
        if (!Simple && r2_.activa && exterior_.en(i) && o >= 2) {
            if (exterior_.en(i - 1) || (o > 2 && exterior_.en(i - 2)))
                bits |= BanderasAlarma::ZonaExterior;
        }
        if (!Simple && zonas_) {
            // The rules first: the side of a point is as likely one way as
            // the other, and a branch on it alone would be mispredicted
            // half the time.
            const bool fuera = x > ti + d3_ || x < ti - dInf3_;
            if (zonas45_ && fuera) {
                if (r4_.activa && o >= r4_.n) {
                    const int lo = std::max(i - r4_.m + 1, r_);
                    const int p = sobreCentral_.entre(lo, i);
                    const int q = bajoCentral_.entre(lo, i);
                    if (p + q >= r4_.n && p > 0 && q > 0)
                        bits |= BanderasAlarma::Mezcla;
                }
                if (r5_.activa && o >= r5_.n) {
                    const int lo = std::max(i - r5_.m + 1, r_);
                    if (sobreCentral_.entre(lo, i) >= r5_.n || bajoCentral_.entre(lo, i) >= r5_.n)
                        bits |= BanderasAlarma::FueraTercioCentral;
                }
            }
            if (zonas6_ && !fuera && o >= r6_.n) {
                const int lo = std::max(i - r6_.m + 1, r_);
                if (dentro_.entre(lo, i) >= r6_.n && dentroSup_.entre(lo, i) > 0 && dentroInf_.entre(lo, i) > 0)
                    bits |= BanderasAlarma::Estratificacion;
            }
        }
        bits |= secuencia_.template evalua<Simple>(i, r_, x);
        palabra |= bits;
        if (!Simple && reinicia_ && palabra != 0)
            r_ = i + 1;
        return palabra;
    }

private:
    double base_, pendiente_, d_, e_;
    double d3_ = 0, dInf3_ = 0, d23_ = 0, dInf23_ = 0;
    Regla r1_, r2_, r4_, r5_, r6_;
    bool reinicia_;
    bool ambosLados_ = false, especSup_ = false, especInf_ = false;
    bool zonas45_ = false, zonas6_ = false, zonas_ = false;
    int r_ = 1;
    Historia exterior_, sobreCentral_, bajoCentral_, dentro_, dentroSup_, dentroInf_;
    ReglasSecuencia secuencia_;
};

} // namespace vt::reglas
