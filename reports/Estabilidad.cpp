#include "reports/Estabilidad.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/stats/ConstantesCartas.h"
#include "core/stats/Estadistica.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr int kSeccion = 83;

const QString kCuenta = QStringLiteral("#####0");
const QString kParte = QStringLiteral("###0.00 %");
const QString kIndice = QStringLiteral("###0.00");


qint16 N16(int n) { return qint16(std::clamp(n, 1, 32767)); }

// The subgroups, ranges and sums of one pass.
struct Paso {
    qint32 completos = 0;
    int abiertos = 0;  // values of the open subgroup
    double minimo = 1e38, maximo = -1e38;
    double previo = 0;
    double suma = 0;  // the open subgroup's (pass 2)

    void toma(double x)
    {
        ++abiertos;
        minimo = std::min(minimo, x);
        maximo = std::max(maximo, x);
    }
    // Every n-th value closes a subgroup; a whole count, since the
    // remainder of a double count costs more than the rest of a pass.
    bool cierra(int n)
    {
        if (abiertos < n)
            return false;
        abiertos = 0;
        return true;
    }
    // The range that closes a subgroup: the moving range of single values
    // from the second on (false for the first), else maximum - minimum.
    bool rango(int n, double x, double* r)
    {
        if (n == 1) {
            if (completos < 2) {
                previo = x;
                return false;
            }
            *r = std::fabs(previo - x);
            previo = x;
            return true;
        }
        *r = maximo - minimo;
        minimo = 1e38;
        maximo = -1e38;
        return true;
    }
};

QString Texto(const ContextoReporte& c, int item)
{
    return Globales().TablaIdioma.text(std::clamp(c.idioma, 1, 7), item, kSeccion);
}

QString Celda(const QString& t) { return CeldaHTML(t); }

// Below, within and above of a pair of outside counts over `total`.
QString Partes(double bajo, double sobre, double total)
{
    return SacaCeldaRoja(DivSegura(bajo, total), kParte) + Celda(vb::Format(1 - DivSegura(bajo + sobre, total), kParte))
           + SacaCeldaRoja(DivSegura(sobre, total), kParte);
}

// The verdict over columns 13 to 15, on a line of its own.
QString Veredicto(const ContextoReporte& c, bool fuera, int itemFuera)
{
    return fuera ? QStringLiteral("<td colspan=3 class=rojo>") + EscapaHTML(Texto(c, itemFuera)) + QStringLiteral("</td>")
                 : QStringLiteral("<td colspan=3>") + EscapaHTML(Texto(c, itemFuera + 1)) + QStringLiteral("</td>");
}

} // namespace

