/*
 * Fills a grid with small histograms, one per characteristic or one per stratum of a single
 * characteristic. HistProc chooses between the two readers; both size the grid, collect the values
 * of a cell, let calcula compute it and append it to Celdas. Drawing then walks Celdas, so a
 * redraw needs no query. A cell's place in that list is its number on the grid, from 1, and the
 * right click relies on the same numbering to find what to open. An error in one cell is reported
 * in its own rectangle and the others go on.
 */
#include "analysis/forms/HistoCol.h"

#include "analysis/forms/DialHCol.h"
#include "charts/Dibujo.h"
#include "charts/forms/Colectivos.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

} // namespace

HistoCol::HistoCol(QWidget* parent) : VentanaColectiva(QStringLiteral("HistoCol"), QStringLiteral("HEST"), parent) {}

const ArregloCaracteristicas& HistoCol::Columnas() const
{
    return Busqueda() ? Seleccion().CaracteristicasBusqueda : Contexto.CaracVentana;
}

QList<int> HistoCol::CaracteristicasCelda() const
{
    const QString upper = vb::UCase(DataProcType);
    // The search dialog's report and a certificate chart the characteristics they chose.
    const QString& seleccion = upper == ProcBusqueda || (upper == ProcCertificado && !Formato.isEmpty())
                                   ? Seleccion().CaractSelec
                                   : Contexto.SeleccionVentana;
    // The order of this list decides the cell numbers. It is built once for the reading and again
    // for a right click, so it has to give the same order both times.
    return CaracteristicasColectivas(Columnas(), seleccion, QStringLiteral("VA"));
}

// Gathers what the computation of a cell needs from the column record and the chart settings, so
// that the computation itself does not touch the window.
ParamCelda HistoCol::parametros(int i) const
{
    const RegCaracteristica& c = Columnas()[i];
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    ParamCelda p;
    p.lados = vb::UCase(vb::Trim(c.LadosLimite));
    p.tipoAnalisis = vb::UCase(vb::Trim(c.TipoAnalisis));
    // A size of 0 or less counts as 1, meaning individual values.
    p.tamSG = std::max<int>(1, c.TamSubgrupo);
    p.decimales = c.Decimales;
    if (Busqueda()) {
        p.lsl = c.EspInf, p.nominal = c.EspNom, p.usl = c.EspSup;
    } else {
        // The limits are those in force at the end of the period, looked up by the same index as
        // the column. The search records carry their own limits and have no such lookup.
        p.lsl = LInfEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
        p.nominal = LMedEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
        p.usl = LSupEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta);
    }
    p.ccpk = pg.CCpk;
    p.sigm = pg.Sigm;
    p.pearson = pg.Norm == QLatin1String("N");
    p.inte = pg.Inte;
    // Fixed scale ends apply to strata alone: those cells show one characteristic and can share an
    // axis, while different characteristics may have quite different ranges.
    p.escalaManual = estratos() && pg.EscalaHisto != QLatin1String("S");
    p.escalaInf = pg.EscalaInf;
    p.escalaSup = pg.EscalaSup;
    return p;
}

// Depends on Divisiones and Arriba, so both must be set before a rectangle is asked for. The
// largest cell number allowed differs between strata, the large grid and the normal one.
RectPanel HistoCol::rect(int numero) const
{
    const int limite = estratos() ? MaxPanelesEstratos : grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    return CeldaColectiva(numero, Divisiones, Arriba, grande(), 33, 47, limite);
}

void HistoCol::errorCelda(const Celda& c, const RectPanel& r, const LayerError& e)
{
    const bool bilateral = vb::UCase(vb::Trim(Columnas()[c.caracteristica].LadosLimite)) == QLatin1String("B");
    ReportaErrorPanel(bilateral ? Datos().nombre + QStringLiteral(". HistoColBil")
                                : QStringLiteral("HistoCol. HistoColUni"),
                      r, c.caracteristica, Divisiones.filas, c.titulo, e);
}

// Catches the error here so that a cell that cannot be computed does not stop the reading of the
// rest. Its calculada stays false and the drawing passes over it.
void HistoCol::calcula(Celda& c, const std::vector<double>& valores, const RectPanel& r)
{
    try {
        c.calculo = CalculaCeldaHisto(valores, parametros(c.caracteristica));
        c.calculada = true;
    } catch (const LayerError& e) {
        errorCelda(c, r, e);
    }
}

