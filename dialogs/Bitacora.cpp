/*
 * Edits the note kept in the BITACORA field of one row, with an optional signature, and holds the
 * permission checks and writes around that field. Form_Load finds row nReg in BDataProc, shows the
 * note and signer of the column of ColAbs and remembers the note as loaded. The close box, Escape
 * and Enter in the password box all lead to Form_QueryUnload, which compares the box with that
 * copy, keeps the window open when a required note or signature is missing, and otherwise saves a
 * changed or newly signed note through GrabaAlarmaOK. The public fields must be set before the
 * first showing, because showEvent loads them once.
 */
#include "dialogs/Bitacora.h"

#include "core/Errores.h"
#include "core/formulas/Formulas.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/security/Login.h"
#include "core/config/ParamGrafica.h"
#include "core/TextoBitacora.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "dialogs/Documentos.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace vt {

namespace {

// The longest note in characters; the textChanged handler of txtLog cuts whatever goes beyond it.
constexpr int kLargoNota = 998;
// The frame of a fixed dialog around its client area, in twips (caption
// and borders), so that the heights below are the window's own.
constexpr int kMarcoAlto = 405;
// Window width in twips, from which coloca derives the widths of the boxes.
constexpr int kAncho = 7155;

ErrorInfo infoDe(const db::DbException& e)
{
    return {e.number(), e.source(), e.description()};
}

// Returns false in every case, so that a check can show its message and fail in one statement.
bool rechaza(int item)
{
    ui::MsgBox(LangText(item, 45), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The user's rights text, from his profile when he names one.
QString poderEfectivo(db::Conexion& c, const QString& usuario)
{
    db::Recordset rs;
    // The left join keeps a user without a profile; his second column is then null and his own
    // rights text is used.
    rs.Open(QStringLiteral("Select USU.USUPODER, USU_1.USUPODER AS USU1PODER from USU left join USU as USU_1 "
                           "on USU.USUPROFI = USU_1.USUCLAVE where USU.USUCLAVE=?"),
            c, db::CursorType::Static, db::LockType::ReadOnly, {usuario});
    if (rs.Eof())
        return QString();
    const QString perfil = texto(rs.value(1));
    return perfil.isEmpty() ? texto(rs.value(0)) : perfil;
}

// True when the user is one of the four supervisors of the current machine and product. Case is
// ignored, but only the column values are trimmed here, so the user name must arrive trimmed, as
// ChecaUsuario passes it.
bool esSupervisor(db::Conexion& c, const QString& usuario)
{
    const EstadoGlobal& g = Globales();
    db::Recordset rs;
    rs.Open(QStringLiteral("Select PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMSUPV4 from PXM where PXMMAQUI = ? and PXMPRODU = ?"), c,
            db::CursorType::Static, db::LockType::ReadOnly, {g.MaquinaActual, g.ProductoActual});
    if (rs.Eof())
        return false;
    for (int i = 0; i < 4; ++i)
        if (vb::UCase(vb::Trim(texto(rs.value(i)))) == vb::UCase(usuario))
            return true;
    return false;
}

// Moves `rs` to row N = nReg; false when it is not there.
bool buscaFila(db::Recordset& rs, qint32 nReg)
{
    // The search starts at the first row, so the result does not depend on where the recordset
    // stood before.
    rs.Find(QStringLiteral("N = ") + vb::CStr(nReg), 0, db::SearchDirection::Forward, db::adbookmark::First);
    return !rs.Eof();
}

QRect rectTwips(int left, int top, int width, int height)
{
    return QRect(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width), vb::TwipsToPixels(height));
}

} // namespace

// Takes the colour marks out of the text and records where each colour begins in the text without
// marks. For "ab<RGB(255,0,0)>cd" the first piece "ab" is copied, a red span is noted at position
// 2, and "cd" follows, giving "abcd". A span has no end of its own; Form_Load lets it run until
// the next one.
AlarmaColoreada ColoresAlarma(const QString& alarma)
{
    static const QRegularExpression marca(QStringLiteral("<RGB\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)>"),
                                          QRegularExpression::CaseInsensitiveOption);
    AlarmaColoreada out;
    qsizetype desde = 0;
    for (auto it = marca.globalMatch(alarma); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.texto += alarma.mid(desde, m.capturedStart() - desde);
        // Channel values above 255 are held at 255, so 300 reads as 255.
        const auto canal = [&m](int i) { return std::clamp(static_cast<int>(vb::Val(m.captured(i))), 0, 255); };
        out.tramos.append({out.texto.size(), QColor(canal(1), canal(2), canal(3))});
        desde = m.capturedEnd();
    }
    // The rest after the last mark, or the whole text when there is no mark.
    out.texto += alarma.mid(desde);
    return out;
}

// Checks the password first and the rights second, and shows a different message for an inactive
// user, a wrong password and missing rights. A database error is reported and counts as a refusal.
bool ChecaUsuario(const QString& clave, const QString& contra)
{
    const QString usuario = vb::Trim(clave);
    try {
        db::Conexion c = Globales().ConConfig;
        switch (VerificaContraFirma(c, usuario, contra)) {
        case ContraFirma::Inactivo:
            return rechaza(19);
        case ContraFirma::Incorrecta:
            return rechaza(18);
        case ContraFirma::Valida:
            break;
        }
        // The right is a "1" in the 13th character of the rights text; a shorter text gives no
        // right. The supervisor query runs only when that character does not grant it.
        if (vb::Mid(poderEfectivo(c, usuario), 13, 1) == QLatin1String("1") || esSupervisor(c, usuario))
            return true;
        return rechaza(17);
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("Bitacora. ChecaUsuario."), infoDe(e));
        return false;
    }
}

