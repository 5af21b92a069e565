#include "charts/CartaVariables.h"

#include "charts/Dibujo.h"
#include "charts/NotasBitacora.h"
#include "charts/Reglas.h"
#include "charts/ReglasPunto.h"
#include "core/stats/ConstantesCartas.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "core/TextoBitacora.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace vt {

// Fixed factors of the individuals chart: 3/d2(2), D4(2) and d2(2).
constexpr double kFactorIndividuos = 2.66;
constexpr double kD4Individuos = 3.267;
constexpr double kD2Individuos = 1.128;

void FilasCarta::clear()
{
    *this = FilasCarta();
}

void FilasCarta::agrega(qint32 n, double fecha, std::optional<double> v, const QString& bitacora,
                        const QVariant& turno, const QString& operador, const QVariant& escalaValor)
{
    if (ascendente_ && !N.empty() && n <= N.back()) {
        ascendente_ = false;
        indexaHash();
    }
    if (!ascendente_)
        indice_.insert(n, size());
    if (!bitacora.isEmpty())
        conBitacora.push_back(size());
    if (!v.has_value())
        ++nulos;
    N.push_back(n);
    FECHA.push_back(fecha);
    TURNO.push_back(turno);
    OPERADOR.push_back(operador);
    BITACORA.push_back(bitacora);
    valor.push_back(v.value_or(0));
    nulo.push_back(!v.has_value());
    escala.push_back(escalaValor);
}

void FilasCarta::indexaHash()
{
    indice_.clear();
    indice_.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        indice_.insert(N[size_t(i)], i);
}

void FilasCarta::indexa()
{
    ascendente_ = std::adjacent_find(N.begin(), N.end(), std::greater_equal<qint32>()) == N.end();
    indice_.clear();
    if (!ascendente_)
        indexaHash();
    conBitacora.clear();
    nulos = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!BITACORA[size_t(i)].isEmpty())
            conBitacora.push_back(i);
        nulos += nulo[size_t(i)] ? 1 : 0;
    }
}

namespace {

// Walks the rows with a note in step with a pass over the rows: `en(i)`
// says whether row i has one, for i never decreasing.
class CursorBitacora {
public:
    CursorBitacora(const FilasCarta& f, qsizetype desde)
        : p_(std::lower_bound(f.conBitacora.begin(), f.conBitacora.end(), desde)), fin_(f.conBitacora.end())
    {
    }
    bool en(qsizetype i)
    {
        while (p_ != fin_ && *p_ < i)
            ++p_;
        return p_ != fin_ && *p_ == i;
    }

private:
    std::vector<qsizetype>::const_iterator p_, fin_;
};

// The stretches of `cambios` (dates ascending, none NaN) a point's date
// falls in: 0 before the first date, t from date t on, and one past the
// last for a NaN date, which no comparison places.
class TramosFecha {
public:
    explicit TramosFecha(const std::vector<double>& cambios) : c_(&cambios), t_(qint32(cambios.size())) {}
    qint32 cuantos() const { return t_ + 2; }
    // A date in stretch s, to ask the lookup there.
    double fechaEn(qint32 s, double cualquiera) const
    {
        if (s == t_ + 1)
            return std::numeric_limits<double>::quiet_NaN();
        if (s > 0)
            return (*c_)[size_t(s - 1)];
        return t_ > 0 ? std::nextafter((*c_)[0], -std::numeric_limits<double>::infinity()) : cualquiera;
    }
    // The dates are mostly in order: the stretch of the previous date is
    // tried first.
    qint32 de(double fecha, qint32 previo) const
    {
        if (std::isnan(fecha))
            return t_ + 1;
        const std::vector<double>& c = *c_;
        if (previo <= t_ && (previo == 0 || c[size_t(previo - 1)] <= fecha)
            && (previo == t_ || fecha < c[size_t(previo)]))
            return previo;
        return qint32(std::upper_bound(c.begin(), c.end(), fecha) - c.begin());
    }

private:
    const std::vector<double>* c_;
    qint32 t_;
};

// Whether the caller's change dates can stand for its lookup: ascending
// and none NaN.
bool CambiosValidos(const std::vector<double>& cambios)
{
    return std::none_of(cambios.begin(), cambios.end(), [](double d) { return std::isnan(d); })
           && std::is_sorted(cambios.begin(), cambios.end());
}

} // namespace

qsizetype FilasCarta::posicion(qint32 n) const
{
    if (!ascendente_)
        return indice_.value(n, -1);
    const auto i = std::lower_bound(N.begin(), N.end(), n);
    return i != N.end() && *i == n ? qsizetype(i - N.begin()) : -1;
}

TipoCarta TipoDeCarta(int n, const QString& tag)
{
    if (n <= 1)
        return TipoCarta::IRm;
    return vb::Trim(tag) == QLatin1String("1") ? TipoCarta::XR : TipoCarta::XS;
}

LimitesEnFecha LimitesDeHistoria(const HistEspecificacionesT& hist, int index)
{
    return [&hist, index](double fecha) {
        return LimitesControl{LInfCtlEnFecha(hist, index, fecha), LMedCtlEnFecha(hist, index, fecha),
                              LSupCtlEnFecha(hist, index, fecha)};
    };
}

std::vector<double> FechasDeCambio(const HistEspecificacionesT& hist, int index)
{
    std::vector<double> fechas;
    const int filas = hist.usadas(index);
    fechas.reserve(size_t(std::max(filas, 0)));
    for (int row = 1; row <= filas; ++row) {
        const double d = hist.fila(index, row).FechaVigor;
        // A NaN date is never in force: it changes nothing.
        if (!std::isnan(d))
            fechas.push_back(d);
    }
    std::sort(fechas.begin(), fechas.end());
    fechas.erase(std::unique(fechas.begin(), fechas.end()), fechas.end());
    return fechas;
}

void TablaEtapas::reinicia()
{
    NumEtapas = 0;
    for (auto* v : {&PuntoIniEtapa, &PuntoFinEtapa, &RenIniEtapa, &RenFinEtapa})
        v->assign(2, 0);
    for (auto* v : {&XIniEtapa, &XFinEtapa, &HolguraEtapa})
        v->assign(2, 0);
}

void TablaEtapas::agregaEtapa()
{
    ++NumEtapas;
    const size_t need = size_t(NumEtapas) + 1;
    for (auto* v : {&PuntoIniEtapa, &PuntoFinEtapa, &RenIniEtapa, &RenFinEtapa})
        if (v->size() < need)
            v->resize(need, 0);
    for (auto* v : {&XIniEtapa, &XFinEtapa, &HolguraEtapa})
        if (v->size() < need)
            v->resize(need, 0);
}

