/*
 * Computes and draws a grid of small variables charts, one per characteristic or one per stratum.
 * Each drawing enters through GrVarProc, which reads rows only when asked or when none were read
 * yet, and otherwise lays out the kept Paneles again. One reader gives all panels the same rows
 * with a different value column; the other gives each panel rows of its own. Both send each panel
 * with its rows through calculaPanel, and dibujaPanel later places the result by its position in
 * Paneles. A LayerError in one panel is reported in that panel's rectangle and the remaining
 * panels go on.
 */
#include "charts/forms/GrVarCol.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/forms/Colectivos.h"
#include "dialogs/RegistroVentanas.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <memory>

namespace vt {

namespace {

// The x label of a panel's point from its closing row.
std::function<QString(qsizetype, qint32)> Etiquetas(std::shared_ptr<const FilasCarta> filas)
{
    // The two scale settings are copied into the returned function and the shared pointer keeps
    // the rows alive, so the labels stay valid whatever later happens to the settings or the
    // panel.
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const QString tEsc = pg.TEsc, pEsc = pg.PEsc;
    return [filas, tEsc, pEsc](qsizetype i, qint32 j) {
        // A position outside the rows gives an empty label instead of an out-of-range read.
        if (i < 0 || i >= filas->size())
            return QString();
        FilaEtiqueta fe;
        fe.Fecha = vb::FromDate(filas->FECHA[size_t(i)]);
        fe.Turno = filas->TURNO[size_t(i)];
        fe.N = filas->N[size_t(i)];
        fe.Columna = filas->escala[size_t(i)];
        return EtiquetaEjeX(tEsc, pEsc, fe, j);
    };
}

} // namespace

GrVarCol::GrVarCol(QWidget* parent) : VentanaColectiva(QStringLiteral("GrVarCol"), QStringLiteral("XREST"), parent)
{
}

QList<int> GrVarCol::CaracteristicasPanel() const
{
    return CaracteristicasColectivas(Contexto.CaracVentana, Contexto.SeleccionVentana, QStringLiteral("V"));
}

void GrVarCol::errorPanel(const Panel& p, const RectPanel& r, const LayerError& e)
{
    const ArregloCaracteristicas& c = Contexto.CaracVentana;
    // The language number indexes the descriptions, so it is held within 1 to 7: a setting of 0
    // reads entry 1, and 9 reads entry 7.
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    const QString desc = p.caracteristica >= 0 && p.caracteristica < c.size()
                             ? c[p.caracteristica].Descripciones[size_t(idioma)]
                             : QString();
    ReportaErrorPanel(Datos().nombre + QStringLiteral(". GrVarCol"), r, p.caracteristica, p.filas, desc, e);
}

void GrVarCol::calculaPanel(Panel& p, const FilasCarta& filas, qint32& pxGr)
{
    // The row count is stored before anything can throw, because errorPanel reports it. With no
    // rows the panel keeps calculado false and dibujaPanel passes over it.
    p.filas = qint32(filas.size());
    if (filas.size() == 0)
        return;
    const RegCaracteristica& c = Contexto.CaracVentana[p.caracteristica];
    ParametrosCarta pc = ParametrosPanel(c, p.caracteristica, Contexto.EspecVentana, Parametros().ParamGrafica,
                                         filas.N.back(), pxGr);
    p.carta = CalculaCarta(filas, pc);
    // A fixed count of slots grows to the largest panel; an automatic one
    // follows each panel. The grown count is the drawing's own: the
    // settings keep the user's, or later charts would be squeezed.
    pxGr = p.carta.PxGrLocal;
    // Reached only when CalculaCarta returned, so a panel whose computation threw stays marked as
    // not computed.
    p.calculado = true;
}

void GrVarCol::leeCaracteristicas()
{
    Paneles.clear();
    const QList<int> cars = CaracteristicasPanel();
    Divisiones = CalcDivis(int(cars.size()), Divisiones, grande());
    // Leaving here keeps Paneles empty, and GrVarProc then draws no grid.
    if (cars.isEmpty() || !AbreRsVentana(Contexto, Filtro, nullptr, true))
        return;
    const QString colEscala = ColumnaEscalaDe(Contexto.CaracVentana);
    auto base = std::make_shared<FilasCarta>();
    // One value list and one null list per characteristic, filled in step with the rows of base:
    // valores[k][i] belongs to row i.
    std::vector<std::vector<double>> valores(size_t(cars.size()));
    std::vector<std::vector<bool>> nulos(size_t(cars.size()));
    db::Recordset& rs = Contexto.RsVentana;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // The value passed here is only a placeholder 0; the real values are collected per
        // characteristic below and swapped in when each panel is computed.
        base->agrega(rs.value(QStringLiteral("N")).toInt(), FechaDeCampo(rs.value(QStringLiteral("FECHA"))), 0,
                     rs.value(QStringLiteral("BITACORA")).toString(), rs.value(QStringLiteral("TURNO")),
                     rs.value(QStringLiteral("OPERADOR")).toString(),
                     colEscala.isEmpty() ? QVariant() : rs.value(colEscala));
        for (qsizetype k = 0; k < cars.size(); ++k) {
            const QVariant v = rs.value(Contexto.CaracVentana[cars[k]].ClaveCar);
            // A null still takes a place, as 0 with its flag set. Skipping it would shift every
            // later value of that characteristic onto the wrong row.
            valores[size_t(k)].push_back(v.isNull() ? 0 : v.toDouble());  // Qt form: a stored number, no text involved
            nulos[size_t(k)].push_back(v.isNull());
        }
    }
    rs.Close();
    Contexto.ConVentana.Close();

