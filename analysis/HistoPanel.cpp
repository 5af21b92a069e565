/*
 * Prints the numeric panel under a histogram, at fixed page positions, from capability results
 * that are already computed. DibujaPanelHisto serves two-sided limits and DibujaPanelUnLimite a
 * single one; each chooses between a compact and a full panel, and Pearson results get the full
 * one even when the compact is asked for. The box and frames are painted first and the texts go
 * over them, with small helpers shared by the panels for the rows they have in common. The
 * capability kind settles the index names and whether the spread is written as a Greek sigma or a
 * plain s. Labels come from the language table at the moment of drawing.
 */
#include "analysis/HistoPanel.h"

#include "charts/Dibujo.h"
#include "charts/Series.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"

namespace vt {

namespace {

QString T(int item)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, 28);
}

QString G(double v)
{
    return vb::CStr(v);
}

// Kinds whose labels carry the Greek letter. Together with Ese this covers the six kinds that
// NombreIndice knows; a kind in neither group gets no sigma label.
bool Sigma(const QString& kind)
{
    return kind == QLatin1String("CP") || kind == QLatin1String("1/CP") || kind == QLatin1String("CPM");
}

bool Ese(const QString& kind)
{
    return kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM");
}

// Text t, then sigma by kind, then the tail.
void EtiquetaSigma(int x, int y, int t, const QString& kind, const QString& tail)
{
    // The parenthesis closed here is not opened in this function, so the language text T(t) has to
    // bring the opening one. A kind outside both groups prints nothing, and the value beside it is
    // left to the caller.
    if (kind == QLatin1String("CP") || kind == QLatin1String("1/CP"))
        ImprimeSimboloIzq(x, y, T(t), QStringLiteral("s"), QStringLiteral(")") + tail);
    else if (kind == QLatin1String("CPM"))
        ImprimeSimboloIzq(x, y, T(t), QStringLiteral("s"), QStringLiteral(" rg)") + tail);
    else if (Ese(kind))
        ImprimeIzq(x, y, T(t) + QStringLiteral("s)") + tail);
}

QString Cuenta(int t, const DatosPanelHisto& d)
{
    // Shows how the values split into whole subgroups, dropping any remainder: N = 103 and n = 5
    // print "(20 x 5)".
    return T(t) + QStringLiteral("  (") + vb::CStr(vb::Int(DivSegura(double(d.N), double(d.n)))) +
           QStringLiteral(" x ") + vb::CStr(double(d.n)) + QStringLiteral(")");
}

// Writes the two index rows with their formulas, leaving the numbers to the caller. With k = 3, CP
// reads Cp = tolerance/6 sigma and Cpk = Z/3, while 1/CP turns both over into Cr = 6
// sigma/tolerance and Crk = 3/Z.
void Definiciones(const CapacidadHisto& c)
{
    const QString k = G(c.k), k2 = G(2 * c.k), tol = T(13);
    const QString& kind = c.kind;
    const QString n1 = NombreIndice(kind, 1), n2 = NombreIndice(kind, 2);
    // For an unknown kind both rows stay without text, though the caller still prints the index
    // values.
    if (n1.isEmpty()) return;
    const bool inverse = CapacidadInversa(kind);
    // The Greek letter must be passed as a piece of its own between the text before and after it,
    // so these kinds cannot build the formula as a single string as the other branch does.
    if (Sigma(kind)) {
        if (inverse)
            ImprimeSimboloIzq(15, 391, T(9) + QStringLiteral(" (") + n1 + QStringLiteral(" = ") + k2,
                              QStringLiteral("s"), QStringLiteral("/") + tol + QStringLiteral(")"));
        else
            ImprimeSimboloIzq(15, 391, T(9) + QStringLiteral(" (") + n1 + QStringLiteral(" = ") + tol +
                                           QStringLiteral("/") + k2,
                              QStringLiteral("s"), QStringLiteral(")"));
    } else {
        ImprimeIzq(15, 391,
                   T(9) + QStringLiteral(" (") + n1 + QStringLiteral(" = ") +
                       (inverse ? k2 + QStringLiteral("s/") + tol : tol + QStringLiteral("/") + k2 + QStringLiteral("s")) +
                       QStringLiteral(")"));
    }
    ImprimeIzq(15, 408,
               T(10) + QStringLiteral(" (") + n2 + QStringLiteral(" = ") +
                   (inverse ? k + QStringLiteral("/Z)") : QStringLiteral("Z/") + k + QStringLiteral(")")));
}

