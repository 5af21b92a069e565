#pragma once

// The audit trail viewer's logic: the caption, the two queries, the sort of
// the log by its headings, the filter bars, the export text and the reason
// given for a log entry. The viewer reads the trail; it changes no stored
// row (a reason for an entry becomes a new Log row).

#include <QList>
#include <QString>
#include <QStringList>

namespace vt {

// Language text 0 of section 67, two blanks and where the sheet lives:
// CarpetaHojas + BaseHoja on JET; ServidorBD "/" CatalogoBD on the SQL
// Server kinds, CatalogoBD "@" ServidorBD on Informix, ServidorBD "."
// CatalogoBD on Sybase.
QString CaptionAuditoria();

// The sort clause the log starts with each time the window loads.
QString OrdenLogInicial();

// The log's query with `orden` for the kind in TipoBD, the date as text
// in sFECHA.
QString ConsultaLog(const QString& orden);

// Every Audit row in N order, those without a date too (their sFecha is
// empty), the date as text in sFecha.
QString ConsultaAudit();

// The sort after a click on the heading of `columna` (sFECHA counts as
// FECHA): the direction turned over when the clause already names it,
// else that column ascending.
QString OrdenLogClic(const QString& orden, const QString& columna);

// One filter cell of a grid: its column, whether the field is a number
// (16- or 32-bit integer or double), a date, or other, and the typed text.
struct CeldaFiltro {
    enum class Tipo { Numero, Fecha, Texto };
    QString columna;
    Tipo tipo = Tipo::Texto;
    QString texto;
};

// The recordset filter of the cells whose text is neither blank nor "%",
// joined with " AND ": numbers "col = text", text fields a prefix match
// "col LIKE 'text%'", dates nothing. A text cell of exactly one character
// gets its "%" in the cell first.
QString FiltroGrid(QList<CeldaFiltro>& celdas);

// The export file the box proposes: RutaApp + "RA_Log_" or "RA_Audit_",
// the moment as yymmdd_hhmmss, and ".xls".
QString ArchivoExportacion(bool audit, double ahora);

// The delimited text of a grid: the headings first, one line per row,
// fields separated by a tab and each preceded by a blank; CR LF lines.
QString TextoExportacion(const QStringList& encabezados, const QList<QStringList>& filas);

// The action of the Log row that gives a reason for an earlier entry,
// naming it by its date, user and action.
QString AccionRazonDe(const QString& fecha, const QString& usuario, const QString& accion);

// A reason typed into the RAZON cell of a log entry: appended as a new Log
// row naming the entry; the entry itself is not rewritten.
void GuardaRazonEntrada(const QString& fecha, const QString& usuario, const QString& accion, const QString& razon);

} // namespace vt
