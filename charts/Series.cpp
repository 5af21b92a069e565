#include "charts/Series.h"

#include "charts/Dibujo.h"
#include "core/stats/Estadistica.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <functional>
#include <unordered_set>
#include <utility>

namespace vt {

void RaiseSubscript()
{
    vb::Raise(vb::err::Subscript);
}

quint64 NuevaGeneracion()
{
    static quint64 ultima = 0;
    return ++ultima;
}

TrazosPuntos& CacheTrazos::operator*() const
{
    if (!p_)
        p_ = std::make_shared<TrazosPuntos>();
    return *p_;
}

void PuntosEtapa::Dimensiona(int n, int k)
{
    ValoresPunto.Dimensiona(n, k);
    PosicionesPunto.Dimensiona(n, k);
    AlarmasEtapa.Dimensiona(n, k);
}

void DatosGrafica::CopiaAlarmasEtapa(const PuntosEtapa& etapa, int columna, int panel,
                                     int puntosHastaAhora, int n)
{
    if (Parametros().ParamGrafica.Alrm != QLatin1String("S"))
        return;
    for (int j = 1; j <= n; ++j)
        AlarmasGrafica(puntosHastaAhora - n + j, panel) = etapa.AlarmasEtapa(j, columna);
}

double RadioMarcador(double r)
{
    if (r > 45)
        return 5;
    if (r > 30)
        return 4;
    if (r > 20)
        return 3.5;
    if (r > 12)
        return 3;
    if (r > 7)
        return 2.5;
    if (r > 3.5)
        return 2;
    if (r > 2)
        return 1.5;
    return 1;
}

namespace {

// An outline's commands read once: a step of `cuenta` counts in the
// direction (sx, sy), or the pen put down (PD) or lifted (PU).
struct ComandoRumbo {
    int sx = 0, sy = 0;
    double cuenta = 0;
    bool baja = false, sube = false;
};

std::vector<ComandoRumbo> LeeRumbos(const QString& rumbos)
{
    // The commands are read in place, and a count of digits and spaces
    // without building a text.
    const auto cuentaDe = [&rumbos](qsizetype i) {
        const QChar a = rumbos.at(i), b = rumbos.at(i + 1);
        const auto simple = [](QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); };
        if (!simple(a) || !simple(b))
            return vb::Val(rumbos.mid(i, 2));
        double v = 0;
        for (QChar c : {a, b})
            if (c != QLatin1Char(' '))
                v = v * 10 + (c.unicode() - '0');
        return v;
    };
    std::vector<ComandoRumbo> out;
    for (qsizetype i = 0; i + 4 <= rumbos.size(); i += 5) {
        const QStringView rumbo = QStringView(rumbos).mid(i, 2);
        ComandoRumbo c;
        c.cuenta = cuentaDe(i + 2);
        if (rumbo == QLatin1String("N ")) c.sy = -1;
        else if (rumbo == QLatin1String("S ")) c.sy = 1;
        else if (rumbo == QLatin1String("E ")) c.sx = 1;
        else if (rumbo == QLatin1String("W ")) c.sx = -1;
        else if (rumbo == QLatin1String("NE")) { c.sx = 1; c.sy = -1; }
        else if (rumbo == QLatin1String("SE")) { c.sx = 1; c.sy = 1; }
        else if (rumbo == QLatin1String("SW")) { c.sx = -1; c.sy = 1; }
        else if (rumbo == QLatin1String("NW")) { c.sx = -1; c.sy = -1; }
        c.baja = rumbo == QLatin1String("PD");
        c.sube = rumbo == QLatin1String("PU");
        out.push_back(c);
    }
    return out;
}

// Walks the commands from (x, y): a white point there, then per command a
// line (pen down and moved) or a point (pen up) in `tinta`, and the line
// back to where the pen went down. paso(a, b, linea, color) gets each,
// esquina(p) each corner of the outline (a PD starts it again).
template <typename Paso, typename Esquina, typename Reinicia>
void RecorreRumbos(double x, double y, const std::vector<ComandoRumbo>& comandos, double escala,
                   qint32 tinta, Paso&& paso, Esquina&& esquina, Reinicia&& reinicia)
{
    paso(x, y, x, y, false, draw::Rgb(255, 255, 255));
    double ax = x, ay = y;
    bool pluma = false;
    double ix = x, iy = y;
    for (const ComandoRumbo& c : comandos) {
        const double dx = 640 * escala * c.cuenta;
        const double dy = 480 * escala * c.cuenta;
        const double nx = ax + c.sx * dx;
        const double ny = ay + c.sy * dy;
        if (c.baja) {
            pluma = true;
            ix = ax, iy = ay;
            reinicia();
            esquina(ix, iy);
        } else if (c.sube) {
            pluma = false;
        }
        if (pluma) {
            if (nx != ax || ny != ay) {
                paso(ax, ay, nx, ny, true, tinta);
                esquina(nx, ny);
                ax = nx, ay = ny;
            }
        } else {
            paso(ax, ay, nx, ny, false, tinta);
            ax = nx, ay = ny;
        }
    }
    paso(ax, ay, ix, iy, true, tinta);
}

QList<QPointF> TrazaComandos(draw::Target& t, double x, double y, const std::vector<ComandoRumbo>& comandos,
                             double escala)
{
    QList<QPointF> contorno;
    RecorreRumbos(
        x, y, comandos, escala, t.ForeColor,
        [&t](double ax, double ay, double bx, double by, bool linea, qint32 color) {
            if (linea)
                t.Line(ax, ay, bx, by, color);
            else
                t.PSet(bx, by, color);
        },
        [&contorno](double px, double py) { contorno.append(QPointF(px, py)); }, [&contorno] { contorno.clear(); });
    return contorno;
}

} // namespace

namespace {

struct Geometria {
    int izq, arr, der, aba;
    double w;
    double maximo, minimo;