// Labels for the values that FilaNatural prints on the same row: they end at 300, 486 and 579, and
// the figures end 45 units further right. A kind in neither group leaves the figures unlabelled.
void EtiquetasNaturales(const CapacidadHisto& c)
{
    const QString k = G(c.k), k2 = G(2 * c.k);
    if (Sigma(c.kind)) {
        ImprimeSimboloDer(300, 358, QStringLiteral("-") + k, QStringLiteral("s"), QStringLiteral(":"));
        ImprimeSimboloDer(486, 358, QStringLiteral("+") + k, QStringLiteral("s"), QStringLiteral(":"));
        ImprimeSimboloDer(579, 358, k2, QStringLiteral("s"), QStringLiteral(":"));
    } else if (Ese(c.kind)) {
        ImprimeDer(300, 358, QStringLiteral("-") + k + QStringLiteral("s:"));
        ImprimeDer(486, 358, QStringLiteral("+") + k + QStringLiteral("s:"));
        ImprimeDer(579, 358, k2 + QStringLiteral("s:"));
    }
}

void TablaPartes(const CapacidadHisto& c)
{
    const QString pct = QStringLiteral("##0.00 %"), ppm = QStringLiteral("######0");
    // The expected shares come from the Pearson curve or from the normal one; the observed shares
    // below are the same in both cases.
    const double inside = c.pearson ? c.pearsonInside : c.expectedInside;
    const double below = c.pearson ? c.pearsonBelow : c.expectedBelow;
    const double above = c.pearson ? c.pearsonAbove : c.expectedAbove;
    ImprimeIzq(264, 394, T(14));
    ImprimeDer(440, 394, T(18));
    ImprimeDer(502, 394, T(19));
    ImprimeDer(564, 394, T(20));
    ImprimeDer(620, 394, T(21));
    ImprimeIzq(264, 411, T(17) + QStringLiteral(" (%)"));
    // Shares are held as fractions: the percent format multiplies by 100 by itself, while the ppm
    // rows need the explicit 1E6. A share of 0.0027 prints as 0.27 % and as 2700 ppm.
    ImprimeDer(444, 411, vb::Format(inside, pct));
    ImprimeDer(506, 411, vb::Format(below, pct));
    ImprimeDer(568, 411, vb::Format(above, pct));
    ImprimeDer(624, 411, vb::Format(below + above, pct));
    ImprimeIzq(264, 428, T(43) + QStringLiteral(" (%)"));
    ImprimeDer(444, 428, vb::Format(c.observedInside, pct));
    ImprimeDer(506, 428, vb::Format(c.observedBelow, pct));
    ImprimeDer(568, 428, vb::Format(c.observedAbove, pct));
    ImprimeDer(624, 428, vb::Format(c.observedOutside, pct));
    ImprimeIzq(264, 445, T(17) + QStringLiteral(" (ppm)"));
    // The ppm rows give the parts outside only, so the first column stays empty.
    ImprimeDer(502, 445, vb::Format(below * 1E6, ppm));
    ImprimeDer(564, 445, vb::Format(above * 1E6, ppm));
    ImprimeDer(620, 445, vb::Format((below + above) * 1E6, ppm));
    ImprimeIzq(264, 462, T(43) + QStringLiteral(" (ppm)"));
    ImprimeDer(502, 462, vb::Format(c.observedBelow * 1E6, ppm));
    ImprimeDer(564, 462, vb::Format(c.observedAbove * 1E6, ppm));
    ImprimeDer(620, 462, vb::Format(c.observedOutside * 1E6, ppm));
}

