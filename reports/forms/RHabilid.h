#pragma once

// The capability report window: the scope frame with the report's kind
// (Cp's, Cp's Tabla, Cumple, Semanal), the minimum number of values a
// characteristic needs to get a row, and a progress line of the format,
// machine and product being read.

#include "reports/forms/MarcoReporte.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vt {

class RHabilid : public MarcoReporte {
    Q_OBJECT
public:
    explicit RHabilid(QWidget* parent = nullptr);

    QGroupBox* Frame4;
    QRadioButton* TipoA;     // Cp's
    QRadioButton* TipoAT;    // Cp's Tabla
    QRadioButton* TipoB;     // Cumple
    QRadioButton* TipoC;     // Semanal
    QLabel* Label3;          // the minimum's caption
    QLineEdit* txtMinimo;
    QLabel* Label4;          // the progress line (the frame's own)

protected:
    int ItemTitulo() const override;
    int SeccionTitulo() const override { return 37; }
    void CargaOpciones(bool automatico) override;
    void GuardaOpciones() override;
    ResultadoReporte Procedimiento(const ContextoReporte& c) override;
};

} // namespace vt
