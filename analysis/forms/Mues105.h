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

class Mues105 : public ChartWindow {
    Q_OBJECT
public:
    explicit Mues105(QWidget* parent = nullptr);

    // What the last drawing found.
    RegCaracteristica Carac;
    Plan105 Plan;
    ConteoAtributos Conteo;
    Juicio Resultado;
    // The drawing got as far as the plan picture.
    bool Dibujado = false;

    void MuesProc();

protected:
    // A plan reads its tables and the sheet at every drawing.
    void ProcPrincipal(bool) override { MuesProc(); }
    bool Opciones() override;

private:
    ErrorMuestreo error_;
    void dibuja(bool compacto);
};

// Kind 23 opens the MIL-STD-105 window.
void RegistraMues105();

} // namespace vt
