#pragma once

// The customer's compliance-indices report window: the calendar frame with
// the scope, the date basis and the choice of the limits the values are
// judged by (control or specification). The tonnage step's tables of the
// last run stay with the window.

#include "reports/Indices.h"
#include "reports/forms/MarcoCliente.h"

class QGroupBox;
class QRadioButton;

namespace vt {

class RIndices : public MarcoCliente {
    Q_OBJECT
public:
    explicit RIndices(QWidget* parent = nullptr);

    QGroupBox* Frame6;
    QRadioButton* opLimAmar;   // control limits
    QRadioButton* opLimRojo;   // specification limits

    TonelajeIndices Tonelaje;

protected:
    ResultadoCliente Procedimiento(ContextoCliente& c) override;
};

} // namespace vt
