/*
 * Writes a data sheet's log rows and its copies of deleted rows, and carries out the deletions
 * those copies belong to. The writers work on the shared ConDatos, which AbreConDatos first brings
 * to CadenaDatos; GrabaLogEn instead uses the connection and transaction its caller holds. Log
 * entries on ConDatos pass through grabaLog, copies and deletions through borrado, and both stop
 * without a message when the data table is missing. borrado prepares the log table and the reason
 * first, then copies, deletes and logs in one transaction. Both show database errors themselves,
 * while the table makers and GrabaLogEn let them rise.
 */
#include "sheet/GrabaLog.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/HojaDatos.h"

namespace vt {

namespace {

// Characters kept of an action or a reason; the RAZON column added to older tables below is
// declared with the same 250, so a longer text has to be cut before it is stored.
constexpr int kLargoLog = 250;

ErrorInfo infoDe(const db::DbException& e)
{
    return ToErrorInfo(e);
}

// The hourglass for as long as a writer runs, on every way out.
struct PunteroEspera {
    PunteroEspera() { vb::SetMousePointer(vb::pointer::Hourglass); }
    // Sets the default pointer, not the one found on entry, so an inner guard that ends also ends
    // the hourglass of an outer one.
    ~PunteroEspera() { vb::SetMousePointer(vb::pointer::Default); }
    PunteroEspera(const PunteroEspera&) = delete;
    PunteroEspera& operator=(const PunteroEspera&) = delete;
};


// Stops a deletion whose copy cannot be made, after its own box.
struct AuditNoCopiable {};

QString sinApostrofes(const QString& t)
{
    return ReemplazaCaracter(t, QStringLiteral("'"), QString());
}

bool esServidor(const QString& tipo)
{
    return tipo == tipobd::SqlServer || tipo == tipobd::MsOleDbSql || tipo == tipobd::Sybase || tipo == tipobd::Informix;
}

// Only a real table counts: any other answer, such as the one for a view, makes the writers stop
// as if there were no sheet.
bool tablaDatosExiste(db::Conexion& con)
{
    return TablaExisteSQL(con, Globales().TablaDatos) == QLatin1String("YESTABLE");
}

QStringList columnasDe(db::Conexion& con, const QString& tabla)
{
    QStringList nombres;
    for (const db::CatalogColumn& c : db::Catalogo(con).Columns(TablaSQLReverse(tabla)))
        nombres << c.name;
    return nombres;
}

// The action is cut to its stored form here, but the reason only loses its apostrophes: its length
// must already be limited, as RazonLog and grabaLog do.
void insertaLogEn(db::Conexion& con, const QString& tablaLog, const QString& accion, const QString& razon)
{
    con.Execute(QStringLiteral("INSERT INTO ") + tablaLog + QStringLiteral(" (FECHA, USUARIO, ACCION, RAZON) VALUES (?, ?, ?, ?)"),
                {vb::FromDate(vb::Now()), Globales().UsuarioActual, AccionLog(accion), sinApostrofes(razon)});
}

void insertaLog(db::Conexion& con, const QString& accion, const QString& razon)
{
    insertaLogEn(con, Globales().TablaLog, accion, razon);
}

// Splits Datos's columns into numbers and the rest for creaAudit; a type not listed, such as a
// date, is added to Audit as text.
bool esNumerico(int tipo)
{
    switch (tipo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
    case db::adtype::Single:
    case db::adtype::Double:
    case db::adtype::Currency:
    case db::adtype::BigInt:
    case db::adtype::Numeric:
    case db::adtype::UnsignedTinyInt:
        return true;
    default:
        return false;
    }
}

// The model sheet's definition of one of its tables.
TablaBD tablaHoja(const QString& nombre)
{
    for (const TablaBD& t : TablasHojaBasica())
        if (t.nombre == nombre)
            return t;
    // A name the model does not have gives a blank definition instead of an error.
    return {};
}

// A new Audit: the reserved columns with N a plain integer, so that a copy
// keeps the N it had in Datos, then Datos's characteristic columns.
void creaAudit(db::Conexion& con)
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet) {
        TablaBD audit = tablaHoja(QStringLiteral("Audit"));
        audit.nombre = g.TablaAudit;
        for (const QString& s : SentenciasEsquema(tipobd::Jet, {audit}))
            con.Execute(s);
    } else {
        con.Execute(SentenciaTablaAudit(g.TipoBD, g.TablaAudit));
    }
    const QList<db::CatalogColumn> cols = db::Catalogo(con).Columns(TablaSQLReverse(g.TablaDatos));
    // Skips the reserved columns by count, not by name, so it relies on Datos having them first.
    // Each remaining column is needed, since copiaAudit names every column of Datos in its insert.
    for (const db::CatalogColumn& c : cols.mid(ColumnasReservadasHoja().size())) {
        const QString tipo = esNumerico(c.type) ? QStringLiteral("V") : QStringLiteral("T");
        con.Execute(QStringLiteral("ALTER TABLE ") + g.TablaAudit + QStringLiteral(" ADD ") + CampoSQL(c.name) + u' '
                    + TipoCampo(tipo, static_cast<int>(c.definedSize)));
    }
}

