/*
 * Lays one entry box per characteristic over the product picture and hands what is typed to the
 * main window's current row. ProcPrincipal paints the picture and, on screen, has ColocaCajas
 * make, fill and place the boxes. The event filter turns focus changes into calls:
 * cboMapa_GotFocus on entry, cboMapa_Validate on leaving and, if that accepts, cboMapa_LostFocus,
 * which stores the text and after the last box moves the grid down a row. The flags redibujando_
 * and rechazo_ hold these handlers off while the window redraws or a refused box takes the focus
 * back. Box i belongs to characteristic i throughout.
 */
#include "mainwin/Visual.h"

#include "charts/Dibujo.h"
#include "core/kinds/CamposHoja.h"
#include "core/config/Colores.h"
#include "core/Errores.h"
#include "core/formulas/Formulas.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/security/Seguridad.h"
#include "core/Utilidades.h"
#include "mainwin/VLTRMain.h"
#include "mainwin/VisualCalculo.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vt {

namespace {

constexpr int kSeccion = 78;

// Null for a number outside 1 to the last entry. The event handlers test for it; the loops that
// run up to Cajas() dereference at once, since that limit keeps them inside the array.
const RegCaracteristica* Car(int i)
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    return i >= 1 && i < c.size() ? &c[i] : nullptr;
}

// The smaller of the declared count and the last index the array has: with 12 declared and 11
// entries, 0 to 10, the result is 10. An empty array gives at most -1, and loops from 1 then do
// nothing.
int Cajas()
{
    const EstadoGlobal& g = Globales();
    return std::min<int>(g.NumCaracteristicas, int(g.Caracteristicas.size()) - 1);
}

QString TipoDe(const RegCaracteristica& c)
{
    return vb::Trim(c.TipoAnalisis);
}

// Only the record's side is put in upper case, so the mode passed in has to be upper case already.
bool Modo(const RegCaracteristica& c, const char* modo)
{
    return vb::UCase(vb::Trim(c.ModoCaptura)) == QLatin1String(modo);
}

bool ConLista(const RegCaracteristica& c)
{
    const QString t = TipoDe(c);
    return (t == u"D" || t == u"L") && !vb::Trim(c.ListaValores).isEmpty();
}

// The first entry the text begins (any case); empty when none does.
QString EntradaQueEmpieza(const QStringList& lista, const QString& texto)
{
    // An empty text begins every entry, so callers rule it out before they ask.
    for (const QString& e : lista)
        if (e.startsWith(texto, Qt::CaseInsensitive))
            return e;
    return QString();
}

} // namespace

// The entry box ---------------------------------------------------------------

CajaVisual::CajaVisual(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The list helps to type; a text that begins an entry is taken whole
    // when the box is left, so no completion runs while typing.
    setCompleter(nullptr);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(9);
    f.setBold(true);
    setFont(f);
}

void CajaVisual::ponTexto(const QString& t)
{
    // Setting the text from code does not emit the line edit's textEdited, so cboMapa_Change does
    // not run for it.
    setEditText(t);
}

void CajaVisual::ponLista(const QStringList& l)
{
    // Redraws pass the same list again; returning here spares the box a rebuild.
    if (l == lista_)
        return;
    lista_ = l;
    // Clearing the items also wipes the text being typed, so it is saved first. Adding items to an
    // empty combo box selects the first one, and going back to index -1 empties the text, which is
    // why it is restored last.
    const QString t = currentText();
    const QSignalBlocker b(this);
    clear();
    addItems(l);
    setCurrentIndex(-1);
    setEditText(t);
}

QStringList CajaVisual::lista() const
{
    return lista_;
}

void CajaVisual::setReadOnly(bool on)
{
    // Every redraw sets it: the line edit redoes its input settings each time.
    if (lineEdit()->isReadOnly() != on)
        lineEdit()->setReadOnly(on);
}

bool CajaVisual::isReadOnly() const
{
    return lineEdit()->isReadOnly();
}

// The window -------------------------------------------------------------------

Visual::Visual(VLTRMain* principal, QWidget* parent)
    : VentanaImagen(QStringLiteral("Visual"), parent), principal_(principal)
{
    // Tab and Enter go from box to box: the buttons and the picture take
    // the focus only when clicked.
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setFocusPolicy(Qt::ClickFocus);
    G1->setFocusPolicy(Qt::ClickFocus);
    // A hidden placeholder takes index 0, so that box numbers equal characteristic numbers. It
    // gets no event filter, and the loops over the boxes start at 1.
    auto* plantilla = new CajaVisual(G1);
    plantilla->setObjectName(QStringLiteral("cboMapa0"));
    plantilla->hide();
    cboMapa << plantilla;
    resize(forms::Px(11880 - 120), forms::Px(7290 - 465));
}

