/*
 * Charts one characteristic as a histogram with its capability figures, in two stages. HistProc
 * first has lee pick the column, get rows from filas and turn the values into statistics, classes
 * and counts held in members; dibuja then paints from those members. A call with leer false goes
 * straight to painting and so repeats the last reading. The members medible_, sinFilas_ and
 * Dibujable carry the outcome of a reading to the painting, which shows a line of text or nothing
 * when there is no chart. The options dialog changes the subgroup size that a later reading uses.
 */
#include "analysis/forms/Histo.h"

#include "charts/Curvas.h"
#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "charts/Escalas.h"
#include "analysis/HistoPanel.h"
#include "charts/Series.h"
#include "analysis/forms/DialHCol.h"
#include "analysis/forms/EstudioColumna.h"
#include "analysis/forms/FrecTabla.h"
#include "dialogs/RegistroVentanas.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "core/config/Colores.h"
#include "core/config/RutaConf.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

Histo::Histo(QWidget* parent) : ChartWindow(QStringLiteral("Histo"), parent)
{
}

// Picks the row source by the kind of window. The certificate and search cases are tested before
// Formato, so a certificate on a named format still uses the rows already open in its context
// instead of running a query. A false return makes lee stop with nothing to draw.
bool Histo::filas(db::Recordset& rs)
{
    const QString upper = vb::UCase(DataProcType);
    if (upper == ProcCertificado) {
        rs = Contexto.RsVentana;
        return rs.isOpen();
    }
    if (upper == ProcBusqueda) {
        rs = Seleccion().RsAnalisis.Clone();
        return rs.isOpen();
    }
    // A collective's stratum reads the rows its cell read.
    if (!Formato.isEmpty() || Estrato.hayEstrato()) {
        if (!AbreRsVentana(Contexto, Filtro, &Estrato)) {
            // Lets HistProc tell an empty period from the other reasons for having no chart, and
            // print the format and dates.
            sinFilas_ = true;
            return false;
        }
        rs = Contexto.RsVentana;
        return true;
    }
    EstadoSeleccion& s = Seleccion();
    UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
    return IniDataProcOK(Contexto.CadenaVentana, Contexto.TablaVentana, Filtro, rs, QString(),
                         CampoSQL(CaracHisto.ClaveCar), 0, 0);
}