// Copies the rows of `origen` into Audit on `con` (already in a
// transaction). An Audit that is a view raises AuditNoCopiable after its box.
void copiaAudit(db::Conexion& con, const QString& origen, const QVariantList& params)
{
    const EstadoGlobal& g = Globales();
    const QString estado = TablaExisteSQL(con, g.TablaAudit);
    if (estado == QLatin1String("NO")) {
        creaAudit(con);
    } else if (estado != QLatin1String("YESTABLE")) {
        ui::MsgBox(QStringLiteral("GrabaAudit. ") + g.TablaAudit + QStringLiteral(" should never be a VIEW"));
        // Leaves borrado's transaction uncommitted and is caught there apart from the database
        // errors, so the user does not get a second box.
        throw AuditNoCopiable();
    }
    // Audit's N is a plain integer (made so above, or by the sheet's DDL), so
    // the rows go in with their own N and no identity switch is needed.
    QStringList lista;
    for (const QString& c : columnasDe(con, g.TablaDatos))
        lista << CampoSQL(c);
    const QString campos = lista.join(QStringLiteral(", "));
    // The same list names the target and the source columns, so the two tables may order them
    // differently. `origen` brings its own condition, and `params` fills its question marks in
    // order.
    con.Execute(QStringLiteral("INSERT INTO ") + g.TablaAudit + QStringLiteral(" (") + campos + QStringLiteral(") SELECT ")
                + campos + QStringLiteral(" FROM ") + origen, params);
}

// The copy of `origen` into Audit, its deletion and the log row, those asked
// for, in one transaction on ConDatos; the reason is asked before it begins.
// Errors show `donde` (the caller's heading) followed by `cola`.
bool borrado(const QString& origen, const QVariantList& params, const QString& accion, bool copia, bool borra,
             bool registra, const QString& donde = QStringLiteral("Module1. GrabaAudit."), const QString& cola = {})
{
    const EstadoGlobal& g = Globales();
    PunteroEspera espera;
    try {
        db::Conexion* con = AbreConDatos();
        if (!con || !tablaDatosExiste(*con))
            return false;
        QString razon;
        if (registra) {
            // Done before the transaction begins: a log table created here stays even if the
            // deletion then fails, and no transaction is left open while the user types the
            // reason.
            CreaTablaLog(g.TablaLog);
            razon = RazonLog(accion);
        }
        db::Transaccion t(*con);
        if (copia)
            copiaAudit(*con, origen, params);
        // Uses the same text and values as the copy, and must come after it, since the copy reads
        // these rows from the data table.
        if (borra)
            con->Execute(QStringLiteral("DELETE FROM ") + origen, params);
        if (registra)
            insertaLog(*con, accion, razon);
        t.commit();
        return true;
    } catch (const AuditNoCopiable&) {
        return false;
    } catch (const db::DbException& e) {
        // `espera` lives outside the try block and still holds the hourglass here, so the pointer
        // is put back by hand before the box waits for the user.
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(donde, infoDe(e), cola, cola.isEmpty() ? ui::Icon::Critical : ui::Icon::Exclamation);
        return false;
    }
}

} // namespace

// A connection left open on another sheet is closed first: the trail of
// one sheet never goes into another's.
db::Conexion* AbreConDatos()
{
    EstadoGlobal& g = Globales();
    // Compares the whole connection text, so any difference in it makes the connection be closed
    // and opened again.
    if (g.ConDatos.isOpen() && g.ConDatos.ConnectionString() != g.CadenaDatos)
        g.ConDatos.Close();
    if (!g.ConDatos.isOpen() && !OpenDBOK(g.CadenaDatos, g.ConDatos, true))
        return nullptr;
    return &g.ConDatos;
}

QString AccionLog(const QString& accion)
{
    // Apostrophes go before the cut, so the limit counts stored characters: 251 characters with
    // one apostrophe among them keep all the other 250.
    return vb::Left(sinApostrofes(accion), kLargoLog);
}

void CreaTablaLog(const QString& tabla)
{
    CreaTablaLogEn(Globales().ConDatos, tabla);
}