CajaVisual* Visual::Caja(int i)
{
    // Makes the boxes up to i on first need and keeps them for later formats. Each connection
    // captures its own number k by value, which holds because boxes are only appended.
    while (cboMapa.size() <= i) {
        auto* c = new CajaVisual(G1);
        const int k = int(cboMapa.size());
        c->setObjectName(QStringLiteral("cboMapa") + vb::CStr(k));
        c->installEventFilter(this);
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, k] { cboMapa_Change(k); });
        Colorea(c, ColoresEstado(ColoresCodigo(), 0, false, true));
        cboMapa << c;
    }
    return cboMapa[i];
}

void Visual::Form_Load()
{
    VentanaImagen::Form_Load();
    setWindowState(windowState() | Qt::WindowMaximized);
    ImageProc(true);
}

void Visual::ImageProc(bool limpiar)
{
    // Dibuja is given only a reason, so the wish to empty the boxes travels in this member until
    // ProcPrincipal has used it and set it back to false.
    limpiar_ = limpiar;
    Dibuja(Motivo::Foco);
}

void Visual::Form_Resize()
{
    if (isMinimized())
        return;
    // Held until after Enfoca, so that focus changes caused by the resize neither validate nor
    // store a half-typed text.
    redibujando_ = true;
    ColocaMarco();
    if (isVisible())
        Dibuja(Motivo::Redimension);
    if (ultima_ >= 1 && ultima_ < cboMapa.size())
        Enfoca(ultima_);
    redibujando_ = false;
}

void Visual::ProcPrincipal(bool)
{
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        // The picture comes first because ColocaCajas reads the rectangle it records. ultima_
        // keeps the heading on the box last entered.
        DibujaImagen(ultima_, kSeccion, true);
        // The boxes are the window's controls: the paper gets the picture.
        if (!Graficas().Imprimiendo)
            ColocaCajas(limpiar_);
    } catch (const LayerError& e) {
        // Reset on failure too, or the next plain redraw would wipe what had been typed.
        limpiar_ = false;
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(Datos().nombre + QStringLiteral(". ImageProc."), ToErrorInfo(e));
        return;
    }
    limpiar_ = false;
    vb::SetMousePointer(vb::pointer::Default);
}

void Visual::LlenaListas()
{
    // Every list of the window in one statement, rather than one per box.
    QStringList nombres;
    for (int i = 1; i <= Cajas(); ++i) {
        const RegCaracteristica& c = *Car(i);
        const QString nombre = vb::Trim(c.ListaValores);
        if (ConLista(c) && !nombres.contains(nombre))
            nombres << nombre;
    }
    // Emptied before the early return, so a format without lists does not keep those of the one
    // before.
    listas_.clear();
    consultasListas_ = 0;
    if (nombres.isEmpty())
        return;
    QString sql = QStringLiteral("Select AXCTabla, AXCClave from AXC where AXCTabla in (");
    QVariantList params;
    for (const QString& n : nombres) {
        // One placeholder per distinct name: two names give "in (?,?)". The test on params leaves
        // out the comma before the first.
        sql += params.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        params << n;
    }
    sql += QStringLiteral(") order by AXCTabla, AXCClave");
    db::Recordset rs;
    rs.Open(sql, Globales().ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, params);
    ++consultasListas_;
    // Keys are trimmed and in upper case, and ColocaCajas has to look them up in the same form.
    // The order of the statement fixes which entry comes first when a typed text begins several.
    for (; !rs.Eof(); rs.MoveNext())
        listas_[vb::UCase(vb::Trim(CellText(rs.value(0))))] << vb::Trim(CellText(rs.value(1)));
    rs.Close();
}