// The compact panel's box and its left column: count, mean and sigma.
void InicioCompacto(const CapacidadHisto& c, const DatosPanelHisto& d)
{
    // The box has to be painted before any text of the panel, since it would cover what was
    // already there. The colour set next is the one the following texts are printed in.
    DibujaCaja(7, 336, 632, 475, ColorGrafica(5), true);
    Destino().ForeColor = ColorGrafica(10);
    const QString f = d.formato;
    ImprimeIzq(60, 343, Cuenta(23, d));
    ImprimeDer(250, 343, vb::Format(double(d.N), QStringLiteral("###,###")));
    ImprimeIzq(60, 377, T(24));
    ImprimeDer(250, 377, vb::Format(c.mean, f));
    EtiquetaSigma(60, 411, 25, c.kind, QStringLiteral(":"));
    ImprimeDer(250, 411, vb::Format(c.sigma, f));
}

// The compact panel's label of the natural limits, "-ks : +ks".
void EtiquetaNaturalCompacta(const CapacidadHisto& c)
{
    const QString k = G(c.k);
    if (Sigma(c.kind)) {
        ImprimeSimboloIzq(360, 411, QStringLiteral("-") + k, QStringLiteral("s"), QStringLiteral(" :"));
        ImprimeSimboloIzq(384, 411, QStringLiteral("+") + k, QStringLiteral("s"), QString());
    } else if (Ese(c.kind)) {
        ImprimeIzq(360, 411, QStringLiteral("-") + k + QStringLiteral("s : +") + k + QStringLiteral("s"));
    }
}

// The full panel's box and frames (the left one split at `corte`), then
// the count and the mean.
void InicioCompleto(const CapacidadHisto& c, const DatosPanelHisto& d, int corte)
{
    draw::Target& t = Destino();
    DibujaCaja(7, 338, 632, 478, ColorGrafica(5), true);
    t.Box(7, 338, 251, corte, 0);
    t.Box(7, corte, 251, 478, 0);
    t.Box(251, 391, 632, 478, 0);
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(15, 341, Cuenta(4, d));
    ImprimeDer(240, 341, vb::Format(double(d.N), QStringLiteral("###,###")));
    ImprimeIzq(15, 358, T(5));
    ImprimeDer(240, 358, vb::Format(c.mean, d.formato));
}

// The full panel's sigma line.
void LineaSigma(const CapacidadHisto& c, const QString& f)
{
    // Kept apart from InicioCompleto because the one-sided panel leaves this row out when
    // CapacidadConocida rejects the kind.
    EtiquetaSigma(15, 375, 6, c.kind, QString());
    ImprimeDer(240, 375, vb::Format(c.sigma, f));
}

// Skewness, kurtosis and the Anderson-Darling statistic.
void Forma(const CapacidadHisto& c)
{
    ImprimeIzq(15, 437, T(15));
    ImprimeDer(116, 437, vb::Format(c.skew, QStringLiteral("##0.00")));
    ImprimeIzq(126, 437, T(22));
    ImprimeDer(219, 437, vb::Format(c.kurt, QStringLiteral("##0.00")));
    ImprimeIzq(15, 454, T(16));
    ImprimeIzq(126, 454, vb::Format(c.andersonDarling, QStringLiteral("#0.00")));
}

// Pearson's percentile limits and their spread.
void FilaPearson(const CapacidadHisto& c, const QString& f)
{
    // Takes the place of FilaNatural on the same row and columns, so a panel must print one or the
    // other. Lp, M and Up stand where the natural lower limit, the mean and the upper limit would
    // be.
    ImprimeDer(300, 358, QStringLiteral("Lp:"));
    ImprimeDer(345, 358, vb::Format(c.Lp, f));
    ImprimeDer(393, 358, QStringLiteral("M:"));
    ImprimeDer(438, 358, vb::Format(c.M, f));
    ImprimeDer(486, 358, QStringLiteral("Up:"));
    ImprimeDer(531, 358, vb::Format(c.Up, f));
    ImprimeDer(579, 358, QStringLiteral("Up-Lp:"));
    ImprimeDer(624, 358, vb::Format(c.Up - c.Lp, f));
}

// The natural limits, the mean between them and their spread.
void FilaNatural(const CapacidadHisto& c, const QString& f)
{
    // The labels depend on the kind, but the figures are printed for every kind and whatever the
    // value of sigma.
    EtiquetasNaturales(c);
    ImprimeDer(345, 358, vb::Format(c.naturalLower, f));
    ImprimeDer(393, 358, QStringLiteral("X:"));
    ImprimeDer(438, 358, vb::Format(c.mean, f));
    ImprimeDer(531, 358, vb::Format(c.naturalUpper, f));
    ImprimeDer(624, 358, vb::Format(c.naturalSpread, f));
}

