#pragma once

#include "charts/CartaAtributos.h"
#include "charts/forms/VentanaPeriodos.h"

#include <QList>
#include <QString>

// The attribute chart window (p, np, c and u by TipGra): one point per
// period group, each with its own limits. The computation and layout live
// in CartaAtributos and AtributosDibujo; the window keeps the rows and the
// last drawing's chart between drawings, for the redraws that only show
// them again, the point tools and the alarm message.
namespace vt {

class GrAtr : public VentanaPeriodos {
    Q_OBJECT
public:
    explicit GrAtr(QWidget* parent = nullptr);

    int ColTamano = 0;             // the sample-size column's index
    CartaAtributos Carta;
    QString Titulo;

    MensajeAlarma ComponeMensaje(int punto) const;
    void SacaAlarma(int punto, bool clic = false) override;

    const FilasAtributos& Filas() const { return filas_; }
    bool FiltroPermitido() const override;

    // The main procedure.
    void GAtrProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GAtrProc(leer); }
    bool Opciones() override { return OpcionesDe(TipGra); }
    void SueltaHerramienta(Herramienta herramienta, double x, double y) override;
    void FijaLimites() override;
    bool LeeFilas(bool abiertas) override;
    void Calcula() override;
    void AbreAlarmaUltimoPunto(int punto) override;

private:
    TipoAtributo tipo() const { return TipoDeAtributo(TipGra); }
    bool claseD() const;
    FilasAtributos filas_;
};

// Registers GrAtr for chart kinds 10 to 13.
void RegistraGrAtr();

} // namespace vt