void Visual::ColocaCajas(bool limpiar)
{
    LlenaListas();
    const QFont fuente = FuenteControles();
    // The smallest height that shows the text whole in that font.
    const int alto = QFontMetrics(fuente).height() + 8;
    const int idioma = std::clamp<int>(Parametros().ParamGrafica.NIdi, 1, 7);
    // Worked out before the loop, since Caja makes the missing boxes as it runs. The size includes
    // the placeholder: 5 boxes make 6, which is enough for n = 5 but not for n = 6.
    const int n = Cajas();
    // The tab order follows the characteristics; it is set when boxes are made.
    const bool nuevas = cboMapa.size() <= n;
    CajaVisual* anterior = nullptr;
    for (int i = 1; i <= n; ++i) {
        const RegCaracteristica& c = *Car(i);
        CajaVisual* b = Caja(i);
        // Without limpiar the texts and colours stay, and only lists, fonts, places, tips and
        // read-only states are renewed.
        if (limpiar) {
            b->ponTexto(QString());
            ColoreaCaja(i);
        }
        b->ponLista(ConLista(c) ? listas_.value(vb::UCase(vb::Trim(c.ListaValores))) : QStringList());
        b->setFont(fuente);
        const QPoint p = Pixeles(mainwin::PosicionEnImagen(RectImagen, c.CoordX, c.CoordY));
        const int ancho = AnchoPorCodigo(c.TipoAncho);
        // A width code other than 1 to 3 comes back as -1, and the box keeps its present width.
        b->setGeometry(p.x(), p.y(), ancho > 0 ? ancho : b->width(), alto);
        b->setToolTip(QLatin1Char(' ') + vb::CStr(c.Posicion) + QStringLiteral(". ")
                      + c.Descripciones[std::size_t(idioma)] + QLatin1Char(' ') + NominalTip(i));
        // Mode "A" boxes are locked only on entry, in cboMapa_GotFocus.
        b->setReadOnly(Modo(c, "C"));
        if (anterior && nuevas)
            QWidget::setTabOrder(anterior, b);
        anterior = b;
    }
    // Boxes left over from a format with more characteristics are hidden, not deleted, and serve
    // again later.
    for (int i = 1; i < cboMapa.size(); ++i)
        cboMapa[i]->setVisible(i <= n);
}

// Chooses the status by kind. An empty box has its own colours and kind "L" the plain label's; the
// others start at status 0 and are judged only if the current row has a date.
void Visual::ColoreaCaja(int i)
{
    const RegCaracteristica* c = Car(i);
    if (!c || i >= cboMapa.size())
        return;
    const QString t = cboMapa[i]->texto();
    const bool etapaC = EtapaControl(*c);
    const auto codigo = ColoresCodigo();
    if (t.isEmpty()) {
        Colorea(cboMapa[i], ColoresEstado(codigo, 0, etapaC, true));
        return;
    }
    const QString tipo = TipoDe(*c);
    if (tipo == u"L") {
        Colorea(cboMapa[i], ColoresEstado(codigo, 8, etapaC));
        return;
    }
    int s = 0;
    const std::optional<double> fecha = principal_ ? principal_->FechaFilaActual() : std::nullopt;
    if (fecha) {
        const HistEspecificacionesT& h = Globales().HistEspecificaciones;
        // Numbers are held against the specification and control limits in force at the row's
        // date, not today's. A text that is no number stays at status 0.
        if (tipo == u"V" || tipo == u"A") {
            if (const std::optional<double> v = NumeroCapturado(t))
                s = mainwin::EstadoValor(vb::Trim(c->LadosLimite), *v, LSupEspEnFecha(h, i, *fecha),
                                         LInfEspEnFecha(h, i, *fecha), etapaC, LSupCtlEnFecha(h, i, *fecha),
                                         LInfCtlEnFecha(h, i, *fecha));
        } else if (tipo == u"D") {
            // Kind "D" goes by the first letter: "a12" gives 0, "R" gives 2.
            s = t.startsWith(u'A', Qt::CaseInsensitive) ? 0 : 2;
        }
    }
    Colorea(cboMapa[i], ColoresEstado(codigo, s, etapaC));
}

void Visual::Vacia()
{
    for (int i = 1; i < cboMapa.size(); ++i) {
        cboMapa[i]->ponTexto(QString());
        ColoreaCaja(i);
    }
}

void Visual::Enfoca(int i)
{
    if (i >= 1 && i < cboMapa.size())
        cboMapa[i]->setFocus(Qt::OtherFocusReason);
}

