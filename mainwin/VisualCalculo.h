#pragma once

#include "core/formats/Caracteristicas.h"
#include "sheet/Captura.h"

#include <QPair>
#include <QRectF>
#include <QString>

// What the visual capture window and the picture summary window compute
// about the product picture, without a window: where the picture and the
// boxes stand, a value's status and its colour-code entries, and the
// summary labels' texts.
namespace vt::mainwin {

// The product picture (w x h pixels) fitted below a band of y0 units on a
// target W x H device pixels with scale SW x SH, keeping its shape,
// centred: left, top, drawn width and height in scale units.
QRectF RectanguloImagen(double W, double H, double SW, double SH, double w, double h, double y0);

// A characteristic's box position from its map position in percent.
QPointF PosicionEnImagen(const QRectF& imagen, double coordX, double coordY);

// The tolerance part of a status by limit side: "B" 2 above the
// upper limit and 1 below the lower, "I" 1 below the lower, "S" 2 above
// the upper, other sides 0.
int ParteEspecificacion(const QString& lado, double v, double superior, double inferior);
// The tolerance part plus 4 when, in stage "C", v lies outside the
// control limits.
int EstadoValor(const QString& lado, double v, double lse, double lie, bool etapaC, double lsc, double lic);

// Colour-code entries (text, background) for status s: texts 11
// "Etiquetas", 12 "Dentro Esp.", 14 "Abajo Esp.", 15 "Arriba Esp.";
// backgrounds 1 "No Controlado", 2 "Controlado", 3 "Fuera Control X".
// Status 8 (and a box of kind "L") is a plain label. An empty box is
// "Etiquetas" on "No Controlado".
QPair<int, int> EntradasColorVisual(int s, bool etapaC, bool vacio = false);

// Short form of a summary label: " mean unit " or " 12.50 % ".
QString LeyendaMedida(const QString& media, const QString& unidad);
QString LeyendaDefectos(double presentes, double rechazados);

// The statistics of a measured label's long form, already formatted.
struct DatosLeyenda {
    QString lado, ccpk, unidad;
    QString n, maximo, media, minimo;
    QString sigmaR, sigmaT, s;           // sigma from the mean range, for Cpm, over n - 1
    QString Pp, Ppk, Cp, Cpk, Cpm, Cpmk; // in "0.00"
};
// The long form of a measured label, one line each ending in a line feed
// but the last index line.
QString LeyendaLargaMedida(const DatosLeyenda& d);
// The long form of a defect label: count, accepted and rejected shares.
QString LeyendaLargaDefectos(double presentes, double aceptados, double rechazados);
// A click switches a label between its short and its long form: true when
// the caption is already the long one (longer than 29 characters for a
// measured label, 11 for a defect label).
bool EsLeyendaLarga(const QString& caption, bool defectos);

// The label's top left pulled back inside the picture: bottom first, then
// the right edge, then the left edge.
QPointF DentroDeImagen(const QRectF& etiqueta, const QRectF& imagen);

// The value of a barcode: the caption trimmed and cut before its first blank.
QString ValorDeLeyenda(const QString& caption);

// The text typed into a characteristic's entry box, cut to the box's
// width (9, 14 or 30 characters for width codes 1, 2 and 3), then judged
// as the grid judges a typed value: a measured box refuses a text that is
// not wholly a number, so nothing of "12abc" reaches the grid.
VeredictoCaptura ValidaCajaVisual(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim);

} // namespace vt::mainwin
