#pragma once

// The compliance report window: a scope, a period, the grouping of the
// listing, a condition on its rows, the criticality levels counted, the
// Cpk window and the minimum of values. Preparar fills the work table and
// writes and opens the listing.

#include "reports/FuenteReporte.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

class RCumpli : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    explicit RCumpli(QWidget* parent = nullptr);

    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLabel* Label2;
    QDateTimeEdit* FecI;
    QDateTimeEdit* FecF;
    QLabel* Label6;
    QLineEdit* Filt;
    QGroupBox* Frame5;
    std::array<QCheckBox*, 4> chkNivel{};   // 1 minor, 2 major, 3 critical
    QLabel* Label5;
    QLineEdit* txtCpkMin;
    QLineEdit* txtCpkMax;
    QLabel* Label3;
    QLineEdit* txtMinimo;
    QPushButton* bLetra;
    QPushButton* bPreparar;
    QLabel* lblDoing;

    void Form_Load();
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();
    void bLetra_Click();
    void bPreparar_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Alcance(const QString& tipo);
    void Progreso(const QString& texto);
    int Agrupacion() const;

    bool cargada_ = false;
};

} // namespace vt
