/*
 * Computes the statistics, class counts and capability figures of a histogram in one pass over the
 * values, which may arrive in blocks of any size. AcumuladorHistograma feeds each stretch to
 * SumasCarriles for power sums and limit counts, to its own subgroup ranges and, once classes are
 * set, to ContadorClases. Sums are kept in four lanes chosen by position, so that the vector loops
 * and the one-value paths add the same numbers in the same order. CalculaCapacidad then reads the
 * finished accumulator, and ClasesYEscala, CuentaClases and FilasFrecuencia turn the result into
 * classes, counts and table rows.
 */
#include "analysis/Histograma.h"

#include "core/stats/ConstantesCartas.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vt {

namespace {

// A block of the vector class pass.
constexpr size_t kBloqueClases = 256;

// Four doubles, four 32-bit integers, or four 64-bit truth values (all
// bits set for true), written as vectors: AVX2, where the processor has it,
// works each in one instruction, the default build in two halves.
typedef double V4 __attribute__((vector_size(32)));
typedef long long V4i __attribute__((vector_size(32)));
typedef int V4e __attribute__((vector_size(16)));
#if defined(__clang__)
#define VT_CLASES_VECTORIALES
#else
// Two copies of the function are built and the processor decides which one runs. The templates
// with the loops are always_inline so that they are compiled inside each copy and use its
// instructions.
#define VT_CLASES_VECTORIALES __attribute__((target_clones("avx2", "default")))
#endif

// One full block classed in pairs: out[k] is the cell of values 2k and
// 2k + 1 of the block, ordered (value i, value i + 4) within each eight,
// which counts the same. Each value as ClaseRapida classes it by the
// product; true when one lies near halfway (|u - r| is at most 1/2, so
// being near halfway is being near 1/2 from its class centre).
VT_CLASES_VECTORIALES bool BloquePares(double centre, double inversa, double g, double m, const double* x,
                                       unsigned* out)
{
    const V4 centro = V4{} + centre, inverso = V4{} + inversa, extremo = V4{} + g, menosExtremo = V4{} - g;
    const V4 redondeo = V4{} + ClaseRapida::kRedondeo, casiMedio = V4{} + (0.5 - 1E-6), clases = V4{} + m;
    const V4i sinSigno = V4i{} + 0x7fffffffffffffffLL;
    V4i cerca{};
    // The class of four values as a number, as ClaseRapida::acota bounds it.
    const auto clase = [&](const double* p, V4& r) {
        // Copied in by memcpy because the values need not lie on a 32-byte boundary.
        V4 v;
        std::memcpy(&v, p, sizeof v);
        V4 t = (v - centro) * inverso;
        t = t < extremo ? t : extremo;
        t = t < menosExtremo ? menosExtremo : t;
        const V4 u = t + extremo;
        // Adding and then subtracting the large constant leaves u rounded to a whole number. The
        // two steps must stay separate and in this order: an optimisation that cancels them would
        // leave u unrounded.
        r = (u + redondeo) - redondeo;
        // Clearing the sign bit gives |u - r|. The comparison sets all bits of a lane for true,
        // and the results are gathered over the whole block, so the loop has no branch and one
        // test at the end is enough.
        cerca |= (V4)((V4i)(u - r) & sinSigno) > casiMedio;
    };
    for (size_t i = 0; i < kBloqueClases; i += 8) {
        V4 primera, segunda;
        clase(x + i, primera);
        clase(x + i + 4, segunda);
        // With 10 classes, a pair in classes 3 and 7 gives cell 37. The first class counts the
        // rows, the order in which vacia takes the cells apart again.
        const V4e celda = __builtin_convertvector(primera * clases + segunda, V4e);
        std::memcpy(out + i / 2, &celda, sizeof celda);
    }
    return (cerca[0] | cerca[1] | cerca[2] | cerca[3]) != 0;
}

// CuerpoCarriles loads and stores a whole row of lanes as one V4, so another lane count would put
// values in the wrong lanes or reach past the arrays.
static_assert(SumasCarriles::kCarriles == 4, "one vector holds one value of each lane");

// The lanes of values[0..count) (count a multiple of 4; with `Moviles`,
// values[-1] is the value before), each lane as SumasCarriles::paso sums
// it.
template <int Orden, bool Moviles, int Mayores, int Menores>
[[gnu::always_inline]] inline void CuerpoCarriles(const double* values, size_t count, double shift,
                                                  const double* mayor, const double* menor,
                                                  double (&s)[4][4], double (&rangos)[4], qint64* mayores,
                                                  qint64* menores)
{
    // The running sums are taken up from s and rangos and put back at the end, so a pass may
    // continue one begun value by value.
    V4 suma[Orden], rango;
    for (int k = 0; k < Orden; ++k) std::memcpy(&suma[k], s[k], sizeof(V4));
    std::memcpy(&rango, rangos, sizeof(V4));
    // The counts in registers of their own: an array of them would live in
    // memory.
    const auto umbral = [](const double* u, int k, int hay) { return k < hay ? u[k] : 0.0; };
    // A threshold that is not in use reads as 0 instead of past the end of a shorter array; the
    // matching comparison below is compiled out, so that 0 takes no part.
    const V4 mayor0 = V4{} + umbral(mayor, 0, Mayores), mayor1 = V4{} + umbral(mayor, 1, Mayores),
             mayor2 = V4{} + umbral(mayor, 2, Mayores);
    const V4 menor0 = V4{} + umbral(menor, 0, Menores), menor1 = V4{} + umbral(menor, 1, Menores),
             menor2 = V4{} + umbral(menor, 2, Menores);
    V4i masA{}, masB{}, masC{}, menosA{}, menosB{}, menosC{};
    const V4 desplazamiento = V4{} + shift;
    const V4i sinSigno = V4i{} + 0x7fffffffffffffffLL;
    for (size_t i = 0; i < count; i += 4) {
        V4 x;
        std::memcpy(&x, values + i, sizeof x);
        const V4 d = x - desplazamiento, d2 = d * d;
        suma[0] += d;
        suma[1] += d2;
        if constexpr (Orden == 4) {
            suma[2] += d2 * d;
            suma[3] += d2 * d2;
        }
        if constexpr (Moviles) {
            V4 antes;
            // The same row moved back by one value, so each lane subtracts its value from the one
            // before it. At i = 0 this reads values[-1], which the caller must own.
            std::memcpy(&antes, values + i - 1, sizeof antes);
            rango += (V4)((V4i)(antes - x) & sinSigno);
        }
        // A true comparison is -1 in each lane, so subtracting it adds one to the count.
        if constexpr (Mayores > 0) masA -= x > mayor0;
        if constexpr (Mayores > 1) masB -= x > mayor1;
        if constexpr (Mayores > 2) masC -= x > mayor2;
        if constexpr (Menores > 0) menosA -= x < menor0;
        if constexpr (Menores > 1) menosB -= x < menor1;
        if constexpr (Menores > 2) menosC -= x < menor2;
    }
    for (int k = 0; k < Orden; ++k) std::memcpy(s[k], &suma[k], sizeof(V4));
    std::memcpy(rangos, &rango, sizeof(V4));
    const V4i mas[3] = {masA, masB, masC}, menos[3] = {menosA, menosB, menosC};
    for (int k = 0; k < Mayores; ++k) mayores[k] += mas[k][0] + mas[k][1] + mas[k][2] + mas[k][3];
    for (int k = 0; k < Menores; ++k) menores[k] += menos[k][0] + menos[k][1] + menos[k][2] + menos[k][3];
}

// The kinds of pass there are: the histogram's (four powers, one limit
// each side, moving ranges or not) and the net content's (two powers,
// three lines on one side). False for any other.
VT_CLASES_VECTORIALES bool BloqueCarriles(int orden, bool moviles, int mayores, int menores, const double* values,
                                          size_t count, double shift, const double* mayor, const double* menor,
                                          double (&s)[4][4], double (&rangos)[4], qint64* cuentaMayor,
                                          qint64* cuentaMenor)
{
    // Each combination is its own instance, so the choices are made once here and not inside the
    // loop.
    if (orden == 4 && mayores == 1 && menores == 1) {
        if (moviles)
            CuerpoCarriles<4, true, 1, 1>(values, count, shift, mayor, menor, s, rangos, cuentaMayor, cuentaMenor);
        else
            CuerpoCarriles<4, false, 1, 1>(values, count, shift, mayor, menor, s, rangos, cuentaMayor, cuentaMenor);
    } else if (orden == 2 && !moviles && mayores == 3 && menores == 0) {
        CuerpoCarriles<2, false, 3, 0>(values, count, shift, mayor, menor, s, rangos, cuentaMayor, cuentaMenor);
    } else if (orden == 2 && !moviles && mayores == 0 && menores == 3) {
        CuerpoCarriles<2, false, 0, 3>(values, count, shift, mayor, menor, s, rangos, cuentaMayor, cuentaMenor);
    } else {
        // Nothing has been summed at this point, so the caller can still take every value one by
        // one.
        return false;
    }
    return true;
}

// The ranges of the subgroups of N values in values[0..count) (count a
// multiple of 4 N), four subgroups side by side, subgroup k of each four
// to lane k, each range as the one-value path takes it.
template <int N>
[[gnu::always_inline]] inline void CuatroSubgrupos(const double* values, size_t count, double (&rangos)[4])
{
    V4 suma;
    std::memcpy(&suma, rangos, sizeof suma);
    for (size_t i = 0; i < count; i += 4 * N) {
        // The same starting ends as add1Rango gives a new subgroup.
        V4 lo = V4{} + 1E38, hi = V4{} - 1E38;
        for (int k = 0; k < N; ++k) {
            const double* p = values + i + k;
            // For N = 2 the first row is values 0, 2, 4 and 6 and the second 1, 3, 5 and 7: each
            // lane sees one subgroup in its own order.
            const V4 x = {p[0], p[N], p[2 * N], p[3 * N]};
            lo = x < lo ? x : lo;   // std::min(lo, x)
            hi = hi < x ? x : hi;   // std::max(hi, x)
        }
        // Lane k receives the subgroup whose number leaves remainder k by four, provided the first
        // one here has a number divisible by four. rangosSubgrupos sees to that.
        suma += hi - lo;
    }
    std::memcpy(rangos, &suma, sizeof suma);
}

// The same for the usual subgroup sizes; false for others.
VT_CLASES_VECTORIALES bool RangosCuatro(int n, const double* values, size_t count, double (&rangos)[4])
{
    switch (n) {
    case 2: CuatroSubgrupos<2>(values, count, rangos); return true;
    case 3: CuatroSubgrupos<3>(values, count, rangos); return true;
    case 4: CuatroSubgrupos<4>(values, count, rangos); return true;
    case 5: CuatroSubgrupos<5>(values, count, rangos); return true;
    case 6: CuatroSubgrupos<6>(values, count, rangos); return true;
    case 7: CuatroSubgrupos<7>(values, count, rangos); return true;
    case 8: CuatroSubgrupos<8>(values, count, rangos); return true;
    case 9: CuatroSubgrupos<9>(values, count, rangos); return true;
    case 10: CuatroSubgrupos<10>(values, count, rangos); return true;
    // For another size nothing is added and rangosSubgrupos works value by value.
    default: return false;
    }
}

// Sorts values[1..count] ascending. From a few thousand values on, by
// their bits, eleven at a time from the lowest (a double's bits, with the
// sign bit turned over for positive values and every bit for negative ones,
// order as the values do), skipping the digits every value shares; fewer
// values by comparison.
void OrdenaGuardados(std::vector<double>& values, qint64 count)
{
    if (count < 1024) {
        if (count > 0) OrdenaRapido(values, 1, count);
        return;
    }
    // Six digits of eleven bits cover 66 bits, so the last one holds just the top nine of the 64,
    // sign included.
    constexpr int kBitsDigito = 11, kDigitos = 6;
    constexpr size_t kCubos = size_t(1) << kBitsDigito;
    constexpr quint64 kSigno = quint64(1) << 63;
    const size_t n = size_t(count);
    std::vector<quint64> claves(n), otras(n);
    std::vector<quint32> cuentas(kDigitos * kCubos, 0);
    for (size_t i = 0; i < n; ++i) {
        const quint64 bits = std::bit_cast<quint64>(values[i + 1]);
        // Negative values get a clear top bit and positive ones a set one, so negatives come
        // first. Turning every bit of a negative value also reverses their order, as a larger
        // magnitude must come earlier. -0.0 lands directly before +0.0.
        const quint64 clave = bits & kSigno ? ~bits : bits | kSigno;
        claves[i] = clave;
        // All six digit counts come from this one pass: sorting by a digit moves the keys but does
        // not change how often each digit value occurs.
        for (int d = 0; d < kDigitos; ++d) ++cuentas[size_t(d) * kCubos + ((clave >> (d * kBitsDigito)) & (kCubos - 1))];
    }
    for (int d = 0; d < kDigitos; ++d) {
        quint32* cuenta = cuentas.data() + size_t(d) * kCubos;
        const quint64 primero = (claves[0] >> (d * kBitsDigito)) & (kCubos - 1);
        // When one key's digit accounts for all n keys, the pass would leave the order as it is.
        if (cuenta[primero] == n) continue;
        quint32 desde = 0;
        for (size_t c = 0; c < kCubos; ++c) {
            const quint32 k = cuenta[c];
            // Each count becomes the first position of its digit value: counts 3, 0, 2 turn into
            // 0, 3, 3.
            cuenta[c] = desde;
            desde += k;
        }
        // Keys are taken in ascending i and placed in ascending positions, so keys with equal
        // digits keep the order of the lower digits. Without that the earlier passes would be
        // lost.
        for (size_t i = 0; i < n; ++i) otras[cuenta[(claves[i] >> (d * kBitsDigito)) & (kCubos - 1)]++] = claves[i];
        claves.swap(otras);
    }
    for (size_t i = 0; i < n; ++i) {
        const quint64 clave = claves[i];
        // Undoes the key: a set top bit marks a value that was positive.
        values[i + 1] = std::bit_cast<double>(clave & kSigno ? clave & ~kSigno : ~clave);
    }
}

// Adds the lanes up, the same way whatever the values.
double JuntaCarriles(const double (&lane)[4])
{
    // Floating-point addition depends on its order, so one fixed pairing keeps results repeatable.
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

} // namespace

SumasCarriles::SumasCarriles(int orden, bool moviles, std::vector<double> mayores, std::vector<double> menores)
    : orden_(orden == 2 ? 2 : 4), moviles_(moviles), umbralMayor_(std::move(mayores)), umbralMenor_(std::move(menores))
{
    // At most three thresholds a side are kept, the number of counters CuerpoCarriles has; further
    // ones are dropped.
    umbralMayor_.resize(std::min<size_t>(umbralMayor_.size(), 3));
    umbralMenor_.resize(std::min<size_t>(umbralMenor_.size(), 3));
}

void SumasCarriles::paso(double x)
{
    // The first value becomes the origin of all sums. The differences stay small beside the
    // values, so their powers lose fewer digits. For 100, 102, 101 the sums are 3 and 5, and the
    // mean is 100 + 3 / 3 = 101.
    if (count_ == 0) shift_ = x;
    const int lane = int(count_ % kCarriles);
    const double d = x - shift_, d2 = d * d;
    s_[0][lane] += d;
    s_[1][lane] += d2;
    if (orden_ == 4) {
        s_[2][lane] += d2 * d;
        s_[3][lane] += d2 * d2;
    }
    // The first value has no predecessor and gives no range. A range goes to the lane of the later
    // of its two values, as in the vector loop.
    if (moviles_ && count_ > 0) rangos_[lane] += std::fabs(previo_ - x);
    previo_ = x;
    // Both comparisons are strict, so a value equal to a limit counts on neither side.
    for (size_t k = 0; k < umbralMayor_.size(); ++k) mayores_[k] += x > umbralMayor_[k];
    for (size_t k = 0; k < umbralMenor_.size(); ++k) menores_[k] += x < umbralMenor_[k];
    ++count_;
}

void SumasCarriles::add(const double* values, size_t count)
{
    // Works in three parts: single values until the shift is set and the count is a multiple of
    // four, whole rows by vector, and the remainder one by one. The position in the whole series
    // picks the lane, so the way the series is cut into blocks does not alter the sums.
    size_t i = 0;
    // One value at a time up to the start of a lane row; the moving ranges
    // also need the value before the block among `values`.
    for (; i < count && (count_ == 0 || count_ % kCarriles != 0 || (moviles_ && i == 0)); ++i) paso(values[i]);
    const size_t cuerpo = (count - i) / kCarriles * kCarriles;
    if (cuerpo > 0 && BloqueCarriles(orden_, moviles_, int(umbralMayor_.size()), int(umbralMenor_.size()), values + i,
                                     cuerpo, shift_, umbralMayor_.data(), umbralMenor_.data(), s_, rangos_, mayores_,
                                     menores_)) {
        count_ += qint64(cuerpo);
        i += cuerpo;
        // The next single value, or the first of the next block, needs this for its moving range.
        previo_ = values[i - 1];
    }
    for (; i < count; ++i) paso(values[i]);
}

double SumasCarriles::suma(int potencia) const
{
    // A power above the order kept gives 0, such as the third when the order is 2.
    return potencia >= 1 && potencia <= orden_ ? JuntaCarriles(s_[potencia - 1]) : 0;
}

double SumasCarriles::rangos() const
{
    return JuntaCarriles(rangos_);
}

ContadorClases::ContadorClases(const ClasesHisto& classes)
    : clase_(classes), m_(size_t(std::max(classes.classes(), 0))), contados_(m_, 0)
{
    // Pair tables grow with the square of the class count. At 32 classes the four hold 4096 cells;
    // above that pares_ stays empty and add counts each value singly.
    if (m_ <= 32) pares_.assign(4 * m_ * m_, 0);
}

void ContadorClases::add(const double* values, size_t count)
{
    if (m_ == 0) return;
    size_t i = 0;
    if (!pares_.empty()) {
        unsigned celdas[kBloqueClases / 2];
        const double m = double(m_);
        for (; i + kBloqueClases <= count; i += kBloqueClases) {
            // One value near halfway is enough to count the whole block again with clase_, which
            // decides such cases. This happens before any cell is raised, so no value is counted
            // twice.
            if (BloquePares(clase_.centre, clase_.inversa, clase_.g, m, values + i, celdas)) {
                for (size_t j = i; j < i + kBloqueClases; ++j) ++contados_[std::min(clase_(values[j]), m_ - 1)];
                continue;
            }
            // Four tables in turn, so that an increment of a cell seldom
            // waits on the one before.
            const size_t mm = m_ * m_;
            quint32* tabla = pares_.data();
            for (size_t k = 0; k < kBloqueClases / 2; k += 4) {
                ++tabla[celdas[k]];
                ++tabla[mm + celdas[k + 1]];
                ++tabla[2 * mm + celdas[k + 2]];
                ++tabla[3 * mm + celdas[k + 3]];
            }
            // The cells are 32 bits wide.
            if ((sinVaciar_ += kBloqueClases) >= (quint64(1) << 31)) vacia();
        }
    }
    // The incomplete block at the end, or all values when there are no pair tables.
    for (; i < count; ++i) ++contados_[std::min(clase_(values[i]), m_ - 1)];
}

void ContadorClases::vacia()
{
    // Each cell stands for pairs, so its count goes to both classes: 5 in cell 37 of 10 classes
    // adds 5 to class 3 and 5 to class 7. A cell with a equal to b adds twice to the same class,
    // once for each value of the pair. The tables are then cleared, so nothing is added again next
    // time.
    for (size_t a = 0; a < m_; ++a)
        for (size_t b = 0; b < m_; ++b) {
            const size_t mm = m_ * m_, celda = a * m_ + b;
            const qint64 k = qint64(pares_[celda]) + pares_[mm + celda] + pares_[2 * mm + celda] + pares_[3 * mm + celda];
            contados_[a] += k;
            contados_[b] += k;
        }
    std::fill(pares_.begin(), pares_.end(), 0);
    sinVaciar_ = 0;
}

std::vector<double> ContadorClases::counts() const
{
    // Emptying the tables changes the counter, so it is done on a copy and this one can go on
    // counting.
    ContadorClases todo = *this;
    if (!todo.pares_.empty()) todo.vacia();
    return std::vector<double>(todo.contados_.begin(), todo.contados_.end());
}

AcumuladorHistograma::AcumuladorHistograma(int n, double lower, double upper)
    : n_(std::max(n, 1)), sumas_(4, n_ == 1, {upper}, {lower})
{
}

void AcumuladorHistograma::add(double x)
{
    add(&x, 1);
}

void AcumuladorHistograma::rangosSubgrupos(const double* values, size_t count)
{
    // The subgroup left open; whole subgroups, four side by side from a
    // subgroup number that is a multiple of four on; the start of the next.
    // Each subgroup's range goes to lane (its number mod 4), as value by
    // value.
    const size_t n = size_t(n_);
    size_t i = 0;
    // Closes the subgroup a previous block left unfinished.
    for (; i < count && inGroup_ != 0; ++i) add1Rango(values[i]);
    // With n 5 and 6 subgroups done, two more are taken singly, so that the vector part starts at
    // subgroup 8 and its lane 0.
    while (i + n <= count && subgroups_ % 4 != 0)
        for (size_t k = 0; k < n; ++k) add1Rango(values[i++]);
    // With 47 values left and n 5 this is 40, two rounds of four subgroups; the other 7 values go
    // one by one.
    const size_t cuatro = (count - i) / (4 * n) * (4 * n);
    if (cuatro > 0 && RangosCuatro(n_, values + i, cuatro, ranges_)) {
        subgroups_ += qint64(cuatro / n);
        i += cuatro;
    }
    for (; i < count; ++i) add1Rango(values[i]);
}

void AcumuladorHistograma::add1Rango(double x)
{
    groupMin_ = std::min(groupMin_, x);
    groupMax_ = std::max(groupMax_, x);
    // A range is added when its subgroup is full, so an incomplete one at the end of the data
    // stays out of the mean range.
    if (++inGroup_ == n_) {
        inGroup_ = 0;
        ranges_[subgroups_ % 4] += groupMax_ - groupMin_;
        ++subgroups_;
        groupMin_ = 1E38;
        groupMax_ = -1E38;
    }
}

void AcumuladorHistograma::add(const double* values, size_t count)
{
    size_t i = 0;
    // The values held, up to the one whose mean and s are kept.
    if (count_ < kValoresHisto && count > 0) {
        // The block is cut exactly at the last value held, so that the sums at that moment
        // describe the held values and no others. The mean and s must be taken here, before the
        // rest is added.
        i = std::min(count, size_t(kValoresHisto - count_));
        held_.insert(held_.end(), values, values + i);
        pasada(values, i);
        if (count_ == kValoresHisto) {
            mean8003_ = sumas_.shift() + sumas_.suma(1) / double(kValoresHisto);
            sd8003_ = DesviacionDesplazada(double(kValoresHisto), sumas_.suma(1), sumas_.suma(2));
        }
    }
    if (i < count) pasada(values + i, count - i);
}

void AcumuladorHistograma::pasada(const double* values, size_t count)
{
    // A cached stretch at a time: the sums, the subgroup ranges and the
    // class counts of each while it is still in the cache.
    constexpr size_t kTramo = 4096;
    // The cut into stretches does not affect the results, since each counter carries its own state
    // from one call to the next.
    for (size_t i = 0; i < count;) {
        const size_t tramo = std::min(kTramo, count - i);
        sumas_.add(values + i, tramo);
        if (n_ == 1)
            subgroups_ += qint64(tramo);
        else
            rangosSubgrupos(values + i, tramo);
        if (counting_) contador_.add(values + i, tramo);
        count_ += qint64(tramo);
        i += tramo;
    }
    // New values make the cached class counts out of date.
    contados_ = false;
}

void AcumuladorHistograma::countClasses(const ClasesHisto& classes)
{
    // Counting starts from this call with an empty counter. Values added earlier are not in it, so
    // the classes have to be set before the first add for the counts to cover the whole pass.
    counting_ = classes.classes() > 0;
    classes_ = classes;
    contador_ = ContadorClases(classes);
    contados_ = false;
}

const std::vector<double>* AcumuladorHistograma::classCounts(const ClasesHisto& classes) const
{
    // Counts are given out for exactly the classes that were counted; for others the caller has to
    // count again.
    if (!counting_ || !(classes == classes_)) return nullptr;
    // Built on first demand and kept until values are added or the classes change. The pointer
    // returned refers to this member, whose contents a later call may replace.
    if (!contados_) counts_ = contador_.counts();
    contados_ = true;
    return &counts_;
}

SumasMomentos AcumuladorHistograma::moments() const
{
    // All four sums are about shift, not about zero or the mean, and are of use only together with
    // it.
    SumasMomentos m;
    m.n = double(count_);
    m.shift = sumas_.shift();
    m.s1 = sumas_.suma(1);
    m.s2 = sumas_.suma(2);
    m.s3 = sumas_.suma(3);
    m.s4 = sumas_.suma(4);
    return m;
}

double AcumuladorHistograma::mean() const
{
    return count_ == 0 ? 0 : sumas_.shift() + sumas_.suma(1) / double(count_);
}

double AcumuladorHistograma::sdOverall() const
{
    return DesviacionDesplazada(double(count_), sumas_.suma(1), sumas_.suma(2));
}

double AcumuladorHistograma::meanRange() const
{
    // N single values have N - 1 moving ranges, while subgroups give one range each.
    return n_ == 1 ? DivSegura(sumas_.rangos(), double(subgroups_ - 1))
                   : DivSegura(JuntaCarriles(ranges_), double(subgroups_));
}

bool CapacidadConocida(const QString& kind)
{
    static const QStringList known = {QStringLiteral("CP"), QStringLiteral("1/CP"), QStringLiteral("PP"),
                                      QStringLiteral("1/PP"), QStringLiteral("CM"), QStringLiteral("CPM")};
    // The comparison is exact, including upper and lower case.
    return known.contains(kind);
}

bool CapacidadInversa(const QString& kind)
{
    return kind == QLatin1String("1/CP") || kind == QLatin1String("1/PP");
}

CapacidadHisto CalculaCapacidad(const AcumuladorHistograma& data, const QString& kind, double k,
                           double upper, double nominal, double lower, bool pearson,
                           std::vector<double>* sortedHeld)
{
    CapacidadHisto c;
    c.kind = kind;
    c.k = k;
    c.upper = upper;
    c.nominal = nominal;
    c.lower = lower;
    c.T = upper - lower;
    const double N = double(data.count());
    c.mean = data.mean();
    c.sdOverall = data.sdOverall();
    // The size is capped before the cast because a larger one would not fit 16 bits.
    const double within = DivSegura(data.meanRange(), Stat_d2f(static_cast<qint16>(std::min(data.n(), 32767))));
    // The kind decides which spread counts: the one from the ranges, the overall one, or for CPM
    // the one from the ranges widened by the distance of the mean from the nominal, so 3 and a
    // distance of 4 give 5. An unknown kind leaves sigma 0.
    if (kind == QLatin1String("CP") || kind == QLatin1String("1/CP"))
        c.sigma = within;
    else if (kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM"))
        c.sigma = c.sdOverall;
    else if (kind == QLatin1String("CPM"))
        c.sigma = std::sqrt(within * within + (c.mean - nominal) * (c.mean - nominal));
    else
        c.sigma = 0;

    const bool inverse = CapacidadInversa(kind);
    const double spread = 2 * k * c.sigma;
    // With practically no spread the direct indices have no usable divisor and are marked as not
    // shown. The inverse ones tend to 0 and can still be written.
    if (c.sigma < kSigmaMinima) {
        c.zU = c.zL = 99.999;
        if (inverse) {
            c.index1 = DivSegura(spread, c.T);
            c.index2 = 0;
        } else {
            c.shown1 = c.shown2 = false;
        }
    } else {
        c.zU = DivSegura(upper - c.mean, c.sigma);
        c.zL = DivSegura(c.mean - lower, c.sigma);
        // The side nearer the mean decides, with its sign kept. While lower is below upper, zL +
        // zU is positive, so a negative z is the smaller in size and a mean outside the limits
        // gives a negative index.
        const double zMin = std::fabs(c.zL) < std::fabs(c.zU) ? c.zL : c.zU;
        const double direct1 = DivSegura(c.T, spread);
        const double direct2 = DivSegura(zMin, k);
        // Limits 4 and 10, mean 8, sigma 0.5 and k 3 give zU 4 and zL 8, so the indices are 6 / 3
        // = 2 and 4 / 3 = 1.333; the inverse kinds show 0.5 and 0.75.
        c.index1 = inverse ? DivSegura(spread, c.T) : direct1;
        c.index2 = inverse ? DivSegura(1, direct2) : direct2;
        if (!CapacidadConocida(kind)) c.shown1 = c.shown2 = false;
    }
    c.naturalLower = c.mean - k * c.sigma;
    c.naturalUpper = c.mean + k * c.sigma;
    c.naturalSpread = spread;
    AreasNormal(c.zL, c.zU, c.expectedInside, c.expectedBelow, c.expectedAbove);
    const double A = double(data.above()), B = double(data.below());
    c.observedInside = DivSegura(N - A - B, N);
    c.observedBelow = DivSegura(B, N);
    c.observedAbove = DivSegura(A, N);
    c.observedOutside = DivSegura(A + B, N);
    data.moments().asimetriaCurtosis(c.skew, c.kurt);

    c.pearson = pearson;
    if (pearson) {
        // Needs the sigma chosen above as well as the skewness and kurtosis, so it has to come
        // after both.
        PercentilesPearson(c.skew, c.kurt, c.mean, c.sigma, c.Lp, c.Up, c.M);
        const double cpType = DivSegura(c.T, c.Up - c.Lp);
        // Each side is measured by its own distance from M, since a skewed curve is not equally
        // wide on both. With M 10, Up 14 and upper limit 16, CpU is 6 / 4 = 1.5.
        c.CpL = DivSegura(c.M - lower, c.M - c.Lp);
        c.CpU = DivSegura(upper - c.M, c.Up - c.M);
        const double cpkType = std::min(c.CpL, c.CpU);
        c.pearson1 = inverse ? DivSegura(1, cpType) : cpType;
        c.pearson2 = inverse ? DivSegura(1, cpkType) : cpkType;
        // Three times the index takes the place of z: a CpU of 1.5 enters the normal curve as 4.5.
        AreasNormal(3 * c.CpL, 3 * c.CpU, c.pearsonInside, c.pearsonBelow, c.pearsonAbove);
    }

    // The held values start at index 1, so element 0 is not counted.
    const qint64 heldCount = static_cast<qint64>(data.held().size()) - 1;
    // Sorted in a copy, because the accumulator is read-only here and its held values stay in
    // order of arrival.
    std::vector<double> sorted = data.held();
    OrdenaGuardados(sorted, heldCount);
    // The test sees the held values alone. Once the limit is reached it gets the mean and s of
    // those values, because the overall ones may include later values.
    if (data.count() >= kValoresHisto)
        PruebaAndersonDarling(int(heldCount), sorted, data.mean8003(), data.sd8003(), c.andersonDarling);
    else
        PruebaAndersonDarling(int(heldCount), sorted, c.mean, c.sdOverall, c.andersonDarling);
    // Handed over by move, so this must come after the test has read it.
    if (sortedHeld) *sortedHeld = std::move(sorted);
    return c;
}

QString TextoIndice(double value, bool shown)
{
    return shown ? vb::Format(value, QStringLiteral("#0.000")) : QStringLiteral("-");
}

int ClasesHisto::classOf(double x) const
{
    double t = DivSegura(x - centre, width);
    // Values off the scale go to the end classes instead of being lost. With centre 10, width 0.5
    // and g 5, 11.2 gives 2.4 + 5 and class 7, while 20 is held at 5 and gives class 10, the last.
    t = std::clamp(t, double(-g), double(g));
    return static_cast<int>(std::nearbyint(t + g));
}

ClasesHisto ClasesYEscala(int inte, bool automatic, double lo, double hi, int decimals,
                          double& scaleMin, double& scaleMax)
{
    ClasesHisto c;
    ClasesHistograma(inte, c.p, c.q);
    c.g = c.p + c.q;
    double a = 0, b = 0;
    if (automatic) {
        // In automatic mode the given ends are rounded and returned as the scale. The classes
        // reach q widths further on both sides, so axisMin and axisMax lie outside scaleMin and
        // scaleMax.
        b = vb::Round(lo, decimals);
        a = vb::Round(hi, decimals);
        scaleMin = b;
        scaleMax = a;
    } else {
        // A manual scale gives the outer ends, so the inner ones are found by going back q widths.
        // With p 4, q 1 and a scale of 0 to 10, h is 1, the inner ends are 1 and 9, the width is 1
        // and the axis is again 0 to 10.
        const double h = c.q * (scaleMax - scaleMin) / (2.0 * c.g);
        a = scaleMax - h;
        b = scaleMin + h;
    }
    c.width = DivSegura(a - b, double(c.p)) / 2;
    c.centre = (a + b) / 2;
    c.axisMin = b - c.q * c.width;
    c.axisMax = a + c.q * c.width;
    return c;
}

void ExtremosAutomaticos(const CapacidadHisto& c, double& lo, double& hi)
{
    // The scale takes in both the limits and the spread of the curve. The normal spread is three
    // sigma to each side here, whatever k the indices use.
    if (c.pearson) {
        lo = std::min(c.lower, c.Lp);
        hi = std::max(c.upper, c.Up);
    } else {
        lo = std::min(c.lower, c.mean - 3 * c.sigma);
        hi = std::max(c.upper, c.mean + 3 * c.sigma);
    }
}

std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values)
{
    ContadorClases contador(classes);
    contador.add(values.data(), values.size());
    return contador.counts();
}

std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values,
                                 const AcumuladorHistograma& pass)
{
    // Saves a second pass when the classes match those counted. The values are then not read, so
    // they must be the same ones the accumulator received.
    if (const std::vector<double>* counted = pass.classCounts(classes))
        return *counted;
    return CuentaClases(classes, values);
}