qint32 PriPasoAgru(const FilasCarta& f, int n, const QString& columna, const ModoEtapas& modo,
                   qint32 ultimoRenglon, TablaEtapas& t, int minimo, const std::vector<double>* cambios)
{
    n = std::max(n, 1);
    t.reinicia();
    t.agregaEtapa();
    t.RenIniEtapa[1] = f.size() > 0 ? f.N[0] : 0;
    t.PuntoIniEtapa[1] = 1;

    const bool nominal = vb::UCase(vb::Trim(modo.modo)) == QLatin1String("C");
    const bool porLimites = nominal && !modo.etapaUnica && modo.limites;
    // With the dates at which they may change, the limits are asked once
    // in each stretch between them, not at every subgroup.
    std::optional<TramosFecha> tramos;
    std::vector<LimitesControl> enTramo;
    qint32 tramo = 0;
    if (porLimites && cambios && CambiosValidos(*cambios)) {
        tramos.emplace(*cambios);
        const double cualquiera = f.size() > 0 && !std::isnan(f.FECHA[0]) ? f.FECHA[0] : 0;
        for (qint32 s = 0; s < tramos->cuantos(); ++s)
            enTramo.push_back(modo.limites(tramos->fechaEn(s, cualquiera)));
    }
    const auto limitesEn = [&](double fecha) {
        if (!tramos)
            return modo.limites(fecha);
        tramo = tramos->de(fecha, tramo);
        return enTramo[size_t(tramo)];
    };
    LimitesControl referencia{};
    if (porLimites && f.size() > 0)
        referencia = limitesEn(f.FECHA[0]);

    qint32 puntos = 0, c = 0, b = 0;
    qint64 v = 0;
    const bool conNulos = f.nulos > 0;
    // A stage begins at row i: the last stage ends at the row before.
    const auto divide = [&](qsizetype i, qint32 punto) {
        t.RenFinEtapa[size_t(t.NumEtapas)] = i > 0 ? f.N[size_t(i - 1)] : 0;
        t.PuntoFinEtapa[size_t(t.NumEtapas)] = punto - 1;
        t.agregaEtapa();
        t.RenIniEtapa[size_t(t.NumEtapas)] = f.N[size_t(i)];
        t.PuntoIniEtapa[size_t(t.NumEtapas)] = punto;
    };
    if (!conNulos) {
        // Without Null values subgroup p begins at row (p - 1) x n: only
        // those rows are visited, and at the marks only the rows with a note.
        v = f.size();
        puntos = qint32((v + n - 1) / n);
        if (!nominal) {
            for (const qsizetype i : f.conBitacora) {
                if (i % n != 0)
                    continue;
                const qint32 punto = qint32(i / n) + 1;
                c = punto - t.PuntoIniEtapa[size_t(t.NumEtapas)] + 1;
                if (c > minimo && TieneMarcaEtapa(f.BITACORA[size_t(i)], columna))
                    divide(i, punto);
            }
        } else if (porLimites) {
            for (qint32 punto = 1; punto <= puntos; ++punto) {
                const qsizetype i = qsizetype(punto - 1) * n;
                c = punto - t.PuntoIniEtapa[size_t(t.NumEtapas)] + 1;
                const LimitesControl aqui = limitesEn(f.FECHA[size_t(i)]);
                if (c > minimo && aqui != referencia) {
                    divide(i, punto);
                    referencia = aqui;
                }
            }
        }
        c = puntos - t.PuntoIniEtapa[size_t(t.NumEtapas)] + 1;
        b = v > 0 ? f.N[size_t(v - 1)] : 0;
    }
    // The value's place in its subgroup, 0 for the first (v - 1 mod n).
    int lugar = 0;
    CursorBitacora notas(f, 0);
    for (qsizetype i = 0; conNulos && i < f.size(); ++i) {
        const size_t r = size_t(i);
        if (!f.nulo[r]) {
            ++v;
            const bool inicio = lugar == 0;
            if (++lugar == n)
                lugar = 0;
            if (inicio) {
                ++puntos;
                ++c;
                bool parte = false;
                LimitesControl aqui{};
                if (!nominal) {
                    parte = c > minimo && notas.en(i) && TieneMarcaEtapa(f.BITACORA[r], columna);
                } else if (porLimites) {
                    aqui = limitesEn(f.FECHA[r]);
                    parte = c > minimo && aqui != referencia;
                }
                if (parte) {
                    divide(i, puntos);
                    if (porLimites)
                        referencia = aqui;
                    c = 1;
                }
            }
        }
        b = f.N[r];
    }

    const size_t last = size_t(t.NumEtapas);
    if (v % n != 0) {
        t.RenFinEtapa[last] = b;
        t.PuntoFinEtapa[last] = puntos - 1;
    } else {
        t.RenFinEtapa[last] = ultimoRenglon;
        t.PuntoFinEtapa[last] = puntos;
    }
    if (t.NumEtapas > 1 && c < minimo)
        --t.NumEtapas;
    return puntos;
}

qint32 PriPasoIndi(const FilasCarta& f, const QString& columna, const ModoEtapas& modo, qint32 ultimoRenglon,
                   TablaEtapas& t)
{
    return PriPasoAgru(f, 1, columna, modo, ultimoRenglon, t);
}

TramoEtapa TramoDeEtapa(const FilasCarta& f, const TablaEtapas& t, int etapa)
{
    TramoEtapa tr;
    if (etapa < 1 || etapa > t.NumEtapas)
        return tr;
    const qsizetype ini = f.posicion(t.RenIniEtapa[size_t(etapa)]);
    if (ini < 0) {
        tr.desde = f.size();
        return tr;
    }
    tr.desde = ini;
    const qsizetype fin = f.posicion(t.RenFinEtapa[size_t(etapa)]);
    tr.hasta = fin >= ini ? fin : f.size() - 1;
    return tr;
}

double FactorC4(int n)
{
    if (n < 2)
        return 0;
    return Stat_c2f(qint16(n)) * std::sqrt(double(n) / double(n - 1));
}