// Keeps the typed text the beginning of some list entry. With the entries ALTO and BAJO, typing
// "AX" is cut back to "A", while "al" stands because case is ignored. Boxes without a list, or
// whose list came back empty, take free text.
void Visual::cboMapa_Change(int i)
{
    CajaVisual* b = cboMapa.value(i);
    const RegCaracteristica* c = Car(i);
    if (!b || !c || !ConLista(*c) || b->count() == 0)
        return;
    const QString t = b->texto();
    if (t.isEmpty() || !EntradaQueEmpieza(b->lista(), t).isEmpty())
        return;
    b->ponTexto(t.left(t.size() - 1));
    b->lineEdit()->setCursorPosition(int(b->texto().size()));
}

void Visual::cboMapa_GotFocus(int i)
{
    const RegCaracteristica* c = Car(i);
    if (!c || redibujando_)
        return;
    rechazo_ = false;
    const EstadoGlobal& g = Globales();
    // Remembered for the redraws, which name this characteristic in the heading and give this box
    // the focus again.
    ultima_ = i;
    try {
        // The heading names the characteristic being typed, drawn over the
        // band of the picture as it stands.
        if (draw::ImageTarget* t = Imagen(); t && !g.DerechosUsuario.tiene(Derecho::Monitor)) {
            // EncabezadoImagen is passed no target, so the screen image, colours and font are set
            // up before the call.
            Graficas().DestinoGrafico = t;
            ColorLee(Parametros().RegistroColor);
            AplicaFuenteGrafica(*this, *t);
            EncabezadoImagen(i, g.TablaIdioma.text(Parametros().ParamGrafica.NIdi, 0, kSeccion), true);
            G1->update();
        }
    } catch (const LayerError& e) {
        ReportError(Datos().nombre + QStringLiteral(". cboMapa_GotFocus."), ToErrorInfo(e));
    }
    CajaVisual* b = cboMapa[i];
    QPalette p = b->lineEdit()->palette();
    // Black while typing; ColoreaCaja brings the status colour back when the box is left.
    p.setColor(QPalette::Text, Qt::black);
    b->lineEdit()->setPalette(p);
    b->lineEdit()->selectAll();
    b->raise();
    b->setReadOnly(Modo(*c, "C") || Modo(*c, "A"));
    // The text cboMapa_Validate puts back when it refuses the new one.
    alEntrar_ = b->texto();
    if (!principal_)
        return;
    // The grid's column follows the focus, so its current cell belongs to this box.
    principal_->Table2->setCol(CampoCaracteristica(i));
    if (!Modo(*c, "C"))
        return;
    // Outcomes other than a value or a null leave the box's text as it was.
    const ResultadoCelda r = principal_->ValorCalculado(i);
    if (r.accion == ResultadoCelda::Accion::Escribir)
        b->ponTexto(r.texto);
    else if (r.accion == ResultadoCelda::Accion::Nulo)
        b->ponTexto(QString());
    // A calculated box is only shown: the focus goes on, unless every box
    // is calculated and there is nowhere to go.
    bool otra = false;
    for (int k = 1; k <= Cajas() && !otra; ++k)
        otra = !Modo(*Car(k), "C");
    // Posted so that the focus change in progress can end first. By then the user may have gone
    // elsewhere, hence the test, and with b as context the call is dropped if the box is
    // destroyed.
    if (otra)
        QTimer::singleShot(0, b, [this, b] {
            if (b->hasFocus())
                focusNextPrevChild(true);
        });
}

// True lets the focus leave. An empty box passes unchecked, as there is nothing to judge, and so
// does one without a main window.
bool Visual::cboMapa_Validate(int i)
{
    const RegCaracteristica* c = Car(i);
    CajaVisual* b = cboMapa.value(i);
    if (!c || !b || b->texto().isEmpty() || !principal_)
        return true;
    const std::optional<double> fila = principal_->FechaFilaActual();
    // A row without a date is judged by the limits in force now.
    const double fecha = fila ? *fila : vb::Now();
    const VeredictoCaptura v =
        mainwin::ValidaCajaVisual(*c, b->texto(), LimitesDeCaptura(Globales().HistEspecificaciones, i, fecha));
    switch (v.accion) {
    case VeredictoCaptura::Accion::Rechazar:
        b->ponTexto(alEntrar_);
        b->lineEdit()->selectAll();
        principal_->PintaPie(v.etiquetas);
        principal_->Pitido();
        principal_->Timer4->start(1000);
        return false;
    case VeredictoCaptura::Accion::Nulo:
        return true;
    case VeredictoCaptura::Accion::Guardar:
        break;
    }
    const QString tipo = TipoDe(*c);
    if (v.alarma && (tipo == u"V" || tipo == u"A")) {
        principal_->PintaPie(v.etiquetas);
        principal_->Pitido();
        QPointer<Visual> self(this);
        // Other events run meanwhile; the window may be closed in the wait.
        EsperaSegundos(principal_->EsperaAlarma);
        if (!self)
            return true;
    }
    // The text as the check returned it replaces the typed one, and cboMapa_LostFocus then reads
    // it from the box to store it.
    b->ponTexto(v.texto);
    return true;
}

