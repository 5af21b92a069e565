/*
 * Draws a capability summary: for up to three periods, how many results fall in each capability
 * class, as stacked bars with a table of counts and percentages below. HabiliProc is the entry.
 * When a reading is due, calcula takes the sheets found by HojasDelAmbito, adds them one at a time
 * through SumaHoja and leaves the totals in Tablas. dibuja and ClicSegmento then work from Tablas
 * alone, so a repaint or a click opens no sheet. The flags Cancelado and sinDatos_ tell HabiliProc
 * when there is nothing to draw.
 */
#include "analysis/forms/HabilCol.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "analysis/forms/DialHabi.h"
#include "charts/forms/CursorEspera.h"
#include "dialogs/RegistroVentanas.h"
#include "core/formats/Caracteristicas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/kinds/EstructuraHoja.h"
#include "platform/files/Files.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/Aviso2.h"
#include "platform/LayerError.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QEventLoop>
#include <QTimer>

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

// The class colours 1 to 7.
constexpr std::array<qint32, kClasesSumario + 1> kColoresClase = {
    0,
    draw::Rgb(0, 128, 0),
    draw::Rgb(0, 255, 0),
    draw::Rgb(255, 255, 0),
    draw::Rgb(255, 0, 0),
    draw::Rgb(128, 0, 0),
    draw::Rgb(0, 0, 128),
    draw::Rgb(255, 255, 255),
};

// The chart titles by the capability kind.
std::array<QString, 2> Titulos(const QString& ccpk)
{
    // The inverse kind 1/PP shares the titles of PP. A kind matched by none of these tests, an
    // empty one included, ends as Cp and Cpk.
    if (ccpk == QLatin1String("PP") || ccpk == QLatin1String("1/PP"))
        return {QStringLiteral("Pp "), QStringLiteral("Ppk ")};
    if (ccpk == QLatin1String("CM"))
        return {QStringLiteral("Cm "), QStringLiteral("Cmk ")};
    if (ccpk == QLatin1String("CPM"))
        return {QStringLiteral("Cpm "), QStringLiteral("Cpmk ")};
    return {QStringLiteral("Cp "), QStringLiteral("Cpk ")};
}

// The description in `idioma` of a machine or product other than the
// current one (their descriptions the main window holds): the catalog's,
// or the key itself when it has no row.
QString DescripcionCatalogo(const QString& tabla, const QString& clave, int idioma)
{
    db::Conexion& con = Globales().ConConfig;
    if (!con.isOpen())
        return clave;
    db::Recordset r;
    // The column names are built from the table's: MAQ with language 2 reads MAQCLAVE and
    // MAQDESC2. Only the key is bound as a parameter, so `tabla` must be a name fixed in the code.
    r.Open(QStringLiteral("Select * from ") + tabla + QStringLiteral(" where ") + tabla + QStringLiteral("CLAVE = ?"),
           con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {clave});
    const QString d = r.Eof() ? clave : r.value(tabla + QStringLiteral("DESC") + vb::CStr(idioma)).toString();
    r.Close();
    return vb::Trim(d).isEmpty() ? clave : d;
}

// Both sides are trimmed and upper-cased, so a catalog key "m1 " matches a selected "M1".
bool EnLista(const SeleccionMultiple& s, const QString& clave)
{
    const QString c = vb::UCase(vb::Trim(clave));
    for (const QString& k : s.lista())
        if (vb::UCase(vb::Trim(k)) == c)
            return true;
    return false;
}

QList<ColumnaHoja> ColumnasDeHoja(const ArregloCaracteristicas& car)
{
    QList<ColumnaHoja> out;
    for (qsizetype i = 1; i < car.size(); ++i) {
        ColumnaHoja c;
        c.nombre = vb::UCase(vb::Trim(car[i].ClaveCar));
        c.tipo = car[i].TipoAnalisis;
        // The width is raised to one of three steps: 7 becomes 9, 12 becomes 14, and anything over
        // 14 becomes 30.
        c.ancho = car[i].AnchoColumna <= 9 ? 9 : car[i].AnchoColumna <= 14 ? 14 : 30;
        out << c;
    }
    return out;
}

