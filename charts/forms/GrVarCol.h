#pragma once

#include "charts/CartaColectiva.h"
#include "charts/forms/Colectivos.h"

#include <QList>
#include <QString>

#include <memory>

// The collective X-R chart window: a grid of small X-R (or I-Rm) panels,
// one per chosen variable characteristic of the format (TipGra "XRCOL") or
// one per stratum of the characteristic ColAbs ("XREST"). A right click on
// a panel opens that panel's full chart. The panels are computed when the
// rows are read and only laid out again on a resize, a focus or a colour.
namespace vt {

class GrVarCol : public VentanaColectiva {
    Q_OBJECT
public:
    explicit GrVarCol(QWidget* parent = nullptr);

    // One panel as the last reading computed it.
    struct Panel {
        int caracteristica = 0;  // CaracPanel: index in CaracVentana
        QString titulo;
        FiltroPanelT filtro;     // "XREST": the stratum's filter
        qint32 filas = 0;        // rows read
        std::shared_ptr<const FilasCarta> datos;  // "XREST": the stratum's rows
        ResultadoCarta carta;
        bool calculado = false;  // false: its computation failed
        TrazosSerie trazos;  // its lines on screen, until it is computed again
    };
    QList<Panel> Paneles;

    // The main procedure.
    void GrVarProc(bool leer);
    // The right click's drill-down at page point (x, y): the window it
    // opened, or nullptr.
    VentanaGrafica* AbrePanel(double x, double y);
    // The characteristics of the panels in order ("_" & name & "?" in the
    // selection list, analysis kind "V").
    QList<int> CaracteristicasPanel() const;

protected:
    void ProcPrincipal(bool leer) override { GrVarProc(leer); }
    VentanaGrafica* Desglose(double x, double y) override { return AbrePanel(x, y); }
    bool Opciones() override;

private:
    void leeCaracteristicas();
    void leeEstratos();
    void calculaPanel(Panel& p, const FilasCarta& filas, qint32& pxGr);
    void dibujaPanel(Panel& p, int numero);
    void errorPanel(const Panel& p, const RectPanel& r, const LayerError& e);
    bool leido_ = false;
    // "XRCOL": the rows all panels share (their labels read them).
    std::shared_ptr<const FilasCarta> filasBase_;
};

// Registers GrVarCol for chart kinds 2 ("XRCOL") and 3 ("XREST").
void RegistraGrVarCol();

} // namespace vt
