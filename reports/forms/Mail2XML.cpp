#include "reports/forms/Mail2XML.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "reports/ClaveCorreo.h"
#include "reports/Correo.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kSeccion = 84;

QString texto(int item, const char* diseno)
{
    return forms::Caption(item, kSeccion, QString::fromUtf8(diseno));
}

QLineEdit* caja(QWidget* padre, const char* nombre, int limite)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QLatin1String(nombre));
    c->setMaxLength(limite);
    return c;
}

// The body as the file keeps it: lines joined by CR LF, each one ended.
QString comoArchivo(const QString& cuerpo)
{
    QString s = cuerpo;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

Mail2XML::Mail2XML(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Mail2XML"));
    auto* lay = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    lay->addWidget(SSTab1, 1);
    for (int i = 0; i < 3; ++i) {
        auto* pagina = new QWidget(SSTab1);
        auto* f = new QFormLayout(pagina);
        txtSubject[size_t(i)] = caja(pagina, "txtSubject", 120);
        txtSubject[size_t(i)]->setObjectName(QStringLiteral("txtSubject_%1").arg(i));
        txtMensaje[size_t(i)] = new QPlainTextEdit(pagina);
        txtMensaje[size_t(i)]->setObjectName(QStringLiteral("txtMensaje_%1").arg(i));
        lblPlantilla[size_t(2 * i)] = new QLabel(pagina);
        lblPlantilla[size_t(2 * i + 1)] = new QLabel(pagina);
        f->addRow(lblPlantilla[size_t(2 * i)], txtSubject[size_t(i)]);
        f->addRow(lblPlantilla[size_t(2 * i + 1)], txtMensaje[size_t(i)]);
        SSTab1->addTab(pagina, QString());
    }
    auto* smtp = new QGroupBox(this);
    auto* g = new QGridLayout(smtp);
    g->setColumnStretch(1, 1);
    optSMTP = new QRadioButton(QStringLiteral("SMTP"), smtp);
    optSMTP->setObjectName(QStringLiteral("optSMTP"));
    optSMTP->setChecked(true);
    txtHost = caja(smtp, "txtHost", 120);
    txtPort = caja(smtp, "txtPort", 6);
    txtAuthMethod = caja(smtp, "txtAuthMethod", 60);
    txtUserName = caja(smtp, "txtUserName", 120);
    txtPassword = caja(smtp, "txtPassword", 30);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtFrom = caja(smtp, "txtFrom", 120);
    const std::array<QWidget*, 6> campos = {optSMTP, txtHost, txtPort, txtAuthMethod, txtUserName, txtPassword};
    for (size_t i = 0; i < lblSmtp.size(); ++i) {
        lblSmtp[i] = new QLabel(smtp);
        g->addWidget(lblSmtp[i], int(i), 0);
        g->addWidget(campos[i], int(i), 1);
    }
    auto* lblFrom = new QLabel(smtp);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    g->addWidget(lblFrom, int(lblSmtp.size()), 0);
    g->addWidget(txtFrom, int(lblSmtp.size()), 1);
    lay->addWidget(smtp);
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdSave);
    lay->addLayout(botones);
    connect(optSMTP, &QRadioButton::clicked, this, &Mail2XML::optSMTP_Click);
    connect(cmdSave, &QPushButton::clicked, this, &Mail2XML::cmdSave_Click);
    resize(forms::Px(7200), forms::Px(7400));
}

void Mail2XML::showEvent(QShowEvent* e)
{
    Form_Load();
    // The captions just set size the label column before the first paint.
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
    QDialog::showEvent(e);
}

