/*
 * Draws the attribute chart and the MinMax chart on the current drawing target, on a page of 640
 * by 480 units. Each drawing function fixes its geometry, paints the page and the statistics
 * panel, and goes on to the plot only if there are groups. The plot goes through a Plano, which
 * turns values and group numbers into coordinates. Later drawing covers earlier, so the order of
 * calls matters. Results that are costly to find, such as runs of equal values, stay cached with
 * the points between repaints. The geometry is returned, and its ranuras tells where the points
 * lie.
 */
#include "charts/AtributosDibujo.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/Series.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vt {

namespace {

bool Opcion(const QString& v)
{
    return vb::UCase(vb::Trim(v)) == QLatin1String("S");
}


// A coordinate or step that may run past 16 bits on a chart of many
// groups, rounded as CInt does.
int Entero(double v)
{
    // Half rounds to even, so 2.5 gives 2 and 3.5 gives 4. The clamp keeps large results within
    // int, where the conversion is defined.
    return int(std::clamp(RedondeaPar(v), -2.0e9, 2.0e9));
}

QString Cuenta(double v)
{
    return vb::Format(v, QStringLiteral("######0"));
}

// Holds references to the options and geometry, so both must be complete before it is built and
// must outlive it.
class Plano {
public:
    Plano(const DibujoPeriodos& d, const GeometriaPeriodos& g, double maximo, double minimo)
        : d_(d), g_(g), max_(maximo), min_(minimo)
    {
    }
    // Larger values lie higher, towards arr. With arr 94, aba 365 and a range of 0 to 10, 10 gives
    // 94, 0 gives 365 and 5 gives 229.5, rounded to 230.
    int y(double v) const
    {
        return Entero(g_.arr + (g_.aba - g_.arr) * (1 - DivSegura(v - min_, max_ - min_)));
    }
    // One 400th of the plot height, so that margins grow with the plot; 271 units high gives
    // 0.6775.
    double u() const { return (g_.aba - g_.arr) * 0.0025; }
    double s() const { return DivSegura(g_.derProp - g_.izq, double(g_.grupos) + g_.holgura); }
    // The centre of cell k, counted from 1: with izq 68 and cells of 54.8, group 1 lies at 95.4,
    // drawn at 95.
    int x(qint32 k) const { return Entero(g_.izq + s() * (k - 0.5)); }

    // The step of the labels: raised (and kept) so that they do not overlap.
    qint16 tics() const
    {
        // The last group's label serves as the sample. The step is raised through the pointer, so
        // the caller keeps it.
        if (d_.tics && d_.etiqueta && g_.grupos > 0)
            ElevaPasoEtiquetas(d_.tics, d_.etiqueta(g_.grupos), s());
        // Not below 1: the grid and label loops advance by this step and would not end with 0.
        return std::max<qint16>(1, d_.tics ? *d_.tics : d_.param.Tics);
    }

    void marco() const
    {
        DibujaMarco(g_.izq - 2, vb::CInt(g_.arr - 10 * u()), g_.der + 2, vb::CInt(g_.aba + 10 * u()), 0, 10);
        DibujaCaja(g_.izq, g_.arr - 6 * u(), g_.der, g_.aba + 6 * u(), ColorGrafica(3), false);
    }

    // The first line is at group tics, not at 1: a step of 5 with 12 groups draws 5 and 10, the
    // same groups that etiquetas labels.
    void rejilla(qint16 tics) const
    {
        if (!Opcion(d_.param.Grid))
            return;
        FijaEstiloLinea(draw::style::Dot);
        for (qint32 k = tics; k <= g_.grupos; k += tics)
            Destino().Line(x(k), g_.arr - 7, x(k), g_.aba + 7, ColorGrafica(11));
        FijaEstiloLinea(draw::style::Solid);
    }

    void centro(double v) const
    {
        FijaEstiloLinea(draw::style::Solid);
        Destino().Line(g_.izq, y(v), g_.der, y(v), ColorGrafica(14));
    }

    void escala() const
    {
        Destino().ForeColor = ColorGrafica(14);
        Escala(QStringLiteral("V"), min_, max_, g_.izq - 11, vb::CInt(g_.arr - 14 * u()), 0,
               vb::CInt(g_.aba - 7 * u()), 10, d_.decimales);
    }

    void etiquetas(qint16 tics, int yEtiquetas) const
    {
        if (!d_.etiqueta)
            return;
        Destino().ForeColor = ColorGrafica(15);
        for (qint32 k = tics; k <= g_.grupos; k += tics) {
            const QString texto = d_.etiqueta(k);
            if (!texto.isEmpty())
                ImprimeCentro(x(k), yEtiquetas, texto);
        }
    }