EstadisticaEstabilidad CalculaEstabilidad(const std::vector<ValorFechado>& valores, int n, const QString& lados,
                                          const HistEspecificacionesT& hist, int indice)
{
    n = std::max(1, n);
    const qint16 n16 = N16(n);
    // The sides are read once: their text is trimmed and upper-cased, too
    // dear for every value of a million.
    const QString l = vb::UCase(vb::Trim(lados));
    const bool inferior = LadoInferior(l), superior = LadoSuperior(l);
    EstadisticaEstabilidad e;
    double suma = 0, sumaRangos = 0;
    Paso p1;
    for (const ValorFechado& v : valores) {
        ++e.valores;
        suma += v.x;
        p1.toma(v.x);
        if (!p1.cierra(n))
            continue;
        ++p1.completos;
        double r = 0;
        if (p1.rango(n, v.x, &r))
            sumaRangos += r;
    }
    e.media = DivSegura(suma, e.valores);
    if (p1.completos > 0) {
        e.rangoMedio = DivSegura(sumaRangos, n == 1 ? p1.completos - 1 : p1.completos);
        e.sigma = e.rangoMedio / Stat_d2f(n16);
    }
    e.subgrupos = p1.completos;

    const double h = DivSegura(3, std::sqrt(double(n)));
    const double d2 = Stat_d2f(n16), d3 = Stat_dd3(n16), d4 = Stat_dd4(n16);
    const double rd = e.sigma * d2;
    const double rdInf = std::max(0.0, d3 * rd), rdSup = d4 * rd;
    Paso p2;
    CursorLimites limites(hist, indice);
    for (const ValorFechado& v : valores) {
        const double x = v.x;
        p2.suma += x;
        const LimitesVigentes& lv = limites.en(v.fecha);
        e.lie = lv.lie;
        e.nom = lv.nom;
        e.lse = lv.lse;
        if (inferior && e.lie > x)
            ++e.bajoEsp;
        if (superior && e.lse < x)
            ++e.sobreEsp;
        p2.toma(x);
        if (!p2.cierra(n))
            continue;
        ++p2.completos;
        const double media = DivSegura(p2.suma, n);
        p2.suma = 0;
        e.lic = lv.lic;
        e.lc = lv.lc;
        e.lsc = lv.lsc;
        if (media < e.lic)
            ++e.bajoControl;
        if (media > e.lsc)
            ++e.sobreControl;
        if (media < e.media - h * e.sigma)
            ++e.bajoNatural;
        if (media > e.media + h * e.sigma)
            ++e.sobreNatural;
        double r = 0;
        if (!p2.rango(n, x, &r))
            continue;
        const double rc = (e.lsc - e.lic) / 6 * std::sqrt(double(n)) * d2;
        if (r < std::max(0.0, d3 * rc))
            ++e.bajoRangoControl;
        if (r > d4 * rc)
            ++e.sobreRangoControl;
        if (r < rdInf)
            ++e.bajoRangoDatos;
        if (r > rdSup)
            ++e.sobreRangoDatos;
    }
    return e;
}

DerivadosEstabilidad DerivaEstabilidad(const EstadisticaEstabilidad& e, int n, const QString& lados)
{
    n = std::max(1, n);
    const qint16 n16 = N16(n);
    const double raiz = std::sqrt(double(n));
    const double d2 = Stat_d2f(n16), d3 = Stat_dd3(n16), d4 = Stat_dd4(n16);
    DerivadosEstabilidad d;
    d.k = std::floor(DivSegura(e.valores, n));
    d.rangos = n == 1 ? d.k - 1 : d.k;
    d.s = DivSegura(e.sigma, raiz);
    d.natInf = e.media - 3 * d.s;
    d.natSup = e.media + 3 * d.s;
    d.rd = e.sigma * d2;
    d.rdInf = std::max(0.0, d3 * d.rd);
    d.rdSup = d4 * d.rd;
    d.sigmaControl = (e.lsc - e.lic) / 6;
    d.rc = d.sigmaControl * raiz * d2;
    d.rcInf = std::max(0.0, d3 * d.rc);
    d.rcSup = d4 * d.rc;
    // Whether there are stored limits is what a subgroup found in force,
    // not whether they add up to 0: a characteristic measured as its
    // deviation from nominal has limits such as -1, 0, 1.
    d.hayControl = e.subgrupos > 0 && e.lsc > e.lic;
    if (d.hayControl) {
        d.t = std::sqrt((d.s * d.s + d.sigmaControl * d.sigmaControl) / 2);
        d.desacuerdo = std::fabs(e.lic - d.natInf) > d.t || std::fabs(e.lc - e.media) > d.t
                       || std::fabs(e.lsc - d.natSup) > d.t;
    }
    const double zs = DivSegura(e.lse - e.media, e.sigma);
    const double zi = DivSegura(e.media - e.lie, e.sigma);
    double entre = 0, bajo = 0, sobre = 0;
    const QString l = vb::UCase(vb::Trim(lados));
    if (l == QLatin1String("B")) {
        d.cpk = std::fabs(zi) >= std::fabs(zs) ? zs / 3 : zi / 3;
        AreasNormal(zi, zs, entre, bajo, sobre);
        d.esperado = 100 * entre;
        d.cp = DivSegura(e.lse - e.lie, 6 * e.sigma);
    } else if (l == QLatin1String("I")) {
        d.cpk = zi / 3;
        AreasNormal(zi, 0, entre, bajo, sobre);
        d.esperado = 100 - 100 * bajo;
    } else if (l == QLatin1String("S")) {
        d.cpk = zs / 3;
        AreasNormal(0, zs, entre, bajo, sobre);
        d.esperado = 100 - 100 * sobre;
    }
    return d;
}

