#pragma once

// The rename of a machine, product, format or characteristic code, without
// the window: what each kind of code touches (as data), the statements
// that rename a sheet's storage, and the rename log RenameReport.txt.

#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

enum class ClaseCambio { Maquina, Producto, Formato, Caracteristica };

// What a kind of code is to the rename.
struct DatosClaseCambio {
    ClaseCambio clase;
    const char* menu;          // "PopMaqRename" ...: the procedure in error texts
    int textoPregunta;         // the prompt, section 82
    const char* nivel;         // the level tag GoodClave judges the code by
    const char* tabla;         // the catalog table and its key
    const char* clave;
    int textoExiste;           // the refusal (or the merge question), section 82
    QStringList columnas;      // "TABLE.COLUMN" of the catalog, in the order they change
    const char* columnaRouter; // the key column of the routers' channel tables
};
const DatosClaseCambio& DatosClase(ClaseCambio c);

// The routers' channel tables, in the order they change.
QStringList TablasRouter();

// One data sheet the rename reaches: its format, machine and product codes
// (trimmed, as the relation rows hold them).
struct UnidadCambio {
    QString forma, maquina, producto;
    bool operator==(const UnidadCambio&) const = default;
};
// The sheets a code reaches through the catalog's relations, each list in
// ascending code order and the generic "***" passed over: a machine's
// products and their formats; a product's formats times its machines; a
// format's products and their machines; a characteristic's formats, their
// products and their machines. The codes are bound.
QList<UnidadCambio> UnidadesCambio(db::Conexion& con, ClaseCambio c, const QString& viejo);

// The rename of a JET sheet's column: names quoted for the kind.
QString RenombraColumnaJet(const QString& tabla, const QString& viejo, const QString& nuevo);
// SQL Server: a table renamed, and a column of a table; the names are
// quoted as names and the texts as literals, so a code's own characters
// stay in it.
QString SpRenameTabla(const QString& viejo, const QString& nuevo);
QString SpRenameColumna(const QString& tabla, const QString& viejo, const QString& nuevo);
// A sheet's server table: the prefix ("Datos_", "Log_", "Audit_") and the
// format, machine and product codes joined by "_".
QString TablaServidor(const QString& prefijo, const QString& f, const QString& m, const QString& p);

// The entries of the rename log (without the CR LF that ends each); `fecha`
// is the date and time in the general date form.
QString EntradaInicio(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo);
QString EntradaCatalogo(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo);
// `rutaQAR` is the routers' configuration file the run opened.
QString EntradaRouter(ClaseCambio c, const QString& fecha, const QString& rutaQAR, const QString& viejo,
                      const QString& nuevo);
QString EntradaFin(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo);
// A characteristic's sheet table about to change: the path + ".Datos" or
// ".Audit" on JET, the table's name on a server.
QString EntradaHoja(const QString& fecha, const QString& hoja);

// CambioClaveVLTR: every row of `tabla` whose `columna` holds `viejo` gets
// `nuevo`, on `con` (inside the caller's transaction: the catalog's columns
// change together). A row whose new key would duplicate an existing row
// keeps the old code, as a merge needs; for each such row the entries of
// the log are returned (the error, "Action: Resume Next"). Any other error
// of the layer passes to the caller. The names are quoted, the codes bound.
QStringList CambioClaveVLTR(db::Conexion& con, const QString& tabla, const QString& columna, const QString& viejo,
                            const QString& nuevo, const QString& fecha);

// CambioClaveQAR: every row of `tabla` whose `columna` holds `viejo` gets
// `nuevo`, on the routers' configuration database `con` (inside the
// caller's transaction). Returns the rows' ids, so that a run undone after
// this database committed gives exactly those rows their old code back.
// Errors pass to the caller.
QList<qint64> CambioClaveQAR(db::Conexion& con, const QString& tabla, const QString& columna, const QString& viejo,
                             const QString& nuevo);

// The routers' configuration database: the first field of the first line
// of QARDirec.OMX in the configuration folder; empty when the file is
// missing or names nothing.
QString RutaQARConf();

// What one rename is asked to do.
struct PeticionCambio {
    ClaseCambio clase = ClaseCambio::Maquina;
    QString viejo, nuevo;
    // A characteristic merged into an existing one: sheets that hold both
    // columns keep both, rows that would be duplicates keep the old code.
    bool fusion = false;
};

