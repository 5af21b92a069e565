#include "core/DisenoPrincipal.h"

#include <algorithm>

namespace vt {

DisenoPrincipal CalculaDiseno(double W, double H, bool monitor, const QString& usuGrafi, int tiposGrafica)
{
    DisenoPrincipal d;
    if (W < AnchoMinimoPrincipal || H < AltoMinimoPrincipal) {
        d.agrandar = true;
        d.ancho = std::max(W, AnchoMinimoPrincipal);
        d.alto = std::max(H, AltoMinimoPrincipal);
        return d;
    }
    d.ancho = W;
    d.alto = H;
    d.izquierdaEtiqueta2 = (W - 1200) / 2 + 960;
    d.izquierdaCombo2 = d.izquierdaEtiqueta2 + 1260;
    d.anchoCombo = (W - 3810) / 2;

    double reserva = 90;
    if (!monitor) {
        // Rows first, then a new column to the right; the last column filled
        // sits at the right edge, so columns are placed once all are known.
        QList<QPair<int, QPair<int, int>>> celdas;  // kind, column, row
        int columna = 0, fila = 0;
        double resto = H - 2550;
        for (int i = 1; i <= tiposGrafica; ++i) {
            if (usuGrafi.mid(i - 1, 1) != QLatin1String("1"))
                continue;
            if (resto < 556) {
                ++columna;
                fila = 0;
                resto = H - 2550;
            }
            ++fila;
            resto -= 555;
            celdas << qMakePair(i, qMakePair(columna, fila));
        }
        d.columnas = celdas.isEmpty() ? 0 : columna + 1;
        for (const auto& c : celdas) {
            const double left = W - 870 - 615.0 * (d.columnas - 1 - c.second.first);
            d.botones << qMakePair(c.first, QPointF(left, 540 + 555.0 * c.second.second));
        }
        reserva = 870 + 615.0 * std::max(0, d.columnas - 1);
    }
    d.anchoRejilla = std::max(4545.0, W - reserva - 60);
    if (d.botones.isEmpty())
        d.anchoRejilla -= 150;
    d.altoRejilla = H - 3075;
    d.anchoBitacora = d.anchoRejilla - 4500;
    d.topBitacora = H - 1905;
    d.topEtiquetaBitacora = H - 1860;
    d.topPie = H - 1560;
    d.topBotones = H - 1530;
    return d;
}

ZonasPrincipal CalculaZonas(const DisenoPrincipal& d, double C)
{
    // The rule's bottom band counts from the outer window's bottom (tops
    // H - 1905, H - 1860, H - 1560, H - 1530); the client area ends 690
    // above it (title bar, menu bar, borders).
    constexpr double marco = 690;
    ZonasPrincipal z;
    z.rejilla = QRectF(120, TopRejillaPrincipal, d.anchoRejilla,
                       std::max(600.0, C + marco - 1905 - 90 - TopRejillaPrincipal));
    // A client area too short for both moves the band down, never into the grid.
    const double baja = std::max(0.0, z.rejilla.bottom() + 90 - (C + marco - 1905));
    const double fondo = C + baja;
    z.etiquetaBitacora = QRectF(120, fondo + marco - 1860, 1200, 255);
    z.bitacora = QRectF(1380, fondo + marco - 1905, std::max(600.0, d.anchoBitacora), 300);
    z.foto = QRectF(z.bitacora.right() + 120, z.bitacora.top(), AnchoFotoPrincipal, AltoFotoPrincipal);
    const double topPie = fondo + marco - 1560;
    z.pie = QRectF(120, topPie, std::max(600.0, z.foto.left() - 60 - 120), fondo - 60 - topPie);
    const double topBotones = fondo + marco - 1530;
    z.conf = QRectF(120 + d.anchoRejilla - 1050, topBotones, 500, 300);
    z.visual = QRectF(120 + d.anchoRejilla - 500, topBotones, 500, 300);
    return z;
}

QRectF AjustaMapa(const QRectF& area, const QSizeF& imagen)
{
    if (imagen.width() <= 0 || imagen.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return area;
    const double s = std::min(area.width() / imagen.width(), area.height() / imagen.height());
    const double w = s * imagen.width(), h = s * imagen.height();
    return QRectF(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

QPointF PosicionEtiquetaMapa(const QRectF& imagen, double x, double y)
{
    return QPointF(imagen.left() + imagen.width() * x / 100, imagen.top() + imagen.height() * y / 100);
}

} // namespace vt
