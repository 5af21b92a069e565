#pragma once

// The texts an import reads: TextoImportacion (a tab ends a cell, a
// carriage return a line) and CSV files by RFC 4180. Outside input: both
// readers take any text.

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

} // namespace vt
