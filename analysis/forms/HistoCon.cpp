/*
 * Judges one measurable column against its nominal quantity and draws the result as a histogram
 * with a panel of figures. HistProcUni is the entry: it hands the reading, the notice and the
 * drawing to ProcEstudio as callables. lee settles the classes, the study and the counts, and sets
 * Dibujable as its last step. dibuja works from those stored members and ends in one of two
 * panels, chosen by the kind of user and by whether the page is being printed. ClicPunto shows the
 * stored counts as a table without reading the column again.
 */
#include "analysis/forms/HistoCon.h"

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

// Both panels print their verdicts through this function, so a rejection is text 47 and its
// absence text 48 on either layout.
QString Veredicto(bool rechazado)
{
    return QStringLiteral("[") + TextoHistograma(rechazado ? 47 : 48) + QStringLiteral("]");
}

} // namespace

HistoCon::HistoCon(QWidget* parent) : ChartWindow(QStringLiteral("HistoCon"), parent)
{
}

void HistoCon::lee()
{
    // Cleared before the first early return: each of them has to leave the window marked as having
    // nothing to draw, even if the previous reading succeeded.
    Dibujable = false;
    sinNominal_ = false;
    if (!CaracteristicaEstudio(Contexto, ColAbs, CaracCon, medible_) || !medible_) return;
    // Only "S" makes the upper limit the nominal quantity. Any other value, "B" and blank
    // included, takes the lower limit.
    const bool superior = vb::UCase(vb::Trim(CaracCon.LadosLimite)) == QLatin1String("S");
    const double qn = superior ? CaracCon.EspSup : CaracCon.EspInf;
    if (qn <= 0) {
        // No tolerable error exists, nor a scale to draw on.
        sinNominal_ = true;
        return;
    }
    std::vector<double> valores;
    if (!ValoresEstudio(Contexto, ColAbs, CaracCon, Filtro, valores)) return;
    const ErrorTolerableT e = ErrorTolerable(qn);
    // Lower limits below 0 of attributes cannot arise here: Qn is above 0
    // and one or two errors stay within 18 % of it.
    double lo = 0, hi = 0;
    EscalaNeto(superior, qn, e.tne, lo, hi);
    ParamGraficaT& p = Parametros().ParamGrafica;
    Clases = ClasesYEscala(p.Inte, true, lo, hi, CaracCon.Decimales, p.EscalaInf, p.EscalaSup);
    AcumuladorNeto acc(superior, qn, e.tne);
    // The classes go in ahead of the values because the same accumulator serves both ends: the
    // study and the bar counts come from one pass over one set of values.
    acc.countClasses(Clases);
    acc.add(valores.data(), valores.size());
    // Without values there is nothing to compute a study from, and Dibujable stays false.
    if (acc.n() == 0) return;
    Estudio = CalculaContenidoNeto(acc, e.texto);
    FrecuenciasHisto = acc.classCounts();
    Dibujable = true;
}

void HistoCon::HistProcUni(bool leer)
{
    // The notice reads sinNominal_, so it has a meaning only after lee has run. An empty string
    // stands for no special reason.
    ProcEstudio(QStringLiteral("HistoCon. HistProcUni."), leer, [this] { lee(); }, CaracCon, medible_,
                [this] {
                    return sinNominal_ ? vb::Trim(CaracCon.ClaveCar) + QStringLiteral(": ") + LangText(74, 28)
                                       : QString();
                },
                Dibujable, [this] { dibuja(); });
}