    void notas(const PuntosEtapa& p, const std::vector<QString>& notas) const
    {
        if (!Opcion(d_.param.Bita))
            return;
        // Up to the last group with a note: most groups of a long chart have
        // none. Found once for the points and notes of one computation.
        TrazosPuntos::UltimaNota& u = (*p.trazos).ultimaNota;
        const quint64 valores = p.ValoresPunto.Generacion();
        // The cache holds only for the same generation of point values and the same note array,
        // told by its address and length.
        if (u.valores != valores || u.datos != notas.data() || u.n != notas.size()) {
            // Scans back from the end: notes that are empty, text, empty give 2, so the list
            // passed on has two entries.
            size_t hasta = notas.size();
            while (hasta > 0 && notas[hasta - 1].isEmpty())
                --hasta;
            u = {valores, notas.data(), notas.size(), hasta};
        }
        const size_t ultima = u.hasta;
        if (ultima == 0)
            return;
        QStringList lista;
        lista.reserve(qsizetype(ultima));
        for (size_t i = 0; i < ultima; ++i)
            lista << notas[i];
        EtiquetasPuntos(p, 1, g_.izq, g_.arr, g_.derProp, g_.aba, g_.grupos, g_.holgura, max_, min_, lista);
    }

    // A series over the proportional width (`completo`: the full one).
    // Steps and bars take one primitive per run of equal values, not one
    // per group (the same picture); steps of more runs than the span has
    // device columns are drawn as the series' envelope, which is what the
    // screen shows of them.
    void serie(const PuntosEtapa& p, int columna, int color, int marcas, int estilo, bool completo = false) const
    {
        const int der = completo ? g_.der : g_.derProp;
        // Style 0 is drawn straight from the points by DibujaSerie. The others go by runs: -1 is
        // steps, 4 and up are boxes, and 2 and 3 are translucent bars.
        if (estilo == 0 || g_.grupos < 1) {
            DibujaSerie(p, columna, g_.izq, g_.arr, der, g_.aba, g_.grupos, g_.holgura, max_, min_, color, marcas,
                        estilo, 1);
            return;
        }
        draw::Target& t = Destino();
        const double columnas = (der - g_.izq) * t.pixelWidth() / t.scaleWidth();
        // Steps of more runs than columns are known as such once the runs
        // outnumber the columns: the rest of the groups is not read.
        const bool envolvente = estilo == -1 && !t.isPaper();
        // The runs are kept with the points until they change: a repaint
        // does not read the groups again.
        TrazosPuntos::Escalones& e = (*p.trazos).escalones[columna];
        const quint64 generacion = p.ValoresPunto.Generacion();
        const double tope = envolvente ? columnas : std::numeric_limits<double>::infinity();
        // A scan cut short at a limit still proves too many runs for a lower limit, but a higher
        // one needs a new scan. A complete scan serves any limit. Bars and paper use an infinite
        // limit, so they do not get a cut list.
        if (e.valores != generacion || e.grupos != g_.grupos || (e.mas && !(tope <= e.tope))) {
            e.valores = generacion;
            e.grupos = g_.grupos;
            e.tope = tope;
            e.mas = false;
            e.fin.clear();
            e.valor.clear();
            (void)p.ValoresPunto(1, columna), (void)p.ValoresPunto(g_.grupos, columna);
            // Reads the column through a pointer, with columnas() + 1 values from one group to the
            // next; with 5 columns, group 3 lies 12 values after group 1.
            const double* valores = &p.ValoresPunto(1, columna);
            const size_t ancho = size_t(p.ValoresPunto.columnas()) + 1;
            for (qint32 i = 1; i <= g_.grupos; ++i) {
                const double v = valores[size_t(i - 1) * ancho];
                // Values 7, 7, 7, 9, 9 become runs ending at 3 and 5 with values 7 and 9.
                if (!e.valor.empty() && v == e.valor.back()) {
                    e.fin.back() = i;
                } else if (double(e.fin.size()) + 1 > tope) {
                    e.mas = true;
                    break;
                } else {
                    e.fin.push_back(i);
                    e.valor.push_back(v);
                }
            }
        }
        // The count is compared again because a complete cached list may meet a narrower target
        // than the one it was made for.
        if (envolvente && (e.mas || double(e.fin.size()) > columnas)) {
            DibujaSerie(p, columna, g_.izq, g_.arr, der, g_.aba, g_.grupos, g_.holgura, max_, min_, color, 0, 0, 1);
            return;
        }
        const std::vector<qint32>& fin = e.fin;
        const std::vector<double>& valor = e.valor;
        const double w = DivSegura(der - g_.izq, double(g_.grupos) + g_.holgura);
        // Unlike the member y, this keeps fractions; the drawing steps round where they need to. A
        // range of 0 puts the values at the bottom.
        const auto y = [this](double v) {
            const double rango = max_ - min_;
            const double f = rango == 0 || v == min_ ? 0 : (v - min_) / rango;
            return g_.arr + (g_.aba - g_.arr) * (1 - f);
        };
        const qint32 rgb = ColorGrafica(color);
        const double d = 0.0025 * 6 * (g_.aba - g_.arr);
        // Bars reach from the value to the edge of the box that marco draws, 6 u beyond the plot:
        // styles 2 and 4 to the top, the others to the bottom.
        const double borde = estilo == 2 || estilo == 4 ? g_.arr - d : g_.aba + d;
        double x1 = g_.izq;
        for (size_t r = 0; r < fin.size(); ++r) {
            const double x2 = g_.izq + w * fin[r];
            const double yv = y(valor[r]);
            if (estilo == -1) {
                if (r == 0) {
                    t.CurrentX = RedondeaPar(x1);
                    t.CurrentY = RedondeaPar(yv);
                }
                t.LineTo(t.CurrentX, RedondeaPar(yv), rgb);
                t.LineTo(RedondeaPar(x2), RedondeaPar(yv), rgb);
            } else if (estilo >= 4) {
                DibujaCaja(x1, borde, x2, yv, rgb, false);
            } else if (!t.isPaper()) {
                // Styles 2 and 3 draw nothing on paper, so a printout must ask for 4 and 5.
                const QPointF a = t.toDevice(x1, std::min(borde, yv));
                const QPointF b = t.toDevice(x2, std::max(borde, yv));
                const int l = int(RedondeaPar(a.x()));
                const int tp = int(RedondeaPar(a.y()));
                // Width and height are differences of rounded edges, so neighbouring bars meet
                // without a gap or overlap.
                MezclaTranslucida(t, l, tp, int(RedondeaPar(b.x())) - l, int(RedondeaPar(b.y())) - tp, PinturaBlend(),
                                  160);
            }
            x1 = x2;
        }
    }

private:
    const DibujoPeriodos& d_;
    const GeometriaPeriodos& g_;
    double max_, min_;
};

void Fondo(const DibujoPeriodos& d)
{
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (!d.mini && d.encabezado)
        d.encabezado();
}

QString Texto(const DibujoPeriodos& d, int item)
{
    return d.texto ? d.texto(item) : QString();
}

} // namespace