void PanelCompacto(const CapacidadHisto& c, const DatosPanelHisto& d)
{
    InicioCompacto(c, d);
    const QString f = d.formato;
    const QString n1 = NombreIndice(c.kind, 1);
    // An unknown kind loses its two labels only; the values at the right are printed regardless,
    // as TextoIndice renders them.
    if (!n1.isEmpty()) {
        ImprimeIzq(360, 343, n1 + QStringLiteral(" ="));
        ImprimeIzq(360, 377, NombreIndice(c.kind, 2) + QStringLiteral(" ="));
    }
    ImprimeDer(590, 343, TextoIndice(c.index1, c.shown1));
    ImprimeDer(590, 377, TextoIndice(c.index2, c.shown2));
    EtiquetaNaturalCompacta(c);
    ImprimeDer(590, 411, vb::Format(c.naturalLower, f) + QStringLiteral(" : ") + vb::Format(c.naturalUpper, f));
    ImprimeIzq(360, 445, T(26));
    // The normal shares can be used directly here, because DibujaPanelHisto does not send Pearson
    // results to this panel. Shares of 0.001 below and 0.002 above print 0.30 % and 3000 ppm.
    const double outside = c.expectedBelow + c.expectedAbove;
    ImprimeDer(492, 445, vb::Format(outside, QStringLiteral("##0.00 %")));
    ImprimeDer(614, 445, vb::Format(outside * 1E6, QStringLiteral("######0 ppm")));
}

} // namespace

// Gives the first name for which = 1 and the second for any other number. The empty string for an
// unknown kind is a signal that callers test before they print a label.
QString NombreIndice(const QString& kind, int which)
{
    static const struct {
        const char *kind, *first, *second;
    } names[] = {{"CP", "Cp", "Cpk"},   {"CPM", "Cpm", "Cpmk"}, {"1/CP", "Cr", "Crk"},
                 {"PP", "Pp", "Ppk"},   {"1/PP", "Pr", "Prk"},  {"CM", "Cm", "Cmk"}};
    for (const auto& e : names)
        if (kind == QLatin1String(e.kind)) return QLatin1String(which == 1 ? e.first : e.second);
    return QString();
}

void DibujaPanelHisto(const CapacidadHisto& c, const DatosPanelHisto& d)
{
    // The compact panel has no room for Pearson's percentiles and shares, so such results go on to
    // the full panel.
    if (d.compacto && !c.pearson) {
        PanelCompacto(c, d);
        return;
    }
    InicioCompleto(c, d, 430);
    const QString f = d.formato;
    LineaSigma(c, f);
    // Pearson indices are printed with their name alone, as the formulas in k and sigma that
    // Definiciones writes belong to the other kinds.
    if (c.pearson) {
        const QString n1 = NombreIndice(c.kind, 1);
        if (!n1.isEmpty()) {
            ImprimeIzq(15, 391, T(9) + QStringLiteral(" (") + n1 + QStringLiteral(" 99.73%)"));
            ImprimeIzq(15, 408, T(10) + QStringLiteral(" (") + NombreIndice(c.kind, 2) + QStringLiteral(")"));
        }
        ImprimeDer(240, 391, vb::Format(c.pearson1, QStringLiteral("#0.000")));
        ImprimeDer(240, 408, vb::Format(c.pearson2, QStringLiteral("#0.000")));
    } else {
        Definiciones(c);
        ImprimeDer(240, 391, TextoIndice(c.index1, c.shown1));
        ImprimeDer(240, 408, TextoIndice(c.index2, c.shown2));
    }
    Forma(c);

    // The four labels of the limits row end at the same columns as those of the row below, so each
    // figure lines up with its natural or Pearson counterpart.
    ImprimeDer(300, 341, T(2) + QStringLiteral(":"));
    ImprimeDer(345, 341, vb::Format(c.lower, f));
    ImprimeDer(393, 341, T(8) + QStringLiteral(":"));
    ImprimeDer(438, 341, vb::Format(c.nominal, f));
    ImprimeDer(486, 341, T(3) + QStringLiteral(":"));
    ImprimeDer(531, 341, vb::Format(c.upper, f));
    ImprimeDer(579, 341, T(13) + QStringLiteral(":"));
    ImprimeDer(624, 341, vb::Format(c.T, f));
    if (c.pearson) {
        FilaPearson(c, f);
        ImprimeDer(300, 375, QStringLiteral("CpL:"));
        ImprimeDer(345, 375, vb::Format(c.CpL, QStringLiteral("#0.000")));
        ImprimeDer(486, 375, QStringLiteral("CpU:"));
        ImprimeDer(531, 375, vb::Format(c.CpU, QStringLiteral("#0.000")));
    } else {
        FilaNatural(c, f);
        // The row of z values divides by sigma, so it is left out, labels included, when the
        // spread is below the minimum.
        if (c.sigma >= kSigmaMinima) {
            const QString z = QStringLiteral("#0.000");
            ImprimeDer(300, 374, T(36) + QStringLiteral(":"));
            // zL changes sign to stand beside the nominal's signed distance from the mean. For the
            // nominal, a value of 10 with mean 9 and sigma 0.5 prints 2.000.
            ImprimeDer(345, 374, vb::Format(-c.zL, z));
            ImprimeDer(393, 374, T(44) + QStringLiteral(":"));
            ImprimeDer(438, 374, vb::Format(DivSegura(c.nominal - c.mean, c.sigma), z));
            ImprimeDer(486, 374, T(38) + QStringLiteral(":"));
            ImprimeDer(531, 374, vb::Format(c.zU, z));
        }
    }
    TablaPartes(c);
}

