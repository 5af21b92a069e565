#pragma once

// The plant map's logic apart from the window: where the level's picture
// stands in the window, where its labels stand on it (percent of the
// picture and back), the mosaic layout, and the catalog writes of label
// positions and level pictures. Geometry is in twips unless named pixels.

#include "platform/db/Conexion.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The picture of natural size `imagen` fitted into the window of size
// `ventana` (its outer size): the area is the window's width less 150 by
// its height less 3060, below the lists (top 1080); the largest scale that
// keeps the picture's shape, centred in that area. A picture without size
// takes the whole area.
QRectF AjustaMapa(const QSizeF& ventana, const QSizeF& imagen);
constexpr double TopMapa = 1080;

// A picture's natural size in twips from its size in pixels.
QSizeF TamanoTwips(const QSize& pixeles);

// A label's stored position (left and top as percent of the picture's
// width and height from its top-left corner) from where it stands.
QPointF PorcentajeEtiqueta(const QRectF& imagen, const QPointF& posicion);

// The mosaic of `n` labels over the picture: `columnas` by `filas`, filled
// row by row; labels beyond the last row stack on the last row. The
// top-left corner of labels 1 to n.
QList<QPointF> LabelOrganiza(const QRectF& imagen, int n, double columnas, double filas);

// The columns and rows typed into the mosaic boxes, when both are numbers
// within the spinners' ranges (1 to 20 columns, 1 to 40 rows); a text that
// is no number counts as 0 and so moves nothing.
constexpr int MosaicoMaxColumnas = 20, MosaicoMaxFilas = 40;
std::optional<QPair<double, double>> MosaicoValido(const QString& columnas, const QString& filas);

// Where a dragged label's top-left corner goes when dropped at `soltado`
// (relative to the control dropped on, whose top-left corner is `destino`)
// with the pointer `desfase` inside the label.
QPointF PosicionSoltada(const QPointF& destino, const QPointF& soltado, const QPointF& desfase);

// The keys of a label's tag ("EXU ", "MXE ", "PXM " or "CXP " and the keys
// padded to their widths, one blank apart), trimmed, in tag order; empty
// for another level word.
QStringList ClavesTag(const QString& tag);

// Stores the position of the label `tag` in its catalog row (EXU, MXE, PXM
// or CXP, keys bound). A tag of another level shows `ventana` + ".
// ActualizarXY. Tag no procesado: " + tag and stores nothing. False when
// nothing was stored; database errors reach the caller.
bool ActualizarXY(db::Conexion& con, const QString& ventana, const QString& tag, float xp, float yp);

// Stores the picture `imagen` of the map level `tag`: "MXE" in ESTMAPA of
// the current station, "PXM" in MAQMAPA of the current machine, "CXP" in
// PROMAPA of the current product. Another level shows "ActualizarMapa ¿" +
// tag + "?" and stores nothing.
bool ActualizarMapa(db::Conexion& con, const QString& tag, const QString& imagen);

// The file name a chosen level picture is kept under in the images folder:
// "Recepcion.jpg" for the user level, "Planta.jpg" for the station level,
// the chosen file's own name for the others.
QString NombreImagenNivel(const QString& nivel, const QString& elegido);
constexpr int LargoMaximoImagen = 30;

// Copies `elegido` into `carpeta` as `nombre`, over the file that a lookup
// without regard to case finds there (so that the lists, which look the
// picture up the same way, show the new one). Nothing is copied when the
// chosen file already is that file. False when the copy failed.
bool CopiaImagen(const QString& elegido, const QString& carpeta, const QString& nombre);

// The photo file of a user: the trimmed code + ".jpg" in the images
// folder; empty when the code cannot name a file.
QString ArchivoFoto(const QString& carpeta, const QString& usuario);

} // namespace vt
