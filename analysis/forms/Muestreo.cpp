/*
 * Gives sampling windows their common drawing start and the pieces of their picture. MuesProc
 * resets the last result, loads the judged column into Carac, checks its kind against clases_ and
 * hands over to the derived window's Juzga, with a LayerError caught and reported here. The free
 * functions serve such a plan: they read the column's values, lay out the page and draw curve,
 * scales and AQL mark. The PaginaMuestreo returned by IniciaPagina carries the plot box to the
 * curve, scale and mark functions, so the page has to be started before they are called. Drawing
 * goes to the shared target of Destino().
 */
#include "analysis/forms/Muestreo.h"

#include "analysis/forms/EstudioColumna.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/forms/CursorEspera.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <cmath>

namespace vt {

QString TextoGrafica(int item, int seccion)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, seccion);
}

QString TextoPrograma(int item, int seccion)
{
    return LangText(item, seccion);
}

bool CaracteristicaMuestreo(ChartWindow& w, RegCaracteristica& car)
{
    // The plans judge the main window's current format.
    CargaContextoVentana(w.Contexto, QString());
    const ArregloCaracteristicas& cs = w.Contexto.CaracVentana;
    // Columns count from 1, so ColAbs 0 is refused, and an empty format fails for every ColAbs.
    if (w.ColAbs < 1 || w.ColAbs >= cs.size())
        return false;
    car = cs[w.ColAbs];
    return true;
}

QString TipoDe(const RegCaracteristica& car)
{
    return vb::UCase(vb::Trim(car.TipoAnalisis));
}

bool ValoresMuestreo(ChartWindow& w, const RegCaracteristica& car, std::vector<QVariant>& valores, std::size_t maximo)
{
    // Cleared before anything can fail, so a false return leaves no values of an earlier drawing.
    valores.clear();
    EstadoSeleccion& s = Seleccion();
    if (s.ClonHojaDatos.isOpen())
        UbicaRenglones(s.ClonHojaDatos, w.ColAbs, s.RenglonIni, s.RenglonFin);
    ContextoVentana& c = w.Contexto;
    db::Recordset rs;
    if (!IniDataProcOK(c.CadenaVentana, c.TablaVentana, w.Filtro, rs, QString(), CampoSQL(car.ClaveCar), 0, 0, true))
        return false;
    // The field is looked up by trimmed name, ignoring case. If none matches, campo stays -1, the
    // loop below reads nothing and the result is true with an empty list.
    int campo = -1;
    for (int k = 0; k < rs.FieldCount() && campo < 0; ++k)
        if (rs.field(k).Name().compare(vb::Trim(car.ClaveCar), Qt::CaseInsensitive) == 0)
            campo = k;
    std::size_t tomados = 0;
    // A variables plan stops after its sample: a large sheet is not read
    // to its end for the first n values.
    for (; campo >= 0 && !rs.Eof() && tomados < maximo; rs.MoveNext()) {
        // Nulls are stored but not counted: with maximo 3, the rows 5, Null, 7, 9 give four
        // entries, and reading stops after the 9.
        const QVariant v = rs.value(campo);
        if (!v.isNull() && v.isValid())
            ++tomados;
        valores.push_back(v);
    }
    rs.Close();
    return true;
}

PaginaMuestreo IniciaPagina(ChartWindow& w, const RegCaracteristica& car, int item, int seccion, bool compacto,
                            int panelArr, int panelAba, const std::vector<int>& separadores, int divX)
{
    PaginaMuestreo p;
    p.compacto = compacto;
    // The compact page keeps the default box, 32 to 412; with a heading the plot starts at 106 to
    // leave room above it.
    if (!compacto) {
        p.arr = 106;
        p.aba = 413;
    }
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (compacto) {
        w.setWindowTitle(TextoPrograma(item, seccion) + QStringLiteral(" (") + vb::Trim(car.ClaveCar)
                         + QStringLiteral(")"));
    } else {
        const ParamGraficaT& pg = Parametros().ParamGrafica;
        DibujaEncabezadoVentana(w, TextoGrafica(item, seccion), car, w.ColAbs, Seleccion().RenglonIni,
                                Seleccion().RenglonFin, pg.FechaDesde, pg.FechaHasta);
    }
    DibujaCaja(380, panelArr, 636, panelAba, ColorGrafica(3), true);
    for (int y : separadores)
        Destino().Line(381, y, 635, y, ColorGrafica(5));
    DibujaMarco(p.izq - 4, p.arr - 5, p.der + 4, p.aba + 5, divX, 10);
    DibujaMalla(p.izq - 4, p.arr - 5, p.der + 4, p.aba + 5, divX, 10);
    return p;
}