namespace {

// The share table of a one-sided panel: inside and beyond the given limit.
void TablaPartesUnLimite(const CapacidadUnLimite& u, int y0, bool valores)
{
    const QString pct = QStringLiteral("##0.00 %"), ppm = QStringLiteral("######0");
    const bool pearson = u.c.pearson;
    // Moves the rows down by one for Pearson, matching the callers' y0 of 394 against 393, so the
    // first row stays 17 below the headings in both cases.
    const int d = pearson ? 1 : 0;
    ImprimeIzq(264, y0, T(14));
    ImprimeDer(460, y0, T(18));
    ImprimeDer(600, y0, T(21));
    ImprimeIzq(264, 410 + d, T(17) + QStringLiteral(" (%)"));
    ImprimeIzq(264, 427 + d, T(43) + QStringLiteral(" (%)"));
    ImprimeIzq(264, 444 + d, T(17) + QStringLiteral(" (ppm)"));
    ImprimeIzq(264, 461 + d, T(43) + QStringLiteral(" (ppm)"));
    if (!valores) return;
    // With one limit the inside share is simply the complement: 0.002 outside prints 99.80 % and
    // 0.20 %, and 2000 in the ppm row.
    ImprimeDer(464, 410 + d, vb::Format(1 - u.esperadoFuera, pct));
    ImprimeDer(604, 410 + d, vb::Format(u.esperadoFuera, pct));
    ImprimeDer(464, 427 + d, vb::Format(1 - u.observadoFuera, pct));
    ImprimeDer(604, 427 + d, vb::Format(u.observadoFuera, pct));
    ImprimeDer(600, 444 + d, vb::Format(u.esperadoFuera * 1E6, ppm));
    ImprimeDer(600, 461 + d, vb::Format(u.observadoFuera * 1E6, ppm));
}

// Shares its left column with the two-sided compact panel. The row at 343, which holds the first
// index there, stays empty on the right because one limit gives a single index.
void PanelCompactoUnLimite(const CapacidadUnLimite& u, const DatosPanelHisto& d)
{
    const CapacidadHisto& c = u.c;
    InicioCompacto(c, d);
    const QString f = d.formato;
    const QString nombre = NombreIndice(c.kind, 2);
    if (!nombre.isEmpty()) ImprimeIzq(360, 377, nombre + QStringLiteral(" ="));
    ImprimeDer(590, 377, TextoIndice(u.indice, u.shown));
    EtiquetaNaturalCompacta(c);
    ImprimeIzq(360, 445, T(26));
    // With hardly any spread the labels already printed remain, but the natural limits and the
    // expected share are left blank. The index is printed before this test, so it appears either
    // way.
    if (c.sigma < kSigmaMinima) return;
    ImprimeDer(590, 411, vb::Format(c.naturalLower, f) + QStringLiteral(" : ") + vb::Format(c.naturalUpper, f));
    ImprimeDer(492, 445, vb::Format(u.esperadoFuera, QStringLiteral("##0.00 %")));
    ImprimeDer(614, 445, vb::Format(u.esperadoFuera * 1E6, QStringLiteral("######0 ppm")));
}

} // namespace

