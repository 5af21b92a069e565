#pragma once

// The data selection dialog: how the first and last sample are found, a
// second date range, the filter, the characteristics and the criticality
// levels, written into the selection fields of the chart parameters.

#include "core/formats/Caracteristicas.h"
#include "core/selection/Filtros.h"
#include "dialogs/FormSupport.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace vt {

class SeleDato : public QDialog {
    Q_OBJECT
public:
    explicit SeleDato(QWidget* parent = nullptr);

    // Set by the caller before showing the dialog.
    QString Filtro;
    QString Formato;
    bool SegundaFecha = false;

    QGroupBox* frDesde;
    QGroupBox* frHasta;
    std::array<QRadioButton*, 8> opDesde{};
    std::array<QRadioButton*, 8> opHasta{};
    QLineEdit* MnumI;
    QLineEdit* MNumF;
    QDateTimeEdit* dtpFecI;
    QDateTimeEdit* dtpFecF;
    QLineEdit* txtSDSg;
    QLineEdit* txtSHSG;
    QComboBox* cboSDC1;
    QComboBox* cboSDC2;
    QComboBox* cboSHC1;
    QComboBox* cboSHC2;
    QComboBox* cboColD;
    QComboBox* cboColH;
    QCheckBox* opFecha2;
    QDateTimeEdit* dtpFecI2;
    QDateTimeEdit* dtpFecF2;
    QLabel* lblFiltro;
    QLineEdit* txtFiltro;
    QLabel* lblColumnas;
    QListWidget* lstColumns;
    QLineEdit* txtColu;
    QGroupBox* frNivel;
    std::array<QCheckBox*, 4> chkNivel{};   // 1 minor, 2 major, 3 critical
    QCheckBox* Check1;
    QPushButton* bOK;

    void Form_Load();
    void bOK_Click();
    void chkNivel_Click(int nivel);
    void opciones_Click();
    void txtFiltro_Change();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The dialog's own copy of the characteristic records.
    ArregloCaracteristicas caract_;
    // False while the dialog sets the criticality boxes itself.
    bool cargado_ = false;
    bool cargando_ = false;
};

} // namespace vt
