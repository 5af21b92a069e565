#pragma once

// The customer's compliance-indices report: for each format of the scope
// and each of its products, the share of conforming values of the critical
// characteristics (criticality 3 or more, kinds V, A and D) over the chosen
// machines in each calendar period, judged by the limits in force at each
// row's date; per period the totals, the global index and the index
// weighted by each product's share of the period's tonnage; then the log
// book of the first period. Periods that start by 30 June 2006 take the
// first half of 2006 from the format's legacy totals file.

#include "reports/ReporteCliente.h"
#include "reports/Tonelaje.h"

#include <QString>
#include <QStringList>

namespace vt {

// A product's counts in the legacy totals file.
struct TotalesLegado {
    double conformes = 0;
    double pruebas = 0;
};
// The legacy file of a format: CarpetaHojas + the trimmed key +
// "ENEJUN06.TXT", found without regard to case; empty when there is none.
QString RutaTotalesCliente(const QString& formato);
// The counts of `producto` (trimmed, upper case, compared exactly) in the
// file's records "key, conforming, tests", read from the start; a record
// "FIN", the end of the text or a record cut short before the product's
// gives 0 and 0.
TotalesLegado TotalesClienteDeTexto(const QString& texto, const QString& producto);
TotalesLegado LeeTotalesCliente(const QString& ruta, const QString& producto);

// The tonnage step's tables: the TONELAJE sums by period and column and,
// per column, the product key its set-up's formula names.
struct TonelajeIndices {
    TablaTonelaje periodo;
    QStringList familias;   // 1-based: element 0 unused
    // The family's share of period p's tonnage: the first column naming it
    // over the period's total; 0 when none names it or either is 0.
    double FactorTonelaje(const QString& familia, int p) const;
};

// The tonnage step (TonelajeProc and TonelajeProcDeta): the TONELAJE sheet
// of every machine TONELAJE of product TONELAJE summed as the tonnage
// report does, with the history warning and every column read. Writes
// nothing. The tables start empty at every run, so a step that fails (its
// box shown) or finds no format weights every product by 0.
TonelajeIndices TonelajeIndicesProc(const ContextoCliente& c);

// The layout of the indices table (stops at 1, 18, 58 and every 11).
const FormaTablaCliente& FormaIndices();

// The report procedure (HabiliProc): the file, its title lines, each format
// of the scope (SelFormatos, SelMaquinas, SelProductos; an empty one takes
// the current key) through HabiliProcDeta.
ResultadoCliente HabiliProc(const ContextoCliente& c, const TonelajeIndices& tonelaje);

} // namespace vt
