#pragma once

#include "charts/CartaVariables.h"
#include "charts/forms/ChartWindow.h"

#include <QList>
#include <QString>

// The variables chart window: X-R (Tag "1"), X-S (any other Tag), or
// individuals with moving ranges whenever the characteristic's subgroup
// size is 1. The computation and layout live in CartaVariables; the window
// keeps the charted rows between drawings and the last drawing's chart
// state for the point tools and the alarm message.
namespace vt {

class GrVar : public ChartWindow {
    Q_OBJECT
public:
    explicit GrVar(QWidget* parent = nullptr);

    // The chart state of the last drawing.
    RegCaracteristica CaracGrafica;
    ResultadoCarta Carta;
    QString TituloX, TituloR;
    double CpkGrafica = 0;
    const TablaEtapas& Etapas() const { return Carta.etapas; }

    // The last-point alarm message asked for by each drawing (point L).
    // It records the request until the point-tools window shows it.
    struct PeticionAlarma {
        int punto = 0;
        bool NeedsPass = false;
        bool NeedsLog = false;
    };
    QList<PeticionAlarma> alarmasPedidas;
    void SacaAlarma(int punto);

    // The rows the last reading took.
    const FilasCarta& Filas() const { return filas_; }
    QString ModoEtapa() const override;

    // The main procedure.
    void GVarProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GVarProc(leer); }

private:
    bool leeFilas(const QString& columna);
    FilasCarta filas_;
    bool hayFilas_ = false;
};

// Registers GrVar for chart kinds 1 (X-R) and 5 (X-S).
void RegistraGrVar();

} // namespace vt
