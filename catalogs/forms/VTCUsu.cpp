#include "catalogs/forms/VTCUsu.h"

#include "catalogs/NivelesVTC.h"
#include "catalogs/PasosCatalogo.h"
#include "catalogs/forms/VTC.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/ConexionBD.h"
#include "core/security/Contrasenas.h"
#include "core/security/SeguridadInstalacion.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

namespace {

QString Con(const QString& texto, int n)
{
    return texto + QStringLiteral(" (") + NumberText(n) + u')';
}

// A box made read-only shows on the light yellow of locked entries.
void Bloquea(QWidget* w, bool on)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? AmarilloVTC() : QPalette().color(QPalette::Base));
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(on);
    else
        w->setEnabled(!on);
}

} // namespace

VTCUsu::VTCUsu(VTC* vtc) : QDialog(vtc), vtc_(vtc)
{
    setObjectName(QStringLiteral("VTCUsu"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    auto* datos = new QGridLayout();
    raiz->addLayout(datos);
    for (int i = 0; i < int(Label1.size()); ++i)
        Label1[size_t(i)] = new QLabel(this);
    Label1[5]->hide();
    lblClave = new QLabel(this);
    lblClave->setObjectName(QStringLiteral("lblClave"));
    txtDescr = new QLineEdit(this);
    txtProfi = new QLineEdit(this);
    txtEmail = new QLineEdit(this);
    txtEmail->setMaxLength(50);
    cboStatus = new QComboBox(this);
    datos->addWidget(Label1[0], 0, 0);
    datos->addWidget(lblClave, 0, 1);
    datos->addWidget(Label1[1], 1, 0);
    datos->addWidget(txtDescr, 1, 1);
    datos->addWidget(Label1[7], 2, 0);
    datos->addWidget(txtProfi, 2, 1);
    datos->addWidget(Label1[8], 3, 0);
    datos->addWidget(txtEmail, 3, 1);
    datos->addWidget(Label1[6], 4, 0);
    datos->addWidget(cboStatus, 4, 1);
    chkContraReset = new QCheckBox(this);
    datos->addWidget(chkContraReset, 5, 1);

    auto* marcos = new QHBoxLayout();
    raiz->addLayout(marcos);
    for (int i = 0; i < 3; ++i)
        Frame1[size_t(i)] = new QGroupBox(this);
    auto* graficas = new QGridLayout(Frame1[0]);
    Check0 = new QCheckBox(QStringLiteral("All"), Frame1[0]);
    graficas->addWidget(Check0, 0, 0);
    for (int i = 0; i < CajasGraficas; ++i) {
        Check1[size_t(i)] = new QCheckBox(Frame1[0]);
        graficas->addWidget(Check1[size_t(i)], 1 + i % 15, i / 15);
    }
    for (int i = 0; i < CajasReportes; ++i) {
        CheckR[size_t(i)] = new QCheckBox(Frame1[0]);
        graficas->addWidget(CheckR[size_t(i)], 1 + i, 2);
    }
    auto* derechos = new QVBoxLayout(Frame1[1]);
    for (int i = 0; i < CajasDerechos; ++i) {
        Check2[size_t(i)] = new QCheckBox(Frame1[1]);
        derechos->addWidget(Check2[size_t(i)]);
        // Rights 7 and 15 to 18 have no meaning yet: kept, never shown.
        if (i == 6 || i >= 14)
            Check2[size_t(i)]->hide();
    }
    derechos->addStretch();
    auto* columnas = new QGridLayout(Frame1[2]);
    txtTWMod = new QLineEdit(Frame1[2]);
    txtTWMod->setMaxLength(3);
    txtRColI = new QLineEdit(Frame1[2]);
    txtRColI->setMaxLength(4);
    txtRColF = new QLineEdit(Frame1[2]);
    txtRColF->setMaxLength(4);
    columnas->addWidget(Label1[3], 0, 0);
    columnas->addWidget(txtRColI, 0, 1);
    columnas->addWidget(Label1[4], 1, 0);
    columnas->addWidget(txtRColF, 1, 1);
    columnas->addWidget(Label1[2], 2, 0);
    columnas->addWidget(txtTWMod, 2, 1);
    columnas->setRowStretch(3, 1);
    marcos->addWidget(Frame1[0], 3);
    marcos->addWidget(Frame1[1], 2);
    marcos->addWidget(Frame1[2], 1);

    auto* botones = new QHBoxLayout();
    raiz->addLayout(botones);
    cmdContraInicial = new QPushButton(this);
    cmdAceptar = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    botones->addWidget(cmdContraInicial);
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancel);
    cmdAceptar->setDefault(true);

    connect(Check0, &QCheckBox::clicked, this, [this] { Check0_Click(); });
    connect(Check2[4], &QCheckBox::toggled, this, [this] { Check2_Click(4); });
    connect(txtProfi, &QLineEdit::textChanged, this, [this] { txtProfi_Change(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdContraInicial, &QPushButton::clicked, this, [this] { cmdContraInicial_Click(); });
    for (QLineEdit* e : {txtDescr, txtProfi, txtEmail, txtTWMod, txtRColI, txtRColF})
        e->installEventFilter(this);
    Form_Load();
}

void VTCUsu::Form_Load()
{
    const EstadoGlobal& g = Globales();
    setWindowTitle(LangText(14, 44));
    Label1[0]->setText(LangText(8, 44));
    Label1[1]->setText(Con(LangText(9, 44), g.AnchoDescUsu));
    Label1[7]->setText(Con(LangText(85, 44), g.AnchoClaveUsu));
    Label1[8]->setText(LangText(12, 44) + QStringLiteral(" (50)"));
    Label1[6]->setText(LangText(21, 42));
    chkContraReset->setText(LangText(15, 44));
    Frame1[0]->setTitle(LangText(0, 41));
    Frame1[1]->setTitle(LangText(0, 42));
    Frame1[2]->setTitle(LangText(16, 44));
    Label1[3]->setText(LangText(17, 44));
    Label1[4]->setText(LangText(18, 44));
    Label1[2]->setText(LangText(105, 44));
    cmdAceptar->setText(LangText(0, 2));
    cmdCancel->setText(LangText(4, 2));
    cmdContraInicial->setText(LangText(100, 44));
    cmdContraInicial->setEnabled(g.DerechosUsuario.tiene(Derecho::Seguridad));
    txtDescr->setMaxLength(g.AnchoDescUsu);
    txtProfi->setMaxLength(g.AnchoClaveUsu);
    for (int i = 0; i < CajasGraficas; ++i)
        Check1[size_t(i)]->setText(LangText(1 + i, 41));
    for (int i = 0; i < CajasReportes; ++i)
        CheckR[size_t(i)]->setText(LangText(31 + i, 41));
    for (int i = 0; i < CajasDerechos; ++i)
        Check2[size_t(i)]->setText(LangText(1 + i, 42));
    cboStatus->clear();
    for (int i = 22; i <= 24; ++i)
        cboStatus->addItem(LangText(i, 42));
}

bool VTCUsu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, static_cast<QWidget*>(watched), [] { SeleccionaTexto(); });
    return QDialog::eventFilter(watched, event);
}

void VTCUsu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void VTCUsu::Form_Activate()
{
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaConfig, con, true))
        return;
    const QString codigo = vtc_->txtOpera->text().left(Globales().AnchoClaveUsu);
    CuentaUsuario c;
    BloqueosCuenta b;
    bool hallado = true;
    if (!EjecutaPasos(QStringLiteral("VTCUsu. Form_Activate."), {[&] { hallado = CargaCuenta(con, codigo, c, b); }}))
        return;
    if (!hallado) {
        ui::MsgBox(QStringLiteral("VTCUsu. Form_Activate.\nUSU. NoMatch.\n") + codigo, ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    Muestra(c);
    Bloquea(txtDescr, b.descr);
    Bloquea(cboStatus, b.estado);
    derecho11_ = b.derecho11;
    Check2_Click(4);
    txtProfi_Change();
}

void VTCUsu::Muestra(const CuentaUsuario& c)
{
    lblClave->setText(c.clave);
    txtDescr->setText(c.descr);
    cboStatus->setCurrentIndex(c.estado);
    txtProfi->setText(c.profi);
    txtEmail->setText(c.email);
    for (int i = 0; i < CajasGraficas; ++i)
        Check1[size_t(i)]->setChecked(c.graficas[size_t(i)]);
    for (int i = 0; i < CajasReportes; ++i)
        CheckR[size_t(i)]->setChecked(c.reportes[size_t(i)]);
    for (int i = 0; i < CajasDerechos; ++i)
        Check2[size_t(i)]->setChecked(c.derechos[size_t(i)]);
    txtTWMod->setText(c.twmod);
    txtRColI->setText(c.rcoli);
    txtRColF->setText(c.rcolf);
}

CuentaUsuario VTCUsu::Entradas() const
{
    CuentaUsuario c;
    c.clave = lblClave->text();
    c.descr = txtDescr->text();
    c.profi = txtProfi->text();
    c.email = txtEmail->text();
    c.estado = cboStatus->currentIndex();
    for (int i = 0; i < CajasGraficas; ++i)
        c.graficas[size_t(i)] = Check1[size_t(i)]->isChecked();
    for (int i = 0; i < CajasReportes; ++i)
        c.reportes[size_t(i)] = CheckR[size_t(i)]->isChecked();
    for (int i = 0; i < CajasDerechos; ++i)
        c.derechos[size_t(i)] = Check2[size_t(i)]->isChecked();
    c.twmod = txtTWMod->text();
    c.rcoli = txtRColI->text();
    c.rcolf = txtRColF->text();
    c.reinicia = chkContraReset->isChecked();
    return c;
}

void VTCUsu::Check0_Click()
{
    for (QCheckBox* b : Check1)
        b->setChecked(Check0->isChecked());
    for (QCheckBox* b : CheckR)
        b->setChecked(Check0->isChecked());
}

void VTCUsu::Check2_Click(int i)
{
    // With right 5 a user changes rows at any time: no time window applies.
    if (i == 4)
        txtTWMod->setEnabled(!Check2[4]->isChecked() && txtRColI->isEnabled());
}

void VTCUsu::txtProfi_Change()
{
    // A user with a profile takes that user's rights.
    const QString p = vb::UCase(vb::Trim(txtProfi->text()));
    const bool propios = p.isEmpty() || p == vb::UCase(vb::Trim(lblClave->text()));
    Check0->setEnabled(propios);
    for (QCheckBox* b : Check1)
        b->setEnabled(propios);
    for (QCheckBox* b : CheckR)
        b->setEnabled(propios);
    for (int i = 0; i < CajasDerechos; ++i)
        Check2[size_t(i)]->setEnabled(propios && !(i == 10 && derecho11_));
    txtRColI->setEnabled(propios);
    txtRColF->setEnabled(propios);
    txtTWMod->setEnabled(propios && !Check2[4]->isChecked());
}

void VTCUsu::cmdAceptar_Click()
{
    CuentaUsuario c = Entradas();
    db::Conexion con;
    Aceptacion a = Aceptacion::Detenida;
    // A locked row is offered for a retry; any error leaves the window
    // open with the entries, nothing written.
    const bool hecho = EjecutaPasos(QStringLiteral("VTCUsu. cmdAceptar_Click."),
                                    {[&] {
                                        a = Aceptacion::Detenida;
                                        if (OpenDBOK(Globales().CadenaConfig, con, true))
                                            a = AceptaCuenta(con, c);
                                    }},
                                    true);
    Muestra(c);
    if (!hecho || a == Aceptacion::Detenida)
        return;
    con.Close();
    vtc_->ReleeUsuarios(c.clave);
    accept();
}

void VTCUsu::cmdContraInicial_Click()
{
    const QString primera = ui::InputBox(LangText(101, 44), windowTitle(), QString(), u'*');
    if (primera.isEmpty())
        return;
    const QString segunda = ui::InputBox(LangText(102, 44), windowTitle(), QString(), u'*');
    if (segunda != primera) {
        ui::MsgBox(LangText(103, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (ValidaContra(primera) != QLatin1String("OK"))
        return;
    const EstadoGlobal& g = Globales();
    const QString fallo =
        EscribeSeguridadInstalacion(g.RutaConf, primera, LeeSeguridadInstalacion(g.RutaConf).Estricta);
    if (!fallo.isEmpty()) {
        ui::MsgBox(fallo, ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    InitSeguridadInstalacion();
    ui::MsgBox(LangText(104, 44), ui::Buttons::Ok, ui::Icon::Information);
}

} // namespace vt
