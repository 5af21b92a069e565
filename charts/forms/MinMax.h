#pragma once

#include "charts/AlarmaGrafica.h"
#include "charts/AtributosDibujo.h"
#include "charts/CartaMinMax.h"
#include "charts/forms/ChartWindow.h"

#include <QString>

// The minimum-maximum chart window: per period group the mean, the
// extremes and the group's limits. The computation and layout live in
// CartaMinMax and AtributosDibujo; the window keeps the rows and the last
// chart between drawings, for the redraws that only show them again and
// the point click. The class shares its name with the range helper MinMax
// of CartaVariables: outside its own members it is named `class MinMax`.
namespace vt {

class MinMax : public ChartWindow {
    Q_OBJECT
public:
    explicit MinMax(QWidget* parent = nullptr);

    RegCaracteristica CaracGrafica;
    CartaMinMax Carta;
    GeometriaPeriodos Geometria;
    QString SufijoTitulo;

    MensajeAlarma ComponeMensaje(int punto) const;
    void SacaAlarma(int punto);

    const FilasCarta& Filas() const { return filas_; }
    QString ModoEtapa() const override;

    // The main procedure.
    void MinMaxProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { MinMaxProc(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;

private:
    bool leeFilas(bool abiertas);
    void cierraFilas();
    void calcula();
    FilasCarta filas_;
    bool hayFilas_ = false;
    bool calculada_ = false;
};

// Registers MinMax for chart kind 8.
void RegistraMinMax();

} // namespace vt
