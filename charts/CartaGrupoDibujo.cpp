/*
 * Lays out the group chart on a 640 x 480 page, from results already computed in CartaGrupo.
 * DibujaGrupo fixes the geometry and the value range in one Dibujo, which the helpers then read,
 * so the mean panel, the change panel, the grid and the labels share one x per subgroup. The
 * helpers draw on the current target in painting order, and later strokes cover earlier ones. The
 * label interval must be settled before the first panel, because grid, member numbers and subgroup
 * labels each step by it.
 */
#include "charts/CartaGrupo.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/RangosDensos.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cstdlib>

namespace vt {

namespace {

constexpr int kXIzq = 60;

struct Panel {
    int arr, aba, vuelo;              // box and the grid's overhang
    double escArr, escAba;            // axis-label offsets in UnidadY
};

// Fixed coordinates of one layout. Each box is left, top, right, bottom, and the second is painted
// over the first; filasX and filasR are the heights of the five text rows of each block in the
// side panel.
struct PaginaGrupo {
    Panel x, r;
    int cajas[2][4];
    int xCentro, yTituloX, yTituloR;
    int filasX[5], yTam, filasR[5];
    int itemTam;
    int yEtiquetas;
};

// Filled by position: a field added to or moved in PaginaGrupo or Panel must be changed in both
// tables.
constexpr PaginaGrupo kCompacta{{15, 264, 7, 8, 3}, {314, 466, 7, 11, 8},
                                {{514, 7, 638, 472}, {514, 210, 638, 278}},
                                576, 20, 291, {52, 84, 116, 148, 180}, 235, {322, 353, 384, 415, 446}, 25, 280};
constexpr PaginaGrupo kCompleta{{96, 282, 6, 11, 3}, {323, 466, 6, 12, 7},
                                {{513, 85, 638, 475}, {513, 254, 638, 314}},
                                575, 93, 319, {112, 129, 146, 180, 197}, 276, {338, 355, 372, 406, 423}, 18, 296};

// Holds references only, so it must not outlive the DibujaGrupo call that builds it.
struct Dibujo {
    const CartaGrupo& c;
    const OpcionesDibujoGrupo& od;
    const PaginaGrupo& pg;
    int der = 502;
    int extra = 0;      // label slots + the incomplete subgroup's cell
    double paso = 0;
    double maxX = 0, minX = 0;
    // Read anew at each call, so a step raised through od.tics takes effect at once; the floor of
    // 1 keeps the loops that advance by it from running forever.
    qint16 tics() const { return std::max<qint16>(1, od.tics ? *od.tics : od.param.Tics); }
    QString txt(int item, int seccion) const { return od.texto ? od.texto(item, seccion) : QString(); }
    QString fmt(double v) const { return od.formato ? od.formato(v) : vb::CStr(v); }
    // Centre of cell j: with paso 22.1, subgroup 1 falls at 60 + 11.05, so 71.
    int x(qint32 j) const { return vb::CInt(kXIzq + paso * (j - 0.5)); }
};

void Fondo(const Panel& p, int divisiones)
{
    // One unit is a 200th of the panel's height, so the margins of frame and box grow with the
    // panel.
    const double u = (p.aba - p.arr) * 0.005;
    DibujaMarco(58, vb::CInt(p.arr - 5 * u), 504, vb::CInt(p.aba + 5 * u), 0, divisiones);
    DibujaCaja(kXIzq, p.arr - 3 * u, 502, p.aba + 3 * u, ColorGrafica(3), false);
}

void Rejilla(const Dibujo& d, const Panel& p)
{
    if (vb::UCase(vb::Trim(d.od.param.Grid)) != QLatin1String("S"))
        return;
    FijaEstiloLinea(draw::style::Dot);
    for (qint32 j = d.tics(); j <= d.c.completos; j += d.tics())
        Destino().Line(d.x(j), p.arr - p.vuelo, d.x(j), p.aba + p.vuelo, ColorGrafica(11));
    // The style belongs to the target, not to the line, so it is put back before the series are
    // drawn.
    FijaEstiloLinea(draw::style::Solid);
}

void InteriorX(const Dibujo& d)
{
    const CartaGrupo& c = d.c;
    const Panel& p = d.pg.x;
    Fondo(p, 8);
    // Specification series go first, so that grid, ranges and means stay visible over them.
    if (d.od.especSup || d.od.especInf) {
        const QString lados = vb::UCase(vb::Trim(d.od.lados));
        const int sup = d.od.imprimiendo ? 4 : 2, inf = d.od.imprimiendo ? 5 : 3;
        if (lados == QLatin1String("B") || lados == QLatin1String("S"))
            DibujaSerie(c.p, 6, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 2, 0, sup, 1);
        if (lados == QLatin1String("B") || lados == QLatin1String("I"))
            DibujaSerie(c.p, 7, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 2, 0, inf, 1);
    }
    Rejilla(d, p);
    DibujaRangosDensos(c.p, 2, 3, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 13, 0);
    DibujaSerie(c.p, 1, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 12, 1, 0, 1);
    DibujaSerie(c.p, 2, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 12, 0, 0, 1);
    DibujaSerie(c.p, 3, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, d.maxX, d.minX, 12, 0, 0, 1);
}

void InteriorR(const Dibujo& d)
{
    const CartaGrupo& c = d.c;
    const Panel& p = d.pg.r;
    Fondo(p, 6);
    Rejilla(d, p);
    // A change needs a previous subgroup; with only one, the panel keeps just its frame and grid.
    if (c.completos < 2)
        return;
    for (int col : {4, 5})
        DibujaSerie(c.p, col, kXIzq, p.arr, d.der, p.aba, c.completos, d.extra, c.cambioMax, c.cambioMin, 12, 1, 0,
                    2);
}

void Escala(const Dibujo& d, const Panel& p, double mn, double mx, int pasos)
{
    const double u = (p.aba - p.arr) * 0.005;
    Destino().ForeColor = ColorGrafica(14);
    // Qualified, as this helper hides the function of the same name. In the compact mean panel a
    // unit is 1.245, so the offset 8 puts the top label at 15 - 9.96, that is 5.
    vt::Escala(QStringLiteral("V"), mn, mx, kXIzq - 11, vb::CInt(p.arr - p.escArr * u), 0,
               vb::CInt(p.aba - p.escAba * u), pasos, d.od.decimales);
}

// The member numbers of one role at their points, `dy` units off the
// point: at every subgroup while the cells can hold a number, else at the
// labelled subgroups only, as numbers on top of one another could not be
// read.
void EtiquetasMiembro(const Dibujo& d, RolMiembro rol, int columna, const Panel& p, double mx, double mn, int dy)
{
    const CartaGrupo& c = d.c;
    const std::vector<int>& m = c.miembro[size_t(rol)];
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(11);
    // The number n is measured as the highest a member can have, so if it fits in a cell the
    // others do too.
    const qint32 paso = d.paso >= t.TextWidth(vb::CStr(c.n)) ? 1 : d.tics();
    for (qint32 j = paso; j <= c.completos; j += paso) {
        if (size_t(j) >= m.size() || m[size_t(j)] < 1)
            continue;
        const double v = c.p.ValoresPunto(j, columna);
        // The y axis grows downwards, hence 1 minus the fraction. In a panel from 96 to 282 with
        // range 0 to 10, the value 5 gives 189, and dy -14 prints its number at 175. The range
        // must be the one the series was drawn with, or the numbers leave their points.
        const int y = vb::CInt(p.arr + (p.aba - p.arr) * (1 - DivSegura(v - mn, mx - mn)));
        ImprimeCentro(d.x(j), y + dy, vb::CStr(m[size_t(j)]));
    }
}

// The percent sign multiplies by 100: member 3 with parte 0.25 reads "3 (25.0%)".
QString Miembro(const MiembroFrecuente& f)
{
    return vb::Format(f.miembro, QStringLiteral("##0")) + vb::Format(f.parte, QStringLiteral(" (##0.0%)"));
}

void PanelLateral(const Dibujo& d)
{
    const CartaGrupo& c = d.c;
    const PaginaGrupo& pg = d.pg;
    draw::Target& t = Destino();
    DibujaCaja(pg.cajas[0][0], pg.cajas[0][1], pg.cajas[0][2], pg.cajas[0][3], ColorGrafica(5), true);
    DibujaCaja(pg.cajas[1][0], pg.cajas[1][1], pg.cajas[1][2], pg.cajas[1][3], ColorGrafica(1), true);
    t.ForeColor = ColorGrafica(10);
    const auto bloque = [&](int yTitulo, int titulo, const int (&ys)[5], const QString (&v)[5]) {
        ImprimeCentro(pg.xCentro, yTitulo, d.txt(titulo, 60));
        // Pairs of text item and section, in the same order as the values passed in v: highest,
        // mean, lowest, then the members most often at the top and at the bottom.
        const int items[5][2] = {{10, 27}, {11, 27}, {12, 27}, {4, 60}, {5, 60}};
        for (int i = 0; i < 5; ++i) {
            ImprimeEtiquetaValor(519, 636, ys[i], d.txt(items[i][0], items[i][1]), v[i]);
        }
    };
    const QString x[5] = {d.fmt(c.maximo), d.fmt(c.mediaGeneral), d.fmt(c.minimo),
                          Miembro(c.frecuente[RolAlto]), Miembro(c.frecuente[RolBajo])};
    bloque(pg.yTituloX, 2, pg.filasX, x);
    const QString r[5] = {d.fmt(c.cambioMax), d.fmt(c.cambioMedio), d.fmt(c.cambioMin),
                          Miembro(c.frecuente[RolCambioMax]), Miembro(c.frecuente[RolCambioMin])};
    bloque(pg.yTituloR, 3, pg.filasR, r);
    t.ForeColor = ColorGrafica(9);
    const auto cuenta = [](double v) { return vb::Format(v, QStringLiteral("######0")); };
    ImprimeEtiquetaValor(519, 636, pg.yTam, d.txt(pg.itemTam, 27),
                         cuenta(c.completos) + QStringLiteral(" x ") + cuenta(c.n));
}

} // namespace

int XDerGrupo(qint32 iniciados, qint32 pxGrLocal)
{
    const double celdas = std::max<qint32>(1, std::abs(pxGrLocal));
    // Taking 1 off before rounding and adding it after changes how halves fall, as VB's CInt
    // rounds them to even: 1 subgroup of 4 cells gives 170.5, which becomes 171 instead of 170.
    return vb::CInt(kXIzq + 442.0 * iniciados / celdas - 1) + 1;
}

void DibujaGrupo(const CartaGrupo& c, const OpcionesDibujoGrupo& od, QHash<qint32, QString>& etiquetas)
{
    // Leaves before anything is painted, so the target keeps what it had.
    if (c.completos < 1)
        return;
    Dibujo d{c, od, od.compacta ? kCompacta : kCompleta};
    d.der = XDerGrupo(c.iniciados, od.pxGrLocal);
    // Empty cells at the right count in the step: 9 complete subgroups and an incomplete one share
    // the width as 10 cells.
    d.extra = c.Holgura + (c.incompleto ? 1 : 0);
    d.paso = DivSegura(d.der - kXIzq, c.completos + d.extra);
    d.maxX = c.maximo;
    d.minX = c.minimo;
    const QString lados = vb::UCase(vb::Trim(od.lados));
    // Only a side that is shown widens the range, so a hidden limit does not flatten the means.
    if (od.especSup && (lados == QLatin1String("B") || lados == QLatin1String("S")))
        d.maxX = std::max(d.maxX, *od.especSup);
    if (od.especInf && (lados == QLatin1String("B") || lados == QLatin1String("I")))
        d.minX = std::min(d.minX, *od.especInf);
    draw::Target& t = Destino();

    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (!od.compacta && od.encabezado)
        od.encabezado();
    PanelLateral(d);

    // Asks for a label once and keeps it for later drawings. The key is j alone, so a map filled
    // from other data would give back that data's labels.
    const auto etiqueta = [&](qint32 j) -> QString {
        if (!etiquetas.contains(j) && od.etiqueta)
            etiquetas.insert(j, od.etiqueta(c.filaSubgrupo[size_t(j)], j));
        return etiquetas.value(j);
    };
    // Must precede the panels; the last subgroup's label serves as the sample for the width.
    if (od.tics)
        ElevaPasoEtiquetas(od.tics, etiqueta(c.completos), d.paso);

    InteriorX(d);
    Escala(d, d.pg.x, d.minX, d.maxX, 8);
    if (od.notas && vb::UCase(vb::Trim(od.param.Bita)) == QLatin1String("S"))
        od.notas(c, kXIzq, d.pg.x.arr, d.der, d.pg.x.aba, d.extra, d.maxX, d.minX);
    EtiquetasMiembro(d, RolAlto, 2, d.pg.x, d.maxX, d.minX, -14);
    EtiquetasMiembro(d, RolBajo, 3, d.pg.x, d.maxX, d.minX, 1);
    InteriorR(d);
    Escala(d, d.pg.r, c.cambioMin, c.cambioMax, 6);
    EtiquetasMiembro(d, RolCambioMax, 4, d.pg.r, c.cambioMax, c.cambioMin, -16);
    EtiquetasMiembro(d, RolCambioMin, 5, d.pg.r, c.cambioMax, c.cambioMin, 3);

    t.ForeColor = ColorGrafica(15);
    // Multiples of the step only: with step 5 and 23 subgroups, the labels are 5, 10, 15 and 20.
    for (qint32 j = d.tics(); j <= c.completos; j += d.tics()) {
        const QString texto = etiqueta(j);
        if (!texto.isEmpty())
            ImprimeCentro(d.x(j), d.pg.yEtiquetas, texto);
    }
}

} // namespace vt
