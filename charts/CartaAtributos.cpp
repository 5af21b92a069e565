#include "charts/CartaAtributos.h"

#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

bool Opcion(const QString& v)
{
    return vb::UCase(vb::Trim(v)) == QLatin1String("S");
}


// A root of what rounding may leave a hair below 0.
double Raiz(double v)
{
    return v > 0 ? std::sqrt(v) : 0;
}

bool ConTamano(TipoAtributo t, bool claseD)
{
    return !claseD && t != TipoAtributo::C;
}

} // namespace

TipoAtributo TipoDeAtributo(const QString& tipGra)
{
    const QString t = vb::UCase(vb::Trim(tipGra));
    if (t == QLatin1String("ATN"))
        return TipoAtributo::NP;
    if (t == QLatin1String("ATC"))
        return TipoAtributo::C;
    if (t == QLatin1String("ATU"))
        return TipoAtributo::U;
    return TipoAtributo::P;
}

int IndiceDeAtributo(TipoAtributo t)
{
    switch (t) {
    case TipoAtributo::P:
        return 10;
    case TipoAtributo::NP:
        return 11;
    case TipoAtributo::C:
        return 12;
    case TipoAtributo::U:
        return 13;
    }
    return 10;
}

void FilasAtributos::clear()
{
    filas.clear();
    tamano.clear();
    texto.clear();
}

bool EsDefectuoso(const QString& texto)
{
    return vb::UCase(vb::Trim(texto)).startsWith(QLatin1Char('R'));
}

FilaIncorrecta RevisaCuentas(const FilasAtributos& f, TipoAtributo tipo, bool claseD)
{
    FilaIncorrecta r;
    if (claseD)
        return r;
    const bool conTamano = ConTamano(tipo, claseD);
    const bool tope = tipo == TipoAtributo::P || tipo == TipoAtributo::NP;
    const FilasCarta& fc = f.filas;
    for (qsizetype i = 0; i < fc.size(); ++i) {
        if (fc.nulo[size_t(i)])
            continue;
        const double d = fc.valor[size_t(i)];
        const double n = conTamano && size_t(i) < f.tamano.size() ? f.tamano[size_t(i)] : 0;
        bool mal = d < 0;
        if (conTamano)
            mal = mal || n < 0 || (d > 0 && n == 0) || (tope && d > n);
        if (!mal)
            continue;
        if (r.cuantas++ == 0) {
            r.N = fc.N[size_t(i)];
            r.cuenta = d;
            r.tamano = n;
        }
    }
    return r;
}

namespace {

bool Nominal(const OpcionesAtributos& o)
{
    return vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
}

// a / b, 0 when a or b is 0 (DivSegura), without a branch: a million
// groups with counts of 0 here and there would mispredict it.
inline double Cociente(double a, double b)
{
    const double q = a / b;
    return ((a == 0) | (b == 0)) ? 0.0 : q;
}

// A group's row: the plotted value, its control limits, its
// specification lines and its ratio; `vacio` when its sample total is 0.
struct FilaGrupo {
    double valor = 0, sup = 0, inf = 0, es = 0, ei = 0, razon = 0;
    bool vacio = false;

    void escribe(double* v) const
    {
        v[0] = 0;
        v[1] = valor;
        v[2] = sup;
        v[3] = inf;
        v[4] = es;
        v[5] = ei;
    }
};

// What every group's row shares, worked out once for a pass: the half
// width of the band is a constant (np, c) or a constant over the root of
// the group's sample total (p, u); the latter is worked out beforehand for
// each whole sample total below kTamanos, so that a million groups of a
// few sample sizes take no root each.
template <TipoAtributo T>
class Comunes {
public:
    Comunes(const CartaAtributos& c, const OpcionesAtributos& o)
        : o_(o), nominal_(Nominal(o)), especificacion_(o.lineasEsp && o.especEn), centro_(c.centro)
    {
        if constexpr (T == TipoAtributo::P) {
            const double cp = centro_ / 100;
            raiz_ = Raiz(cp * (1 - cp));
        } else if constexpr (T == TipoAtributo::U) {
            raiz_ = Raiz(centro_);
        } else if constexpr (T == TipoAtributo::NP) {
            fija_ = 3 * Raiz(centro_ * (1 - c.pBarra));
        } else {
            fija_ = 3 * Raiz(centro_);
        }
        if (PorTamano && !nominal_)
            for (int i = 0; i < kTamanos; ++i)
                mitades_[size_t(i)] = mitadDe(i);
    }

