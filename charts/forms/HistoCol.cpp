/*
 * Draws a sheet of histogram cells in one window, one per chosen characteristic when TipGra is
 * HCOL or one per stratum of the characteristic at ColAbs when it is HEST. HistProc reads and
 * calculates the cells on the first pass or when told to, keeps them in Celdas and draws from
 * there, so a plain redraw runs no query for them. Divisiones, set while reading, places the cells
 * through rect and later turns a click back into a cell number in AbreCelda. A cell that fails is
 * reported and left blank while the others go on.
 */
#include "charts/forms/HistoCol.h"

#include "charts/Dibujo.h"
#include "charts/forms/Colectivos.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Colores.h"
#include "core/ConexionBD.h"
#include "core/Errores.h"
#include "core/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/ParamGrafica.h"
#include "core/Periodos.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QApplication>

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

// Printing overrides the Monitor right: a user who has it still gets the sheet with its heading
// and the 77 units kept free for it.
bool Monitor()
{
    return !Graficas().Imprimiendo && Globales().DerechosUsuario.tiene(Derecho::Monitor);
}

// Kinds V and A get a histogram; blanks around the letter and its case do not matter.
bool Medible(const RegCaracteristica& c)
{
    const QString k = vb::UCase(vb::Trim(c.TipoAnalisis));
    return k == QLatin1String("V") || k == QLatin1String("A");
}

} // namespace

HistoCol::HistoCol(QWidget* parent) : ChartWindow(QStringLiteral("HistoCol"), parent) {}

bool HistoCol::estratos() const
{
    return vb::UCase(vb::Trim(TipGra)) == QLatin1String("HEST");
}

// Strata ignore CBig. The reading, rect, the grid and the click test all ask here, so that they
// agree on one layout.
bool HistoCol::grande() const
{
    return !estratos() && Parametros().ParamGrafica.CBig != 0;
}

// The indexes in CaracteristicasCelda and in each cell belong to the array returned here; using
// them on the other array would pick a different characteristic.
const ArregloCaracteristicas& HistoCol::Columnas() const
{
    return Busqueda() ? Seleccion().CaracteristicasBusqueda : Contexto.CaracVentana;
}

// Gives column indexes, in column order and not in the order of selection. The selection text
// holds each key between "_" and "?", which keeps a key from matching inside a longer one: "_A1?"
// is not found in "_A12?". Index 0 is not considered.
QList<int> HistoCol::CaracteristicasCelda() const
{
    const QString upper = vb::UCase(DataProcType);
    // The search dialog's report and a certificate chart the characteristics they chose.
    const QString& seleccion = upper == ProcBusqueda || (upper == ProcCertificado && !Formato.isEmpty())
                                   ? Seleccion().CaractSelec
                                   : Contexto.SeleccionVentana;
    QList<int> out;
    const ArregloCaracteristicas& c = Columnas();
    for (qsizetype i = 1; i < c.size(); ++i)
        if (Medible(c[i]) && seleccion.contains(QLatin1Char('_') + c[i].ClaveCar + QLatin1Char('?')))
            out << int(i);
    return out;
}

ParamCelda HistoCol::parametros(int i) const
{
    const RegCaracteristica& c = Columnas()[i];
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    ParamCelda p;
    p.lados = vb::UCase(vb::Trim(c.LadosLimite));
    p.tipoAnalisis = vb::UCase(vb::Trim(c.TipoAnalisis));
    // A subgroup size of 0 or less counts as 1.
    p.tamSG = std::max<int>(1, c.TamSubgrupo);
    p.decimales = c.Decimales;
    if (Busqueda()) {
        p.lsl = c.EspInf, p.nominal = c.EspNom, p.usl = c.EspSup;
    } else {
        // One set of limits, asked for at the end of the charted period, serves all rows of the
        // cell, even if the limits changed within the period.
        p.lsl = LInfEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
        p.nominal = LMedEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
        p.usl = LSupEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
    }
    p.ccpk = pg.CCpk;
    p.sigm = pg.Sigm;
    p.pearson = pg.Norm == QLatin1String("N");
    p.inte = pg.Inte;
    // The manual scale is for strata alone, where the cells show the same characteristic and can
    // share one range; cells of different characteristics do not take it.
    p.escalaManual = estratos() && pg.EscalaHisto != QLatin1String("S");
    p.escalaInf = pg.EscalaInf;
    p.escalaSup = pg.EscalaSup;
    return p;
}

