#include "charts/Reglas.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vt {

namespace {

// Running counts of a per-point condition: how many of points lo to hi
// meet it, in constant time, so a point's cost does not grow with M.
// A count no active rule reads is made empty (n = -1) and never marked.
class Cuenta {
public:
    explicit Cuenta(int n) : suma_(static_cast<size_t>(n + 1), 0) {}
    void marca(int i, bool si) { suma_[i] = suma_[i - 1] + (si ? 1 : 0); }
    int entre(int lo, int hi) const { return lo > hi ? 0 : suma_[hi] - suma_[lo - 1]; }

private:
    std::vector<int> suma_;
};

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
        : v_(etapa.ValoresPunto, columna), n_(etapa.ValoresPunto.puntos()), base_(base),
          pendiente_(pendiente), centroPropio_(centroPropio), r3_(LeeRegla(param, grupo, 3)),
          r7_(LeeRegla(param, grupo, 7)), rachas_(LeeRachas(param, grupo)), sube_(r3_.activa ? n_ : -1),
          baja_(r3_.activa ? n_ : -1), quiebra_(r7_.activa ? n_ : -1),
          arriba_(rachas_ && usaLados() ? n_ : -1), abajo_(rachas_ && usaLados() ? n_ : -1)
    {
        for (int k = 8; k <= 12; ++k)
            racha_[k - 8] = LeeRegla(param, grupo, k);
        // Only the counts an active rule reads are built: over a long chart
        // each costs a pass and an array as long as the stage.
        for (int j = 1; j <= n_; ++j) {
            // Step j goes from point j to point j + 1.
            const bool hay = j < n_;
            if (r3_.activa) {
                sube_.marca(j, hay && V(j) < V(j + 1));
                baja_.marca(j, hay && V(j) > V(j + 1));
            }
            // Step j breaks the alternation when it does not strictly
            // reverse step j - 1 (an equal first step counts as down).
            if (r7_.activa) {
                bool q = false;
                if (hay && j >= 2)
                    q = V(j - 1) < V(j) ? !(V(j) > V(j + 1)) : !(V(j) < V(j + 1));
                quiebra_.marca(j, q);
            }
        }
        if (rachas_ && usaLados())
            for (int j = 1; j <= n_; ++j) {
                arriba_.marca(j, V(j) > centro(j));
                abajo_.marca(j, V(j) < centro(j));
            }
    }

    qint32 evalua(int i, int r) const
    {
        qint32 bits = 0;
        if (!r3_.activa && !r7_.activa && !rachas_)
            return bits;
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
        for (int k = 8; rachas_ && k <= 12; ++k) {
            const Regla& rr = racha_[k - 8];
            if (!rr.activa || o < rr.n)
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
    int n_;
    double base_;
    double pendiente_;
    bool centroPropio_;
    Regla r3_;
    Regla r7_;
    bool rachas_;
    Regla racha_[5];
    Cuenta sube_, baja_, quiebra_, arriba_, abajo_;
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
    // Only the zone counts an active rule reads are built.
    const bool zonas45 = r4.activa || r5.activa;
    const bool zonas6 = r6.activa && ambosLados;
    const int nz45 = zonas45 ? n : -1;
    const int nz6 = zonas6 ? n : -1;
    std::vector<char> exterior(r2.activa ? static_cast<size_t>(n) + 1 : 0, 0);
    Cuenta sobreCentral(nz45), bajoCentral(nz45), dentro(nz6), dentroSup(nz6), dentroInf(nz6);
    if (r2.activa || zonas45 || zonas6)
        for (int j = 1; j <= n; ++j) {
            const double x = V(j);
            const double tj = t(j);
            if (r2.activa) {
                const bool extSup = x >= tj + 2 * d / 3 && x <= tj + d;
                const bool extInf = ambosLados && x >= tj - e && x <= tj - 2 * dInf / 3;
                exterior[j] = extSup || extInf;
            }
            if (zonas45) {
                sobreCentral.marca(j, x > tj + d / 3);
                bajoCentral.marca(j, x < tj - dInf / 3);
            }
            if (zonas6) {
                dentro.marca(j, x >= tj - dInf / 3 && x <= tj + d / 3);
                dentroSup.marca(j, x >= tj && x <= tj + d / 3);
                dentroInf.marca(j, x >= tj - dInf / 3 && x <= tj);
            }
        }
    const ReglasSecuencia secuencia(etapa, param, col, grupo, base, pendiente, true);

    int r = 1;
    for (int i = 1; i <= n; ++i) {
        const double x = V(i);
        const double ti = t(i);
        const int o = i - r + 1;
        qint32 bits = 0;
        if (espec)
            bits |= BitsEspecificacion(x, tipoEsp, v(i, 3), v(i, 4));
        if (r1.activa) {
            if (x > ti + d)
                bits |= BanderasAlarma::SobreLimite;
            else if (ambosLados && x < ti - e)
                bits |= BanderasAlarma::BajoLimite;
        }
        if (r2.activa && exterior[i] && o >= 2) {
            if (exterior[i - 1] || (o > 2 && exterior[i - 2]))
                bits |= BanderasAlarma::ZonaExterior;
        }
        // The rules first: the side of a point is as likely one way as the
        // other, and a branch on it alone would be mispredicted half the time.
        const bool fuera = x > ti + d / 3 || x < ti - dInf / 3;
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
    const ReglasSecuencia secuencia(etapa, param, col, grupo, base, pendiente, false);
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