    // Whether the rows are the data's own limits without specification
    // lines: no date, no call per group.
    bool sencilla() const { return !nominal_ && !especificacion_; }

    // Group k's row from its count, sample total and date. Inlined into
    // the pass: a row handed back through memory and read again as pairs
    // stalls on every group.
    template <bool Sencilla>
    [[gnu::always_inline]] FilaGrupo fila(double d, double n, double fecha) const
    {
        const double razon = Cociente(d, n);
        double valor = d;
        if constexpr (T == TipoAtributo::P)
            valor = 100 * razon;
        else if constexpr (T == TipoAtributo::U)
            valor = razon;
        double sup = 0, inf = 0;
        if (!Sencilla && nominal_) {
            const LimitesControl l = o_.limites ? o_.limites(fecha) : LimitesControl{};
            inf = l[0];
            sup = l[2];
        } else {
            const double h = PorTamano ? mitad(n) : fija_;
            sup = centro_ + h;
            inf = centro_ - h;
        }
        if (inf < 0)
            inf = 0;
        double es = 0, ei = 0;
        if (!Sencilla && especificacion_) {
            const std::array<double, 2> e = Especificacion(o_.especEn(fecha));
            es = e[0];
            ei = e[1];
        }
        return {valor, sup, inf, es, ei, razon, n == 0};
    }

private:
    static constexpr bool PorTamano = T == TipoAtributo::P || T == TipoAtributo::U;
    static constexpr int kTamanos = PorTamano ? 4096 : 1;

    double mitadDe(double n) const
    {
        const double q = DivSegura(raiz_, std::sqrt(std::max(0.0, n)));
        return T == TipoAtributo::P ? 100 * 3 * q : 3 * q;
    }
    double mitad(double n) const
    {
        if (n >= 0 && n < kTamanos) {
            const int i = int(n);
            if (double(i) == n)
                return mitades_[size_t(i)];
        }
        return mitadDe(n);
    }
    // The upper and lower specification in the plotted unit: e holds the
    // characteristic's upper and lower limit and the sample-size column's
    // nominal.
    std::array<double, 2> Especificacion(const std::array<double, 3>& e) const
    {
        const double S = e[0], I = e[1], M = e[2];
        if (!o_.claseD && T == TipoAtributo::P)
            return {100 * DivSegura(S, M), 100 * DivSegura(I, M)};
        if (!o_.claseD && T == TipoAtributo::U)
            return {DivSegura(S, M), DivSegura(I, M)};
        if (o_.claseD && T == TipoAtributo::U)
            return {DivSegura(S, 100), DivSegura(I, 100)};
        return {S, I};
    }

    const OpcionesAtributos& o_;
    bool nominal_, especificacion_;
    double centro_, raiz_ = 0, fija_ = 0;
    std::array<double, kTamanos> mitades_{};
};

// The mean limits' sums, the counts beyond the limits and the vertical
// range, kept apart from the chart while a pass writes its tables. A group
// that inspected nothing (sample total 0) is drawn and widens the range,
// but takes no part in the mean limits, the counts or the ratios'
// extremes: it is only counted.
struct Acumulados {
    double limSup = 0, limInf = 0, maximo = 0, minimo = 0, razonMin = 0, razonMax = 0;
    qint32 fueraSup = 0, fueraInf = 0, vacios = 0;