// Returns 0 when typing is allowed and a non-zero number otherwise. Capturar is needed in every
// case; changing a note that is already saved needs Modificar as well.
int RechazoTeclaBitacora(const DerechosUsuarioT& derechos, bool guardadoVacio)
{
    if (!derechos.tiene(Derecho::Capturar))
        return 69;
    return derechos.tiene(Derecho::Modificar) || guardadoVacio ? 0 : 70;
}

// Unlike typing, deleting does not ask for Capturar: with nothing saved yet it is allowed to
// anyone, otherwise it needs Modificar.
int RechazoSupresionBitacora(const DerechosUsuarioT& derechos, bool guardadoVacio)
{
    return guardadoVacio || derechos.tiene(Derecho::Modificar) ? 0 : 70;
}

bool GuardaBitacoraPrincipal(db::Recordset& rs, qint32 n, const QString& texto)
{
    try {
        // A row that is not there gives false without a message; only database errors are
        // reported.
        if (!buscaFila(rs, n))
            return false;
        // The saved text is read again from the row just found, so the edit is applied to what the
        // row holds now.
        const QString guardado = TextoDeBitacora(rs.value(QStringLiteral("BITACORA")));
        rs.setValue(QStringLiteral("BITACORA"), ValorBitacora(TextoBitacoraEditado(guardado, texto)));
        rs.Update();
        return true;
    } catch (const db::DbException& e) {
        // A note that could not be written is said, not lost in silence.
        ReportError(QStringLiteral("VLTRMain. txtBitacora_LostFocus."), infoDe(e));
        return false;
    }
}

// Lets the formulas check a signature with the same password test as ChecaUsuario, but without its
// rights check or its messages. The connection is looked up at each call, not when the hook is
// installed.
void InstalaFirmaFormulas()
{
    FormulaSecurityHooks().FirmaValida = [](const QString& clave, const QString& contra) {
        return VerificaContraFirma(Globales().ConConfig, clave, contra) == ContraFirma::Valida;
    };
}

// Writes the note of one column, and its signature when firma is set, into the row's BITACORA text
// in a single update. The new text is built from the stored one, because the same field holds the
// notes of several columns.
bool GrabaAlarmaOK(db::Recordset& rs, qint32 nReg, const QString& columna, const QString& nota, bool firma,
                   const QString& usuario)
{
    try {
        if (!buscaFila(rs, nReg))
            return false;
        QString t = TextoDeBitacora(rs.value(QStringLiteral("BITACORA")));
        // A note that counts as empty for ValorBitacora does not replace the column's stored note.
        if (!ValorBitacora(nota).isNull())
            t = ReemplazaNotaColumna(t, columna, nota);
        // The signature is added after the note has been replaced, so it goes onto the new text.
        if (firma)
            t = AgregaFirma(t, columna, usuario, FecLang(vb::FromDate(vb::Now())));
        rs.setValue(QStringLiteral("BITACORA"), ValorBitacora(t));
        rs.Update();
        return true;
    } catch (const db::DbException& e) {
        // A closed recordset gives false without a message.
        if (e.number() != db::err::ObjectClosed)
            ReportError(QStringLiteral("Bitacora. GrabaAlarmaOK%."), infoDe(e));
        return false;
    }
}

