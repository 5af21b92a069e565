// The footer of the capture grid: what the current column is, its limits in
// colour, the instrument link of an acquisition column, the recalculation
// of a computed cell on entering a row, the monitor charts as the cursor
// moves, and the sample-due colours of the headings.

#include "mainwin/VLTRMain.h"

#include "core/kinds/CamposHoja.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/formats/Especificaciones.h"
#include "core/formulas/Formulas.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/Pie.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace vt {

namespace {

// The row's FECHA, or now when it is empty.
double FechaFila(grid::TDBGrid* t)
{
    // On the new-row line, or with no current row (Row() below 0), there is no stored date to
    // read, so the sample counts as taken now. Callers pass the result on to choose the limits in
    // force at that date.
    if (t->onNewRowLine() || t->Row() < 0)
        return vb::Now();
    // Model column 1 holds FECHA. A value of another type than a date and time, null included,
    // also falls through to now.
    const QVariant v = t->model()->value(t->Row(), 1);
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    return vb::Now();
}

// Gives the characteristic with number i, or null when i is out of range. Element 0 is not used:
// with a size of 4, only 1 to 3 are valid. Callers pass the grid column less 5, so column 6 is
// characteristic 1, and columns 0 to 5 give null. The pointer refers to an element of the global
// array, so it must not be kept past a change to that array.
const RegCaracteristica* Columna(int i)
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    return i >= 1 && i < c.size() ? &c[i] : nullptr;
}

// Tests a prefix without regard to case, so "tis(" matches "TIS". Leading blanks are not skipped.
bool Empieza(const QString& s, const char* p)
{
    return s.startsWith(QLatin1String(p), Qt::CaseInsensitive);
}

} // namespace

// Creates the second footer line, the formula box and the specification buttons, and hooks the row
// menu. It has to run before any row or column change, since the footer methods use these widgets
// without a null test. Positions and sizes are in twips.
void VLTRMain::ConectaPie()
{
    auto etiqueta = [this](const char* nombre, double left, double top, double width) {
        auto* l = new QLabel(Frame2);
        l->setObjectName(QLatin1String(nombre));
        l->setAutoFillBackground(true);
        forms::PlaceTwips(l, left, top, width, 285);
        return l;
    };
    // The second line of the footer, under the limit labels.
    PieNume = etiqueta("PieNume", 60, 405, 400);
    PieNomb = etiqueta("PieNomb", 500, 405, 4400);
    PiePlan = etiqueta("PiePlan", 4960, 405, 450);
    PieTMue = etiqueta("PieTMue", 5460, 405, 650);
    PieAnal = etiqueta("PieAnal", 6160, 405, 950);
    PieEtap = etiqueta("PieEtap", 7160, 405, 1150);
    PieCrit = etiqueta("PieCrit", 8360, 405, 700);
    PieCapt = etiqueta("PieCapt", 9110, 405, 500);
    PieForm = new QLineEdit(Frame2);
    PieForm->setObjectName(QStringLiteral("PieForm"));
    PieForm->setReadOnly(true);
    forms::PlaceTwips(PieForm, 6780, 60, 5000, 285);
    // Buttons E, B and C stand for the indices 0, 1 and 2. They are 480 twips apart and 460 wide,
    // so the third starts at 11860 + 2 * 480 = 12820, with a gap of 20 between neighbours.
    for (int k = 0; k < 3; ++k) {
        auto* b = new QRadioButton(QString(QLatin1Char("EBC"[k])), Frame2);
        b->setObjectName(QStringLiteral("opEspec") + vb::CStr(k));
        forms::PlaceTwips(b, 11860 + k * 480, 60, 460, 285);
        // k is captured by value because the connection outlives the loop. The clicked signal
        // answers the user only, so the setChecked below does not run opEspec_Click.
        connect(b, &QRadioButton::clicked, this, [this, k] { opEspec_Click(k); });
        opEspec[std::size_t(k)] = b;
    }
    opEspec[0]->setChecked(true);
    lblDDEN = new QLabel(centralWidget());
    lblDDEN->setObjectName(QStringLiteral("lblDDEN"));
    lblDDEN->hide();
    // The row menu's items are enabled each time it is about to open, so they match the cell that
    // is current at that moment.
    if (QMenu* m = menus.value(QStringLiteral("MRenglon")))
        connect(m, &QMenu::aboutToShow, this, [this] { MRenglon_Click(); });
}

