#pragma once

// The rename of a machine, product, format or characteristic code, without
// the window: what each kind of code touches (as data), the statements
// that rename a sheet's storage, and the rename log RenameReport.txt.

#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QStringList>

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
QString EntradaRouter(ClaseCambio c, const QString& fecha, const QString& rutaApp, const QString& viejo,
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
    // Takes back every move of the journal, last first, and removes it; the
    // lines "Undo: Name <hacia> as <desde>" of the moves taken back, for the
    // log. A move journaled but never made is passed over.
    QStringList Deshace();
    // The run went through: the journal goes.
    void Termina();
    // A journal left by a run that did not end.
    bool Pendiente() const;

private:
    QString ruta_;
};

// Adds one entry and its CR LF to the log `ruta` (made when missing), in
// Windows-1252. False when the log cannot be written.
bool AgregaBitacora(const QString& ruta, const QString& entrada);

} // namespace vt