void CreaTablaLogEn(db::Conexion& con, const QString& tabla)
{
    const EstadoGlobal& g = Globales();
    if (TablaExisteSQL(con, tabla) != QLatin1String("NO")) {
        // The name is compared in upper case, so a column called Razon also counts and the table
        // is left as it is.
        for (const QString& c : columnasDe(con, tabla))
            if (vb::UCase(c) == QLatin1String("RAZON"))
                return;
        QString tipo;
        if (g.TipoBD == tipobd::Jet)
            tipo = QStringLiteral("TEXT(250)");
        else if (g.TipoBD == tipobd::Sybase)
            tipo = QStringLiteral("VARCHAR(250)");
        else
            tipo = QStringLiteral("NVARCHAR(250)");
        con.Execute(QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral(" ADD RAZON ") + tipo);
        return;
    }
    // Jet takes the model sheet's Log under the new name and the listed servers their own
    // statement; for any other kind no table is made and no error raised.
    if (g.TipoBD == tipobd::Jet) {
        TablaBD log = tablaHoja(QStringLiteral("Log"));
        log.nombre = tabla;
        for (const QString& s : SentenciasEsquema(tipobd::Jet, {log}))
            con.Execute(s);
    } else if (esServidor(g.TipoBD)) {
        con.Execute(SentenciaTablaLog(g.TipoBD, tabla));
    }
}

QString RazonLog(const QString& accion)
{
    if (Globales().PoliticaSeguridad.RSoMoCa != 1)
        return QString();
    const QString pregunta = vb::Trim(vb::Left(accion, kLargoLog));
    QString razon;
    // A too short answer is offered again as the default text. "x" has one character and asks
    // again, "ok" has two and ends the loop; blanks around the text do not count.
    do {
        razon = vb::Trim(vb::Left(ui::InputBox(pregunta, LangText(12, 67), razon), kLargoLog));
    } while (razon.size() < 2);
    return razon;
}

namespace {

// A null `razonDada` means that RazonLog decides whether to ask; a given reason, even an empty
// one, is stored without a question.
void grabaLog(const QString& accion, bool once, const QString* razonDada)
{
    EstadoGlobal& g = Globales();
    PunteroEspera espera;
    try {
        db::Conexion* con = AbreConDatos();
        if (!con || !tablaDatosExiste(*con))
            return;
        CreaTablaLog(g.TablaLog);
        if (once) {
            db::Recordset rs;
            // Compares with the stored form of the action: the raw text would not match its own
            // row once an apostrophe had been removed or the end cut.
            rs.Open(QStringLiteral("SELECT COUNT(*) FROM ") + g.TablaLog + QStringLiteral(" WHERE ACCION = ?"), *con,
                    db::CursorType::Static, db::LockType::ReadOnly, {AccionLog(accion)});
            if (NuloACero(rs.value(0)) > 0)
                return;
        }
        // The reason is obtained only now, after the `once` check, so the user is not asked about
        // a row that will not be written.
        insertaLog(*con, accion, razonDada ? vb::Left(vb::Trim(*razonDada), kLargoLog) : RazonLog(accion));
    } catch (const db::DbException& e) {
        QString cola;
        // The hint about the missing column needs both signs, an error number that fits it and the
        // column's name in the description; other errors are shown without it.
        const bool comando = e.number() == db::err::Syntax || e.number() == db::err::NoSuchColumn;
        if (comando && e.description().contains(QLatin1String("Razon"), Qt::CaseInsensitive)) {
            cola = QStringLiteral("\n\n")
                   + (g.TipoBD == tipobd::Jet ? QStringLiteral("Field Razon Text(250) is missing from table ")
                                              : QStringLiteral("Field Razon NVarChar(250) is missing from table "))
                   + g.TablaLog + QStringLiteral("\n\n") + g.ConDatos.ConnectionString();
        }
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(QStringLiteral("Module1. GrabaLog(") + accion + u')', infoDe(e), cola, ui::Icon::Critical);
    }
}

} // namespace

void GrabaLog(const QString& accion, bool once)
{
    grabaLog(accion, once, nullptr);
}

void GrabaLogConRazon(const QString& accion, const QString& razon)
{
    grabaLog(accion, false, &razon);
}

bool GrabaAudit(const QString& origen)
{
    return borrado(origen, {}, QString(), true, false, false);
}

bool BorraFilasConAudit(const QString& origen, const QString& accion)
{
    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    // Without a heading and tail of its own, borrado shows its default heading and the critical
    // icon; the overload below passes a tail, and a non-empty one changes the icon to an
    // exclamation.
    return borrado(origen, {}, accion, p.RMaCoEl == 1, true, p.RMaBiCa == 1);
}

bool BorraFilasConAudit(const QString& origen, const QVariantList& params, const QString& accion, const QString& donde,
                        const QString& cola)
{
    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    return borrado(origen, params, accion, p.RMaCoEl == 1, true, p.RMaBiCa == 1, donde, cola);
}

void GrabaLogEn(db::Conexion& con, const QString& tablaLog, const QString& accion, const QString& razon)
{
    // Creating or widening the table also runs inside the caller's transaction. Nothing is caught
    // here, because a swallowed error would let the caller commit its rows without their log
    // entry.
    CreaTablaLogEn(con, tablaLog);
    insertaLogEn(con, tablaLog, accion, razon);
}

} // namespace vt
