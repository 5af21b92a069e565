#pragma once

// What the reports on the open data sheet (data sheet, X-S-R, free Pareto)
// share around their tables: the report file by the _Reports rule, the
// selection's row range, HeadRepo's head, the selection query, the
// no-data paragraph, the closing lines and the error box.

#include "platform/db/Recordset.h"
#include "reports/FuenteReporte.h"
#include "reports/ReporteAmbito.h"

#include <QString>

#include <functional>

namespace vt {

class EscritorHTML;

// One run of a grid report, taken from its window.
struct ContextoRejilla {
    QString ventana;          // "RHoja": names the error box with the procedure
    QString procedimiento;    // "VaciaHoja"
    QString caption;          // the window's caption: names the report's folder and file
    QString titulo;           // the title in the report language
    QString filtro;           // the window's Filtro, checked by the selection query
    bool conCaracteristica = false;  // the head names the characteristic under the cursor
    int colActual = 0;        // that characteristic
    QString que = QStringLiteral("*");  // IniDataProcOK's column choice; "*" the format's whole list
    FuenteReporte fuente;
};

// The report's table rows, written over the open selection.
using CuerpoRejilla = std::function<void(db::Recordset& rs, EscritorHTML& salida)>;
// What follows "</table>" and "<p></p>" (the data-sheet report's formulas).
using PieRejilla = std::function<void(EscritorHTML& salida)>;

// Writes the report file: the path (Globales().ArchivoReporte), the head,
// the selection; no rows give the paragraph of text 27/27 alone; otherwise
// `cuerpo`, "</table>", "<p></p>", `pie` and "</body></html>". The
// selection's recordset and connection are closed afterwards. A folder
// that cannot be made (CreaDir's box), a file that cannot be written or a
// database error while the rows are read shows the stop box "<ventana>.
// <procedimiento>." with the path and leaves no file: `escrito` is false.
ResultadoReporte EscribeReporteRejilla(const ContextoRejilla& c, const CuerpoRejilla& cuerpo,
                                       const PieRejilla& pie = {});

} // namespace vt
