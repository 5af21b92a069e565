#pragma once

#include "analysis/HistoUnLimite.h"
#include "analysis/Histograma.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <vector>

// The histogram and capability study of one two-sided characteristic: the
// class bars, the fitted normal or Pearson curve, lines at the
// specification limits and the statistics panel. A reading walks the rows once for the sums and
// once for the class counts; a view-only redraw draws from what the last
// reading kept.
namespace vt {

class Histo : public ChartWindow {
    Q_OBJECT
public:
    explicit Histo(QWidget* parent = nullptr);

    // What the last reading found; `dibujable` is false when nothing is drawn.
    RegCaracteristica CaracHisto;
    CapacidadHisto Estadisticas;
    ClasesHisto Clases;
    std::vector<double> FrecuenciasHisto;
    qint64 Valores = 0;
    bool Dibujable = false;
    int Avisos = 0;   // notices of an incomplete last subgroup shown
    // One specification limit (sides "S" or "I"): the one-sided study,
    // whose two-sided statistics over the mirrored limits are Estadisticas.
    bool UnLimite = false;
    CapacidadUnLimite EstadisticasUno;

    void HistProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { HistProc(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton button, double x, double y) override;

private:
    bool lee();
    void dibuja();
    // The heading band of the full layout.
    void encabezado();
    bool filas(db::Recordset& rs);
    db::Recordset rs_;
    bool medible_ = true;
    // The last reading found no rows of a window on another format.
    bool sinFilas_ = false;
};

// Kind 14 opens the histogram.
void RegistraHisto();

} // namespace vt
