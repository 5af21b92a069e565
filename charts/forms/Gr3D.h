#pragma once

#include "charts/CartaTresVias.h"
#include "charts/forms/ChartWindow.h"

#include <QList>
#include <QString>

// The three-way chart window: subgroup means as individuals with their
// moving range, and the ranges within the subgroups, split into stages.
// The computation and layout live in CartaTresVias; the window keeps the
// rows between drawings and the last drawing's chart for the point tools
// and the alarm message.
namespace vt {

class Gr3D : public ChartWindow {
    Q_OBJECT
public:
    explicit Gr3D(QWidget* parent = nullptr);

    RegCaracteristica CaracGrafica;
    ResultadoTresVias Carta;
    QString SufijoTitulo;
    QString TituloX, TituloRM, TituloR;
    const TablaEtapas& Etapas() const { return Carta.etapas; }

    // The last-point alarm messages asked for (point J), recorded until
    // the point tools show them.
    struct PeticionAlarma {
        int punto = 0;
        bool NeedsPass = false;
        bool NeedsLog = false;
    };
    QList<PeticionAlarma> alarmasPedidas;
    void SacaAlarma(int punto);

    const FilasCarta& Filas() const { return filas_; }
    QString ModoEtapa() const override;

    // The main procedure.
    void GVarProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GVarProc(leer); }
    bool Opciones() override;

private:
    FilasCarta filas_;
    bool hayFilas_ = false;
};

// Registers Gr3D for chart kind 4.
void RegistraGr3D();

} // namespace vt
