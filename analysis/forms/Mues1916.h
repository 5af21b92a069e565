#pragma once

#include "analysis/Plan1916.h"
#include "analysis/forms/Muestreo.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

// MIL-STD-1916 sampling of one column by the "Mue19" settings: an
// attribute column (kind A or D) by the attributes plan (acceptance on
// zero nonconforming), a variables column (kind V) by the k and F criteria
// on the first n values; both with the OC curve of the attributes plan.
namespace vt {

constexpr int CodigoMues1916 = 24;

class Mues1916 : public VentanaMuestreo {
    Q_OBJECT
public:
    explicit Mues1916(QWidget* parent = nullptr);

    // What the last drawing found.
    Plan1916 Plan;
    ConteoAtributos Conteo;
    Juicio Resultado;
    JuicioVariables1916 Variables;
    double LSL = 0, USL = 0;

protected:
    void Juzga(const QString& tipo) override;
    bool Opciones() override;

private:
    void MuesAtributos(const TablaArchivo& tabla);
    void MuesVariables(const TablaArchivo& tabla);
    void curva(const PaginaMuestreo& g, int derecha, int titulo, int izq, int der, int izqC, int derC);
};

// Kind 24 opens the MIL-STD-1916 window.
void RegistraMues1916();

} // namespace vt
