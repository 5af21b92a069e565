#include "dialogs/DialConf.h"

#include "dialogs/FormSupport.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace vt {

using forms::Caption;

DialConf::DialConf(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DialConf"));
    // White, as the form is drawn: the whole window and what stands on it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    setPalette(pal);
    setMinimumSize(forms::Px(4860), forms::Px(3195));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(forms::Px(240), forms::Px(180), forms::Px(240), forms::Px(180));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lay->addWidget(Label1);
    Option1 = new QRadioButton(this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(this);
    Option3->setObjectName(QStringLiteral("Option3"));
    for (QRadioButton* o : {Option1, Option2, Option3}) {
        o->setAutoFillBackground(false);
        lay->addWidget(o);
    }
    lay->addStretch();
    cmdAplicar = new QPushButton(this);
    cmdAplicar->setObjectName(QStringLiteral("cmdAplicar"));
    cmdAplicar->setDefault(true);
    cmdAplicar->setMinimumSize(forms::Px(1215), forms::Px(405));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAplicar);
    lay->addLayout(botones);
    connect(cmdAplicar, &QPushButton::clicked, this, &DialConf::cmdAplicar_Click);
    Form_Load();
}

DialConf& DialConf::Instance()
{
    static DialConf* form = new DialConf();
    return *form;
}

int DialConf::Pregunta()
{
    DialConf& d = Instance();
    // The one instance keeps its last answer: a dialog ended without one
    // (its window taken away while it waits) must not pass an earlier
    // "all users" on. 0 leaves the change with this user, as every writer
    // of the configuration reads it.
    d.Opcion = 0;
    d.exec();
    return d.Opcion;
}

void DialConf::Form_Load()
{
    setWindowTitle(Caption(2, 7, QStringLiteral("Configuración Personalizada")));
    Label1->setText(Caption(3, 7, QStringLiteral("Este cambio de configuración aplicará ...")));
    Option1->setText(Caption(4, 7, QStringLiteral("Solo a este usuario")));
    Option2->setText(Caption(5, 7, QStringLiteral("A este usuario y a todos los usuarios que no tengan configuración propia")));
    Option3->setText(Caption(6, 7, QStringLiteral("A todos los usuarios")));
    cmdAplicar->setText(Caption(7, 7, QStringLiteral("Aplicar")));
    // A long option wraps within the form's width instead of widening it.
    const int ancho = forms::Px(4860 - 480 - 300);
    for (QRadioButton* o : {Option1, Option2, Option3}) {
        const QString t = o->text();
        if (!t.contains(QLatin1Char('\n')) && o->fontMetrics().horizontalAdvance(t) > ancho) {
            const qsizetype mid = t.lastIndexOf(QLatin1Char(' '), t.size() / 2 + 8);
            if (mid > 0)
                o->setText(t.left(mid) + QLatin1Char('\n') + t.mid(mid + 1));
        }
    }
    Option1->setChecked(true);
}

void DialConf::showEvent(QShowEvent* e)
{
    Form_Load();
    // The form's own size, larger when the texts of the language need it.
    setFixedSize(sizeHint().expandedTo(QSize(forms::Px(4860), forms::Px(3195))));
    QDialog::showEvent(e);
}

void DialConf::cmdAplicar_Click()
{
    Opcion = Option3->isChecked() ? 3 : Option2->isChecked() ? 2 : 1;
    accept();
}

// Escape does not choose.
void DialConf::reject() {}

void DialConf::closeEvent(QCloseEvent* e)
{
    // Closed by the window manager without a choice: this user only.
    Opcion = 1;
    e->accept();
    done(QDialog::Rejected);
}

} // namespace vt