namespace {

// What a stage's walk gives besides its statistics.
struct SumasEtapa {
    double medias = 0, disp = 0;  // sums of the subgroups' means and dispersions (I-Rm: moving ranges)
};

// Sizes a stage's point tables for `puntos` points without clearing
// them: the walk over the rows writes every cell of every point. With
// `notasEnBloques` the note rows of the points' values are left to the
// blocks that build the points, the others cleared here. Without
// `alarmas` the alarm words are left empty, without `notas` the note rows
// (no value has a chart note): a pass that neither judges nor notes its
// points does not clear them.
void DimensionaPuntos(PuntosCarta& r, TipoCarta tipo, int n, qint32 puntos, bool notasEnBloques = false,
                      bool alarmas = true, bool notas = true)
{
    r.EtiquetasX.clear();
    r.k = 0;
    r.FueraSupX = r.FueraInfX = r.FueraSupR = r.FueraInfR = 0;
    r.Holgura = 0;
    const bool indi = tipo == TipoCarta::IRm;
    const int columnas = indi ? 4 : 6;
    r.p.ValoresPunto.DimensionaSinBorrar(puntos, columnas);
    r.p.PosicionesPunto.Dimensiona(puntos, columnas);
    std::fill_n(&r.p.ValoresPunto(0, 0), columnas + 1, 0.0);
    if (alarmas) {
        r.p.AlarmasEtapa.DimensionaSinBorrar(puntos, columnas);
        std::fill_n(&r.p.AlarmasEtapa(0, 0), columnas + 1, 0);
    } else {
        r.p.AlarmasEtapa.DimensionaSinBorrar(-1, -1);
    }
    const size_t tamano = size_t(indi ? puntos + 1 : (puntos + 1) * n + n);
    if (!notas) {
        r.RenglonesNota.clear();
    } else if (notasEnBloques) {
        r.RenglonesNota.resize(tamano);
        r.RenglonesNota[0] = 0;
        std::fill(r.RenglonesNota.begin() + qsizetype(puntos) * n + 1, r.RenglonesNota.end(), 0);
    } else {
        r.RenglonesNota.assign(tamano, 0);
    }
    r.filaPunto.resize(size_t(puntos) + 1);
    r.filaPunto[0] = -1;
}

// The complete points of a stage: its values, Null ones left out, over n.
qint32 PuntosDeTramo(const FilasCarta& f, TramoEtapa tramo, int n)
{
    const qsizetype hasta = std::min(tramo.hasta, f.size() - 1);
    qint64 valores = std::max<qint64>(0, hasta - tramo.desde + 1);
    if (f.nulos > 0)
        for (qsizetype i = tramo.desde; i <= hasta; ++i)
            valores -= f.nulo[size_t(i)] ? 1 : 0;
    return qint32(valores / std::max(n, 1));
}

// What a walk does with each point once its row is written: nothing.
struct SinJuicio {
    void operator()(qint32, qsizetype, double*, qint32*) {}
};
// A walk either gives the stage's statistics (no judge: no points) or
// writes and judges its points; the running sums of the whole stage are
// one long chain of additions, added up only where they are wanted.
template <class Juez>
constexpr bool kEstadisticas = std::is_same_v<Juez, SinJuicio>;

// Writes point j's row: the values, then 0 in the columns filled later
// (specification limits; an alarm word the rules add bits to); then the
// judge sees it while it is at hand.
template <class Juez>
[[gnu::always_inline]] inline void FilaIndividuo(PuntosCarta& r, qint32 j, qsizetype i, double x, double rm, Juez& juez)
{
    double* v = &r.p.ValoresPunto(0, 0) + size_t(j) * 5;
    v[0] = 0, v[1] = x, v[2] = rm, v[3] = 0, v[4] = 0;
    qint32* a = &r.p.AlarmasEtapa(0, 0) + size_t(j) * 5;
    a[0] = a[1] = a[2] = a[3] = a[4] = 0;
    r.filaPunto[size_t(j)] = i;
    juez(j, i, v, a);
}

template <class Juez>
[[gnu::always_inline]] inline void FilaSubgrupo(PuntosCarta& r, qint32 j, qsizetype i, double media, double disp, double mx, double mn,
                         Juez& juez)
{
    double* v = &r.p.ValoresPunto(0, 0) + size_t(j) * 7;
    v[0] = 0, v[1] = media, v[2] = disp, v[3] = 0, v[4] = 0, v[5] = mx, v[6] = mn;
    qint32* a = &r.p.AlarmasEtapa(0, 0) + size_t(j) * 7;
    a[0] = a[1] = a[2] = a[3] = a[4] = a[5] = a[6] = 0;
    r.filaPunto[size_t(j)] = i;
    juez(j, i, v, a);
}

// The first value of rows desde to hasta (0 when every one is Null): the
// stage's sums are taken about it, so that values far from 0 keep the
// digits of their spread.
template <bool ConNulos>
double OrigenDeTramo(const FilasCarta& f, qsizetype desde, qsizetype hasta)
{
    for (qsizetype i = desde; i <= hasta; ++i)
        if (!ConNulos || !f.nulo[size_t(i)])
            return f.valor[size_t(i)];
    return 0;
}

// One walk over an individuals stage: the statistics or, into `r` (sized
// for every point), each point's value and moving range (the
// first point's is `primerRango`), shown to `juez`. The sums run in locals: fields written in
// the loop could alias the values read, and would be kept in memory.
template <bool ConNulos, class Juez>
void RecorreIndividuos(const FilasCarta& f, qsizetype desde, qsizetype hasta, EstadEtapa& e, SumasEtapa& s,
                       PuntosCarta* r, double primerRango, Juez& juez)
{
    const double* val = f.valor.data();
    double suma = 0, suma2 = 0, vmin = 1E38, vmax = -1E38, dmin = 1E38, dmax = -1E38, sumaRm = 0, previo = 0;
    const double origen = OrigenDeTramo<ConNulos>(f, desde, hasta);
    qint32 m = 0;
    qsizetype ultima = -1;
    for (qsizetype i = desde; i <= hasta; ++i) {
        if (ConNulos && f.nulo[size_t(i)])
            continue;
        const double x = val[i];
        ++m;
        if constexpr (kEstadisticas<Juez>) {
            const double d = x - origen;
            suma += d;
            suma2 += d * d;
            vmin = std::min(vmin, x);
            vmax = std::max(vmax, x);
        }
        double rm = primerRango;
        if (m > 1) {
            rm = std::abs(x - previo);
            if constexpr (kEstadisticas<Juez>) {
                sumaRm += rm;
                dmin = std::min(dmin, rm);
                dmax = std::max(dmax, rm);
            }
        }
        if constexpr (!kEstadisticas<Juez>)
            FilaIndividuo(*r, m, i, x, rm, juez);
        previo = x;
        ultima = i;
    }
    e.m = m;
    e.origen = origen;
    e.suma = suma;
    e.suma2 = suma2;
    e.ValorMin = vmin;
    e.ValorMax = vmax;
    e.DispMin = dmin;
    e.DispMax = dmax;
    e.ultimaFila = ultima;
    e.cuenta = m;
    s.disp = sumaRm;
}

// The same for a stage of subgroups of n: each complete subgroup's mean,
// range (`rangos`) or s, maximum and minimum.
template <bool ConNulos, class Juez>
void RecorreSubgrupos(const FilasCarta& f, qsizetype desde, qsizetype hasta, bool rangos, int n, EstadEtapa& e,
                      SumasEtapa& s, PuntosCarta* r, Juez& juez)
{
    const double* val = f.valor.data();
    // The stage's sums (of the values, and of the subgroups' means) are
    // taken about its first value, each subgroup's about its own first.
    double suma = 0, suma2 = 0, vmin = 1E38, vmax = -1E38, dmin = 1E38, dmax = -1E38;
    double og = 0, sg = 0, sg2 = 0, gmin = 1E38, gmax = -1E38, sumaMedias = 0, sumaDisp = 0;
    double mmin = 1E38, mmax = -1E38;
    const double origen = OrigenDeTramo<ConNulos>(f, desde, hasta);
    qint64 k = 0;
    qint32 m = 0;
    qsizetype ultima = -1;
    // Both inlined: called from two loops, they would otherwise be calls
    // that keep every running sum in memory.
    const auto cierra = [&](qsizetype i) __attribute__((always_inline)) {
        const double media = og + sg / n;
        const double disp = rangos ? gmax - gmin : DesviacionDesplazada(n, sg, sg2);
        ++m;
        if constexpr (kEstadisticas<Juez>) {
            sumaMedias += media - origen;
            sumaDisp += disp;
            mmin = std::min(mmin, media);
            mmax = std::max(mmax, media);
            dmin = std::min(dmin, disp);
            dmax = std::max(dmax, disp);
            vmin = std::min(vmin, gmin);
            vmax = std::max(vmax, gmax);
        } else {
            FilaSubgrupo(*r, m, i, media, disp, gmax, gmin, juez);
        }
        sg = sg2 = 0;
        gmin = 1E38;
        gmax = -1E38;
    };
    const auto suma1 = [&](double x) __attribute__((always_inline)) {
        if constexpr (kEstadisticas<Juez>) {
            const double d = x - origen;
            suma += d;
            suma2 += d * d;
        }
        const double d = x - og;
        sg += d;
        sg2 += d * d;
        gmin = std::min(gmin, x);
        gmax = std::max(gmax, x);
    };
    if (!ConNulos) {
        // Every row a value: whole subgroups, then the incomplete rest.
        qsizetype i = desde;
        for (; i + n - 1 <= hasta; i += n) {
            og = val[i];
            for (int q = 0; q < n; ++q)
                suma1(val[i + q]);
            cierra(i + n - 1);
        }
        if constexpr (kEstadisticas<Juez>) {
            og = i <= hasta ? val[i] : 0;
            for (; i <= hasta; ++i)
                suma1(val[i]);
        }
        k = std::max<qsizetype>(0, hasta - desde + 1);
        ultima = k > 0 ? hasta : -1;
    } else {
        int enGrupo = 0;
        for (qsizetype i = desde; i <= hasta; ++i) {
            if (f.nulo[size_t(i)])
                continue;
            ++k;
            if (enGrupo == 0)
                og = val[i];
            suma1(val[i]);
            ultima = i;
            if (++enGrupo == n) {
                enGrupo = 0;
                cierra(i);
            }
        }
    }
    // The values of an incomplete last subgroup count in the extremes too.
    vmin = std::min(vmin, gmin);
    vmax = std::max(vmax, gmax);
    e.m = m;
    e.origen = origen;
    e.suma = suma;
    e.suma2 = suma2;
    e.ValorMin = vmin;
    e.ValorMax = vmax;
    e.MediaMin = mmin;
    e.MediaMax = mmax;
    e.DispMin = dmin;
    e.DispMax = dmax;
    e.ultimaFila = ultima;
    e.cuenta = double(k);
    s.medias = sumaMedias;
    s.disp = sumaDisp;
}

// The walk over a stage's rows: statistics, or with a judge the points
// into `r` (subgroups of n, n at least 1). False when the stage has too few points for its means.
template <class Juez = SinJuicio>
bool RecorreEtapa(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, EstadEtapa& e, PuntosCarta* r,
                  double primerRango = 0, Juez&& juez = Juez())
{
    const qsizetype hasta = std::min(tramo.hasta, f.size() - 1);
    const bool conNulos = f.nulos > 0;
    SumasEtapa s;
    if (tipo == TipoCarta::IRm) {
        conNulos ? RecorreIndividuos<true>(f, tramo.desde, hasta, e, s, r, primerRango, juez)
                 : RecorreIndividuos<false>(f, tramo.desde, hasta, e, s, r, primerRango, juez);
        if (e.m < 2) {
            // Undivided: the one value, or 0.
            e.MediaEtapa = e.m == 1 ? e.origen + e.suma : 0;
            e.RangoMedio = s.disp;
            return false;
        }
        e.MediaEtapa = e.origen + e.suma / e.m;
        e.RangoMedio = s.disp / (e.m - 1);
        return true;
    }
    const bool rangos = tipo == TipoCarta::XR;
    conNulos ? RecorreSubgrupos<true>(f, tramo.desde, hasta, rangos, n, e, s, r, juez)
             : RecorreSubgrupos<false>(f, tramo.desde, hasta, rangos, n, e, s, r, juez);
    if (e.m < 1)
        return false;
    e.MediaEtapa = e.origen + s.medias / e.m;
    if (rangos)
        e.RangoMedio = s.disp / e.m;
    else
        e.DesvMedia = s.disp / e.m;
    return true;
}

// The capability sigma of a stage by `ccpk` (another keeps the one it has).
void SigmaCapacidad(EstadEtapa& e, TipoCarta tipo, int n, const QString& ccpk, double nominalEsp)
{
    n = tipo == TipoCarta::IRm ? 1 : std::max(n, 2);
    const QString cc = vb::UCase(vb::Trim(ccpk));
    if (cc == QLatin1String("CP") || cc == QLatin1String("1/CP") || cc == QLatin1String("CPM")) {
        double s = 0;
        if (tipo == TipoCarta::IRm)
            s = e.RangoMedio / kD2Individuos;
        else if (tipo == TipoCarta::XR)
            s = DivSegura(e.RangoMedio, Stat_d2f(qint16(n)));
        else
            s = DivSegura(e.DesvMedia, FactorC4(n));
        if (cc == QLatin1String("CPM"))
            s = std::sqrt(s * s + (e.MediaEtapa - nominalEsp) * (e.MediaEtapa - nominalEsp));
        e.SigmaCapacidad = s;
    } else if (cc == QLatin1String("PP") || cc == QLatin1String("1/PP") || cc == QLatin1String("CM")) {
        e.SigmaCapacidad = DesviacionDesplazada(e.cuenta, e.suma, e.suma2);
    }
}

} // namespace