bool Histo::lee()
{
    // Cleared first, so that an early return below leaves HistProc with nothing to draw; it turns
    // true once the counts are complete.
    Dibujable = false;
    // The search dialog's windows chart its characteristic, with its limits.
    const ArregloCaracteristicas& cs = Busqueda() ? Seleccion().CaracteristicasBusqueda : Contexto.CaracVentana;
    // Position 0 is refused as well as positions past the end: the characteristics count from 1.
    if (ColAbs < 1 || ColAbs >= cs.size()) return false;
    CaracHisto = cs[ColAbs];
    // The study judges the period by the tolerance in force at its end,
    // not by the characteristic's present one; the search dialog's columns
    // carry their own.
    if (!Busqueda()) ToleranciaAlFinDelPeriodo(Contexto, ColAbs, CaracHisto);
    const QString kind = vb::UCase(vb::Trim(CaracHisto.TipoAnalisis));
    // Kinds other than V and A have no values to put into classes. HistProc reads this flag to
    // print a text in place of the chart.
    medible_ = kind == QLatin1String("V") || kind == QLatin1String("A");
    if (!medible_) return false;
    db::Recordset rs;
    if (!filas(rs)) return false;
    const ParamGraficaT& p = Parametros().ParamGrafica;
    double lsl = CaracHisto.EspInf, usl = CaracHisto.EspSup, nominal = CaracHisto.EspNom;
    // One limit only: the other is its mirror image about the nominal.
    const QString lados = vb::UCase(vb::Trim(CaracHisto.LadosLimite));
    UnLimite = lados == QLatin1String("S") || lados == QLatin1String("I");
    LimiteUnico unico;
    if (UnLimite) {
        const bool superior = lados == QLatin1String("S");
        unico = LimiteReflejado(superior, superior ? usl : lsl, nominal, kind == QLatin1String("A"));
        lsl = unico.lower;
        usl = unico.upper;
    }
    // Equal or crossed limits leave no tolerance width for the classes and the capability figures,
    // so the study ends here without a chart.
    if (usl - lsl <= 0) return false;
    const int n = std::max<int>(1, CaracHisto.TamSubgrupo);
    const QString campo = vb::Trim(CaracHisto.ClaveCar);
    const bool porPosicion = vb::UCase(DataProcType) == ProcBusqueda;
    // The search rows are read by column position, the others by field name. A null returns false
    // and is left out, so an empty cell does not enter the study as a zero.
    auto valor = [&](QVariant& v) {
        v = porPosicion ? rs.value(ColAbs) : rs.value(campo);
        return !v.isNull();
    };
    // One read of the rows: the values are kept for the class counts.
    AcumuladorHistograma acc(n, lsl, usl);
    std::vector<double> leidos;
    QVariant v;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (valor(v)) leidos.push_back(NuloACero(v));
    const bool automatica = p.EscalaHisto == QLatin1String("S");
    // The classes are announced before the values are added, from the limits alone, because the
    // spread of the data is not known yet. The classes finally drawn are worked out further down.
    acc.countClasses(ClasesPrevistas(p.Inte, automatica, lsl, usl, CaracHisto.Decimales, p.EscalaInf, p.EscalaSup));
    acc.add(leidos.data(), leidos.size());
    Valores = acc.count();
    // Without a subgroup there is no variation to estimate, so nothing is drawn.
    if (acc.subgroups() == 0) return false;
    // Values left over from the last subgroup raise a notice: 23 values in subgroups of 5 leave 3
    // over, while 25 leave none. A monitor user gets no notice.
    if (acc.count() % n != 0 && !UsuarioMonitor()) {
        Seleccion().SaltaRedibujo = true;
        ++Avisos;
        MensajeTemporal(Globales().TablaIdioma.text(Globales().IdiomaActual, 51, 28), ui::Icon::Information, 2);
    }
    const bool pearson = p.Norm == QLatin1String("N");
    double lo = 0, hi = 0;
    // Both branches fill Estadisticas, so the drawing reads the same fields for one limit or two,
    // and both give the extremes lo and hi that the axis is built from.
    if (UnLimite) {
        EstadisticasUno = CalculaCapacidadUnLimite(acc, p.CCpk, p.Sigm, unico, pearson);
        Estadisticas = EstadisticasUno.c;
        ExtremosUnLimite(EstadisticasUno, lo, hi);
    } else {
        Estadisticas = CalculaCapacidad(acc, p.CCpk, p.Sigm, usl, nominal, lsl, pearson);
        ExtremosAutomaticos(Estadisticas, lo, hi);
    }
    ParamGraficaT& w = Parametros().ParamGrafica;
    Clases = ClasesYEscala(p.Inte, automatica, lo, hi, CaracHisto.Decimales, w.EscalaInf, w.EscalaSup);
    // Counting has to wait for the final classes, which depend on the statistics. The values kept
    // in leidos make this possible without walking the rows again.
    FrecuenciasHisto = CuentaClases(Clases, leidos, acc);
    Dibujable = true;
    return true;
}

