#pragma once
// Where the main window puts its controls for a size (all in twips), so
// that the rule can be checked without a window.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace vt {

constexpr double AnchoMinimoPrincipal = 11940;
constexpr double AltoMinimoPrincipal = 5400;

struct DisenoPrincipal {
    bool agrandar = false;        // below the minimum: resize first, nothing else
    double ancho = 0, alto = 0;   // the size to set when agrandar
    double izquierdaEtiqueta2 = 0, izquierdaCombo2 = 0, anchoCombo = 0;
    // Left/top of each chart button shown, by chart kind (1..30); kinds
    // without a button are absent.
    QList<QPair<int, QPointF>> botones;
    int columnas = 0;
    double anchoRejilla = 0, altoRejilla = 0;
    double anchoBitacora = 0, topBitacora = 0, topEtiquetaBitacora = 0, topPie = 0, topBotones = 0;
};

// `monitor`: the user works in monitor mode (no chart buttons);
// `usuGrafi`: his chart rights, position i "1" for kind i.
DisenoPrincipal CalculaDiseno(double ancho, double alto, bool monitor, const QString& usuGrafi, int tiposGrafica = 30);

// Where the sheet's controls stand in the client area (below the menu bar,
// above the status bar) of height `altoCliente`. The rule counts from the
// outer window's bottom; the client area is that much shorter, so its
// bottom band holds, from the grid down: the log-book line (label, box and,
// to the right of the box, the user's photo), then the footer and its two
// buttons. The grid ends above that band whatever the size.
struct ZonasPrincipal {
    QRectF rejilla, etiquetaBitacora, bitacora, foto, pie, conf, visual;
};
constexpr double TopRejillaPrincipal = 1200;
constexpr double AnchoFotoPrincipal = 780, AltoFotoPrincipal = 975;
ZonasPrincipal CalculaZonas(const DisenoPrincipal& d, double altoCliente);

// The plant map's picture of natural size `imagen` fitted into `area`: the
// largest scale that keeps its proportions, centred. An empty picture
// takes the whole area.
QRectF AjustaMapa(const QRectF& area, const QSizeF& imagen);

// Where a map label stands on the fitted picture: `x` and `y` are the
// stored percentages of its width and height from its top-left corner.
QPointF PosicionEtiquetaMapa(const QRectF& imagen, double x, double y);

} // namespace vt
