#pragma once

// The frame of the customer's calendar reports (tonnage, compliance
// indices): the period as a year and a week, weekly or monthly, the
// window's filter, the report font and the Preparar button, which looks the
// period up in the customer's calendar, writes the report and shows it in
// the preview. A window with a scope has the format, machine and process
// pickers and the date basis (fabrication date or expiry code).

#include "reports/FuenteReporte.h"
#include "reports/ReporteCliente.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vt {

class MarcoCliente : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    QString Filtro;          // the window's filter of the last run
    QString RutaInforme;     // the report file of the last run

    QGroupBox* Frame3 = nullptr;   // the scope; null without one
    QPushButton* bFormato = nullptr;
    QPushButton* bMaquina = nullptr;
    QPushButton* bProceso = nullptr;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLineEdit* txtAno;
    QLabel* Label2;
    QLineEdit* txtSemana;
    QRadioButton* opFabricacion = nullptr;   // the date basis; null without one
    QRadioButton* opCaducidad = nullptr;
    QGroupBox* Frame4;
    QRadioButton* TipoS;
    QRadioButton* TipoM;
    QLabel* Label5;
    QLineEdit* Filt;
    QPushButton* Letra;
    QPushButton* Preparar;
    QLabel* Label4;

    void Form_Load();
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();
    void Letra_Click();
    void Preparar_Click();

protected:
    MarcoCliente(const QString& nombre, const QString& caption, bool ambito, QWidget* parent);

    // The report procedure of the window for the run's context.
    virtual ResultadoCliente Procedimiento(ContextoCliente& c) = 0;
    // Where a window puts its own option frames.
    QVBoxLayout* opciones_;

    void showEvent(QShowEvent* e) override;

private:
    void Alcance(const QString& tipo);
    QString caption_;
    bool cargada_ = false;
};

} // namespace vt
