#include "charts/CartaMinMax.h"

#include "charts/CartaAtributos.h"
#include "core/stats/ConstantesCartas.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

bool Nominal(const OpcionesMinMax& o)
{
    return vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
}

// Group k's values: from the table, or from its one row.
template <bool UnaFila>
inline GrupoMinMax DeGrupo(const FilasCarta& f, const CartaMinMax& c, qint32 k)
{
    if constexpr (UnaFila) {
        const double v = f.valor[size_t(k - 1)];
        // As a group's sums begin.
        return {1, 0.0 + v, std::max(-1E300, v), std::min(1E300, v)};
    } else {
        return c.valores[size_t(k)];
    }
}

inline double Media(const GrupoMinMax& g)
{
    return DivSegura(g.suma, g.cuenta);
}

// Groups a block of a million-group pass holds at least.
constexpr size_t kGruposBloque = 16384;

// The extremes of the means, highest and lowest values of some groups.
struct Extremos {
    double mediaMin, mediaMax, maximoMin, maximoMax, minimoMin, minimoMax;

    explicit Extremos(const CartaMinMax& c)
        : mediaMin(c.mediaMin), mediaMax(c.mediaMax), maximoMin(c.maximoMin), maximoMax(c.maximoMax),
          minimoMin(c.minimoMin), minimoMax(c.minimoMax)
    {
    }
    void agrega(const GrupoMinMax& v, double media)
    {
        Abarcar(media, mediaMin, mediaMax);
        Abarcar(v.alto, maximoMin, maximoMax);
        Abarcar(v.bajo, minimoMin, minimoMax);
    }
    // A later block's, begun from the same chart: the first of equal
    // values stays, as one pass over both keeps it.
    void une(const Extremos& b)
    {
        Une(b.mediaMin, b.mediaMax, mediaMin, mediaMax);
        Une(b.maximoMin, b.maximoMax, maximoMin, maximoMax);
        Une(b.minimoMin, b.minimoMax, minimoMin, minimoMax);
    }
    void guarda(CartaMinMax& c) const
    {
        c.mediaMin = mediaMin, c.mediaMax = mediaMax;
        c.maximoMin = maximoMin, c.maximoMax = maximoMax;
        c.minimoMin = minimoMin, c.minimoMax = minimoMax;
    }
    static void Une(double bMin, double bMax, double& minimo, double& maximo)
    {
        if (bMin < minimo)
            minimo = bMin;
        if (bMax > maximo)
            maximo = bMax;
    }
};

