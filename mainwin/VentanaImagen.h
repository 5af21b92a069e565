#pragma once

#include "charts/forms/ChartWindow.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

class QWidget;

// The chart frame as the two windows on the product picture use it: the
// product's picture kept in G2 and painted below the heading band, the
// rectangle it was painted in (where the entry boxes and summary labels
// stand), the heading of a characteristic, the size of the controls' font
// and the colours of the colour code by a value's status.
namespace vt {

class VentanaImagen : public ChartWindow {
    Q_OBJECT
public:
    explicit VentanaImagen(const QString& nombre, QWidget* parent = nullptr);

    // The product's picture: MapaProducto in the images folder, or
    // "Blank.jpg" there when that cannot be read (null when neither can).
    QImage G2;
    // Where AjustaPicture painted it, in G1's 640 x 480 units.
    QRectF RectImagen;

    // Reads G2 again for the current product.
    void CargaG2();
    // Paints G2 on the current target below a band of y0 units (of 480),
    // fitted and centred, and records the rectangle.
    void AjustaPicture(double y0);
    // The chart heading for characteristic i (0: none), the window's filter
    // and `titulo`; without dates for a window that shows no selection.
    void EncabezadoImagen(int i, const QString& titulo, bool sinFechas);

    // The frame of a drawing: record 0 on paper in black and white, the
    // heading band for characteristic i (none for a monitor user's screen)
    // with the caption of language section `seccion`, and the picture.
    void DibujaImagen(int i, int seccion, bool sinFechas);
    // A tool tip's end: for every kind but "L" the nominal value in force
    // now, in the column's format, and the unit, each followed by a blank.
    static QString NominalTip(int i);

    // The controls' font: the window's font name, bold and italic, at the
    // size factor (the smaller side of G1 in twips) / 5400 x FuentePtos,
    // and at least 7 points.
    QFont FuenteControles() const;
    // G1 units to G1 pixels and back.
    QPoint Pixeles(const QPointF& unidades) const;
    QPointF Unidades(const QPoint& pixeles) const;
    // The width in G1 pixels of a box of width code 1, 2 or 3 (12 % of the
    // scale width, x 14 / 9, x 30 / 9); -1 for other codes.
    int AnchoPorCodigo(int codigo) const;

    // Text and back colour of status s (8: a plain label) in the colour
    // code; `vacio` for an empty box.
    static QPair<QColor, QColor> ColoresEstado(const std::array<qint32, 16>& codigo, int s, bool etapaC,
                                               bool vacio = false);
    // Paints a control's text and background.
    static void Colorea(QWidget* w, const QPair<QColor, QColor>& colores);

    void Form_Load() override;
};

// "C" as the stage mode of the record (trimmed, any case).
bool EtapaControl(const RegCaracteristica& car);

} // namespace vt