ClasesHisto ClasesPrevistas(int inte, bool automatic, double lower, double upper, int decimals,
                            double scaleMin, double scaleMax)
{
    // Works out classes before the statistics exist, with the limits as ends in automatic mode.
    // The result agrees with the final classes when the curve stays within the limits, as
    // ExtremosAutomaticos then returns those limits. The scale ends are copies, so what
    // ClasesYEscala writes to them does not reach the caller.
    return ClasesYEscala(inte, automatic, lower, upper, decimals, scaleMin, scaleMax);
}

std::vector<QStringList> FilasFrecuencia(const std::vector<double>& counts, double first,
                                         double last, const QString& format)
{
    std::vector<QStringList> rows;
    if (counts.empty()) return rows;
    const qint64 L = static_cast<qint64>(counts.size()) - 1;
    double total = 0;
    for (double f : counts) total += f;
    double cumulative = 0;
    for (qint64 i = 0; i <= L; ++i) {
        const double f = counts[static_cast<size_t>(i)];
        cumulative += f;
        // Centres are spread evenly from first to last; a single class takes first, as L = 0
        // cannot divide. Counts 2, 3, 5 from 10 to 14 give the second row centre 12, count 3, 30.0
        // percent, cumulative 5 and 50.0 percent.
        const double centre = L == 0 ? first : first + (last - first) * double(i) / double(L);
        rows.push_back({vb::Format(double(i + 1), QString()), vb::Format(centre, format), vb::Format(f, QString()),
                        vb::Format(DivSegura(f, total) * 100, QStringLiteral("0.0")),
                        vb::Format(cumulative, QString()),
                        vb::Format(DivSegura(cumulative, total) * 100, QStringLiteral("0.0"))});
    }
    return rows;
}

} // namespace vt
