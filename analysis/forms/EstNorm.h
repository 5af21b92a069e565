#pragma once

#include "analysis/Normalidad.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <vector>

// The normality study of one characteristic column: the probability plot
// of the class shares, the box plot of the five numbers and the histogram
// with its normal curve on one value axis, and a column of statistics with
// the correlation test of the probability plot.
namespace vt {

constexpr int CodigoEstNorm = 21;

class EstNorm : public ChartWindow {
    Q_OBJECT
public:
    explicit EstNorm(QWidget* parent = nullptr);

    // What the last reading found; `Dibujable` is false when nothing is drawn.
    RegCaracteristica CaracNorm;
    EstudioNormalidad Estudio;
    bool Dibujable = false;
    int Avisos = 0;   // notices of an incomplete last subgroup shown

    void EstNormProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { EstNormProc(leer); }
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton button, double x, double y) override;

private:
    void lee();
    void dibuja();
    void panelHistograma(int y1);
    void panelCaja(int y1, int y2);
    void panelProbabilidad(int y1, int y2);
    void columna();
    double posicion(double v) const;
    bool medible_ = true;
    bool pocos_ = false;
};

// The probability labels of the normal-score axis, 0.135 % to 99.865 %, at
// the scores -3 to 3 between `arriba` and `abajo`, right-aligned at x + 64.
void EscalaACN(int x, int arriba, int abajo);

// Kind 21 opens the normality study.
void RegistraEstNorm();

} // namespace vt