EstadEtapa CalcEstadisticas(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, const QString& ccpk,
                            double nominalEsp, double sigmaPrevia)
{
    EstadEtapa e;
    e.SigmaCapacidad = sigmaPrevia;
    if (tipo != TipoCarta::IRm)
        n = std::max(n, 2);
    if (RecorreEtapa(f, tramo, tipo, n, e, nullptr))
        SigmaCapacidad(e, tipo, n, ccpk, nominalEsp);
    return e;
}

qint32 IndiceFinLineas(const TablaEtapas& t, int etapa, qint32 m, qint32 pxGrLocal)
{
    if (etapa == t.NumEtapas) {
        const qint32 previo = etapa > 1 ? t.PuntoFinEtapa[size_t(etapa - 1)] : 0;
        return std::abs(pxGrLocal) - previo;
    }
    return m;
}

void CalcLimites(TipoCarta tipo, int n, const QString& modo, const EstadEtapa& est, double pendiente,
                 double ordenada, qint32 e, const LimitesControl& nominal, LimitesEtapa& l)
{
    const QString md = vb::UCase(vb::Trim(modo));
    const double raizN = std::sqrt(double(std::max(n, 1)));
    if (md == QLatin1String("C")) {
        const auto [L, C, U] = nominal;
        l.LimInf = l.LimInfIni = l.LimInfFin = L;
        l.LimCentro = l.LimCentroIni = l.LimCentroFin = C;
        l.LimSup = l.LimSupIni = l.LimSupFin = U;
        double centroR = 0, inf = 0, sup = 0;
        switch (tipo) {
        case TipoCarta::IRm:
            centroR = (U - L) / 6 * kD2Individuos;
            sup = kD4Individuos * centroR;
            break;
        case TipoCarta::XR:
            centroR = (U - L) * raizN / 6 * Stat_d2f(qint16(n));
            inf = Stat_dd3(qint16(n)) * centroR;
            sup = Stat_dd4(qint16(n)) * centroR;
            break;
        case TipoCarta::XS:
            centroR = (U - L) * raizN / 6 * FactorC4(n);
            inf = Stat_bb3(qint16(n)) * centroR;
            sup = Stat_bb4(qint16(n)) * centroR;
            break;
        }
        l.LimInfR = std::max(inf, 0.0);
        l.LimCentroR = centroR;
        l.LimSupR = sup;
        l.pendiente = 0;
        l.ordenada = C;
        return;
    }
    if (md != QLatin1String("H"))
        return;

    double w = 0;
    switch (tipo) {
    case TipoCarta::IRm:
        w = kFactorIndividuos * est.RangoMedio;
        l.LimInfR = 0;
        l.LimCentroR = est.RangoMedio;
        l.LimSupR = kD4Individuos * est.RangoMedio;
        break;
    case TipoCarta::XR:
        w = DivSegura(3, Stat_d2f(qint16(n))) / raizN * est.RangoMedio;
        l.LimInfR = std::max(Stat_dd3(qint16(n)) * est.RangoMedio, 0.0);
        l.LimCentroR = est.RangoMedio;
        l.LimSupR = Stat_dd4(qint16(n)) * est.RangoMedio;
        break;
    case TipoCarta::XS:
        w = DivSegura(3, FactorC4(n)) / raizN * est.DesvMedia;
        l.LimInfR = std::max(Stat_bb3(qint16(n)) * est.DesvMedia, 0.0);
        l.LimCentroR = est.DesvMedia;
        l.LimSupR = Stat_bb4(qint16(n)) * est.DesvMedia;
        break;
    }
    if (tipo != TipoCarta::IRm) {
        l.LimHistInf = est.MediaEtapa - w;
        l.LimHistSup = est.MediaEtapa + w;
    }
    l.LimCentro = est.MediaEtapa;
    l.LimSup = est.MediaEtapa + w;
    l.LimInf = est.MediaEtapa - w;
    l.LimCentroIni = pendiente + ordenada;
    l.LimSupIni = pendiente + ordenada + w;
    l.LimInfIni = pendiente + ordenada - w;
    l.LimCentroFin = pendiente * e + ordenada;
    l.LimSupFin = ordenada + pendiente * e + w;
    l.LimInfFin = pendiente * e + ordenada - w;
    l.pendiente = pendiente;
    l.ordenada = ordenada;
}

Capacidad CalcCapacidad(double sigma, double media, double lsl, double usl, const QString& lados, double sigm,
                        double cpkPrevio)
{
    Capacidad c;
    c.Cpk = cpkPrevio;
    if (sigma < 1E-7) {
        c.sigmaNula = true;
        c.Cpk = 9.99;
        return c;
    }
    // Both sides and one side alike by the multiplier k = Sigm, as the
    // histogram study takes them (Cp = T / 2k sigma, Cpk = Zmin / k): the
    // same rows and settings give the same indices on every window.
    const double zL = DivSegura(media - lsl, sigma);
    const double zU = DivSegura(usl - media, sigma);
    const QString s = vb::UCase(vb::Trim(lados));
    if (s == QLatin1String("B")) {
        c.conCp = true;
        c.Cp = DivSegura(usl - lsl, 2 * sigm * sigma);
        c.Cpk = DivSegura(std::abs(zL) >= std::abs(zU) ? zU : zL, sigm);
    } else if (s == QLatin1String("I")) {
        c.Cpk = DivSegura(zL, sigm);
    } else if (s == QLatin1String("S")) {
        c.Cpk = DivSegura(zU, sigm);
    }
    return c;
}

std::array<QString, 2> EtiquetasCapacidad(const QString& ccpk)
{
    const QString c = vb::UCase(vb::Trim(ccpk));
    if (c == QLatin1String("CP") || c == QLatin1String("1/CP"))
        return {QStringLiteral("Cp: "), QStringLiteral("Cpk: ")};
    if (c == QLatin1String("PP") || c == QLatin1String("1/PP"))
        return {QStringLiteral("Pp: "), QStringLiteral("Ppk: ")};
    if (c == QLatin1String("CM"))
        return {QStringLiteral("Cm: "), QStringLiteral("Cmk: ")};
    if (c == QLatin1String("CPM"))
        return {QStringLiteral("Cpm: "), QStringLiteral("Cpmk: ")};
    return {};
}

int HolguraIndividuales(const std::vector<qint32>& renglonesNota, qint32 k)
{
    if (k <= 4)
        return 0;
    for (qint32 j = std::max<qint32>(1, k - 4); j <= k; ++j)
        if (size_t(j) < renglonesNota.size() && renglonesNota[size_t(j)] != 0)
            return vb::CInt(0.1 * k);
    return 0;
}

PuntosCarta ConstruyePuntos(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n,
                            const LimitesEtapa& l, const OpcionesPuntos& op)
{
    PuntosCarta r;
    ConstruyePuntos(f, tramo, tipo, n, l, op, r);
    return r;
}