// With holgura 0, hasta equals derecha; with 10 groups and holgura 1 it stops one cell short.
RanurasGrafica GeometriaPeriodos::ranuras() const
{
    RanurasGrafica r;
    r.puntosPorGrafica = grupos;
    r.extra = holgura;
    r.izquierda = izq;
    r.derecha = derProp;
    r.desde = izq;
    // Up to the right edge of the last point's cell.
    r.hasta = izq + DivSegura(derProp - izq, double(grupos) + holgura) * grupos;
    r.ultimoPunto = grupos;
    return r;
}

// Lets a chart with few groups take only part of the width: 10 groups with pxGr 20 between 68 and
// 616 end at 68 + 548 x 0.5 = 342. The sign of pxGr is ignored.
int DerechaProporcional(int izq, int der, qint32 grupos, qint32 pxGr)
{
    return Entero(izq + double(der - izq) * DivSegura(grupos, std::abs(double(pxGr))));
}

GeometriaPeriodos DibujaAtributos(const CartaAtributos& c, const DibujoPeriodos& d)
{
    draw::Target& t = Destino();
    GeometriaPeriodos g;
    g.grupos = c.grupos.size();
    g.holgura = c.Holgura;
    g.izq = 68;
    g.der = d.mini ? 618 : 616;
    g.arr = d.mini ? 24 : 94;
    g.aba = d.mini ? 341 : 365;
    g.derProp = DerechaProporcional(g.izq, g.der, g.grupos, d.pxGr);

    // Page and statistics panel.
    Fondo(d);
    const int filas[3] = {d.mini ? 406 : 422, d.mini ? 430 : 439, d.mini ? 454 : 456};
    if (d.mini)
        DibujaCaja(64, 380, 625, 476, ColorGrafica(5), true);
    else
        DibujaCaja(64, 398, 625, 475, ColorGrafica(5), true);
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(88, d.mini ? 382 : 403, d.titulo);
    for (int i = 0; i < 3; ++i) {
        ImprimeIzq(98, filas[i], Texto(d, 8 + i));
        ImprimeIzq(d.mini ? 300 : 290, filas[i], Texto(d, 11 + i));
        ImprimeIzq(d.mini ? 490 : 480, filas[i], Texto(d, 14 + i));
    }
    if (!d.nombrePeriodo.isEmpty()) {
        t.ForeColor = ColorGrafica(6);
        if (d.mini)
            ImprimeIzq(490, 382, d.nombrePeriodo);
        else
            ImprimeDer(580, 403, Texto(d, 23) + QLatin1Char(' ') + d.nombrePeriodo);
    }
    t.ForeColor = ColorGrafica(10);
    const auto fmt = [&d](double v) { return d.formato ? d.formato(v) : vb::CStr(v); };
    const auto razon = [&d, &fmt](double v) { return d.formatoRazon ? d.formatoRazon(v) : fmt(v); };
    const int xEst = d.mini ? 230 : 240, xLim = d.mini ? 420 : 405, xCue = d.mini ? 600 : 580;
    // The limits are held as percentages and the ratios as fractions, so the limits are divided by
    // 100 for the panel: 4 becomes 0.04 before razon formats it. The plot below uses the undivided
    // values.
    if (c.tipo == TipoAtributo::P) {
        const double est[3] = {c.razonMax, c.razonMedia, c.razonMin};
        const double lim[3] = {c.mediaLimSup / 100, c.centro / 100, c.mediaLimInf / 100};
        for (int i = 0; i < 3; ++i) {
            ImprimeDer(xEst, filas[i], razon(est[i]));
            ImprimeDer(xLim, filas[i], razon(lim[i]));
        }
    } else {
        const bool u = c.tipo == TipoAtributo::U;
        const double est[3] = {u ? c.razonMax : c.cuentaMax, u ? c.razonMedia : c.cuentaMedia,
                               u ? c.razonMin : c.cuentaMin};
        const double lim[3] = {c.mediaLimSup, c.centro, c.mediaLimInf};
        for (int i = 0; i < 3; ++i) {
            ImprimeDer(xEst, filas[i], fmt(est[i]));
            ImprimeDer(xLim, filas[i], fmt(lim[i]));
        }
    }
    const double cuentas[3] = {double(g.grupos), double(c.fueraSup), double(c.fueraInf)};
    for (int i = 0; i < 3; ++i)
        ImprimeDer(xCue, filas[i], Cuenta(cuentas[i]));
    // The panel stays drawn with a count of 0, and the plot, which needs at least one group, is
    // left out.
    if (g.grupos == 0)
        return g;

    // The plot.
    const Plano pl(d, g, c.maximo, c.minimo);
    const qint16 tics = pl.tics();
    pl.marco();
    const bool lineas = d.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const bool sup = LadoSuperior(d.lados), inf = LadoInferior(d.lados);
    const auto bandas = [&](int estiloSup, int estiloInf) {
        if (sup)
            pl.serie(c.p, 4, 2, 0, estiloSup);
        if (inf)
            pl.serie(c.p, 5, 2, 0, estiloInf);
    };
    // On screen the bands go down twice, as boxes under the limit box and as translucent bars over
    // it. When printing, only the boxes are drawn, once and after it.
    if (lineas && !d.imprimiendo)
        bandas(4, 5);
    DibujaCaja(g.izq, pl.y(c.mediaLimSup), g.der, pl.y(c.mediaLimInf), ColorGrafica(4), false);
    if (lineas)
        d.imprimiendo ? bandas(4, 5) : bandas(2, 3);
    pl.rejilla(tics);
    pl.centro(c.centro);
    pl.serie(c.p, 1, 12, 1, 0);
    pl.serie(c.p, 2, 13, 0, -1);
    pl.serie(c.p, 3, 13, 0, -1);

    pl.escala();
    // 365 + 18 x 0.6775 gives 377 on the full page, above the panel at 398.
    pl.etiquetas(tics, vb::CInt(g.aba + 18 * pl.u()));
    pl.notas(c.p, c.notas);
    return g;
}