// Shows or hides the footer as a whole. The decision comes from the free function of the same
// name, which needs the ::vt:: qualifier because this member hides it. The two command buttons
// have flags of their own, apart from the labels.
void VLTRMain::VisiblePie(bool visible)
{
    const EstadoGlobal& g = Globales();
    const VisibilidadPie v = ::vt::VisiblePie(visible, g.DerechosUsuario, g.TipoFormato == QLatin1String("U"));
    for (QWidget* w : std::initializer_list<QWidget*>{PieLSpL, PieUSpL, PieLCoL, PieUCoL, PieLInL, PieUInL, PiePlan,
                                                      PieTMue, PieAnal, PieEtap, PieCrit, opEspec[0], opEspec[1],
                                                      opEspec[2], PieForm})
        w->setVisible(v.etiquetas);
    cmdConf->setVisible(v.cmdConf);
    cmdVisual->setVisible(v.cmdVisual);
}

// Colours the four specification and control limit labels for characteristic i, from the limits in
// force at fecha. The two styles of each label are indices into coloresCaptura_, so that table
// must have an entry for each colour the free function can return.
void VLTRMain::ColorLimites(int i, double fecha)
{
    const RegCaracteristica* c = Columna(i);
    if (!c)
        return;
    const ColoresLimites r = ::vt::ColorLimites(*c, LimitesDe(Globales().HistEspecificaciones, i, fecha));
    const auto pinta = [this](QLabel* l, const EstiloColor& e) {
        // Starting from the label's own palette keeps its other colour roles; only text and
        // background are replaced.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, coloresCaptura_[std::size_t(e.texto)]);
        p.setColor(QPalette::Window, coloresCaptura_[std::size_t(e.fondo)]);
        l->setPalette(p);
        l->setAutoFillBackground(true);
    };
    pinta(PieLSpL, r.LSpL);
    pinta(PieUSpL, r.USpL);
    pinta(PieLCoL, r.LCoL);
    pinta(PieUCoL, r.UCoL);
}

// Fills the limits of characteristic i as they stood at fecha, so an old row shows the limits of
// its own time and not today's. It does nothing for a fixed column; CambioColumna handles those.
void VLTRMain::LimitesPieColumna(int i, double fecha)
{
    const RegCaracteristica* c = Columna(i);
    if (!c)
        return;
    const EstadoGlobal& g = Globales();
    const LimitesEnFecha lim = LimitesDe(g.HistEspecificaciones, i, fecha);
    const PieColumna p = LimitesPie(*c, LMedEspEnFecha(g.HistEspecificaciones, i, fecha), lim);
    PieNomb->setText(p.PieNomb);
    ComboCara->setEditText(p.linea);
    ComboCara->setToolTip(p.linea);
    // This comes before the single setVisible calls below, which then refine it for this column.
    // In the reverse order it would overwrite their result.
    VisiblePie(true);
    PieLSpL->setText(p.PieLSpL);
    PieUSpL->setText(p.PieUSpL);
    PieLSpL->setVisible(p.verLSpL);
    PieUSpL->setVisible(p.verUSpL);
    PieLCoL->setText(p.PieLCoL);
    PieUCoL->setText(p.PieUCoL);
    PieLCoL->setVisible(p.verControl);
    PieUCoL->setVisible(p.verControl);
    for (QRadioButton* b : opEspec)
        b->setVisible(p.verOpEspec);
    PieLInL->setText(p.PieLInL);
    PieUInL->setText(p.PieUInL);
    ColorLimites(i, fecha);
}

