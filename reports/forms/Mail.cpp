#include "reports/forms/Mail.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vt {

namespace {

// The window's frame in twips: its outer size less the client area.
constexpr double kMarcoAncho = 120;
constexpr double kMarcoAlto = 405;
constexpr double kAnchoMinimo = 6570;
constexpr double kAltoMinimo = 4875;

QString texto(int item, const QString& diseno = QString())
{
    return forms::Caption(item, SeccionCorreo, diseno);
}

QRect pixeles(const QRectF& t)
{
    return QRect(forms::Px(t.left()), forms::Px(t.top()), forms::Px(t.width()), forms::Px(t.height()));
}

} // namespace

DisenoMail CalculaDisenoMail(double W, double H)
{
    W = std::max(W, kAnchoMinimo);
    H = std::max(H, kAltoMinimo);
    DisenoMail d;
    const double izquierda = 1080;
    for (int i = 0; i < 4; ++i)
        d.Label1[size_t(i)] = QRectF(120, 150 + i * 360, 900, 255);
    d.cboPara = QRectF(izquierda, 120, W - 1320, 315);
    d.cboCC = QRectF(izquierda, 480, W - 1330, 315);
    d.txtAsunto = QRectF(izquierda, 840, W - 1330, 315);
    d.txtAdjunto = QRectF(izquierda, 1200, W - 1330, 315);
    d.Label1[4] = QRectF(120, 1590, 1800, 255);
    d.txtMensaje = QRectF(120, 1860, W - 495, H - 3300);
    const double anchoBoton = 1215;
    const double izquierdaBoton = (W - kMarcoAncho - anchoBoton) / 2;
    d.cmdEnviar = QRectF(izquierdaBoton, H - 1170, anchoBoton, 375);
    d.cboMetodo = QRectF(120, H - 1140, std::min(1800.0, izquierdaBoton - 240), 315);
    d.lblSMTP = QRectF(izquierdaBoton + 2340, H - 1005, 1200, 255);
    return d;
}

Mail::Mail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Mail"));
    setMinimumSize(forms::Px(kAnchoMinimo - kMarcoAncho), forms::Px(kAltoMinimo - kMarcoAlto));
    resize(forms::Px(8400 - kMarcoAncho), forms::Px(6600 - kMarcoAlto));
    for (size_t i = 0; i < Label1.size(); ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    const auto combo = [this](const char* nombre) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nombre));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::InsertAlphabetically);
        return c;
    };
    cboPara = combo("cboPara");
    cboCC = combo("cboCC");
    txtAsunto = new QLineEdit(this);
    txtAsunto->setObjectName(QStringLiteral("txtAsunto"));
    txtAdjunto = new QLineEdit(this);
    txtAdjunto->setObjectName(QStringLiteral("txtAdjunto"));
    txtMensaje = new QPlainTextEdit(this);
    txtMensaje->setObjectName(QStringLiteral("txtMensaje"));
    cboMetodo = new QComboBox(this);
    cboMetodo->setObjectName(QStringLiteral("cboMetodo"));
    cmdEnviar = new QPushButton(this);
    cmdEnviar->setObjectName(QStringLiteral("cmdEnviar"));
    lblSMTP = new QLabel(this);
    lblSMTP->setObjectName(QStringLiteral("lblSMTP"));
    lblSMTP->setVisible(false);
    lblSMTP->installEventFilter(this);
    txtSMTP = new QLineEdit(this);
    txtSMTP->setObjectName(QStringLiteral("txtSMTP"));
    txtSMTP->setVisible(false);
    connect(cmdEnviar, &QPushButton::clicked, this, &Mail::cmdEnviar_Click);
}

void Mail::showEvent(QShowEvent* e)
{
    Form_Load();
    Form_Resize();
    QDialog::showEvent(e);
    Form_Activate();
}

void Mail::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