// Works like DibujaAtributos, but its bands and the stepped columns 2 and 3 run to the full right
// edge, while the other series stop at derProp.
GeometriaPeriodos DibujaMinMax(const CartaMinMax& c, const DibujoPeriodos& d)
{
    draw::Target& t = Destino();
    GeometriaPeriodos g;
    g.grupos = c.grupos.size();
    g.holgura = c.Holgura;
    g.izq = 68;
    g.der = 618;
    g.arr = d.mini ? 16 : 100;
    g.aba = d.mini ? 343 : 362;
    g.derProp = DerechaProporcional(g.izq, g.der, g.grupos, d.pxGr);

    Fondo(d);
    const int filas[3] = {d.mini ? 406 : 422, d.mini ? 430 : 439, d.mini ? 454 : 456};
    if (d.mini)
        DibujaCaja(64, 380, 624, 475, ColorGrafica(5), true);
    else
        DibujaCaja(64, 398, 625, 475, ColorGrafica(5), true);
    if (!d.nombrePeriodo.isEmpty()) {
        t.ForeColor = ColorGrafica(13);
        if (d.mini)
            ImprimeDer(600, 382, d.nombrePeriodo);
        else
            ImprimeDer(600, 403, Texto(d, 4) + QLatin1Char(' ') + d.nombrePeriodo);
    }
    t.ForeColor = ColorGrafica(10);
    for (int i = 0; i < 3; ++i) {
        ImprimeIzq(d.mini ? 98 : 88, filas[i], Texto(d, 8 + i));
        ImprimeIzq(d.mini ? 284 : 365, filas[i], Texto(d, 11 + i));
        ImprimeIzq(d.mini ? 480 : 520, filas[i], Texto(d, 14 + i));
    }
    const auto fmt = [&d](double v) { return d.formato ? d.formato(v) : vb::CStr(v); };
    const double medias[3] = {c.mediaMax, c.mediaGeneral, c.mediaMin};
    const double lim[3] = {c.mediaLimSup, c.centro, c.mediaLimInf};
    const double cuentas[3] = {double(g.grupos), double(c.fueraSup), double(c.fueraInf)};
    // Only the full page shows the maxima and minima; the averages below are drawn in both
    // layouts, and here they fall between the two, at 260.
    if (!d.mini) {
        ImprimeDer(200, 403, Texto(d, 1));
        ImprimeDer(260, 403, Texto(d, 2));
        ImprimeDer(320, 403, Texto(d, 3));
        const double maximos[3] = {c.maximoMax, c.mediaMaximos, c.maximoMin};
        const double minimos[3] = {c.minimoMax, c.mediaMinimos, c.minimoMin};
        for (int i = 0; i < 3; ++i) {
            ImprimeDer(200, filas[i], fmt(maximos[i]));
            ImprimeDer(320, filas[i], fmt(minimos[i]));
        }
    }
    for (int i = 0; i < 3; ++i) {
        ImprimeDer(d.mini ? 246 : 260, filas[i], fmt(medias[i]));
        ImprimeDer(d.mini ? 427 : 490, filas[i], fmt(lim[i]));
        ImprimeDer(600, filas[i], Cuenta(cuentas[i]));
    }
    if (g.grupos == 0)
        return g;

    const Plano pl(d, g, c.maximo, c.minimo);
    pl.marco();
    const bool bandasOn = d.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const bool sup = LadoSuperior(d.lados), inf = LadoInferior(d.lados);
    const auto bandas = [&](int estiloSup, int estiloInf) {
        if (sup)
            pl.serie(c.p, 6, 2, 0, estiloSup, true);
        if (inf)
            pl.serie(c.p, 7, 2, 0, estiloInf, true);
    };
    if (bandasOn && !d.imprimiendo)
        bandas(4, 5);
    DibujaCaja(g.izq, pl.y(c.mediaLimSup), g.der, pl.y(c.mediaLimInf), ColorGrafica(4), false);
    if (bandasOn)
        d.imprimiendo ? bandas(4, 5) : bandas(2, 3);
    pl.escala();
    const qint16 tics = pl.tics();
    pl.etiquetas(tics, g.aba + 16);
    pl.rejilla(tics);
    pl.centro(c.centro);
    pl.serie(c.p, 2, 13, 0, -1, true);
    pl.serie(c.p, 3, 13, 0, -1, true);
    // Ranges take columns 4 and 5 together; without the option the same columns are drawn as two
    // separate series.
    if (Opcion(d.param.Rang)) {
        DibujaRangos(c.p, 4, 5, g.izq, g.arr, g.derProp, g.aba, g.grupos, g.holgura, c.maximo, c.minimo, 11, 1, 1);
    } else {
        pl.serie(c.p, 4, 12, 0, 0);
        pl.serie(c.p, 5, 12, 0, 0);
    }
    pl.serie(c.p, 1, 12, 1, 0);
    pl.notas(c.p, c.notas);
    return g;
}

} // namespace vt