// Stores the chosen specification set first, then fills the footer again for the current row's
// date. On a fixed column (i below 1) only the choice is stored, and it stays in force for the
// columns visited later.
void VLTRMain::opEspec_Click(int index)
{
    Globales().ConjEspVigente = qint16(index);
    const int i = Table2->Col() - 5;
    if (i >= 1)
        LimitesPieColumna(i, FechaFila(Table2));
}

// Hands a recalculated value to the same routine as an edited one. The new-row line is left out
// because it has no saved record to receive the value.
void VLTRMain::ValidaRowColChange(int i, double numero, const QString& texto)
{
    if (Table2->onNewRowLine())
        return;
    ValidaAfterColUpdate(i, numero, texto);
}

// Runs the steps of a cursor move and sorts their errors by number: some are dropped, 3167 is
// reported and the rows are read again, and the rest are reported with an exclamation icon.
void VLTRMain::Table2_RowColChange(int lastRow, int lastCol)
{
    const QString donde = objectName() + QStringLiteral(". Table2_RowColChange.");
    try {
        PasosRowColChange(lastRow, lastCol);
    } catch (const LayerError& e) {
        switch (e.number()) {
        case 400:
        case 401:
        case 440:
        case 3021:
        case 6149:
        case 8012:
            // Passed over (8012: the sheet is going away): the footer
            // catches up with the next move.
            return;
        case 3167:
            ReportError(donde, ToErrorInfo(e));
            RefrescaTabla2();
            return;
        default:
            ReportError(donde, ToErrorInfo(e), QString(), ui::Icon::Exclamation);
        }
    }
}

// Does the work of a move in a fixed order: identifying the row, holding back a user without the
// right to move, the log text, the row's limits and recalculation, the column's footer, and last
// the charts, which thus see any value recalculated on the way. A negative lastRow means there was
// no earlier row.
void VLTRMain::PasosRowColChange(int lastRow, int lastCol)
{
    EstadoGlobal& g = Globales();
    const int col = Table2->Col();
    const int i = col - 5;
    const int row = Table2->Row();
    const bool nueva = Table2->onNewRowLine();
    lblDDEN->setText(nueva || row < 0 ? QString() : Table2->model()->value(row, 0).toString()); // Qt form: N as stored
    const double fecha = FechaFila(Table2);
    // A user who may not move through the saved rows stays on the last one;
    // the new-row line stays open to him, or he could not add a sample.
    if (!g.DerechosUsuario.tiene(Derecho::Recorrer) && !nueva && (lastRow < 0 || row != lastRow)) {
        // Rows count from 0, so 20 saved rows give 19 as the last. An empty sheet gives -1 and the
        // cursor is left alone.
        const int ultima = int(Table2->model()->dataRows()) - 1;
        if (ultima >= 0 && row != ultima)
            Table2->setRow(ultima);
    }
    // While the user is typing in the log box its text is not replaced, or the move would wipe out
    // what he has written.
    if (txtBitacora && !txtBitacora->hasFocus()) {
        const QVariant b = nueva || row < 0 ? QVariant() : Table2->model()->value(row, 4);
        txtBitacora->setPlainText(b.isNull() ? QString() : b.toString()); // Qt form: the stored text
    }
    // The new-row line counts as a row change even when its number equals lastRow, so a step from
    // column to column there also refreshes the row's part.
    const bool cambioFila = lastRow < 0 || row != lastRow || (nueva && row == lastRow);
    const bool cambioColumna = lastCol != col;
    if (cambioFila) {
        // Entering a row is no edit: its computed cell and its flags are
        // brought up to date only for a user who may change the row, and
        // stay as stored otherwise.
        const bool modificable = PuedeModificarFila(g.DerechosUsuario, fecha, vb::Now());
        if (i > 0) {
            LimitesPieColumna(i, fecha);
            // With no earlier row (lastRow below 0) nothing is recalculated, so the first
            // positioning of the cursor writes no value.
            if (lastRow >= 0 && modificable)
                RecalculaAlEntrar(i);
        }
        if (g.TipoFormato != QLatin1String("U") && modificable)
            MonitorRow();
    }
    if (cambioColumna)
        CambioColumna(i, fecha);
    MonitorAlMoverse(i, cambioFila, cambioColumna);
}

