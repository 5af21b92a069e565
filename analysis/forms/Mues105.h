#pragma once

#include "analysis/Plan105.h"
#include "analysis/forms/Muestreo.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

// MIL-STD-105 single sampling of an attribute column (counts, kind A, or
// text results, kind D): the plan of the "MueAt" settings, the verdict on
// the selected rows, the OC curve and, on the full page, the OC table.
namespace vt {

constexpr int CodigoMues105 = 23;

class Mues105 : public VentanaMuestreo {
    Q_OBJECT
public:
    explicit Mues105(QWidget* parent = nullptr);

    // What the last drawing found.
    Plan105 Plan;
    ConteoAtributos Conteo;
    Juicio Resultado;

protected:
    void Juzga(const QString& tipo) override;
    bool Opciones() override;

private:
    void dibuja(bool compacto);
};

// Kind 23 opens the MIL-STD-105 window.
void RegistraMues105();

} // namespace vt
