#include "analysis/forms/EstNorm.h"

#include "charts/Curvas.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/Series.h"
#include "analysis/forms/DialHCol.h"
#include "analysis/forms/EstudioColumna.h"
#include "analysis/forms/FrecTabla.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

bool PorEse(const QString& kind)
{
    return kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM");
}

bool PorSigma(const QString& kind)
{
    return kind == QLatin1String("CP") || kind == QLatin1String("1/CP") || kind == QLatin1String("CPM");
}

int Redondo(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

constexpr int kIzq = 48, kDer = 435;

} // namespace

void EscalaACN(int x, int arriba, int abajo)
{
    static constexpr double valores[] = {0.00135, 0.0228, 0.1587, 0.5, 0.8413, 0.9773, 0.99865};
    Destino().ForeColor = ColorGrafica(15);
    for (int j = 0; j <= 6; ++j) {
        const int y = Redondo(abajo - (j / 6.0) * (abajo - arriba) - 10);
        ImprimeDer(x + 64, y, vb::Format(valores[j], QStringLiteral("#0.000 %")));
    }
}

EstNorm::EstNorm(QWidget* parent) : ChartWindow(QStringLiteral("EstNorm"), parent)
{
}

void EstNorm::lee()
{
    Dibujable = false;
    pocos_ = false;
    if (!CaracteristicaEstudio(Contexto, ColAbs, CaracNorm, medible_) || !medible_) return;
    std::vector<double> valores;
    if (!ValoresEstudio(Contexto, ColAbs, CaracNorm, Filtro, valores)) return;
    const int n = std::max<int>(1, CaracNorm.TamSubgrupo);
    AcumuladorHistograma acc(n, -1E300, 1E300);
    acc.add(valores.data(), valores.size());
    if (acc.subgroups() * n <= 4) {
        pocos_ = true;
        return;
    }
    if (acc.count() % n != 0 && !UsuarioMonitor()) {
        Seleccion().SaltaRedibujo = true;
        ++Avisos;
        MensajeTemporal(LangText(51, 28), ui::Icon::Information, 3);
    }
    ParamGraficaT& p = Parametros().ParamGrafica;
    Estudio = CalculaNormalidad(acc, valores, p.CCpk, p.Sigm, CaracNorm.EspNom, p.Inte,
                                p.EscalaHisto == QLatin1String("S"), p.EscalaInf, p.EscalaSup, CaracNorm.Decimales);
    p.EscalaInf = Estudio.escalaInf;
    p.EscalaSup = Estudio.escalaSup;
    Dibujable = true;
}

void EstNorm::EstNormProc(bool leer)
{
    ProcEstudio(QStringLiteral("EstNorm. EstNormProc."), leer, [this] { lee(); }, CaracNorm, medible_,
                [this] { return pocos_ ? LangText(52, 28) : QString(); }, Dibujable, [this] { dibuja(); });
}

double EstNorm::posicion(double v) const
{
    return kIzq + DivSegura(v - Estudio.ejeMin, Estudio.ejeMax - Estudio.ejeMin) * (kDer - kIzq);
}

void EstNorm::dibuja()
{
    // The layout follows the monitor right alone, on screen and on paper.
    const bool monitor = UsuarioMonitor();
    InicioPaginaEstudio(*this, monitor, 53, CaracNorm);
    if (monitor) {
        panelProbabilidad(10, 197);
        panelCaja(211, 235);
        panelHistograma(252);
    } else {
        panelProbabilidad(89, 238);
        panelCaja(252, 276);
        panelHistograma(293);
    }
    columna();
}

void EstNorm::panelHistograma(int y1)
{
    const EstudioNormalidad& e = Estudio;
    const ClasesHisto& c = e.clases;
    const int m = c.classes();
    DibujaMarco(46, y1 - 2, 437, 439, 0, 8);
    DibujaBarras(QList<double>(e.frecuencias.begin(), e.frecuencias.end()), kIzq, y1, kDer, 439, m);
    const int d = Redondo(387.0 * c.g / m);
    Normal(242 - d, y1 + 1, 242 + d, 437, c.centreOf(0), c.centreOf(2 * c.g), e.c.mean, e.c.sigma);
    const double mayor = std::max(1.0, *std::max_element(e.frecuencias.begin(), e.frecuencias.end()));
    Destino().ForeColor = ColorGrafica(15);
    EscalaEntera(QStringLiteral("V"), 0, mayor, 38, y1 - 3, 38, 428, 10);
    Escala(QStringLiteral("H"), c.centreOf(0), c.centreOf(2 * c.g), 57, 444, 428, 444, c.g, CaracNorm.Decimales);
    const int w = Redondo(387.0 / m);
    if (c.g > 1)
        Escala(QStringLiteral("H"), c.centreOf(1), c.centreOf(2 * c.g - 1), 57 + w, 458, 428 - w, 458, c.g - 1,
               CaracNorm.Decimales);
}