namespace {

// Judges each point as the walk writes its row: the specification limits
// at its closing row, the counts beyond the limits (measured from the
// trend line) and, when the run rules are on, the alarm words of both
// panels, copied to the chart's words from point `base` + 1 on.
class JuicioPuntos {
public:
    JuicioPuntos(const FilasCarta& f, TipoCarta tipo, const LimitesEtapa& l, const OpcionesPuntos& op,
                 const ParamGraficaT& param, const QString& lados, Tabla<qint32>* grafica, qint32 base)
        : f_(f), op_(op), indi_(tipo == TipoCarta::IRm), especEn_(bool(op.especEn)), ordenada_(l.ordenada),
          pendiente_(l.pendiente), supR_(l.LimSupR), infR_(l.LimInfR), dSup_(l.LimSup - l.LimCentro),
          dInf_(l.LimCentro - l.LimInf), reglas_(grafica != nullptr && grafica->puntos() >= 0),
          grafica_(reglas_ ? grafica->fila(0) : nullptr), puntosGrafica_(reglas_ ? grafica->puntos() : -1),
          base_(base), rx_(param, l.LimInf, l.LimCentro, l.LimSup, l.ordenada, l.pendiente,
              indi_ ? GrupoReglas::Individuales : GrupoReglas::Medias, lados),
          rr_(param, l.LimInfR, l.LimCentroR, l.LimSupR, l.LimCentroR, 0,
              indi_ ? GrupoReglas::RangosMoviles : GrupoReglas::Rangos, QString())
    {
    }

    template <bool Simple = false>
    [[gnu::always_inline]] void operator()(qint32 k, qsizetype i, double* fila, qint32* alarmas)
    {
        if (especEn_) {
            const std::array<double, 2> esp = op_.especEn(f_.FECHA[size_t(i)]);
            fila[3] = esp[0];
            fila[4] = esp[1];
        }
        cuenta(k, fila, 1);
        if (!reglas_)
            return;
        alarmas[1] = rx_.template evalua<Simple>(k, fila[1], fila[3], fila[4], 0);
        alarmas[2] = rr_.template evalua<Simple>(k, fila[2], fila[3], fila[4], 0);
        const qint32 punto = base_ + k;
        if (punto > puntosGrafica_)
            return;
        qint32* g = grafica_ + size_t(punto) * 3;
        g[0] = 0;
        g[1] = alarmas[1];
        // The placeholder moving range of an individuals stage's first point signals nothing.
        g[2] = indi_ && k == 1 ? 0 : alarmas[2];
    }

    // Adds (or with -1 takes back) point k's counts.
    void cuenta(qint32 k, const double* fila, int signo)
    {
        const double c1 = fila[1], c2 = fila[2];
        const double centro = ordenada_ + k * pendiente_;
        fueraSupX += signo * (c1 > centro + dSup_);
        fueraInfX += signo * (c1 < centro - dInf_);
        // The moving range of an individuals stage's first point is only a placeholder.
        if (!(indi_ && k == 1)) {
            fueraSupR += signo * (c2 > supR_);
            fueraInfR += signo * (c2 < infR_);
        }
    }

    // Point k shown to the evaluators only, to bring them to the state
    // they have at point k + 1 (its words are not kept).
    template <bool Simple>
    [[gnu::always_inline]] void calienta(qint32 k, double x, double disp)
    {
        if (!reglas_)
            return;
        rx_.template evalua<Simple>(k, x, 0, 0, 0);
        rr_.template evalua<Simple>(k, disp, 0, 0, 0);
    }
    bool conReglas() const { return reglas_; }
    // Whether both panels' rules can be judged by the variant compiled
    // for rule 1, the tolerance-limit bits and runs alone.
    bool simple() const { return rx_.simple() && rr_.simple(); }
    // The specification limits are already in the rows.
    void sinEspecificaciones() { especEn_ = false; }