// Each group's values (one row a group keeps no table), the means of the
// means, highest and lowest values, and the extremes of each; returns the
// sum of the moving ranges of the means, for a sigma of groups of one.
// Blocks of groups run on the cores; one task adds the sums in group
// order (the same chains of additions as one pass).
template <bool UnaFila>
double Totales(const FilasCarta& f, CartaMinMax& c)
{
    const qint32 g = c.grupos.size();
    const bool sinNulos = f.nulos == 0;
    if constexpr (UnaFila) {
        c.valores.clear();
    } else {
        c.valores.assign(size_t(g) + 1, GrupoMinMax());
        EnBloques(size_t(g), kGruposBloque, [&](size_t, size_t desde, size_t hasta) {
            for (qint32 k = qint32(desde) + 1; k <= qint32(hasta); ++k) {
                GrupoMinMax& v = c.valores[size_t(k)];
                const size_t primera = size_t(c.grupos.primera(k)), ultima = size_t(c.grupos.ultima(k));
                for (size_t i = primera; i <= ultima; ++i) {
                    if (!sinNulos && f.nulo[i])
                        continue;
                    const double x = f.valor[i];
                    ++v.cuenta;
                    v.suma += x;
                    v.alto = std::max(v.alto, x);
                    v.bajo = std::min(v.bajo, x);
                }
            }
        });
    }
    double sumaMedias = 0, sumaAltos = 0, sumaBajos = 0, rangos = 0;
    // The sums in group order, and the extremes too when `e`.
    const auto sumas = [&](Extremos* e) {
        double medias = 0, altos = 0, bajos = 0, r = 0, previa = 0;
        for (qint32 k = 1; k <= g; ++k) {
            const GrupoMinMax v = DeGrupo<UnaFila>(f, c, k);
            const double media = Media(v);
            medias += media;
            altos += v.alto;
            bajos += v.bajo;
            if (e)
                e->agrega(v, media);
            if (k >= 2)
                r += std::abs(media - previa);
            previa = media;
        }
        sumaMedias = medias, sumaAltos = altos, sumaBajos = bajos, rangos = r;
    };
    Extremos e(c);
    if (BloquesPara(size_t(g), kGruposBloque) <= 1) {
        sumas(&e);
    } else {
        const size_t bloques = BloquesPara(size_t(g), kGruposBloque) - 1;
        std::vector<Extremos> partes(bloques, Extremos(c));
        EnBloques(bloques + 1, 1, [&](size_t, size_t t0, size_t t1) {
            for (size_t t = t0; t < t1; ++t) {
                if (t == 0) {
                    sumas(nullptr);
                    continue;
                }
                const size_t b = t - 1;
                const qint32 desde = qint32(size_t(g) * b / bloques) + 1;
                const qint32 hasta = qint32(size_t(g) * (b + 1) / bloques);
                for (qint32 k = desde; k <= hasta; ++k) {
                    const GrupoMinMax v = DeGrupo<UnaFila>(f, c, k);
                    partes[b].agrega(v, Media(v));
                }
            }
        });
        for (const Extremos& p : partes)
            e.une(p);
    }
    e.guarda(c);
    c.mediaGeneral = sumaMedias / g;
    c.mediaMaximos = sumaAltos / g;
    c.mediaMinimos = sumaBajos / g;
    return rangos;
}

// The pooled sigma (see the header); 0 when nothing measures it.
template <bool UnaFila>
double SigmaAgrupada(const CartaMinMax& c, double rangos)
{
    const qint32 g = c.grupos.size();
    if constexpr (!UnaFila) {
        double suma = 0;
        qint32 grupos = 0;
        for (qint32 k = 1; k <= g; ++k) {
            const GrupoMinMax& v = c.valores[size_t(k)];
            if (v.cuenta < 2)
                continue;
            suma += DivSegura(v.alto - v.bajo, Stat_d2f(qint16(std::min<qint32>(v.cuenta, 32767))));
            ++grupos;
        }
        if (grupos > 0)
            return suma / grupos;
    }
    if (g < 2)
        return 0;
    return rangos / (g - 1) / 1.128;
}

// What every group's row shares, for a pass.
struct Comunes {
    Comunes(const CartaMinMax& c, const OpcionesMinMax& o)
        : o(o), nominal(Nominal(o)), ladoSup(LadoSuperior(o.lados)), ladoInf(LadoInferior(o.lados)),
          especificacion(bool(o.especEn)), media(c.mediaGeneral), sigma(c.sigma)
    {
    }

    bool usaFecha() const { return nominal || especificacion; }

    // Group k's row (columns 1 to 7), kept in registers until written.
    struct Fila {
        double media = 0, sup = 0, inf = 0, alto = 0, bajo = 0, es = 0, ei = 0;

        void escribe(double* v) const
        {
            v[0] = 0;
            v[1] = media;
            v[2] = sup;
            v[3] = inf;
            v[4] = alto;
            v[5] = bajo;
            v[6] = es;
            v[7] = ei;
        }
    };
    // Inlined into the pass: a row handed back through memory and read
    // again as pairs stalls on every group.
    [[gnu::always_inline]] Fila fila(const GrupoMinMax& g, double fecha) const
    {
        double es = 0, ei = 0;
        if (especificacion) {
            const std::array<double, 2> e = o.especEn(fecha);
            es = e[0];
            ei = e[1];
        }
        double sup = 0, inf = 0;
        if (nominal) {
            const LimitesControl l = o.limites ? o.limites(fecha) : LimitesControl{};
            inf = l[0];
            sup = l[2];
        } else {
            const double h = 3 * DivSegura(sigma, std::sqrt(double(g.cuenta)));
            sup = media + h;
            inf = media - h;
        }
        if (o.claseA && inf < 0)
            inf = 0;
        return {Media(g), sup, inf, g.alto, g.bajo, es, ei};
    }

