#pragma once

// What the collective X-R, histogram and box-plot windows share beyond the
// frame: their grid and kind, the opening of their main procedure and its
// heading, the characteristics they chart, the strata of a window's
// characteristic, the values of a column of the window's rows, the
// sub-format a union sheet's column opens and the drill-down of a right
// click.

#include "charts/CartaColectiva.h"
#include "charts/forms/ChartWindow.h"
#include "charts/forms/CursorEspera.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace vt {

// The characteristics of `caracteristicas` (from 1, in order) whose
// analysis kind is one of `tipos` ("V", "VA") and whose "_name?" item
// stands in the selection list `seleccion`.
QList<int> CaracteristicasColectivas(const ArregloCaracteristicas& caracteristicas, const QString& seleccion,
                                     const QString& tipos);

// A collective window: a grid of cells, one per charted characteristic
// (its main TipGra) or one per stratum of the characteristic ColAbs (the
// strata TipGra).
class VentanaColectiva : public ChartWindow {
    Q_OBJECT
public:
    Grilla Divisiones;           // ColumnasGrilla, FilasGrilla
    int Arriba = 77;             // the grid's top
    QString SufijoTitulo;

protected:
    VentanaColectiva(const QString& nombre, const QString& tipGraEstratos, QWidget* parent);
    bool estratos() const;
    // The characteristics' grid with the big first panel (CBig).
    bool grande() const;
    // The start of the main procedure. A strata window whose column is not
    // in the format draws nothing, and one whose column's analysis kind is
    // not among `tipos` prints the column and text item/section of the
    // program's language; a window of neither TipGra draws nothing: false
    // then. Otherwise sets SufijoTitulo (the window's caption text in the
    // chart language) and true.
    bool ColumnaColectiva(const QString& tipos, int item, int seccion);
    // The grouping expression of the strata of CStrat (ClaseEstrato first
    // settles how they compare); empty when there is none or ColAbs is not
    // a column of the format.
    QString ExpresionEstratos();
    // The page in colour 0 and, outside monitor mode, the chart heading of
    // characteristic `indice` of `columnas` (0 for the characteristics'
    // grid) over rows `primera` to `ultima` and dates `inicio` to `fin`;
    // in monitor mode a strata window's caption names its column instead.
    void EncabezadoColectivo(const ArregloCaracteristicas& columnas, qint32 primera, qint32 ultima, double inicio,
                             double fin);
    // The monitor layout: the user's monitor right, on screen only.
    static bool Monitor();
    // The heading strip a click below counts from: 0 in monitor mode, else 77.
    static int Franja();
    // A right click opens what lies under it (Desglose).
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;
    // The window's drill-down at page point (x, y): the window it opened,
    // or nullptr.
    virtual VentanaGrafica* Desglose(double x, double y) = 0;
    // The drill-downs of a right click. The full chart of kind `tipo` for
    // the window's stratum `estrato` (its filter and condition).
    ChartWindow* AbreEstrato(int tipo, const FiltroPanelT& estrato);
    // The full chart of kind `tipo` for characteristic `idx` named
    // `columna`; but on a union sheet a column (other than the first) that
    // opens another union format opens kind `tipoColectivo` with the main
    // TipGra on that format.
    ChartWindow* AbreCaracteristica(int tipo, int idx, const QString& columna, int tipoColectivo);
    // AbreEstrato for cell `celda` (from 1) of the strata `celdas` (each
    // with its `filtro`); nullptr outside them.
    template <typename Celdas>
    ChartWindow* AbreCeldaEstrato(int celda, const Celdas& celdas, int tipo)
    {
        return celda < 1 || celda > celdas.size() ? nullptr : AbreEstrato(tipo, celdas[celda - 1].filtro);
    }
    // AbreCaracteristica for cell `celda` (from 1) of the characteristics'
    // grid that charts `cars`, the column named as in `columnas`; nullptr
    // outside the grid's cells.
    ChartWindow* AbreCeldaCaracteristica(int celda, const QList<int>& cars, const ArregloCaracteristicas& columnas,
                                         int tipo, int tipoColectivo);

    // A layer error of the main procedure `procedimiento` ("GrVarProc"),
    // under the window's name.
    void ReportaErrorProc(const QString& procedimiento, const LayerError& e) const;

private:
    QString tipGraEstratos_;
};

// The error of drawing one panel, under the heading "`rutina`(x1, y1, x2,
// y2, `caracteristica`, `cuenta`, `texto`)." of the panel's corners `r`.
void ReportaErrorPanel(const QString& rutina, const RectPanel& r, int caracteristica, int cuenta,
                       const QString& texto, const LayerError& e);

// One group of the strata query.
struct EstratoVentana {
    QVariant valor;     // as the query gave it, bound as text into its panel's filter
    qint64 cuenta = 0;
    QVariant maxi, mini;  // with the extremes' column only
};

// Runs the strata query of the window's sheet over the selection's rows
// (the grid's, or those between the selection's dates), with the filter
// and, when `columnaExtremos` is set, that column's extremes per stratum.
// A refused filter shows the checker's message. Leaves the window's
// connection open. `sentencias` counts the statements run.
QList<EstratoVentana> LeeEstratosVentana(ContextoVentana& c, int colAbs, const QString& filtro,
                                         const QString& columnaExtremos, int& sentencias);

// The non-null values of a field of the recordset from its first row, in
// row order: by name, or by position when `posicion` is 0 or more.
std::vector<double> ValoresColumna(db::Recordset& rs, const QString& campo, int posicion = -1);

// The union format whose first column is `columna` (CXFFORMA, trimmed),
// looked up on the catalog with the name bound; empty when none.
QString SubformatoUnion(const QString& columna);

} // namespace vt