void DibujaCurvaOC(const PaginaMuestreo& p, const std::vector<PuntoOC>& curva, double maximo)
{
    draw::Target& t = Destino();
    const qint32 color = ColorGrafica(10);
    t.ForeColor = color;
    const double ancho = p.der - p.izq, alto = p.aba - p.arr;
    // The pen starts in the upper left corner, quality 0 and acceptance 1, and the first point is
    // joined to it. With maximo 10, a point of quality 2.5 and pa 0.5 on the compact page falls at
    // x = 50 + 280 * 0.25 = 120 and y = 412 - 380 * 0.5 = 222. maximo must not be 0.
    double x0 = p.izq, y0 = p.arr;
    for (const PuntoOC& q : curva) {
        const double x = p.izq + ancho * q.calidad / maximo;
        const double y = p.aba - alto * q.pa;
        t.Line(x0, y0, x, y, color);
        x0 = x;
        y0 = y;
    }
}

void EscalasProbabilidad(const PaginaMuestreo& p, int derecha)
{
    EscalaEntera(QStringLiteral("V"), 0, 100, p.izq - 10, p.arr - 7, p.izq - 10, p.aba - 7, 11);
    // Same range with the ends exchanged, so the two readings at one height add up to 100.
    EscalaEntera(QStringLiteral("V"), 0, 100, p.der + derecha, p.aba - 7, p.der + derecha, p.arr - 7, 11);
}

void MarcaAQL(const PaginaMuestreo& p)
{
    FijaEstiloLinea(draw::style::Dash);
    // The place is fixed, so it agrees with the curve when DibujaCurvaOC gets a maximo of eight
    // times the AQL: 280 / 8 = 35.
    Destino().Line(p.izq + 35, p.arr, p.izq + 35, p.aba, 0x0000FF);
    FijaEstiloLinea(draw::style::Solid);
    Destino().ForeColor = ColorGrafica(10);
}

QString LineaFaltan(int seccion, qint64 faltan, qint64 n)
{
    return TextoGrafica(2, seccion) + QLatin1Char(' ') + vb::CStr(faltan) + QStringLiteral(" / ") + vb::CStr(n);
}

void ErrorMuestreo::Informa(const QString& procedimiento, const LayerError& e, bool porFoco)
{
    const ErrorInfo info = ToErrorInfo(e);
    const QString texto = ErrorText(procedimiento, info);
    if (porFoco && texto == ultimo_)
        return;
    // Kept before the box opens, because the redraw caused by the returning focus may come before
    // ReportError returns.
    ultimo_ = texto;
    ReportError(procedimiento, info, QString(), ui::Icon::Critical);
}

void FilaPanel(int y, const QString& etiqueta, const QString& valor)
{
    Destino().ForeColor = ColorGrafica(10);
    ImprimeIzq(390, y, etiqueta);
    ImprimeDer(628, y, valor);
}

VentanaMuestreo::VentanaMuestreo(const QString& nombre, QWidget* parent, const QStringList& clases, int aviso)
    : ChartWindow(nombre, parent), clases_(clases), aviso_(aviso)
{
}

void VentanaMuestreo::MuesProc()
{
    // Reset ahead of the early returns below, which would otherwise leave the previous drawing's
    // state standing.
    Dibujado = false;
    IniciaDibujo();
    try {
        if (!CaracteristicaMuestreo(*this, Carac))
            return;
        const QString tipo = TipoDe(Carac);
        if (!clases_.contains(tipo)) {
            Destino().Print(vb::Trim(Carac.ClaveCar) + QStringLiteral(": ") + TextoPrograma(aviso_, 12));
            return;
        }
        // Lives inside the try block: an exception destroys it before the handler runs, so the
        // error box does not open under the wait cursor.
        CursorEspera espera;
        Juzga(tipo);
    } catch (const LayerError& e) {
        error_.Informa(objectName() + QStringLiteral(". MuesProc."), e, MotivoDibujo() == Motivo::Foco);
        return;
    }
    // Reached when Juzga ends without an error; the early returns above leave the remembered error
    // as it was.
    error_.Olvida();
}

} // namespace vt
