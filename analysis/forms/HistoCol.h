#pragma once

#include "analysis/HistogramaColectivo.h"
#include "charts/forms/Colectivos.h"

#include <QList>
#include <QString>

// The collective histogram window: a grid of small histograms with their
// indices, one per chosen characteristic of kind V or A (TipGra "HCOL") or
// one per stratum of the characteristic ColAbs ("HEST"). A right click on
// a cell opens its full histogram, or a union column's sub-format. The
// cells are computed when the rows are read and only drawn again on a
// resize, a focus, a colour or a print.
namespace vt {

class HistoCol : public VentanaColectiva {
    Q_OBJECT
public:
    explicit HistoCol(QWidget* parent = nullptr);

    struct Celda {
        int caracteristica = 0;  // index in the window's column records
        QString titulo;
        FiltroPanelT filtro;     // "HEST": the stratum's filter
        CeldaHisto calculo;
        bool calculada = false;  // false: its computation failed
    };
    QList<Celda> Celdas;
    // Statements the last reading ran on the sheet.
    int Sentencias = 0;

    void HistProc(bool leer);
    // The right click's drill-down at page point (x, y): the window it
    // opened, or nullptr.
    VentanaGrafica* AbreCelda(double x, double y);
    // The charted characteristics in order (kind V or A, in the selection list).
    QList<int> CaracteristicasCelda() const;
    // The column records the window charts (the search dialog's own).
    const ArregloCaracteristicas& Columnas() const;

protected:
    void ProcPrincipal(bool leer) override { HistProc(leer); }
    VentanaGrafica* Desglose(double x, double y) override { return AbreCelda(x, y); }
    bool Opciones() override;

private:
    ParamCelda parametros(int caracteristica) const;
    void leeCaracteristicas();
    void leeEstratos();
    void calcula(Celda& c, const std::vector<double>& valores, const RectPanel& r);
    void errorCelda(const Celda& c, const RectPanel& r, const LayerError& e);
    RectPanel rect(int numero) const;
    bool leido_ = false;
};

// Registers HistoCol for chart kinds 15 ("HCOL") and 16 ("HEST").
void RegistraHistoCol();

} // namespace vt