void HistoCon::dibuja()
{
    const bool printing = Graficas().Imprimiendo;
    // The compact layout is for the screen only: a monitor user who prints gets the full page.
    const bool monitor = UsuarioMonitor() && !printing;
    draw::Target& t = Destino();
    InicioPaginaEstudio(*this, monitor, 45, CaracCon);
    int top = 98, bottom = 302;
    if (monitor) {
        top = 22;
        bottom = 293;
    }
    DibujaMarco(57, top, 622, bottom, 0, 9);
    const int m = Clases.classes();
    DibujaBarras(QList<double>(FrecuenciasHisto.begin(), FrecuenciasHisto.end()), 59, top, 620, bottom, m);
    const int xc = 340;
    // Half the width of the value axis in pixels, as the fraction Clases.g / m of the 561 pixels
    // between 59 and 620. If Clases.g were 10 and m 22, D would be 255 and the axis would run from
    // 85 to 595 around xc.
    const int D = static_cast<int>(std::nearbyint(double(Clases.g) / m * 561));
    // Maps a value linearly to a pixel: axisMin lands on xc - D and axisMax on xc + D. The normal
    // curve below gets the same two ends, so the vertical lines and the curve share one scale;
    // change them together.
    const auto xOf = [&](double v) {
        return xc - D + DivSegura(v - Clases.axisMin, Clases.axisMax - Clases.axisMin) * 2 * D;
    };
    t.ForeColor = ColorGrafica(15);
    const EstudioNeto& e = Estudio;
    const QString tol = TextoHistograma(13);
    const QString etiquetas[3] = {TextoHistograma(e.superior ? 3 : 2), (e.superior ? QStringLiteral("+1 ") : QStringLiteral("-1 ")) + tol,
                                  (e.superior ? QStringLiteral("+2 ") : QStringLiteral("-2 ")) + tol};
    for (int i = 0; i < 3; ++i) {
        const double x = xOf(e.lineas[i]);
        // A line that falls on or beyond the frame is left out together with its label, since the
        // label is placed from the same x.
        if (x > 59 && x < 620) {
            t.Line(x, top, x, bottom, ColorGrafica(13));
            ImprimeCentro(static_cast<int>(std::nearbyint(x)), top - 19, etiquetas[i]);
        }
    }
    Normal(xc - D, top + 2, xc + D, bottom - 2, Clases.axisMin, Clases.axisMax, e.mean, e.s);
    // The floor of 1 keeps the vertical scale from having no height when every class is empty.
    // Dereferencing max_element needs at least one class in the vector.
    const double mayor = std::max(1.0, *std::max_element(FrecuenciasHisto.begin(), FrecuenciasHisto.end()));
    EscalaEntera(QStringLiteral("V"), 0, mayor, 49, top, 49, bottom - 10, 10);
    Escala(QStringLiteral("H"), Clases.axisMin, Clases.axisMax, 79, bottom + 5, 603, bottom + 5, Clases.g,
           CaracCon.Decimales);
    // Width of one bar in pixels. With 22 classes it is 25.5, which the default rounding takes to
    // the even 26.
    const int u = static_cast<int>(std::nearbyint(561.0 / m));
    // A second row of labels, 14 pixels lower and one class in from each end, so that neighbouring
    // numbers do not collide. On an axis from 0 to 20 with Clases.g 10 and classes 1 wide, the
    // upper row steps 0, 2, 4 and the lower one 1, 3, 5. With a single division there would be
    // none left for this row.
    if (Clases.g > 1)
        Escala(QStringLiteral("H"), Clases.axisMin + Clases.width, Clases.axisMax - Clases.width, 79 + u, bottom + 19,
               603 - u, bottom + 19, Clases.g - 1, CaracCon.Decimales);
    QString formato = CaracCon.FormatoMedia;
    // A characteristic with no format for its mean gets one derived from its decimals; both panels
    // use it for the quantities.
    if (vb::Trim(formato).isEmpty()) formato = FormatoMediaDe(CaracCon.Decimales);
    if (monitor)
        panelCompacto(formato);
    else
        panel(formato);
}