void Mail2XML::Form_Load()
{
    setWindowTitle(texto(0, "Mail Config"));
    SSTab1->setTabText(0, texto(1, "Reporte"));
    SSTab1->setTabText(1, texto(2, "Usuario bloqueado"));
    SSTab1->setTabText(2, texto(3, "Valor crítico"));
    for (int i = 0; i < 3; ++i) {
        lblPlantilla[size_t(2 * i)]->setText(texto(4, "Asunto:"));
        lblPlantilla[size_t(2 * i + 1)]->setText(texto(5, "Mensaje:"));
    }
    static const char* const diseno[] = {"Método:", "Servidor:", "Puerto:", "Autenticación:", "Usuario:", "Contraseña:"};
    for (size_t i = 0; i < lblSmtp.size(); ++i)
        lblSmtp[i]->setText(texto(int(6 + i), diseno[i]));
    findChild<QLabel*>(QStringLiteral("lblFrom"))->setText(texto(12, "Remitente:"));
    cmdSave->setText(forms::Caption(22, 0, QStringLiteral("Guardar")));

    // An element the file lacks leaves its box empty: a caption left in a
    // box would be saved as the value.
    ConfCorreo c;
    const QString ruta = RutaConfLee(ArchivoVTMail);
    if (QFileInfo(ruta).isFile())
        LeeArchivoVTMail(ruta, &c);
    for (size_t i = 0; i < 3; ++i) {
        txtSubject[i]->setText(c.Plantillas[i].Subject);
        txtMensaje[i]->setPlainText(QString(c.Plantillas[i].Body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    optSMTP->setChecked(true);
    optSMTP_Click();
    txtHost->setText(c.SmtpHost);
    txtPort->setText(c.SmtpPort);
    txtAuthMethod->setText(c.SmtpAuthMethod);
    txtUserName->setText(c.SmtpUserName);
    txtFrom->setText(c.From);
    claveGuardada_.clear();
    claveIlegible_ = false;
    QString error;
    const std::optional<QString> clave = DesprotegeClaveCorreo(Globales().RutaConf, c.SmtpPassword, &error);
    txtPassword->setText(clave.value_or(QString()));
    txtPassword->setModified(false);
    if (!clave) {
        claveGuardada_ = c.SmtpPassword;
        claveIlegible_ = true;
        ui::MsgBox(LangText(textos_correo::SinClave, SeccionCorreo) + QLatin1Char('\n') + error, ui::Buttons::Ok,
                   ui::Icon::Exclamation);
    }
}

void Mail2XML::optSMTP_Click()
{
    for (QLineEdit* c : {txtHost, txtPort, txtAuthMethod, txtUserName, txtPassword, txtFrom})
        c->setEnabled(optSMTP->isChecked());
}

DatosVTMail Mail2XML::Datos() const
{
    DatosVTMail d;
    for (size_t i = 0; i < 3; ++i) {
        d.Subject[i] = txtSubject[i]->text();
        d.Mensaje[i] = comoArchivo(txtMensaje[i]->toPlainText());
    }
    d.SMTP = optSMTP->isChecked();
    d.Host = txtHost->text();
    d.Port = txtPort->text();
    d.AuthMethod = txtAuthMethod->text();
    d.UserName = txtUserName->text();
    d.Password = txtPassword->text();
    d.From = txtFrom->text();
    return d;
}

void Mail2XML::cmdSave_Click()
{
    const int opcion = DialConf::Pregunta();
    DatosVTMail d = Datos();
    if (claveIlegible_ && !txtPassword->isModified()) {
        d.Password = claveGuardada_;
    } else {
        QString error;
        const std::optional<QString> protegida = ProtegeClaveCorreo(Globales().RutaConf, d.Password, &error);
        if (!protegida) {
            ui::MsgBox(texto(13, "La contraseña no se pudo proteger; no se guardó nada.") + QLatin1Char('\n') + error,
                       ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        d.Password = *protegida;
    }
    const bool escrito = GuardaConfiguracion(
        ArchivoVTMail, opcion, [&d](const QString& ruta) { return Guardar(ruta, d); },
        objectName() + QStringLiteral(". cmdSave_Click."));
    // A failed write keeps the window and what was typed.
    if (escrito)
        accept();
}

} // namespace vt
