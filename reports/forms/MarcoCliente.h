#pragma once

// The frame of the customer's text reports: the period as a year and a
// week, weekly or monthly (the calendar windows: tonnage, compliance
// indices), or between two date pickers (the pallet listing); the window's
// filter, the report font and the Preparar button, which takes the period
// (from the customer's calendar, or the pickers into the first period
// slot), writes the report and shows it in the preview. A window with a
// scope has the format, machine and process pickers and the date basis
// (fabrication date or expiry code).

#include "reports/FuenteReporte.h"
#include "reports/ReporteCliente.h"

#include <QDialog>
#include <QString>

class QDateTimeEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vt {

// How a customer window takes its period.
enum class PeriodoCliente { Calendario, Selectores };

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
    QLabel* Label2;
    QLineEdit* txtAno = nullptr;             // the calendar windows'
    QLineEdit* txtSemana = nullptr;
    QDateTimeEdit* dtpFecI = nullptr;        // the picker windows'
    QDateTimeEdit* dtpFecF = nullptr;
    QRadioButton* opFabricacion = nullptr;   // the date basis; null without one
    QRadioButton* opCaducidad = nullptr;
    QGroupBox* Frame4 = nullptr;             // weekly or monthly: the calendar windows'
    QRadioButton* TipoS = nullptr;
    QRadioButton* TipoM = nullptr;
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
    MarcoCliente(const QString& nombre, const QString& caption, bool ambito, PeriodoCliente periodo,
                 QWidget* parent);

    // The report procedure of the window for the run's context.
    virtual ResultadoCliente Procedimiento(ContextoCliente& c) = 0;
    // Where a window puts its own option frames.
    QVBoxLayout* opciones_;
    // The filter's row (0) and the rows a window adds below it.
    QGridLayout* textos_;
    // The printer measure's step of characters per line.
    qint16 pasoColumnas_ = 10;

    void showEvent(QShowEvent* e) override;

private:
    void Alcance(const QString& tipo);
    QString caption_;
    bool cargada_ = false;
};

} // namespace vt