    qint32 fueraSupX = 0, fueraInfX = 0, fueraSupR = 0, fueraInfR = 0;

private:
    // The limits are copied: the rows written could be the limits' memory
    // as far as the compiler knows, and it would read them at every point.
    const FilasCarta& f_;
    const OpcionesPuntos& op_;
    bool indi_, especEn_;
    double ordenada_, pendiente_, supR_, infR_, dSup_, dInf_;
    // The chart's words as a plain array (rows of 3 from point 0): blocks
    // on other threads write their own rows through it.
    bool reglas_;
    qint32* grafica_;
    qint32 puntosGrafica_;
    qint32 base_;
    reglas::ReglasVariables rx_, rr_;
};

// Points per block: the warm-up stays a small part of each.
constexpr size_t kPuntosPorBloque = 4096;

struct ValoresSubgrupo {
    double media, disp, mx, mn;
};

// A complete subgroup's point from its n values, the additions in the
// order of the walk over the rows (about the subgroup's first value).
[[gnu::always_inline]] inline ValoresSubgrupo Subgrupo(const double* x, int n, bool rangos)
{
    const double o = x[0];
    double sg = 0, sg2 = 0, gmin = 1E38, gmax = -1E38;
    for (int q = 0; q < n; ++q) {
        const double v = x[q];
        const double d = v - o;
        sg += d;
        sg2 += d * d;
        gmin = std::min(gmin, v);
        gmax = std::max(gmax, v);
    }
    return {o + sg / n, rangos ? gmax - gmin : DesviacionDesplazada(n, sg, sg2), gmax, gmin};
}

// Each point's specification limits as a short table of the caller's
// answers: by the stretch of the point's date when the caller gives the
// dates at which its answer may change, else through `cual` per point.
struct EspecPuntos {
    std::optional<TramosFecha> tramos;
    std::vector<qint32> cual;                   // points 1 to the last
    std::vector<std::array<double, 2>> valor;   // upper, lower
};

// Reads a block's points' limits in order; `fecha` is the point's closing row's.
class LectorEspec {
public:
    explicit LectorEspec(const EspecPuntos& e) : e_(e) {}
    [[gnu::always_inline]] const std::array<double, 2>& de(qint32 k, double fecha)
    {
        if (e_.tramos) {
            previo_ = e_.tramos->de(fecha, previo_);
            return e_.valor[size_t(previo_)];
        }
        return e_.valor[size_t(e_.cual[size_t(k)])];
    }

private:
    const EspecPuntos& e_;
    qint32 previo_ = 0;
};

// The specification limits of the points whose closing rows are the row
// n - 1 after each subgroup's first, from row `desde` (no value is Null).
// The lookup is the caller's, so it is asked here, on this thread: with
// the dates at which its answer may change, once in each stretch between
// them (the points then find their stretch as their rows are written, on
// the machine's cores), else once per point whose date differs from the
// one before.
const EspecPuntos& EspecDePuntos(const FilasCarta& f, qsizetype desde, int n, qint32 puntos, const OpcionesPuntos& op)
{
    thread_local EspecPuntos esp;
    esp.valor.clear();
    esp.tramos.reset();
    if (puntos < 1)
        return esp;
    const double* fecha = f.FECHA.data() + desde + n - 1;
    const auto fechaDe = [fecha, n](size_t k) { return fecha[(k - 1) * size_t(n)]; };
    if (op.cambiosEspec && CambiosValidos(*op.cambiosEspec)) {
        esp.tramos.emplace(*op.cambiosEspec);
        const double primera = std::isnan(fechaDe(1)) ? 0 : fechaDe(1);
        for (qint32 s = 0; s < esp.tramos->cuantos(); ++s)
            esp.valor.push_back(op.especEn(esp.tramos->fechaEn(s, primera)));
        return esp;
    }
    esp.cual.resize(size_t(puntos) + 1);
    esp.cual[0] = 0;
    esp.valor.reserve(size_t(puntos));
    quint64 previa = 0;
    for (size_t k = 1; k <= size_t(puntos); ++k) {
        const double d = fechaDe(k);
        const quint64 bits = std::bit_cast<quint64>(d);
        if (esp.valor.empty() || bits != previa) {
            esp.valor.push_back(op.especEn(d));
            previa = bits;
        }
        esp.cual[k] = qint32(esp.valor.size() - 1);
    }
    return esp;
}

// What FilasSubgrupos writes besides each point's values and closing row.
struct FilasPedidas {
    bool estadisticas = true;  // the stage's sums (off: `e` holds only the extremes)
    bool alarmas = true;       // the points' alarm words, 0 (off: the table is left empty)
    bool notas = true;         // the note rows, 0 (off: left empty, no value has a chart note)
    const EspecPuntos* esp = nullptr;  // the specification limits (none: 0)
};

// A stage of subgroups of n without Null values: its points' rows are
// written on the machine's cores (each block its own rows and extremes),
// with what `pide` asks, then the statistics read from them. The sums of
// the means and of the dispersions are added in the order of the points,
// as the walk over the rows adds them; the sums over every value (an
// addition chain as long as the stage) only with `sumasGlobales`. The
// same statistics as RecorreEtapa, bit for bit.
bool FilasSubgrupos(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, bool sumasGlobales,
                    EstadEtapa& e, PuntosCarta& r, const FilasPedidas& pide = FilasPedidas())
{
    const bool rangos = tipo == TipoCarta::XR;
    const bool estadisticas = pide.estadisticas;
    const qsizetype desde = tramo.desde, hasta = std::min(tramo.hasta, f.size() - 1);
    const qint64 valores = std::max<qint64>(0, hasta - desde + 1);
    const qint32 puntos = qint32(valores / n);
    DimensionaPuntos(r, tipo, n, puntos, true, pide.alarmas, pide.notas);
    qint32* notas = pide.notas ? r.RenglonesNota.data() : nullptr;
    constexpr size_t ancho = 7;
    double* vp = &r.p.ValoresPunto(0, 0);
    qint32* ap = pide.alarmas ? &r.p.AlarmasEtapa(0, 0) : nullptr;
    qsizetype* fp = r.filaPunto.data();
    const double* val = f.valor.data();
    const double* fechas = f.FECHA.data();
    const EspecPuntos* esp = pide.esp;
    struct Extremos {
        double vmin = 1E38, vmax = -1E38, mmin = 1E38, mmax = -1E38, dmin = 1E38, dmax = -1E38;
    };
    std::vector<Extremos> parciales(BloquesPara(size_t(puntos), kPuntosPorBloque));
    EnBloques(size_t(puntos), kPuntosPorBloque, [&](size_t b, size_t d, size_t h) {
        Extremos x;
        if (notas)
            std::fill(notas + d * size_t(n) + 1, notas + h * size_t(n) + 1, 0);
        std::optional<LectorEspec> limites;
        if (esp)
            limites.emplace(*esp);
        for (qint32 k = qint32(d) + 1; k <= qint32(h); ++k) {
            const qsizetype i0 = desde + qsizetype(k - 1) * n;
            const ValoresSubgrupo g = Subgrupo(val + i0, n, rangos);
            double* v = vp + size_t(k) * ancho;
            v[0] = 0, v[1] = g.media, v[2] = g.disp, v[3] = 0, v[4] = 0, v[5] = g.mx, v[6] = g.mn;
            if (limites) {
                const std::array<double, 2>& l = limites->de(k, fechas[i0 + n - 1]);
                v[3] = l[0], v[4] = l[1];
            }
            if (ap) {
                qint32* a = ap + size_t(k) * ancho;
                a[0] = a[1] = a[2] = a[3] = a[4] = a[5] = a[6] = 0;
            }
            fp[k] = i0 + n - 1;
            x.mmin = std::min(x.mmin, g.media);
            x.mmax = std::max(x.mmax, g.media);
            x.dmin = std::min(x.dmin, g.disp);
            x.dmax = std::max(x.dmax, g.disp);
            x.vmin = std::min(x.vmin, g.mn);
            x.vmax = std::max(x.vmax, g.mx);
        }
        parciales[b] = x;
    });
    // Each extreme is the first of its block to reach it: taken in block
    // order they give the walk's own.
    Extremos x;
    for (const Extremos& p : parciales) {
        x.mmin = std::min(x.mmin, p.mmin), x.mmax = std::max(x.mmax, p.mmax);
        x.dmin = std::min(x.dmin, p.dmin), x.dmax = std::max(x.dmax, p.dmax);
        x.vmin = std::min(x.vmin, p.vmin), x.vmax = std::max(x.vmax, p.vmax);
    }
    // The values of an incomplete last subgroup count in the extremes too.
    double gmin = 1E38, gmax = -1E38;
    for (qsizetype i = desde + qsizetype(puntos) * n; i <= hasta; ++i) {
        gmin = std::min(gmin, val[i]);
        gmax = std::max(gmax, val[i]);
    }
    // About the stage's first value, as the walk over the rows takes them.
    const double origen = valores > 0 ? val[desde] : 0;
    double sumaMedias = 0, sumaDisp = 0;
    for (qint32 k = 1; estadisticas && k <= puntos; ++k) {
        sumaMedias += vp[size_t(k) * ancho + 1] - origen;
        sumaDisp += vp[size_t(k) * ancho + 2];
    }
    double suma = 0, suma2 = 0;
    if (sumasGlobales)
        for (qsizetype i = desde; i <= hasta; ++i) {
            const double d = val[i] - origen;
            suma += d;
            suma2 += d * d;
        }
    e.m = puntos;
    e.origen = origen;
    e.suma = suma;
    e.suma2 = suma2;
    e.ValorMin = std::min(x.vmin, gmin);
    e.ValorMax = std::max(x.vmax, gmax);
    e.MediaMin = x.mmin;
    e.MediaMax = x.mmax;
    e.DispMin = x.dmin;
    e.DispMax = x.dmax;
    e.ultimaFila = valores > 0 ? hasta : -1;
    e.cuenta = double(valores);
    if (e.m < 1)
        return false;
    e.MediaEtapa = origen + sumaMedias / e.m;
    if (rangos)
        e.RangoMedio = sumaDisp / e.m;
    else
        e.DesvMedia = sumaDisp / e.m;
    return true;
}

// The stage's points when no value is Null and no alarm restarts the
// rules: consecutive blocks of points counted and judged on the machine's
// cores, each block writing only its own rows and counts. Individuals'
// rows and note rows are built on the way (they must be sized with the
// note rows left to the blocks); subgroups' rows must be written
// (FilasSubgrupos). `esp`, when given, holds each point's specification
// limits, put into its row before it is judged.
void PuntosEnBloques(const FilasCarta& f, qsizetype desde, TipoCarta tipo, double primerRango, const EspecPuntos* esp,
                     PuntosCarta& r, JuicioPuntos& juez)
{
    const qint32 puntos = r.p.ValoresPunto.puntos();
    if (puntos <= 0)
        return;
    const bool indi = tipo == TipoCarta::IRm;
    const size_t ancho = indi ? 5 : 7;
    double* vp = &r.p.ValoresPunto(0, 0);
    qint32* ap = &r.p.AlarmasEtapa(0, 0);
    qsizetype* fp = r.filaPunto.data();
    qint32* notas = r.RenglonesNota.data();
    const double* val = f.valor.data() + desde;
    const double* fechas = f.FECHA.data();
    struct Cuentas {
        qint32 supX = 0, infX = 0, supR = 0, infR = 0;
    };
    std::vector<Cuentas> parciales(BloquesPara(size_t(puntos), kPuntosPorBloque));
    // One block's points, with the evaluators compiled for the rules on.
    const auto bloque = [&]<bool Simple>(JuicioPuntos& j, qint32 k0, qint32 k1) {
        std::optional<LectorEspec> limites;
        if (esp)
            limites.emplace(*esp);
        if (indi) {
            const auto rango = [&](qint32 k) { return k == 1 ? primerRango : std::abs(val[k - 1] - val[k - 2]); };
            if (j.conReglas())
                for (qint32 k = reglas::PrimerPuntoPrevio(k0); k < k0; ++k)
                    j.template calienta<Simple>(k, val[k - 1], rango(k));
            for (qint32 k = k0; k <= k1; ++k) {
                double* v = vp + size_t(k) * ancho;
                v[0] = 0, v[1] = val[k - 1], v[2] = rango(k), v[3] = 0, v[4] = 0;
                if (limites) {
                    const std::array<double, 2>& l = limites->de(k, fechas[desde + k - 1]);
                    v[3] = l[0], v[4] = l[1];
                }
                qint32* a = ap + size_t(k) * ancho;
                a[0] = a[1] = a[2] = a[3] = a[4] = 0;
                fp[k] = desde + k - 1;
                j.template operator()<Simple>(k, desde + k - 1, v, a);
            }
        } else {
            if (j.conReglas())
                for (qint32 k = reglas::PrimerPuntoPrevio(k0); k < k0; ++k) {
                    const double* v = vp + size_t(k) * ancho;
                    j.template calienta<Simple>(k, v[1], v[2]);
                }
            for (qint32 k = k0; k <= k1; ++k) {
                double* v = vp + size_t(k) * ancho;
                if (limites) {
                    const std::array<double, 2>& l = limites->de(k, fechas[fp[k]]);
                    v[3] = l[0], v[4] = l[1];
                }
                j.template operator()<Simple>(k, fp[k], v, ap + size_t(k) * ancho);
            }
        }
    };
    const bool simple = juez.simple();
    EnBloques(size_t(puntos), kPuntosPorBloque, [&](size_t b, size_t d, size_t h) {
        JuicioPuntos j = juez;
        if (indi)
            std::fill(notas + d + 1, notas + h + 1, 0);
        if (simple)
            bloque.template operator()<true>(j, qint32(d) + 1, qint32(h));
        else
            bloque.template operator()<false>(j, qint32(d) + 1, qint32(h));
        parciales[b] = {j.fueraSupX, j.fueraInfX, j.fueraSupR, j.fueraInfR};
    });
    for (const Cuentas& c : parciales) {
        juez.fueraSupX += c.supX, juez.fueraInfX += c.infX;
        juez.fueraSupR += c.supR, juez.fueraInfR += c.infR;
    }
}

// Fills a stage's points and judges them: with `grafica` the run rules
// too, their words copied to it from point `base` + 1 on. Then the notes
// (a point whose closing row is noted "CAP" is drawn and judged but not
// counted), the last point's label and the annotation room.
void PuntosDeEtapa(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, const LimitesEtapa& l,
                   const OpcionesPuntos& op, const ParamGraficaT& param, const QString& lados,
                   Tabla<qint32>* grafica, qint32 base, PuntosCarta& r, bool filasHechas = false)
{
    const bool indi = tipo == TipoCarta::IRm;
    n = indi ? 1 : std::max(n, 1);
    JuicioPuntos juez(f, tipo, l, op, param, lados, grafica, base);
    // A restart after an alarm makes every verdict depend on all the
    // points before it, and a Null moves every later subgroup: those
    // stages are walked in one pass.
    if (f.nulos == 0 && !(grafica && param.AlarmaReinicia != 0)) {
        const qint32 puntos = indi || !filasHechas ? PuntosDeTramo(f, tramo, n) : r.p.ValoresPunto.puntos();
        const EspecPuntos* esp = op.especEn ? &EspecDePuntos(f, tramo.desde, n, puntos, op) : nullptr;
        if (op.especEn)
            juez.sinEspecificaciones();
        if (indi) {
            DimensionaPuntos(r, tipo, n, puntos, true);
        } else if (!filasHechas) {
            // The rows take their limits as they are written; their
            // statistics are the scale pass's, not wanted here.
            FilasPedidas pide;
            pide.estadisticas = false;
            pide.esp = esp;
            // Points neither judged nor noted need neither table.
            pide.alarmas = op.cuentas || juez.conReglas();
            pide.notas = op.notas;
            EstadEtapa e;
            FilasSubgrupos(f, tramo, tipo, n, false, e, r, pide);
            esp = nullptr;
        }
        if (indi || filasHechas || op.cuentas || juez.conReglas())
            PuntosEnBloques(f, tramo.desde, tipo, l.LimCentroR, esp, r, juez);
    } else {
        DimensionaPuntos(r, tipo, n, PuntosDeTramo(f, tramo, n));
        EstadEtapa e;
        RecorreEtapa(f, tramo, tipo, n, e, &r, l.LimCentroR, juez);
    }

    const bool conNulos = f.nulos > 0;
    const qint32 j = r.p.ValoresPunto.puntos();
    const size_t ancho = size_t(r.p.ValoresPunto.columnas()) + 1;
    const double* vp = &r.p.ValoresPunto(0, 0);
    // The chart notes of the rows that have one, up to the last point's
    // closing row.
    if (op.notas && j > 0) {
        const qsizetype ultimaFila = r.filaPunto[size_t(j)];
        qsizetype desde = tramo.desde;
        qint64 iv = 0;  // values from the stage's first row to `desde`, that row excluded
        for (auto it = std::lower_bound(f.conBitacora.begin(), f.conBitacora.end(), tramo.desde);
             it != f.conBitacora.end() && *it <= ultimaFila; ++it) {
            const qsizetype i = *it;
            const size_t rr = size_t(i);
            if (conNulos) {
                for (; desde < i; ++desde)
                    iv += f.nulo[size_t(desde)] ? 0 : 1;
                if (f.nulo[rr])
                    continue;
            } else {
                iv = i - tramo.desde;
            }
            const qint64 valor = iv + 1;
            const QString nota = NotaBitacoraColumna(f.BITACORA[rr], op.columna);
            if (nota.isEmpty())
                continue;
            if (size_t(valor) < r.RenglonesNota.size())
                r.RenglonesNota[size_t(valor)] = f.N[rr];
            if (valor % n == 0 && vb::UCase(vb::Trim(nota)) == QLatin1String("CAP")) {
                const qint64 k = valor / n;
                if (k >= 1 && k <= j && op.cuentas)
                    juez.cuenta(qint32(k), vp + size_t(k) * ancho, -1);
            }
        }
    }
    if (op.cuentas) {
        r.FueraSupX = juez.fueraSupX, r.FueraInfX = juez.fueraInfX;
        r.FueraSupR = juez.fueraSupR, r.FueraInfR = juez.fueraInfR;
    }
    r.k = j;
    if (op.etiqueta && r.k > 0)
        r.EtiquetasX.insert(r.k, op.etiqueta(r.filaPunto[size_t(r.k)], r.k));

    if (indi) {
        r.Holgura = HolguraIndividuales(r.RenglonesNota, r.k);
    } else if (r.k > 4) {
        // Each note among the last five subgroups' values widens the room.
        const qint64 ultimo = qint64(r.k) * n;
        for (qint64 q = 0; q <= 4; ++q)
            for (qint64 s = 0; s < n; ++s) {
                const qint64 idx = ultimo - (q * n + s);
                if (idx >= 1 && size_t(idx) < r.RenglonesNota.size() && r.RenglonesNota[size_t(idx)] != 0)
                    r.Holgura = vb::CInt(r.Holgura + 0.1 * r.k);
            }
    }
}

} // namespace