// Cells are numbered from 1. The limit passed is the same constant that caps the reading, so a
// cell that was read has a place.
RectPanel HistoCol::rect(int numero) const
{
    const int limite = estratos() ? MaxPanelesEstratos : grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    return CeldaColectiva(numero, Divisiones, Arriba, grande(), 33, 47, limite);
}

// The heading of the message depends on the sides of the limits: B gives the two-sided wording,
// anything else the one-sided one. It only reports, so the caller's loop goes on to the next cell.
void HistoCol::errorCelda(const Celda& c, const RectPanel& r, const LayerError& e)
{
    const bool bilateral = vb::UCase(vb::Trim(Columnas()[c.caracteristica].LadosLimite)) == QLatin1String("B");
    const QString donde = (bilateral ? Datos().nombre + QStringLiteral(". HistoColBil(")
                                     : QStringLiteral("HistoCol. HistoColUni("))
                          + vb::CStr(r.x1) + QStringLiteral(", ") + vb::CStr(r.y1) + QStringLiteral(", ")
                          + vb::CStr(r.x2) + QStringLiteral(", ") + vb::CStr(r.y2) + QStringLiteral(", ")
                          + vb::CStr(c.caracteristica) + QStringLiteral(", ") + vb::CStr(Divisiones.filas)
                          + QStringLiteral(", ") + c.titulo + QStringLiteral(").");
    ReportError(donde, ToErrorInfo(e), QString(), ui::Icon::Exclamation);
}

// Only a calculation that succeeds sets calculada. The callers append the cell either way, so a
// failed one keeps its number and the cells after it do not shift.
void HistoCol::calcula(Celda& c, const std::vector<double>& valores, const RectPanel& r)
{
    try {
        c.calculo = CalculaCeldaHisto(valores, parametros(c.caracteristica));
        c.calculada = true;
    } catch (const LayerError& e) {
        errorCelda(c, r, e);
    }
}

