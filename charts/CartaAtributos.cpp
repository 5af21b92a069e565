#include "charts/CartaAtributos.h"

#include "charts/Dibujo.h"
#include "charts/NotasBitacora.h"
#include "charts/Reglas.h"
#include "core/Estadistica.h"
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

void Limites(CartaAtributos& c, const OpcionesAtributos& o, qint32 k, double fecha, bool nominal)
{
    const double d = c.d[size_t(k)], n = c.n[size_t(k)];
    const double razon = DivSegura(d, n);
    double valor = 0, sup = 0, inf = 0;
    switch (o.tipo) {
    case TipoAtributo::P:
        valor = 100 * razon;
        break;
    case TipoAtributo::NP:
    case TipoAtributo::C:
        valor = d;
        break;
    case TipoAtributo::U:
        valor = razon;
        break;
    }
    if (nominal) {
        const LimitesControl l = o.limites ? o.limites(fecha) : LimitesControl{};
        inf = l[0];
        sup = l[2];
    } else {
        const double centro = c.centro;
        double h = 0;
        switch (o.tipo) {
        case TipoAtributo::P: {
            const double cp = centro / 100;
            h = 100 * 3 * DivSegura(Raiz(cp * (1 - cp)), std::sqrt(std::max(0.0, n)));
            break;
        }
        case TipoAtributo::NP:
            h = 3 * Raiz(centro * (1 - c.pBarra));
            break;
        case TipoAtributo::C:
            h = 3 * Raiz(centro);
            break;
        case TipoAtributo::U:
            h = 3 * DivSegura(Raiz(centro), std::sqrt(std::max(0.0, n)));
            break;
        }
        sup = centro + h;
        inf = centro - h;
    }
    if (inf < 0)
        inf = 0;
    double es = 0, ei = 0;
    if (o.lineasEsp && o.especEn) {
        const std::array<double, 3> e = o.especEn(fecha);  // upper, lower, nominal sample size
        const double S = e[0], I = e[1], M = e[2];
        if (!o.claseD && o.tipo == TipoAtributo::P) {
            es = 100 * DivSegura(S, M);
            ei = 100 * DivSegura(I, M);
        } else if (!o.claseD && o.tipo == TipoAtributo::U) {
            es = DivSegura(S, M);
            ei = DivSegura(I, M);
        } else if (o.claseD && o.tipo == TipoAtributo::U) {
            es = DivSegura(S, 100);
            ei = DivSegura(I, 100);
        } else {
            es = S;
            ei = I;
        }
    }
    Tabla<double>& v = c.p.ValoresPunto;
    v(k, 1) = valor;
    v(k, 2) = sup;
    v(k, 3) = inf;
    v(k, 4) = es;
    v(k, 5) = ei;
    c.mediaLimSup += sup;
    c.mediaLimInf += inf;
    if (valor > sup)
        ++c.fueraSup;
    else if (valor < inf)
        ++c.fueraInf;
    for (int col = 1; col <= 5; ++col) {
        c.maximo = std::max(c.maximo, v(k, col));
        c.minimo = std::min(c.minimo, v(k, col));
    }
}

} // namespace