void ConstruyePuntos(const FilasCarta& f, TramoEtapa tramo, TipoCarta tipo, int n, const LimitesEtapa& l,
                     const OpcionesPuntos& op, PuntosCarta& r)
{
    PuntosDeEtapa(f, tramo, tipo, n, l, op, ParamGraficaT(), QString(), nullptr, 0, r);
}

void MinMax(EscalasCarta& e, const EstadEtapa& est, const LimitesEtapa& l, double especSup, double especInf)
{
    e.XMin = std::min({e.XMin, est.ValorMin, l.LimInfIni, l.LimInfFin});
    e.XMax = std::max({e.XMax, est.ValorMax, l.LimSupIni, l.LimSupFin});
    e.RMin = std::min({e.RMin, est.DispMin, l.LimInfR});
    e.RMax = std::max({e.RMax, est.DispMax, l.LimSupR});
    if (!std::isnan(especSup))
        e.XMax = std::max(e.XMax, especSup);
    if (!std::isnan(especInf))
        e.XMin = std::min(e.XMin, especInf);
}

void DistFrecYYY(const PuntosEtapa& p, int c, double centro, double ancho, int h, std::vector<double>& cuentas)
{
    if (cuentas.size() < size_t(2 * h + 2))
        cuentas.resize(size_t(2 * h + 2), 0);
    for (int i = 1; i <= p.ValoresPunto.puntos(); ++i) {
        double z = DivSegura(p.ValoresPunto(i, c) - centro, ancho);
        z = std::clamp(z, double(-h), double(h));
        cuentas[size_t(vb::CLng(z + h))] += 1;
    }
}

int ClasesHistoX(qint32 m)
{
    return m <= 9 ? 3 : m <= 15 ? 4 : m <= 25 ? 5 : 6;
}

int ClasesHistoR(qint32 m)
{
    return m <= 9 ? 2 : m <= 15 ? 3 : m <= 25 ? 4 : 5;
}

} // namespace vt

