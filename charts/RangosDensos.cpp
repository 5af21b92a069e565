/*
 * Draws a series of ranges with more points than the screen has columns. Points that share a
 * column are merged into one highest and one lowest value, and these cells go to the ordinary
 * range drawing. The merged cells are stored with the points, so a repaint with the same layout
 * and values does not merge again.
 */
#include "charts/RangosDensos.h"

#include "charts/Dibujo.h"
#include "platform/vb/Convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace vt {

RangosPorColumna AgrupaRangos(const PuntosEtapa& p, int columna1, int columna2, qint32 n, int extra, qint32 columnas)
{
    RangosPorColumna r;
    r.n = std::clamp<qint32>(columnas, 1, std::max<qint32>(1, n));
    // The empty slots shrink in the same ratio as the points: 10000 points with 500 empty slots on
    // 1000 columns keep 50.
    r.extra = vb::CInt(double(extra) * r.n / std::max<qint32>(1, n));
    r.p.Dimensiona(r.n, 2);
    r.p.NumeraPosiciones();
    for (qint32 b = 1; b <= r.n; ++b) {
        // Inverted start values, so the first point of a cell replaces both.
        r.p.ValoresPunto(b, 1) = -1E308;
        r.p.ValoresPunto(b, 2) = 1E308;
    }
    for (qint32 i = 1; i <= n; ++i) {
        // With 10 points in 4 cells, points 1 to 3 go to cell 1, 4 and 5 to cell 2, 6 to 8 to cell
        // 3, 9 and 10 to cell 4. The product is taken in 64 bits because it can pass the 32-bit
        // range.
        const qint32 b = qint32(1 + (qint64(i - 1) * r.n) / n);
        double& alto = r.p.ValoresPunto(b, 1);
        double& bajo = r.p.ValoresPunto(b, 2);
        alto = std::max({alto, p.ValoresPunto(i, columna1), p.ValoresPunto(i, columna2)});
        bajo = std::min({bajo, p.ValoresPunto(i, columna1), p.ValoresPunto(i, columna2)});
    }
    return r;
}

void DibujaRangosDensos(const PuntosEtapa& p, int columna1, int columna2, int izq, int arr, int der, int aba,
                        qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcaFinal)
{
    draw::Target& t = Destino();
    const double anchoPx = (der - izq) * t.pixelWidth() / std::max(1.0, t.scaleWidth());
    const double porCelda = anchoPx / std::max<qint32>(1, n + extra);
    // Paper, a switched-off envelope setting or slots at least a pixel wide get each point drawn
    // by itself.
    if (t.isPaper() || !Graficas().seriesEnvelope || porCelda >= 1) {
        DibujaRangos(p, columna1, columna2, izq, arr, der, aba, n, extra, maximo, minimo, indiceColor, marcaFinal,
                     1);
        return;
    }
    // One cell per device column of the points' share of the plot; kept
    // with the points until they change, so that a repaint walks columns only.
    const qint32 columnas = qint32(std::floor(anchoPx * n / double(n + extra)));
    TrazosPuntos::Rangos& guardados = (*p.trazos).rangos;
    const std::array<qint64, 5> clave{columna1, columna2, n, extra, columnas};
    const quint64 valores = p.ValoresPunto.Generacion();
    // The key covers the layout and the generation covers the values; a difference in either one
    // forms the cells again.
    if (!guardados.r || guardados.clave != clave || guardados.valores != valores) {
        guardados.r = std::make_shared<const RangosPorColumna>(AgrupaRangos(p, columna1, columna2, n, extra, columnas));
        guardados.clave = clave;
        guardados.valores = valores;
    }
    const RangosPorColumna& r = *guardados.r;
    DibujaRangos(r.p, 1, 2, izq, arr, der, aba, r.n, r.extra, maximo, minimo, indiceColor, 0, 1);
}

} // namespace vt
