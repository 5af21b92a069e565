#pragma once

// The customer's tonnage report window: the calendar frame without a scope,
// as the report always reads the sheet TONELAJE by its fabrication dates.

#include "reports/forms/MarcoCliente.h"

namespace vt {

class RTonelaje : public MarcoCliente {
    Q_OBJECT
public:
    explicit RTonelaje(QWidget* parent = nullptr);

protected:
    ResultadoCliente Procedimiento(ContextoCliente& c) override;
};

} // namespace vt
