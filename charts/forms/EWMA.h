#pragma once

#include "charts/CartaEWMA.h"
#include "charts/forms/VentanaControl.h"

#include <QHash>
#include <QString>

// The EWMA chart window: the exponentially weighted moving average of one
// characteristic with its range panel below. The computation and layout
// live in CartaEWMA; the window keeps the rows between drawings and the
// last drawing's chart for a click on a point and the alarm message.
namespace vt {

constexpr int TipoEWMA = 6;

class EWMA : public VentanaControl {
    Q_OBJECT
public:
    explicit EWMA(QWidget* parent = nullptr);

    CartaEWMA Carta;
    Tabla<qint32> AlarmasGrafica;  // (N, 2): points 1 to N, EWMA and range panel
    Capacidad CapacidadGrafica;
    QString TituloX, TituloR;

    MensajeAlarma ComponeMensaje(int punto) const override;
    RanurasGrafica Ranuras() const override;

    // The main procedure.
    void GVarProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GVarProc(leer); }
    bool Opciones() override;
};

// Registers EWMA for chart kind 6.
void RegistraEWMA();

} // namespace vt