// The rows come from a clone of the search's recordset, from the certificate's recordset already
// open, or from a query made here. The cells are filled one after another from that single
// recordset.
void HistoCol::leeCaracteristicas()
{
    Celdas.clear();
    const QList<int> cars = CaracteristicasCelda();
    Divisiones = CalcDivis(int(cars.size()), Divisiones, grande());
    if (cars.isEmpty())
        return;
    const QString upper = vb::UCase(DataProcType);
    db::Recordset rs;
    if (upper == ProcBusqueda) {
        rs = Seleccion().RsAnalisis.Clone();
    } else if (upper == ProcCertificado) {
        rs = Contexto.RsVentana;
    } else {
        ++Sentencias;
        if (!AbreRsVentana(Contexto, Filtro))
            return;
        rs = Contexto.RsVentana;
    }
    if (!rs.isOpen())
        return;
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const int limite = grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    // The place of a cell is its position in the list plus 1; characteristics past the limit are
    // dropped.
    for (qsizetype k = 0; k < cars.size() && k < limite; ++k) {
        Celda c;
        c.caracteristica = cars[k];
        const RegCaracteristica& car = Columnas()[c.caracteristica];
        // The language index is held to 1 to 7, so a setting of 0 reads description 1 and one of 9
        // reads description 7.
        c.titulo = car.Descripciones[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
        // The search's rows are addressed by column index, with no key; the others by the
        // characteristic's key.
        const std::vector<double> v =
            upper == ProcBusqueda ? ValoresColumna(rs, QString(), c.caracteristica) : ValoresColumna(rs, car.ClaveCar);
        calcula(c, v, rect(int(k) + 1));
        Celdas.append(std::move(c));
    }
    // The certificate's rows are left open, since they were not opened here. For a search only the
    // clone is closed, and the connection is closed only for the window's own query.
    if (upper.isEmpty() || upper == ProcBusqueda) {
        rs.Close();
        if (upper.isEmpty())
            Contexto.ConVentana.Close();
    }
}

// One query lists the strata with their counts, then each stratum kept gets a query of its own for
// its values.
void HistoCol::leeEstratos()
{
    Celdas.clear();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    ClaseEstrato(pg.CStrat, Contexto.CaracVentana);
    const QString e = ExprEstrato();
    if (e.isEmpty() || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    const RegCaracteristica& car = Contexto.CaracVentana[ColAbs];
    const int n = std::max<int>(1, car.TamSubgrupo);
    QList<EstratoVentana> valores;
    for (const EstratoVentana& s : LeeEstratosVentana(Contexto, ColAbs, Filtro, QString(), Sentencias))
        if (valores.size() < MaxPanelesEstratos && EstratoCalifica(s.cuenta, n))
            valores << s;
    // The grid is sized before the strata are queried. If the third of five finds no row, the
    // fourth becomes cell 3 and the grid keeps its five-cell layout with the spare place at the
    // end.
    Divisiones = CalcDivis(int(valores.size()), Divisiones);
    for (const EstratoVentana& s : valores) {
        Celda c;
        c.caracteristica = ColAbs;
        // The filter stays with the cell because AbreCelda hands it to the window it opens, which
        // then charts the same stratum.
        c.filtro = FiltroPanelT{Filtro, pg.CStrat, e, s.valor};
        c.titulo = pg.CStrat + QLatin1Char(' ') + s.valor.toString();
        ++Sentencias;
        // A stratum whose own query finds no row takes no cell.
        if (!AbreRsVentana(Contexto, Filtro, &c.filtro))
            continue;
        const std::vector<double> v = ValoresColumna(Contexto.RsVentana, car.ClaveCar);
        // The number comes from the cells already stored, not from the loop, so that a click on
        // cell n finds Celdas[n - 1].
        calcula(c, v, rect(int(Celdas.size()) + 1));
        Celdas.append(std::move(c));
    }
    if (Contexto.RsVentana.isOpen())
        Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

void HistoCol::HistProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        const bool est = estratos();
        if (est) {
            if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
                return;
            const RegCaracteristica& c = Contexto.CaracVentana[ColAbs];
            // A characteristic without a histogram gets a line of text in place of the chart, and
            // nothing is read.
            if (!Medible(c)) {
                t.Print(c.ClaveCar + QStringLiteral(": ") + Texto(g.IdiomaActual, 18, 13));
                return;
            }
        } else if (vb::UCase(vb::Trim(TipGra)) != QLatin1String("HCOL")) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor gives the cursor back on each way out, including the early return without
        // cells and an exception.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        SufijoTitulo = Texto(pg.NIdi, est ? 3 : 0, 29);
        const bool monitor = Monitor();
        // Must be set before the reading, because the cells' rectangles are already worked out
        // there for error messages.
        Arriba = monitor ? 2 : 77;
        if (leer || !leido_) {
            Sentencias = 0;
            est ? leeEstratos() : leeCaracteristicas();
            // Reached only if the reading did not throw; otherwise the next drawing reads again.
            leido_ = true;
        }
        if (Celdas.isEmpty())
            return;

        if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN) {
            // The frame loaded the all-black record; the bars are grey on paper.
            Parametros().ColoresGrafica[11] = 0x808080;
        }
        DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
        if (monitor) {
            if (est)
                setWindowTitle(Texto(g.IdiomaActual, 3, 29) + QStringLiteral(" (")
                               + Contexto.CaracVentana[ColAbs].ClaveCar + QLatin1Char(')'));
        } else {
            // The sheet of characteristics is headed with element 0, which is no cell's own, and
            // the sheet of strata with the charted characteristic.
            const int idx = est ? ColAbs : 0;
            const ArregloCaracteristicas& cs = Columnas();
            if (idx < cs.size())
                DibujaEncabezadoVentana(*this, SufijoTitulo, cs[idx], idx, Seleccion().RenglonIni,
                                        Seleccion().RenglonFin, pg.FechaDesde, pg.FechaHasta);
        }
        DibujaGrillaColectiva(Divisiones, Arriba, !est, grande());
        const int R = Divisiones.filas;
        const int idioma = pg.NIdi;
        const QString lsl = Texto(idioma, 1, 29), usl = Texto(idioma, 2, 29), nominal = Texto(idioma, 4, 29);
        // A cell without a calculation is skipped but still counted, so its place stays empty. An
        // error while drawing one cell is reported and the loop continues.
        for (qsizetype k = 0; k < Celdas.size(); ++k) {
            const Celda& c = Celdas[k];
            const RectPanel r = rect(int(k) + 1);
            if (!c.calculada)
                continue;
            try {
                DibujaCeldaHisto(c.calculo, r, R, c.titulo, Columnas()[c.caracteristica].Decimales, lsl, usl,
                                 nominal);
            } catch (const LayerError& e) {
                errorCelda(c, r, e);
            }
        }
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(Datos().nombre + QStringLiteral(". HistProc."), ToErrorInfo(e), QStringLiteral("\n"),
                    ui::Icon::Critical);
    }
}