Bitacora::Bitacora(QWidget* parent)
    : QDialog(parent)
    , txtLog(new QPlainTextEdit(this))
    , txtClave(new QLineEdit(this))
    , txtContra(new QLineEdit(this))
    , Text1(new QPlainTextEdit(this))
    , rtbAlarm(new QTextEdit(this))
    , lblClave(new QLabel(this))
    , lblNota(new QLabel(this))
    , lblAyuda(new QLabel(this))
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Text1->setReadOnly(true);
    rtbAlarm->setReadOnly(true);
    rtbAlarm->setAcceptRichText(false);
    txtClave->setMaxLength(8);
    txtContra->setMaxLength(12);
    txtContra->setEchoMode(QLineEdit::Password);
    // The right button opens the document named in the note, so the usual context menu is turned
    // off.
    txtLog->setContextMenuPolicy(Qt::NoContextMenu);
    // The text box receives its mouse events through the viewport, so the filter has to sit there
    // and not on txtLog itself.
    txtLog->viewport()->installEventFilter(this);
    txtContra->installEventFilter(this);
    QFont negrita = lblNota->font();
    negrita.setBold(true);
    lblNota->setFont(negrita);
    QFont menor = lblAyuda->font();
    menor.setPointSizeF(menor.pointSizeF() * 0.85);
    lblAyuda->setFont(menor);
    connect(txtLog, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtLog->toPlainText();
        // setPlainText raises textChanged again, but the text then has exactly 998 characters, so
        // the second call does nothing. It also puts the cursor at the start, hence the move to
        // the end.
        if (t.size() > kLargoNota) {
            txtLog->setPlainText(t.left(kLargoNota));
            txtLog->moveCursor(QTextCursor::End);
        }
    });
    setTabOrder(txtLog, txtClave);
    setTabOrder(txtClave, txtContra);
}

QString Bitacora::Columna() const
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    // Index 0 is not accepted as a characteristic; an index out of range gives an empty column
    // name.
    return ColAbs >= 1 && ColAbs < c.size() ? vb::Trim(c[ColAbs].ClaveCar) : QString();
}

// Places the controls in twips for two layouts: the note alone, or the note below the message and
// alarm boxes.
void Bitacora::coloca()
{
    const int base = SoloBitacora ? 60 : 3780;
    if (!SoloBitacora) {
        Text1->setGeometry(rectTwips(120, 60, kAncho - 240, 840));
        rtbAlarm->setGeometry(rectTwips(120, 960, kAncho - 240, 2760));
    }
    lblNota->setGeometry(rectTwips(120, base, 3000, 240));
    lblAyuda->setGeometry(rectTwips(2760, base + 30, kAncho - 2880, 240));
    const int nota = SoloBitacora ? 300 : 4020;
    const int alto = SoloBitacora ? 1440 : 1800;
    txtLog->setGeometry(rectTwips(120, nota, kAncho - 240, alto));
    const int cajas = SoloBitacora ? 1860 : 5940;
    lblClave->setGeometry(rectTwips(120, cajas + 45, 2520, 240));
    txtClave->setGeometry(rectTwips(2760, cajas, 1500, 315));
    txtContra->setGeometry(rectTwips(4380, cajas, 1500, 315));
    // The same condition that shows the signature boxes in Form_Load; the window grows by 390
    // twips to make room for them.
    const bool firma = NeedsPass || FirmaAlEscribir;
    const int altoVentana = SoloBitacora ? (firma ? 2640 : 2250) : (firma ? 6780 : 6390);
    // The heights are those of the whole window, while setFixedSize takes the client area: 6780
    // less 405 leaves 6375 twips, enough for the signature boxes, which end at 5940 + 315 = 6255.
    setFixedSize(vb::TwipsToPixels(kAncho), vb::TwipsToPixels(altoVentana - kMarcoAlto));
}

