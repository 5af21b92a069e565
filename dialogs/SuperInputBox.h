#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

// Types one line of text, masked by PasswordChar when it is not empty;
// Resultado is the text after OK, "" after Cancel. F6 in the input puts the
// present date and time there.
class SuperInputBox : public QDialog {
    Q_OBJECT
public:
    explicit SuperInputBox(QWidget* parent = nullptr);
    static SuperInputBox& Instance();

    QString Title;
    QString Prompt;
    QString Default;
    bool OmitCancel = false;
    double XPos = 0;
    double YPos = 0;
    double Altura = 0;
    qint32 ColorFondo = 0xFFFFFF;
    QString PasswordChar;
    QString Resultado;

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Text1_KeyUp(int keyCode);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace vt
