/*
 * Asks for one line of text in a dialog that the caller sets up through public members and reads
 * back from Resultado. Showing it runs Form_Load, which applies those members; accepting copies
 * the text, and cancelling empties the result. Through Instance the same dialog is reused, so
 * members keep their values between uses unless set again.
 */
#include "dialogs/SuperInputBox.h"

#include "dialogs/FormSupport.h"
#include "dialogs/SuperListBox.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vt {

using forms::PlaceTwips;
using forms::Px;

SuperInputBox::SuperInputBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SuperInputBox"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setAutoFillBackground(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(forms::FontOf(QStringLiteral("Tahoma"), 8.25));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(Label1, 210, 210, 4260, 1995);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(forms::FontOf(QStringLiteral("Tahoma"), 8.25, true));
    Text1->installEventFilter(this);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    SetUpSuperButtons(Command1, Command2);
    PlaceTwips(Command1, 4695, 165, 1035, 375);
    PlaceTwips(Command2, 4695, 645, 1035, 375);
    connect(Command1, &QPushButton::clicked, this, &SuperInputBox::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &SuperInputBox::Command2_Click);
}

SuperInputBox& SuperInputBox::Instance()
{
    static SuperInputBox* form = new SuperInputBox();
    return *form;
}

void SuperInputBox::Form_Load()
{
    const QRectF g = PlaceSuperForm(this, Title, XPos, YPos, Altura, ColorFondo);
    Label1->setText(Prompt);
    // The input keeps below the Cancel button on a low box, and the box
    // grows to hold it.
    const double arriba = std::max(g.height() - 900, 645.0 + 375 + 60);
    PlaceTwips(Text1, 150, arriba, 5595, 330);
    if (Text1->geometry().bottom() + forms::Px(120) > height())
        setFixedHeight(Text1->geometry().bottom() + forms::Px(120));
    Text1->setText(Default);
    if (PasswordChar.isEmpty()) {
        Text1->setEchoMode(QLineEdit::Normal);
        Text1->setStyleSheet(QString());
    } else {
        // The mask shows the caller's own character, not the style's dot.
        Text1->setEchoMode(QLineEdit::Password);
        // The style sheet property takes the character's code, so an asterisk becomes 42; just the
        // first character of PasswordChar counts.
        Text1->setStyleSheet(QStringLiteral("lineedit-password-character: ")
                             + vt::vb::CStr(static_cast<int>(PasswordChar.at(0).unicode())) + QStringLiteral(";"));
    }
    Command1->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    Command2->setText(forms::Caption(4, 2, QStringLiteral("Cancelar")));
    Command2->setVisible(!OmitCancel);
    Text1->setFocus();
}

void SuperInputBox::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void SuperInputBox::Command1_Click()
{
    Resultado = Text1->text();
    accept();
}

void SuperInputBox::Command2_Click()
{
    Resultado.clear();
    // The base class is called by name because the dialog's own reject comes back to this method
    // and would recurse.
    QDialog::reject();
}

// Escape arrives here too, so it clears the result like the Cancel button. With OmitCancel it does
// nothing, and the dialog stays open until accepted.
void SuperInputBox::reject()
{
    if (!OmitCancel)
        Command2_Click();
}

// Code 117 is F6, which replaces the whole text with the current date and time.
void SuperInputBox::Text1_KeyUp(int keyCode)
{
    if (keyCode == 117)
        Text1->setText(vt::vb::FormatDate(vt::vb::Now(), QStringLiteral("yyyy-mm-dd hh:mm")));
}

bool SuperInputBox::eventFilter(QObject* o, QEvent* e)
{
    // Qt's key value differs from the code Text1_KeyUp expects, so it is translated here; the
    // event still goes on to the box.
    if (o == Text1 && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6)
        Text1_KeyUp(117);
    return QDialog::eventFilter(o, e);
}

} // namespace vt
