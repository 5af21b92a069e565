#include "analysis/HistogramaColectivo.h"

#include "charts/Cuadritos.h"
#include "charts/Curvas.h"
#include "charts/Dibujo.h"
#include "analysis/HistoUnLimite.h"
#include "charts/Escalas.h"
#include "charts/Series.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

int I(double v)
{
    return static_cast<int>(RedondeaPar(v));
}

struct NombresIndice {
    const char* uno;
    const char* dos;
};

// The index names of a kind; nullptr names for an unknown kind.
NombresIndice Nombres(const QString& kind)
{
    if (kind == QLatin1String("CP")) return {"Cp", "Cpk"};
    if (kind == QLatin1String("1/CP")) return {"Cr", "Crk"};
    if (kind == QLatin1String("PP")) return {"Pp", "Ppk"};
    if (kind == QLatin1String("1/PP")) return {"Pr", "Prk"};
    if (kind == QLatin1String("CM")) return {"Cm", "Cmk"};
    if (kind == QLatin1String("CPM")) return {"Cpm", "Cpmk"};
    return {nullptr, nullptr};
}

QString Num(double v)
{
    return vb::Format(v, QStringLiteral("#0.00"));
}

} // namespace

RectPanel CeldaColectiva(int panel, Grilla g, int arriba, bool grande, int izquierda, int recorte, int limite)
{
    RectPanel r;
    if (panel < 1 || panel > limite || g.columnas < 1 || g.filas < 1)
        return r;
    const int C = g.columnas;
    int f = panel, l = panel;
    if (!CeldasPanel(panel, g, grande, f, l))
        return r;
    const double W = AnchoPagina / C, H = (AltoPagina - arriba) / g.filas;
    r.x1 = I(izquierda + ((f - 1) % C) * W);
    r.x2 = I(izquierda + ((l - 1) % C) * W + W - recorte);
    r.y1 = I(arriba + 14 + ((f - 1) / C) * H);
    r.y2 = I(arriba + 14 + ((l - 1) / C) * H + (H - 48) + 5);
    r.valido = true;
    return r;
}

void CompletaLimites(const QString& lados, const QString& tipoAnalisis, double& lsl, double& nominal, double& usl)
{
    if (lados != QLatin1String("S") && lados != QLatin1String("I"))
        return;
    const bool superior = lados == QLatin1String("S");
    const LimiteUnico l = LimiteReflejado(superior, superior ? usl : lsl, nominal, tipoAnalisis == QLatin1String("A"));
    lsl = l.lower;
    nominal = l.nominal;
    usl = l.upper;
}

QString TextoIndicesBilateral(const CapacidadHisto& c, bool pearson)
{
    const NombresIndice n = Nombres(c.kind);
    if (!n.uno)
        return QString();
    if (c.sigma < kSigmaMinima)
        return QString::fromLatin1(n.uno) + QLatin1Char(':') + QString::fromLatin1(n.dos) + QStringLiteral(" = -");
    const double uno = pearson ? c.pearson1 : c.index1;
    const double dos = pearson ? c.pearson2 : c.index2;
    return QString::fromLatin1(n.uno) + QLatin1Char('=') + Num(uno) + QStringLiteral(" : ") + QString::fromLatin1(n.dos)
           + QLatin1Char('=') + Num(dos);
}

QString TextoIndiceUnilateral(const CapacidadHisto& c, const QString& lados, bool pearson)
{
    const NombresIndice n = Nombres(c.kind);
    if (!n.uno)
        return QString();
    const bool superior = lados == QLatin1String("S");
    double k = 0;
    if (pearson)
        k = superior ? c.CpU : c.CpL;
    else
        k = DivSegura(DivSegura(superior ? c.upper - c.mean : c.mean - c.lower, c.sigma), c.k);
    if (CapacidadInversa(c.kind))
        k = DivSegura(1, k);
    return QString::fromLatin1(n.dos) + QLatin1Char('=') + Num(k);
}

