/*
 * Judges the points of a stage one by one and ORs the signals they show into the alarm table.
 * EvaluaReglas picks a pass by family: "VAR" hands each point to a ReglasVariables evaluator,
 * "ATR" tests limits itself and leaves the sequence rules to ReglasSecuencia, and "EWMA" compares
 * with fixed limits. The first two passes must go through the points in order from 1, because the
 * evaluators keep running counts of what they have been shown.
 */
#include "charts/Reglas.h"

#include "charts/ReglasPunto.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vt {

namespace {

using reglas::LeeRegla;
using reglas::Regla;
using reglas::ReglasSecuencia;
using reglas::ReglasVariables;

// Column `col` of a table's points 1 to n read without a bounds check
// per cell: the last point is checked once, so a column outside the
// table still raises "Subscript out of range".
template <typename T>
class Columna {
    using TablaDe = std::conditional_t<std::is_const_v<T>, const Tabla<std::remove_const_t<T>>, Tabla<T>>;

public:
    // Cell (i, col) lies at i x (columns + 1) + col from cell (0, 0), as column 0 is stored too.
    // With no points the pointer stays null, so the operator may be used only for points 1 to
    // puntos().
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

// The evaluator returns the old word with its new bits and handles the restart after an alarm
// itself, so AnotaPunto is not called here.
void EvaluaVariables(PuntosEtapa& etapa, const ParamGraficaT& param, double lci, double lc,
                     double lcs, double base, double pendiente, int col, int grupo,
                     const QString& tipoEsp)
{
    const Tabla<double>& v = etapa.ValoresPunto;
    const int n = v.puntos();
    ReglasVariables reglas(param, lci, lc, lcs, base, pendiente, grupo, tipoEsp);
    const Columna<const double> valores(v, col);
    const Columna<qint32> alarmas(etapa.AlarmasEtapa, col);
    // The specification limits are read only when a bit needs them.
    const bool espec = ConEspecificacion(param) && HayEspecificacion(tipoEsp);
    for (int i = 1; i <= n; ++i) {
        // The zeros are never compared: the evaluator tests a specification side only under the
        // same conditions that make `espec` true.
        const double sup = espec ? v(i, 3) : 0, inf = espec ? v(i, 4) : 0;
        alarmas[i] = reglas.evalua(i, valores[i], sup, inf, alarmas[i]);
    }
}

void EvaluaAtributos(PuntosEtapa& etapa, const ParamGraficaT& param, double base, double pendiente,
                     int col, int grupo, const QString& tipoEsp)
{
    const Tabla<double>& v = etapa.ValoresPunto;
    const int n = v.puntos();
    // Rule 1 is tested in this pass because each point has its own control limits, in columns 2
    // and 3.
    const Regla r1 = LeeRegla(param, grupo, 1);
    const bool espec = ConEspecificacion(param) && HayEspecificacion(tipoEsp);
    // The last argument, false, makes the runs on a sloping centre line measure earlier points
    // against the centre of the point being judged, not their own.
    ReglasSecuencia secuencia(param, grupo, base, pendiente, false);
    const Columna<qint32> alarmas(etapa.AlarmasEtapa, col);
    // With no rule on, no point gets a bit: a million groups are not visited.
    if (!espec && !r1.activa && !secuencia.alguna())
        return;
    // First point a window may reach back to.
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
        // Called for each point, even one that already has bits, since later windows count its
        // marks. It must come before AnotaPunto moves `r`: an alarm at point 5 sets r to 6, and a
        // run rule with N = 8 can then fire at point 13 at the earliest.
        bits |= secuencia.evalua(i, r, x);
        AnotaPunto(alarmas, param, i, bits, r);
    }
}

// One pair of limits serves all the points, and AlarmaReinicia plays no part, as no window looks
// back.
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
    // Entry 0 of the vectors is unused, so 51 entries cover points 1 to 50. Points past the
    // shorter vector are not judged, and an empty vector gives -1 and no pass at all.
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
    // "ATR" ignores lci, lc and lcs, and "EWMA" uses only lci and lcs of the numeric settings
    // besides the column.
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