// Computes the current cell again from its formula and passes the result on for validation. Two
// kinds qualify: mode C, unless the formula starts with TIS or SGN, and mode M with a list of
// values and a formula starting with INC.
void VLTRMain::RecalculaAlEntrar(int i)
{
    const RegCaracteristica* c = Columna(i);
    if (!c || Table2->onNewRowLine())
        return;
    const QString modo = vb::Trim(c->ModoCaptura);
    const QString f = c->FormulaCompilada;
    const bool calculada = (modo == QLatin1String("C") && !Empieza(f, "TIS") && !Empieza(f, "SGN"))
        || (modo == QLatin1String("M") && !vb::Trim(c->ListaValores).isEmpty() && Empieza(f, "INC"));
    if (!calculada || f.isEmpty())
        return;
    EstadoGlobal& g = Globales();
    FormulaContext ctx;
    // mid(1) drops the unused element 0, so the context receives the real characteristics only.
    FillFormulaContext(ctx, g.Caracteristicas.mid(1), &g.HistEspecificaciones);
    ctx.Datos = Data2.Recordset();
    ctx.Config = g.ConConfig;
    ctx.FondoTSTV = PerfilCliente.FondoTSTV;
    ctx.EstacionActual = g.EstacionActual;
    // Record positions count from 1 and grid rows from 0: row 0 is record 1. The formula must be
    // computed with the record set on the row being entered.
    ctx.Datos.setAbsolutePosition(Table2->Row() + 1);
    double numero = 0;
    QString texto;
    // A formula that yields no result leaves the cell as stored.
    if (ComputeColumn(ctx, i, f, 0, numero, texto))
        ValidaRowColChange(i, numero, texto);
}

