#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The settings of the MIL-STD-1916 window ("Mue19"): batch size,
// verification level, stage and the chart language. No cancel: the accept
// button stores the values shown.
namespace vt {

class DialMue1916 : public QDialog {
    Q_OBJECT
public:
    explicit DialMue1916(QWidget* parent = nullptr);

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *TLote, *txtVerLvl;
    QComboBox* cboEtapa;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BConfOk;

    void Form_Load();
    void BConfOk_Click();
    int exec() override;

protected:
    void reject() override {}
};

} // namespace vt