// Reads when asked, then draws. The tests run from the most specific to the most general: not
// measurable, no rows, no chart for another reason. Errors of the reading and of the drawing are
// caught separately, so a failed reading is reported and ends with Dibujable false instead of
// leaving this method.
void Histo::HistProc(bool leer)
{
    draw::Target& t = Destino();
    // A printed page is not cleared here; the screen is, so the previous chart does not show
    // through.
    if (!Graficas().Imprimiendo) t.Cls();
    if (leer) {
        try {
            sinFilas_ = false;
            lee();
        } catch (const LayerError& e) {
            ReportError(QStringLiteral("Histo. HistProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
            Dibujable = false;
        }
    }
    if (!medible_) {
        t.Print(vb::Trim(CaracHisto.ClaveCar) + QStringLiteral(": ") +
                Globales().TablaIdioma.text(Globales().IdiomaActual, 18, 13));
        return;
    }
    if (sinFilas_) {
        // A window on another format whose period holds no rows says so in one line.
        const ParamGraficaT& p = Parametros().ParamGrafica;
        const QString mascara = QStringLiteral("dd/mm/yyyy");
        t.Print(vb::Trim(Formato) + QStringLiteral(": ") + TextoHistograma(73) + QLatin1Char(' ') +
                vb::FormatDate(p.FechaDesde, mascara) + QStringLiteral(" - ") + vb::FormatDate(p.FechaHasta, mascara));
        return;
    }
    if (!Dibujable) return;
    try {
        dibuja();
    } catch (const LayerError& e) {
        // A heading template that cannot be read, or any other run-time error.
        ReportError(QStringLiteral("Histo. HistProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

void Histo::dibuja()
{
    const bool monitor = UsuarioMonitor();
    const bool printing = Graficas().Imprimiendo;
    draw::Target& t = Destino();
    // Black-and-white printing (the frame loaded every colour black): grey bars.
    if (printing && Parametros().ParamImpresion.ColorByN)
        Parametros().ColoresGrafica[11] = 0xA0A0A0;
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    // The monitor layout has no heading, so its frame starts at 23 instead of 98 and the bars gain
    // that height.
    int top = 98;
    int bottom = 302;
    if (monitor) {
        top = 23;
        bottom = 294;
    } else {
        encabezado();
    }
    DibujaMarco(57, top, 622, bottom, 0, UnLimite ? 9 : 8);
    const int m = Clases.classes();
    QList<double> f(FrecuenciasHisto.begin(), FrecuenciasHisto.end());
    DibujaBarras(f, 59, top, 620, bottom, m);
    const int xc = 340;
    // Half the length of the value axis in page units, 561 being the inner width from 59 to 620.
    // With g 5 and 11 classes, D is 255, so axisMin falls at 85 and axisMax at 595. A class is
    // then 51 wide, which puts both ends at the middle of the first and last class.
    const int D = static_cast<int>(std::nearbyint(double(Clases.g) / m * 561));
    // Maps a value to its horizontal position in proportion along the axis; the middle of the axis
    // falls on xc, 340.
    const auto xOf = [&](double v) {
        return xc - D + DivSegura(v - Clases.axisMin, Clases.axisMax - Clases.axisMin) * 2 * D;
    };
    t.ForeColor = ColorGrafica(15);
    const CapacidadHisto& c = Estadisticas;
    const struct {
        double v;
        int text;
    } lines[] = {{c.lower, 2}, {c.upper, 3}, {c.nominal, 8}};
    for (const auto& l : lines) {
        // One-sided: no line at the mirrored limit.
        if (UnLimite && l.text == (EstadisticasUno.limite.superior ? 2 : 3)) continue;
        const double x = xOf(l.v);
        // A limit or nominal outside the axis would fall on or beyond the frame, so it gets
        // neither line nor label.
        if (x > 59 && x < 620) {
            t.Line(x, top, x, bottom, ColorGrafica(13));
            ImprimeCentro(static_cast<int>(std::nearbyint(x)), top - 19, TextoHistograma(l.text));
        }
    }
    // The curve follows the statistics that were computed, not the present setting, so a redraw
    // without reading stays consistent with its figures. Both curves span the same positions as
    // xOf, which keeps them aligned with the limit lines.
    if (c.pearson)
        NoNormal(xc - D, top + 2, xc + D, bottom - 2, Clases.axisMin, Clases.axisMax, c.M, c.Lp, c.Up);
    else
        Normal(xc - D, top + 2, xc + D, bottom - 2, Clases.axisMin, Clases.axisMax, c.mean, c.sigma);
    // The floor of 1 keeps the count scale from having zero height when the classes hold no value.
    const double mayor = std::max(1.0, *std::max_element(FrecuenciasHisto.begin(), FrecuenciasHisto.end()));
    EscalaEntera(QStringLiteral("V"), 0, mayor, 49, UnLimite ? top - 3 : top - 4, 49, UnLimite ? bottom - 10 : bottom - 12,
                 10);
    Escala(QStringLiteral("H"), Clases.axisMin, Clases.axisMax, 79, bottom + 5, 603, bottom + 5, Clases.g,
           CaracHisto.Decimales);
    const int u = static_cast<int>(std::nearbyint(561.0 / m));
    // A second row of labels, 14 units lower and one class further in at both ends: with 11
    // classes u is 51, so it starts at 130 instead of 79. With g at 1 it would have no divisions,
    // hence the test.
    if (Clases.g > 1)
        Escala(QStringLiteral("H"), Clases.axisMin + Clases.width, Clases.axisMax - Clases.width, 79 + u,
               bottom + 19, 603 - u, bottom + 19, Clases.g - 1, CaracHisto.Decimales);
    // The compact layout drops the heading, so the characteristic is named in the window title.
    // Printing and the Pearson study use the full panel even for a monitor user.
    const bool compacto = monitor && !printing && !c.pearson;
    if (compacto)
        setWindowTitle(Globales().TablaIdioma.text(Globales().IdiomaActual, 0, 28) + QStringLiteral(" (") +
                       vb::Trim(CaracHisto.ClaveCar) + QStringLiteral(")"));
    QString formato = CaracHisto.FormatoMedia;
    if (vb::Trim(formato).isEmpty()) formato = FormatoMediaDe(CaracHisto.Decimales);
    const DatosPanelHisto datos{Valores, std::max<int>(1, CaracHisto.TamSubgrupo), formato, compacto};
    if (UnLimite)
        DibujaPanelUnLimite(EstadisticasUno, datos);
    else
        DibujaPanelHisto(c, datos);
}

void Histo::encabezado()
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    // Index 0 of the format texts holds the key and the languages start at 1, so the clamp keeps a
    // bad setting from showing the key as a name or reading past the texts.
    const int idioma = std::clamp<int>(p.NIdi, 1, 7);
    ContextoEncabezado c;
    c.titulo = TextoHistograma(p.Norm == QLatin1String("N") ? 1 : 0);
    CurrentSelectionHeading(c, idioma);
    c.claveFormato = Contexto.TextosFormatoVentana[0];
    c.formato = Contexto.TextosFormatoVentana[size_t(idioma)];
    c.columna = CaracHisto.ClaveCar;
    c.caracteristica = CaracHisto.Descripciones[size_t(idioma)];
    c.tipoAnalisis = CaracHisto.TipoAnalisis;
    c.nominal = CaracHisto.EspNom;
    c.formatoNumero = FormatoValorDe(CaracHisto.Decimales);
    c.unidad = CaracHisto.Unidad;
    c.primeraFila = Seleccion().RenglonIni;
    c.ultimaFila = Seleccion().RenglonFin;
    c.inicio = vb::FromDate(p.FechaDesde);
    c.fin = vb::FromDate(p.FechaHasta);
    c.filtro = Filtro;
    EncabezadoGrafica(RutaConfLee(QStringLiteral("VLTRHEAD.RTF")), CamposEncabezado(c));
    // The template's fonts stay on the target: the chart's own comes back.
    if (Graficas().Imprimiendo)
        AplicaFuenteImpresora(*this, Destino());
    else
        AplicaFuenteGrafica(*this, Destino());
}

// Passes the subgroup size through the dialog and stores it in the window's own record, which lee
// copies at the next reading outside the search. An invalid column returns false before the dialog
// opens.
bool Histo::Opciones()
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size()) return false;
    DialHCol d(this);
    d.TipGra = QStringLiteral("HBIL");
    d.TamSG = std::max<int>(1, Contexto.CaracVentana[ColAbs].TamSubgrupo);
    d.exec();
    // The field is 16 bits wide: 40000 is stored as 32767 instead of wrapping to a negative size.
    Contexto.CaracVentana[ColAbs].TamSubgrupo = static_cast<qint16>(std::min(d.TamSG, 32767));
    Seleccion().SaltaRedibujo = false;
    return true;
}

void Histo::ClicPunto(Qt::MouseButton button, double x, double y)
{
    // The click must fall within the bar area, and a reading must have left counts to list.
    if (button != Qt::LeftButton || x < 58 || x > 621 || y < 99 || y > 302 || FrecuenciasHisto.empty()) return;
    FrecTabla tabla(this);
    const ArregloCaracteristicas& cs = Globales().Caracteristicas;
    const int idioma = Parametros().ParamGrafica.NIdi;
    if (ColAbs >= 0 && ColAbs < cs.size()) {
        tabla.Titulo = cs[ColAbs].Descripciones[static_cast<size_t>(std::clamp(idioma, 1, 7))];
        tabla.FDec = cs[ColAbs].FormatoValor;
    }
    tabla.Cabeza = TextoHistograma(72);
    // The table gets the axis ends and counts of the drawn chart, so its rows match the bars on
    // screen.
    tabla.Min = Clases.axisMin;
    tabla.Max = Clases.axisMax;
    tabla.Frecuencias = FrecuenciasHisto;
    tabla.exec();
}

void RegistraHisto()
{
    // HistoCol passes this same number to open the full histogram of a cell, so the two must
    // change together.
    RegistraVentana<Histo>(14);
}

} // namespace vt
