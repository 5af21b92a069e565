#pragma once

#include "analysis/PlanVariables.h"
#include "analysis/forms/Muestreo.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

// The variables sampling windows: MIL-STD-414 ("MueVa" settings, kind 22)
// and ANSI/ASQ Z1.9 ("MueZ1", kind 25) judge the first n values of a
// variables column against the specification limits by the standard
// deviation method, and draw the plan, the estimates, the verdict and the
// OC curve by the normal approximation.
namespace vt {

constexpr int CodigoMues414 = 22;
constexpr int CodigoMuesZ19 = 25;

class MuesVariables : public VentanaMuestreo {
    Q_OBJECT
public:
    MuesVariables(Norma norma, QWidget* parent);

    // What the last drawing found.
    PlanVariable Plan;
    JuicioVariables Resultado;
    double LSL = 0, USL = 0;
    std::vector<PuntoOC> Curva;

protected:
    void IniciaDibujo() override { Curva.clear(); }
    void Juzga(const QString& tipo) override;
    bool Opciones() override;

private:
    PlanVariables& ajustes() const;
    void dibuja(bool compacto);
    Norma norma_;
};

class Mues414 : public MuesVariables {
    Q_OBJECT
public:
    explicit Mues414(QWidget* parent = nullptr) : MuesVariables(Norma::M414, parent) {}
};

class MuesZ19 : public MuesVariables {
    Q_OBJECT
public:
    explicit MuesZ19(QWidget* parent = nullptr) : MuesVariables(Norma::Z19, parent) {}
};

// Kinds 22 and 25 open the MIL-STD-414 and Z1.9 windows.
void RegistraMuesVariables();

} // namespace vt
