#include "core/stats/Estadistica.h"

#include "core/stats/ConstantesCartas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Paralelo.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace vt {

namespace {

// Below this many values the ranks are put in place on a copy.
constexpr std::size_t kSeleccionDirecta = 8192;
// Values drawn to bracket the ranks of a larger sample.
constexpr std::size_t kMuestraRangos = 4096;
// Ranks asked at once, at most: the quartiles' and their right neighbours.
constexpr std::size_t kRangosMax = 6;

struct Extremos {
    double menor = std::numeric_limits<double>::infinity();
    double mayor = -std::numeric_limits<double>::infinity();
};

// The values of the 0-based ranks rangos[0..k) (ascending) of v[0..n) in
// sorted order, on a copy: each rank put in its sorted place to the right
// of the one before (no value left of a placed rank is larger, none right
// of it smaller).
void RangosEnCopia(const double* v, std::size_t n, const std::size_t* rangos, std::size_t k, double* valores,
                   Extremos* extremos)
{
    std::vector<double> w(v, v + n);
    if (extremos) {
        const auto [a, b] = std::minmax_element(w.begin(), w.end());
        extremos->menor = *a;
        extremos->mayor = *b;
    }
    std::size_t desde = 0;
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t r = rangos[j];
        if (r >= desde) {
            std::nth_element(w.begin() + qsizetype(desde), w.begin() + qsizetype(r), w.end());
            desde = r + 1;
        }
        valores[j] = w[r];
    }
}

// Four doubles, or four 64-bit truth values (all bits set for true), as
// one vector: AVX2, where the processor has it, works each in one
// instruction, the default build in two halves.
typedef double V4 __attribute__((vector_size(32)));
typedef long long V4i __attribute__((vector_size(32)));
#if defined(__clang__)
#define VT_RANGOS_VECTORIALES
#else
#define VT_RANGOS_VECTORIALES __attribute__((target_clones("avx2", "default")))
#endif

// The closed brackets a pass looks at, ascending and apart.
constexpr std::size_t kTramosMax = 3;
struct Cortes {
    std::array<double, kRangosMax> bajo{}, alto{};
    std::size_t cuantos = 0;
};

// What one block of a pass finds: the values below each bracket and
// inside it, and the extremes.
struct CuentaBloque {
    std::array<std::size_t, kTramosMax> debajo{}, dentro{};
    Extremos extremos;
    std::size_t total() const
    {
        std::size_t s = 0;
        for (std::size_t d : dentro)
            s += d;
        return s;
    }
};

// For each pattern of four truth values (bit l for value l), the places of
// the values inside, first: the four values are stored in that order and
// the place moves on by the count of those inside.
struct Compacta {
    std::array<quint8, 4> orden;
    quint8 cuantos;
};
constexpr std::array<Compacta, 16> kCompacta = [] {
    std::array<Compacta, 16> t{};
    for (int m = 0; m < 16; ++m) {
        int k = 0;
        for (int l = 0; l < 4; ++l)
            if (m & (1 << l))
                t[size_t(m)].orden[size_t(k++)] = quint8(l);
        t[size_t(m)].cuantos = quint8(k);
    }
    return t;
}();

