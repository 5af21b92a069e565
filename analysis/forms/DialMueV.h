#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The settings of the variables sampling windows: `Version` "414" edits
// the "MueVa" line, "Z19" the "MueZ1" line (batch size, level, stage, AQL),
// any other no plan setting; the chart language for all. No cancel: the
// accept button stores the values shown, bounded.
namespace vt {

class DialMueV : public QDialog {
    Q_OBJECT
public:
    explicit DialMueV(QWidget* parent = nullptr);

    QString Version;

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *TLote, *NACal;
    QComboBox *NInsp, *NMues;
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
