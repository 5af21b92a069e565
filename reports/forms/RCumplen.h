#pragma once

// The customer's capability-compliance window: the scope, the period
// between two pickers on the fabrication date or the expiry code, the
// filter, the characteristics as positions, the criticality levels, the
// report language, the least values a run needs and the total-by-type
// rows. Preparar fills MR5 and shows it in the report viewer.

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vt {

class RCumplen : public QDialog {
    Q_OBJECT
public:
    explicit RCumplen(QWidget* parent = nullptr);

    QString Filtro;

    QGroupBox* Frame3;
    QPushButton* BFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLabel* Label2;
    QDateTimeEdit* dtpFecI;
    QDateTimeEdit* dtpFecF;
    QRadioButton* opFabricacion;
    QRadioButton* opCaducidad;
    QLabel* Label5;
    QLineEdit* Filt;
    QLabel* Label6;
    QLineEdit* Colu;
    QGroupBox* Frame5;
    std::array<QCheckBox*, 4> chkNivel{};   // 1 to 3
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QLabel* Label3;
    QLineEdit* txtMinimo;
    QCheckBox* chkTotalTipo;
    QPushButton* Preparar;
    QLabel* Label4;

    void Form_Load();
    void Preparar_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Alcance(const QString& tipo);
    bool cargada_ = false;
};

} // namespace vt