// One block's pass over v[0..n) against the three brackets (empty ones
// count nothing): the values below each bracket and inside it, the
// extremes, and the values inside any, in order, into `fuera`, which holds
// n + 4 (four values are written at a time; the place moves on past the
// values inside only, so that no branch waits on a value). Gives their
// count.
VT_RANGOS_VECTORIALES std::size_t PasadaCortes(const double* v, std::size_t n, const Cortes& c, CuentaBloque& r,
                                             double* fuera)
{
    // The counts in registers of their own: an array of them would live
    // in memory.
    const V4 bajo0 = V4{} + c.bajo[0], bajo1 = V4{} + c.bajo[1], bajo2 = V4{} + c.bajo[2];
    const V4 alto0 = V4{} + c.alto[0], alto1 = V4{} + c.alto[1], alto2 = V4{} + c.alto[2];
    V4i debajo0{}, debajo1{}, debajo2{}, dentro0{}, dentro1{}, dentro2{};
    V4 menor = V4{} + r.extremos.menor, mayor = V4{} + r.extremos.mayor;
    std::size_t k = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 x;
        std::memcpy(&x, v + i, sizeof x);
        menor = x < menor ? x : menor;
        mayor = x > mayor ? x : mayor;
        const V4i b0 = x < bajo0, b1 = x < bajo1, b2 = x < bajo2;
        const V4i e0 = ~b0 & (x <= alto0), e1 = ~b1 & (x <= alto1), e2 = ~b2 & (x <= alto2);
        debajo0 -= b0, debajo1 -= b1, debajo2 -= b2;
        dentro0 -= e0, dentro1 -= e1, dentro2 -= e2;
        const V4i en = e0 | e1 | e2;
        const Compacta& o = kCompacta[size_t((en[0] & 1) | (en[1] & 2) | (en[2] & 4) | (en[3] & 8))];
        double u[4];
        std::memcpy(u, &x, sizeof u);
        for (int l = 0; l < 4; ++l)
            fuera[k + size_t(l)] = u[o.orden[size_t(l)]];
        k += o.cuantos;
    }
    const auto suma = [](const V4i& a) { return std::size_t((a[0] + a[1]) + (a[2] + a[3])); };
    r.debajo[0] += suma(debajo0), r.debajo[1] += suma(debajo1), r.debajo[2] += suma(debajo2);
    r.dentro[0] += suma(dentro0), r.dentro[1] += suma(dentro1), r.dentro[2] += suma(dentro2);
    double mn = std::min(std::min(menor[0], menor[1]), std::min(menor[2], menor[3]));
    double mx = std::max(std::max(mayor[0], mayor[1]), std::max(mayor[2], mayor[3]));
    for (; i < n; ++i) {
        const double x = v[i];
        mn = std::min(mn, x);
        mx = std::max(mx, x);
        bool en = false;
        for (std::size_t t = 0; t < kTramosMax; ++t) {
            const bool dentro = x >= c.bajo[t] && x <= c.alto[t];
            r.debajo[t] += x < c.bajo[t];
            r.dentro[t] += dentro;
            en |= dentro;
        }
        fuera[k] = x;
        k += en;
    }
    r.extremos = {mn, mx};
    return k;
}

