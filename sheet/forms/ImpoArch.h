#pragma once

// The window that brings rows of another installation's data folder into
// the sheets of this one, for a period.

#include <QDialog>
#include <QStringList>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class ImpoArch : public QDialog {
    Q_OBJECT
public:
    explicit ImpoArch(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit* Origen;
    QPushButton *cmdRuta, *Examinar, *Aceptar;
    QDateTimeEdit *FecImpD, *FecImpH;
    // The relative paths the last scan found.
    QStringList Hojas;

    void Form_Load();
    void cmdRuta_Click();
    void Examinar_Click();
    void Aceptar_Click();
};

} // namespace vt