void EstNorm::panelCaja(int y1, int y2)
{
    draw::Target& t = Destino();
    DibujaMarco(46, y1 - 5, 437, y2 + 5, 0, 0);
    const CincoNumeros& q = Estudio.cuartiles;
    auto x = [&](double v) { return std::clamp(posicion(v), double(kIzq), double(kDer)); };
    const double xmin = x(q.minimo), x1 = x(q.q1), xm = x(q.mediana), x3 = x(q.q3), xmax = x(q.maximo);
    const qint32 linea = ColorGrafica(14), relleno = ColorGrafica(16);
    t.Line(xmin, y1 + 7, xmin, y1 + 17, linea);
    t.Line(xmax, y1 + 7, xmax, y1 + 17, linea);
    t.Line(xmin, y1 + 12, x1, y1 + 12, linea);
    t.Line(x3, y1 + 12, xmax, y1 + 12, linea);
    for (const auto& [a, b] : {std::pair{x1, xm}, std::pair{xm, x3}}) {
        t.FilledBox(a, y1, b, y2, relleno);
        t.Box(a, y1, b, y2, linea);
    }
}

void EstNorm::panelProbabilidad(int y1, int y2)
{
    draw::Target& t = Destino();
    const EstudioNormalidad& e = Estudio;
    const ClasesHisto& c = e.clases;
    DibujaMarco(46, y1 - 2, 437, y2, 0, 6);
    const double w = 387.0 / c.classes();
    const qint32 punto = ColorGrafica(11);
    for (size_t k = 0; k < e.puntajes.size(); ++k) {
        const double z = e.puntajes[k];
        if (z < -3 || z > 3) continue;
        const double x = kIzq + double(k + 1) * w;
        const double y = y1 + (y2 - y1) * (1 - DivSegura(z + 3, 6));
        t.PSet(x, y, punto);
        DibujaCirculo(x, y, 2, punto);
    }
    // The fitted normal: -3 sigma at the bottom edge, +3 at the top; an end
    // outside the panel slides along the line to its edge.
    const double mean = e.c.mean, sigma = e.c.sigma;
    double xa = posicion(mean - 3 * sigma), ya = y2, xb = posicion(mean + 3 * sigma), yb = y1;
    const bool fuera = (xa < kIzq && xb < kIzq) || (xa > kDer && xb > kDer);
    if (xb != xa && !fuera) {
        auto en = [&](double x) { return ya + (yb - ya) * (x - xa) / (xb - xa); };
        const double ca = std::clamp(xa, double(kIzq), double(kDer)), cb = std::clamp(xb, double(kIzq), double(kDer));
        const double nya = en(ca), nyb = en(cb);
        xa = ca, ya = nya, xb = cb, yb = nyb;
    }
    if (!fuera) t.Line(xa, ya, xb, yb, ColorGrafica(12));
    const QString& kind = e.c.kind;
    FijaEstiloLinea(draw::style::Dot);
    for (int L = -3; L <= 3; ++L) {
        const double x = posicion(mean + L * sigma);
        if (x >= kIzq && x <= kDer) t.Line(x, y1, x, y2, ColorGrafica(14));
    }
    FijaEstiloLinea(draw::style::Solid);
    t.ForeColor = ColorGrafica(15);
    for (int L : {-3, 0, 3}) {
        const int x = Redondo(posicion(mean + L * sigma));
        if (L == 0 && (PorEse(kind) || PorSigma(kind)))
            ImprimeCentro(x, y1, QStringLiteral("X"));
        else if (PorEse(kind))
            ImprimeCentro(x, y1, L < 0 ? QStringLiteral("-3s") : QStringLiteral("+3s"));
        else if (PorSigma(kind))
            ImprimeSimboloCentro(x, y1, L < 0 ? QStringLiteral("-3") : QStringLiteral("+3"), QStringLiteral("s"),
                                 QString());
    }
    Escala(QStringLiteral("V"), -3, 3, 38, y1 - 6, 38, y2 - 11, 6, 1);
    EscalaACN(429, y1 + 5, y2 - 1);
}

