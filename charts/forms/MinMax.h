#pragma once

#include "charts/CartaMinMax.h"
#include "charts/forms/VentanaPeriodos.h"

#include <QString>

// The minimum-maximum chart window: per period group the mean, the
// extremes and the group's limits. The computation and layout live in
// CartaMinMax and AtributosDibujo; the window keeps the rows and the last
// chart between drawings, for the redraws that only show them again and
// the point click. The class shares its name with the range helper MinMax
// of CartaVariables: outside its own members it is named `class MinMax`.
namespace vt {

class MinMax : public VentanaPeriodos {
    Q_OBJECT
public:
    explicit MinMax(QWidget* parent = nullptr);

    CartaMinMax Carta;

    MensajeAlarma ComponeMensaje(int punto) const;
    // The chart judges no rules: a click and a drawing open the same list.
    void SacaAlarma(int punto, bool clic = false) override;

    const FilasCarta& Filas() const { return filas_; }

    // The main procedure.
    void MinMaxProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { MinMaxProc(leer); }
    bool Opciones() override { return OpcionesDe(QStringLiteral("MINMAX")); }
    bool LeeFilas(bool abiertas) override;
    void Calcula() override;

private:
    FilasCarta filas_;
};

// Registers MinMax for chart kind 8.
void RegistraMinMax();

} // namespace vt
