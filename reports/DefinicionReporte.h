#pragma once

// The report definition files of the catalog listings and of the
// compliance report: "_Reports/" + name + "RPT.PRO" in the program folder,
// read item by item as comma-separated input items (an item ends at a comma
// or a line end; one in double quotes may hold commas):
//
//   [TITULOS]  one item skipped, then the title lines 1 to 4 of the table
//              (a TAB starts a new cell; an empty line is not printed)
//   [CONSULTA] the source: a table name, or what may follow "Select * from "
//   [COLUMNAS] the group flag ("S": records grouped by the first column), a
//              flag skipped, the totals flag ("S": subtotal and total rows);
//              the number of columns n; then n times the row of the column
//              within a record (from 1; below 1 never printed) and its
//              expression, and with totals a third item, its total kind
//   [FIN]      the end; any other tag is skipped by itself
//
// Column expressions: a field name; "SPC" + n, n empty cells;
// "LEFT$(" + field + "," + two digits + ")", the field's text cut to that
// width; "=" + text + "@" + field, a computed column, which nothing
// computes: it prints an empty cell and totals nothing.

#include <QList>
#include <QString>

#include <array>

namespace vt {

struct ColumnaDefinicion {
    enum class Tipo { Campo, Espacios, Izquierda, Calculada };

    int renglon = 0;
    QString expresion;
    QString total;          // the total kind: "T" totals; "W..." the compliance report's

    // What the expression is, read from its text.
    Tipo tipo() const;
    // The field the column shows (or, for "=" columns, whose type it takes).
    QString campo() const;
    // The n of "SPC" + n; the two digits of "LEFT$" (the width it cuts to).
    int cuenta() const;
    bool totaliza() const { return total == QLatin1String("T"); }
};

struct DefinicionReporte {
    std::array<QString, 4> titulos;
    QString consulta;
    bool agrupa = false;
    bool totales = false;
    QList<ColumnaDefinicion> columnas;

    // The rows of a record: the greatest row number of the columns.
    int renglones() const;
};

// "_Reports/" + name + "RPT.PRO" under the program folder.
QString RutaDefinicionReporte(const QString& nombre);

// Reads the definition at `ruta`. Raises the runtime's errors: 53 (76)
// for a missing file (folder), 62 for a definition that ends before
// "[FIN]", 6 for a row number or count beyond the whole numbers.
DefinicionReporte LeeDefinicionReporte(const QString& ruta);
// The same over a definition's text (the fuzz target reads this way).
DefinicionReporte LeeDefinicionReporteTexto(const QString& texto);

} // namespace vt