// Follows the order of DibujaPanelHisto but prints just the limit that exists, in the column it
// has there, and a single index. The row at 391 for the first index is left empty.
void DibujaPanelUnLimite(const CapacidadUnLimite& u, const DatosPanelHisto& d)
{
    const CapacidadHisto& c = u.c;
    if (d.compacto && !c.pearson) {
        PanelCompactoUnLimite(u, d);
        return;
    }
    InicioCompleto(c, d, 429);
    const QString f = d.formato;
    const bool superior = u.limite.superior;
    // Without this test a kind that has no label would show a bare sigma value.
    if (CapacidadConocida(c.kind))
        LineaSigma(c, f);
    Forma(c);

    ImprimeDer(393, 341, T(8) + QStringLiteral(":"));
    ImprimeDer(438, 341, vb::Format(c.nominal, f));
    if (superior) {
        ImprimeDer(486, 341, T(3) + QStringLiteral(":"));
        ImprimeDer(531, 341, vb::Format(c.upper, f));
    } else {
        ImprimeDer(300, 341, T(2) + QStringLiteral(":"));
        ImprimeDer(345, 341, vb::Format(c.lower, f));
    }
    const QString nombre = NombreIndice(c.kind, 2);
    const QString k = G(c.k);
    // This branch prints its own index, percentiles and shares and then returns, so everything
    // after it applies to the other kinds alone.
    if (c.pearson) {
        if (!nombre.isEmpty()) ImprimeIzq(15, 408, T(10) + QStringLiteral(" (") + nombre + QStringLiteral(")"));
        ImprimeDer(240, 408, vb::Format(u.indicePearson, QStringLiteral("#0.000")));
        FilaPearson(c, f);
        if (superior) {
            ImprimeDer(486, 374, QStringLiteral("CpU:"));
            ImprimeDer(531, 374, vb::Format(c.CpU, QStringLiteral("#0.000")));
        } else {
            ImprimeDer(300, 374, QStringLiteral("CpL:"));
            ImprimeDer(345, 374, vb::Format(c.CpL, QStringLiteral("#0.000")));
        }
        // Pearson figures are always filled in, as this branch does not depend on sigma being
        // above the minimum.
        TablaPartesUnLimite(u, 394, true);
        return;
    }
    FilaNatural(c, f);
    // One test governs both the z row and the figures of the share table, so they appear or vanish
    // together.
    const bool conSigma = c.sigma >= kSigmaMinima;
    if (conSigma) {
        const QString z = QStringLiteral("#0.000");
        ImprimeDer(393, 374, T(44) + QStringLiteral(":"));
        ImprimeDer(438, 374, vb::Format(DivSegura(c.nominal - c.mean, c.sigma), z));
        if (superior) {
            ImprimeDer(486, 374, T(38) + QStringLiteral(":"));
            ImprimeDer(531, 374, vb::Format(c.zU, z));
        } else {
            ImprimeDer(300, 374, T(36) + QStringLiteral(":"));
            ImprimeDer(345, 374, vb::Format(-c.zL, z));
        }
    }
    if (!nombre.isEmpty()) {
        const bool inversa = CapacidadInversa(c.kind);
        // The same wording as the second row of Definiciones: with k = 3, PP gives Ppk = Z/3 and
        // 1/PP gives Prk = 3/Z. That function is not called here because it would also print the
        // first index.
        ImprimeIzq(15, 410,
                   T(10) + QStringLiteral(" (") + nombre + QStringLiteral(" = ") +
                       (inversa ? k + QStringLiteral("/Z)") : QStringLiteral("Z/") + k + QStringLiteral(")")));
    }
    ImprimeDer(240, 410, TextoIndice(u.indice, u.shown));
    TablaPartesUnLimite(u, 393, conSigma);
}

} // namespace vt
