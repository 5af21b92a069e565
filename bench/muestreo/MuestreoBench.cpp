// The attribute sampling plans' figures:
// - an OC curve of 1,000 points through BinomialAcum, its coefficients
//   computed once, against a bare loop of Boost.Math's binomial cdf at the
//   same points (median of alternated pairs);
// - the table files one drawing reads against the files it uses, for each
//   stage;
// - a variables OC curve of 381 points (the compact plot's height) through
//   the normal table's lookups against a bare loop of Boost.Math's normal
//   quantile and cdf at the same points;
// - the variables drawing's pass over a 1,000,000-row sheet against a
//   10,000-row one (DatosBench.cpp).
// Usage: bench_muestreo [pairs] (default 101)

#include "MuestreoBench.h"

#include "analysis/Plan105.h"
#include "analysis/PlanVariables.h"
#include "analysis/Probabilidades.h"
#include "analysis/TablasVariables.h"
#include "bench/common/Pares.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vt;

namespace {

using vt::bench::Mediana;

// The plans of a typical curve: n 200 and Ac 10 (letter L at AQL 2.5).
constexpr int kN = 200, kC = 10, kPuntos = 1000;
constexpr double kFin = 8 * 2.5 / 100;

double Curva()
{
    QElapsedTimer t;
    t.start();
    const std::vector<double> coef = CoeficientesBinomiales(kN, kC);
    double suma = 0;
    for (int i = 0; i < kPuntos; ++i)
        suma += BinomialAcum(kN, kC, kFin * i / (kPuntos - 1), coef);
    const double s = double(t.nsecsElapsed()) * 1e-9;
    if (suma < 0)
        std::abort();
    return s;
}

double Boost()
{
    QElapsedTimer t;
    t.start();
    double suma = 0;
    for (int i = 0; i < kPuntos; ++i)
        suma += boost::math::cdf(boost::math::binomial(kN, kFin * i / (kPuntos - 1)), kC);
    const double s = double(t.nsecsElapsed()) * 1e-9;
    if (suma < 0)
        std::abort();
    return s;
}

// The variables plan of the curve: n 20, M 2.9 percent, AQL 1.
PlanVariable PlanCurva()
{
    PlanVariable p;
    p.n = 20;
    p.m = 2.9;
    p.aql = 1;
    return p;
}

double CurvaVariables(const TablaArchivo& normal)
{
    QElapsedTimer t;
    t.start();
    const std::vector<PuntoOC> c = CurvaOCVariables(PlanCurva(), normal, 32, 412);
    const double s = double(t.nsecsElapsed()) * 1e-9;
    if (c.size() > 1000)
        std::abort();
    return s;
}

double BoostNormal()
{
    QElapsedTimer t;
    t.start();
    const boost::math::normal z01;
    const PlanVariable p = PlanCurva();
    const double k = boost::math::quantile(z01, 1 - p.m / 100);
    const double sigma = std::sqrt(1.0 / p.n + k * k / (2.0 * p.n));
    double suma = 0;
    for (int y = 32; y <= 412; ++y) {
        const double pa = std::clamp((y - 32) / 380.0, 0.001, 0.999);
        suma += 1 - boost::math::cdf(z01, k - boost::math::quantile(z01, 1 - pa) * sigma);
    }
    const double s = double(t.nsecsElapsed()) * 1e-9;
    if (suma < 0)
        std::abort();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    std::vector<double> razones;
    for (int k = 0; k < pares; ++k) {
        // The order alternates, so that a loaded machine moves both sides.
        double a = 0, b = 0;
        if (k % 2 == 0) {
            a = Curva();
            b = Boost();
        } else {
            b = Boost();
            a = Curva();
        }
        razones.push_back(a / b);
    }
    std::printf("OC curve of %d points through BinomialAcum / bare loop of Boost.Math's binomial cdf, median of %d "
                "alternated pairs: %.2f (target <= 2)\n",
                kPuntos, pares, Mediana(razones));

    double peor = 0;
    for (int etapa = 0; etapa <= 2; ++etapa) {
        const qint64 antes = TablaArchivo::Lecturas();
        PlanAtributos a;
        a.Etapa = qint16(etapa);
        const Tablas105 t = LeeTablas105(QStringLiteral(VT_OMX_DIR), etapa);
        const Plan105 p = BuscaPlan105(a, t.letras, t.etapa);
        CurvaOC105(p);
        TablaOC105(p);
        const double leidos = double(TablaArchivo::Lecturas() - antes);
        const double usados = etapa == 0 ? 1 : 2;
        peor = std::max(peor, leidos / usados);
    }
    std::printf("table files read per drawing / files used (worst stage): %.2f (target <= 1)\n", peor);

    const TablaArchivo normal = TablaArchivo::Lee(QStringLiteral(VT_OMX_DIR), ArchivoVTacnt, LargoVTacnt);
    std::vector<double> variables;
    for (int k = 0; k < pares; ++k) {
        double a = 0, b = 0;
        if (k % 2 == 0) {
            a = CurvaVariables(normal);
            b = BoostNormal();
        } else {
            b = BoostNormal();
            a = CurvaVariables(normal);
        }
        variables.push_back(a / b);
    }
    std::printf("variables OC curve of 381 points through the normal table / bare loop of Boost.Math's normal quantile "
                "and cdf, median of %d alternated pairs: %.2f (target <= 2)\n",
                pares, Mediana(variables));
    vt::bench::FiguraDatosMuestreo(std::min(pares, 21));
    return 0;
}
