// The main window's members for the open sheet's log book and trail: the
// log-book box txtBitacora and its label, and the audit trail viewer of
// the Reports menu.

#include "mainwin/VLTRMain.h"

#include "core/kinds/CamposHoja.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/TextoBitacora.h"
#include "mainwin/Auditoria.h"
#include "dialogs/Bitacora.h"
#include "dialogs/FormSupport.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "dialogs/Documentos.h"

#include <QAction>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>

namespace vt {

namespace {

// Heights of the box at rest and while it is being written, in twips.
constexpr double kAltoBitacora = 315;
constexpr double kAltoBitacoraCrecida = 900;

// The row's fields N and BITACORA (the reserved fields come first).
constexpr int kCampoN = 0;
constexpr int kCampoBitacora = 4;

// The box shows line breaks as the editor keeps them; the sheet stores
// them as the system writes them.
QString aCaja(const QString& guardado)
{
    QString t = guardado;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QString deCaja(const QString& caja)
{
    QString t = caja;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// A key that changes the box's text: what the original's key press saw
// (characters, Backspace, Enter) and the editing shortcuts.
bool cambiaTexto(const QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Undo)
        || k->matches(QKeySequence::Redo))
        return true;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        return true;
    if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127;
}

} // namespace

void VLTRMain::ConectaBitacora()
{
    txtBitacora->setObjectName(QStringLiteral("txtBitacora"));
    txtBitacora->setAcceptRichText(false);
    txtBitacora->setTabChangesFocus(true);
    txtBitacora->setAcceptDrops(false);
    txtBitacora->setContextMenuPolicy(Qt::NoContextMenu);
    txtBitacora->installEventFilter(this);
    txtBitacora->viewport()->installEventFilter(this);
    lblBita->installEventFilter(this);
    bitacoraConectada_ = true;
    if (QAction* a = items.value(QStringLiteral("MRAuditoria")))
        connect(a, &QAction::triggered, this, [this] { MRAuditoria_Click(); });
}

bool VLTRMain::FiltroBitacora(QObject* o, QEvent* e)
{
    // The lists hear their events while the window is still being built.
    if (!bitacoraConectada_)
        return false;
    if (o == lblBita && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        lblBita_Click();
        return true;
    }
    if (o == txtBitacora) {
        switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A box, a menu or another window taking the focus for a while
            // is not the operator leaving the log book.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
                return false;
            if (e->type() == QEvent::FocusIn)
                txtBitacora_GotFocus();
            else
                txtBitacora_LostFocus();
            return false;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            int code = k->key();
            txtBitacora_KeyDown(code, int(k->modifiers()));
            if (code == 0)
                return true;
            if (cambiaTexto(k)) {
                int ascii = k->text().isEmpty() ? k->key() : k->text().at(0).unicode();
                txtBitacora_KeyPress(ascii);
                if (ascii == 0)
                    return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
    if (o == txtBitacora->viewport() && e->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
        if (b == Qt::MiddleButton) {
            // The selection pasted by the middle button is typing too.
            int ascii = 22;
            txtBitacora_KeyPress(ascii);
            return ascii == 0;
        }
        txtBitacora_MouseDown(b);
        return b == Qt::RightButton;
    }
    return false;
}

QString VLTRMain::ColumnaBitacora() const
{
    const db::Recordset& rs = Table2->model()->recordset();
    const int col = Table2->Col();
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    if (!rs.isOpen() || col < CampoCaracteristica(1) || col > CampoCaracteristica(int(car.size()) - 1)
        || col >= rs.FieldCount())
        return QString();
    return rs.field(col).Name();
}

void VLTRMain::txtBitacora_GotFocus()
{
    const grid::GridModel* m = Table2->model();
    if (m->dataRows() == 0 || Table2->onNewRowLine() || Table2->Row() < 0) {
        Table2->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int fila = Table2->Row();
    nRegBitacora_ = qint32(Table2->model()->value(fila, kCampoN).toLongLong());
    QString texto = aCaja(TextoDeBitacora(Table2->model()->value(fila, kCampoBitacora)));
    const QString columna = ColumnaBitacora();
    if (!columna.isEmpty())
        texto = aCaja(AgregaEtiquetaNota(texto, columna));
    txtBitacora->setPlainText(texto);
    txtBitacora->moveCursor(QTextCursor::End);
    // After the click that brought the focus, which places the caret too:
    // the operator writes on the ready line.
    QTimer::singleShot(0, txtBitacora, [this] { txtBitacora->moveCursor(QTextCursor::End); });
    // Leaving it as it was given writes nothing, the ready tag included.
    bitacoraAlEntrar_ = txtBitacora->toPlainText();
    bitacoraCrecida_ = true;
    txtBitacora->resize(txtBitacora->width(), forms::Px(kAltoBitacoraCrecida));
    txtBitacora->raise();
}

void VLTRMain::txtBitacora_LostFocus()
{
    const EstadoGlobal& g = Globales();
    bitacoraCrecida_ = false;
    txtBitacora->resize(txtBitacora->width(), forms::Px(kAltoBitacora));
    const qint32 n = nRegBitacora_;
    nRegBitacora_ = 0;
    db::Recordset& rs = Data2.Recordset();
    if (n == 0 || !rs.isOpen() || Table2->model()->dataRows() == 0 || Table2->onNewRowLine()
        || g.TipoFormato == QLatin1String("U") || !g.DerechosUsuario.tiene(Derecho::Capturar))
        return;
    const QString texto = txtBitacora->toPlainText();
    if (texto == bitacoraAlEntrar_)
        return;
    if (GuardaBitacoraPrincipal(rs, n, deCaja(texto))) {
        Table2->model()->rowChanged(int(rs.AbsolutePosition()) - 1);
        ++Seleccion().CambiosHoja;
        txtBitacora->setPlainText(aCaja(TextoDeBitacora(rs.value(kCampoBitacora))));
    }
}

void VLTRMain::txtBitacora_KeyPress(int& keyAscii)
{
    if (Table2->onNewRowLine()) {
        keyAscii = 0;
        return;
    }
    const bool vacio = TextoDeBitacora(Table2->model()->value(Table2->Row(), kCampoBitacora)).isEmpty();
    const int item = RechazoTeclaBitacora(Globales().DerechosUsuario, vacio);
    if (item == 0)
        return;
    keyAscii = 0;
    ui::MsgBox(LangText(item, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
}

void VLTRMain::txtBitacora_KeyDown(int& keyCode, int)
{
    if (keyCode != Qt::Key_Delete)
        return;
    if (Table2->onNewRowLine()) {
        keyCode = 0;
        return;
    }
    const bool vacio = TextoDeBitacora(Table2->model()->value(Table2->Row(), kCampoBitacora)).isEmpty();
    const int item = RechazoSupresionBitacora(Globales().DerechosUsuario, vacio);
    if (item == 0)
        return;
    keyCode = 0;
    ui::MsgBox(LangText(item, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
}

void VLTRMain::txtBitacora_MouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton || !bitacoraCrecida_)
        return;
    const QString palabra = PalabraDocumento(txtBitacora->toPlainText(), txtBitacora->textCursor().position());
    if (palabra.contains(QLatin1Char('.')))
        ViewDocumento(RutaDocumento(palabra));
}

void VLTRMain::lblBita_Click()
{
    if (txtBitacora->isVisible() && txtBitacora->isEnabled())
        txtBitacora->setFocus(Qt::MouseFocusReason);
}

void VLTRMain::MRAuditoria_Click()
{
    if (!Table2->isVisible())
        return;
    Auditoria a(this);
    a.exec();
}

} // namespace vt
