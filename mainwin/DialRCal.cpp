#include "mainwin/DialRCal.h"

#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vt {

DialRCal::DialRCal(const QString& n, int columnaActual, QWidget* parent)
    : QDialog(parent), n_(n), columnaActual_(columnaActual)
{
    setObjectName(QStringLiteral("DialRCal"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    chkAllCols = new QCheckBox(this);
    Command2 = new QPushButton(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit* t : {Text1, Text2}) {
        t->setMaxLength(6);
        t->installEventFilter(this);
    }
    forms::PlaceTwips(Label1, 120, 180, 1800, 285);
    forms::PlaceTwips(Text1, 2040, 150, 1000, 315);
    forms::PlaceTwips(Label2, 120, 600, 1800, 285);
    forms::PlaceTwips(Text2, 2040, 570, 1000, 315);
    forms::PlaceTwips(chkAllCols, 120, 1020, 3000, 315);
    forms::PlaceTwips(Command2, 1080, 1440, 1200, 375);
    setFixedSize(forms::Px(3300), forms::Px(2000));
    connect(Command2, &QPushButton::clicked, this, &DialRCal::Command2_Click);
    Form_Load();
}

void DialRCal::Form_Load()
{
    if (parentWidget()) {
        const QPoint o = parentWidget()->frameGeometry().topLeft();
        move(o.x() + forms::Px(4890), o.y() + forms::Px(720));
    }
    setWindowTitle(forms::Caption(0, 53));
    Label1->setText(forms::Caption(1, 53));
    Label2->setText(forms::Caption(2, 53));
    chkAllCols->setText(forms::Caption(3, 53));
    Command2->setText(forms::Caption(0, 2));
    Text1->setText(n_);
    Text2->setText(n_);
    // Any way out but the button cancels.
    Seleccion().RenglonIni = 0;
    Seleccion().RenglonFin = 0;
}

bool DialRCal::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(o))
            QTimer::singleShot(0, t, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void DialRCal::Command2_Click()
{
    const auto numero = [](const QString& t) {
        try {
            return vb::CLng(vb::Val(t));
        } catch (const LayerError&) {
            // A number beyond a long integer: no row has it.
            return vb::Val(t) < 0 ? qint32(0) : qint32(2147483647);
        }
    };
    EstadoSeleccion& s = Seleccion();
    s.RenglonIni = std::max<qint32>(1, numero(Text1->text()));
    s.RenglonFin = numero(Text2->text());
    Parametros().ParamGrafica.ColumnasSel = chkAllCols->isChecked()
        ? QStringLiteral("1-") + vb::CStr(Globales().NumCaracteristicas)
        : vb::CStr(columnaActual_);
    accept();
}

} // namespace vt
