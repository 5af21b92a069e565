#pragma once

#include "analysis/Pareto.h"
#include "charts/forms/ChartWindow.h"
#include "core/config/ParamGrafica.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vt {

// The chart codes of the two windows.
constexpr int CodigoPareto = 26;
constexpr int CodigoParetoL = 27;

// What the settings dialog's controls hold when it is accepted.
struct EleccionPareto {
    bool totales = false;
    bool defectos = true;
    bool costos = false;
    QString clave;       // key list's text
    QString grupo;       // "a-b"
    int filaIdioma = 0;  // language list row
};
// The accept step: the variant of chart `codigo` writes only its own
// settings (TPar belongs to the count diagram of characteristics, the key
// column and its characters to the free one); neither diagram chosen
// switches the count diagram on.
void AplicaEleccionPareto(ParamGraficaT& p, int codigo, const EleccionPareto& e);

// The settings dialog of both windows; the opening window gives its own
// chart code, so that each shows its own variant.
class DialPare : public QDialog {
    Q_OBJECT
public:
    explicit DialPare(int codigo, QWidget* parent = nullptr);

    QGroupBox* Frame5;
    QCheckBox* chkDefec;
    QCheckBox* chkCosto;
    QGroupBox* Frame3;
    QRadioButton* AcuR;
    QRadioButton* AcuT;
    QGroupBox* Frame4;
    QLabel* Label4;
    QComboBox* cboClave;
    QLabel* Label5;
    QLineEdit* txtNivAgru;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BPareConfOk;

    void Form_Load();
    void BPareConfOk_Click();

private:
    int codigo_;
};

// The Pareto windows: 26 counts per characteristic, 27 per key value.
class Pareto : public ChartWindow {
    Q_OBJECT
public:
    explicit Pareto(int codigo, QWidget* parent = nullptr);

    // Registers both windows for their chart kinds.
    static void Registra();

    int Codigo() const { return codigo_; }
    // The diagrams of the last drawing.
    const DiagramaPareto& Conteo() const { return conteo_; }
    const DiagramaPareto& Costo() const { return costo_; }
    const QStringList& Descripciones() const { return descripciones_; }

protected:
    void ProcPrincipal(bool leer) override;
    bool Opciones() override;

private:
    void leeFilas();
    void cuenta();
    void dibuja();

    int codigo_;
    bool hayFilas_ = false;
    // The rows last read.
    std::vector<double> fechas_;
    std::vector<ColumnaPareto> columnas_;
    std::vector<QVariant> claves_, valores_;
    QString columnaClave_;
    std::array<QString, 8> textosFormato_;  // the format's code and descriptions
    QChar tipoValor_;
    // The amounts and labels of the last counting.
    std::vector<double> crudos_, costos_;
    QStringList descripciones_;
    DiagramaPareto conteo_, costo_;
};

} // namespace vt
