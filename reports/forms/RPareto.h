#pragma once

// The free Pareto report window: the grid-report frame with the key
// column, the size column and the grouping level.

#include "reports/forms/MarcoRejilla.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vt {

class RPareto : public MarcoRejilla {
    Q_OBJECT
public:
    explicit RPareto(QWidget* parent = nullptr);

    QGroupBox* Frame4;
    QLabel* Label4;
    QComboBox* cboClave;
    QLabel* Label1;
    QComboBox* cboTamano;
    QLabel* Label5;
    QLineEdit* txtNivAgru;

protected:
    int SeccionTitulo() const override { return 49; }
    void CargaOpciones() override;
    bool PreparaOpciones() override;
    ResultadoReporte Escribe() override;
};

} // namespace vt
