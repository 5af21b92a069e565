#pragma once

#include "analysis/CajasBigotes.h"
#include "charts/forms/Colectivos.h"

#include <QList>
#include <QString>

// The box-plot window: a grid of horizontal box plots over each chosen
// characteristic's specification scale (TipGra "WBCOL"), or one vertical
// box per stratum of the characteristic ColAbs on a common value axis
// ("WBEST"), with their capability indices. A right click opens the full
// histogram of a cell or a stratum, or a union column's sub-format. The
// boxes are computed when the rows are read; other redraws only draw them.
namespace vt {

class WBoxCol : public VentanaColectiva {
    Q_OBJECT
public:
    explicit WBoxCol(QWidget* parent = nullptr);

    struct Caja {
        int caracteristica = 0;
        QString titulo;          // "WBEST": the stratum's value
        FiltroPanelT filtro;     // "WBEST": the stratum's filter
        CeldaCaja celda;         // "WBCOL"
        CajaT caja;              // "WBEST"
        bool calculada = false;
    };
    QList<Caja> Cajas;
    int Sentencias = 0;
    // "WBEST": the strata counted (the slots), the value axis and whether
    // the limits were inverted.
    int CuentaEstratos = 0;
    double Bajo = 0, Alto = 0;
    bool Invertidas = false;

    void WBoxProc(bool leer);
    VentanaGrafica* AbreCaja(double x, double y);
    QList<int> CaracteristicasCelda() const;

protected:
    void ProcPrincipal(bool leer) override { WBoxProc(leer); }
    VentanaGrafica* Desglose(double x, double y) override { return AbreCaja(x, y); }
    bool Opciones() override;

private:
    RectPanel rect(int numero) const;
    void leeCaracteristicas();
    void leeEstratos();
    void dibujaEstratos(int arriba);
    bool leido_ = false;
};

// Registers WBoxCol for chart kinds 17 ("WBCOL") and 18 ("WBEST").
void RegistraWBoxCol();

} // namespace vt