// The sheet checked as the current one, the program's current sheet put
// back afterwards: the summary reads each sheet through its own context.
bool HojaValida(const HojaSumario& h, const QString& ruta)
{
    EstadoGlobal& g = Globales();
    const QString cadena = g.CadenaDatos, tabla = g.TablaDatos;
    g.CadenaDatos = h.cadena;
    g.TablaDatos = h.tabla;
    bool ok = false;
    try {
        ok = VerifyStructOK(ruta, false, false, ColumnasDeHoja(h.caracteristicas));
    } catch (const LayerError&) {
        // Catching the error here lets the two assignments below still put the program's sheet
        // back; the sheet at fault just counts as not valid.
        ok = false;
    }
    g.CadenaDatos = cadena;
    g.TablaDatos = tabla;
    return ok;
}

} // namespace

HabilCol::HabilCol(QWidget* parent) : ChartWindow(QStringLiteral("HabilCol"), parent) {}

// Built afresh from the chart parameters at each call, so the reading, the heading, the bars and
// the click all follow the settings of that moment. The periods sit at 0 to 2 here, while Tablas
// numbers them 1 to 3.
ParamSumario HabilCol::parametros() const
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    ParamSumario p;
    p.periodos = {PeriodoSumario{pg.FechaDesde, pg.FechaHasta}, PeriodoSumario{pg.FechaDesde2, pg.FechaHasta2},
                  PeriodoSumario{pg.FechaDesde3, pg.FechaHasta3}};
    p.ccpk = pg.CCpk;
    p.datosMinimo = pg.DatosMinimo;
    p.marcaFuera = pg.MarcaFuera == 1;
    p.textoFuera = Texto(Globales().IdiomaActual, 33, 27);
    return p;
}

