#include "charts/Reglas.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vt {

namespace {

// Running counts of a per-point condition over the last 128 points: how
// many of points lo to hi meet it, in constant time and without an array
// as long as the stage. Points are marked in order from 1, each once; every window a
// rule reads ends at most two points before the last marked and spans at
// most ReglaTamanoMax points, so a ring of 128 running sums holds it.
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

// Column `col` of a table's points 1 to n read without a bounds check
// per cell: the last point is checked once, so a column outside the
// table still raises "Subscript out of range".
template <typename T>
class Columna {
    using TablaDe = std::conditional_t<std::is_const_v<T>, const Tabla<std::remove_const_t<T>>, Tabla<T>>;

public:
    Columna(TablaDe& t, int col)
    {
        if (t.puntos() >= 1) {
            (void)t(t.puntos(), col);
            p_ = &t(0, 0) + col;
            ancho_ = size_t(t.columnas()) + 1;
        }
    }
    T& operator[](int i) const { return p_[size_t(i) * ancho_]; }

private:
    T* p_ = nullptr;
    size_t ancho_ = 0;
};

struct Regla {
    bool activa = false;
    int n = 0;
    int m = 0;
};

Regla LeeRegla(const ParamGraficaT& param, int grupo, int regla)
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

// The rules both "VAR" and "ATR" test in the same way: 3 (trend), 7
// (alternation) and 8 to 12 (runs on one side of the centre).
class ReglasSecuencia {
public:
    ReglasSecuencia(const PuntosEtapa& etapa, const ParamGraficaT& param, int columna, int grupo,
                    double base, double pendiente, bool centroPropio)
        : v_(etapa.ValoresPunto, columna), base_(base), pendiente_(pendiente), centroPropio_(centroPropio),
          r3_(LeeRegla(param, grupo, 3)), r7_(LeeRegla(param, grupo, 7)), rachas_(LeeRachas(param, grupo))
    {
        for (int k = 8; k <= 12; ++k) {
            racha_[k - 8] = LeeRegla(param, grupo, k);
            if (racha_[k - 8].activa)
                activas_[nActivas_++] = k;
        }
    }

    // Points are evaluated in order from 1: each first adds what it tells
    // of itself and of the step that reaches it.
    qint32 evalua(int i, int r)
    {
        qint32 bits = 0;
        if (!r3_.activa && !r7_.activa && !rachas_)
            return bits;
        // Step j goes from point j to point j + 1; step i - 1 is known now.
        if (i >= 2) {
            if (r3_.activa) {
                sube_.marca(i - 1, V(i - 1) < V(i));
                baja_.marca(i - 1, V(i - 1) > V(i));
            }
            // A step breaks the alternation when it does not strictly
            // reverse the one before (an equal first step counts as down).
            if (r7_.activa) {
                bool q = false;
                if (i >= 3)
                    q = V(i - 2) < V(i - 1) ? !(V(i - 1) > V(i)) : !(V(i - 1) < V(i));
                quiebra_.marca(i - 1, q);
            }
        }
        if (rachas_ && usaLados()) {
            arriba_.marca(i, V(i) > centro(i));
            abajo_.marca(i, V(i) < centro(i));
        }
        const int o = i - r + 1;
        if (r3_.activa && o >= r3_.n && i >= 2) {
            const int lo = std::max(i - r3_.m + 1, r);
            int c = 0;
            if (V(i - 1) < V(i))
                c = 1 + sube_.entre(lo, i - 1);
            if (c >= r3_.n) {
                bits |= BanderasAlarma::TendenciaSube;
            } else if (V(i - 1) > V(i) && 1 + baja_.entre(lo, i - 1) >= r3_.n) {
                bits |= BanderasAlarma::TendenciaBaja;
            }
        }
        if (r7_.activa && o >= r7_.n) {
            const int lo = std::max(i - r7_.m + 1, r);
            if (quiebra_.entre(lo + 1, i - 1) == 0)
                bits |= BanderasAlarma::Alternancia;
        }
        for (int a = 0; a < nActivas_; ++a) {
            const int k = activas_[a];
            const Regla& rr = racha_[k - 8];
            if (o < rr.n)
                continue;
            const int lo = std::max(i - rr.m + 1, r);
            const double t = centro(i);
            int c = 0;
            if (usaLados()) {
                // Both counts are read and the side picks one without a branch.
                const int sobre = V(i) > t, bajo = V(i) < t;
                c = sobre * (1 + arriba_.entre(lo, i - 1)) + bajo * (1 + abajo_.entre(lo, i - 1));
            } else if (V(i) > t) {
                c = 1 + lado(lo, i - 1, t, true);
            } else if (V(i) < t) {
                c = 1 + lado(lo, i - 1, t, false);
            }
            if (c >= rr.n)
                bits |= BanderasAlarma::Racha(k);
        }
        return bits;
    }

private:
    static bool LeeRachas(const ParamGraficaT& param, int grupo)
    {
        for (int k = 8; k <= 12; ++k)
            if (LeeRegla(param, grupo, k).activa)
                return true;
        return false;
    }
    // Whether the runs count each point at its own centre (the running
    // counts) rather than at the centre of the point evaluated.
    bool usaLados() const { return centroPropio_ || pendiente_ == 0; }
    double V(int j) const { return v_[j]; }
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