CeldaHisto CalculaCeldaHisto(const std::vector<double>& valores, const ParamCelda& p)
{
    CeldaHisto c;
    c.lados = p.lados;
    c.lsl = p.lsl, c.nominal = p.nominal, c.usl = p.usl;
    const bool bilateral = p.lados == QLatin1String("B");
    if (!bilateral && p.lados != QLatin1String("S") && p.lados != QLatin1String("I"))
        return c;
    if (bilateral && c.usl - c.lsl <= 0)
        return c;
    CompletaLimites(p.lados, p.tipoAnalisis, c.lsl, c.nominal, c.usl);
    AcumuladorHistograma acc(std::max(1, p.tamSG), c.lsl, c.usl);
    // As the full histogram: the pass counts the classes a capable process will have.
    acc.countClasses(ClasesPrevistas(p.inte, !p.escalaManual, c.lsl, c.usl, p.decimales, p.escalaInf, p.escalaSup));
    acc.add(valores.data(), valores.size());
    c.valores = acc.count();
    c.subgrupos = acc.subgroups();
    if (c.subgrupos == 0)
        return c;
    c.cap = CalculaCapacidad(acc, p.ccpk, p.sigm, c.usl, c.nominal, c.lsl, p.pearson);
    const CapacidadHisto& k = c.cap;
    double lo = 0, hi = 0;
    const double bajo = p.pearson ? k.Lp : k.mean - 3 * k.sigma;
    const double alto = p.pearson ? k.Up : k.mean + 3 * k.sigma;
    if (bilateral) {
        ExtremosAutomaticos(k, lo, hi);
    } else if (p.lados == QLatin1String("I")) {
        lo = std::min(c.lsl, bajo);
        hi = std::max(c.nominal, alto);
    } else {
        lo = std::min(c.nominal, bajo);
        hi = std::max(c.usl, alto);
    }
    double inf = p.escalaInf, sup = p.escalaSup;
    c.clases = ClasesYEscala(p.inte, !p.escalaManual, lo, hi, p.decimales, inf, sup);
    c.lo = c.clases.centre - c.clases.p * c.clases.width;
    c.hi = c.clases.centre + c.clases.p * c.clases.width;
    c.frecuencias = CuentaClases(c.clases, valores, acc);
    c.texto = bilateral ? TextoIndicesBilateral(k, p.pearson) : TextoIndiceUnilateral(k, p.lados, p.pearson);
    c.dibujable = true;
    return c;
}

void DibujaCeldaHisto(const CeldaHisto& c, const RectPanel& r, int filas, const QString& titulo, int decimales,
                      const QString& textoLSL, const QString& textoUSL, const QString& textoNominal)
{
    if (!c.dibujable || !r.valido)
        return;
    draw::Target& t = Destino();
    const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    DibujaMarco(x1 - 2, y1, x2 + 2, y2, 0, 10);
    const int m = c.clases.classes();
    DibujaBarras(QList<double>(c.frecuencias.begin(), c.frecuencias.end()), x1, y1, x2, y2, m);
    const int xc = I((x1 + x2) / 2.0);
    const int h = I(double(c.clases.g) / m * (x2 - x1));
    const double desde = c.clases.axisMin, hasta = c.clases.axisMax;
    const auto X = [&](double v) { return xc - h + DivSegura(v - desde, hasta - desde) * 2 * h; };
    struct Linea {
        bool dibuja;
        double v;
        const QString& texto;
    };
    const bool bilateral = c.lados == QLatin1String("B");
    const Linea lineas[] = {{bilateral || c.lados == QLatin1String("I"), c.lsl, textoLSL},
                            {bilateral || c.lados == QLatin1String("S"), c.usl, textoUSL},
                            {true, c.nominal, textoNominal}};
    t.ForeColor = ColorGrafica(15);
    for (const Linea& l : lineas) {
        const double x = X(l.v);
        if (!l.dibuja || !(x > x1 && x < x2))
            continue;
        t.Line(x, y1, x, y2, ColorGrafica(13));
        t.ForeColor = ColorGrafica(15);
        ImprimeCentro(I(x), y1 - 13, l.texto);
    }
    const CapacidadHisto& k = c.cap;
    if (k.pearson)
        NoNormal(xc - h, y1 + 2, xc + h, y2 - 2, desde, hasta, k.M, k.Lp, k.Up);
    else
        Normal(xc - h, y1 + 2, xc + h, y2 - 2, desde, hasta, k.mean, k.sigma);
    int pasosH = 1, pasosV = 3;
    if (filas <= 2) pasosH = 6, pasosV = 8;
    else if (filas == 3) pasosH = 4, pasosV = 6;
    else if (filas == 4) pasosH = 2, pasosV = 5;
    else if (filas == 5) pasosH = 2, pasosV = 4;
    t.ForeColor = ColorGrafica(15);
    pasosH = PasosLegiblesH(c.lo, c.hi, I(X(c.lo)), I(X(c.hi)), pasosH, decimales);
    Escala(QStringLiteral("H"), c.lo, c.hi, I(X(c.lo)), y2 + 4, I(X(c.hi)), y2 + 4, pasosH, decimales);
    const double mayor =
        c.frecuencias.empty() ? 1 : std::max(1.0, *std::max_element(c.frecuencias.begin(), c.frecuencias.end()));
    t.ForeColor = ColorGrafica(15);
    EscalaEntera(QStringLiteral("V"), 0, mayor, x1 - 10, y1 - 1, x1 - 10, y2 - 8, pasosV);
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(x1 - 21, y2 + 15, titulo);
    ImprimeDer(x2 + 6, y2 + 15, c.texto);
}

} // namespace vt
