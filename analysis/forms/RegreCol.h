#pragma once

#include "charts/CartaColectiva.h"
#include "analysis/Regresion.h"
#include "charts/forms/ChartWindow.h"

#include <QDateTime>
#include <QPair>

#include <vector>

namespace vt {

constexpr int CodigoRegreCol = 29;

// The regression of the window's column Y on every numeric characteristic
// of the selection, Y included, one small panel each, judged by R². The
// format's columns are read in one query; every panel fits from the
// columns kept. A right click on a panel opens its full regression.
class RegreCol : public ChartWindow {
    Q_OBJECT
public:
    explicit RegreCol(QWidget* parent = nullptr);

    int RetrasoX = 0;
    int OrdenRegre = 1;

    // One panel of the last drawing.
    struct Panel {
        int caracteristica = 0;  // the X characteristic's index
        RectPanel rect;
        ParesRegresion pares;
        AjusteRegresion ajuste;
    };
    const std::vector<Panel>& Paneles() const { return paneles_; }
    Grilla Grid() const { return grilla_; }
    // The characteristics charted, in array order.
    QList<int> Caracteristicas() const;

    void ColProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { ColProc(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton button, double x, double y) override;

private:
    bool lee();
    void ajusta();
    void dibujaPanel(Panel& p, int filas);

    bool hayFilas_ = false;
    std::vector<CeldasRegresion> columnas_;  // by characteristic index; empty when not charted
    std::vector<Panel> paneles_;
    Grilla grilla_{1, 1};
    int arriba_ = 77;
    QPair<double, double> fechas_{0, 0};
};

// The panel box of cells f to l (1-based, row by row) of a grid whose top
// is `arriba`.
RectPanel PanelRegresion(int f, int l, Grilla g, int arriba);

// Kind 29 opens the collective regression.
void RegistraRegreCol();

} // namespace vt
