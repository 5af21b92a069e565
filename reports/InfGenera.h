#pragma once

// The listing engine: a report definition (DefinicionReporte.h) run over
// the catalog and written as an HTML report, with the sort order, range and
// selection conditions a user chose in the listing window. The compliance
// report runs the same engine over its work table with the options of
// VarianteListado.
//
// What a user types (the range ends, the condition values) enters the
// query only as bound values; field names pass through NombreSQL.

#include "reports/FuenteReporte.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace vt {

class EscritorHTML;

// A field a user sorts, ranges and selects a listing on.
struct CampoListado {
    QString nombre;     // the field of the listing's source
    QChar tipo;         // 'T' text, 'N' number, 'D' date
    QString titulo;     // its caption in the language asked for

    // What a field chooser shows: the caption + " (" + the kind + ")".
    QString linea() const;
};

// A number format: "###,###,…,##0", then "." and `decimales` zeros when
// asked, cut to its last `ancho` characters, a leading "," made "#".
// Mascara(0, 6) is "##,##0", Mascara(2, 14) "###,###,##0.00".
QString Mascara(int decimales, int ancho);

// One condition of a query, its values bound.
struct CondicionSQL {
    QString sql;            // with one "?" per value
    QVariantList valores;
    QString texto;          // the same with the values written as SQL literals
    bool vacia() const { return sql.isEmpty(); }
};

// The condition that `campo` of kind `tipo` ('T', 'N' or 'D') meets
// `comparacion` ("=", "<", ">", "<=", ">=", "<>") with `valor`. For texts
// "=" is LIKE the value as a pattern ("%" and "_" keep their meaning) and
// "<>" NOT LIKE; numbers and dates are compared as the values they read
// as. Another kind or comparison gives no condition. A number or date
// text that does not read as one raises the runtime's type mismatch (13).
CondicionSQL FiltroCond(const QString& campo, QChar tipo, const QString& comparacion, const QString& valor);

struct CondicionListado {
    CampoListado campo;
    QString comparacion;
    QString valor;
};

// What the listing window asks for.
struct PeticionListado {
    QString ventana = QStringLiteral("VTCRep");   // names the window in the error box
    QString reporte;                              // the listing: its definition file
    QString titulo1, titulo2;
    FuenteReporte fuente;
    CampoListado orden;                           // the first sort field
    bool descendente = false;
    std::optional<CampoListado> orden2;           // the second, when chosen
    bool descendente2 = false;
    QString desde, hasta;                         // the range on the first sort field
    std::optional<CondicionListado> condicion1, condicion2;
    bool unionO = false;                          // the two conditions joined by or
};

// The query a request gives over `fuente`, once the probe told the first
// sort field's type (an ADO type code), and the lines the head shows.
struct ConsultaListado {
    QString sql;
    QVariantList valores;
    QString rango;          // the range condition as text; empty: no range
    QString filtro;         // the conditions as text (FiltroActivo); empty: none
    QString descripcion;    // "<text 13/58> <conditions>." ; empty: none
    QString orden;          // the order line
};
// The range takes the type's branch: numbers (2 to 6) between the values
// the boxes read as, dates (7) between the two dates when the boxes hold
// dates (a box that holds something else gives no range), texts between the
// texts. An empty box, or one at its default ("0" and "999999" for
// numbers, "ZZZZ" at the end for texts), leaves that end open. Raises 13
// for a number box that does not read as one.
ConsultaListado ArmaConsulta(const PeticionListado& p, const QString& fuente, int tipoOrden);

// The compliance report's differences. The fields are the caller's own
// constants, never a user's text (its filter comes bound in `condicion`).
struct VarianteListado {
    QString cadena;             // the database of the source (empty: CadenaConfig)
    QString columnasSonda;      // added after "Select Top 1 *" of the type probe
    QString columnasConsulta;   // added after "Select *" of the listing
    QString orden;              // the fixed order list
    CondicionSQL condicion;     // restricts the rows when not empty
    std::function<void(EscritorHTML&)> cabeza;  // the head after the skeleton's first lines
    // The compliance report's reading: a second group level on the fourth
    // column, the "W" total kinds, its total cells and its progress text.
    bool cumplimiento = true;
    // A definition file of its own (empty: the listing's in _Reports), and
    // what each title line of the table shows (null: the line as written).
    QString definicion;
    std::function<QString(const QString&)> titulo;
};

// The progress of a run: the text of the record being written, given at
// most every 100 ms.
using ProgresoListado = std::function<void(const QString&)>;

// Writes the listing into the file at `salida`. Any failure (the
// definition, the query, the file) shows the window's box naming the
// definition file or the query, leaves no file (nor a partial one) and
// gives false. On success Globales().FiltroActivo holds the conditions
// (with the values as literals).
bool InfGenera(const PeticionListado& p, const QString& salida, const ProgresoListado& progreso = {},
               const VarianteListado* variante = nullptr);

} // namespace vt
