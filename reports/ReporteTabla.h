#pragma once

// The table reports a customer report shows in a viewer of its own: a
// listing definition (DefinicionReporte.h) read by the listing engine over
// the data source the caller names, with formula fields whose values the
// title lines show and up to two sort fields looked up among the source's
// columns. The result is an HTML report under _Reports.

#include "reports/FuenteReporte.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace vt {

struct PeticionReporteTabla {
    QString ventana = QStringLiteral("PreviewCR9");   // names the window in its boxes
    QString titulo;             // the window's caption: the report's head and file name
    QString Reporte;            // the definition file
    QString TipoCnx;            // the engine tag of the data source
    QString DataSource, UserName, Password, ICatalog;
    std::array<QString, 9> FormulaNom, FormulaVal;
    QString FormulaSelReg;
    QString SortCampo1, SortDir1, SortCampo2, SortDir2;
    FuenteReporte fuente;
};

// A title line with every formula field it names ("{@PERIODO}", letter
// case ignored) replaced by its value, without the value's enclosing
// double quotes.
QString TituloConFormulas(const QString& linea, const std::array<QString, 9>& nombres,
                          const std::array<QString, 9>& valores);

// Writes the report into `salida`. False, after the box that says why,
// for a definition file that is not there, a selection formula (which
// nothing here can apply), a data source kind that cannot be read here
// (Informix, an unknown tag), or a failure of the engine. A sort field that
// no column of the source holds gives the stop box naming it and the rows
// are not sorted by it.
bool EscribeReporteTabla(const PeticionReporteTabla& p, const QString& salida);

// The rows of the tables of an HTML report as the suite writes it, one
// list of cell texts per "<tr>" (entities read back).
QList<QStringList> CeldasTablaHTML(const QString& html);

} // namespace vt