// The same without a copy of a large sample: a sample of it brackets each
// rank between two of its values; a pass on the machine's cores counts the
// values below each bracket and gathers those inside them, which hold the
// ranks unless the sample misled (then the ranks are taken on a copy); the
// gathered values are searched in the same way. The answer is the values
// of those ranks, whatever the blocks: the same bits on any cores.
void Rangos(const double* v, std::size_t n, const std::size_t* rangos, std::size_t k, double* valores,
            Extremos* extremos, const PorTramo* tambien)
{
    if (n <= kSeleccionDirecta) {
        if (tambien)
            (*tambien)(v, n);
        RangosEnCopia(v, n, rangos, k, valores, extremos);
        return;
    }
    // The sample: one value of each stretch of n / m, drawn at a place
    // that changes from stretch to stretch, so that data with a period do
    // not give a sample of one phase.
    constexpr std::size_t m = kMuestraRangos;
    std::vector<double> muestra(m);
    const std::size_t paso = n / m;
    quint32 azar = 2463534242u;
    for (std::size_t i = 0; i < m; ++i) {
        azar ^= azar << 13;
        azar ^= azar >> 17;
        azar ^= azar << 5;
        muestra[i] = v[i * paso + azar % paso];
    }
    // A rank's place in the sample strays by about sqrt(m) / 2 at most
    // (the quartiles' binomial spread): four of those each side. The
    // sample's values at those places are put in place, not the whole
    // sample sorted.
    const double margen = 2 * std::sqrt(double(m)) + 2;
    std::array<double, 2 * kRangosMax> lugar{};
    for (std::size_t j = 0; j < k; ++j) {
        const double s = double(rangos[j]) * double(m) / double(n);
        lugar[2 * j] = std::floor(s - margen);
        lugar[2 * j + 1] = std::ceil(s + margen);
    }
    std::array<double, 2 * kRangosMax> cota{};
    {
        std::array<std::size_t, 2 * kRangosMax> dentro{}, cual{};
        std::size_t cuantos = 0;
        for (std::size_t i = 0; i < 2 * k; ++i)
            if (lugar[i] >= 0 && lugar[i] < double(m))
                dentro[cuantos++] = std::size_t(lugar[i]);
        std::sort(dentro.begin(), dentro.begin() + qsizetype(cuantos));
        const std::size_t distintos = std::size_t(std::unique(dentro.begin(), dentro.begin() + qsizetype(cuantos))
                                                  - dentro.begin());
        std::array<double, 2 * kRangosMax> valorDe{};
        RangosEnCopia(muestra.data(), m, dentro.data(), distintos, valorDe.data(), nullptr);
        for (std::size_t i = 0; i < 2 * k; ++i) {
            if (lugar[i] < 0) {
                cota[i] = -std::numeric_limits<double>::infinity();
            } else if (lugar[i] >= double(m)) {
                cota[i] = std::numeric_limits<double>::infinity();
            } else {
                cual[i] = std::size_t(std::lower_bound(dentro.begin(), dentro.begin() + qsizetype(distintos),
                                                       std::size_t(lugar[i]))
                                      - dentro.begin());
                cota[i] = valorDe[cual[i]];
            }
        }
    }
    Cortes cortes;
    std::array<std::size_t, kRangosMax> tramoDe{};  // the bracket of each rank
    for (std::size_t j = 0; j < k; ++j) {
        const double bajo = cota[2 * j], alto = cota[2 * j + 1];
        if (cortes.cuantos > 0 && bajo <= cortes.alto[cortes.cuantos - 1]) {
            cortes.alto[cortes.cuantos - 1] = std::max(cortes.alto[cortes.cuantos - 1], alto);
        } else {
            cortes.bajo[cortes.cuantos] = bajo;
            cortes.alto[cortes.cuantos] = alto;
            ++cortes.cuantos;
        }
        tramoDe[j] = cortes.cuantos - 1;
    }
    // A quartile and its right neighbour share a bracket: three at most.
    if (cortes.cuantos > kTramosMax) {
        if (tambien)
            (*tambien)(v, n);
        RangosEnCopia(v, n, rangos, k, valores, extremos);
        return;
    }
    // Empty brackets fill the rest of the three: nothing is below or
    // inside them.
    for (std::size_t t = cortes.cuantos; t < kTramosMax; ++t)
        cortes.bajo[t] = cortes.alto[t] = -std::numeric_limits<double>::infinity();
    // Each bracket is cut into fine classes, so that once the values are
    // counted in them only the values of the classes holding a rank need
    // be put in place. A value inside is in the bracket whose upper end is
    // the first not below it.
    constexpr std::size_t kClases = 4096;
    std::array<double, kTramosMax> escala{}, techo{};
    for (std::size_t t = 0; t < kTramosMax; ++t) {
        const double e = double(kClases) / (cortes.alto[t] - cortes.bajo[t]);
        escala[t] = t < cortes.cuantos && std::isfinite(e) && e > 0 ? e : 0;
        techo[t] = t + 1 < cortes.cuantos ? cortes.alto[t] : std::numeric_limits<double>::infinity();
    }
    const auto clase = [&](double x) {
        const std::size_t t = std::size_t(x > techo[0]) + std::size_t(x > techo[1]);
        return t * kClases + std::min(kClases - 1, std::size_t((x - cortes.bajo[t]) * escala[t]));
    };
    // One pass over the blocks on the cores: the counts, the values inside
    // any bracket gathered while the block is at hand, and their classes
    // counted.
    constexpr std::size_t kBloque = 65536;
    const std::size_t bloques = BloquesPara(n, kBloque);
    // The share of the values the brackets gather, as the sample shows it,
    // with room to spare: each block's gathered values then take one
    // allocation.
    std::size_t enMuestra = 0;
    for (const double x : muestra)
        for (std::size_t t = 0; t < cortes.cuantos; ++t)
            enMuestra += x >= cortes.bajo[t] && x <= cortes.alto[t];
    const double parte = std::min(1.0, 1.15 * double(enMuestra) / double(m));
    std::vector<CuentaBloque> cuentas(bloques);
    std::vector<std::vector<double>> recogidos(bloques);
    std::vector<std::vector<quint32>> clases(bloques);
    EnBloques(n, kBloque, [&](std::size_t b, std::size_t desde, std::size_t hasta) {
        // A stretch at a time, so that the second reading (`tambien`)
        // finds it in the core's own cache; its values inside go through a
        // room each thread keeps from call to call (room left uninitialised:
        // only the part written is read).
        constexpr std::size_t kTramo = 16384;
        thread_local std::unique_ptr<double[]> sitio(new double[kTramo + 4]);
        recogidos[b].reserve(std::size_t(parte * double(hasta - desde)) + 256);
        for (std::size_t i = desde; i < hasta; i += kTramo) {
            const std::size_t m = std::min(kTramo, hasta - i);
            const std::size_t dentro = PasadaCortes(v + i, m, cortes, cuentas[b], sitio.get());
            recogidos[b].insert(recogidos[b].end(), sitio.get(), sitio.get() + dentro);
            if (tambien)
                (*tambien)(v + i, m);
        }
        clases[b].assign(kTramosMax * kClases, 0);
        quint32* c = clases[b].data();
        for (double x : recogidos[b])
            ++c[clase(x)];
    });
    std::array<std::size_t, kTramosMax> debajo{}, dentro{};
    for (const CuentaBloque& c : cuentas) {
        for (std::size_t t = 0; t < kTramosMax; ++t) {
            debajo[t] += c.debajo[t];
            dentro[t] += c.dentro[t];
        }
        if (extremos) {
            extremos->menor = std::min(extremos->menor, c.extremos.menor);
            extremos->mayor = std::max(extremos->mayor, c.extremos.mayor);
        }
    }
    bool caben = true;
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t t = tramoDe[j];
        caben = caben && rangos[j] >= debajo[t] && rangos[j] < debajo[t] + dentro[t];
    }
    if (!caben) {
        RangosEnCopia(v, n, rangos, k, valores, nullptr);
        return;
    }
    // The class of each rank, counted from the bracket's lowest, and the
    // values of the bracket below that class.
    std::vector<std::size_t> cuenta(kTramosMax * kClases, 0);
    for (const std::vector<quint32>& c : clases)
        for (std::size_t i = 0; i < c.size(); ++i)
            cuenta[i] += c[i];
    std::array<std::size_t, kRangosMax> claseDe{}, antes{};
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t t = tramoDe[j];
        std::size_t cl = t * kClases, acumulado = debajo[t];
        while (acumulado + cuenta[cl] <= rangos[j])
            acumulado += cuenta[cl++];
        claseDe[j] = cl;
        antes[j] = acumulado;
    }
    // The values of those classes (and of any class between two of them
    // in one bracket), gathered on the cores, then put in place.
    // (Every bracket holds a rank: it was made for one.)
    std::array<std::size_t, kTramosMax> desde{}, ancho{};
    for (std::size_t j = k; j-- > 0;)
        desde[tramoDe[j]] = claseDe[j];
    for (std::size_t j = 0; j < k; ++j)
        ancho[tramoDe[j]] = claseDe[j] - desde[tramoDe[j]];
    std::vector<std::array<std::vector<double>, kTramosMax>> elegidos(bloques);
    EnBloques(bloques, 1, [&](std::size_t, std::size_t b0, std::size_t b1) {
        for (std::size_t b = b0; b < b1; ++b)
            for (double x : recogidos[b]) {
                const std::size_t cl = clase(x);
                const std::size_t t = cl / kClases;
                // One test, seldom true: a class below `desde` wraps far above.
                if (cl - desde[t] <= ancho[t])
                    elegidos[b][t].push_back(x);
            }
    });
    for (std::size_t t = 0; t < cortes.cuantos; ++t) {
        std::vector<double> w;
        for (auto& e : elegidos)
            w.insert(w.end(), e[t].begin(), e[t].end());
        std::array<std::size_t, kRangosMax> propios{};
        std::size_t primero = k, cuantos = 0, base = 0;
        for (std::size_t j = 0; j < k; ++j)
            if (tramoDe[j] == t) {
                if (cuantos == 0) {
                    primero = j;
                    base = antes[j];
                }
                propios[cuantos++] = rangos[j] - base;
            }
        RangosEnCopia(w.data(), w.size(), propios.data(), cuantos, valores + primero, nullptr);
    }
}

} // namespace