    Columna<const double> v_;
    double base_;
    double pendiente_;
    bool centroPropio_;
    Regla r3_;
    Regla r7_;
    bool rachas_;
    Regla racha_[5];
    int activas_[5] = {};  // the run rules on, in order
    int nActivas_ = 0;
    Historia sube_, baja_, quiebra_, arriba_, abajo_;
};

// Adds the bits to the point's word; with AlarmaReinicia a word that is
// not 0 (whatever set it) restarts every window at the next point.
void AnotaPunto(const Columna<qint32>& alarmas, const ParamGraficaT& param, int i, qint32 bits, int& r)
{
    qint32& palabra = alarmas[i];
    palabra |= bits;
    if (param.AlarmaReinicia != 0 && palabra != 0)
        r = i + 1;
}

bool ConEspecificacion(const ParamGraficaT& param) { return param.Limi.endsWith(QLatin1Char('E')); }

qint32 BitsEspecificacion(double v, const QString& tipo, double superior, double inferior)
{
    qint32 bits = 0;
    if ((tipo == QLatin1String("B") || tipo == QLatin1String("S")) && v > superior)
        bits |= BanderasAlarma::SobreEspecificacion;
    if ((tipo == QLatin1String("B") || tipo == QLatin1String("I")) && v < inferior)
        bits |= BanderasAlarma::BajoEspecificacion;
    return bits;
}

bool HayEspecificacion(const QString& tipo)
{
    return tipo == QLatin1String("B") || tipo == QLatin1String("S") || tipo == QLatin1String("I");
}

void EvaluaVariables(PuntosEtapa& etapa, const ParamGraficaT& param, double lci, double lc,
                     double lcs, double base, double pendiente, int col, int grupo,
                     const QString& tipoEsp)
{
    const Tabla<double>& v = etapa.ValoresPunto;
    const int n = v.puntos();
    const double d = lcs - lc;
    const double e = lc - lci;
    const double banda = lcs - lci;
    const double forma = banda != 0 ? (d - e) / banda : 0;
    const bool simetrico = forma < 0.02;
    // Location panels (individuals, means) test both sides of any limits,
    // their lower zones measured from the lower half-width; dispersion
    // panels with a wide upper half test the upper side only.
    const bool posicion = GrupoReglas::EsPosicion(grupo);
    const bool ambosLados = simetrico || posicion;
    const double dInf = posicion ? e : d;

    const Regla r1 = LeeRegla(param, grupo, 1);
    const Regla r2 = LeeRegla(param, grupo, 2);
    const Regla r4 = LeeRegla(param, grupo, 4);
    const Regla r5 = LeeRegla(param, grupo, 5);
    const Regla r6 = LeeRegla(param, grupo, 6);
    const bool espec = ConEspecificacion(param) && HayEspecificacion(tipoEsp);

    auto t = [&](int j) { return base + j * pendiente; };
    const Columna<const double> valores(etapa.ValoresPunto, col);
    auto V = [&](int j) { return valores[j]; };
    const Columna<qint32> alarmas(etapa.AlarmasEtapa, col);
    const bool zonas45 = r4.activa || r5.activa;
    const bool zonas6 = r6.activa && ambosLados;
    const bool zonas = r4.activa || r5.activa || r6.activa;
    Historia exterior, sobreCentral, bajoCentral, dentro, dentroSup, dentroInf;
    ReglasSecuencia secuencia(etapa, param, col, grupo, base, pendiente, true);
    // The zone widths, worked out once (the same expressions per point gave the same values).
    const double d3 = d / 3, dInf3 = dInf / 3, d23 = 2 * d / 3, dInf23 = 2 * dInf / 3;

    int r = 1;
    for (int i = 1; i <= n; ++i) {
        const double x = V(i);
        const double ti = t(i);
        const int o = i - r + 1;
        // Only the zones an active rule reads are marked.
        if (r2.activa) {
            const bool extSup = x >= ti + d23 && x <= ti + d;
            const bool extInf = ambosLados && x >= ti - e && x <= ti - dInf23;
            exterior.marca(i, extSup || extInf);
        }
        if (zonas45) {
            sobreCentral.marca(i, x > ti + d3);
            bajoCentral.marca(i, x < ti - dInf3);
        }
        if (zonas6) {
            dentro.marca(i, x >= ti - dInf3 && x <= ti + d3);
            dentroSup.marca(i, x >= ti && x <= ti + d3);
            dentroInf.marca(i, x >= ti - dInf3 && x <= ti);
        }
        qint32 bits = 0;
        if (espec)
            bits |= BitsEspecificacion(x, tipoEsp, v(i, 3), v(i, 4));
        if (r1.activa) {
            if (x > ti + d)
                bits |= BanderasAlarma::SobreLimite;
            else if (ambosLados && x < ti - e)
                bits |= BanderasAlarma::BajoLimite;
        }
        if (r2.activa && exterior.en(i) && o >= 2) {
            if (exterior.en(i - 1) || (o > 2 && exterior.en(i - 2)))
                bits |= BanderasAlarma::ZonaExterior;
        }
        // The rules first: the side of a point is as likely one way as the
        // other, and a branch on it alone would be mispredicted half the time.
        const bool fuera = zonas && (x > ti + d3 || x < ti - dInf3);
        if ((r4.activa || r5.activa) && fuera) {
            if (r4.activa && o >= r4.n) {
                const int lo = std::max(i - r4.m + 1, r);
                const int p = sobreCentral.entre(lo, i);
                const int q = bajoCentral.entre(lo, i);
                if (p + q >= r4.n && p > 0 && q > 0)
                    bits |= BanderasAlarma::Mezcla;
            }
            if (r5.activa && o >= r5.n) {
                const int lo = std::max(i - r5.m + 1, r);
                if (sobreCentral.entre(lo, i) >= r5.n || bajoCentral.entre(lo, i) >= r5.n)
                    bits |= BanderasAlarma::FueraTercioCentral;
            }
        }
        if (r6.activa && ambosLados && !fuera && o >= r6.n) {
            const int lo = std::max(i - r6.m + 1, r);
            if (dentro.entre(lo, i) >= r6.n && dentroSup.entre(lo, i) > 0
                && dentroInf.entre(lo, i) > 0)
                bits |= BanderasAlarma::Estratificacion;
        }
        bits |= secuencia.evalua(i, r);
        AnotaPunto(alarmas, param, i, bits, r);
    }
}

void EvaluaAtributos(PuntosEtapa& etapa, const ParamGraficaT& param, double base, double pendiente,
                     int col, int grupo, const QString& tipoEsp)
{
    const Tabla<double>& v = etapa.ValoresPunto;
    const int n = v.puntos();
    const Regla r1 = LeeRegla(param, grupo, 1);
    const bool espec = ConEspecificacion(param) && HayEspecificacion(tipoEsp);
    ReglasSecuencia secuencia(etapa, param, col, grupo, base, pendiente, false);
    const Columna<qint32> alarmas(etapa.AlarmasEtapa, col);
    int r = 1;
    for (int i = 1; i <= n; ++i) {
        const double x = v(i, col);
        qint32 bits = 0;
        if (espec)
            bits |= BitsEspecificacion(x, tipoEsp, v(i, 4), v(i, 5));
        if (r1.activa) {
            if (x > v(i, 2))
                bits |= BanderasAlarma::SobreLimite;
            else if (x < v(i, 3))
                bits |= BanderasAlarma::BajoLimite;
        }
        bits |= secuencia.evalua(i, r);
        AnotaPunto(alarmas, param, i, bits, r);
    }
}

void EvaluaEWMA(PuntosEtapa& etapa, double lci, double lcs, int col)
{
    const int n = etapa.ValoresPunto.puntos();
    for (int i = 1; i <= n; ++i) {
        const double x = etapa.ValoresPunto(i, col);
        if (x > lcs)
            etapa.AlarmasEtapa(i, col) |= BanderasAlarma::SobreLimite;
        else if (x < lci)
            etapa.AlarmasEtapa(i, col) |= BanderasAlarma::BajoLimite;
    }
}

} // namespace

