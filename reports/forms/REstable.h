#pragma once

// The stability report window: the scope frame with the minimum number of
// values a characteristic needs to get rows in a table, and a progress line
// of the format, machine and product being read.

#include "reports/forms/MarcoReporte.h"

class QLabel;
class QLineEdit;

namespace vt {

class REstable : public MarcoReporte {
    Q_OBJECT
public:
    explicit REstable(QWidget* parent = nullptr);

    QLabel* Label3;       // the minimum's caption
    QLineEdit* txtMinimo;
    QLabel* Label4;       // the progress line (the frame's own)

protected:
    int ItemTitulo() const override { return 0; }
    int SeccionTitulo() const override { return 83; }
    void CargaOpciones(bool automatico) override;
    ResultadoReporte Procedimiento(const ContextoReporte& c) override;
};

} // namespace vt