void EstNorm::columna()
{
    draw::Target& t = Destino();
    const EstudioNormalidad& e = Estudio;
    const qint32 caja = ColorGrafica(5);
    DibujaCaja(504, 84, 638, 202, caja, true);
    DibujaCaja(504, 202, 638, 286, caja, true);
    DibujaCaja(504, 286, 638, 386, caja, true);
    DibujaCaja(504, 386, 638, 475, caja, true);
    t.Box(504, 202, 638, 286, 0);
    t.Box(504, 286, 638, 386, 0);
    t.ForeColor = ColorGrafica(10);
    QString f = CaracNorm.FormatoMedia;
    if (vb::Trim(f).isEmpty()) f = FormatoMediaDe(CaracNorm.Decimales);
    const QString& kind = e.c.kind;
    const QString k = vb::CStr(e.c.k);
    const double mean = e.c.mean, sigma = e.c.sigma;
    ImprimeIzq(507, 94, TextoHistograma(23));
    ImprimeDer(636, 94, vb::Format(double(e.N), QStringLiteral("###,###")));
    ImprimeIzq(507, 111, TextoHistograma(24));
    ImprimeDer(636, 111, vb::Format(mean, f));
    if (PorEse(kind)) {
        ImprimeIzq(507, 128, TextoHistograma(25) + QStringLiteral("s):"));
        ImprimeIzq(507, 144, QStringLiteral("X-") + k + QStringLiteral("s:"));
        ImprimeIzq(507, 178, QStringLiteral("X+") + k + QStringLiteral("s:"));
    } else if (PorSigma(kind)) {
        ImprimeSimboloIzq(507, 128, TextoHistograma(25), QStringLiteral("s"), QStringLiteral(" rg):"));
        ImprimeSimboloIzq(507, 144, QStringLiteral("X-") + k, QStringLiteral("s"), QStringLiteral(":"));
        ImprimeSimboloIzq(507, 178, QStringLiteral("X+") + k, QStringLiteral("s"), QStringLiteral(":"));
    }
    ImprimeDer(636, 128, vb::Format(sigma, f));
    ImprimeDer(636, 144, vb::Format(mean - e.c.k * sigma, f));
    ImprimeIzq(507, 161, QStringLiteral("X:"));
    ImprimeDer(636, 161, vb::Format(mean, f));
    ImprimeDer(636, 178, vb::Format(mean + e.c.k * sigma, f));
    ImprimeIzq(507, 211, TextoHistograma(54));
    ImprimeDer(636, 211, vb::Format(double(e.probados), QStringLiteral("#####0")));
    ImprimeIzq(507, 228, TextoHistograma(55));
    ImprimeDer(636, 228, QStringLiteral("r = ") + vb::Format(e.r, QStringLiteral("#0.0000")));
    if (e.hayCritico()) {
        ImprimeIzq(507, 245, TextoHistograma(62));
        ImprimeDer(636, 245, vb::Format(e.critico, QStringLiteral("#0.0000")));
        ImprimeCentro(571, 262, TextoHistograma(e.normal() ? 33 : 34));
    }
    const CincoNumeros& q = e.cuartiles;
    const double cinco[] = {q.minimo, q.q1, q.mediana, q.q3, q.maximo};
    for (int i = 0; i < 5; ++i) {
        ImprimeIzq(507, 295 + 17 * i, TextoHistograma(63 + i));
        ImprimeDer(636, 295 + 17 * i, vb::Format(cinco[i], f));
    }
    ImprimeIzq(507, 396, TextoHistograma(15));
    ImprimeDer(636, 396, vb::Format(e.c.skew, QStringLiteral("##0.00")));
    ImprimeIzq(507, 413, TextoHistograma(22));
    ImprimeDer(636, 413, vb::Format(e.c.kurt, QStringLiteral("##0.00")));
    ImprimeIzq(507, 430, TextoHistograma(16));
    ImprimeDer(636, 430, vb::Format(e.c.andersonDarling, QStringLiteral("#0.00")));
}

bool EstNorm::Opciones()
{
    DialHCol d(this);
    d.TipGra = QStringLiteral("HNOR");
    d.exec();
    Seleccion().SaltaRedibujo = false;
    return true;
}

void EstNorm::ClicPunto(Qt::MouseButton button, double x, double y)
{
    if (button != Qt::LeftButton || x < 43 || x > 440 || y < 86 || y > 440 || Estudio.frecuencias.empty()) return;
    FrecTabla tabla(this);
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    tabla.Titulo = CaracNorm.Descripciones[size_t(idioma)];
    tabla.Cabeza = TextoHistograma(72);
    tabla.Min = Estudio.clases.centreOf(0);
    tabla.Max = Estudio.clases.centreOf(2 * Estudio.clases.g);
    tabla.FDec = CaracNorm.FormatoValor;
    tabla.Frecuencias = Estudio.frecuencias;
    tabla.exec();
}

void RegistraEstNorm()
{
    RegistraVentana<EstNorm>(CodigoEstNorm);
}

} // namespace vt