// Runs after cboMapa_Validate has accepted the box. It completes a list text to its whole entry,
// "al" to ALTO, trims it, stores it and colours it. An empty box writes nothing to the grid.
void Visual::cboMapa_LostFocus(int i)
{
    const RegCaracteristica* c = Car(i);
    CajaVisual* b = cboMapa.value(i);
    if (!c || !b || redibujando_)
        return;
    b->setReadOnly(false);
    QString t = b->texto();
    if (ConLista(*c) && !t.isEmpty()) {
        const QString e = EntradaQueEmpieza(b->lista(), t);
        if (!e.isEmpty())
            t = e;
    }
    t = vb::Trim(t);
    b->ponTexto(t);
    // A calculated column is the grid's to compute: the box only shows it.
    if (!t.isEmpty() && principal_ && !Modo(*c, "C"))
        principal_->EnterValue(i, t, std::nullopt, QString(), false);
    ColoreaCaja(i);
    // The last characteristic's box ends the sample.
    if (i == Cajas())
        SiguienteFila();
}

// Moves the grid to the next row's first characteristic and empties the boxes for it. Without a
// current row, or when that row has no date, it stays.
void Visual::SiguienteFila()
{
    if (!principal_)
        return;
    grid::TDBGrid* t = principal_->Table2;
    const int fila = t->Row();
    if (fila < 0 || !principal_->FechaFilaActual())
        return;
    int ultimaVisible = int(t->model()->rowCount()) - 1;
    if (t->splitCount() > 0) {
        const grid::GridSplit* s = t->split(std::clamp(t->currentSplit(), 0, t->splitCount() - 1));
        // The row under the viewport's bottom pixel is the last visible one; when the rows end
        // higher up rowAt gives -1 and the model's last row stands. With row 19 at the bottom, row
        // 18 moves on and row 19 stays.
        const int r = s->rowAt(s->viewport()->height() - 1);
        if (r >= 0)
            ultimaVisible = r;
    }
    // On the grid's last visible row the sample stays as it is.
    if (fila >= ultimaVisible)
        return;
    t->setCurrentCell(fila + 1, CampoCaracteristica(1));
    Vacia();
}

void Visual::BFuen_Click()
{
    if (EligeFuenteGrafica(*this)) {
        // As in every chart window, storing the font for everyone is the
        // chart configuration's; without that right it lasts while open.
        if (Globales().DerechosUsuario.tiene(Derecho::ConfigurarGrafica))
            GuardaFuenteInforme(windowTitle(), *this);
        // Cleared before Enfoca below, so the redraw runs no entry handlers but the return to the
        // box does.
        redibujando_ = true;
        ImageProc(false);
        redibujando_ = false;
    }
    Enfoca(ultima_);
}

bool Visual::eventFilter(QObject* o, QEvent* e)
{
    // Objects that are not boxes give -1 and the placeholder 0, so both go straight to the base
    // class.
    const int i = int(cboMapa.indexOf(qobject_cast<CajaVisual*>(o)));
    if (i < 1)
        return VentanaImagen::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Coming back to the window or from the box's own list is no entry.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !rechazo_)
            cboMapa_GotFocus(i);
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Opening the box's list or switching to another window is not leaving the box, so the
        // text is neither checked nor stored yet.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || redibujando_ || rechazo_)
            break;
        if (!cboMapa_Validate(i)) {
            // The refused box takes the focus back; the box the focus went
            // to meanwhile runs none of its handlers.
            rechazo_ = true;
            QTimer::singleShot(0, this, [this, i] {
                Enfoca(i);
                rechazo_ = false;
            });
            break;
        }
        cboMapa_LostFocus(i);
        break;
    }
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter acts as Tab. Returning true ends the event here, so the combo box does not handle
        // the key as well.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return VentanaImagen::eventFilter(o, e);
}

} // namespace vt
