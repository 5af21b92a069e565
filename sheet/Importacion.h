#pragma once

// Importing a block of text cells into the open data sheet: the text of
// the clipboard or of a CSV file, read as TextoImportacion (a tab ends a
// cell, a carriage return a line), written from the grid's current cell
// into rows found by N. Every characteristic cell goes through the capture
// path's checks (ValidaImportacion), rows get their flag bits and the
// sheet's change dates move back to the earliest date written.

#include "core/formats/Caracteristicas.h"
#include "core/Errores.h"
#include "core/formats/Especificaciones.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "sheet/Captura.h"
#include "sheet/TextoImportacion.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vt {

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

// One refused cell of an import: the line of the text (1-based), the field
// it went to, its text and why.
struct CeldaRechazada {
    int linea = 0;
    QString campo;
    QString texto;
    MotivoRechazo motivo = MotivoRechazo::Ninguno;
    int caracteristica = 0;       // the characteristic it went to (0: a reserved field)
};

struct ResultadoImportacion {
    // Refused cells listed one by one, up to this many; the rest are counted.
    static constexpr std::size_t kRechazosListados = 1000;

    bool completa = false;        // ran to its end
    int escritas = 0, rechazadas = 0;
    std::vector<CeldaRechazada> rechazos;   // the first kRechazosListados refused cells, in order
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
// The same over TextoImportacion as LeeTextoImportacion reads it; the text
// is cut into lines and cells, and plain numbers are judged, by blocks on
// the machine's cores, while the rows are written on this thread.
ResultadoImportacion ImportaTexto(db::Recordset& rs, db::Conexion& con, const QString& texto,
                                  const OpcionesImportacion& op);

} // namespace vt
