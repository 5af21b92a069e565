#pragma once

// The page layouts of the attribute and minimum-maximum charts on the
// current target (screen, clipboard picture or printer slot): page,
// heading, statistics panel, plot with its bands and lines, the vertical
// scale, the x labels and the notes. Points, labels, grid lines and the
// click range lie over the proportional width (the share of the point
// cells the groups fill); the control band, the centre line and the
// minimum-maximum chart's limit steps and specification bands span the
// full width.

#include "charts/CartaAtributos.h"
#include "charts/CartaMinMax.h"
#include "charts/HerramientasPunto.h"
#include "core/config/ParamGrafica.h"

#include <QString>

#include <functional>

namespace vt {

struct DibujoPeriodos {
    ParamGraficaT param;        // Grid, Limi, Bita, Rang, Tics
    qint16* tics = nullptr;     // ParamGrafica.Tics: raised when labels would overlap, and kept
    bool mini = false;          // compact layout (monitor mode on screen)
    bool imprimiendo = false;
    int decimales = 2;
    QString lados = QStringLiteral("B");
    qint32 pxGr = 0;            // the window's copy of PxGr after AjustaPxGr
    QString titulo;             // the attribute chart's title line
    QString nombrePeriodo;      // the period's name (none for "S" and others)
    // Texts of the chart's section by item, in the chart language.
    std::function<QString(int item)> texto;
    // Values; the p chart's ratios and limits (proportions) with " %".
    std::function<QString(double)> formato;
    std::function<QString(double)> formatoRazon;
    std::function<void()> encabezado;     // the full layout's heading
    std::function<QString(qint32 k)> etiqueta;  // x label of group k
};

// Where the chart was laid out, for the point tools.
struct GeometriaPeriodos {
    int izq = 68, der = 618, derProp = 618, arr = 0, aba = 0;
    qint32 grupos = 0;
    int holgura = 0;
    // The slot layout of a click: up to the last drawn point.
    RanurasGrafica ranuras() const;
};

// x of the plot's proportional right edge for g groups over |pxGr| cells.
int DerechaProporcional(int izq, int der, qint32 grupos, qint32 pxGr);

GeometriaPeriodos DibujaAtributos(const CartaAtributos& c, const DibujoPeriodos& d);
GeometriaPeriodos DibujaMinMax(const CartaMinMax& c, const DibujoPeriodos& d);

} // namespace vt