// Fills the footer for the column just entered, then sets the instrument port to suit it and, for
// an acquisition column, asks for a reading. Columns without a characteristic get a caption, empty
// labels and a hidden footer.
void VLTRMain::CambioColumna(int i, double fecha)
{
    const EstadoGlobal& g = Globales();
    PieNume->setText(vb::CStr(i));
    const RegCaracteristica* c = Columna(i);
    if (!c) {
        switch (Table2->Col()) {
        case 0: PieNomb->setText(QStringLiteral("N ") + LangText(33, 0)); break;
        case 1: PieNomb->setText(QStringLiteral("FECHA ") + LangText(72, 0)); break;
        case 2: PieNomb->setText(QStringLiteral("TURNO ") + LangText(74, 0)); break;
        case 3: PieNomb->setText(QStringLiteral("OPERADOR ") + LangText(48, 0)); break;
        default: PieNomb->setText(QStringLiteral(" ")); break;
        }
        PieCapt->setText(LangText(36, 44).left(3));
        for (QLabel* l : {PieLSpL, PieUSpL, PieLCoL, PieUCoL, PieLInL, PieUInL, PiePlan, PieTMue, PieAnal, PieEtap,
                          PieCrit})
            l->clear();
        PieForm->clear();
        VisiblePie(false);
        return;
    }
    // The language number is held within 1 to 7, so 0 reads description 1 and 9 reads description
    // 7 instead of going outside the array.
    cmdConf->setToolTip(u' ' + LangText(44, 1) + u' ' + c->Descripciones[std::size_t(std::clamp(g.IdiomaActual, 1, 7))]
                        + u' ');
    const QString modo = vb::Trim(c->ModoCaptura);
    PieCapt->setText(modo == QLatin1String("M")   ? LangText(36, 44).left(3)
                     : modo == QLatin1String("A") ? LangText(37, 44).left(3)
                     : modo == QLatin1String("C") ? LangText(38, 44).left(3)
                                                  : QString());
    LimitesPieColumna(i, fecha);
    PiePlan->setText(vb::CStr(int(c->IntervaloMuestra)));
    const QString tipo = vb::Trim(c->TipoAnalisis);
    const QString etapa = LangText(vb::Trim(c->Etapa) == QLatin1String("C") ? 81 : 80, 44);
    // Type V shows the analysis, the subgroup size and the stage. Types A and D have no subgroup
    // size to show, and L shows the analysis alone. Each branch also clears what it does not fill,
    // or the previous column's text would remain.
    if (tipo == QLatin1String("V")) {
        PieAnal->setText(LangText(24, 44));
        PieTMue->setText(QStringLiteral("n = ") + vb::CStr(int(c->TamSubgrupo)));
        PieEtap->setText(etapa);
    } else if (tipo == QLatin1String("A") || tipo == QLatin1String("D")) {
        PieAnal->setText(LangText(tipo == QLatin1String("A") ? 25 : 26, 44));
        PieTMue->clear();
        PieEtap->setText(etapa);
    } else if (tipo == QLatin1String("L")) {
        PieAnal->setText(LangText(27, 44));
        PieTMue->clear();
        PieEtap->clear();
    } else {
        PieAnal->clear();
        PieTMue->clear();
        PieEtap->clear();
    }
    // Criticality 1, 2 and 3 map to texts 48, 47 and 46; other values leave the label empty.
    PieCrit->setText(c->Criticidad >= 1 && c->Criticidad <= 3 ? LangText(49 - c->Criticidad, 44) : QString());
    const bool lee = AdquisicionActiva();
    PieForm->setText(TextoPieForm(*c, lee, LangText(43, 44), LangText(68, 0)));
    // The port action depends on the column, on whether acquisition is active, and on the tag and
    // settings the port has now. Reopening closes the port first so that it can take the new
    // column's settings.
    switch (AccionPuertoPie(*c, lee, Puertos->tag(c->Puerto), Puertos->settings(c->Puerto))) {
    case AccionPuerto::Cerrar: Puertos->close(c->Puerto); break;
    case AccionPuerto::Abrir: Puertos->openForColumn(Table2->Col()); break;
    case AccionPuerto::Reabrir:
        Puertos->close(c->Puerto);
        Puertos->openForColumn(Table2->Col());
        break;
    case AccionPuerto::Ninguna: break;
    }
    cmdConf->setText(c->Alcance);
    SolicitudHecha = true;
    // The request comes after the port has been dealt with, and only for a mode A column while
    // acquisition is active.
    if (modo == QLatin1String("A") && lee)
        PideDato(Table2->Col());
}

void VLTRMain::PideDato(int col)
{
    // Asked again from the event loop while the request is not done and
    // the operator stays in the column; never in a loop of its own.
    if (Table2->Col() != col || !Table2->isVisible())
        return;
    // The flag is raised before the request and tested after it: if it is found lowered, the
    // request did not go through and is queued again. The zero delay lets pending events run in
    // between, so a move to another column ends the repetition.
    SolicitudHecha = true;
    Puertos->requestReading(col);
    if (!SolicitudHecha)
        QTimer::singleShot(0, this, [this, col] { PideDato(col); });
}