// Walks the chosen formats, then the products linked to each format (FXP), then the machines
// linked to each product (PXM), keeping only the selected ones. One format with two products on
// three selected machines each gives at most six sheets.
QList<HojaSumario> HabilCol::HojasDelAmbito()
{
    QList<HojaSumario> hojas;
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    // The three selections are initialised before their lists and counts are read below.
    IniciaSelFormatos(0);
    IniciaSelMaquinas(0);
    IniciaSelProductos(0);
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const bool unFormato = s.SelFormatos.Cuenta == 1;
    const bool algunNivel = s.NivelesCriticos[1] || s.NivelesCriticos[2] || s.NivelesCriticos[3];
    for (const QString& clave : s.SelFormatos.lista()) {
        const QString f = vb::Trim(clave);
        db::Recordset r;
        r.Open(QStringLiteral("Select * from FRM where FRMCLAVE = ?"), g.ConConfig, db::CursorType::ForwardOnly,
               db::LockType::ReadOnly, {f});
        // A selected format without a catalog row is passed over without a message.
        const bool existe = !r.Eof();
        r.Close();
        if (!existe)
            continue;
        ArregloCaracteristicas caracteristicas;
        LeeColumnasFormato(f, caracteristicas);
        // Element 0 is not a characteristic, so a size of 1 means the format has no columns. The
        // user is told and the other formats go on.
        if (caracteristicas.size() <= 1) {
            ui::MsgBox(Texto(g.IdiomaActual, 41, 0) + QLatin1Char(' ') + clave + QLatin1Char('\n')
                           + Texto(g.IdiomaActual, 36, 0),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
            continue;
        }
        // The keys are copied to a list and the recordset closed before the next loop, because the
        // same `r` is opened again there for the machines of each product.
        QStringList productos;
        r.Open(QStringLiteral("Select FXPPRODU from FXP where FXPFORMA=? order by FXPPRODU"), g.ConConfig,
               db::CursorType::ForwardOnly, db::LockType::ReadOnly, {f});
        for (; !r.Eof(); r.MoveNext())
            if (EnLista(s.SelProductos, r.value(0).toString()))
                productos << vb::Trim(r.value(0).toString());
        r.Close();
        for (const QString& p : productos) {
            QStringList maquinas;
            r.Open(QStringLiteral("Select PXMMAQUI from PXM where PXMPRODU=? order by PXMMAQUI"), g.ConConfig,
                   db::CursorType::ForwardOnly, db::LockType::ReadOnly, {p});
            for (; !r.Eof(); r.MoveNext())
                if (EnLista(s.SelMaquinas, r.value(0).toString()))
                    maquinas << vb::Trim(r.value(0).toString());
            r.Close();
            for (const QString& m : maquinas) {
                HojaSumario h;
                h.formato = f, h.maquina = m, h.producto = p;
                // Each sheet gets its own copy, since the calls below change the characteristics
                // for one machine and product. Working on the shared array would carry one sheet's
                // specifications into the next.
                h.caracteristicas = caracteristicas;
                LeeTablaSpecs(h.caracteristicas, h.hist, m, p, false);
                // The order matters: LeeTablaSpecs comes first because CargaCaracteristica takes
                // `hist`, and the range limits are worked out last, on the characteristic as
                // loaded.
                for (qsizetype i = 1; i < h.caracteristicas.size(); ++i) {
                    CargaCaracteristica(h.caracteristicas[i], h.hist, p, m);
                    CalculaLimitesRango(h.caracteristicas[i]);
                }
                QString ruta;
                // With Jet each sheet is a file of its own: format F1, machine M2 and product P3
                // give F1/M2/P3.MDB with a table Datos. Otherwise the sheets are tables of one
                // database, named from Datos_F1_M2_P3, and `ruta` stays empty.
                if (g.TipoBD == tipobd::Jet) {
                    // The file as it is named on disk: its structure check reads its permissions.
                    ruta = files::resolve(g.CarpetaHojas + f + QLatin1Char('/') + m + QLatin1Char('/') + p
                                          + QStringLiteral(".MDB"));
                    h.cadena = ConnStr(ruta);
                    h.tabla = QStringLiteral("Datos");
                } else {
                    h.cadena = ConnStr(SQLFileDat(g.CatalogoBD));
                    h.tabla = TablaSQL(QStringLiteral("Datos_") + f + QLatin1Char('_') + m + QLatin1Char('_') + p);
                }
                // A sheet that fails the check is dropped here, so it does not count in
                // HojasTotales either.
                if (!HojaValida(h, ruta))
                    continue;
                // The column choice is applied only when a single format is selected; with
                // several, an empty choice is passed so that one format's columns are not imposed
                // on another.
                const QString seleccion = unFormato ? CamposSeleccion(h.caracteristicas, pg.ColumnasSel)
                                                    : CamposSeleccion(h.caracteristicas, QString());
                for (qsizetype i = 1; i < h.caracteristicas.size(); ++i) {
                    const RegCaracteristica& c = h.caracteristicas[i];
                    const QString kind = vb::UCase(vb::Trim(c.TipoAnalisis));
                    if (kind != QLatin1String("V") && kind != QLatin1String("A"))
                        continue;
                    // With no level ticked every level counts.
                    if (algunNivel && c.Criticidad >= 1 && c.Criticidad <= 3 && !s.NivelesCriticos[size_t(c.Criticidad)])
                        continue;
                    // The closing mark is part of the search so that a key is not found at the
                    // start of a longer one: PES does not match "_PESO?".
                    if (seleccion.contains(QLatin1Char('_') + c.ClaveCar + QLatin1Char('?')))
                        h.elegidas << int(i);
                }
                // The sheet is listed even when no characteristic was chosen in it; calcula then
                // counts it without opening it.
                hojas << std::move(h);
            }
        }
    }
    return hojas;
}

// Reads every sheet of the scope and leaves the totals in Tablas. The results are cleared first
// and the sums are kept in a local table until the end, so a cancelled run leaves Tablas empty
// instead of half filled.
void HabilCol::calcula()
{
    Tablas = TablasSumario();
    Cancelado = false;
    sinDatos_ = false;
    HojasLeidas = 0;
    Sentencias = 0;
    const QList<HojaSumario> hojas = HojasDelAmbito();
    HojasTotales = int(hojas.size());
    // The characteristics the heading names.
    CaracteristicasSumario.clear();
    for (const HojaSumario& h : hojas)
        for (int i : h.elegidas) {
            const QString nombre = vb::Trim(h.caracteristicas[i].ClaveCar);
            // The same characteristic usually appears in several sheets but is named once. The
            // first one found is kept whole, for Encabezado to take its key and description when
            // it is the only one.
            if (CaracteristicasSumario.contains(nombre))
                continue;
            if (CaracteristicasSumario.isEmpty())
                unaCaracteristica_ = h.caracteristicas[i];
            CaracteristicasSumario << nombre;
        }
    if (hojas.isEmpty()) {
        sinDatos_ = true;
        return;
    }
    const ParamSumario p = parametros();
    TablasSumario t;
    const QString titulo = Texto(Globales().IdiomaActual, 0, 47);
    // One sheet per turn of the event loop, so that the progress box and
    // its cancel button stay alive between sheets.
    QEventLoop bucle;
    // `paso` handles sheet `k` and then schedules itself. With three sheets, the turns with k = 0,
    // 1 and 2 read and the fourth ends the loop. It holds the locals by reference, which is sound
    // because exec() returns only after a turn that schedules nothing more.
    int k = 0;
    std::function<void()> paso = [&] {
        if (k >= hojas.size()) {
            bucle.quit();
            return;
        }
        const HojaSumario& h = hojas[k];
        const QString texto = Texto(Globales().IdiomaActual, 16, 47) + QLatin1Char(' ') + vb::CStr(k + 1)
                              + QLatin1Char(' ') + Texto(Globales().IdiomaActual, 17, 47) + QLatin1Char(' ')
                              + vb::CStr(double(hojas.size())) + QStringLiteral(": ") + h.formato
                              + QLatin1Char('\\') + h.maquina + QLatin1Char('\\') + h.producto;
        // The cancel answer is taken before the sheet is opened, so a sheet once begun is
        // finished, and HojasLeidas keeps the number of those already passed.
        if (!ui::current().progress({titulo, texto, k + 1, int(hojas.size())})) {
            Cancelado = true;
            bucle.quit();
            return;
        }
        // The error must be caught inside the step, because exceptions may not cross Qt's event
        // loop. It is reported, and the remaining sheets are still read.
        try {
            db::Conexion con;
            if (!h.elegidas.isEmpty() && OpenDBOK(h.cadena, con, false)) {
                Sentencias += SumaHoja(con, h, p, Filtro, t);
                con.Close();
            }
        } catch (const LayerError& e) {
            ReportError(Datos().nombre + QStringLiteral(". HabiliProcDeta."), ToErrorInfo(e), QString(),
                        ui::Icon::Exclamation);
        }
        // This runs after a failure too; otherwise the next turn would try the same sheet again
        // without end. HojasLeidas therefore counts sheets gone through, including failed ones and
        // those with nothing chosen.
        ++k;
        HojasLeidas = k;
        QTimer::singleShot(0, &bucle, paso);
    };
    QTimer::singleShot(0, &bucle, paso);
    bucle.exec();
    ui::current().endProgress();
    if (Cancelado)
        return;
    // The totals are made once, after the last sheet, and before the table is published and tested
    // for being empty.
    t.Totaliza();
    Tablas = t;
    sinDatos_ = Tablas.vacia();
}

// Reads when asked to, or when nothing has been read yet, and then draws or explains why not.
// `leido_` is set only after calcula returns, so a reading that throws is tried again on the next
// call.
void HabilCol::HabiliProc(bool leer)
{
    draw::Target& t = Destino();
    try {
        const CursorEspera cursor;
        if (leer || !leido_) {
            calcula();
            leido_ = true;
        }
        if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN) {
            // The frame loaded the all-black record; the bars are grey on paper.
            Parametros().ColoresGrafica[11] = draw::Rgb(128, 128, 128);
        }
        // This test must come before the drawing: a cancelled run leaves `sinDatos_` false but
        // Tablas empty, and the page would show bars of nothing.
        if (Cancelado) {
            t.ForeColor = ColorGrafica(10);
            t.Print(Texto(Globales().IdiomaActual, 15, 47));
            return;
        }
        if (sinDatos_) {
            // The message appears only on a requested reading, so repaints do not raise it again,
            // and only when there were sheets to read.
            if (leer && HojasTotales > 0)
                ui::MsgBox(Texto(Globales().IdiomaActual, 1, 26), ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        dibuja();
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(Datos().nombre + QStringLiteral(". HabiliProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

void HabilCol::dibuja()
{
    const int y0 = 329;
    // The general part goes first, because it starts with a box over the whole 640 by 480 page
    // that would cover the bars.
    sacaGeneral(y0);
    const ParamSumario p = parametros();
    for (int k = 1; k <= kPeriodosSumario; ++k)
        if (p.periodos[size_t(k - 1)].usado())
            sacaGraf(k, y0);
}

ContextoEncabezado HabilCol::Encabezado() const
{
    const EstadoGlobal& g = Globales();
    const EstadoSeleccion& s = Seleccion();
    // The language indexes arrays whose element 0 is not a description, so it is kept within 1 to
    // 7; a setting of 0 reads as 1.
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    // The periods drawn: from the first one's start to the last one's end.
    double inicio = 0, fin = 0;
    for (const PeriodoSumario& p : parametros().periodos) {
        if (!p.usado())
            continue;
        // A start of 0 means none has been taken yet. Periods January to March and June to July
        // give January to July, the gap included.
        inicio = inicio == 0 ? p.ini : std::min(inicio, p.ini);
        fin = std::max(fin, p.fin);
    }
    ContextoEncabezado c = ContextoEncabezadoVentana(*this, Texto(idioma, 0, 47), RegCaracteristica(), 0, 0, 0,
                                                     inicio, fin);
    // The summary has no row range: its ends are the periods' dates.
    c.modoInicio = c.modoFin = 1;
    // The scope chosen: one format, machine or product by its key and
    // description, several by their count.
    c.formatos = std::max(1, s.SelFormatos.Cuenta);
    c.maquinas = std::max(1, s.SelMaquinas.Cuenta);
    c.productos = std::max(1, s.SelProductos.Cuenta);
    std::array<QString, 8> formato{};
    // With several formats, or none, the current one is named. If the catalog is closed, the key
    // stands alone and the description stays empty.
    formato[0] = s.SelFormatos.Cuenta == 1 ? vb::Trim(s.SelFormatos.lista().front()) : vb::Trim(g.FormatoActual);
    if (g.ConConfig.isOpen() && !formato[0].isEmpty())
        LeeFormato(formato[0], formato);
    c.claveFormato = formato[0];
    c.formato = formato[size_t(idioma)];
    // True only for a single selected key that is not the current one. In the other cases the
    // heading keeps what ContextoEncabezadoVentana put in it.
    const auto otra = [](const SeleccionMultiple& sel, const QString& actual) {
        return sel.Cuenta == 1 && vb::UCase(vb::Trim(sel.lista().front())) != vb::UCase(vb::Trim(actual));
    };
    if (otra(s.SelMaquinas, g.MaquinaActual)) {
        c.claveMaquina = vb::Trim(s.SelMaquinas.lista().front());
        c.maquina = DescripcionCatalogo(QStringLiteral("MAQ"), c.claveMaquina, idioma);
    }
    if (otra(s.SelProductos, g.ProductoActual)) {
        c.claveProducto = vb::Trim(s.SelProductos.lista().front());
        c.producto = DescripcionCatalogo(QStringLiteral("PRO"), c.claveProducto, idioma);
    }
    // One characteristic by its name; several by their count. Each sheet
    // has its own nominal: none is written.
    c.sinNominal = true;
    if (CaracteristicasSumario.size() == 1) {
        c.columna = unaCaracteristica_.ClaveCar;
        c.caracteristica = unaCaracteristica_.Descripciones[size_t(idioma)];
    } else {
        // No characteristic at all also ends here, with a count of 0.
        c.columna = QStringLiteral("*");
        c.caracteristica = LangText(11, 26) + QStringLiteral(" (") + vb::CStr(int(CaracteristicasSumario.size()))
                           + QLatin1Char(')');
    }
    c.filtro = Filtro;
    return c;
}

// Draws what does not depend on a period: heading, frames, scales, titles, row labels and colour
// swatches. The right-hand chart repeats the left one 272 units further on, the same shift
// sacaGraf uses.
void HabilCol::sacaGeneral(int y0)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    const int idioma = pg.NIdi;
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    DibujaEncabezadoVentana(*this, Encabezado());
    DibujaMarco(127, 97, 359, 313, 0, 10);
    t.ForeColor = ColorGrafica(15);
    EscalaEntera(QStringLiteral("V"), 0, 100, 122, 92, 122, 299, 5);
    DibujaMarco(399, 97, 631, 313, 0, 10);
    t.ForeColor = ColorGrafica(15);
    EscalaEntera(QStringLiteral("V"), 0, 100, 394, 92, 394, 299, 5);
    const std::array<QString, 2> titulos = Titulos(pg.CCpk);
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(137, 77, titulos[0]);
    ImprimeIzq(409, 77, titulos[1]);
    const bool fuera = pg.MarcaFuera == 1;
    ImprimeIzq(4, y0 - 7, Texto(idioma, 1, 47));
    ImprimeIzq(4, y0 + 8, Texto(idioma, 2, 47));
    if (fuera)
        ImprimeIzq(4, y0 + 28, Texto(idioma, 13, 47));
    // Rows go upwards from class 1, in the order of the stacked bar: with y0 = 329, class 1 is at
    // 441 and class 6 at 371.
    for (int c = 1; c <= 6; ++c)
        ImprimeIzq(4, y0 + 126 - 14 * c, Texto(idioma, 6 + c, 47));
    ImprimeIzq(4, y0 + 130, Texto(idioma, 3, 47));
    // The seventh swatch falls at y0 + 28, level with the extra row written when values outside
    // are marked.
    for (int c = 1; c <= (fuera ? 7 : 6); ++c) {
        const int y = y0 - 14 * c + 126;
        DibujaCaja(98, y, 118, y + 14, kColoresClase[size_t(c)], true);
        DibujaCaja(370, y, 390, y + 14, kColoresClase[size_t(c)], true);
    }
}

// Draws period `k`, from 1 to 3, in both charts: dates, table column and bar. Periods are 80 units
// apart, so the left bars start at 136, 216 and 296, and the right ones at 408, 488 and 568.
void HabilCol::sacaGraf(int k, int y0)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    const bool fuera = pg.MarcaFuera == 1;
    const ParamSumario p = parametros();
    const PeriodoSumario& per = p.periodos[size_t(k - 1)];
    for (int grafica = 0; grafica < 2; ++grafica) {
        const auto& cuentas = Tablas.cuentas[size_t(grafica)];
        const int dx = grafica == 0 ? 0 : 272;
        // Row 0 of the counts holds the period's total; rows 1 to 7 hold the classes.
        const double total = cuentas[0][size_t(k)];
        t.ForeColor = ColorGrafica(10);
        ImprimeDer(80 * k + 116 + dx, y0 - 7, FechaDMA(per.ini));
        ImprimeDer(80 * k + 116 + dx, y0 + 8, FechaDMA(per.fin));
        t.Line(80 * k + 50 + dx, y0 + 27, 80 * k + 120 + dx, y0 + 27, ColorGrafica(7));
        // The percent format multiplies by 100, so 3 out of a total of 12 prints as 25.0%.
        const auto fila = [&](int y, double n) {
            t.ForeColor = ColorGrafica(10);
            ImprimeDer(80 * k + 70 + dx, y, vb::Format(n, QStringLiteral("###0")));
            ImprimeDer(80 * k + 117 + dx, y, vb::Format(DivSegura(n, total), QStringLiteral(" ##0.0%")));
        };
        fila(y0 + 130, total);
        for (int c = 1; c <= 6; ++c)
            fila(y0 + 126 - 14 * c, cuentas[size_t(c)][size_t(k)]);
        if (fuera)
            fila(y0 + 28, cuentas[7][size_t(k)]);
        t.Line(80 * k + 50 + dx, y0 + 128, 80 * k + 120 + dx, y0 + 128, ColorGrafica(7));
        // The stacked bar: classes from the bottom up.
        const int x1 = 80 * k + 56 + dx, x2 = 80 * k + 111 + dx, arriba = 102, abajo = 308;
        // Heights are shares of the sum of the classes, so the bar fills its 206 units whenever
        // there is a count. Counts of 3 and 1 give 154.5 and 51.5: the first box spans 308 to
        // 153.5 and the second goes on to 102.
        double s = 0;
        for (int c = 1; c <= kClasesSumario; ++c)
            s += cuentas[size_t(c)][size_t(k)];
        double y = abajo;
        for (int c = 1; c <= kClasesSumario; ++c) {
            const double h = DivSegura((abajo - arriba) * cuentas[size_t(c)][size_t(k)], s);
            if (h <= 0)
                continue;
            DibujaCaja(x1, y - h, x2, y, kColoresClase[size_t(c)], true);
            y -= h;
        }
    }
}

// Finds the class under a click and shows its list in the Aviso2 dialog. Returns false, with
// nothing shown, when the point is outside the bars.
bool HabilCol::ClicSegmento(double x, double y)
{
    if (y < 101 || y > 307)
        return false;
    static const int izquierda[] = {143, 223, 303}, derecha[] = {408, 488, 568};
    int grafica = -1, periodo = 0;
    for (int k = 0; k < 3; ++k) {
        if (x >= izquierda[k] && x <= izquierda[k] + 54)
            grafica = 0, periodo = k + 1;
        if (x >= derecha[k] && x <= derecha[k] + 54)
            grafica = 1, periodo = k + 1;
    }
    if (grafica < 0)
        return false;
    const auto& cuentas = Tablas.cuentas[size_t(grafica)];
    const double total = cuentas[0][size_t(periodo)];
    double R = 0;
    int clase = 0;
    for (int c = 1; c <= kClasesSumario && !clase; ++c) {
        const double n = cuentas[size_t(c)][size_t(periodo)];
        if (n <= 0)
            continue;
        R += n;
        // The running count gives the top of each class, and the first top above the click wins.
        // With counts 3 and 1 of a total of 4, class 1 ends at 307 - 154.5 = 152.5, so y = 200
        // picks class 1 and y = 120 class 2.
        if (y > 307 - DivSegura(R, total) * 206)
            clase = c;
    }
    if (!clase)
        return false;
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const int idioma = Globales().IdiomaActual;
    const QString etiqueta = Titulos(pg.CCpk)[size_t(grafica)];
    const PeriodoSumario per = parametros().periodos[size_t(periodo - 1)];
    Aviso2& a = Aviso2::Instance();
    // The list comes from the last reading, filed by chart, class and period.
    a.Mensaje = Texto(idioma, 14, 47) + QLatin1Char('\t') + etiqueta + QStringLiteral("\r\n")
                + Tablas.listas[size_t(grafica)][size_t(clase)][size_t(periodo)];
    a.Titulo = Texto(idioma, 1, 10) + QLatin1Char(' ') + FechaDMA(per.ini) + QLatin1Char(' ') + Texto(idioma, 2, 10)
               + QLatin1Char(' ') + FechaDMA(per.fin) + QStringLiteral(". ") + etiqueta + Texto(idioma, clase + 6, 47);
    Seleccion().SaltaRedibujo = true;
    a.exec();
    return true;
}

void HabilCol::ClicPunto(Qt::MouseButton boton, double x, double y)
{
    if (boton == Qt::LeftButton)
        ClicSegmento(x, y);
}

bool HabilCol::Opciones()
{
    DialHabi d(this);
    d.Filtro = Filtro;
    d.exec();
    // The filter is taken back whatever exec() returned, so the dialog's own Filtro member decides
    // whether it changes. It acts on the counts at the next reading, through SumaHoja.
    Filtro = d.Filtro;
    return true;
}

void RegistraHabilCol()
{
    RegistraVentana<HabilCol>(19);
}

} // namespace vt
