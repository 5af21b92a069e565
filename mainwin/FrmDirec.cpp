#include "mainwin/FrmDirec.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

FrmDirec::FrmDirec(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDirec"));
    setModal(true);
    setWindowTitle(Caption(0, 4, QStringLiteral("Conexión a la Base de Datos")));

    optJet = new QRadioButton(Caption(1, 4, QStringLiteral("JET 4.0")), this);
    optSqlServer = new QRadioButton(Caption(4, 4, QStringLiteral("SQL SERVER")), this);
    optMsOleDbSql = new QRadioButton(QStringLiteral("MSOLEDBSQL"), this);
    optInformix = new QRadioButton(Caption(5, 4, QStringLiteral("INFORMIX")), this);
    optSybase = new QRadioButton(QStringLiteral("SYBASE 9"), this);

    fraJet = new QGroupBox(this);
    lblConfig = new QLabel(Caption(2, 4, QStringLiteral("Configuración y Datos:")), fraJet);
    txtConfig = new QLineEdit(fraJet);
    txtConfig->setObjectName(QStringLiteral("txtConfig"));
    cmdConfig = new QPushButton(QStringLiteral("..."), fraJet);
    auto* jl = new QHBoxLayout(fraJet);
    jl->addWidget(lblConfig);
    jl->addWidget(txtConfig, 1);
    jl->addWidget(cmdConfig);

    fraServidor = new QGroupBox(this);
    lblSQLDSN = new QLabel(Caption(6, 4, QStringLiteral("Data Source:")), fraServidor);
    txtSQLDSN = new QLineEdit(fraServidor);
    lblSQLIC = new QLabel(Caption(7, 4, QStringLiteral("Initial Catalog:")), fraServidor);
    txtSQLIC = new QLineEdit(fraServidor);
    lblSQLUID = new QLabel(Caption(8, 4, QStringLiteral("User ID:")), fraServidor);
    txtSQLUID = new QLineEdit(fraServidor);
    lblSQLPWD = new QLabel(Caption(9, 4, QStringLiteral("Password:")), fraServidor);
    txtSQLPWD = new QLineEdit(fraServidor);
    txtSQLPWD->setEchoMode(QLineEdit::Password);
    const QString tip = Caption(10, 4);
    lblSQLUID->setToolTip(tip);
    txtSQLUID->setToolTip(tip);
    auto* sl = new QGridLayout(fraServidor);
    sl->addWidget(lblSQLDSN, 0, 0);
    sl->addWidget(txtSQLDSN, 0, 1);
    sl->addWidget(lblSQLIC, 1, 0);
    sl->addWidget(txtSQLIC, 1, 1);
    sl->addWidget(lblSQLUID, 2, 0);
    sl->addWidget(txtSQLUID, 2, 1);
    sl->addWidget(lblSQLPWD, 3, 0);
    sl->addWidget(txtSQLPWD, 3, 1);

    fraImagen = new QGroupBox(Caption(19, 4, QStringLiteral("Carpeta Imágenes")), this);
    txtImagen = new QLineEdit(fraImagen);
    cmdImagen = new QPushButton(QStringLiteral("..."), fraImagen);
    auto* il = new QHBoxLayout(fraImagen);
    il->addWidget(txtImagen, 1);
    il->addWidget(cmdImagen);

    chkPredeterminar = new QCheckBox(Caption(11, 4, QStringLiteral("Predeterminar")), this);
    chkPredeterminar->setChecked(true);
    bAceptar = new QPushButton(Caption(0, 2, QStringLiteral("&Aceptar")), this);

    auto* opts = new QHBoxLayout;
    for (QRadioButton* o : {optJet, optSqlServer, optMsOleDbSql, optInformix, optSybase}) {
        opts->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                eligeTipo();
        });
    }
    auto* main = new QVBoxLayout(this);
    main->addLayout(opts);
    main->addWidget(fraJet);
    main->addWidget(fraServidor);
    main->addWidget(fraImagen);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkPredeterminar);
    bottom->addStretch(1);
    bottom->addWidget(bAceptar);
    main->addLayout(bottom);

    connect(bAceptar, &QPushButton::clicked, this, &FrmDirec::bAceptar_Click);
    connect(cmdConfig, &QPushButton::clicked, this, &FrmDirec::cmdConfig_Click);
    connect(cmdImagen, &QPushButton::clicked, this, &FrmDirec::cmdImagen_Click);

    Form_Load();
}

