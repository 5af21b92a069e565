#pragma once

// Filters of the data selections: the typing help of the filter boxes (the
// kind of the column before an operator and the operand template it gets)
// and the checking of a typed filter, which is rebuilt for the sheet's
// database with every value as a bound parameter. A filter is a condition
// over the sheet's columns: comparisons, Like, Between, In, Is Null, joined
// by And, Or, Not and parentheses, with number, text and date literals.
// Anything else (statements, comments, subqueries, functions, unknown
// names) is refused before the query is built.

#include "core/formats/Caracteristicas.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vt {

// "*NUM*", "*TXT*" or "*BAD*" followed by the column named before the
// operator at the end of `texto`.
QString TipoCampoFiltro(const QString& texto, const ArregloCaracteristicas& caracteristicas);
QString TipoCampoFiltro(const QString& texto);

// What the typing help does to a filter box: the new text and the one
// character to select, or the message to show when the column is unknown.
struct AyudaFiltroT {
    bool cambia = false;
    QString texto;
    int selInicio = 0;
    int selLargo = 0;
    QString mensaje;   // shown with the exclamation icon
};
AyudaFiltroT AyudaFiltroTexto(const QString& texto, const ArregloCaracteristicas& caracteristicas);

// A column a filter may name, and how its literals are bound.
struct ColumnaFiltro {
    enum Clase { Numero, Texto, Fecha };
    QString nombre;
    Clase clase = Texto;
};
// The reserved columns and the characteristics (elements 1..) of the array.
QList<ColumnaFiltro> ColumnasFiltro(const ArregloCaracteristicas& caracteristicas);

// The filter with the English names of the reserved columns, written in
// brackets ([DATETIME], [SHIFT], [OPERATOR], [LOG], any letter case),
// turned into the sheet's own, unless a characteristic bears that name.
QString ReemplazaAlias(const QString& filtro, const ArregloCaracteristicas& caracteristicas);

struct FiltroSQL {
    bool valido = true;
    QString sql;             // empty for a blank filter
    QVariantList params;     // in the order of the ? of sql
    int posicion = 0;        // 1-based position of the fault
    QString error;           // the message for the user
};
// Checks `filtro` and writes it for database kind `tipo` (column quoting).
FiltroSQL AnalizaFiltro(const QString& filtro, const QList<ColumnaFiltro>& columnas, const QString& tipo);

} // namespace vt