void LimitesY(CartaAtributos& c, const OpcionesAtributos& o, qint32 k, double fecha)
{
    Limites(c, o, k, fecha, Nominal(o));
}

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
    c.fueraSup = c.fueraInf = 0;
    c.maximo = 0, c.minimo = 1E38;
    c.Holgura = 0;
    c.centroExcesivo = false;
    c.grupos.primera.clear();
    c.grupos.ultima.clear();
    c.p.Dimensiona(0, 5);

    c.incorrecta = FilaIncorrecta();
    ClavesPeriodo(f, o.periodo, c.claves);
    FormaGrupos(f, c.claves, c.grupos);
    const qint32 g = c.grupos.size();
    if (g == 0)
        return;

    // First pass: each group's count and sample total.
    const bool conTamano = ConTamano(o.tipo, o.claseD);
    c.d.assign(size_t(g) + 1, 0);
    c.n.assign(size_t(g) + 1, 0);
    double sumaD = 0, sumaN = 0;
    const bool sinNulos = f.nulos == 0;
    const bool tope = o.tipo == TipoAtributo::P || o.tipo == TipoAtributo::NP;
    bool mal = false;
    for (qint32 k = 1; k <= g; ++k) {
        double d = 0, n = 0;
        const size_t desde = size_t(c.grupos.primera[size_t(k - 1)]), hasta = size_t(c.grupos.ultima[size_t(k - 1)]);
        for (size_t i = desde; i <= hasta; ++i) {
            if (!sinNulos && f.nulo[i])
                continue;
            const double di = f.valor[i];
            const double ni = conTamano ? fa.tamano[i] : 1;
            // A row that cannot make a chart (RevisaCuentas says which).
            mal |= di < 0 || ni < 0 || (di > 0 && ni == 0) || (tope && di > ni);
            d += di;
            n += ni;
        }
        c.d[size_t(k)] = d;
        c.n[size_t(k)] = n;
        sumaD += d;
        sumaN += n;
        c.cuentaMin = std::min(c.cuentaMin, d);
        c.cuentaMax = std::max(c.cuentaMax, d);
        const double r = DivSegura(d, n);
        c.razonMin = std::min(c.razonMin, r);
        c.razonMax = std::max(c.razonMax, r);
    }
    if (mal && !o.claseD) {
        c.incorrecta = RevisaCuentas(fa, o.tipo, o.claseD);
        if (c.incorrecta.cuantas > 0) {
            c.grupos.primera.clear();
            c.grupos.ultima.clear();
            return;
        }
    }
    c.sumaCuentas = sumaD;
    c.cuentaMedia = sumaD / g;
    c.razonMedia = DivSegura(sumaD, sumaN);
    c.pBarra = c.razonMedia;

    // Centre line.
    if (Nominal(o)) {
        c.centro = o.centroNominal;
        if (o.tipo == TipoAtributo::P && c.centro > 100) {
            c.centroExcesivo = true;
            return;
        }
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

    // Second pass: each group's limits and lines at its own last row.
    c.p.Dimensiona(g, 5);
    c.p.NumeraPosiciones();
    const bool nominal = Nominal(o);
    for (qint32 k = 1; k <= g; ++k)
        Limites(c, o, k, f.FECHA[size_t(c.grupos.ultima[size_t(k - 1)])], nominal);

    // Notes of the charted column, per group.
    c.notas.assign(size_t(g) + 1, QString());
    if (o.notas) {
        qint32 k = 1;
        for (qsizetype i : f.conBitacora) {
            if (f.nulo[size_t(i)] || i < c.grupos.primera[0])
                continue;
            while (k < g && i > c.grupos.ultima[size_t(k - 1)])
                ++k;
            if (i > c.grupos.ultima[size_t(k - 1)])
                break;
            const QString nota = NotaBitacoraColumna(f.BITACORA[size_t(i)], o.columna);
            if (!nota.isEmpty())
                c.notas[size_t(k)] += nota + QLatin1Char('&');
        }
    }
    c.Holgura = HolguraGrupos(c.notas, g);

    if (Opcion(o.param.Alrm)) {
        const int grupo = c.muestraRazon() ? GrupoReglas::Medias : GrupoReglas::Individuales;
        // The tolerance is judged only where its lines are drawn.
        ParamGraficaT param = o.param;
        if (!o.lineasEsp)
            param.Limi.clear();
        EvaluaReglas(c.p, param, QStringLiteral("ATR"), 0, c.centro, 0, c.centro, 0, 1, grupo, o.lados);
    }

    if (c.muestraRazon()) {
        c.mediaLimSup /= g;
        c.mediaLimInf /= g;
    } else {
        c.mediaLimSup = c.p.ValoresPunto(1, 2);
        c.mediaLimInf = c.p.ValoresPunto(1, 3);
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

bool LadoSuperior(const QString& lados)
{
    const QString l = vb::UCase(vb::Trim(lados));
    return l == QLatin1String("B") || l == QLatin1String("S");
}

bool LadoInferior(const QString& lados)
{
    const QString l = vb::UCase(vb::Trim(lados));
    return l == QLatin1String("B") || l == QLatin1String("I");
}

LimitesControl LimitesAtributosParaFijar(const CartaAtributos& c)
{
    return {c.mediaLimInf, c.centro, c.mediaLimSup};
}

} // namespace vt
