#pragma once

#include "charts/AlarmaGrafica.h"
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

    // The alarm message of a point (1 to J) as the log window shows it.
    MensajeAlarma ComponeMensaje(int punto) const;
    // Opens the point's message; `clic`: asked by a click, not by the drawing.
    void SacaAlarma(int punto, bool clic = false);

    const FilasCarta& Filas() const { return filas_; }
    QString ModoEtapa() const override;

    // The main procedure.
    void GVarProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GVarProc(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;
    void SueltaHerramienta(Herramienta herramienta, double x, double y) override;
    void FijaLimites() override;
    void AbreAlarmaUltimoPunto(int punto) override;

private:
    bool leeFilas(bool abiertas);
    // What the point tools need of the last drawing.
    PuntosEnEtapas puntosEnEtapas();
    FilasCarta filas_;
    bool hayFilas_ = false;
};

// Registers Gr3D for chart kind 4.
void RegistraGr3D();

} // namespace vt