namespace vt {

void TendenciaDeEtapa(const FilasCarta& f, const TablaEtapas& t, int etapa, TramoEtapa tramo, int n, bool ajuste,
                      double media, double& pendiente, double& ordenada)
{
    pendiente = 0;
    ordenada = media;
    if (!ajuste)
        return;
    std::vector<FilaValor> filas;
    const qsizetype hasta = std::min(tramo.hasta, f.size() - 1);
    filas.reserve(size_t(std::max<qsizetype>(0, hasta - tramo.desde + 1)));
    for (qsizetype i = tramo.desde; i <= hasta; ++i) {
        FilaValor fv;
        fv.N = f.N[size_t(i)];
        if (!f.nulo[size_t(i)])
            fv.valor = f.valor[size_t(i)];
        filas.push_back(fv);
    }
    double r = 0;
    TendenciaLineal(filas, t.RenIniEtapa[size_t(etapa)], t.RenFinEtapa[size_t(etapa)], n, pendiente, ordenada, r);
}

namespace {

LimitesControl NominalesEtapa(const FilasCarta& f, const ParametrosCarta& pc, const EstadEtapa& est)
{
    if (pc.etapas.etapaUnica || !pc.etapas.limites)
        return pc.limitesFijos;
    const qsizetype fila = est.ultimaFila >= 0 ? est.ultimaFila : f.size() - 1;
    if (fila < 0)
        return pc.limitesFijos;
    return pc.etapas.limites(f.FECHA[size_t(fila)]);
}

} // namespace

ResultadoCarta CalculaCarta(const FilasCarta& f, const ParametrosCarta& pc)
{
    ResultadoCarta r;
    CalculaCarta(f, pc, r);
    return r;
}

void CalculaCarta(const FilasCarta& f, const ParametrosCarta& pc, ResultadoCarta& r)
{
    const TipoCarta tipo = pc.tipo;
    const int n = tipo == TipoCarta::IRm ? 1 : std::max(pc.n, 2);
    r.P = PriPasoAgru(f, n, pc.columna, pc.etapas, pc.ultimoRenglon, r.etapas);
    r.PxGrLocal = PxGrAjustado(pc.pxGr, r.P);
    r.escalas = EscalasCarta();
    r.etapa.resize(size_t(r.etapas.NumEtapas) + 1);
    for (EtapaCarta& ec : r.etapa) {
        ec.est = EstadEtapa();
        ec.lim = LimitesEtapa();
        ec.dibujable = false;
    }
    r.capacidad = Capacidad();
    r.CpkGrafica = pc.cpkPrevio;

    const bool zonas = pc.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const QString lados = vb::UCase(vb::Trim(pc.lados));
    const double especSup = zonas && (lados == QLatin1String("B") || lados == QLatin1String("S"))
                                ? pc.especSupPeriodo
                                : std::nan("");
    const double especInf = zonas && (lados == QLatin1String("B") || lados == QLatin1String("I"))
                                ? pc.especInfPeriodo
                                : std::nan("");
    const qint32 minimo = tipo == TipoCarta::IRm ? 2 : 1;
    double sigmaPrevia = 0;
    std::vector<char> filasHechas(size_t(r.etapas.NumEtapas) + 1, 0);
    // Only the overall capability sigma reads a stage's sums over every value.
    const QString ccpk = vb::UCase(vb::Trim(pc.param.CCpk));
    const bool sumasGlobales = ccpk == QLatin1String("PP") || ccpk == QLatin1String("1/PP") || ccpk == QLatin1String("CM");

    // Scale pass: every stage before any is drawn, so all share the ranges.
    for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
        EtapaCarta& ec = r.etapa[size_t(e)];
        const TramoEtapa tramo = TramoDeEtapa(f, r.etapas, e);
        ec.est.SigmaCapacidad = sigmaPrevia;
        // Without Null values a stage of subgroups writes its points' rows
        // while its statistics are taken: the drawing pass then judges them.
        filasHechas[size_t(e)] = tipo != TipoCarta::IRm && f.nulos == 0;
        if (filasHechas[size_t(e)] ? FilasSubgrupos(f, tramo, tipo, n, sumasGlobales, ec.est, ec.puntos)
                                   : RecorreEtapa(f, tramo, tipo, n, ec.est, nullptr))
            SigmaCapacidad(ec.est, tipo, n, pc.param.CCpk, pc.nominalEsp);
        sigmaPrevia = ec.est.SigmaCapacidad;
        ec.dibujable = ec.est.m >= minimo;
        if (!ec.dibujable) {
            ec.puntos = PuntosCarta();
            continue;
        }
        double s = 0, a = 0;
        TendenciaDeEtapa(f, r.etapas, e, tramo, n, pc.param.AjuL, ec.est.MediaEtapa, s, a);
        const bool propia = e == r.etapas.NumEtapas && !pc.modoUltimaEtapa.isEmpty();
        CalcLimites(tipo, n, propia ? pc.modoUltimaEtapa : pc.etapas.modo, ec.est, s, a,
                    IndiceFinLineas(r.etapas, e, ec.est.m, r.PxGrLocal),
                    propia ? pc.limitesUltimaEtapa : NominalesEtapa(f, pc, ec.est), ec.lim);
        if (pc.extremosDeMedias && tipo != TipoCarta::IRm) {
            EstadEtapa medias = ec.est;
            medias.ValorMin = ec.est.MediaMin;
            medias.ValorMax = ec.est.MediaMax;
            MinMax(r.escalas, medias, ec.lim, especSup, especInf);
        } else {
            MinMax(r.escalas, ec.est, ec.lim, especSup, especInf);
        }
    }

    // Drawing pass: points, counts and run rules of each stage, in one
    // walk over its rows. The chart's words are written point by point
    // from 1 on (the tables are not cleared first): what no stage wrote
    // is cleared after.
    const bool reglas = vb::UCase(vb::Trim(pc.param.Alrm)) == QLatin1String("S");
    OpcionesPuntos op = pc.puntos;
    op.columna = pc.columna;
    op.notas = vb::UCase(vb::Trim(pc.param.Bita)) == QLatin1String("S");
    r.AlarmasGrafica.DimensionaSinBorrar(r.P, 2);
    qint32 total = 0;
    int ultimaDibujada = 0;
    for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
        EtapaCarta& ec = r.etapa[size_t(e)];
        if (!ec.dibujable)
            continue;
        if (tipo != TipoCarta::IRm) {
            r.escalas.RMin = std::min(r.escalas.RMin, ec.lim.LimInfR);
            r.escalas.RMax = std::max(r.escalas.RMax, ec.lim.LimSupR);
        }
        PuntosDeEtapa(f, TramoDeEtapa(f, r.etapas, e), tipo, n, ec.lim, op, pc.param, pc.lados,
                      reglas ? &r.AlarmasGrafica : nullptr, total, ec.puntos, filasHechas[size_t(e)] != 0);
        r.etapas.HolguraEtapa[size_t(e)] = ec.puntos.Holgura;
        total += ec.puntos.k;
        ultimaDibujada = e;
    }
    {
        const qint32 escritos = reglas ? std::min(total, r.P) : 0;
        std::fill_n(r.AlarmasGrafica.fila(0), 3, 0);
        if (escritos < r.P)
            std::fill(r.AlarmasGrafica.fila(escritos + 1), r.AlarmasGrafica.fila(r.P) + 3, 0);
    }

    if (ultimaDibujada > 0) {
        const EtapaCarta& ec = r.etapa[size_t(ultimaDibujada)];
        r.capacidad = CalcCapacidad(ec.est.SigmaCapacidad, ec.est.MediaEtapa, pc.lsl, pc.usl, pc.lados,
                                    pc.param.Sigm, pc.cpkPrevio);
        r.CpkGrafica = r.capacidad.Cpk;
    }
}

AlarmaUltimoPunto MarcaUltimoPunto(ResultadoCarta& r, double cpMinimo, bool alarmaUltimoPunto)
{
    AlarmaUltimoPunto a;
    const int L = r.AlarmasGrafica.puntos();
    if (L < 0)
        return a;
    a.punto = L;
    if (r.CpkGrafica < cpMinimo)
        r.AlarmasGrafica(L, 1) += BanderasAlarma::CapacidadBaja;
    a.pedir = alarmaUltimoPunto && (r.AlarmasGrafica(L, 1) > 0 || r.AlarmasGrafica(L, 2) > 0);
    return a;
}

} // namespace vt
