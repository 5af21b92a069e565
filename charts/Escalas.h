#pragma once

// The value scales beside the plots, the time-axis label of each point and
// the texts written beside points (labels and the chart notes of the log
// book), on the logical 640 x 480 page of the current target.

#include "charts/Series.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace vt {

// Numeric labels of `pasos` + 1 equal steps along one side of a box:
// "V" right-aligned ending at x = izq from the bottom up, "H" centred along
// y = arr. The decimals follow the range (at least `decimales`, at most 6).
// "V" labels wider than izq are drawn in a smaller font, so that none runs
// off the page's left edge; the target's font is given back afterwards.
// Any error shows "Salida. Escala." and returns.
void Escala(const QString& orientacion, double minimo, double maximo, int izq, int arr, int der, int aba,
            int pasos, int decimales);
// The steps of an "H" scale from `minimo` to `maximo` between x = izq and
// der whose labels keep a blank between neighbours: `pasos` or, when they
// would run into each other, the largest divisor of it that does (every
// second, third ... label of the full scale); 1 at the least.
int PasosLegiblesH(double minimo, double maximo, int izq, int der, int pasos, int decimales);
// Raises the x labels' step `*tics` (never lowers it: the raised step is
// kept for later drawings) so that labels as wide as `etiqueta` in the
// target's font (a chart passes its last point's, the widest), centred in
// cells `celda` units wide, keep a third of a label, and at least a blank,
// between them. Nothing without `tics` or with cells of no width; the step
// stops at the largest a Tics holds.
void ElevaPasoEtiquetas(qint16* tics, const QString& etiqueta, double celda);
// Integer labels from the maximum down, at most about `etiquetas` of them.
void EscalaEntera(const QString& orientacion, double minimo, double maximo, int izq, int arr, int der, int aba,
                  int etiquetas);

// What the time-axis label reads of a point's (first) row; a null or
// invalid value skips its piece of the label.
struct FilaEtiqueta {
    QVariant Fecha;   // FECHA
    QVariant Turno;   // TURNO
    QVariant N;       // the row's number
    QVariant Columna; // the column chosen for scale type "C"
};
// The label of point `punto` by the scale type (`tipo`: "F" the date
// pattern `patron`, "A" the row number, "R" the point number, "C" the
// chosen column); any other type gives "".
QString EtiquetaEjeX(const QString& tipo, const QString& patron, const FilaEtiqueta& fila, qint32 punto);
// The same, stored in etiquetas[punto] (grown as needed; index 0 unused).
void EtiquetaEjeX(QStringList& etiquetas, const QString& tipo, const QString& patron, const FilaEtiqueta& fila,
                  qint32 punto);

// Each point's label pieces (each piece ended by "&") written one under
// another beside the point, cut to end near x = 622. etiquetas[i] is the
// label of point i.
void EtiquetasPuntos(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n, int extra,
                     double maximo, double minimo, const QStringList& etiquetas);

// The log books of the drawing's rows by their number N, built once per
// drawing.
using BitacorasPorFila = QHash<qint64, QString>;

// The chart notes of each point's rows (row numbers in `filas`, 1-based
// with index 0 unused, rows per
// point `porPunto`, numbers not above 0 skipped) written beside the point,
// one under another. A row number missing from `bitacoras` raises 3021
// ("No current record"), as the chart's handler expects.
void NotasBitacoraPuntos(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n,
                         int extra, double maximo, double minimo, const BitacorasPorFila& bitacoras,
                         const QString& nombreColumna, const QList<qint64>& filas, int porPunto);

} // namespace vt