QString SacaCeldaRoja(double valor, const QString& formato)
{
    return CeldaHTML(vb::Format(valor, formato), valor != 0 ? QStringLiteral("class=rojo") : QString());
}

QString FilasEstabilidad(const ContextoReporte& c, const RegCaracteristica& car, const EstadisticaEstabilidad& e,
                         const QString& apertura)
{
    const int n = TamanoSubgrupo(car);
    const QString l = LadosDe(car);
    const DerivadosEstabilidad d = DerivaEstabilidad(e, n, car.LadosLimite);
    const QString& est = car.FormatoMedia;
    const auto num = [&](double v) { return Celda(vb::Format(v, est)); };
    const QString tamano = Celda(vb::Format(n, kCuenta));
    const QString fin = QStringLiteral("</tr>\r\n");

    // Row 1: single values against the specification. Sides other than B,
    // I and S test nothing, yet keep the row's 15 cells.
    const bool conLados = l == QLatin1String("B") || l == QLatin1String("I") || l == QLatin1String("S");
    QString s = apertura + Celda(vb::Trim(car.ClaveCar))
                + Celda(CapitalizaTitulo(car.Descripciones[size_t(std::clamp(c.idioma, 1, 7))]))
                + Celda(vb::Format(e.valores, kCuenta)) + Celda(vb::Format(1, kCuenta)) + Celda(Texto(c, 4))
                + num(e.sigma);
    if (conLados) {
        s += LadoInferior(l) ? num(e.lie) : CeldasVacias(1);
        s += num(e.nom);
        s += LadoSuperior(l) ? num(e.lse) : CeldasVacias(1);
        s += Partes(e.bajoEsp, e.sobreEsp, e.valores);
    } else {
        s += CeldasVacias(6);
    }
    s += l == QLatin1String("B") ? Celda(vb::Format(d.cp, kIndice)) : CeldasVacias(1);
    s += Celda(vb::Format(d.cpk, kIndice)) + Celda(vb::Format(d.esperado / 100, kParte)) + fin;

    // Row 2: subgroup means against the natural limits.
    s += apertura + CeldasVacias(3) + tamano + Celda(Texto(c, 3)) + num(d.s) + num(d.natInf) + num(e.media) + num(d.natSup)
         + Partes(e.bajoNatural, e.sobreNatural, d.k) + Veredicto(c, e.bajoNatural + e.sobreNatural > 0, 8)
         + QStringLiteral("\r\n") + fin;

    // Row 3: ranges against the limits from the data.
    s += apertura + CeldasVacias(3) + tamano + Celda(Texto(c, 6)) + CeldasVacias(1) + num(d.rdInf) + num(d.rd) + num(d.rdSup)
         + Partes(e.bajoRangoDatos, e.sobreRangoDatos, d.rangos)
         + Veredicto(c, e.bajoRangoDatos + e.sobreRangoDatos > 0, 10) + QStringLiteral("\r\n") + fin;

    // Rows 4 and 5: against the stored control limits, when there are any.
    s += apertura + CeldasVacias(3) + tamano + Celda(Texto(c, 2));
    if (d.hayControl)
        s += num(d.sigmaControl) + num(e.lic) + num(e.lc) + num(e.lsc) + Partes(e.bajoControl, e.sobreControl, d.k)
             + Veredicto(c, e.bajoControl + e.sobreControl > 0, 8) + QStringLiteral("\r\n") + fin;
    else
        s += CeldasVacias(10) + fin;
    s += apertura + CeldasVacias(3) + tamano + Celda(Texto(c, 5));
    if (d.hayControl)
        s += CeldasVacias(1) + num(d.rcInf) + num(d.rc) + num(d.rcSup)
             + Partes(e.bajoRangoControl, e.sobreRangoControl, d.rangos)
             + Veredicto(c, e.bajoRangoControl + e.sobreRangoControl > 0, 10) + QStringLiteral("\r\n") + fin;
    else
        s += CeldasVacias(10) + fin;

    // Row 6: the stored limits no longer agree with the process.
    if (d.hayControl && d.desacuerdo)
        s += apertura + CeldasVacias(5) + num(d.t) + CeldaHTML(Texto(c, 12), QStringLiteral("colspan=6 align=center"))
             + CeldasVacias(3) + fin;
    return s;
}