void FrmDirec::Form_Load()
{
    QStringList items;
    LeeItemsDirec(Globales().RutaConf + QStringLiteral("VTDIREC.OMX"), &items);
    const DirecDialogo d = LeeDirecDialogo(items);
    // The server entry's own tag, kept when JET is made the default.
    tipoServidor_ = d.tipo == tipobd::Jet ? d.otroTipo : d.tipo;
    txtImagen->setText(d.imagenes);
    txtConfig->setText(d.carpetaJet);
    txtSQLDSN->setText(d.servidor);
    txtSQLIC->setText(d.catalogo);
    txtSQLUID->setText(vb::Trim(d.usuario));
    // Never the password itself, nor its length.
    txtSQLPWD->setText(QStringLiteral("********"));
    QRadioButton* o = optJet;
    if (d.tipo == tipobd::SqlServer)
        o = optSqlServer;
    else if (d.tipo == tipobd::MsOleDbSql)
        o = optMsOleDbSql;
    else if (d.tipo == tipobd::Informix)
        o = optInformix;
    else if (d.tipo == tipobd::Sybase)
        o = optSybase;
    o->setChecked(true);
    eligeTipo();
}

void FrmDirec::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!activado_) {
        activado_ = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

bool FrmDirec::Form_Activate()
{
    const QString path = Globales().RutaConf + QStringLiteral("VTDIREC.OMX");
    QStringList items;
    LeeItemsDirec(path, &items);
    if (CuentaEntradasDirec(items) < 3)
        return false;
    ui::MsgBox(path + QStringLiteral(" is multi-database.") + u'\n' + QStringLiteral("It can't be edited using this option."),
               ui::Buttons::Ok, ui::Icon::Exclamation);
    reject();
    return true;
}

QString FrmDirec::TipoElegido() const
{
    if (optSqlServer->isChecked())
        return tipobd::SqlServer;
    if (optMsOleDbSql->isChecked())
        return tipobd::MsOleDbSql;
    if (optInformix->isChecked())
        return tipobd::Informix;
    if (optSybase->isChecked())
        return tipobd::Sybase;
    return tipobd::Jet;
}

void FrmDirec::eligeTipo()
{
    const bool jet = optJet->isChecked();
    fraJet->setEnabled(jet);
    fraServidor->setEnabled(!jet);
    LblEnable();
}

void FrmDirec::LblEnable()
{
    const bool jet = fraJet->isEnabled();
    const bool srv = fraServidor->isEnabled();
    lblConfig->setEnabled(jet);
    txtConfig->setEnabled(jet);
    cmdConfig->setEnabled(jet);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSQLDSN, lblSQLIC, lblSQLUID, lblSQLPWD, txtSQLDSN, txtSQLIC, txtSQLUID})
        w->setEnabled(srv);
    txtSQLPWD->setEnabled(false);
}

void FrmDirec::cmdConfig_Click()
{
    ui::FileRequest r;
    const QString name = Globales().NombreSistema + QStringLiteral(".MDB");
    r.filter = name + u'|' + name;
    r.initialDir = txtConfig->text();
    if (const auto f = ui::current().chooseFile(r))
        txtConfig->setText(CarpetaArchivo(*f));
}

void FrmDirec::cmdImagen_Click()
{
    ui::FileRequest r;
    r.filter = QStringLiteral("Recepcion.JPG|Recepcion.JPG");
    r.initialDir = txtImagen->text();
    if (const auto f = ui::current().chooseFile(r))
        txtImagen->setText(CarpetaArchivo(*f));
}

void FrmDirec::bAceptar_Click()
{
    EleccionDirec e;
    e.tipo = TipoElegido();
    e.carpetaJet = txtConfig->text();
    e.servidor = txtSQLDSN->text();
    e.catalogo = txtSQLIC->text();
    e.usuario = txtSQLUID->text();
    e.imagenes = txtImagen->text();
    e.otroTipo = tipoServidor_;
    e.predeterminar = chkPredeterminar->isChecked();
    if (AceptaDirec(e))
        accept();
}

} // namespace vt
