#include "analysis/Plan1916.h"

#include "analysis/Probabilidades.h"
#include "core/stats/Estadistica.h"

#include <algorithm>
#include <cmath>

namespace vt {

void AcotaPlan1916(PlanCeroAceptacion& a)
{
    a.Lote = std::max<qint32>(a.Lote, 2);
    a.Indice = std::clamp<qint16>(a.Indice, 1, 7);
    if (a.Tipo != QLatin1String("N") && a.Tipo != QLatin1String("A") && a.Tipo != QLatin1String("R"))
        a.Tipo = QStringLiteral("N");
}

void AcotaDialogo1916(PlanCeroAceptacion& a)
{
    a.Lote = std::max<qint32>(a.Lote, 2);
    a.Indice = std::clamp<qint16>(a.Indice, 1, 7);
    if (a.Tipo == QLatin1String("T"))
        a.Tipo = QStringLiteral("A");
}

Plan1916 BuscaPlan1916(PlanCeroAceptacion& a, const TablaArchivo& t, bool variables)
{
    AcotaPlan1916(a);
    Plan1916 p;
    p.lote = a.Lote;
    p.nivel = a.Indice;
    p.etapa = a.Tipo;
    const auto campo = [&](int registro, int j) { return t.Numero(registro, 11 + 5 * j, 5); };
    // A row's bound is the largest batch of the range below it: the batch
    // row is the last whose bound lies below the batch.
    for (int r = 11; r >= 1 && p.fila == 0; --r)
        if (t.Numero(r, 1, 10) < a.Lote)
            p.fila = r;
    if (p.fila > 0) {
        const double l = campo(p.fila, p.nivel);
        p.letra = l >= 1 && l <= 5 ? int(l) : 0;
    }
    if (p.letra == 0) {
        p.sinPlan = true;
        return p;
    }
    p.columna = p.etapa == QLatin1String("R") ? p.nivel - 1 : p.etapa == QLatin1String("A") ? p.nivel + 1 : p.nivel;
    const auto muestra = [&](double n) { return n < a.Lote ? qint32(std::max(0.0, n)) : a.Lote; };
    p.nAtributos = muestra(campo(11 + p.letra, p.columna));
    if (variables) {
        p.nVariables = muestra(campo(16 + p.letra, p.columna));
        p.k = campo(21 + p.letra, p.columna);
        p.f = campo(26 + p.letra, p.columna);
    }
    return p;
}

Juicio Juzga1916Atributos(const Plan1916& plan, const ConteoAtributos& c)
{
    Juicio j;
    j.faltan = std::max<qint64>(0, plan.nAtributos - c.unidades);
    if (c.defectos > 0)
        j.veredicto = Veredicto::Rechazado;
    else if (c.unidades >= plan.nAtributos)
        j.veredicto = Veredicto::Aceptado;
    else
        j.veredicto = Veredicto::Faltan;
    return j;
}

double MaximoOC1916(int nivel)
{
    static constexpr double maximos[7] = {30, 15, 5, 2.5, 1, 0.4, 0.15};
    return maximos[std::clamp(nivel, 1, 7) - 1];
}

std::vector<PuntoOC> CurvaOC1916(const Plan1916& plan)
{
    std::vector<PuntoOC> v;
    if (plan.sinPlan)
        return v;
    const double maximo = MaximoOC1916(plan.nivel);
    const std::vector<double> ninguno = CoeficientesBinomiales(plan.nAtributos, 0);
    v.reserve(281);
    for (int i = 0; i <= 280; ++i) {
        const double x = maximo * i / 280;
        v.push_back({x, BinomialAcum(plan.nAtributos, 0, x / 100, ninguno)});
    }
    return v;
}

std::array<PuntoOC, 5> TablaOC1916(const Plan1916& plan)
{
    std::array<PuntoOC, 5> t{};
    if (plan.sinPlan)
        return t;
    const double maximo = MaximoOC1916(plan.nivel);
    const std::vector<double> ninguno = CoeficientesBinomiales(plan.nAtributos, 0);
    const double f[5] = {0.125, 0.25, 0.5, 1, 2};
    for (int k = 0; k < 5; ++k) {
        const double x = f[k] * maximo;
        t[std::size_t(k)] = {x, BinomialAcum(plan.nAtributos, 0, x / 100, ninguno)};
    }
    return t;
}

JuicioVariables1916 Juzga1916Variables(const Plan1916& plan, const std::vector<double>& valores, const QString& lados,
                                       double lsl, double usl)
{
    JuicioVariables1916 j;
    const bool s = lados == QLatin1String("S"), i = lados == QLatin1String("I"), b = lados == QLatin1String("B");
    j.lados = s || i || b;
    const std::size_t n = std::min<std::size_t>(valores.size(), std::size_t(std::max(0, plan.nVariables)));
    j.cuenta = qint64(n);
    j.faltan = j.cuenta < plan.nVariables;
    double suma = 0;
    for (std::size_t k = 0; k < n; ++k)
        suma += valores[k];
    j.media = DivSegura(suma, double(n));
    // The spread about the mean of the values themselves, so that readings
    // far from zero keep it.
    double cuadrados = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = valores[k] - j.media;
        cuadrados += d * d;
        if (((s || b) && valores[k] > usl) || ((i || b) && valores[k] < lsl))
            ++j.fuera;
    }
    j.s = std::sqrt(DivSegura(cuadrados, double(n) - 1));
    if (j.s == 0)
        j.s = 1E-12;
    j.qu = (usl - j.media) / j.s;
    j.ql = (j.media - lsl) / j.s;
    if (s) {
        j.indiceK = j.qu;
    } else if (i) {
        j.indiceK = j.ql;
    } else if (b) {
        j.indiceK = std::min(j.qu, j.ql);
        j.cocienteF = DivSegura(j.s, usl - lsl);
        j.cumpleF = j.cocienteF <= plan.f;
    }
    j.cumpleK = j.lados && j.indiceK >= plan.k;
    j.aceptado = j.lados && j.cumpleK && (!b || j.cumpleF) && j.fuera == 0;
    return j;
}

} // namespace vt
