#pragma once

// The customer's quality letter window ("Carta de Calidad"): the period
// between two pickers on the fabrication date or the expiry code, the
// filter, the characteristics, the criticality levels and the limits that
// judge a rejection, the scope of formats, machines and processes, the
// letter workbook of the customer folder with its concept values in a grid
// kept in CERTIFI, and Prepare, which counts the period and fills the
// letter, saved under the name its box gets and handed to the desktop.

#include "platform/grid/DataControl.h"
#include "reports/CartaCalidad.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

namespace grid {
class TDBGrid;
}

class RCarta : public QDialog {
    Q_OBJECT
public:
    explicit RCarta(QWidget* parent = nullptr);
    ~RCarta() override;

    // The filter of the last run, shown again at every load.
    static QString Filtro;

    QDateTimeEdit* dtpFecI;
    QDateTimeEdit* dtpFecF;
    QRadioButton* opFabricacion;
    QRadioButton* opCaducidad;
    QLineEdit* Filt;
    QLineEdit* Colu;
    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QCheckBox* chkNivel[4];      // 1 Menor, 2 Mayor, 3 Crítica (element 0 unused)
    QRadioButton* opLimAmar;
    QRadioButton* opLimRojo;
    QComboBox* ComboCCC;
    grid::TDBGrid* TG;
    grid::DataControl Data1;
    QPushButton* Preparar;
    QLabel* Label4;

    QStringList Conceptos;
    ClavesCartaT ClavesCarta;
    // The letter saved by the last Prepare; empty when none was.
    QString ArchivoCarta;

    void Form_Load();
    void ComboCCC_Click();
    void Preparar_Click();
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();

private:
    // The trimmed name when it is a letter listed in the customer folder.
    QString CartaElegida() const;
    QStringList listadas_;
};

} // namespace vt