namespace {

std::array<double, 5> CincoNumerosDe(const double* valores, std::size_t n, const PorTramo* tambien)
{
    std::array<double, 5> q{};
    if (n == 0)
        return q;
    // Quartile k at position p (from 1): the value of rank t = Int(p) and,
    // when p has a fraction, of its right neighbour.
    std::array<double, 3> posicion{}, fraccion{};
    std::array<std::size_t, kRangosMax> rangos{};
    std::array<std::size_t, 3> indice{};
    std::size_t k = 0;
    for (int c = 1; c <= 3; ++c) {
        const double p = n % 2 == 1 ? double(n + 1) * c / 4 : double(n) * c / 4 + 0.5;
        const double t = std::clamp(std::floor(p), 1.0, double(n));
        posicion[size_t(c - 1)] = t;
        fraccion[size_t(c - 1)] = std::max(0.0, p - t);
        const std::size_t r = std::size_t(t) - 1;
        if (k == 0 || rangos[k - 1] != r)
            rangos[k++] = r;
        indice[size_t(c - 1)] = k - 1;
        if (fraccion[size_t(c - 1)] > 0 && r + 1 < n)
            rangos[k++] = r + 1;
        else
            fraccion[size_t(c - 1)] = 0;
    }
    std::array<double, kRangosMax> v{};
    Extremos e;
    Rangos(valores, n, rangos.data(), k, v.data(), &e, tambien);
    q[0] = e.menor;
    q[4] = e.mayor;
    for (std::size_t c = 0; c < 3; ++c) {
        const double x = v[indice[c]];
        q[c + 1] = fraccion[c] > 0 ? x + fraccion[c] * (v[indice[c] + 1] - x) : x;
    }
    return q;
}

} // namespace