bool Mail::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblSMTP && e->type() == QEvent::MouseButtonDblClick) {
        lblSMTP_DblClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Mail::Form_Load()
{
    setWindowTitle(texto(0, QStringLiteral("Enviar Correo")));
    static const char* const diseno[] = {"Para:", "CC:", "Asunto:", "Adjunto:", "Mensaje:"};
    for (int i = 0; i < 5; ++i)
        Label1[size_t(i)]->setText(texto(i + 1, QLatin1String(diseno[i])));
    cmdEnviar->setText(texto(6, QStringLiteral("Enviar")));
    lblSMTP->setToolTip(texto(textos_correo::AyudaSmtp));
    lblSMTP->setVisible(false);
    txtSMTP->clear();
    cmdEnviar->setEnabled(true);
    txtAsunto->setText(QStringLiteral("Veltrano"));
    txtMensaje->clear();
    txtAdjunto->clear();
    cboMetodo->clear();
    if (Modo != QLatin1String("AUTO")) {
        cboPara->clear();
        cboCC->clear();
        const EstadoGlobal& g = Globales();
        if (g.ConConfig.isOpen()) {
            try {
                db::Recordset rs;
                rs.Open(QStringLiteral("Select * from USU where UsuEMail <> ''"), g.ConConfig, db::CursorType::Static,
                        db::LockType::ReadOnly);
                for (; !rs.Eof(); rs.MoveNext()) {
                    const QString correo = vb::Trim(rs.value(QStringLiteral("USUEMAIL")).toString());
                    if (correo.isEmpty())
                        continue;
                    cboPara->addItem(correo);
                    cboCC->addItem(correo);
                }
            } catch (const db::DbException& e) {
                ReportError(objectName() + QStringLiteral(". Form_Load."), ToErrorInfo(e));
            }
        }
        cboPara->model()->sort(0);
        cboCC->model()->sort(0);
    }
    cboPara->setEditText(Para);
    cboCC->setEditText(Copia);
    const CorreoCargado c = CargaCorreo(CorreoAuto{Modo, Para, Copia, Adjuntar, Content, Param1, Param2, Param3});
    ruta_ = c.Ruta;
    if (!c.Existe) {
        ui::MsgBox(c.Ruta + QStringLiteral(" Not Found"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    txtAsunto->setText(c.Asunto);
    txtMensaje->setPlainText(QString(c.Mensaje).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cboMetodo->addItem(QStringLiteral("SMTP"));
    cboMetodo->setCurrentIndex(c.Metodo.isEmpty() ? -1 : 0);
    txtAdjunto->setText(Adjuntar);
}

void Mail::Form_Activate()
{
    if (Modo != QLatin1String("AUTO"))
        return;
    // Unattended: what the template gives goes at once, through the outbox,
    // and the window closes without waiting for the server.
    QTimer::singleShot(0, this, [this] {
        EnviaCorreoAuto(CorreoAuto{Modo, Para, Copia, Adjuntar, Content, Param1, Param2, Param3});
        close();
    });
}

void Mail::Form_Resize()
{
    const DisenoMail d = CalculaDisenoMail(forms::Twips(width()) + kMarcoAncho, forms::Twips(height()) + kMarcoAlto);
    for (size_t i = 0; i < Label1.size(); ++i)
        Label1[i]->setGeometry(pixeles(d.Label1[i]));
    cboPara->setGeometry(pixeles(d.cboPara));
    cboCC->setGeometry(pixeles(d.cboCC));
    txtAsunto->setGeometry(pixeles(d.txtAsunto));
    txtAdjunto->setGeometry(pixeles(d.txtAdjunto));
    txtMensaje->setGeometry(pixeles(d.txtMensaje));
    cboMetodo->setGeometry(pixeles(d.cboMetodo));
    cmdEnviar->setGeometry(pixeles(d.cmdEnviar));
    lblSMTP->setGeometry(pixeles(d.lblSMTP));
}

void Mail::cmdEnviar_Click()
{
    if (enviando_)
        return;
    if (vb::Trim(cboPara->currentText()).isEmpty()) {
        ui::MsgBox(texto(textos_correo::SinPara), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (cboMetodo->currentText() != QLatin1String("SMTP")) {
        ui::MsgBox(texto(textos_correo::SinMetodo), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    SendSMTPMail(txtAsunto->text(), txtAdjunto->text(), cboPara->currentText(), cboCC->currentText(),
                 txtMensaje->toPlainText());
}

void Mail::SendSMTPMail(const QString& asunto, const QString& adjunto, const QString& para, const QString& copia,
                        const QString& cuerpo)
{
    const EnvioCorreo e = PreparaEnvio(ruta_, asunto, adjunto, para, copia, cuerpo, vb::ClockNow());
    for (const QString& a : e.avisos)
        ui::MsgBox(a, ui::Buttons::Ok, ui::Icon::Critical);
    const QString error = e.error.isEmpty() ? e.errorServidor : e.error;
    if (!error.isEmpty()) {
        ui::MsgBox(QStringLiteral("SMTP\n") + texto(textos_correo::NoEnviado) + QLatin1Char(' ') + e.asunto + QLatin1Char('\n')
                       + error,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    lblSMTP->setText(QStringLiteral("0%"));
    lblSMTP->setVisible(true);
    txtSMTP->clear();
    enviando_ = true;
    cmdEnviar->setEnabled(false);
    // The mails waiting in the outbox go first; then this one, on its own
    // connection, so that the window hears the server's answer to it.
    const QPointer<Mail> self(this);
    BuzonCorreo().flush([self, e] {
        if (!self)
            return;
        delete self->sesion_;
        self->sesion_ = new mail::SmtpSession(e.servidor, self);
        connect(self->sesion_, &mail::SmtpSession::progress, self,
                [self](int p) { self->lblSMTP->setText(vb::CStr(qint64(p)) + QLatin1Char('%')); });
        connect(self->sesion_, &mail::SmtpSession::finished, self,
                [self, asunto = e.asunto](const mail::SmtpResult& r) { self->Enviado(asunto, r); });
        self->sesion_->send(e.mensaje.sender, e.mensaje.recipients, e.mensaje.data);
    });
}

void Mail::Enviado(const QString& asunto, const mail::SmtpResult& r)
{
    enviando_ = false;
    cmdEnviar->setEnabled(true);
    txtSMTP->setText(r.reply.isEmpty() ? r.error : r.reply);
    txtSMTP->setCursorPosition(int(txtSMTP->text().size()));
    if (sesion_) {
        sesion_->close();
        sesion_->deleteLater();
        sesion_ = nullptr;
    }
    // The server's acceptance, not a progress figure, says it was sent;
    // what was typed stays in the window either way.
    if (!r.accepted()) {
        ui::MsgBox(TextoFalloEnvio(asunto, r), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    lblSMTP->setText(QStringLiteral("100%"));
    QString m = QStringLiteral("\n") + texto(textos_correo::Enviado);
    if (!r.refusedRecipients.isEmpty())
        m += QStringLiteral("\n\n") + texto(textos_correo::Rechazados) + QLatin1Char('\n') + r.refusedRecipients.join(QLatin1Char('\n'));
    ui::MsgBox(m, ui::Buttons::Ok, r.refusedRecipients.isEmpty() ? ui::Icon::Information : ui::Icon::Exclamation);
}

void Mail::lblSMTP_DblClick()
{
    MensajeTemporal(txtSMTP->text(), ui::Icon::Information, 0);
}

} // namespace vt
