/*
 * Computes the net-content study of prepackages from one pass over the weights or volumes.
 * ErrorTolerable gives the error that AcumuladorNeto needs at construction, because its three
 * counting lines are fixed from Qn and that error before values arrive. After the values are
 * added, CalculaContenidoNeto reads the counts, mean and deviation, takes the criterion for that
 * sample size and fills EstudioNeto with the verdicts and the expected normal shares. EscalaNeto
 * depends on Qn and the error alone, so the classes can be set before the pass.
 */
#include "analysis/ContenidoNeto.h"

#include "core/stats/Estadistica.h"
#include "core/stats/TablasEstadisticas.h"

#include <algorithm>
#include <cmath>

namespace vt {

ErrorTolerableT ErrorTolerable(double qn)
{
    struct Fila {
        double hasta;
        bool porciento;
        double valor;
        const char* texto;
    };
    static constexpr Fila filas[] = {
        {50, true, 9, "9,0%"},        {100, false, 4.5, "4,5 g ó ml"}, {200, true, 4.5, "4,5%"},
        {300, false, 9, "9 g ó ml"},  {500, true, 3, "3,0%"},          {1000, false, 15, "15 g ó ml"},
        {10000, true, 1.5, "1,5%"},   {15000, false, 150, "150 g ó ml"},
    };
    // The first row that reaches qn wins, so the rows must stay in rising order. Qn 400 takes the
    // 500 row and gives 3 % of 400 = 12, while 250 takes the 300 row and gives a flat 9. The rows
    // meet at their edges (200 gives 9 by either), so only the text changes there.
    for (const Fila& f : filas)
        if (qn <= f.hasta) return {f.porciento ? qn * f.valor / 100 : f.valor, QString::fromUtf8(f.texto)};
    return {qn / 100, QStringLiteral("1,0%")};
}

CriterioAceptacionT CriterioAceptacion(qint64 n)
{
    struct Fila {
        qint64 hasta;
        int c;
        double t;
    };
    static constexpr Fila filas[] = {{2, 0, 9.92},  {3, 0, 5.84},  {5, 0, 4.03},  {8, 1, 3.35}, {13, 1, 3.01},
                                     {20, 2, 2.84}, {32, 3, 2.73}, {50, 5, 2.67}, {80, 7, 2.64}};
    // Rising order matters here too: n = 40 falls in the row for 50, with c 5 and t 2.67. Samples
    // of 0 or 1 use the first row.
    for (const Fila& f : filas)
        if (n <= f.hasta) return {f.c, f.t, int(f.hasta)};
    return {10, 2.61, 0};
}

namespace {

// Qn, Qn ± TNE and Qn ± 2 TNE on the side of the limit.
std::vector<double> LineasNeto(bool superior, double qn, double tne)
{
    const double signo = superior ? 1 : -1;
    return {qn, qn + signo * tne, qn + signo * 2 * tne};
}

} // namespace

AcumuladorNeto::AcumuladorNeto(bool superior, double qn, double tne)
    : superior_(superior), qn_(qn), tne_(tne),
      sumas_(2, false, superior ? LineasNeto(true, qn, tne) : std::vector<double>{},
             superior ? std::vector<double>{} : LineasNeto(false, qn, tne))
{
}

void AcumuladorNeto::add(double x)
{
    add(&x, 1);
}

void AcumuladorNeto::add(const double* values, size_t count)
{
    // The class counts of each stretch while it is still in the cache.
    constexpr size_t kTramo = 4096;
    for (size_t desde = 0; desde < count; desde += kTramo) {
        const size_t tramo = std::min(count - desde, kTramo);
        sumas_.add(values + desde, tramo);
        contador_.add(values + desde, tramo);
    }
    contados_ = false;
}

void AcumuladorNeto::countClasses(const ClasesHisto& classes)
{
    // A new counter drops what the old one had counted. Call this before the first add, or the
    // classes will hold fewer values than n().
    contador_ = ContadorClases(classes);
    contados_ = false;
}

const std::vector<double>& AcumuladorNeto::classCounts() const
{
    // Although const, this refreshes the cached vector, so a reference handed out earlier shows
    // the new counts after the next call.
    if (!contados_) counts_ = contador_.counts();
    contados_ = true;
    return counts_;
}

double AcumuladorNeto::mean() const
{
    // The sums are of differences from shift(), which is added back here: 500 and 501 taken about
    // 500 sum to 1, giving 500.5.
    return n() == 0 ? 0 : sumas_.shift() + sumas_.suma(1) / double(n());
}

double AcumuladorNeto::sd() const
{
    return DesviacionDesplazada(double(n()), sumas_.suma(1), sumas_.suma(2));
}

EstudioNeto CalculaContenidoNeto(const AcumuladorNeto& acc, const QString& textoTne)
{
    EstudioNeto e;
    e.superior = acc.superior();
    e.qn = acc.qn();
    e.tne = acc.tne();
    e.textoTne = textoTne;
    e.n = acc.n();
    e.c0 = acc.c0();
    e.c1 = acc.c1();
    e.c2 = acc.c2();
    e.mean = acc.mean();
    e.s = acc.sd();
    e.criterio = CriterioAceptacion(e.n);
    const double signo = e.superior ? 1 : -1;
    for (int i = 0; i < 3; ++i) e.lineas[i] = e.qn + signo * i * e.tne;
    e.ladoErroneo = e.superior ? e.mean > e.qn : e.mean < e.qn;
    if (e.ladoErroneo) {
        // The distance of the mean from Qn in standard errors. With Qn 500, mean 499, s 2 and n 16
        // it is 1 / 0.5 = 2, below t = 2.84, so the mean is not rejected.
        const double z = DivSegura(e.superior ? e.mean - e.qn : e.qn - e.mean, DivSegura(e.s, std::sqrt(double(e.n))));
        e.a = std::fabs(z);
        e.mediaRechazada = e.a > e.criterio.t;
    }
    e.rechazaT1 = e.c1 > e.criterio.c;
    e.rechazaT2 = e.c2 > 0;
    // Below this spread the expected shares, esperadoDentro included, stay at 0.
    if (e.s >= kSigmaMinima) {
        for (int i = 0; i < 3; ++i) {
            double between = 0, below = 0, above = 0;
            if (e.superior) {
                // The 0 fills the side without a limit, whose area is not read.
                AreasNormal(0, (e.lineas[i] - e.mean) / e.s, between, below, above);
                e.esperado[i] = above;
            } else {
                AreasNormal((e.mean - e.lineas[i]) / e.s, 0, between, below, above);
                e.esperado[i] = below;
            }
        }
        e.esperadoDentro = 1 - e.esperado[0];
    }
    return e;
}

void EscalaNeto(const EstudioNeto& e, double& lo, double& hi)
{
    EscalaNeto(e.superior, e.qn, e.tne, lo, hi);
}

void EscalaNeto(bool superior, double qn, double tne, double& lo, double& hi)
{
    // With Qn 500 and an error of 15, a lower limit gives 470 to 515 and an upper one 485 to 530.
    lo = superior ? qn - tne : qn - 2 * tne;
    hi = superior ? qn + 2 * tne : qn + tne;
}

} // namespace vt
