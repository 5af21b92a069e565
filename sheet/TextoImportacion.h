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

// The clipboard's text as TextoImportacion: CR LF, a lone line feed (what
// Linux programs put on the clipboard) and a lone carriage return each end
// a line, so that every line end of another program gives its own line.
QString TextoImportacionDelPortapapeles(const QString& texto);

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

// The cells of a TextoImportacion text where they lie: [inicio, fin) of
// the text, `limpia` when they hold no control character but line feeds.
struct TramoCelda {
    qsizetype inicio = 0, fin = 0;
    bool limpia = true;
};

// The cell's text as LeeTextoImportacion reads it.
QString TextoDeTramo(const char16_t* texto, const TramoCelda& t);

// The lines of `texto` (TextoImportacion, length n) that begin in [desde,
// hasta), `desde` the start of a line: celda(tramo) for each cell and
// linea() at the end of each line, as LeeTextoImportacion reads them.
// Plain data only: blocks of a text run it side by side.
template <class Celda, class Linea>
void RecorreTextoImportacion(const char16_t* texto, qsizetype n, qsizetype desde, qsizetype hasta, Celda&& celda,
                             Linea&& linea)
{
    bool contenido = false;   // the pending line holds more than line feeds
    TramoCelda t{desde, desde, true};
    for (qsizetype k = desde; k < n; ++k) {
        const char16_t c = texto[k];
        if (c == u'\t') {
            t.fin = k;
            celda(t);
            t = TramoCelda{k + 1, k + 1, true};
            contenido = true;
        } else if (c == u'\r') {
            t.fin = k;
            celda(t);
            linea();
            t = TramoCelda{k + 1, k + 1, true};
            contenido = false;
            if (k + 1 >= hasta)
                return;
        } else if (c >= 32) {
            contenido = true;
        } else if (c != u'\n') {
            t.limpia = false;
        }
    }
    if (contenido) {
        t.fin = n;
        celda(t);
        linea();
    }
}

// Where the first line beginning at or after `desde` begins (n when none).
qsizetype InicioLineaDesde(const char16_t* texto, qsizetype n, qsizetype desde);

// TextoDesdeCSV(*SeparaCSV(texto)) in one pass, by blocks of the text on
// the machine's cores: the same text, or nullopt where SeparaCSV refuses
// the text (`error` then says where, as SeparaCSV says it). Blocks hold
// at least `minimoBloque` characters (tests make them small).
std::optional<QString> TextoImportacionDeCSV(const QString& texto, ErrorCSV* error = nullptr,
                                             std::size_t minimoBloque = std::size_t(1) << 16);

} // namespace vt
