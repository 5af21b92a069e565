#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vt {

// Asks for which users a configuration change is saved; the writers of the
// configuration files read Opcion afterwards (0 until it was first applied).
class DialConf : public QDialog {
    Q_OBJECT
public:
    explicit DialConf(QWidget* parent = nullptr);

    // The program's one instance.
    static DialConf& Instance();
    // Shows the dialog modally and gives Opcion: 1 to 3 as chosen (a window
    // close counts as 1), 0 when it ended without either.
    static int Pregunta();

    qint16 Opcion = 0;

    QLabel* Label1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QPushButton* cmdAplicar;

    void Form_Load();
    void cmdAplicar_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;  // no control box: Esc does not close it
    void closeEvent(QCloseEvent* e) override;
};

} // namespace vt
