#pragma once

// The search report: a workbook template whose defined names say what goes
// where, filled with the last search's values, descriptions, statistics and
// chart pictures, every worksheet protected, and saved under a new name
// beside the template (the template itself is never written), then handed
// to the desktop to open.

#include "dialogs/LlenadoLibro.h"
#include "platform/xlsx/Workbook.h"
#include "sheet/Busqueda.h"

#include <QImage>
#include <QString>

#include <functional>

namespace vt {

class InformeBusqueda {
public:
    explicit InformeBusqueda(const BusquedaGeneral& busqueda);

    // lblName of the window.
    std::function<void(const QString&)> progreso;
    // The picture of a chart kind (1 control chart, 14 histogram, 15
    // collective histogram) for a result column; by default the window
    // registered for the kind, or the stand-in window, drawn once in its
    // embedded mode.
    std::function<QImage(int tipo, int columna, const QString& tipGra)> grafica;

    // The report run: the template chosen in RutaCCC, filled, saved and
    // opened. Cancelling the choice ends it silently. Returns the filled
    // workbook's path, empty when none was written.
    QString cmdReport_Click();
    // The run over one template; returns the path of the filled workbook,
    // or the empty text when the run ended early (nothing was written).
    QString Ejecuta(const QString& plantilla);

    // The file the filled workbook is saved as: the template's name,
    // "_yymmdd_hhnnss" and ".xlsx", beside it.
    static QString NombreResultado(const QString& plantilla, const QDateTime& cuando);

    // The chart data set the windows read (Seleccion().RsAnalisis): one
    // field per result column 0..C at the column's own position, so that a
    // window reads column c as field c. A column whose key an earlier column
    // already took is named by its ClaveBusqueda.
    void CreaDatosGrafica() const;

    // Whether the run writes something for a defined name: a header code,
    // a prefix served without a result column, or a column's prefix whose
    // key is a result column of the search.
    bool Llenable(const QString& nombreDefinido) const;
    // Empty when the workbook defines a name the run fills; otherwise the
    // message that says what the template lacks, with the names it has.
    QString NombresQueFaltan(const xlsx::Workbook& libro) const;

private:
    const BusquedaGeneral& b_;
};

} // namespace vt
