#include "charts/Series.h"

#include "charts/Dibujo.h"
#include "core/Estadistica.h"
#include "core/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vt {

void RaiseSubscript()
{
    vb::Raise(vb::err::Subscript);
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
                     qint32 color, bool marcas, double radio, bool alarmas)
{
    draw::Target& t = Destino();
    const double sx = t.pixelWidth() / t.scaleWidth();
    const double sy = t.pixelHeight() / t.scaleHeight();
    const double ox = t.scaleLeft();
    const double oy = t.scaleTop();
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    const qint32 c11 = ColorGrafica(11);
    struct Alarma {
        double x, y;
        qint32 bit;
    };
    std::vector<Alarma> pictogramas;

    t.setPixelScale();
    bool hay = false;
    double xPrevio = 0;
    double yPrevio = 0;
    Columna col;
    col.marcas.assign(static_cast<size_t>(t.pixelHeight()), 0);
    const int rr = std::max(0, static_cast<int>(std::floor(radio)));
    auto cierra = [&]() {
        if (hay) {
            t.Line(xPrevio, yPrevio, col.x, col.yPrimero, color);
        }
        t.Line(col.x, col.yMin, col.x, col.yMax, color);
        xPrevio = col.x;
        yPrevio = col.yUltimo;
        hay = true;
        if (!marcas || col.hasta < col.desde)
            return;
        t.FillStyle = draw::fill::Solid;
        t.FillColor = c11;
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
            if (b != a)
                t.FilledBox(col.x - rr, a - rr, col.x + rr, b + rr, c11);
            else
                t.Circle(col.x, a, radio, c11);
            std::fill(col.marcas.begin() + a, col.marcas.begin() + b + 1, 0);
            a = y;
            while (a <= col.hasta && !col.marcas[static_cast<size_t>(a)])
                ++a;
        }
        col.desde = 0;
        col.hasta = -1;
    };
    for (qint32 i = primero; i <= n; ++i) {
        const double xl = RedondeaPar(g.izq + g.w * (p.PosicionesPunto(i, columna) - 0.5));
        const double yl = RedondeaPar(g.y(p.ValoresPunto(i, columna)));
        const int px = static_cast<int>(RedondeaPar((xl - ox) * sx));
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
            switch (MarcaDe(p.AlarmasEtapa(i, columna), alarmas, bit)) {
            case Marca::Circulo: col.marca(static_cast<int>(py)); break;
            case Marca::Pictograma: pictogramas.push_back({xl, yl, bit}); break;
            case Marca::Ninguna: break;
            }
        }
    }
    if (n >= primero)
        cierra();
    t.setUserScale();
    // Pictograms of one bit on the same device pixel draw the same pixels
    // (no antialiasing) and nothing else is drawn between them: only the
    // last of each is drawn, so a column of thousands of points draws what
    // its pixels can show.
    std::vector<char> dibuja(pictogramas.size(), 1);
    {
        std::unordered_set<quint64> vistos;
        vistos.reserve(pictogramas.size());
        const double fx = t.pixelWidth() / t.scaleWidth();
        const double fy = t.pixelHeight() / t.scaleHeight();
        for (size_t k = pictogramas.size(); k-- > 0;) {
            const Alarma& a = pictogramas[k];
            const auto px = static_cast<qint64>(RedondeaPar(a.x * fx));
            const auto py = static_cast<qint64>(RedondeaPar(a.y * fy));
            // Device coordinates stay well within 21 bits either side of 0; bits within 21.
            const quint64 clave = (quint64(px + (1 << 21)) << 43) | (quint64(py + (1 << 21)) << 21)
                                  | quint64(a.bit & 0x1FFFFF);
            dibuja[k] = vistos.insert(clave).second ? 1 : 0;
        }
    }
    for (size_t k = 0; k < pictogramas.size(); ++k)
        if (dibuja[k])
            DibujaPictograma(pictogramas[k].x, pictogramas[k].y, pictogramas[k].bit, radio / 2800);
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
    draw::Target& t = Destino();
    const Geometria g = Celdas(izq, arr, der, aba, n, extra, maximo, minimo);
    const qint32 color = ColorGrafica(indiceColor);
    const bool alarmas = Parametros().ParamGrafica.Alrm == QLatin1String("S");
    const double anchoPx = (der - izq) * t.pixelWidth() / t.scaleWidth();
    const double radio = RadioMarcador(DivSegura(anchoPx, n));

    if (estilo == 0 && Graficas().seriesEnvelope && !t.isPaper() && n - primero + 1 > anchoPx) {
        SerieEnvolvente(p, columna, g, n, primero, color, marcas != 0, radio, alarmas);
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
    for (qint32 i = primero; i <= n; ++i) {
        const QPointF q = PosicionPunto(p, i, columna, izq, arr, der, aba, n, extra, maximo, minimo);
        qint32 bit = 0;
        switch (MarcaDe(p.AlarmasEtapa(i, columna), alarmas, bit)) {
        case Marca::Circulo:
            t.FillColor = c11;
            DibujaCirculo(q.x(), q.y(), radio, c11);
            break;
        case Marca::Pictograma:
            DibujaPictograma(q.x(), q.y(), bit, radio / 2800);
            break;
        case Marca::Ninguna:
            break;
        }
    }
    t.FillStyle = draw::fill::Transparent;
}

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
    draw::Target& t = Destino();
    const qint32 tinta = t.ForeColor;
    t.PSet(x, y, draw::Rgb(255, 255, 255));
    bool pluma = false;
    QPointF inicio(x, y);
    QList<QPointF> contorno;
    // A dense chart draws thousands of pictograms: the commands are read
    // in place, and a count of digits and spaces without building a text.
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
    for (qsizetype i = 0; i + 4 <= rumbos.size(); i += 5) {
        const QStringView rumbo = QStringView(rumbos).mid(i, 2);
        const double cuenta = cuentaDe(i + 2);
        const double dx = 640 * escala * cuenta;
        const double dy = 480 * escala * cuenta;
        int sx = 0;
        int sy = 0;
        if (rumbo == QLatin1String("N ")) sy = -1;
        else if (rumbo == QLatin1String("S ")) sy = 1;
        else if (rumbo == QLatin1String("E ")) sx = 1;
        else if (rumbo == QLatin1String("W ")) sx = -1;
        else if (rumbo == QLatin1String("NE")) { sx = 1; sy = -1; }
        else if (rumbo == QLatin1String("SE")) { sx = 1; sy = 1; }
        else if (rumbo == QLatin1String("SW")) { sx = -1; sy = 1; }
        else if (rumbo == QLatin1String("NW")) { sx = -1; sy = -1; }
        const double nx = t.CurrentX + sx * dx;
        const double ny = t.CurrentY + sy * dy;
        if (rumbo == QLatin1String("PD")) {
            pluma = true;
            inicio = QPointF(t.CurrentX, t.CurrentY);
            contorno = {inicio};
        } else if (rumbo == QLatin1String("PU")) {
            pluma = false;
        }
        if (pluma) {
            if (nx != t.CurrentX || ny != t.CurrentY) {
                t.LineTo(nx, ny, tinta);
                contorno.append(QPointF(nx, ny));
            }
        } else {
            t.PSet(nx, ny, tinta);
        }
    }
    t.LineTo(inicio.x(), inicio.y(), tinta);
    return contorno;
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