    explicit Acumulados(const CartaAtributos& c)
        : limSup(c.mediaLimSup), limInf(c.mediaLimInf), maximo(c.maximo), minimo(c.minimo), razonMin(c.razonMin),
          razonMax(c.razonMax), fueraSup(c.fueraSup), fueraInf(c.fueraInf), vacios(c.vacios)
    {
    }
    void agrega(const FilaGrupo& f)
    {
        if (f.vacio) {
            ++vacios;
        } else {
            limSup += f.sup;
            limInf += f.inf;
            fueraSup += f.valor > f.sup;
            fueraInf += !(f.valor > f.sup) && f.valor < f.inf;
            razon(f.razon);
        }
        // The row's extremes first, in column order: the same values as
        // taking the columns one by one, with one step per row on the
        // running ones.
        const double alto = std::max(std::max(std::max(f.valor, f.sup), std::max(f.inf, f.es)), f.ei);
        const double bajo = std::min(std::min(std::min(f.valor, f.sup), std::min(f.inf, f.es)), f.ei);
        maximo = std::max(maximo, alto);
        minimo = std::min(minimo, bajo);
    }
    void razon(double r)
    {
        razonMin = std::min(razonMin, r);
        razonMax = std::max(razonMax, r);
    }
    // What a later block of groups found, begun from the same chart: the
    // extremes kept as one pass over both would keep them (the first of
    // equal values), its counts added. The limits' sums are not blocks'.
    void une(const Acumulados& b, const CartaAtributos& c)
    {
        maximo = std::max(maximo, b.maximo);
        minimo = std::min(minimo, b.minimo);
        // (A block of empty groups found no ratio: its extremes are still
        // the chart's starting ones.)
        razonMin = std::min(razonMin, b.razonMin);
        razonMax = std::max(razonMax, b.razonMax);
        fueraSup += b.fueraSup - c.fueraSup;
        fueraInf += b.fueraInf - c.fueraInf;
        vacios += b.vacios - c.vacios;
    }
    void guarda(CartaAtributos& c) const
    {
        c.mediaLimSup = limSup;
        c.mediaLimInf = limInf;
        c.maximo = maximo;
        c.minimo = minimo;
        c.razonMin = razonMin;
        c.razonMax = razonMax;
        c.fueraSup = fueraSup;
        c.fueraInf = fueraInf;
        c.vacios = vacios;
    }
};

// Group k's count and sample total as the first pass summed them.
template <bool UnaFila>
inline void DeGrupo(const FilasAtributos& fa, const CartaAtributos& c, bool conTamano, qint32 k, double& d, double& n)
{
    if constexpr (UnaFila) {
        const size_t i = size_t(k - 1);
        // As the sums of the first pass begin: from 0.
        d = 0.0 + fa.filas.valor[i];
        n = 0.0 + (conTamano ? fa.tamano[i] : 1);
    } else {
        d = c.d[size_t(k)];
        n = c.n[size_t(k)];
    }
}

// Groups a block of a million-group pass holds at least.
constexpr size_t kGruposBloque = 16384;

// Whether x is a whole number below 2^52 in size (NaN is not): sums of such
// numbers whose sizes add up to less than 2^53 are exact, so that any order
// of adding them gives the same bits.
inline bool EsEntero(double x)
{
    const double a = std::fabs(x);
    return (a + 0x1p52) - 0x1p52 == a;
}

// What one block of groups found of their counts and sample totals.
struct TotalesBloque {
    double sd = 0, sn = 0, minimo = 0, maximo = 0;
    double tamanoD = 0, tamanoN = 0;  // sums of the sizes of the rows' counts and sample sizes
    qint32 vacios = 0;                // groups whose sample total is 0
    bool mal = false, enteros = true;
};

// The groups' counts and sample totals, their sums, the extremes of the
// counts of the groups that inspected something and how many inspected
// nothing; whether some row cannot make a chart. One row a group keeps no
// table: the rows are read again by the second pass. Blocks of groups run
// on the cores; the sums are the blocks' sums added in order when every
// count and sample size is a whole number (exact, so the same bits as one
// pass), else one pass adds the groups' in order.
template <bool UnaFila>
bool Totales(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c, double& sumaD, double& sumaN,
             qint32& vacios)
{
    const FilasCarta& f = fa.filas;
    const qint32 g = c.grupos.size();
    const bool conTamano = ConTamano(o.tipo, o.claseD);
    const bool sinNulos = f.nulos == 0;
    const bool tope = o.tipo == TipoAtributo::P || o.tipo == TipoAtributo::NP;
    const double* valor = f.valor.data();
    const double* tamano = conTamano ? fa.tamano.data() : nullptr;
    if constexpr (UnaFila) {
        c.d.clear();
        c.n.clear();
    } else {
        c.d.assign(size_t(g) + 1, 0);
        c.n.assign(size_t(g) + 1, 0);
    }
    std::vector<TotalesBloque> bloques(BloquesPara(size_t(g), kGruposBloque));
    EnBloques(size_t(g), kGruposBloque, [&](size_t b, size_t desde, size_t hasta) {
        bool mal = false, enteros = true;
        double sd = 0, sn = 0, tamanoD = 0, tamanoN = 0, minimo = c.cuentaMin, maximo = c.cuentaMax;
        qint32 sinMuestra = 0;
        // Row i into the group's count d and sample total n.
        const auto suma = [&](size_t i, double& d, double& n) {
            const double di = valor[i];
            const double ni = conTamano ? tamano[i] : 1;
            // A row that cannot make a chart (RevisaCuentas says which).
            mal |= (di < 0) | (ni < 0) | ((di > 0) & (ni == 0)) | (tope & (di > ni));
            enteros &= int(EsEntero(di)) & int(EsEntero(ni));
            tamanoD += std::fabs(di);
            tamanoN += std::fabs(ni);
            d += di;
            n += ni;
        };
        for (qint32 k = qint32(desde) + 1; k <= qint32(hasta); ++k) {
            double d = 0, n = 0;
            if constexpr (UnaFila) {
                suma(size_t(k - 1), d, n);
            } else {
                const size_t primera = size_t(c.grupos.primera(k)), ultima = size_t(c.grupos.ultima(k));
                for (size_t i = primera; i <= ultima; ++i)
                    if (sinNulos || !f.nulo[i])
                        suma(i, d, n);
                c.d[size_t(k)] = d;
                c.n[size_t(k)] = n;
            }
            sd += d;
            sn += n;
            // A group that inspected nothing has no count to show (its 0
            // is no observation), without a branch.
            const bool vacio = n == 0;
            sinMuestra += vacio;
            minimo = std::min(minimo, vacio ? minimo : d);
            maximo = std::max(maximo, vacio ? maximo : d);
        }
        bloques[b] = {sd, sn, minimo, maximo, tamanoD, tamanoN, sinMuestra, mal, enteros};
    });
    bool mal = false, enteros = true;
    double sd = 0, sn = 0, tamanoD = 0, tamanoN = 0, minimo = c.cuentaMin, maximo = c.cuentaMax;
    for (const TotalesBloque& b : bloques) {
        mal |= b.mal;
        enteros &= b.enteros;
        vacios += b.vacios;
        sd += b.sd;
        sn += b.sn;
        tamanoD += b.tamanoD;
        tamanoN += b.tamanoN;
        // The first of equal extremes, as one pass keeps it.
        minimo = std::min(minimo, b.minimo);
        maximo = std::max(maximo, b.maximo);
    }
    if (!(enteros && tamanoD < 0x1p53 && tamanoN < 0x1p53) && bloques.size() > 1) {
        // Fractions: each group's total added in order.
        sd = sn = 0;
        for (qint32 k = 1; k <= g; ++k) {
            double d = 0, n = 0;
            DeGrupo<UnaFila>(fa, c, conTamano, k, d, n);
            sd += d;
            sn += n;
        }
    }
    sumaD += sd;
    sumaN += sn;
    c.cuentaMin = minimo;
    c.cuentaMax = maximo;
    return mal;
}

// The extremes of the groups' ratios.
template <bool UnaFila>
void ExtremosRazon(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c)
{
    const bool conTamano = ConTamano(o.tipo, o.claseD);
    Acumulados a(c);
    for (qint32 k = 1; k <= c.grupos.size(); ++k) {
        double d = 0, n = 0;
        DeGrupo<UnaFila>(fa, c, conTamano, k, d, n);
        if (n != 0)
            a.razon(DivSegura(d, n));
    }
    a.guarda(c);
}

// Each group's row at its own last row's date, and the ratios' extremes.
// The data's own limits without lines call nothing per group: blocks of
// groups then run on the cores, and one task adds the limits for their
// means in group order (the same chain of additions as one pass).
template <bool UnaFila, TipoAtributo T, bool Sencilla>
void Puntos(const FilasAtributos& fa, const OpcionesAtributos& o, const Comunes<T>& comunes, CartaAtributos& c)
{
    const FilasCarta& f = fa.filas;
    const qint32 g = c.grupos.size();
    const bool conTamano = ConTamano(o.tipo, o.claseD);
    // Every item of the tables is written: the previous chart's are not
    // cleared first. The alarm words have the one column the rules write.
    c.p.ValoresPunto.DimensionaSinBorrar(g, 5);
    c.p.PosicionesPunto.Dimensiona(g, 5);
    c.p.AlarmasEtapa.DimensionaSinBorrar(g, 1);
    double* v = c.p.ValoresPunto.fila(0);
    qint32* palabras = c.p.AlarmasEtapa.fila(0);
    std::fill(v, v + 6, 0.0);
    palabras[0] = palabras[1] = 0;
    // Groups [desde, hasta]: their rows and words, and what they add up to.
    const auto tramo = [&](qint32 desde, qint32 hasta, Acumulados& a) {
        std::fill(palabras + 2 * size_t(desde), palabras + 2 * (size_t(hasta) + 1), 0);
        for (qint32 k = desde; k <= hasta; ++k) {
            double d = 0, n = 0;
            DeGrupo<UnaFila>(fa, c, conTamano, k, d, n);
            const double fecha = Sencilla ? 0 : f.FECHA[size_t(c.grupos.ultima(k))];
            const FilaGrupo fila = comunes.template fila<Sencilla>(d, n, fecha);
            fila.escribe(v + 6 * size_t(k));
            a.agrega(fila);
        }
    };
    Acumulados a(c);
    if (!Sencilla || BloquesPara(size_t(g), kGruposBloque) <= 1) {
        tramo(1, g, a);
    } else {
        // The mean limits of np and c are the first group's: no sums.
        constexpr bool medias = T == TipoAtributo::P || T == TipoAtributo::U;
        const size_t bloques = BloquesPara(size_t(g), kGruposBloque) - (medias ? 1 : 0);
        std::vector<Acumulados> partes(bloques, a);
        double limSup = a.limSup, limInf = a.limInf;
        EnBloques(bloques + (medias ? 1 : 0), 1, [&](size_t, size_t t0, size_t t1) {
            for (size_t t = t0; t < t1; ++t) {
                if (medias && t == 0) {
                    double ls = limSup, li = limInf;
                    for (qint32 k = 1; k <= g; ++k) {
                        double d = 0, n = 0;
                        DeGrupo<UnaFila>(fa, c, conTamano, k, d, n);
                        const FilaGrupo fila = comunes.template fila<true>(d, n, 0);
                        if (!fila.vacio) {
                            ls += fila.sup;
                            li += fila.inf;
                        }
                    }
                    limSup = ls, limInf = li;
                    continue;
                }
                const size_t b = t - (medias ? 1 : 0);
                tramo(qint32(size_t(g) * b / bloques) + 1, qint32(size_t(g) * (b + 1) / bloques), partes[b]);
            }
        });
        for (const Acumulados& p : partes)
            a.une(p, c);
        a.limSup = limSup, a.limInf = limInf;
    }
    a.guarda(c);
}

template <bool UnaFila, TipoAtributo T>
void Puntos(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c)
{
    const Comunes<T> comunes(c, o);
    if (comunes.sencilla())
        Puntos<UnaFila, T, true>(fa, o, comunes, c);
    else
        Puntos<UnaFila, T, false>(fa, o, comunes, c);
}

template <bool UnaFila>
void Puntos(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c)
{
    switch (o.tipo) {
    case TipoAtributo::P:
        return Puntos<UnaFila, TipoAtributo::P>(fa, o, c);
    case TipoAtributo::NP:
        return Puntos<UnaFila, TipoAtributo::NP>(fa, o, c);
    case TipoAtributo::C:
        return Puntos<UnaFila, TipoAtributo::C>(fa, o, c);
    case TipoAtributo::U:
        return Puntos<UnaFila, TipoAtributo::U>(fa, o, c);
    }
}

template <bool UnaFila>
void Calcula(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c)
{
    const qint32 g = c.grupos.size();
    double sumaD = 0, sumaN = 0;
    qint32 vacios = 0;
    if (Totales<UnaFila>(fa, o, c, sumaD, sumaN, vacios) && !o.claseD) {
        c.incorrecta = RevisaCuentas(fa, o.tipo, o.claseD);
        if (c.incorrecta.cuantas > 0)
            return;
    }
    c.sumaCuentas = sumaD;
    // The mean count of the groups that inspected something (the np
    // chart's centre): a group of sample total 0 has a count of 0 that says
    // nothing, as it takes no part in the p and u charts' pooled centre.
    c.cuentaMedia = DivSegura(sumaD, double(g - vacios));
    c.razonMedia = DivSegura(sumaD, sumaN);
    c.pBarra = c.razonMedia;

    // Centre line.
    const bool nominal = Nominal(o);
    if (nominal) {
        c.centro = o.centroNominal;
        c.centroExcesivo = o.tipo == TipoAtributo::P && c.centro > 100;
    } else {
        switch (o.tipo) {
        case TipoAtributo::P:
            c.centro = 100 * c.razonMedia;
            break;
        case TipoAtributo::U:
            c.centro = c.razonMedia;
            break;
        case TipoAtributo::NP:
        case TipoAtributo::C:
            c.centro = c.cuentaMedia;
            break;
        }
    }
    if (c.centroExcesivo)
        ExtremosRazon<UnaFila>(fa, o, c);
    else
        Puntos<UnaFila>(fa, o, c);
    // When every group inspected nothing there is no count or ratio to
    // show: the panel says 0, as for a chart of zeros.
    if (vacios == g)
        c.cuentaMin = c.cuentaMax = c.razonMin = c.razonMax = 0;
}

} // namespace