// Decides which charts to redraw. A saved value asks for all of them. When either end of the
// selection follows the cursor, a row change asks for all and any other move for the individual
// ones. Otherwise only a column change counts, again for the individual ones.
void VLTRMain::MonitorAlMoverse(int i, bool cambioFila, bool cambioColumna)
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    const auto cursor = [](qint16 m) { return m == ModoSeleccion::Cursor || m == ModoSeleccion::SubgrupoCursor; };
    QString cuales;
    if (ValorGrabado) {
        cuales = QStringLiteral("Todas");
    } else if (cursor(p.ModoDesde) || cursor(p.ModoHasta)) {
        cuales = cambioFila ? QStringLiteral("Todas") : QStringLiteral("Individuales");
        ValorGrabado = true;
    } else if (cambioColumna) {
        cuales = QStringLiteral("Individuales");
        ValorGrabado = true;
    }
    const QWidget* foco = QApplication::focusWidget();
    // A line edit with the focus inside the grid means a cell is being edited, and the charts
    // wait; with the filter bar on, it does not hold them back.
    const bool editando = qobject_cast<const QLineEdit*>(foco) && Table2->isAncestorOf(foco) && !Table2->filterBar();
    if (ValorGrabado && Globales().DerechosUsuario.tiene(Derecho::Monitor) && i > 0 && !editando) {
        // The charts follow half a second later, from the event loop.
        QTimer::singleShot(500, this, [this, cuales] {
            Seleccion().RefrescandoMonitor = true;
            ActualizaG(cuales);
            MosaicoVentanas();
            Seleccion().RefrescandoMonitor = false;
            show();
        });
    }
    // The flag is spent on each move, whether or not the charts were scheduled, so one saved value
    // does not make later moves redraw everything.
    ValorGrabado = false;
}

// Sets which row commands are available for the current cell. Format U disables all three;
// recalculation also needs a computed column, and insertion needs a saved row, the capture right
// and a sheet that allows inserted rows.
void VLTRMain::MRenglon_Click()
{
    const EstadoGlobal& g = Globales();
    const bool union_ = g.TipoFormato == QLatin1String("U");
    const RegCaracteristica* c = Columna(Table2->Col() - 5);
    const bool recalc = c && !union_
        && (vb::Trim(c->ModoCaptura) == QLatin1String("C")
            || (vb::Trim(c->ModoCaptura) == QLatin1String("M") && !vb::Trim(c->ListaValores).isEmpty()
                && Empieza(c->Formula, "INC")));
    const bool nueva = Table2->onNewRowLine();
    if (QAction* a = items.value(QStringLiteral("MRecalc")))
        a->setEnabled(recalc);
    // Without right 5 the item stays there and says why it deletes nothing.
    if (QAction* a = items.value(QStringLiteral("MBorrar")))
        a->setEnabled(!nueva && !union_);
    if (QAction* a = items.value(QStringLiteral("MInsertar")))
        a->setEnabled(!HayNoInsertRows() && !nueva && !union_ && g.DerechosUsuario.tiene(Derecho::Capturar));
}

// Colours each characteristic's heading by the minutes since its last sample, set against its
// sampling interval.
void VLTRMain::PlanUpdate()
{
    const EstadoGlobal& g = Globales();
    if (!Data2.Recordset().isOpen())
        return;
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        // Read by position: the grid's current row stays without a clone.
        const db::Recordset& clon = Data2.Recordset();
        // The time is taken once, so all headings are judged against the same moment.
        const double ahora = vb::Now();
        for (int i = 1; i < g.Caracteristicas.size(); ++i) {
            const int campo = CampoCaracteristica(i);
            // A characteristic whose field lies beyond the grid's columns has no heading to
            // colour.
            if (campo >= Table2->columnCount())
                continue;
            const qint64 m = vb::DateDiff(QStringLiteral("n"), UltimaMuestra(clon, campo), ahora);
            Table2->column(campo).headBackColor = forms::ColorFromRgb(ColorPlan(m, g.Caracteristicas[i].IntervaloMuestra));
        }
        // The colours are set straight on the columns, so the model announces the change once,
        // after the loop.
        Table2->model()->headingsChanged();
    } catch (const LayerError& e) {
        // FieldNotFound ends the pass without a message; other errors are shown. Neither is thrown
        // on, so the pointer below is restored in both cases.
        if (e.number() != db::err::FieldNotFound)
            ReportError(objectName() + QStringLiteral("!PlanUpdate."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
    vb::SetMousePointer(vb::pointer::Default);
}

} // namespace vt
