#include "mainwin/Contra.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "dialogs/MensaBox.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace vt {

using forms::Caption;
using forms::PlaceTwips;
using forms::Px;

Contra::Contra(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Contra"));
    setModal(true);
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_") + vb::CStr(i));
    }
    txtContra = new QLineEdit(this);
    txtContra->setObjectName(QStringLiteral("txtContra"));
    chkCambiar = new QCheckBox(this);
    chkCambiar->setObjectName(QStringLiteral("chkCambiar"));
    txtNew = new QLineEdit(this);
    txtNew->setObjectName(QStringLiteral("txtNew"));
    txtRepeat = new QLineEdit(this);
    txtRepeat->setObjectName(QStringLiteral("txtRepeat"));
    for (QLineEdit* e : {txtContra, txtNew, txtRepeat}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(12);
    }
    bAceptar = new QPushButton(this);
    bAceptar->setObjectName(QStringLiteral("bAceptar"));
    bAceptar->setDefault(true);
    bAceptar->setAutoDefault(true);
    bCancelar = new QPushButton(this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    bCancelar->setAutoDefault(false);

    setFixedSize(Px(4500), Px(2640));
    PlaceTwips(Label1[0], 150, 150, 1800, 285);
    PlaceTwips(txtContra, 1980, 120, 2000, 315);
    PlaceTwips(chkCambiar, 150, 540, 3000, 285);
    PlaceTwips(Label1[1], 150, 960, 1800, 285);
    PlaceTwips(txtNew, 1980, 930, 2000, 315);
    PlaceTwips(Label1[2], 150, 1380, 1800, 285);
    PlaceTwips(txtRepeat, 1980, 1350, 2000, 315);
    PlaceTwips(bAceptar, 1080, 1950, 1215, 400);
    PlaceTwips(bCancelar, 2400, 1950, 1215, 400);

    connect(txtContra, &QLineEdit::textChanged, this, [this] { txtContra_Change(); });
    connect(chkCambiar, &QCheckBox::clicked, this, [this] { chkCambiar_Click(); });
    connect(bAceptar, &QPushButton::clicked, this, [this] { bAceptar_Click(); });
    connect(bCancelar, &QPushButton::clicked, this, [this] { bCancelar_Click(); });
}

void Contra::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
}

void Contra::Form_Load()
{
    if (QWidget* owner = parentWidget()) {
        const QPoint at = owner->geometry().topLeft();
        move(at.x() + Px(2130), at.y() + Px(1035));
    }
    Label1[0]->setText(Caption(0, 8, QString::fromUtf8("Contraseña")));
    Label1[1]->setText(Caption(3, 8, QString::fromUtf8("Nueva Contraseña:")));
    Label1[2]->setText(Caption(4, 8, QStringLiteral("Repetir")));
    bAceptar->setText(Caption(0, 2, QStringLiteral("Aceptar")));
    bCancelar->setText(Caption(4, 2, QStringLiteral("Cancelar")));
    QString cambiar = Caption(2, 8, QString::fromUtf8("Cambiar contraseña"));
    if (Globales().PoliticaSeguridad.ACaObCo > 0)
        cambiar += QStringLiteral(" (") + vb::GeneralDate(FechaExpiracion(Begin)) + QLatin1Char(')');
    chkCambiar->setText(cambiar);
    chkCambiar->resize(QFontMetrics(chkCambiar->font()).horizontalAdvance(cambiar) + Px(390), chkCambiar->height());
    chkCambiar->setChecked(false);
    chkCambiar->setEnabled(false);
    muestraNuevas();

    s_ = SesionContra();
    s_.ClaveUsu = ClaveUsu;
    s_.Hash = Hash;
    s_.Begin = Begin;
    if (ContraFormLoad(Conexion, s_) == CargaContra::Rechazada) {
        Cancelar = true;
        // The refusal was shown; the dialog closes once it has finished opening.
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

void Contra::txtContra_Change()
{
    // Typing checks nothing: the password is only tested on Accept, where a
    // failure counts. The change box merely waits for some text.
    if (!forzado_) {
        chkCambiar->setEnabled(!txtContra->text().isEmpty());
        if (txtContra->text().isEmpty()) {
            chkCambiar->setChecked(false);
            muestraNuevas();
        }
    }
}

void Contra::chkCambiar_Click()
{
    if (forzado_)
        chkCambiar->setChecked(true);
    muestraNuevas();
}

void Contra::muestraNuevas()
{
    const bool on = chkCambiar->isChecked();
    txtNew->setVisible(on);
    txtRepeat->setVisible(on);
    Label1[1]->setEnabled(on);
    Label1[2]->setEnabled(on);
}

void Contra::bAceptar_Click()
{
    const Aceptar r = ContraAceptar(Conexion, s_, txtContra->text(), chkCambiar->isChecked(), txtNew->text(), txtRepeat->text());
    Hash = s_.Hash;
    switch (r) {
    case Aceptar::Sigue:
        break;
    case Aceptar::DebeCambiar: {
        forzado_ = true;
        chkCambiar->setEnabled(true);
        chkCambiar->setChecked(true);
        muestraNuevas();
        txtNew->setFocus();
        const QString texto = Caption(35, 8, QStringLiteral("Debe cambiar su contraseña para continuar."));
        if (Globales().MensaBox)
            Globales().MensaBox(texto, ui::Icon::Exclamation, 3);
        else
            ui::MsgBox(texto, ui::Buttons::Ok, ui::Icon::Exclamation);
        break;
    }
    case Aceptar::Aceptado:
        Cancelar = false;
        done(QDialog::Accepted);
        break;
    case Aceptar::Bloqueado:
        Cancelar = true;
        done(QDialog::Rejected);
        break;
    }
}

void Contra::bCancelar_Click()
{
    Cancelar = true;
    done(QDialog::Rejected);
}

void Contra::reject()
{
    Cancelar = true;
    QDialog::reject();
}

PideContra PideContraDialogo(QWidget* parent, const db::Conexion& conexion)
{
    return [parent, conexion](SesionContra& s) {
        Contra dlg(parent);
        dlg.ClaveUsu = s.ClaveUsu;
        dlg.Hash = s.Hash;
        dlg.Begin = s.Begin;
        dlg.Cancelar = false;
        dlg.Conexion = conexion;
        dlg.exec();
        s.Cancelar = dlg.Cancelar;
        s.Hash = dlg.Hash;
    };
}

void InstalaMensaBox()
{
    Globales().MensaBox = [](const QString& texto, ui::Icon icono, double segundos) {
        MensaBox& box = MensaBox::Instance();
        box.Mensaje = texto;
        switch (icono) {
        case ui::Icon::Critical: box.Icono = 16; break;
        case ui::Icon::Question: box.Icono = 32; break;
        case ui::Icon::Exclamation: box.Icono = 48; break;
        case ui::Icon::Information: box.Icono = 64; break;
        case ui::Icon::None: box.Icono = 0; break;
        }
        box.Duracion = segundos;
        box.exec();
    };
}

} // namespace vt