namespace {

template <TipoAtributo T>
void LimitesY(CartaAtributos& c, const OpcionesAtributos& o, qint32 k, double d, double n, double fecha)
{
    const Comunes<T> comunes(c, o);
    (void)c.p.ValoresPunto(k, 5);
    const FilaGrupo fila = comunes.template fila<false>(d, n, fecha);
    fila.escribe(&c.p.ValoresPunto(k, 0));
    Acumulados a(c);
    a.agrega(fila);
    a.guarda(c);
}

} // namespace

void LimitesY(CartaAtributos& c, const OpcionesAtributos& o, qint32 k, double d, double n, double fecha)
{
    switch (o.tipo) {
    case TipoAtributo::P:
        return LimitesY<TipoAtributo::P>(c, o, k, d, n, fecha);
    case TipoAtributo::NP:
        return LimitesY<TipoAtributo::NP>(c, o, k, d, n, fecha);
    case TipoAtributo::C:
        return LimitesY<TipoAtributo::C>(c, o, k, d, n, fecha);
    case TipoAtributo::U:
        return LimitesY<TipoAtributo::U>(c, o, k, d, n, fecha);
    }
}

namespace {

// Which groups inspected nothing (a sample total of 0), by group (index 1
// to groups).
std::vector<char> GruposVacios(const FilasAtributos& fa, const OpcionesAtributos& o, const CartaAtributos& c)
{
    const qint32 g = c.grupos.size();
    std::vector<char> vacio(size_t(g) + 1, 0);
    const bool conTamano = ConTamano(o.tipo, o.claseD);
    for (qint32 k = 1; k <= g; ++k) {
        double d = 0, n = 0;
        if (c.grupos.unaFilaPorGrupo())
            DeGrupo<true>(fa, c, conTamano, k, d, n);
        else
            DeGrupo<false>(fa, c, conTamano, k, d, n);
        vacio[size_t(k)] = n == 0;
    }
    return vacio;
}

// The run rules over the groups that inspected something, judged as the
// chart without the empty ones would be: an empty group neither fires a
// rule nor lengthens or breaks a run, and its word stays 0.
void ReglasSinVacios(CartaAtributos& c, const std::vector<char>& vacio, const ParamGraficaT& param, int grupo,
                     const QString& lados)
{
    const qint32 g = c.grupos.size();
    PuntosEtapa juzgados;
    juzgados.Dimensiona(g - c.vacios, 5);
    std::vector<qint32> grupoDe(size_t(g - c.vacios) + 1, 0);
    qint32 j = 0;
    for (qint32 k = 1; k <= g; ++k) {
        c.p.AlarmasEtapa(k, 1) = 0;
        if (vacio[size_t(k)])
            continue;
        grupoDe[size_t(++j)] = k;
        for (int col = 1; col <= 5; ++col)
            juzgados.ValoresPunto(j, col) = c.p.ValoresPunto(k, col);
    }
    EvaluaReglas(juzgados, param, QStringLiteral("ATR"), 0, c.centro, 0, c.centro, 0, 1, grupo, lados);
    for (qint32 i = 1; i <= j; ++i)
        c.p.AlarmasEtapa(grupoDe[size_t(i)], 1) = juzgados.AlarmasEtapa(i, 1);
}

} // namespace