std::array<double, 5> CuartilesMuestra(const double* valores, std::size_t n)
{
    return CincoNumerosDe(valores, n, nullptr);
}

std::array<double, 5> CuartilesMuestra(const double* valores, std::size_t n, const PorTramo& tambien)
{
    return CincoNumerosDe(valores, n, &tambien);
}

qint32 EnteroLargo(double x)
{
    const double f = std::floor(x);
    if (!(f >= -2147483648.0)) return std::numeric_limits<qint32>::min();
    if (f > 2147483647.0) return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(f);
}

double EstaEntre(double a, double b, double c)
{
    return (b <= a && a <= c) ? -1 : 0;
}

void MayorPrimero(double& a, double& b)
{
    if (a < b) std::swap(a, b);
}

double TextoANumero(const QString& text)
{
    const double big = text.startsWith(QLatin1Char('-')) ? -1.797E308 : 1.797E308;
    // A text that is no number is an expected input here (a captured value
    // with a unit, a blank cell): its leading number, or 0, is the answer.
    try {
        return vb::CDbl(text);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::Overflow) return big;
    }
    try {
        return vb::Val(text);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::Overflow) return big;
    }
    return 0;
}

void CuentaAtributos(const std::vector<std::optional<QString>>& values, double& count,
                     double& accepted, double& rejected)
{
    count = accepted = rejected = 0;
    for (const auto& v : values) {
        if (!v) continue;
        ++count;
        if (v->startsWith(QLatin1Char('A'))) ++accepted;
        else if (v->startsWith(QLatin1Char('R'))) ++rejected;
    }
}

void TendenciaLineal(const std::vector<FilaValor>& rows, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r)
{
    // The y sums are taken about the first value, so that values far from 0
    // keep their digits in Syy and Sxy; the subgroup numbers start near 0.
    double k = 0, x = 0, sx = 0, sy = 0, sxy = 0, sx2 = 0, sy2 = 0, shift = 0;
    std::size_t i = 0;
    while (i < rows.size() && rows[i].N != from) ++i;
    for (; i < rows.size(); ++i) {
        const FilaValor& row = rows[i];
        if (row.valor) {
            if (k == 0) shift = *row.valor;
            const double y = *row.valor - shift;
            ++k;
            // The subgroup number grows on the first value of each subgroup.
            if (n <= 1 || std::fmod(k, n) == 1) ++x;
            sx += x;
            sy += y;
            sxy += x * y;
            sx2 += x * x;
            sy2 += y * y;
        }
        if (row.N == to) break;
    }
    const double sxx = sx2 - DivSegura(sx * sx, k);
    const double sxyc = sxy - DivSegura(sx * sy, k);
    const double syy = sy2 - DivSegura(sy * sy, k);
    slope = DivSegura(sxyc, sxx);
    intercept = (k > 0 ? shift + sy / k : 0) - slope * DivSegura(sx, k);
    const double product = sxx * syy;
    r = DivSegura(sxyc, product > 0 ? std::sqrt(product) : 0);
}

AcumuladorCapacidad::AcumuladorCapacidad(int n) : n_(n < 1 ? 1 : n) {}

void AcumuladorCapacidad::add(double v)
{
    // The sums are taken about the first value: about 0, the square sums of
    // values far from 0 (100000 +- 1) cancel away the digits of the spread.
    if (count_ == 0) shift_ = v;
    ++count_;
    if (v < min_) min_ = v;
    if (v > max_) max_ = v;
    const double d = v - shift_;
    sum_ += d;
    sum2_ += d * d;
    if (n_ == 1) {
        if (count_ > 1) {
            rangeSum_ += std::fabs(previous_ - v);
            ++ranges_;
        }
        previous_ = v;
        return;
    }
    if (v < groupMin_) groupMin_ = v;
    if (v > groupMax_) groupMax_ = v;
    // A subgroup closes on every n-th value. The count of values in the
    // open subgroup is kept apart: the remainder of the double count would
    // cost more than the rest of the sums together.
    if (++inGroup_ == n_) {
        rangeSum_ += groupMax_ - groupMin_;
        ++ranges_;
        inGroup_ = 0;
        groupMin_ = 1E39;
        groupMax_ = -1E39;
    }
}

