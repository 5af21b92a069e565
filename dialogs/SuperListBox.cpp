#include "dialogs/SuperListBox.h"

#include "dialogs/FormSupport.h"
#include "platform/vb/Convert.h"

#include <QListWidget>
#include <QPushButton>

namespace vt {

using forms::PlaceTwips;
using forms::Px;

namespace {
constexpr double kDesignWidth = 5910;
constexpr double kDesignHeight = 1740;
} // namespace

QRectF GeometriaSuper(double xPos, double yPos, double altura, const QRectF& screen)
{
    const double w = kDesignWidth;
    const double h = altura > 2100 ? altura : kDesignHeight;
    const double left = xPos != 0 ? xPos : (screen.width() - w) / 2;
    const double top = yPos != 0 ? yPos : (screen.height() - h) / 2;
    return QRectF(left, top, w, h);
}

QRectF PlaceSuperForm(QDialog* form, const QString& title, double xPos, double yPos, double altura,
                      qint32 colorFondo)
{
    form->setWindowTitle(title);
    const QRectF g = GeometriaSuper(xPos, yPos, altura, forms::ScreenTwips());
    form->setFixedSize(Px(g.width()), Px(g.height()));
    form->move(Px(g.left()), Px(g.top()));
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, forms::ColorFromRgb(colorFondo));
    form->setPalette(pal);
    return g;
}

void SetUpSuperButtons(QPushButton* ok, QPushButton* cancel)
{
    for (QPushButton* b : {ok, cancel}) {
        b->setFont(forms::FontOf(QStringLiteral("Tahoma"), 8.25));
        b->setAutoDefault(false);
    }
    ok->setDefault(true);
}

QStringList ItemsDeLista(const QString& lista)
{
    QStringList items = lista.split(QLatin1Char('\n'));
    items.removeLast();
    return items;
}

SuperListBox::SuperListBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SuperListBox"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setAutoFillBackground(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    SetUpSuperButtons(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &SuperListBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SuperListBox::cmdCancel_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &SuperListBox::cmdOK_Click);
}

SuperListBox& SuperListBox::Instance()
{
    static SuperListBox* form = new SuperListBox();
    return *form;
}

void SuperListBox::Form_Load()
{
    const QRectF g = PlaceSuperForm(this, Title, XPos, YPos, Altura, ColorFondo);
    PlaceTwips(List1, 180, 180, 5535, g.height() - 1080);
    List1->clear();
    List1->addItems(ItemsDeLista(Lista));
    cmdOK->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    cmdCancel->setText(forms::Caption(4, 2, QStringLiteral("Cancelar")));
    PlaceTwips(cmdCancel, 3510, g.height() - 885, 1035, 375);
    PlaceTwips(cmdOK, 4650, g.height() - 885, 1035, 375);
    cmdCancel->setVisible(!OmitCancel);
}

void SuperListBox::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void SuperListBox::cmdOK_Click()
{
    // The view's current row without a selection is not a choice.
    const QList<QListWidgetItem*> chosen = List1->selectedItems();
    Resultado = vt::vb::CStr(chosen.isEmpty() ? 0 : List1->row(chosen.first()) + 1);
    accept();
}

void SuperListBox::cmdCancel_Click()
{
    Resultado.clear();
    QDialog::reject();
}

void SuperListBox::reject()
{
    // Esc is the Cancel button's key; with Cancel hidden it does nothing.
    if (!OmitCancel)
        cmdCancel_Click();
}

} // namespace vt