int HolguraGrupos(const std::vector<QString>& notas, qint32 grupos)
{
    if (grupos <= 4)
        return 0;
    for (qint32 j = std::max<qint32>(1, grupos - 4); j <= grupos; ++j)
        if (size_t(j) < notas.size() && !notas[size_t(j)].isEmpty())
            return int(RedondeaPar(0.1 * grupos));
    return 0;
}

void CalculaAtributos(const FilasAtributos& fa, const OpcionesAtributos& o, CartaAtributos& c)
{
    const FilasCarta& f = fa.filas;
    c.tipo = o.tipo;
    c.centro = c.pBarra = 0;
    c.mediaLimSup = c.mediaLimInf = 0;
    c.sumaCuentas = 0;
    c.cuentaMin = 1E38, c.cuentaMax = -1E38, c.cuentaMedia = 0;
    c.razonMin = 1E38, c.razonMax = -1E38, c.razonMedia = 0;
    c.fueraSup = c.fueraInf = c.vacios = 0;
    c.maximo = 0, c.minimo = 1E38;
    c.Holgura = 0;
    c.centroExcesivo = false;
    c.notas.clear();
    c.incorrecta = FilaIncorrecta();

    FormaGrupos(f, o.periodo, c.grupos);
    const qint32 g = c.grupos.size();
    if (g > 0) {
        if (c.grupos.unaFilaPorGrupo())
            Calcula<true>(fa, o, c);
        else
            Calcula<false>(fa, o, c);
    }
    if (c.incorrecta.cuantas > 0)
        c.grupos.clear();
    if (g == 0 || c.incorrecta.cuantas > 0 || c.centroExcesivo) {
        // Nothing to draw. (Otherwise the tables keep their storage: a
        // chart of as many groups writes over it without clearing it.)
        c.p.Dimensiona(0, 5);
        return;
    }

    if (o.notas)
        NotasPorGrupo(f, c.grupos, o.columna, c.notas);
    c.Holgura = HolguraGrupos(c.notas, g);

    if (Opcion(o.param.Alrm)) {
        const int grupo = c.muestraRazon() ? GrupoReglas::Medias : GrupoReglas::Individuales;
        // The tolerance is judged only where its lines are drawn.
        ParamGraficaT param = o.param;
        if (!o.lineasEsp)
            param.Limi.clear();
        if (c.vacios == 0)
            EvaluaReglas(c.p, param, QStringLiteral("ATR"), 0, c.centro, 0, c.centro, 0, 1, grupo, o.lados);
        else
            ReglasSinVacios(c, GruposVacios(fa, o, c), param, grupo, o.lados);
    }

    // The groups that inspected nothing take no part in the mean limits.
    if (c.muestraRazon()) {
        c.mediaLimSup = DivSegura(c.mediaLimSup, double(g - c.vacios));
        c.mediaLimInf = DivSegura(c.mediaLimInf, double(g - c.vacios));
    } else {
        qint32 primero = 1;
        if (c.vacios > 0) {
            const std::vector<char> vacio = GruposVacios(fa, o, c);
            while (primero < g && vacio[size_t(primero)])
                ++primero;
        }
        c.mediaLimSup = c.p.ValoresPunto(primero, 2);
        c.mediaLimInf = c.p.ValoresPunto(primero, 3);
    }
    if (o.lineasEsp) {
        if (LadoSuperior(o.lados)) {
            c.maximo = std::max(c.maximo, o.especSupPeriodo);
            c.minimo = std::min(c.minimo, o.especSupPeriodo);
        }
        if (LadoInferior(o.lados)) {
            c.maximo = std::max(c.maximo, o.especInfPeriodo);
            c.minimo = std::min(c.minimo, o.especInfPeriodo);
        }
    }
}

CartaAtributos CalculaAtributos(const FilasAtributos& f, const OpcionesAtributos& o)
{
    CartaAtributos c;
    CalculaAtributos(f, o, c);
    return c;
}

std::array<double, 2> EscalaRangoEsp(TipoAtributo t, bool claseD, double sup, double inf, double supTamano,
                                     double infTamano)
{
    if (!claseD) {
        sup = DivSegura(sup, supTamano);
        inf = DivSegura(inf, infTamano);
        if (t == TipoAtributo::P) {
            sup *= 100;
            inf *= 100;
        }
    } else if (t == TipoAtributo::U) {
        sup = DivSegura(sup, 100);
        inf = DivSegura(inf, 100);
    }
    return {sup, inf};
}

LimitesControl LimitesAtributosParaFijar(const CartaAtributos& c)
{
    return {c.mediaLimInf, c.centro, c.mediaLimSup};
}

} // namespace vt