void AcumuladorCapacidad::add(const double* values, const bool* present, std::size_t n)
{
    // In this file the one-value add is inlined into the loop, as it is
    // for the arrays of IndicesCapacidad.
    for (std::size_t i = 0; i < n; ++i)
        if (present[i]) add(values[i]);
}

void IndicesDeSigma(const QString& sides, double upper, double lower, double mean, double sigma,
                    double& potential, double& centred, double& zU, double& zL)
{
    zU = DivSegura(upper - mean, sigma);
    zL = DivSegura(mean - lower, sigma);
    if (sides == QLatin1String("B")) {
        potential = DivSegura(upper - lower, 6 * sigma);
        centred = (std::fabs(zU) <= std::fabs(zL) ? zU : zL) / 3;
    } else if (sides == QLatin1String("S")) {
        zL = 0;
        potential = 0;
        centred = zU / 3;
    } else if (sides == QLatin1String("I")) {
        zU = 0;
        potential = 0;
        centred = zL / 3;
    } else {
        zU = zL = 0;
    }
}

void AcumuladorCapacidad::finish(const QString& sides, double upper, double nominal, double lower,
                                 IndicesCap& out) const
{
    out.count = count_;
    out.min = min_;
    out.max = max_;
    out.mean = count_ > 0 ? shift_ + sum_ / count_ : 0;
    const double vN = DivSegura(sum2_ - DivSegura(sum_ * sum_, count_), count_);
    out.sdN = vN > 0 ? std::sqrt(vN) : 0;
    out.sdN1 = DesviacionDesplazada(count_, sum_, sum2_);
    out.meanRange = DivSegura(rangeSum_, ranges_);
    out.sdR = DivSegura(out.meanRange, Stat_d2f(static_cast<qint16>(n_ > 32767 ? 32767 : n_)));
    const double off = out.mean - nominal;
    out.sdT = std::sqrt(out.sdR * out.sdR + off * off);
    double zU = 0, zL = 0;
    IndicesDeSigma(sides, upper, lower, out.mean, out.sdN1, out.Pp, out.Ppk, zU, zL);
    IndicesDeSigma(sides, upper, lower, out.mean, out.sdR, out.Cp, out.Cpk, zU, zL);
    IndicesDeSigma(sides, upper, lower, out.mean, out.sdT, out.Cpm, out.Cpmk, zU, zL);
    // The fractions out of specification follow the sigma about the nominal.
    AreasNormal(zL, zU, out.inside, out.below, out.above);
}

void IndicesCapacidad(const std::vector<std::optional<double>>& values, const QString& sides,
                      double upper, double nominal, double lower, int n, IndicesCap& out)
{
    AcumuladorCapacidad acc(n);
    for (const auto& v : values)
        if (v) acc.add(*v);
    acc.finish(sides, upper, nominal, lower, out);
}

void PolyRegres2(const std::vector<double>& x, const std::vector<double>& y, double& a0,
                 double& a1, double& a2)
{
    const std::size_t n = x.empty() ? 0 : x.size() - 1;
    if (n == 0) {
        PolyRegres2(nullptr, nullptr, 0, a0, a1, a2);
        return;
    }
    if (y.size() >= x.size()) {
        PolyRegres2(x.data() + 1, y.data() + 1, n, a0, a1, a2);
        return;
    }
    // A shorter y reads as 0 past its end.
    std::vector<double> yy(x.size(), 0.0);
    std::copy(y.begin(), y.end(), yy.begin());
    PolyRegres2(x.data() + 1, yy.data() + 1, n, a0, a1, a2);
}

void PolyRegres2(const double* x, const double* y, std::size_t n, double& a0, double& a1, double& a2)
{
    // The sums of raw powers of x lose every digit of the fit when x lies
    // far from 0 compared with its spread (x about 50 +- 0.5), so the
    // equations are formed in u = (x - centre) / spread, which spans -1 to 1,
    // and the coefficients are carried back to x afterwards.
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || x[i] < lo) lo = x[i];
        if (i == 0 || x[i] > hi) hi = x[i];
    }
    const double centre = lo + (hi - lo) / 2;
    const double spread = (hi - lo) / 2;
    if (n < 3 || !(spread > 0)) {
        a0 = a1 = a2 = 3E-33;
        return;
    }
    SumasParabola s;
    s.n = double(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ui = (x[i] - centre) / spread;
        const double yi = y[i];
        const double u2 = ui * ui;
        s.s1 += ui;
        s.s2 += u2;
        s.s3 += u2 * ui;
        s.s4 += u2 * u2;
        s.t0 += yi;
        s.t1 += ui * yi;
        s.t2 += u2 * yi;
    }
    double b[3];
    if (!ResuelveParabola(s, b)) {
        a0 = a1 = a2 = 3E-33;
        return;
    }
    ParabolaEnX(b, centre, spread, a0, a1, a2);
}