    ParamGraficaT& pg = Parametros().ParamGrafica;
    // A local copy carries the slot count from one panel to the next without touching the shared
    // settings.
    qint32 pxGr = pg.PxGr;
    const int limite = grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    // The panels share the rows; each takes its own column as the charted value.
    for (qsizetype k = 0; k < cars.size() && k < limite; ++k) {
        Panel p;
        p.caracteristica = cars[k];
        p.titulo = Contexto.CaracVentana[cars[k]].Descripciones[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
        // Swapping exchanges the buffers without copying the values. The second swap below puts
        // them back, and since the catch sits between the two, it also runs after a LayerError.
        base->valor.swap(valores[size_t(k)]);
        base->nulo.swap(nulos[size_t(k)]);
        try {
            calculaPanel(p, *base, pxGr);
        } catch (const LayerError& e) {
            errorPanel(p, PanelCaracteristica(int(k) + 1, Divisiones, Arriba, grande()), e);
        }
        base->valor.swap(valores[size_t(k)]);
        base->nulo.swap(nulos[size_t(k)]);
        // A failed panel is appended too, so the panel at index k stays number k + 1, the cell its
        // error was reported in.
        Paneles.append(std::move(p));
    }
    // The panels' labels read the shared rows; the values are not needed again.
    base->valor.clear();
    base->nulo.clear();
    filasBase_ = base;
}

void GrVarCol::leeEstratos()
{
    Paneles.clear();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const QString e = ExpresionEstratos();
    if (e.isEmpty())
        return;
    const RegCaracteristica& car = Contexto.CaracVentana[ColAbs];
    const int n = std::max<int>(1, car.TamSubgrupo);
    int sentencias = 0;
    QList<QVariant> valores;
    // Strata that do not qualify for the subgroup size n are dropped, and once MaxPanelesEstratos
    // values are kept the rest are passed over.
    for (const EstratoVentana& s : LeeEstratosVentana(Contexto, ColAbs, Filtro, QString(), sentencias))
        if (valores.size() < MaxPanelesEstratos && EstratoCalifica(s.cuenta, n))
            valores << s.valor;
    // The grid is sized from the qualifying strata, before their rows are known, so a stratum
    // skipped below as empty leaves a cell unused at the end.
    Divisiones = CalcDivis(int(valores.size()), Divisiones);

    // One reading deals the period's rows to the strata: a query per
    // stratum would read the whole period once for each.
    const QString colEscala = ColumnaEscalaDe(Contexto.CaracVentana);
    std::vector<FilasCarta> filas;
    LeeFilasEstratos(Contexto, Filtro, e, valores, car.ClaveCar, colEscala, filas);
    qint32 pxGr = pg.PxGr;
    for (size_t k = 0; k < filas.size(); ++k) {
        if (filas[k].size() == 0)
            continue;  // a stratum counted by row numbers whose rows fall outside the dates
        Panel p;
        p.caracteristica = ColAbs;
        p.filtro = FiltroPanelT{Filtro, pg.CStrat, e, valores[qsizetype(k)]};
        p.titulo = pg.CStrat + QLatin1Char(' ') + valores[qsizetype(k)].toString();
        auto datos = std::make_shared<FilasCarta>(std::move(filas[k]));
        try {
            calculaPanel(p, *datos, pxGr);
        } catch (const LayerError& err) {
            // The number comes from the panels already appended, not from k: if the stratum at k =
            // 1 had no rows, the one at k = 2 becomes panel 2, matching where dibujaPanel will
            // place it.
            errorPanel(p, PanelEstrato(int(Paneles.size()) + 1, Divisiones, Arriba), err);
        }
        // The rows are attached even when the computation failed, so the heading's range still
        // counts them.
        p.datos = std::move(datos);
        Paneles.append(std::move(p));
    }
    Contexto.ConVentana.Close();
}

void GrVarCol::dibujaPanel(Panel& p, int numero)
{
    const RectPanel r = estratos() ? PanelEstrato(numero, Divisiones, Arriba)
                                   : PanelCaracteristica(numero, Divisiones, Arriba, grande());
    if (!r.valido || !p.calculado)
        return;
    try {
        const RegCaracteristica& c = Contexto.CaracVentana[p.caracteristica];
        const ParamGraficaT& pg = Parametros().ParamGrafica;
        OpcionesPanel op;
        op.trazos = &p.trazos;
        op.rect = r;
        op.filas = Divisiones.filas;
        op.titulo = p.titulo;
        op.n = std::max<int>(1, c.TamSubgrupo);
        op.param = pg;
        op.imprimiendo = Graficas().Imprimiendo;
        op.decimales = c.Decimales;
        op.lados = c.LadosLimite;
        // Both specification limits are those in force on the period's last date, so a panel shows
        // one pair even if they changed during the period.
        op.lsl = LInfEspEnFecha(Contexto.EspecVentana, p.caracteristica, pg.FechaHasta);
        op.usl = LSupEspEnFecha(Contexto.EspecVentana, p.caracteristica, pg.FechaHasta);
        // A stratum labels its points from its own rows; a characteristic's panel has none and
        // uses the shared ones.
        op.etiqueta = Etiquetas(p.datos ? p.datos : filasBase_);
        DibujaPanel(p.carta, op);
    } catch (const LayerError& e) {
        errorPanel(p, r, e);
    }
}

void GrVarCol::GrVarProc(bool leer)
{
    try {
        if (!ColumnaColectiva(QStringLiteral("V"), 24, 12))
            return;
        const bool est = estratos();
        CursorEspera cursor;
        // Must be set before reading, since the readers use it to place the error of a panel that
        // fails.
        Arriba = Monitor() ? 2 : 77;
        if (leer || !leido_) {
            est ? leeEstratos() : leeCaracteristicas();
            // Set only after the reader returns: if the first reading throws, the next drawing
            // tries again, while a reading that found nothing is kept until a new one is asked
            // for.
            leido_ = true;
        }
        if (Paneles.isEmpty())
            return;

        // The heading spans the rows of every panel.
        qint32 primera = 0, ultima = 0;
        double inicio = 0, fin = 0;
        for (const Panel& p : Paneles) {
            const std::shared_ptr<const FilasCarta>& f = p.datos ? p.datos : filasBase_;
            if (!f || f->size() == 0)
                continue;
            // Number and date are taken together, so they describe the same row. Panels running
            // from 5 to 40 and from 12 to 73 give 5 and 73: 12 does not replace 5, but 73 replaces
            // 40. A primera of 0 means no row was taken yet.
            if (primera == 0 || f->N.front() < primera)
                primera = f->N.front(), inicio = f->FECHA.front();
            if (f->N.back() > ultima)
                ultima = f->N.back(), fin = f->FECHA.back();
        }
        EncabezadoColectivo(Contexto.CaracVentana, primera, ultima, inicio, fin);
        DibujaGrillaColectiva(Divisiones, Arriba, !est, grande());
        for (qsizetype k = 0; k < Paneles.size(); ++k)
            dibujaPanel(Paneles[k], int(k) + 1);
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportaErrorProc(QStringLiteral("GrVarProc"), e);
    }
}

VentanaGrafica* GrVarCol::AbrePanel(double x, double y)
{
    // The point is tested against the same Divisiones the panels were laid out with; a result
    // below 1 means it fell on no panel.
    const int panel = PanelEnPunto(x, y, Divisiones, Franja(), grande());
    if (panel < 1)
        return nullptr;
    // A stratum's window is opened from the panels themselves, which carry the filters, while a
    // characteristic's needs only the list of indexes.
    if (estratos())
        return AbreCeldaEstrato(panel, Paneles, TipoGrVar);
    return AbreCeldaCaracteristica(panel, CaracteristicasPanel(), Contexto.CaracVentana, TipoGrVar, TipoGrVarCol);
}

bool GrVarCol::Opciones()
{
    ArregloCaracteristicas& c = Contexto.CaracVentana;
    int idx = estratos() ? ColAbs : 0;
    // Index 0 counts as no characteristic. The characteristics grid has no single one, so the
    // options open for its first panel's.
    if (idx < 1) {
        const QList<int> cars = CaracteristicasPanel();
        idx = cars.isEmpty() ? 0 : cars.first();
    }
    if (idx < 1 || idx >= c.size())
        return false;
    return OpcionesControl(TipGra, c[idx], &c, true);
}

void RegistraGrVarCol()
{
    for (int tipo : {TipoGrVarCol, TipoGrVarEstratos})
        RegistraVentana<GrVarCol>(tipo);
}

} // namespace vt