void Bitacora::Form_Load()
{
    // Keeps showEvent from loading again, which would overwrite a note being typed if the window
    // were hidden and shown once more.
    cargado_ = true;
    setWindowTitle(Titulo);
    lblClave->setText(LangText(12, 45));
    lblNota->setText(LangText(20, 45));
    lblAyuda->setText(LangText(25, 45));
    lblClave->setVisible(NeedsPass || FirmaAlEscribir);
    txtClave->setVisible(NeedsPass || FirmaAlEscribir);
    txtContra->setVisible(NeedsPass || FirmaAlEscribir);
    Text1->setVisible(!SoloBitacora);
    rtbAlarm->setVisible(!SoloBitacora);
    if (!SoloBitacora) {
        Text1->setPlainText(Mensaje);
        const AlarmaColoreada a = ColoresAlarma(Alarma);
        rtbAlarm->setPlainText(a.texto);
        QTextCursor cur(rtbAlarm->document());
        for (const TramoColor& t : a.tramos) {
            cur.setPosition(static_cast<int>(t.inicio));
            // Each span is coloured to the end of the document and the next one paints over its
            // tail, so a colour lasts until the following mark.
            cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setForeground(t.color);
            cur.mergeCharFormat(f);
        }
        rtbAlarm->moveCursor(QTextCursor::Start);
    }
    coloca();
    // Stays empty when the recordset is closed or the row is missing, and the window then opens
    // with a blank note.
    QString guardado;
    try {
        if (BDataProc.isOpen() && buscaFila(BDataProc, nReg))
            guardado = TextoDeBitacora(BDataProc.value(QStringLiteral("BITACORA")));
    } catch (const db::DbException& e) {
        if (e.number() != db::err::ObjectClosed)
            ReportError(windowTitle() + QStringLiteral(". FirmadoPor$."), infoDe(e));
    }
    const QString col = Columna();
    txtLog->setPlainText(TextoBitacoraColumna(guardado, col));
    // As the box holds it, so that line breaks compare alike at the close.
    notaCargada_ = txtLog->toPlainText();
    // The signer already stored decides at the close whether an unchanged note still needs a
    // signature.
    firmante_ = FirmadoPor(guardado, col);
    txtClave->setText(firmante_);
    // In this format the note is for reading only; with the three flags cleared, the close asks
    // for neither text nor signature.
    if (Globales().TipoFormato == QLatin1String("U")) {
        txtLog->setEnabled(false);
        txtClave->setEnabled(false);
        NeedsLog = false;
        NeedsPass = false;
        FirmaAlEscribir = false;
    }
    txtLog->setFocus();
}

// Returns true when the window may close. The required note is checked first, then the signature,
// and only then is anything written, so a refusal leaves the row untouched.
bool Bitacora::Form_QueryUnload()
{
    const QString nota = txtLog->toPlainText();
    if (NeedsLog) {
        QString t = nota;
        // Line breaks and outer spaces do not count towards the minimum of three characters: "ab"
        // followed by a break is refused.
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        if (vb::Trim(t).size() < 3) {
            ui::MsgBox(LangText(21, 45), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
    }
    const bool cambia = nota != notaCargada_;
    // FirmaAlEscribir asks for a signature only when the note changed, whereas NeedsPass also asks
    // when the unchanged note has no signer yet.
    if (NeedsPass || (FirmaAlEscribir && cambia)) {
        if (cambia || firmante_.isEmpty()) {
            // A refused signature keeps the window open with the typed note still in the box.
            if (!ChecaUsuario(txtClave->text(), txtContra->text()))
                return false;
            GrabaAlarmaOK(BDataProc, nReg, Columna(), nota, true, txtClave->text());
        }
    } else if (cambia) {
        GrabaAlarmaOK(BDataProc, nReg, Columna(), nota, false, QString());
    }
    return true;
}

void Bitacora::txtContra_KeyPress(int tecla)
{
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        close();
}

void Bitacora::txtLog_MouseDown(Qt::MouseButton boton)
{
    if (boton != Qt::RightButton)
        return;
    const QString palabra = PalabraDocumento(txtLog->toPlainText(), txtLog->textCursor().position());
    // Only a word containing a dot is taken as a document name; a right click on another word does
    // nothing here.
    if (palabra.contains(QLatin1Char('.')))
        ViewDocumento(RutaDocumento(palabra));
}

void Bitacora::showEvent(QShowEvent* e)
{
    if (!cargado_)
        Form_Load();
    QDialog::showEvent(e);
}

void Bitacora::closeEvent(QCloseEvent* e)
{
    // The event is ignored first, so a refused close leaves the window open; an allowed one ends
    // through done, which gives the dialog the result Accepted.
    e->ignore();
    if (Form_QueryUnload())
        done(QDialog::Accepted);
}

void Bitacora::reject()
{
    // Escape is the close box from the keyboard: the same close request,
    // so a required note or signature still keeps the window open.
    if (Form_QueryUnload())
        done(QDialog::Accepted);
}

bool Bitacora::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtLog->viewport() && e->type() == QEvent::MouseButtonPress)
        txtLog_MouseDown(static_cast<QMouseEvent*>(e)->button());
    if (o == txtContra && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            txtContra_KeyPress(k);
            // The key is consumed here, so Enter does not travel on to the dialog after the close
            // request. The mouse press above is passed on as usual.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace vt