    double y(double v) const
    {
        // DivSegura, inline: a line of a million points calls it for each.
        const double rango = maximo - minimo;
        const double f = rango == 0 || v == minimo ? 0 : (v - minimo) / rango;
        return arr + (aba - arr) * (1 - f);
    }
};

Geometria Celdas(int izq, int arr, int der, int aba, qint32 n, int extra, double maximo, double minimo)
{
    return {izq, arr, der, aba, DivSegura(der - izq, static_cast<double>(n) + extra), maximo, minimo};
}

// The marker of one point: a circle, or the pictogram of its lowest alarm bit.
qint32 PictogramaDe(qint32 a)
{
    for (qint32 bit : BitsPictograma)
        if (a & bit)
            return bit;
    return 0;
}

enum class Marca { Circulo, Pictograma, Ninguna };

Marca MarcaDe(qint32 a, bool alarmas, qint32& bit)
{
    bit = 0;
    if (!alarmas || a <= 0)
        return Marca::Circulo;
    bit = PictogramaDe(a);
    if (bit)
        return Marca::Pictograma;
    if (a & (BitEspSuperior | BitEspInferior))
        return Marca::Circulo;
    return Marca::Ninguna;
}

void Barras(const PuntosEtapa& p, int columna, const Geometria& g, qint32 n, int estilo, int primero,
            qint32 color)
{
    draw::Target& t = Destino();
    const double d = 0.0025 * 6 * (g.aba - g.arr);
    const double borde = estilo == 2 || estilo == 4 ? g.arr - d : g.aba + d;
    double x1 = 0;
    for (qint32 i = primero; i <= n; ++i) {
        const double pos = p.PosicionesPunto(i, columna);
        if (i == primero)
            x1 = g.izq + g.w * (pos - 1);
        const double x2 = g.izq + g.w * pos;
        const double y = g.y(p.ValoresPunto(i, columna));
        if (estilo >= 4) {
            DibujaCaja(x1, borde, x2, y, color, false);
        } else if (!t.isPaper()) {
            const QPointF a = t.toDevice(x1, std::min(borde, y));
            const QPointF b = t.toDevice(x2, std::max(borde, y));
            const int l = static_cast<int>(RedondeaPar(a.x()));
            const int tp = static_cast<int>(RedondeaPar(a.y()));
            MezclaTranslucida(t, l, tp, static_cast<int>(RedondeaPar(b.x())) - l,
                              static_cast<int>(RedondeaPar(b.y())) - tp, PinturaBlend(), 160);
        }
        // The next box starts where this one ended, so none leaves a gap.
        x1 = x2;
    }
}

struct PictogramaPendiente {
    double x, y;
    qint32 bit;
};

// One pictogram on screen: the walk of its outline from a whole device
// pixel, and what every line, point and corner lands on once the target
// takes each position down to its pixel, counted from the start pixel.
struct GeometriaPictograma {
    static constexpr int kMax = 256;
    int n = 0;
    int v[kMax];
    bool cabe = true;
    void agrega(double c, double base)
    {
        if (n == kMax) {
            cabe = false;
            return;
        }
        v[n++] = static_cast<int>(std::floor(c) - base);
    }
    bool operator==(const GeometriaPictograma& o) const
    {
        return n == o.n && std::equal(v, v + n, o.v);
    }
};

// The pictograms' commands and size per bit, read once.
struct FormaPictograma {
    qint32 bit = 0;
    std::vector<ComandoRumbo> comandos;
    double tamano = 0;
};

GeometriaPictograma GeometriaDe(const FormaPictograma& f, double x, double y)
{
    GeometriaPictograma g;
    RecorreRumbos(
        x, y, f.comandos, f.tamano, 0,
        [&](double ax, double ay, double bx, double by, bool, qint32) {
            g.agrega(ax, x), g.agrega(ay, y), g.agrega(bx, x), g.agrega(by, y);
        },
        [&](double px, double py) { g.agrega(px, x), g.agrega(py, y); }, [&] { g.agrega(-1e9, 0); });
    return g;
}

// What a pictogram of that geometry draws, worked out by drawing it on a
// scratch picture over white and over black: a pixel is the pictogram's
// where both agree. The target draws each line, point and outline from
// whole pixels, so every pictogram of the same geometry draws these
// pixels moved to its own start.
struct Sello {
    GeometriaPictograma geometria;
    qint32 bit = 0;
    bool valido = false;
    int dx = 0, dy = 0;  // the image's top left from the start pixel
    QImage imagen;       // premultiplied: opaque where drawn, clear elsewhere
};
constexpr int kLadoSello = 128, kCentroSello = kLadoSello / 2;

Sello SelloDe(const FormaPictograma& f, double x, double y, const GeometriaPictograma& g, const draw::Target& real)
{
    Sello s;
    s.geometria = g;
    s.bit = f.bit;
    QImage fondos[2];
    // Each position taken to its pixel and moved to the scratch picture's centre.
    const auto mx = [x](double c) { return std::floor(c) - x + kCentroSello; };
    const auto my = [y](double c) { return std::floor(c) - y + kCentroSello; };
    for (int k = 0; k < 2; ++k) {
        draw::ImageTarget b(kLadoSello, kLadoSello);
        b.DrawWidth = real.DrawWidth;
        b.DrawStyle = real.DrawStyle;
        b.BackColor = k == 0 ? draw::Rgb(255, 255, 255) : draw::Rgb(0, 0, 0);
        b.Cls();
        b.setPixelScale();
        QList<QPointF> contorno;
        RecorreRumbos(
            x, y, f.comandos, f.tamano, draw::Rgb(2, 1, 3),
            [&](double ax, double ay, double bx, double by, bool linea, qint32 color) {
                if (linea)
                    b.Line(mx(ax), my(ay), mx(bx), my(by), color);
                else
                    b.PSet(mx(bx), my(by), color);
            },
            [&](double px, double py) { contorno.append(QPointF(mx(px), my(py))); }, [&] { contorno.clear(); });
        b.FillPolygon(contorno, ColorGrafica(6));
        fondos[k] = b.image().copy();
    }
    QImage img(kLadoSello, kLadoSello, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int yy = 0; yy < kLadoSello; ++yy) {
        const QRgb* a = reinterpret_cast<const QRgb*>(fondos[0].constScanLine(yy));
        const QRgb* b = reinterpret_cast<const QRgb*>(fondos[1].constScanLine(yy));
        QRgb* o = reinterpret_cast<QRgb*>(img.scanLine(yy));
        for (int xx = 0; xx < kLadoSello; ++xx) {
            if (a[xx] != b[xx])
                continue;
            // One that reaches the scratch picture's edge may be cut: drawn one by one.
            if (xx == 0 || yy == 0 || xx == kLadoSello - 1 || yy == kLadoSello - 1)
                return s;
            o[xx] = a[xx] | 0xFF000000u;
        }
    }
    int bx0 = kLadoSello, by0 = kLadoSello, bx1 = -1, by1 = -1;
    for (int yy = 0; yy < kLadoSello; ++yy) {
        const QRgb* o = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
        for (int xx = 0; xx < kLadoSello; ++xx)
            if (o[xx]) {
                bx0 = std::min(bx0, xx), bx1 = std::max(bx1, xx);
                by0 = std::min(by0, yy), by1 = std::max(by1, yy);
            }
    }
    s.valido = true;
    if (bx1 < 0)
        return s;
    s.dx = bx0 - kCentroSello;
    s.dy = by0 - kCentroSello;
    s.imagen = img.copy(bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1);
    return s;
}

// The pictograms of a dense line, each over those before it as drawing
// them one by one would leave them, laid on one transparent layer and put
// on the picture at once: a column of thousands of alarmed points costs a
// few pixel copies each instead of a polygon each.
// `guarda` (may be null) keeps the layer put on the picture, for a repaint
// to put it on again.
void CapaPictogramas(const std::vector<PictogramaPendiente>& pictogramas, double tamano,
                     TrazoSerie::Capa* guarda = nullptr)
{
    if (guarda)
        *guarda = {};
    if (pictogramas.empty())
        return;
    draw::Target& t = Destino();
    std::vector<FormaPictograma> formas;
    const auto formaDe = [&](qint32 bit) -> const FormaPictograma& {
        for (const FormaPictograma& f : formas)
            if (f.bit == bit)
                return f;
        formas.push_back({bit, LeeRumbos(RumboPictograma(bit)), bit == 4 || bit == 4096 ? tamano * 0.9 : tamano});
        return formas.back();
    };
    std::vector<Sello> sellos;
    // Each pictogram's stamp and the device pixel it starts from, worked out as the pictogram does.
    struct Colocado {
        int x, y;
        int sello;
    };
    std::vector<Colocado> colocados(pictogramas.size());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (size_t k = 0; k < pictogramas.size(); ++k) {
        const PictogramaPendiente& a = pictogramas[k];
        const double px = RedondeaPar(a.x * t.pixelWidth() / t.scaleWidth());
        const double py = RedondeaPar(a.y * t.pixelHeight() / t.scaleHeight());
        const FormaPictograma& f = formaDe(a.bit);
        const GeometriaPictograma g = GeometriaDe(f, px, py);
        int cual = -1;
        for (size_t j = 0; j < sellos.size() && cual < 0; ++j)
            if (sellos[j].bit == a.bit && sellos[j].geometria == g)
                cual = static_cast<int>(j);
        if (cual < 0) {
            sellos.push_back(SelloDe(f, px, py, g, t));
            cual = static_cast<int>(sellos.size()) - 1;
        }
        if (!g.cabe || !sellos[size_t(cual)].valido || std::abs(px) > 1e6 || std::abs(py) > 1e6) {
            // Too large for a stamp: every pictogram drawn one by one.
            for (const PictogramaPendiente& b : pictogramas)
                DibujaPictograma(b.x, b.y, b.bit, tamano);
            return;
        }
        const Sello& sl = sellos[size_t(cual)];
        colocados[k] = {static_cast<int>(px) + sl.dx, static_cast<int>(py) + sl.dy, cual};
        if (sl.imagen.isNull())
            continue;
        x0 = std::min(x0, colocados[k].x);
        y0 = std::min(y0, colocados[k].y);
        x1 = std::max(x1, colocados[k].x + sl.imagen.width());
        y1 = std::max(y1, colocados[k].y + sl.imagen.height());
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t.pixelWidth());
    y1 = std::min(y1, t.pixelHeight());
    // As the last pictogram leaves them.
    t.ForeColor = draw::Rgb(2, 1, 3);
    t.FillColor = ColorGrafica(6);
    t.FillStyle = draw::fill::Solid;
    if (x1 <= x0 || y1 <= y0) {
        if (guarda)
            guarda->valida = true;
        return;
    }
    QImage capa(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    capa.fill(Qt::transparent);
    // Rows reached through the images' own memory, read once: tens of
    // thousands of stamps copy a few pixels each.
    const int anchoCapa = capa.width(), altoCapa = capa.height();
    uchar* bitsCapa = capa.bits();
    const qsizetype lineaCapa = capa.bytesPerLine();
    struct Filas {
        const uchar* bits;
        qsizetype linea;
        int ancho, alto;
    };
    std::vector<Filas> filas;
    filas.reserve(sellos.size());
    for (const Sello& sl : sellos)
        filas.push_back({sl.imagen.constBits(), sl.imagen.bytesPerLine(), sl.imagen.width(), sl.imagen.height()});
    for (const Colocado& c : colocados) {
        const Filas& f = filas[size_t(c.sello)];
        const int ox = c.x - x0, oy = c.y - y0;
        const int xDesde = std::max(0, -ox), xHasta = std::min(f.ancho, anchoCapa - ox);
        for (int y = std::max(0, -oy); y < f.alto && oy + y < altoCapa; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(f.bits + y * f.linea);
            QRgb* dst = reinterpret_cast<QRgb*>(bitsCapa + (oy + y) * lineaCapa);
            for (int x = xDesde; x < xHasta; ++x)
                if (src[x])
                    dst[ox + x] = src[x];
        }
    }
    t.setPixelScale();
    t.PaintPicture(capa, x0, y0, capa.width(), capa.height());
    t.setUserScale();
    if (guarda)
        *guarda = {true, std::move(capa), x0, y0};
}

// The layer CapaPictogramas kept, put on the picture as it did.
void PonCapa(const TrazoSerie::Capa& capa)
{
    draw::Target& t = Destino();
    t.ForeColor = draw::Rgb(2, 1, 3);
    t.FillColor = ColorGrafica(6);
    t.FillStyle = draw::fill::Solid;
    if (capa.imagen.isNull())
        return;
    t.setPixelScale();
    t.PaintPicture(capa.imagen, capa.x, capa.y, capa.imagen.width(), capa.imagen.height());
    t.setUserScale();
}

// One marker circle as Target::Circle draws it at a whole device pixel,
// found by drawing it on a scratch picture over white and over black: the
// target draws without smoothing, so every circle of the same radius, pen
// and colours covers these pixels moved to its own pixel. Kept as the
// boxes of whole pixels that cover them (runs of a row, rows of the same
// runs joined), relative to the centre pixel.
struct SelloCirculo {
    bool valido = false;
    std::vector<QRect> cajas;
};

SelloCirculo SelloDeCirculo(const draw::Target& real, double radio, qint32 color)
{
    constexpr int lado = 64, centro = lado / 2;
    SelloCirculo s;
    QImage fondos[2];
    for (int k = 0; k < 2; ++k) {
        draw::ImageTarget b(lado, lado);
        b.DrawWidth = real.DrawWidth;
        b.DrawStyle = real.DrawStyle;
        b.BackColor = k == 0 ? draw::Rgb(255, 255, 255) : draw::Rgb(0, 0, 0);
        b.Cls();
        b.setPixelScale();
        b.FillStyle = draw::fill::Solid;
        b.FillColor = color;
        b.Circle(centro, centro, radio, color);
        fondos[k] = b.image().copy();
    }
    // Each row's runs, then rows of the same runs as one box.
    std::vector<std::pair<int, std::vector<std::pair<int, int>>>> filas;
    for (int yy = 0; yy < lado; ++yy) {
        const QRgb* a = reinterpret_cast<const QRgb*>(fondos[0].constScanLine(yy));
        const QRgb* b = reinterpret_cast<const QRgb*>(fondos[1].constScanLine(yy));
        std::vector<std::pair<int, int>> tramos;
        for (int xx = 0; xx < lado; ++xx) {
            if (a[xx] != b[xx])
                continue;
            // One that reaches the scratch picture's edge may be cut: drawn as circles.
            if (xx == 0 || yy == 0 || xx == lado - 1 || yy == lado - 1)
                return s;
            if (!tramos.empty() && tramos.back().second == xx - centro - 1)
                tramos.back().second = xx - centro;
            else
                tramos.push_back({xx - centro, xx - centro});
        }
        if (!tramos.empty())
            filas.push_back({yy - centro, std::move(tramos)});
    }
    for (size_t i = 0; i < filas.size();) {
        size_t j = i + 1;
        while (j < filas.size() && filas[j].first == filas[j - 1].first + 1 && filas[j].second == filas[i].second)
            ++j;
        for (const auto& [desde, hasta] : filas[i].second)
            s.cajas.push_back(QRect(QPoint(desde, filas[i].first), QPoint(hasta, filas[j - 1].first)));
        i = j;
    }
    s.valido = true;
    return s;
}

// Marker circles at whole device pixels, on the target at pixel scale:
// several are put on as the boxes of one circle's pixels, a few rectangle
// fills instead of each circle's outline; the same pixels, as they share
// one colour. A target that keeps a record of what is drawn records each
// as its circle.
class CirculosSellados {
public:
    CirculosSellados(draw::Target& t, double radio, qint32 color) : t_(t), radio_(radio), color_(color) {}
    void pon(const std::vector<QPoint>& puntos)
    {
        if (puntos.size() == 1 || t_.recording() || !sello()) {
            for (const QPoint& q : puntos)
                t_.Circle(q.x(), q.y(), radio_, color_);
        } else {
            for (const QPoint& q : puntos)
                for (const QRect& c : sello_.cajas)
                    t_.FilledBox(q.x() + c.left(), q.y() + c.top(), q.x() + c.right(), q.y() + c.bottom(), color_);
        }
    }

private:
    bool sello()
    {
        if (!hecho_) {
            hecho_ = true;
            sello_ = SelloDeCirculo(t_, radio_, color_);
        }
        return sello_.valido;
    }
    draw::Target& t_;
    double radio_;
    qint32 color_;
    bool hecho_ = false;
    SelloCirculo sello_;
};

// The lone marker circles of one device column, put on together when the
// column changes.
class CirculosColumna {
public:
    CirculosColumna(draw::Target& t, double radio, qint32 color) : circulos_(t, radio, color) {}
    void agrega(int x, int y)
    {
        if (!puntos_.empty() && x != puntos_.back().x())
            pon();
        puntos_.push_back({x, y});
    }
    void pon()
    {
        if (puntos_.empty())
            return;
        circulos_.pon(puntos_);
        puntos_.clear();
    }

private:
    CirculosSellados circulos_;
    std::vector<QPoint> puntos_;
};

// Marker circles at whole device pixels anywhere (DibujaCirculo's), from
// the target's user scale; the current position is left as DibujaCirculo
// leaves it.
class CirculosEnPuntos {
public:
    CirculosEnPuntos(draw::Target& t, double radio, qint32 color) : t_(t), circulos_(t, radio, color) {}
    void agrega(double px, double py) { puntos_.push_back({int(px), int(py)}); }
    void pon()
    {
        if (puntos_.empty())
            return;
        const double cx = t_.CurrentX, cy = t_.CurrentY;
        t_.setPixelScale();
        circulos_.pon(puntos_);
        t_.setUserScale();
        t_.CurrentX = cx;
        t_.CurrentY = cy;
        puntos_.clear();
    }

private:
    draw::Target& t_;
    CirculosSellados circulos_;
    std::vector<QPoint> puntos_;
};

struct Columna {
    int x = 0;
    double yMin = 0;
    double yMax = 0;
    double yPrimero = 0;
    double yUltimo = 0;
    // The device rows holding a marker, and their range.
    std::vector<char> marcas;
    int desde = 0;
    int hasta = -1;
    void marca(int y)
    {
        if (y < 0 || y >= static_cast<int>(marcas.size()))
            return;
        marcas[static_cast<size_t>(y)] = 1;
        if (hasta < desde) {
            desde = hasta = y;
        } else {
            desde = std::min(desde, y);
            hasta = std::max(hasta, y);
        }
    }
};

// A line of more points than device columns: each column's envelope and
// the joins between columns, and the markers of each column as the runs of
// overlapping circles they make. Draws the same pixels as the point by
// point line within one pixel.
void SerieEnvolvente(const PuntosEtapa& p, int columna, const Geometria& g, qint32 n, int primero,
                     qint32 color, bool marcas, double radio, bool alarmas, TrazoSerie* graba = nullptr)
{
    draw::Target& t = Destino();
    const double sx = t.pixelWidth() / t.scaleWidth();
    const double sy = t.pixelHeight() / t.scaleHeight();
    const double ox = t.scaleLeft();
    const double oy = t.scaleTop();
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    const qint32 c11 = ColorGrafica(11);
    std::vector<PictogramaPendiente> pictogramas;

    t.setPixelScale();
    bool hay = false;
    double xPrevio = 0;
    double yPrevio = 0;
    Columna col;
    col.marcas.assign(static_cast<size_t>(t.pixelHeight()), 0);
    const int rr = std::max(0, static_cast<int>(std::floor(radio)));
    CirculosColumna circulos(t, radio, c11);
    using Orden = TrazoSerie::Orden;
    const auto anota = [graba](Orden o) {
        if (graba)
            graba->ordenes.push_back(o);
    };
    auto cierra = [&]() {
        if (hay) {
            t.Line(xPrevio, yPrevio, col.x, col.yPrimero, color);
            anota({Orden::Linea, xPrevio, yPrevio, double(col.x), col.yPrimero});
        }
        t.Line(col.x, col.yMin, col.x, col.yMax, color);
        anota({Orden::Linea, double(col.x), col.yMin, double(col.x), col.yMax});
        xPrevio = col.x;
        yPrevio = col.yUltimo;
        hay = true;
        if (!marcas || col.hasta < col.desde)
            return;
        t.FillStyle = draw::fill::Solid;
        t.FillColor = c11;
        anota({Orden::Relleno});
        // Runs of markers whose circles touch are drawn together.
        int a = col.desde;
        while (a <= col.hasta) {
            int b = a;
            int y = a + 1;
            while (y <= col.hasta && y - b <= 2 * rr + 1) {
                if (col.marcas[static_cast<size_t>(y)])
                    b = y;
                ++y;
            }
            // A run is its circles' extent as one box (within a pixel of
            // them); a lone marker stays a circle.
            if (b != a) {
                t.FilledBox(col.x - rr, a - rr, col.x + rr, b + rr, c11);
                anota({Orden::Caja, double(col.x - rr), double(a - rr), double(col.x + rr), double(b + rr)});
            } else {
                circulos.agrega(col.x, a);
                anota({Orden::Circulo, double(col.x), double(a)});
            }
            std::fill(col.marcas.begin() + a, col.marcas.begin() + b + 1, 0);
            a = y;
            while (a <= col.hasta && !col.marcas[static_cast<size_t>(a)])
                ++a;
        }
        circulos.pon();
        col.desde = 0;
        col.hasta = -1;
    };
    // The points' cells read without a range check each: the ends are
    // checked once, so a point outside the table still raises the error.
    const double* valores = nullptr;
    const qint32* palabras = nullptr;
    size_t ancho = 0, anchoAlarmas = 0;
    if (n >= primero) {
        (void)p.PosicionesPunto(primero, columna), (void)p.PosicionesPunto(n, columna);
        (void)p.ValoresPunto(primero, columna), (void)p.ValoresPunto(n, columna);
        valores = &p.ValoresPunto(primero, columna);
        ancho = static_cast<size_t>(p.ValoresPunto.columnas()) + 1;
        if (marcas) {
            (void)p.AlarmasEtapa(primero, columna), (void)p.AlarmasEtapa(n, columna);
            palabras = &p.AlarmasEtapa(primero, columna);
            anchoAlarmas = static_cast<size_t>(p.AlarmasEtapa.columnas()) + 1;
        }
    }
    // Thousands of points share a cell's x: its device column is worked out once.
    double xPrevia = std::nan("");
    int pxPrevio = 0;
    for (qint32 i = primero; i <= n; ++i) {
        const size_t k = static_cast<size_t>(i - primero);
        const double xl = RedondeaPar(g.izq + g.w * (i - 0.5));
        const double yl = RedondeaPar(g.y(valores[k * ancho]));
        if (xl != xPrevia) {
            xPrevia = xl;
            pxPrevio = static_cast<int>(RedondeaPar((xl - ox) * sx));
        }
        const int px = pxPrevio;
        const double py = RedondeaPar((yl - oy) * sy);
        if (i == primero || px != col.x) {
            if (i != primero)
                cierra();
            col.x = px;
            col.yMin = col.yMax = col.yPrimero = py;
        }
        col.yMin = std::min(col.yMin, py);
        col.yMax = std::max(col.yMax, py);
        col.yUltimo = py;
        if (marcas) {
            qint32 bit = 0;
            switch (MarcaDe(palabras[k * anchoAlarmas], alarmas, bit)) {
            case Marca::Circulo: col.marca(static_cast<int>(py)); break;
            case Marca::Pictograma: pictogramas.push_back({xl, yl, bit}); break;
            case Marca::Ninguna: break;
            }
        }
    }
    if (n >= primero)
        cierra();
    t.setUserScale();
    if (graba) {
        // A later pictogram of the same bit on the same device pixel lays
        // the same stamp over the earlier one: only the last of each is kept.
        std::vector<char> ultimo(pictogramas.size(), 0);
        std::unordered_set<quint64> vistos;
        for (size_t k = pictogramas.size(); k-- > 0;) {
            const PictogramaPendiente& a = pictogramas[k];
            const auto px = static_cast<qint64>(RedondeaPar(a.x * t.pixelWidth() / t.scaleWidth()));
            const auto py = static_cast<qint64>(RedondeaPar(a.y * t.pixelHeight() / t.scaleHeight()));
            const quint64 clave = (quint64(px + (1 << 21)) << 43) | (quint64(py + (1 << 21)) << 21)
                                  | quint64(a.bit & 0x1FFFFF);
            ultimo[k] = vistos.insert(clave).second ? 1 : 0;
        }
        for (size_t k = 0; k < pictogramas.size(); ++k)
            if (ultimo[k])
                anota({Orden::Pictograma, pictogramas[k].x, pictogramas[k].y, 0, 0, pictogramas[k].bit});
    }
    CapaPictogramas(pictogramas, radio / 2800, graba ? &graba->capa : nullptr);
    t.FillStyle = draw::fill::Transparent;
    t.CurrentX = cx;
    t.CurrentY = cy;
}

} // namespace

void CirculosEnColumna(int x, const std::vector<int>& filas, double radio, qint32 color)
{
    CirculosColumna c(Destino(), radio, color);
    for (int y : filas)
        c.agrega(x, y);
    c.pon();
}

namespace {

// The primitives SerieEnvolvente drew, in its order and scales.
void RepiteTrazo(TrazoSerie& trazo, double radio)
{
    draw::Target& t = Destino();
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    const qint32 color = trazo.clave.color, c11 = trazo.clave.marca;
    using Orden = TrazoSerie::Orden;
    t.setPixelScale();
    std::vector<PictogramaPendiente> pictogramas;
    // A column's circles go on before the next column's lines, as they were drawn.
    CirculosColumna circulos(t, radio, c11);
    // Lines that follow one another go to the target together.
    std::vector<QLineF> lineas;
    const auto ponLineas = [&] {
        t.Lines(lineas, color);
        lineas.clear();
    };
    for (const Orden& o : trazo.ordenes) {
        if (o.tipo != Orden::Linea)
            ponLineas();
        switch (o.tipo) {
        case Orden::Linea:
            circulos.pon();
            lineas.emplace_back(o.x1, o.y1, o.x2, o.y2);
            break;
        case Orden::Relleno:
            circulos.pon();
            t.FillStyle = draw::fill::Solid;
            t.FillColor = c11;
            break;
        case Orden::Caja: t.FilledBox(o.x1, o.y1, o.x2, o.y2, c11); break;
        case Orden::Circulo: circulos.agrega(int(o.x1), int(o.y1)); break;
        case Orden::Pictograma:
            if (!trazo.capa.valida)
                pictogramas.push_back({o.x1, o.y1, o.bit});
            break;
        }
    }
    ponLineas();
    circulos.pon();
    t.setUserScale();
    if (trazo.capa.valida)
        PonCapa(trazo.capa);
    else
        CapaPictogramas(pictogramas, radio / 2800, &trazo.capa);
    t.FillStyle = draw::fill::Transparent;
    t.CurrentX = cx;
    t.CurrentY = cy;
}

} // namespace

QPointF PosicionPunto(const PuntosEtapa& p, int i, int columna, int izq, int arr, int der, int aba,
                      qint32 n, int extra, double maximo, double minimo)
{
    const Geometria g = Celdas(izq, arr, der, aba, n, extra, maximo, minimo);
    return {RedondeaPar(g.izq + g.w * (p.PosicionesPunto(i, columna) - 0.5)),
            RedondeaPar(g.y(p.ValoresPunto(i, columna)))};
}

void DibujaSerie(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n,
                 int extra, double maximo, double minimo, int indiceColor, int marcas, int estilo,
                 int primero)
{
    DibujaSerie(nullptr, p, columna, izq, arr, der, aba, n, extra, maximo, minimo, indiceColor, marcas, estilo,
                primero);
}

namespace {

// What a line drawn on `t` is made from: its points' state, place, colours
// and the target's scale and pen.
TrazoSerie::Clave ClaveDeLinea(const draw::Target& t, const PuntosEtapa& p, int columna, int izq, int arr, int der,
                               int aba, qint32 n, int extra, double maximo, double minimo, qint32 color,
                               int marcas, bool alarmas, int primero)
{
    TrazoSerie::Clave clave;
    clave.datos = &p;
    clave.n = n;
    clave.columna = columna, clave.izq = izq, clave.arr = arr, clave.der = der, clave.aba = aba;
    clave.extra = extra, clave.primero = primero;
    clave.maximo = maximo, clave.minimo = minimo;
    clave.color = color, clave.marca = ColorGrafica(11), clave.relleno = ColorGrafica(6);
    clave.marcas = marcas != 0, clave.alarmas = alarmas;
    clave.anchoPx = t.pixelWidth(), clave.altoPx = t.pixelHeight();
    clave.anchoLinea = t.DrawWidth, clave.estiloLinea = t.DrawStyle;
    clave.izqEscala = t.scaleLeft(), clave.arrEscala = t.scaleTop();
    clave.anchoEscala = t.scaleWidth(), clave.altoEscala = t.scaleHeight();
    clave.valores = p.ValoresPunto.Generacion();
    clave.alarmasPuntos = marcas ? p.AlarmasEtapa.Generacion() : 0;
    return clave;
}

TrazoSerie::Estado EstadoDe(const draw::Target& t)
{
    return {t.CurrentX, t.CurrentY, t.ForeColor, t.FillColor, t.FillStyle, t.DrawStyle, t.DrawWidth,
            t.inPixelScale()};
}

void PonEstado(draw::Target& t, const TrazoSerie::Estado& e)
{
    if (e.pixeles)
        t.setPixelScale();
    else
        t.setUserScale();
    t.CurrentX = e.actualX, t.CurrentY = e.actualY;
    t.ForeColor = e.tinta, t.FillColor = e.relleno;
    t.FillStyle = e.estiloRelleno, t.DrawStyle = e.estiloLinea, t.DrawWidth = e.anchoLinea;
}

void DibujaSerieEnOrden(TrazoSerie* trazo, const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba,
                        qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcas,
                        int estilo, int primero);

// From this many points on, a line on a screen is repainted from its
// lamina: fewer are drawn faster than a picture of the plot's size is laid
// on.
constexpr qint32 PuntosLamina = 256;

// The line drawn over white and over black on pictures like `t`: the pixels
// that come out the same in both are those it sets, in the colour it sets.
void HazLamina(TrazoSerie& trazo, const std::function<void()>& dibuja)
{
    draw::Target& t = Destino();
    TrazoSerie::Lamina& l = trazo.lamina;
    QImage fondos[2];
    for (int k = 0; k < 2; ++k) {
        draw::ImageTarget b(t.pixelWidth(), t.pixelHeight());
        b.setScale(t.userLeft(), t.userTop(), t.userWidth(), t.userHeight());
        b.BackColor = k == 0 ? draw::Rgb(255, 255, 255) : draw::Rgb(0, 0, 0);
        b.Cls();
        PonEstado(b, l.antes);
        Graficas().DestinoGrafico = &b;
        try {
            dibuja();
        } catch (...) {
            Graficas().DestinoGrafico = &t;
            throw;
        }
        Graficas().DestinoGrafico = &t;
        if (k == 0)
            l.despues = EstadoDe(b);
        fondos[k] = b.image();
    }
    const int ancho = fondos[0].width(), alto = fondos[0].height();
    int x0 = ancho, y0 = alto, x1 = -1, y1 = -1;
    for (int y = 0; y < alto; ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(fondos[0].constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(fondos[1].constScanLine(y));
        for (int x = 0; x < ancho; ++x)
            if (a[x] == b[x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    l.imagen = QImage();
    l.x = l.y = 0;
    if (x1 >= x0) {
        l.imagen = QImage(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_ARGB32_Premultiplied);
        for (int y = y0; y <= y1; ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(fondos[0].constScanLine(y)) + x0;
            const QRgb* b = reinterpret_cast<const QRgb*>(fondos[1].constScanLine(y)) + x0;
            QRgb* d = reinterpret_cast<QRgb*>(l.imagen.scanLine(y - y0));
            for (int x = 0; x <= x1 - x0; ++x)
                d[x] = a[x] == b[x] ? (a[x] | 0xFF000000u) : 0u;
        }
        l.x = x0, l.y = y0;
    }
    l.valida = true;
}

} // namespace

void DibujaSerie(TrazoSerie* trazo, const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba,
                 qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcas, int estilo,
                 int primero)
{
    draw::Target& t = Destino();
    // A long line on a screen that keeps no record: its first drawing keeps
    // the pixels it set, and a repaint of the same line from the same state
    // lays them on in one go instead of thousands of lines and markers.
    if (estilo == 0 && !t.isPaper() && !t.recording() && n - primero + 1 >= PuntosLamina) {
        if (!trazo)
            trazo = &(*p.trazos).lineas[{columna, primero}];
        const bool alarmas = Parametros().ParamGrafica.Alrm == QLatin1String("S");
        const TrazoSerie::Clave clave = ClaveDeLinea(t, p, columna, izq, arr, der, aba, n, extra, maximo, minimo,
                                                     ColorGrafica(indiceColor), marcas, alarmas, primero);
        const TrazoSerie::Estado antes = EstadoDe(t);
        TrazoSerie::Lamina& l = trazo->lamina;
        if (!(l.valida && l.clave == clave && l.antes == antes && l.envolvente == Graficas().seriesEnvelope)) {
            l = {};
            l.clave = clave;
            l.antes = antes;
            l.envolvente = Graficas().seriesEnvelope;
            HazLamina(*trazo, [&] {
                DibujaSerieEnOrden(trazo, p, columna, izq, arr, der, aba, n, extra, maximo, minimo, indiceColor,
                                   marcas, estilo, primero);
            });
        }
        if (!l.imagen.isNull()) {
            t.setPixelScale();
            t.PaintPicture(l.imagen, l.x, l.y, l.imagen.width(), l.imagen.height());
        }
        PonEstado(t, l.despues);
        return;
    }
    DibujaSerieEnOrden(trazo, p, columna, izq, arr, der, aba, n, extra, maximo, minimo, indiceColor, marcas, estilo,
                       primero);
}

namespace {

void DibujaSerieEnOrden(TrazoSerie* trazo, const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba,
                        qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcas,
                        int estilo, int primero)
{
    draw::Target& t = Destino();
    const Geometria g = Celdas(izq, arr, der, aba, n, extra, maximo, minimo);
    const qint32 color = ColorGrafica(indiceColor);
    const bool alarmas = Parametros().ParamGrafica.Alrm == QLatin1String("S");
    const double anchoPx = (der - izq) * t.pixelWidth() / t.scaleWidth();
    const double radio = RadioMarcador(DivSegura(anchoPx, n));

    if (estilo == 0 && Graficas().seriesEnvelope && !t.isPaper() && n - primero + 1 > anchoPx) {
        // Without a line of its owner's, the points keep their own.
        if (!trazo)
            trazo = &(*p.trazos).lineas[{columna, primero}];
        const TrazoSerie::Clave clave = ClaveDeLinea(t, p, columna, izq, arr, der, aba, n, extra, maximo, minimo,
                                                     color, marcas, alarmas, primero);
        if (trazo->valido && trazo->clave == clave) {
            RepiteTrazo(*trazo, radio);
            return;
        }
        trazo->ordenes.clear();
        trazo->capa = {};
        trazo->clave = clave;
        trazo->valido = true;
        SerieEnvolvente(p, columna, g, n, primero, color, marcas != 0, radio, alarmas, trazo);
        return;
    }

    if (estilo == 0) {
        for (qint32 i = primero; i <= n; ++i) {
            const QPointF q = PosicionPunto(p, i, columna, izq, arr, der, aba, n, extra, maximo, minimo);
            if (i == primero) {
                t.CurrentX = q.x();
                t.CurrentY = q.y();
            } else {
                t.LineTo(q.x(), q.y(), color);
            }
        }
    } else if (estilo == -1) {
        for (qint32 i = primero; i <= n; ++i) {
            const double pos = p.PosicionesPunto(i, columna);
            const double y = RedondeaPar(g.y(p.ValoresPunto(i, columna)));
            if (i == primero) {
                t.CurrentX = RedondeaPar(g.izq + g.w * (pos - 1));
                t.CurrentY = y;
            }
            t.LineTo(t.CurrentX, y, color);
            t.LineTo(RedondeaPar(g.izq + g.w * pos), y, color);
        }
    } else if (estilo >= 2 && estilo <= 5) {
        Barras(p, columna, g, n, estilo, primero, color);
    }

    if (marcas == 0)
        return;
    t.FillStyle = draw::fill::Solid;
    const qint32 c11 = ColorGrafica(11);
    // On a screen the circles of one colour go on together as the boxes of
    // their pixels (CirculosEnPuntos), each run of them before the next
    // pictogram, as drawing them one by one would leave them.
    CirculosEnPuntos circulos(t, radio, c11);
    const bool juntos = !t.isPaper();
    for (qint32 i = primero; i <= n; ++i) {
        const QPointF q = PosicionPunto(p, i, columna, izq, arr, der, aba, n, extra, maximo, minimo);
        qint32 bit = 0;
        switch (MarcaDe(p.AlarmasEtapa(i, columna), alarmas, bit)) {
        case Marca::Circulo:
            t.FillColor = c11;
            if (juntos) {
                const double px = RedondeaPar(q.x() * t.pixelWidth() / t.scaleWidth());
                const double py = RedondeaPar(q.y() * t.pixelHeight() / t.scaleHeight());
                if (std::abs(px) < 1e6 && std::abs(py) < 1e6) {
                    circulos.agrega(px, py);
                    break;
                }
                circulos.pon();
            }
            DibujaCirculo(q.x(), q.y(), radio, c11);
            break;
        case Marca::Pictograma:
            circulos.pon();
            DibujaPictograma(q.x(), q.y(), bit, radio / 2800);
            break;
        case Marca::Ninguna:
            break;
        }
    }
    circulos.pon();
    t.FillStyle = draw::fill::Transparent;
}

} // namespace

void DibujaRangos(const PuntosEtapa& p, int columna1, int columna2, int izq, int arr, int der,
                  int aba, qint32 n, int extra, double maximo, double minimo, int indiceColor,
                  int marcaFinal, int primero)
{
    draw::Target& t = Destino();
    const qint32 color = ColorGrafica(indiceColor);
    for (qint32 i = primero; i <= n; ++i) {
        const QPointF a = PosicionPunto(p, i, columna1, izq, arr, der, aba, n, extra, maximo, minimo);
        const QPointF b = PosicionPunto(p, i, columna2, izq, arr, der, aba, n, extra, maximo, minimo);
        t.Line(a.x(), a.y(), b.x(), b.y(), color);
        for (const QPointF& q : {a, b}) {
            if (marcaFinal == 1) {
                t.Line(q.x() - 3, q.y(), q.x() + 3, q.y(), color);
            } else if (marcaFinal == 2) {
                t.Line(q.x() - 3, q.y() - 5, q.x() + 3, q.y() + 5, color);
                t.Line(q.x() + 3, q.y() - 5, q.x() - 3, q.y() + 5, color);
            }
        }
    }
}

void DibujaBarras(const QList<double>& f, int izq, int arr, int der, int aba, int clases)
{
    const int k = std::min<int>(clases, static_cast<int>(f.size()));
    double m = 1;
    for (int i = 0; i < k; ++i)
        m = std::max(m, f[i]);
    const double gap = vb::CInt(1 + vb::Int((der - izq) / 320.0));
    for (int i = 0; i < k; ++i) {
        const double tope = vb::Int(arr + 4 + (aba - arr - 4) * (1 - f[i] / m));
        if (tope >= aba - 1)
            continue;
        DibujaCaja(vb::CInt(izq + gap + (static_cast<double>(i) / clases) * (der - izq)), tope,
                   vb::CInt(izq - gap + (static_cast<double>(i + 1) / clases) * (der - izq)), aba - 3,
                   ColorGrafica(11), true);
    }
}

void DibujaBarrasLaterales(const QList<double>& f, int izq, int a, int der, int b, int m)
{
    const double e = vb::CInt(a - DivSegura(b - a, m) / 4);
    const double fin = vb::CInt(b + DivSegura(b - e, m) / 4);
    const int clases = std::min<int>(2 * m + 1, static_cast<int>(f.size()));
    double mayor = 1;
    for (int i = 0; i < clases; ++i)
        mayor = std::max(mayor, f[i]);
    const double l = vb::CInt(1 + vb::Int((fin - e) / 320));
    const double d = (fin - e) / (2 * m + 1);
    for (int i = 0; i < clases; ++i) {
        const double x = vb::Int(izq + (der - izq) * f[i] / mayor);
        if (x <= izq)
            continue;
        DibujaCaja(izq, vb::CInt(fin - l - i * d), x, vb::CInt(fin + l - (i + 1) * d), ColorGrafica(11), true);
    }
}

QString RumboPictograma(qint32 bit)
{
    switch (bit) {
    case 1: return QStringLiteral("W 2  PD   W 6  NE8  SE8  W 6  S 10 W 4  N 10");
    case 2: return QStringLiteral("E 2  PD   E 6  SW8  NW8  E 6  N 10 E 4  S 10");
    case 4:
    case 4096: return QStringLiteral("S 12 PD   NW8  E 6  N 8  W 6  NE8  SE8  W 6  S 8  E 6  SW8 ");
    case 8: return QStringLiteral("W 2  PD   NW4  E 12 S 12 NW4  SW6  NW4  NE6 ");
    case 16: return QStringLiteral("E 2  PD   NE4  S 12 W 12 NE4  NW6  NE4  SE6 ");
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048: return QStringLiteral("N 3  PD   N 5  SE8  SW8  N 5  W 10 N 6  E 10");
    case 8192: return QStringLiteral("N 3  PD   NW4  E 12 S 12 NW4  SW6  NW8  NE4  SE4  NE2 ");
    default: return QString();
    }
}

QList<QPointF> PuntosRelleno(qint32 bit)
{
    switch (bit) {
    case 1: return {QPointF(0, -0.1)};
    case 2: return {QPointF(0, 0.1)};
    case 4:
    case 4096: return {QPointF(0, -0.2), QPointF(0, 0.2)};
    default: return RumboPictograma(bit).isEmpty() ? QList<QPointF>() : QList<QPointF>{QPointF(0, 0)};
    }
}

void DibujaPictograma(double x, double y, qint32 bit, double tamano)
{
    draw::Target& t = Destino();
    const QString rumbos = RumboPictograma(bit);
    t.ForeColor = draw::Rgb(2, 1, 3);
    t.FillColor = ColorGrafica(6);
    t.FillStyle = draw::fill::Solid;
    if (rumbos.isEmpty())
        return;
    const bool papel = t.isPaper();
    if (papel) {
        tamano *= 0.28;
    } else {
        x = RedondeaPar(x * t.pixelWidth() / t.scaleWidth());
        y = RedondeaPar(y * t.pixelHeight() / t.scaleHeight());
        t.setPixelScale();
    }
    if (bit == 4 || bit == 4096)
        tamano *= 0.9;
    const QList<QPointF> contorno = TrazaRumbos(x, y, rumbos, tamano);
    // In place of the flood fill bounded by the outline's colour: the
    // outline's interior, which holds every fill point.
    t.FillPolygon(contorno, ColorGrafica(6));
    if (!papel)
        t.setUserScale();
}


QList<QPointF> TrazaRumbos(double x, double y, const QString& rumbos, double escala)
{
    return TrazaComandos(Destino(), x, y, LeeRumbos(rumbos), escala);
}

QString LetraGriega(const QString& letra)
{
    static const QString latinas = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString griegas = QString::fromUtf8(
        "αβχδεφγηιϕκλμνοπθρστυϖωξψζΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ");
    QString out;
    for (QChar c : letra) {
        const qsizetype k = latinas.indexOf(c);
        out += k >= 0 ? griegas.at(k) : c;
    }
    return out;
}

namespace {

void ImprimeSimbolo(double x, int y, const QString& antes, const QString& letra, const QString& despues)
{
    draw::Target& t = Destino();
    t.CurrentX = x;
    t.CurrentY = y;
    t.Print(antes);
    t.Print(LetraGriega(letra));
    t.Print(despues);
}

double AnchoSimbolo(const QString& antes, const QString& letra, const QString& despues)
{
    const draw::Target& t = Destino();
    return t.TextWidth(antes) + t.TextWidth(LetraGriega(letra)) + t.TextWidth(despues);
}

} // namespace

void ImprimeSimboloIzq(int x, int y, const QString& antes, const QString& letra, const QString& despues)
{
    ImprimeSimbolo(x, y, antes, letra, despues);
}

void ImprimeSimboloDer(int x, int y, const QString& antes, const QString& letra, const QString& despues)
{
    ImprimeSimbolo(x - AnchoSimbolo(antes, letra, despues), y, antes, letra, despues);
}

void ImprimeSimboloCentro(int x, int y, const QString& antes, const QString& letra, const QString& despues)
{
    ImprimeSimbolo(x - AnchoSimbolo(antes, letra, despues) / 2, y, antes, letra, despues);
}

} // namespace vt