void StableProcDeta(const ContextoReporte& c, double minimo, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida)
{
    try {
        EscribeTablaFormato(c, formato, descripcion, salida);
        RecorreHojas(c, formato, caracteristicas, [&](HojaAmbito& h) {
            QList<int> l;
            // The rows are read once; both passes walk the values taken.
            std::vector<std::vector<ValorFechado>> valores;
            if (!ValoresMedidos(c, h, l, valores))
                return;
            const ArregloCaracteristicas& car = h.caracteristicas;
            std::vector<EstadisticaEstabilidad> e;
            double total = 0;
            for (qsizetype k = 0; k < l.size(); ++k) {
                const RegCaracteristica& r = car[l[k]];
                e.push_back(CalculaEstabilidad(valores[size_t(k)], TamanoSubgrupo(r), r.LadosLimite, h.hist, l[k]));
                total += e.back().valores;
            }
            if (total <= 0)
                return;
            salida.Marcado(QStringLiteral("<p></p>"));
            salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
            salida.Marcado(QStringLiteral("<tr>") + Celda(h.producto + QStringLiteral("  ") + h.descProducto) + CeldasVacias(1)
                           + Celda(h.maquina + QStringLiteral("  ") + h.descMaquina) + QStringLiteral("</tr>"));
            salida.Marcado(QStringLiteral("</table>"));
            salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
            const QString titulos = Texto(c, 7);
            QString t = QStringLiteral("<tr>") + CeldasVacias(1);
            for (int k = 1; k <= 14; ++k)
                t += Celda(vb::Mid(titulos, 16 * k - 15, 16));
            salida.Marcado(t + QStringLiteral("</tr>"));
            int escritas = 0;
            for (qsizetype k = 0; k < l.size(); ++k) {
                if (e[size_t(k)].valores < minimo)
                    continue;
                ++escritas;
                const QString apertura = escritas % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>");
                QString filas = FilasEstabilidad(c, car[l[k]], e[size_t(k)], apertura);
                filas.chop(2);  // the writer ends the last line
                salida.Marcado(filas);
            }
            salida.Marcado(QStringLiteral("</table>"));
        });
    } catch (const LayerError& e) {
        if (c.progreso)
            c.progreso(QString());
        ReportError(c.ventana + QStringLiteral(". StableProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

ResultadoReporte StableProc(const ContextoReporte& c, const QString& minimo)
{
    const double m = vb::Val(minimo);
    const QString linea = QStringLiteral("<p>") + EscapaHTML(Texto(c, 13) + u' ' + vb::CStr(m)) + QStringLiteral("</p>");
    return EscribeReporteAmbito(
        c, QStringLiteral("StableProc"), false,
        [m](const ContextoReporte& ctx, const QString& formato, const QString& descripcion,
            const ArregloCaracteristicas& caracteristicas,
            EscritorHTML& salida) { StableProcDeta(ctx, m, formato, descripcion, caracteristicas, salida); },
        linea);
}

} // namespace vt