void HistoCol::ClicPunto(Qt::MouseButton boton, double x, double y)
{
    if (boton == Qt::RightButton)
        AbreCelda(x, y);
}

// Opens the chart behind the cell at the point and returns its window, or null when the point hits
// no cell or no chart window could be made.
VentanaGrafica* HistoCol::AbreCelda(double x, double y)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const int franja = g.DerechosUsuario.tiene(Derecho::Monitor) ? 0 : 77;
    const int celda = PanelEnPunto(x, y, Divisiones, franja, grande());
    if (celda < 1)
        return nullptr;
    // The chart kind is stored in the shared parameters before the window is created. The cast
    // gives null for a window that is not a ChartWindow, and each caller checks for it.
    const auto abre = [&](int tipo) -> ChartWindow* {
        pg.IndiceGrafica = qint16(tipo);
        return dynamic_cast<ChartWindow*>(CreaVentana(tipo));
    };
    if (estratos()) {
        if (celda > Celdas.size())
            return nullptr;
        ChartWindow* w = abre(14);
        if (!w)
            return nullptr;
        w->ColAbs = ColAbs;
        w->Formato = Formato;
        w->Filtro = Celdas[celda - 1].filtro.filtro;
        w->Estrato = Celdas[celda - 1].filtro;
        w->Muestra();
        return w;
    }
    // The list is built again with the function the reading used, so positions match the cells:
    // with columns 2, 5 and 7 selected, cell 3 opens column 7.
    const QList<int> cars = CaracteristicasCelda();
    if (celda > cars.size())
        return nullptr;
    const int idx = cars[celda - 1];
    // In a format of type U, a column other than 1 may belong to a subformat. Then a sheet of that
    // whole subformat opens; when no subformat is found, the single characteristic opens as usual.
    if (vb::UCase(vb::Trim(g.TipoFormato)) == QLatin1String("U") && idx != 1) {
        const QString formato = SubformatoUnion(Columnas()[idx].ClaveCar);
        if (!formato.isEmpty()) {
            ChartWindow* w = abre(15);
            if (!w)
                return nullptr;
            w->ColAbs = 0;
            w->TipGra = QStringLiteral("HCOL");
            w->Formato = formato;
            w->Muestra();
            return w;
        }
    }
    ChartWindow* w = abre(14);
    if (!w)
        return nullptr;
    w->ColAbs = qint16(idx);
    w->Formato = Formato;
    w->Filtro = Filtro;
    w->Muestra();
    return w;
}

bool HistoCol::Opciones()
{
    return OpcionesColectivas(this, TipGra, Contexto.CaracVentana, ColAbs, CaracteristicasCelda());
}

// Both kinds create the same class; TipGra, not the kind, decides between characteristics and
// strata.
void RegistraHistoCol()
{
    for (int tipo : {15, 16})
        RegistraVentana(tipo, [](QWidget* parent) -> VentanaGrafica* { return new HistoCol(parent); });
}

} // namespace vt