    // The mean limits' sums, the counts beyond the limits and the vertical
    // range, kept apart from the chart while a pass writes its table.
    struct Acumulados {
        double mediaLimSup, mediaLimInf, maximo, minimo;
        qint32 fueraSup, fueraInf;

        explicit Acumulados(const CartaMinMax& c)
            : mediaLimSup(c.mediaLimSup), mediaLimInf(c.mediaLimInf), maximo(c.maximo), minimo(c.minimo),
              fueraSup(c.fueraSup), fueraInf(c.fueraInf)
        {
        }
        // A later block's, begun from the same chart (see Extremos::une);
        // the limits' sums are not blocks'.
        void une(const Acumulados& b, const CartaMinMax& c)
        {
            Extremos::Une(b.minimo, b.maximo, minimo, maximo);
            fueraSup += b.fueraSup - c.fueraSup;
            fueraInf += b.fueraInf - c.fueraInf;
        }
        void guarda(CartaMinMax& c) const
        {
            c.mediaLimSup = mediaLimSup, c.mediaLimInf = mediaLimInf;
            c.maximo = maximo, c.minimo = minimo;
            c.fueraSup = fueraSup, c.fueraInf = fueraInf;
        }
    };

    // Adds a row to the mean limits, the counts beyond the limits and the
    // vertical range (with the tolerance limits of the sides there are).
    void acumula(Acumulados& c, const Fila& f) const
    {
        c.mediaLimSup += f.sup;
        c.mediaLimInf += f.inf;
        c.fueraSup += f.media > f.sup;
        c.fueraInf += !(f.media > f.sup) && f.media < f.inf;
        // The row's extremes first, in column order: the same values as
        // taking the columns one by one, with one step per row on the
        // running ones.
        double bajo = f.media, alto = f.media;
        Abarcar(f.sup, bajo, alto);
        Abarcar(f.inf, bajo, alto);
        Abarcar(f.alto, bajo, alto);
        Abarcar(f.bajo, bajo, alto);
        if (ladoSup)
            Abarcar(f.es, bajo, alto);
        if (ladoInf)
            Abarcar(f.ei, bajo, alto);
        Abarcar(bajo, c.minimo, c.maximo);
        Abarcar(alto, c.minimo, c.maximo);
    }

    const OpcionesMinMax& o;
    bool nominal, ladoSup, ladoInf, especificacion;
    double media, sigma;
};