void EvaluaReglasEWMA(PuntosEtapa& etapa, const std::vector<double>& lci, const std::vector<double>& lcs,
                      int columna)
{
    const int n = std::min<int>(etapa.ValoresPunto.puntos(), int(std::min(lci.size(), lcs.size())) - 1);
    for (int i = 1; i <= n; ++i) {
        const double x = etapa.ValoresPunto(i, columna);
        if (x > lcs[size_t(i)])
            etapa.AlarmasEtapa(i, columna) |= BanderasAlarma::SobreLimite;
        else if (x < lci[size_t(i)])
            etapa.AlarmasEtapa(i, columna) |= BanderasAlarma::BajoLimite;
    }
}

void EvaluaReglas(PuntosEtapa& etapa, const ParamGraficaT& param, const QString& familia,
                  double lci, double lc, double lcs, double base, double pendiente, int columna,
                  int grupo, const QString& tipoEsp)
{
    if (familia == QLatin1String("VAR"))
        EvaluaVariables(etapa, param, lci, lc, lcs, base, pendiente, columna, grupo, tipoEsp);
    else if (familia == QLatin1String("ATR"))
        EvaluaAtributos(etapa, param, base, pendiente, columna, grupo, tipoEsp);
    else if (familia == QLatin1String("EWMA"))
        EvaluaEWMA(etapa, lci, lcs, columna);
}

void EvaluaReglas(PuntosEtapa& etapa, const QString& familia, double lci, double lc, double lcs,
                  double base, double pendiente, int columna, int grupo, const QString& tipoEsp)
{
    EvaluaReglas(etapa, Parametros().ParamGrafica, familia, lci, lc, lcs, base, pendiente, columna,
                 grupo, tipoEsp);
}

} // namespace vt
