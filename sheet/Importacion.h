#pragma once

// Importing a block of text cells into the open data sheet: the text of
// the clipboard or of a CSV file, read as TextoImportacion (a tab ends a
// cell, a carriage return a line), written from the grid's current cell
// into rows found by N. Every characteristic cell goes through the capture
// path's checks (ValidaImportacion), rows get their flag bits and the
// sheet's change dates move back to the earliest date written.

#include "core/Caracteristicas.h"
#include "core/Errores.h"
#include "core/Especificaciones.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vt {

// One cell of TextoImportacion as read: its text with line feeds kept
// (they reach only the log-book field) and the other control characters
// dropped.
using LineaImportacion = QStringList;

// Reads TextoImportacion into lines of cells. A tab ends a cell, a carriage
// return ends a line; the text after the last separator is a cell too, and
// a last line without a line break is imported. A line feed stays in the
// cell (the writer keeps it only for the log book); every other character
// below code 32 is dropped. Nothing after the last line end but line feeds
// makes no line.
std::vector<LineaImportacion> LeeTextoImportacion(const QString& texto);

// Where a CSV text breaks the rules of RFC 4180.
struct ErrorCSV {
    int linea = 0;     // 1-based line of the file
    int columna = 0;   // 1-based character position in that line
    QString motivo;
};

// SeparaCSV over a whole text (RFC 4180): records end at CR LF, LF or CR
// outside quotes; a field in double quotes may hold commas and line
// breaks, and a doubled quote inside it is one quote. A quote never
// closed, a quote inside an unquoted field, or text after a closing quote
// refuses the whole text (nullopt, `error` says where).
std::optional<std::vector<QStringList>> SeparaCSV(const QString& texto, ErrorCSV* error = nullptr);

// The CSV records as TextoImportacion: cells joined by tabs, each line
// ended by CR LF. A line break inside a cell becomes a line feed (which
// only the log-book field keeps); a tab inside a cell would split it and
// becomes a blank.
QString TextoDesdeCSV(const std::vector<QStringList>& registros);

// What an import needs to know of the sheet and the user.
struct OpcionesImportacion {
    int columnaInicial = 6;       // the grid's current column (1 Fecha .. 5 + i characteristic i)
    qint32 nInicial = 1;          // N of the first line
    int colFecha = 0, colHora = 0;   // ImportCSV: file columns of the date and the time (0 none)
    bool csv = false;             // ImportCSV (date and time columns, Turno from Fecha)
    bool sobrescribe = false;     // right 5: cells holding a value may be replaced
    QString usuario;              // Operador of a new row
    double ahora = 0;             // FECHA of a new row
    const ArregloCaracteristicas* caracteristicas = nullptr;
    const HistEspecificacionesT* historia = nullptr;
};

struct ResultadoImportacion {
    bool completa = false;        // ran to its end
    int escritas = 0, rechazadas = 0;
    qint32 ultimaN = 0;           // N of the last line
    int campoDerecho = -1;        // the rightmost field written
    QString nombreCampoDerecho;
    std::optional<double> fechaMinima;   // the earliest FECHA of a row written
    // The failure that ended it: the line (1-based), the field's name and the step.
    int lineaError = 0;
    QString campoError, paso;
    ErrorInfo error;
};

// Writes `lineas` into `rs` (the grid's recordset: fields N, Fecha, Turno,
// Operador, Bitacora, Flags, then the characteristics), finding rows by N
// and adding missing ones. All lines run in one transaction on `con` with
// one savepoint per line: a failing line leaves nothing of itself, the
// lines before it stay. The flags are rewritten for each saved row.
ResultadoImportacion ImportaLineas(db::Recordset& rs, db::Conexion& con, const std::vector<LineaImportacion>& lineas,
                                   const OpcionesImportacion& op);

} // namespace vt