enum class EstadoCambio {
    Hecho,     // everything moved to the new code
    Rechazado, // nothing changed: `mensaje` names what blocks
    Deshecho,  // a step failed and everything was taken back: `mensaje` tells the error
};
struct ResultadoCambio {
    EstadoCambio estado = EstadoCambio::Rechazado;
    QString mensaje;
};

// Called with the number of each step that changes something, in the order
// they come (1 for the first), before it is taken; whatever it raises fails
// that step. Tests make step k fail through it.
using AntesDePaso = std::function<void(int paso)>;

// The log and the journal of the installation's renames, in RutaApp.
QString RutaBitacoraCambio();
QString RutaDiarioCambio();

// The rename of `p.viejo` to `p.nuevo`, all or nothing, on the catalog
// `catalogo` (open): the sheets the code reaches (folders and files moved,
// or a characteristic's column renamed in Datos and Audit of each sheet;
// the server tables), the catalog's columns and the routers' channel
// tables (for a characteristic their additional-characteristic columns
// too). Every target is checked absent and every database opened before
// the first change; each folder, file or column change is journaled before
// it is made; the catalog's and the routers' transactions commit last. A
// failing step takes back everything done, last first. A locked database
// offers Retry and Cancel; Cancel takes the run back. Sybase and Informix
// keep their sheets under the old code, so a rename is refused there. The
// log gets every step, the undo and the outcome.
ResultadoCambio CascadaCambioClave(db::Conexion& catalogo, const PeticionCambio& p, const AntesDePaso& antes = {});

// The run a left-over journal tells of: taken back, or, when its commits
// had begun, completed (the catalog's and the routers' columns rewritten
// again, which changes nothing that already moved). The log tells what was
// done; the journal goes.
ResultadoCambio RecuperaCambio(db::Conexion& catalogo);

// The journal of a rename's folder and file moves, beside the rename log.
// Each move is written to it, and flushed, before it is made, so that a run
// that fails later, or is stopped at any moment, can be undone: the moves
// are taken back last first. The journal is UTF-8, since codes of the
// double-byte languages name folders the code page cannot write.
class DiarioCambio {
public:
    explicit DiarioCambio(const QString& ruta) : ruta_(ruta) {}
    const QString& ruta() const { return ruta_; }
    // Moves the folder or file `desde` to `hacia`, journaled first. False,
    // with nothing moved and `error` telling why, when the target exists,
    // the source is missing or the move fails.
    bool Mueve(const QString& desde, const QString& hacia, QString* error);
    // The moves and the sheets' columns (JET) a run is about to make,
    // journaled together before the first of them: one flush for the run,
    // not one a step. Taking back passes over those never made. False when
    // the journal cannot be written.
    struct Columna {
        QString hoja, tabla, viejo, nuevo;
    };
    bool Anuncia(const QList<std::pair<QString, QString>>& movidas, const QList<Columna>& columnas);
    // A move Anuncia journaled, made; false with `error` as Mueve.
    static bool Renombra(const QString& desde, const QString& hacia, QString* error);
    // The commits are about to begin: from here on the run is completed, not
    // taken back. Cancela voids that mark again (a commit failed and the
    // databases that had committed were given back).
    bool Confirma(const PeticionCambio& p);
    bool Cancela();
    // The rename whose commits had begun, when the journal holds such a mark.
    bool Confirmado(PeticionCambio* p) const;
    // Takes back every move and column of the journal, last first, and
    // removes it; the lines "Undo: Name <hacia> as <desde>" of the moves
    // taken back, for the log. A move or column journaled but never made is
    // passed over.
    QStringList Deshace();
    // The run went through: the journal goes.
    void Termina();
    // A journal left by a run that did not end.
    bool Pendiente() const;

private:
    bool Escribe(const QString& linea, QString* error);
    QStringList Lineas() const;
    QString ruta_;
};

// Adds one entry and its CR LF to the log `ruta` (made when missing), in
// Windows-1252. False when the log cannot be written.
bool AgregaBitacora(const QString& ruta, const QString& entrada);

} // namespace vt
