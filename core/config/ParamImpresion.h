#pragma once

#include "core/config/ConfItems.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>

// The chart print layout: how many charts share a page, where each one sits
// (percent of the printable page), its pen width and the colour mode.
namespace vt {

struct ParamImpresionT {
    qint16 NGraficas = 1;    // charts per page, 1 to 4
    qint16 Posicion = 0;     // chart of the page printed last; 0 starts a new page (not saved)
    qint16 Avanza = 0;       // "Avanzar Hoja" check box value, 0 or 1
    std::array<qint16, 4> Alto{90, 90, 90, 90};
    std::array<qint16, 4> MargSup{5, 5, 5, 5};
    std::array<qint16, 4> Ancho{90, 90, 90, 90};
    std::array<qint16, 4> MargIzq{5, 5, 5, 5};
    std::array<qint16, 4> Lineas{1, 1, 1, 1};
    qint16 ColorByN = 0;     // option values: -1 chosen, 0 not
    qint16 ColorFG = -1;
    qint16 ColorBG = 0;

    bool operator==(const ParamImpresionT&) const = default;
};

// The printer as the chart drawing finds it after InitImpre.
struct Impresora {
    QString Nombre;
    QString Archivo;   // a PDF file in place of the printer
    bool Horizontal = false;
    int Copias = 1;
    double ScaleHeight = 480;
    double ScaleWidth = 640;
    double ScaleTop = 0;
    double ScaleLeft = 0;
    int DrawWidth = 1;
};

// VTImpre.OMX: items separated by commas or line ends.
LecturaConf LeeImpre(const QString& path, ParamImpresionT& p);
// The VTImpre.OMX layout, one number a line.
QStringList LineasImpre(const ParamImpresionT& p);

// The standard arrangement of n charts (1 to 4), every line width 1.
void DisposicionEstandar(int n, ParamImpresionT& p);

// A chart's box on the preview, in inches of the page (8.5 x 11 upright,
// 11 x 8.5 lying), from percentages; the clamped values come back in place.
QRectF CajaVistaPrevia(double& alto, double& margSup, double& ancho, double& margIzq, bool horizontal);

// Maps chart k (1 to 4) of the layout onto the printer's scale (its
// 640 x 480 logical area fills the chart's box) and sets the pen width.
// Raises the runtime's errors (division by zero for a height of 0).
void MapeaGrafica(const ParamImpresionT& p, int k, Impresora& printer);

// Prepares the printer for the next chart: a new page (none started or the
// last one full) asks for the printer first. False when the user cancels
// that dialog (silently) or on an error (shown).
bool InitImpre();

} // namespace vt
