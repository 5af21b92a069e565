#include "analysis/PlanVariables.h"

#include "analysis/TablasVariables.h"
#include "core/stats/Estadistica.h"

#include <algorithm>
#include <cmath>

namespace vt {

const DatosNorma& DatosDeNorma(Norma norma)
{
    static const DatosNorma m414{3,
                                 {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV"),
                                  QStringLiteral("V")},
                                 QStringLiteral("III"),
                                 0.04F,
                                 15.F,
                                 ArchivoVT414B3,
                                 LargoVT414B3,
                                 17,
                                 18,
                                 14,
                                 QStringLiteral("BCDEFGHIJKLMNOPQ"),
                                 ArchivoVT414,
                                 LargoVT414};
    static const DatosNorma z19{2,
                                {QStringLiteral("S3"), QStringLiteral("S4"), QStringLiteral("I"), QStringLiteral("II"),
                                 QStringLiteral("III")},
                                QStringLiteral("II"),
                                0.1F,
                                10.F,
                                ArchivoVTZ19B3,
                                LargoVTZ19B3,
                                16,
                                17,
                                11,
                                QStringLiteral("BCDEFGHIJKLMNP"),
                                ArchivoVTZ19B5,
                                LargoVTZ19B5};
    return norma == Norma::Z19 ? z19 : m414;
}

float AjustaAQLVariables(float aql, Norma norma)
{
    struct Paso {
        float bajo, valor;
        bool soloM414;
    };
    static constexpr Paso pasos[] = {{0.05F, 0.04F, true},   {0.07F, 0.065F, true}, {0.11F, 0.10F, false},
                                     {0.165F, 0.15F, false}, {0.28F, 0.25F, false}, {0.44F, 0.40F, false},
                                     {0.70F, 0.65F, false},  {1.1F, 1.0F, false},   {1.65F, 1.5F, false},
                                     {2.8F, 2.5F, false},    {4.4F, 4.0F, false},   {7.F, 6.5F, false},
                                     {11.F, 10.F, false}};
    for (const Paso& p : pasos)
        if ((!p.soloM414 || norma == Norma::M414) && aql < p.bajo)
            return p.valor;
    return norma == Norma::M414 ? 15.F : 10.F;
}

void AcotaParametrosVariables(PlanVariables& a, Norma norma)
{
    const DatosNorma& d = DatosDeNorma(norma);
    a.Lote = std::max(a.Lote, d.loteMinimo);
    if (!d.niveles.contains(a.Nivel))
        a.Nivel = d.nivelOmision;
    if (a.AQL < d.aqlMinimo)
        a.AQL = d.aqlMinimo;
    if (a.AQL > d.aqlMaximo)
        a.AQL = d.aqlMaximo;
}

int CambioDeEtapa(Norma norma, int etapa, int l0, float aql)
{
    struct Entrada {
        float hasta;
        int l;
    };
    struct Fila {
        int etapa, desde, hasta;
        std::vector<Entrada> entradas;
    };
    static const std::vector<Fila> m414 = {
        {0, 1, 1, {{0.10F, 6}, {0.15F, 5}, {0.40F, 4}, {0.65F, 3}, {1.5F, 2}}},
        {0, 2, 2, {{0.10F, 6}, {0.15F, 5}, {0.40F, 4}, {0.65F, 3}}},
        {0, 3, 3, {{0.10F, 6}, {0.15F, 5}, {0.40F, 4}}},
        {0, 4, 4, {{0.10F, 6}, {0.15F, 5}}},
        {0, 5, 5, {{0.10F, 6}}},
        {1, 1, 1, {{0.15F, 6}, {0.25F, 5}, {0.65F, 4}, {1.0F, 3}, {2.5F, 2}}},
        {1, 2, 2, {{0.15F, 6}, {0.25F, 5}, {0.65F, 4}, {1.0F, 3}}},
        {1, 3, 3, {{0.15F, 6}, {0.25F, 5}, {0.65F, 4}}},
        {1, 4, 4, {{0.15F, 6}, {0.25F, 5}}},
        {1, 5, 5, {{0.15F, 6}}},
        {2, 1, 4, {{0.065F, 10}, {0.10F, 8}, {0.25F, 7}, {0.40F, 6}, {1.0F, 5}}},
        {2, 5, 5, {{0.065F, 10}, {0.10F, 8}, {0.25F, 7}, {0.40F, 6}}},
        {2, 6, 6, {{0.065F, 10}, {0.10F, 8}, {0.25F, 7}}},
        {2, 7, 7, {{0.065F, 10}, {0.10F, 8}}},
        {2, 8, 8, {{0.065F, 10}}},
    };
    static const std::vector<Fila> z19 = {
        {0, 1, 1, {{0.25F, 4}, {0.65F, 3}, {1.5F, 2}}},
        {0, 2, 2, {{0.25F, 4}, {0.65F, 3}}},
        {0, 3, 3, {{0.25F, 4}}},
        {1, 1, 1, {{0.10F, 5}, {0.40F, 4}, {1.0F, 3}, {2.5F, 2}}},
        {1, 2, 2, {{0.10F, 5}, {0.40F, 4}, {1.0F, 3}}},
        {1, 3, 3, {{0.10F, 5}, {0.40F, 4}}},
        {1, 4, 4, {{0.10F, 5}}},
        {2, 1, 4, {{0.10F, 8}, {0.25F, 7}, {0.40F, 6}, {1.0F, 5}}},
        {2, 5, 5, {{0.10F, 8}, {0.25F, 7}, {0.40F, 6}}},
        {2, 6, 6, {{0.10F, 8}, {0.25F, 7}}},
        {2, 7, 7, {{0.10F, 8}}},
    };
    for (const Fila& f : norma == Norma::Z19 ? z19 : m414)
        if (f.etapa == etapa && l0 >= f.desde && l0 <= f.hasta) {
            for (const Entrada& e : f.entradas)
                if (aql <= e.hasta)
                    return e.l;
            return l0;
        }
    return l0;
}

namespace {

double LeeBloque(Norma norma, int etapa, const TablaArchivo& t, const QString& tipo, int l, int columna)
{
    if (norma == Norma::Z19)
        return etapa == 1 ? TablaZ19Estricta(t, tipo, l, columna)
               : etapa == 2 ? TablaZ19Reducida(t, tipo, l, columna)
                            : TablaZ19Normal(t, tipo, l, columna);
    return etapa == 1 ? Tabla414Estricta(t, tipo, l, columna)
           : etapa == 2 ? Tabla414Reducida(t, tipo, l, columna)
                        : Tabla414Normal(t, tipo, l, columna);
}

QString Letra(const DatosNorma& d, int i)
{
    return i >= 1 && i <= d.letras.size() ? d.letras.mid(i - 1, 1) : QString();
}

} // namespace

PlanVariable BuscaPlanVariables(PlanVariables& a, Norma norma, const TablaArchivo& planes)
{
    const DatosNorma& d = DatosDeNorma(norma);
    PlanVariable p;
    p.norma = norma;
    a.Lote = std::max(a.Lote, d.loteMinimo);
    if (!d.niveles.contains(a.Nivel))
        a.Nivel = d.nivelOmision;
    a.AQL = AjustaAQLVariables(a.AQL, norma);
    if (a.Etapa < 0 || a.Etapa > 2)
        a.Etapa = 0;
    p.lote = a.Lote;
    p.nivel = a.Nivel;
    p.aql = a.AQL;
    p.etapa = a.Etapa;
    const int columnaNivel = 11 + 5 * int(d.niveles.indexOf(a.Nivel));
    for (int r = 1; r <= d.filasLote; ++r)
        if (planes.Numero(r, 1, 10) >= a.Lote) {
            p.l0 = int(std::lround(planes.Numero(r, columnaNivel, 5)));
            break;
        }
    for (int k = 1; k <= d.columnasAQL && p.columnaAQL == 0; ++k)
        if (float(planes.Numero(d.registroAQL, 6 * k - 5, 6)) >= a.AQL)
            p.columnaAQL = k;
    // Index 0 names no plan; nor does an index beyond the letters.
    if (p.l0 < 1 || p.l0 > d.letras.size() || p.columnaAQL == 0) {
        p.sinPlan = true;
        return p;
    }
    p.l = CambioDeEtapa(norma, p.etapa, p.l0, p.aql);
    p.letra0 = Letra(d, p.l0);
    p.letra = Letra(d, p.l);
    const double n = std::round(LeeBloque(norma, p.etapa, planes, QStringLiteral("TM"), p.l, p.columnaAQL));
    p.n = n < a.Lote ? qint32(std::max(0.0, n)) : a.Lote;
    p.m = LeeBloque(norma, p.etapa, planes, QStringLiteral("MP"), p.l, p.columnaAQL);
    return p;
}

JuicioVariables JuzgaVariables(const PlanVariable& plan, const std::vector<double>& valores, const QString& lados,
                               double lsl, double usl, const TablaArchivo& estimacion)
{
    JuicioVariables j;
    const std::size_t n = std::min<std::size_t>(valores.size(), std::size_t(std::max(0, plan.n)));
    j.cuenta = qint64(n);
    j.faltan = j.cuenta < plan.n;
    double suma = 0;
    for (std::size_t k = 0; k < n; ++k)
        suma += valores[k];
    j.media = DivSegura(suma, double(n));
    double cuadrados = 0;
    for (std::size_t k = 0; k < n; ++k)
        cuadrados += (valores[k] - j.media) * (valores[k] - j.media);
    j.s = std::sqrt(DivSegura(cuadrados, double(n) - 1));
    if (j.s == 0)
        j.s = 1e-12;
    const bool s = lados == QLatin1String("S"), i = lados == QLatin1String("I"), b = lados == QLatin1String("B");
    j.lados = s || i || b;
    const auto estima = [&](double q) {
        return plan.norma == Norma::Z19 ? PorcDefZ19(estimacion, q, plan.l) : PorcDef414(estimacion, q, plan.l);
    };
    if (s || b) {
        j.qu = (usl - j.media) / j.s;
        j.pu = estima(j.qu);
    }
    if (i || b) {
        j.ql = (j.media - lsl) / j.s;
        j.pl = estima(j.ql);
    }
    j.p = j.pl + j.pu;
    j.aceptado = !(plan.m < j.p);
    return j;
}

std::vector<PuntoOC> CurvaOCVariables(const PlanVariable& plan, const TablaArchivo& tabla, int arr, int aba)
{
    const TablaNormal normal(tabla);
    std::vector<PuntoOC> v;
    if (plan.sinPlan || plan.n <= 0)
        return v;
    const double k = ZDeAreaMedia(normal, 0.5 - plan.m / 100);
    const double n = plan.n;
    const double sigma = std::sqrt(1 / n + k * k / (2 * n));
    for (int y = arr; y <= aba; ++y) {
        const double pa = double(y - arr) / double(aba - arr);
        const double zpa = pa < 0.5 ? ZDeAreaMedia(normal, 0.5 - pa) : -ZDeAreaMedia(normal, pa - 0.5);
        const double zp = k - zpa * sigma;
        const double pp = 0.5 - AreaMediaDeZ(normal, zp);
        if (100 * pp < 8.0 * plan.aql)
            v.push_back({100 * pp, pa});
    }
    return v;
}

} // namespace vt
