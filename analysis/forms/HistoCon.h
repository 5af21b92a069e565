#pragma once

#include "analysis/ContenidoNeto.h"
#include "analysis/Histograma.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <vector>

// The net-content study of prepackages: a histogram of the column with a
// normal curve, lines at the nominal quantity and one and two tolerable
// negative errors from it, and a panel with the counts, the verdicts and
// the test of the mean.
namespace vt {

constexpr int CodigoHistoCon = 20;

class HistoCon : public ChartWindow {
    Q_OBJECT
public:
    explicit HistoCon(QWidget* parent = nullptr);

    // What the last reading found; `Dibujable` is false when nothing is drawn.
    RegCaracteristica CaracCon;
    EstudioNeto Estudio;
    ClasesHisto Clases;
    std::vector<double> FrecuenciasHisto;
    bool Dibujable = false;

    void HistProcUni(bool leer);

protected:
    void ProcPrincipal(bool leer) override { HistProcUni(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton button, double x, double y) override;

private:
    void lee();
    void dibuja();
    void panel(const QString& formato);
    void panelCompacto(const QString& formato);
    bool medible_ = true;
    bool sinNominal_ = false;
};

// Kind 20 opens the net-content study.
void RegistraHistoCon();

} // namespace vt
