#pragma once

// The delimited text a data selection is exported as, to the clipboard or
// to a file that spreadsheets open. One layout serves both destinations:
// the file quotes its texts and leaves out the flag column.

#include "core/Utilidades.h"
#include "core/formats/Caracteristicas.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Recordset.h"
#include "platform/files/WholeFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace vt {

struct OpcionesExportacion {
    bool titulos = true;     // station, machine, format, product and the column titles
    bool caraProps = true;   // seven lines of characteristic properties
    bool numero = true;      // a first column with N
    bool identi = true;      // date, shift, operator (and flags on the clipboard), log book
    QString separador = QStringLiteral("\t");
    bool archivo = false;    // false: the clipboard text
};

// The texts the heading lines and titles take from the language table and
// the selection chain, so that the layout itself reads no global state.
struct TextosExportacion {
    std::array<QString, 4> encabezado;   // station, machine, format, product descriptions
    QString lblEspSup, lblLimSupCtl, lblEspNom, lblLimInfCtl, lblEspInf;  // 21/21, 23/21, 25/21, 24/21, 22/21
    QString tituloN, tituloFecha, tituloTurno, tituloOperador;            // 44, 45, 47, 48 of section 0
    QString tituloBitacora;   // 26/0 on the clipboard, 16/21 in the file
    int idioma = 1;
};

// A text cell of the file: in double quotes, every inner quote doubled, so
// that any text (quotes, separators, line breaks) reads back as one cell.
QString CeldaTextoArchivo(const QString& texto);

// The heading, property and title lines (steps 1 to 3 of the layout) for
// the characteristics `seleccion` (indices into `car`).
QStringList LineasEncabezadoExportacion(const OpcionesExportacion& op, const TextosExportacion& tx,
                                        const ArregloCaracteristicas& car, const std::vector<int>& seleccion);

// The line of the recordset's current row: fields by position N, Fecha,
// Turno, Operador, Bitacora, Flags, then characteristic i at 5 + i.
QString LineaDatosExportacion(const OpcionesExportacion& op, const db::Recordset& rs, const ArregloCaracteristicas& car,
                              const std::vector<int>& seleccion);

// The data lines of `rs` from its current row to its end, each handed to
// `linea` in row order. Returns their number.
qint64 FilasExportacion(const OpcionesExportacion& op, db::Recordset& rs, const ArregloCaracteristicas& car,
                        const std::vector<int>& seleccion, const std::function<void(const QString&)>& linea);

// ArchivoExportacion: the heading lines, then one line per row of `rs`
// from its current position to its end, each handed to `linea` (the
// caller joins them with CR LF). Returns the number of data lines.
qint64 ArchivoExportacion(const OpcionesExportacion& op, const TextosExportacion& tx, db::Recordset& rs,
                          const ArregloCaracteristicas& car, const std::vector<int>& seleccion,
                          const std::function<void(const QString&)>& linea);

// The lines of a file export, written to `f` as Windows-1252 text with CR
// LF line ends, in blocks so that a million rows never sit in memory.
class EscritorExportacion {
public:
    explicit EscritorExportacion(files::WholeFileWriter& f) : f_(f) {}
    void linea(const QString& l);
    // Writes what is left and puts the file in place; false when a write or
    // the commit failed, and the file it was to replace then stays.
    bool termina();
    // The errno of the first failed write or of the failed commit (0 when
    // none failed).
    int causa() const { return f_.errorNumber(); }

private:
    void escribe();
    files::WholeFileWriter& f_;
    QByteArray buffer_;
};

} // namespace vt
