#pragma once

// The backup window of the open data sheet.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class Respaldo : public QDialog {
    Q_OBJECT
public:
    explicit Respaldo(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *RenIni, *RenFin, *RespRuta;
    QPushButton* Aceptar;

    // The range offered is the open sheet's first and last row; the folder
    // the installation's own backup folder (CarpetaRespaldoInicial).
    void Form_Load();
    void Aceptar_Click();
};

} // namespace vt
