#pragma once

// The user account window: one user of the catalog (the one in the
// configuration window's user box) with his description, profile, e-mail,
// status, chart, report and function rights, time window for changing rows,
// capture columns and a reset to the initial password. Accept writes the
// row, shows it again in the user grid and closes; nothing is written
// before. An administrator also sets the installation's initial password
// here.

#include "catalogs/CuentasUsuario.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class VTC;

class VTCUsu : public QDialog {
    Q_OBJECT
public:
    explicit VTCUsu(VTC* vtc);

    QLabel* lblClave;
    QLineEdit* txtDescr;
    QLineEdit* txtProfi;
    QLineEdit* txtEmail;
    QComboBox* cboStatus;
    std::array<QCheckBox*, CajasGraficas> Check1{};
    std::array<QCheckBox*, CajasReportes> CheckR{};
    std::array<QCheckBox*, CajasDerechos> Check2{};
    QCheckBox* Check0;         // "All" the chart and report boxes
    QCheckBox* chkContraReset;
    QLineEdit* txtTWMod;
    QLineEdit* txtRColI;
    QLineEdit* txtRColF;
    std::array<QLabel*, 9> Label1{};
    std::array<QGroupBox*, 3> Frame1{};
    QPushButton* cmdAceptar;
    QPushButton* cmdCancel;
    QPushButton* cmdContraInicial;

    void Form_Load();
    // Reads the user of the configuration window's user box; closes the
    // window when he is not in the catalog.
    void Form_Activate();
    void Check0_Click();
    void Check2_Click(int i);
    void txtProfi_Change();
    void cmdAceptar_Click();
    // Two masked boxes, the password rules, then the installation's file.
    void cmdContraInicial_Click();

protected:
    void showEvent(QShowEvent* e) override;
    // Entering a text box selects its whole text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CuentaUsuario Entradas() const;
    void Muestra(const CuentaUsuario& c);
    VTC* vtc_;
    // The last administrator keeps right 11.
    bool derecho11_ = false;
};

} // namespace vt