bool ResuelveParabola(const SumasParabola& s, double b[3])
{
    if (s.n < 3)
        return false;
    const double m[3][3] = {{s.n, s.s1, s.s2}, {s.s1, s.s2, s.s3}, {s.s2, s.s3, s.s4}};
    const double t[3] = {s.t0, s.t1, s.t2};
    // Cofactors; the inverse is their transpose (the adjugate) over the
    // determinant.
    double c[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, k0 = (j + 1) % 3, k1 = (j + 2) % 3;
            c[i][j] = m[r0][k0] * m[r1][k1] - m[r0][k1] * m[r1][k0];
        }
    }
    const double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    // In u the system is well scaled, so a determinant that is only
    // rounding noise means x takes fewer than three distinct values.
    double scale = 0;
    for (int j = 0; j < 3; ++j)
        scale += std::fabs(m[0][j]) * (std::fabs(m[1][(j + 1) % 3] * m[2][(j + 2) % 3])
                                       + std::fabs(m[1][(j + 2) % 3] * m[2][(j + 1) % 3]));
    if (det == 0 || std::fabs(det) <= 1e-12 * scale)
        return false;
    for (int i = 0; i < 3; ++i) b[i] = (c[0][i] * t[0] + c[1][i] * t[1] + c[2][i] * t[2]) / det;
    return true;
}

void ParabolaEnX(const double b[3], double centre, double spread, double& a0, double& a1, double& a2)
{
    // y = b0 + b1 u + b2 u^2 with u = (x - centre) / spread.
    const double q1 = b[1] / spread, q2 = b[2] / (spread * spread);
    a2 = q2;
    a1 = q1 - 2 * q2 * centre;
    a0 = b[0] - q1 * centre + q2 * centre * centre;
}

namespace {
int lastSortDepth = 0;
}

void OrdenaRapido(std::vector<double>& values, qint64 low, qint64 high)
{
    lastSortDepth = 0;
    if (values.empty()) return;
    if (low < 0) low = 0;
    if (high >= static_cast<qint64>(values.size())) high = static_cast<qint64>(values.size()) - 1;
    if (high <= low) return;
    // The smaller part is always sorted first and the larger one waits, so
    // at most log2(n) ranges are ever pending. A range split too often
    // without shrinking enough (inputs that defeat the pivot choice) is
    // finished by heapsort, so the time stays n log n as well.
    struct Range { qint64 low, high; int budget; };
    std::array<Range, 64> pending;
    int depth = 0;
    int budget = 2 * static_cast<int>(std::log2(double(high - low + 1))) + 2;
    double* a = values.data();
    for (;;) {
        while (high - low > 16) {
            if (budget-- <= 0) {
                std::make_heap(a + low, a + high + 1);
                std::sort_heap(a + low, a + high + 1);
                low = high;
                break;
            }
            // The median of the first, middle and last values.
            double x = a[low], y = a[low + (high - low) / 2], z = a[high];
            if (x > y) std::swap(x, y);
            if (y > z) y = z;
            const double pivot = x > y ? x : y;
            qint64 i = low, j = high;
            while (i <= j) {
                while (a[i] < pivot) ++i;
                while (a[j] > pivot) --j;
                if (i <= j) {
                    std::swap(a[i], a[j]);
                    ++i;
                    --j;
                }
            }
            // Left part [low, j], right part [i, high].
            if (j - low < high - i) {
                if (i < high) pending[depth++] = {i, high, budget};
                high = j;
            } else {
                if (low < j) pending[depth++] = {low, j, budget};
                low = i;
            }
            if (depth > lastSortDepth) lastSortDepth = depth;
        }
        // Short ranges: straight insertion.
        for (qint64 k = low + 1; k <= high; ++k) {
            const double v = a[k];
            qint64 m = k - 1;
            while (m >= low && a[m] > v) {
                a[m + 1] = a[m];
                --m;
            }
            a[m + 1] = v;
        }
        if (depth == 0) break;
        --depth;
        low = pending[depth].low;
        high = pending[depth].high;
        budget = pending[depth].budget;
    }
}

int ProfundidadOrdenaRapido()
{
    return lastSortDepth;
}