// Full-page panel: the summary and the test of the mean in the left box, and at the right a table
// with four columns, inside the nominal, outside it, and beyond one and two tolerable errors.
void HistoCon::panel(const QString& f)
{
    draw::Target& t = Destino();
    const EstudioNeto& e = Estudio;
    DibujaCaja(7, 338, 632, 478, ColorGrafica(5), true);
    t.Box(7, 338, 221, 478, 0);
    t.ForeColor = ColorGrafica(10);
    const QString dosDec = QStringLiteral("0.00");
    ImprimeIzq(15, 344, TextoHistograma(68));
    ImprimeDer(210, 344, vb::Format(double(e.n), QStringLiteral("###,###")));
    ImprimeIzq(15, 365, TextoHistograma(69));
    ImprimeDer(210, 365, vb::Format(e.qn, f));
    // When the mean is not on the erroneous side there is no test to show, so the acceptance text
    // goes straight into this label and the two rows below stay out.
    ImprimeIzq(15, 386, e.ladoErroneo ? TextoHistograma(5) : TextoHistograma(5) + QStringLiteral(" [") + TextoHistograma(48) + QStringLiteral("]"));
    ImprimeDer(210, 386, vb::Format(e.mean, f));
    ImprimeIzq(15, 407, TextoHistograma(6) + QStringLiteral("s)"));
    ImprimeDer(210, 407, vb::Format(e.s, f));
    if (e.ladoErroneo) {
        ImprimeIzq(15, 428, TextoHistograma(70));
        ImprimeDer(210, 428, vb::Format(e.criterio.t, dosDec));
        ImprimeIzq(15, 449, TextoHistograma(71) + QStringLiteral(" ") + Veredicto(e.mediaRechazada));
        ImprimeDer(210, 449, vb::Format(e.a, dosDec));
    }
    // The tolerable error counts away from the nominal on the side of the limit. With a nominal of
    // 500 and an error of 15, a lower limit gives 485 and 470, an upper one 515 and 530.
    const double signo = e.superior ? 1 : -1;
    const QString mas = e.superior ? QStringLiteral("> ") : QStringLiteral("< ");
    ImprimeIzq(234, 344, TextoHistograma(49) + QStringLiteral(" (") + e.textoTne + QStringLiteral(")"));
    ImprimeDer(480, 344, vb::Format(e.tne, f));
    ImprimeDer(552, 344, vb::Format(e.qn + signo * e.tne, f));
    ImprimeDer(624, 344, vb::Format(e.qn + 2 * signo * e.tne, f));
    // The first column is the inside share whichever the limit, so texts 19 and 20 swap places:
    // inside an upper limit is the outside of a lower one.
    ImprimeDer(405, 365, TextoHistograma(e.superior ? 19 : 20));
    ImprimeDer(477, 365, TextoHistograma(e.superior ? 20 : 19));
    ImprimeDer(549, 365, mas + QStringLiteral("1 ") + TextoHistograma(13));
    ImprimeDer(621, 365, mas + QStringLiteral("2 ") + TextoHistograma(13));
    ImprimeIzq(234, 386, TextoHistograma(17) + QStringLiteral(" (%)"));
    ImprimeIzq(234, 407, TextoHistograma(43) + QStringLiteral(" (%)"));
    ImprimeIzq(234, 428, TextoHistograma(43) + QStringLiteral(" (") + vb::CStr(double(e.criterio.c)) + QStringLiteral(", 0)"));
    ImprimeIzq(234, 449, TextoHistograma(46));
    // The row labels are already printed, so a column with a spread below kSigmaMinima shows its
    // table with empty cells, verdicts included.
    if (e.s < kSigmaMinima) return;
    const QString pct = QStringLiteral("##0.0 %"), cuenta = QStringLiteral("##0");
    const double n = double(e.n);
    ImprimeDer(408, 386, vb::Format(e.esperadoDentro, pct));
    ImprimeDer(480, 386, vb::Format(e.esperado[0], pct));
    ImprimeDer(552, 386, vb::Format(e.esperado[1], pct));
    ImprimeDer(624, 386, vb::Format(e.esperado[2], pct));
    // Shares are passed as fractions and the percent format multiplies by 100: n 50 with c0 20
    // prints 60.0 % here and 40.0 % in the next column.
    ImprimeDer(408, 407, vb::Format(DivSegura(n - double(e.c0), n), pct));
    ImprimeDer(480, 407, vb::Format(DivSegura(double(e.c0), n), pct));
    ImprimeDer(552, 407, vb::Format(DivSegura(double(e.c1), n), pct));
    ImprimeDer(624, 407, vb::Format(DivSegura(double(e.c2), n), pct));
    ImprimeDer(400, 428, vb::Format(n - double(e.c0), cuenta));
    ImprimeDer(472, 428, vb::Format(double(e.c0), cuenta));
    ImprimeDer(544, 428, vb::Format(double(e.c1), cuenta));
    ImprimeDer(616, 428, vb::Format(double(e.c2), cuenta));
    ImprimeDer(552, 449, Veredicto(e.rechazaT1));
    ImprimeDer(624, 449, Veredicto(e.rechazaT2));
}