void HistoCol::leeCaracteristicas()
{
    Celdas.clear();
    const QList<int> cars = CaracteristicasCelda();
    // Sized before the cells are computed, because rect needs the divisions to place an error
    // message.
    Divisiones = CalcDivis(int(cars.size()), Divisiones, grande());
    if (cars.isEmpty())
        return;
    const QString upper = vb::UCase(DataProcType);
    db::Recordset rs;
    if (upper == ProcBusqueda) {
        rs = Seleccion().RsAnalisis.Clone();
    } else if (upper == ProcCertificado) {
        // The certificate's rows were opened elsewhere; they are borrowed here and left open at
        // the end.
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
    // One set of rows serves the whole grid, walked again for each column. Characteristics beyond
    // the panel limit get no cell.
    for (qsizetype k = 0; k < cars.size() && k < limite; ++k) {
        Celda c;
        c.caracteristica = cars[k];
        const RegCaracteristica& car = Columnas()[c.caracteristica];
        c.titulo = car.Descripciones[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
        // The search rows are addressed by column position, with an empty name, and the others by
        // field name.
        const std::vector<double> v =
            upper == ProcBusqueda ? ValoresColumna(rs, QString(), c.caracteristica) : ValoresColumna(rs, car.ClaveCar);
        calcula(c, v, rect(int(k) + 1));
        Celdas.append(std::move(c));
    }
    // The search clone and the window's own query end here; the window's query also gives up its
    // connection.
    if (upper.isEmpty() || upper == ProcBusqueda) {
        rs.Close();
        if (upper.isEmpty())
            Contexto.ConVentana.Close();
    }
}

// Lists the strata first, keeps those with enough values for the subgroup size up to the panel
// limit, then runs one query per stratum. No stratification expression means no cells and no
// query.
void HistoCol::leeEstratos()
{
    Celdas.clear();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const QString e = ExpresionEstratos();
    if (e.isEmpty())
        return;
    const RegCaracteristica& car = Contexto.CaracVentana[ColAbs];
    const int n = std::max<int>(1, car.TamSubgrupo);
    QList<EstratoVentana> valores;
    for (const EstratoVentana& s : LeeEstratosVentana(Contexto, ColAbs, Filtro, QString(), Sentencias))
        if (valores.size() < MaxPanelesEstratos && EstratoCalifica(s.cuenta, n))
            valores << s;
    // The grid is divided for the strata that qualified, before their rows are read. If one of six
    // then finds no row, five cells are filled in a grid divided for six.
    Divisiones = CalcDivis(int(valores.size()), Divisiones);
    for (const EstratoVentana& s : valores) {
        Celda c;
        c.caracteristica = ColAbs;
        // Kept with the cell because a right click needs the same filter to open that stratum's
        // full histogram.
        c.filtro = FiltroPanelT{Filtro, pg.CStrat, e, s.valor};
        c.titulo = pg.CStrat + QLatin1Char(' ') + s.valor.toString();
        ++Sentencias;
        // A stratum whose own query finds no row takes no cell.
        if (!AbreRsVentana(Contexto, Filtro, &c.filtro))
            continue;
        const std::vector<double> v = ValoresColumna(Contexto.RsVentana, car.ClaveCar);
        // Numbered by the cells already stored and not by the stratum's place, so a skipped
        // stratum leaves no gap.
        calcula(c, v, rect(int(Celdas.size()) + 1));
        Celdas.append(std::move(c));
    }
    // The last query may have found nothing, so the rows are closed only if open; the connection
    // is closed in either case.
    if (Contexto.RsVentana.isOpen())
        Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

void HistoCol::HistProc(bool leer)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    try {
        if (!ColumnaColectiva(QStringLiteral("VA"), 18, 13))
            return;
        const bool est = estratos();
        CursorEspera cursor;
        // Set before the reading, since a cell that fails there already needs its rectangle for
        // the message.
        Arriba = Monitor() ? 2 : 77;
        // The first call reads even when asked just to draw. If the reading throws, leido_ is not
        // set, so after a failed first reading the next call tries again.
        if (leer || !leido_) {
            Sentencias = 0;
            est ? leeEstratos() : leeCaracteristicas();
            leido_ = true;
        }
        if (Celdas.isEmpty())
            return;

        if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN) {
            // The frame loaded the all-black record; the bars are grey on paper.
            Parametros().ColoresGrafica[11] = 0x808080;
        }
        EncabezadoColectivo(Columnas(), Seleccion().RenglonIni, Seleccion().RenglonFin, pg.FechaDesde, pg.FechaHasta);
        DibujaGrillaColectiva(Divisiones, Arriba, !est, grande());
        const int R = Divisiones.filas;
        const int idioma = pg.NIdi;
        const QString lsl = Texto(idioma, 1, 29), usl = Texto(idioma, 2, 29), nominal = Texto(idioma, 4, 29);
        for (qsizetype k = 0; k < Celdas.size(); ++k) {
            const Celda& c = Celdas[k];
            const RectPanel r = rect(int(k) + 1);
            if (!c.calculada)
                continue;
            // Handled per cell, so that one failed drawing does not leave the remaining cells
            // blank.
            try {
                DibujaCeldaHisto(c.calculo, r, R, c.titulo, Columnas()[c.caracteristica].Decimales, lsl, usl,
                                 nominal);
            } catch (const LayerError& e) {
                errorCelda(c, r, e);
            }
        }
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportaErrorProc(QStringLiteral("HistProc"), e);
    }
}

// Turns the point into a cell number; below 1 means it hit no cell. A stratum opens kind 14 with
// its stored filter. A characteristic opens kind 14 too, or kind 15, this collective window, for
// the sub-format of a union column.
VentanaGrafica* HistoCol::AbreCelda(double x, double y)
{
    const int celda = PanelEnPunto(x, y, Divisiones, Franja(), grande());
    if (celda < 1)
        return nullptr;
    if (estratos())
        return AbreCeldaEstrato(celda, Celdas, 14);
    return AbreCeldaCaracteristica(celda, CaracteristicasCelda(), Columnas(), 14, 15);
}

bool HistoCol::Opciones()
{
    // The dialog gets the charted characteristics along with the records, so it works on the same
    // list as the grid.
    return OpcionesColectivas(this, TipGra, Contexto.CaracVentana, ColAbs, CaracteristicasCelda());
}

void RegistraHistoCol()
{
    for (int tipo : {15, 16})
        RegistraVentana<HistoCol>(tipo);
}

} // namespace vt