namespace {

// A field's value as a number: stored numbers as they are, texts through
// the system's own reading of captured values.
std::optional<double> NumberOf(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return TextoANumero(v.toString());
    return v.toDouble();  // Qt form: a number the database stored as a number, no text involved
}

QString TextOf(const QVariant& v)
{
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::CStr(v.toDouble());  // Qt form: a stored number, formatted by the runtime layer
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return vb::CStr(v.toLongLong());
    case QMetaType::Bool:
        return vb::CStr(v.toBool());
    default:
        return v.toString();  // Qt form: texts as stored; the layer keeps dates as text
    }
}

void ReportDbError(const char* procedure, const LayerError& e)
{
    ReportError(QStringLiteral("Stat. %1.").arg(QLatin1String(procedure)), ToErrorInfo(e));
}

} // namespace

void CuentaAtributos(db::Recordset& rows, const QString& field, double& count, double& accepted,
                     double& rejected)
{
    count = accepted = rejected = 0;
    try {
        if (rows.Eof() && rows.Bof()) return;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const QVariant v = rows.value(field);
            if (v.isNull()) continue;
            ++count;
            const QString text = TextOf(v);
            if (text.startsWith(QLatin1Char('A'))) ++accepted;
            else if (text.startsWith(QLatin1Char('R'))) ++rejected;
        }
    } catch (const LayerError& e) {
        ReportDbError("CuentaAtributos", e);
    }
}

void TendenciaLineal(db::Recordset& rows, const QString& field, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r)
{
    std::vector<FilaValor> values;
    try {
        if (!(rows.Eof() && rows.Bof())) {
            bool started = false;
            for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
                const auto nRow = NumberOf(rows.value(QStringLiteral("N")));
                const qint32 N = nRow ? EnteroLargo(*nRow) : 0;
                if (!started && N != from) continue;
                started = true;
                values.push_back({N, NumberOf(rows.value(field))});
                if (N == to) break;
            }
        }
    } catch (const LayerError& e) {
        ReportDbError("TendenciaLineal", e);
    }
    TendenciaLineal(values, from, to, n, slope, intercept, r);
}

void IndicesCapacidad(db::Recordset& rows, const QString& field, const QString& sides, double upper,
                      double nominal, double lower, int n, IndicesCap& out)
{
    AcumuladorCapacidad acc(n);
    try {
        if (!(rows.Eof() && rows.Bof())) {
            const db::Field f = rows.field(field);
            for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
                if (const auto v = NumberOf(f.Value())) acc.add(*v);
        }
    } catch (const LayerError& e) {
        ReportDbError("IndicesCapacidad", e);
    }
    acc.finish(sides, upper, nominal, lower, out);
}

void IndicesCapacidad(db::Recordset& rows, const std::vector<CampoCapacidad>& campos, std::vector<IndicesCap>& out)
{
    std::vector<AcumuladorCapacidad> acc;
    acc.reserve(campos.size());
    for (const CampoCapacidad& c : campos)
        acc.emplace_back(c.n);
    try {
        if (!(rows.Eof() && rows.Bof()) && !campos.empty()) {
            // A field the rows lack is said and gives what its own call
            // gives, as the others are walked.
            std::vector<std::pair<std::size_t, db::Field>> f;
            for (std::size_t i = 0; i < campos.size(); ++i) {
                try {
                    f.emplace_back(i, rows.field(campos[i].field));
                } catch (const LayerError& e) {
                    ReportDbError("IndicesCapacidad", e);
                }
            }
            if (!f.empty())
                for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
                    for (const auto& [i, campo] : f)
                        if (const auto v = NumberOf(campo.Value())) acc[i].add(*v);
        }
    } catch (const LayerError& e) {
        ReportDbError("IndicesCapacidad", e);
    }
    out.assign(campos.size(), IndicesCap());
    for (std::size_t i = 0; i < campos.size(); ++i)
        acc[i].finish(campos[i].sides, campos[i].upper, campos[i].nominal, campos[i].lower, out[i]);
}

QString ValorConsulta(const db::Conexion& connection, const QString& query, const QString& field)
{
    try {
        db::Recordset rs;
        rs.Open(query, connection, db::CursorType::Keyset, db::LockType::Optimistic);
        if (rs.Eof()) return field + QLatin1Char('?');
        return TextOf(rs.value(field));
    } catch (const LayerError& e) {
        ReportDbError("ValorConsulta", e);
    }
    return field + QLatin1Char('?');
}

QString ValorConsulta(const QString& query, const QString& field)
{
    return ValorConsulta(Globales().ConConfig, query, field);
}

} // namespace vt
