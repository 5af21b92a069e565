#pragma once

#include "charts/CartaArcoIris.h"
#include "charts/forms/VentanaControl.h"

#include <QHash>
#include <QString>

// The pre-control chart window: pairs of consecutive readings against the
// zones of the tolerance, each with its verdict. The computation and
// layout live in CartaArcoIris; the window keeps the rows between drawings
// and the last drawing's pairs for a click and the alarm message.
namespace vt {

constexpr int TipoArcoIris = 9;

class ArcoIris : public VentanaControl {
    Q_OBJECT
public:
    explicit ArcoIris(QWidget* parent = nullptr);

    CartaArcoIris Carta;

    MensajeAlarma ComponeMensaje(int punto) const override;
    RanurasGrafica Ranuras() const override;

    // The main procedure.
    void ArcoIrisProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { ArcoIrisProc(leer); }
    bool Opciones() override;

private:
    bool compacta_ = false;
};

// Registers ArcoIris for chart kind 9.
void RegistraArcoIris();

} // namespace vt