// Monitor version of the panel, from the same Estudio. It drops the expected shares and puts each
// verdict on the row of its own count.
void HistoCon::panelCompacto(const QString& f)
{
    const EstudioNeto& e = Estudio;
    DibujaCaja(7, 337, 632, 471, ColorGrafica(5), true);
    Destino().ForeColor = ColorGrafica(10);
    const QString pct = QStringLiteral("##0.00 %"), dosDec = QStringLiteral("0.00");
    const double n = double(e.n);
    const double dentro = DivSegura(n - double(e.c0), n), fuera = DivSegura(double(e.c0), n);
    ImprimeIzq(25, 344, TextoHistograma(68));
    ImprimeDer(235, 344, vb::Format(n, QStringLiteral("###,###")));
    ImprimeIzq(335, 344, TextoHistograma(19));
    // Text 19 keeps its place here and the figure changes instead: the inside share for an upper
    // limit, the outside one for a lower limit. Text 20 below takes the other.
    ImprimeDer(525, 344, vb::Format(e.superior ? dentro : fuera, pct));
    ImprimeIzq(25, 369, TextoHistograma(69));
    ImprimeDer(235, 369, vb::Format(e.qn, f));
    ImprimeIzq(335, 369, TextoHistograma(20));
    ImprimeDer(525, 369, vb::Format(e.superior ? fuera : dentro, pct));
    ImprimeIzq(25, 394, e.ladoErroneo ? TextoHistograma(5) : TextoHistograma(5) + QStringLiteral(" [") + TextoHistograma(48) + QStringLiteral("]"));
    ImprimeDer(235, 394, vb::Format(e.mean, f));
    const QString signo = e.superior ? QStringLiteral("> ") : QStringLiteral("< ");
    // Signed step, so one expression gives the limits for both sides. Each label shows its limit
    // and a number after it: criterio.c for the first, a fixed 0 for the second.
    const double paso = e.superior ? e.tne : -e.tne;
    ImprimeIzq(335, 394, signo + QStringLiteral("1 ") + TextoHistograma(13) + QStringLiteral(" (") + vb::Format(e.qn + paso, f) +
                             QStringLiteral(", ") + vb::CStr(double(e.criterio.c)) + QStringLiteral(")"));
    ImprimeDer(525, 394, vb::Format(double(e.c1), QStringLiteral("##0")));
    ImprimeDer(620, 394, Veredicto(e.rechazaT1));
    ImprimeIzq(25, 419, TextoHistograma(25) + QStringLiteral("s)"));
    ImprimeDer(235, 419, vb::Format(e.s, f));
    ImprimeIzq(335, 419, signo + QStringLiteral("2 ") + TextoHistograma(13) + QStringLiteral(" (") +
                             vb::Format(e.qn + 2 * paso, f) + QStringLiteral(", 0)"));
    ImprimeDer(525, 419, vb::Format(double(e.c2), QStringLiteral("##0")));
    ImprimeDer(620, 419, Veredicto(e.rechazaT2));
    if (e.ladoErroneo) {
        const QString tt = vb::Format(e.criterio.t, dosDec);
        // The sign comes from mediaRechazada instead of a new comparison, so it cannot contradict
        // the verdict printed beside it.
        ImprimeIzq(25, 444, TextoHistograma(71) + (e.mediaRechazada ? QStringLiteral(" > ") : QStringLiteral(" < ")) + tt +
                                QStringLiteral(" ") + Veredicto(e.mediaRechazada));
        ImprimeDer(235, 444, vb::Format(e.a, dosDec));
    }
}

// The dialog's result is not consulted: closing it in any way clears SaltaRedibujo and returns
// true. TipGra has to be set before exec, which blocks until the dialog closes.
bool HistoCon::Opciones()
{
    DialHCol d(this);
    d.TipGra = QStringLiteral("HCON");
    d.exec();
    Seleccion().SaltaRedibujo = false;
    return true;
}

void HistoCon::ClicPunto(Qt::MouseButton button, double x, double y)
{
    // The accepted rectangle is the frame of the full page, give or take a pixel. Empty counts end
    // here too, as the table would have no rows.
    if (button != Qt::LeftButton || x < 58 || x > 621 || y < 99 || y > 302 || FrecuenciasHisto.empty()) return;
    FrecTabla tabla(this);
    // The language indexes Descripciones, so a setting outside 1 to 7 is brought to the nearest
    // end: 0 reads entry 1 and 9 reads entry 7.
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    tabla.Titulo = CaracCon.Descripciones[size_t(idioma)];
    tabla.FDec = CaracCon.FormatoValor;
    tabla.Cabeza = TextoHistograma(72);
    tabla.Min = Clases.axisMin;
    tabla.Max = Clases.axisMax;
    tabla.Frecuencias = FrecuenciasHisto;
    tabla.exec();
}

void RegistraHistoCon()
{
    RegistraVentana<HistoCon>(CodigoHistoCon);
}

} // namespace vt