template <bool UnaFila>
void Puntos(const FilasCarta& f, const OpcionesMinMax& o, CartaMinMax& c)
{
    const qint32 g = c.grupos.size();
    const Comunes comunes(c, o);
    const bool conFecha = comunes.usaFecha();
    // Every item is written below: the previous chart's are not cleared first.
    c.p.ValoresPunto.DimensionaSinBorrar(g, 7);
    c.p.PosicionesPunto.Dimensiona(g, 7);
    c.p.AlarmasEtapa.DimensionaSinBorrar(g, 1);
    double* v = c.p.ValoresPunto.fila(0);
    qint32* palabras = c.p.AlarmasEtapa.fila(0);
    std::fill(v, v + 8, 0.0);
    palabras[0] = palabras[1] = 0;
    // Groups [desde, hasta]: their rows and words, and what they add up to.
    const auto tramo = [&](qint32 desde, qint32 hasta, Comunes::Acumulados& a) {
        std::fill(palabras + 2 * size_t(desde), palabras + 2 * (size_t(hasta) + 1), 0);
        for (qint32 k = desde; k <= hasta; ++k) {
            const double fecha = conFecha ? f.FECHA[size_t(c.grupos.ultima(k))] : 0;
            const Comunes::Fila fila = comunes.fila(DeGrupo<UnaFila>(f, c, k), fecha);
            fila.escribe(v + 8 * size_t(k));
            comunes.acumula(a, fila);
        }
    };
    Comunes::Acumulados a(c);
    if (conFecha || BloquesPara(size_t(g), kGruposBloque) <= 1) {
        // The limits and tolerances at a date are the caller's: one pass.
        tramo(1, g, a);
        a.guarda(c);
        return;
    }
    // Blocks of groups on the cores, and one task that adds the limits for
    // their means in group order (the same chain as one pass).
    const size_t bloques = BloquesPara(size_t(g), kGruposBloque) - 1;
    std::vector<Comunes::Acumulados> partes(bloques, a);
    double limSup = a.mediaLimSup, limInf = a.mediaLimInf;
    EnBloques(bloques + 1, 1, [&](size_t, size_t t0, size_t t1) {
        for (size_t t = t0; t < t1; ++t) {
            if (t == 0) {
                double ls = limSup, li = limInf;
                for (qint32 k = 1; k <= g; ++k) {
                    const Comunes::Fila fila = comunes.fila(DeGrupo<UnaFila>(f, c, k), 0);
                    ls += fila.sup;
                    li += fila.inf;
                }
                limSup = ls, limInf = li;
                continue;
            }
            const size_t b = t - 1;
            tramo(qint32(size_t(g) * b / bloques) + 1, qint32(size_t(g) * (b + 1) / bloques), partes[b]);
        }
    });
    for (const Comunes::Acumulados& p : partes)
        a.une(p, c);
    a.mediaLimSup = limSup, a.mediaLimInf = limInf;
    a.guarda(c);
}

template <bool UnaFila>
void Calcula(const FilasCarta& f, const OpcionesMinMax& o, CartaMinMax& c)
{
    const double rangos = Totales<UnaFila>(f, c);
    const bool nominal = Nominal(o);
    c.centro = nominal ? o.centroNominal : c.mediaGeneral;
    if (!nominal)
        c.sigma = SigmaAgrupada<UnaFila>(c, rangos);
    Puntos<UnaFila>(f, o, c);
}

} // namespace

void LimitesMinMax(CartaMinMax& c, const OpcionesMinMax& o, qint32 k, const GrupoMinMax& grupo, double fecha)
{
    const Comunes comunes(c, o);
    (void)c.p.ValoresPunto(k, 7);
    const Comunes::Fila fila = comunes.fila(grupo, fecha);
    fila.escribe(&c.p.ValoresPunto(k, 0));
    Comunes::Acumulados a(c);
    comunes.acumula(a, fila);
    a.guarda(c);
}

void CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o, CartaMinMax& c)
{
    c.mediaGeneral = c.mediaMaximos = c.mediaMinimos = 0;
    c.mediaMin = c.maximoMin = c.minimoMin = 1E38;
    c.mediaMax = c.maximoMax = c.minimoMax = -1E38;
    c.sigma = c.centro = c.mediaLimSup = c.mediaLimInf = 0;
    c.fueraSup = c.fueraInf = 0;
    c.maximo = 1E-38, c.minimo = 1E38;
    c.Holgura = 0;
    c.notas.clear();
    FormaGrupos(f, o.periodo, c.grupos);
    const qint32 g = c.grupos.size();
    if (g == 0) {
        c.valores.clear();
        c.p.Dimensiona(0, 7);
        return;
    }
    if (c.grupos.unaFilaPorGrupo())
        Calcula<true>(f, o, c);
    else
        Calcula<false>(f, o, c);

    if (o.notas)
        NotasPorGrupo(f, c.grupos, o.columna, c.notas);
    c.Holgura = HolguraGrupos(c.notas, g);

    c.mediaLimSup /= g;
    c.mediaLimInf /= g;
    if (o.bandas) {
        if (LadoSuperior(o.lados))
            Abarcar(o.especSupPeriodo, c.minimo, c.maximo);
        if (LadoInferior(o.lados))
            Abarcar(o.especInfPeriodo, c.minimo, c.maximo);
    }
}

CartaMinMax CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o)
{
    CartaMinMax c;
    CalculaMinMax(f, o, c);
    return c;
}

} // namespace vt
