#pragma once

// The customer's pallet-disposition window: the scope, the period between
// two pickers on the fabrication date or the expiry code, the filter, the
// characteristics to list as positions ("1-3,23" under the SSCC,
// CADUCIDAD, CODIGO and DISPOSICION heading) and the report font.
// Preparar lists every row of the scope in the order the caller chose
// (Ordenado "SSCC" or "MAQUINA") and shows the listing in the preview.

#include "reports/forms/MarcoCliente.h"

class QLabel;
class QLineEdit;

namespace vt {

class RTarimas : public MarcoCliente {
    Q_OBJECT
public:
    explicit RTarimas(QWidget* parent = nullptr);

    QString Ordenado = QStringLiteral("SSCC");
    QLabel* Label6;
    QLineEdit* Colu;

protected:
    ResultadoCliente Procedimiento(ContextoCliente& c) override;
};

} // namespace vt
