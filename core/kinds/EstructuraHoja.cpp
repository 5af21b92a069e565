/*
 * Checks that a data sheet's tables hold the columns its format asks for, mends them where they do
 * not, renumbers the column N and rebuilds JET sheet files. VerifyStructOK is the way in when a
 * sheet is opened: analiza compares Datos and Audit with the format, the user may be asked, and
 * ALTER TABLE statements make the changes. A plain N leads to RenumeraIndexaOLD, and an N still
 * not automatic at the end leads a JET sheet to RepairHDArchivo. Renumbering and repair open their
 * own connections and replace the table or the file, so VerifyStructOK closes its connection
 * before calling them. Failures travel as DbException or RenumeraStop and are shown here; the
 * caller mostly sees only true or false.
 */
#include "core/kinds/EstructuraHoja.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "platform/db/DbFiles.h"
#include "platform/db/JetSql.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vt {

namespace {

const QString kVerify = QStringLiteral("Module1. VerifyStructOK.");
const QString kRepair = QStringLiteral("Module1. RepairHD.");

// Kept inside the function so that it exists from the first call on, whatever the start-up order.
// An empty hook turns off the note about surplus columns in VerifyStructOK.
std::function<void(const QString&)>& grabaLogHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

ErrorInfo infoDe(const db::DbException& e)
{
    return ToErrorInfo(e);
}

bool esServidorSql(const QString& t)
{
    return t == tipobd::SqlServer || t == tipobd::MsOleDbSql;
}

// These two kinds are stored as doubles; analiza expects a text column for any other kind.
bool esNumerico(const QString& tipo)
{
    return tipo == QLatin1String("V") || tipo == QLatin1String("A");
}

// The table name goes into the statement as given, so the caller passes it already quoted or
// bracketed.
qint64 cuentaFilas(db::Conexion& con, const QString& tabla)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + tabla, db::CursorType::Static,
                                         db::LockType::ReadOnly);
    const qint64 n = static_cast<qint64>(NuloACero(rs.value(0)));
    rs.Close();
    return n;
}

bool esReservada(const QString& nombre)
{
    // Only the name is upper-cased here, which works because the reserved list is itself in
    // capitals.
    const QString u = vb::UCase(nombre);
    for (const QString& r : ColumnasReservadasHoja())
        if (u == r)
            return true;
    return false;
}

// L1 (without N) or L2 (with N): the reserved columns, then every other
// column of the table in catalog order.
QString listaColumnas(const QStringList& otras, bool conN)
{
    // Without N the engine numbers the inserted rows itself; with N the numbers they already have
    // are carried over. The same list serves as target and source, so the columns pair up by
    // position.
    QString s = conN ? QStringLiteral("[N],[Fecha],[Turno],[Operador],[Bitacora],[Flags]")
                     : QStringLiteral("[Fecha],[Turno],[Operador],[Bitacora],[Flags]");
    for (const QString& c : otras)
        s += u',' + CampoSQL(c);
    return s;
}

// The table's columns as the catalog describes them, N made the automatic
// key (a SELECT ... INTO copy would leave it a plain number); every other
// column keeps its type, NOT NULL, default and text comparison.
QList<db::CatalogColumn> columnasConContador(QList<db::CatalogColumn> columnas)
{
    for (db::CatalogColumn& c : columnas)
        if (vb::UCase(c.name) == QLatin1String("N")) {
            // The declared type and default belong to the plain number; both are emptied so that
            // they do not contradict the automatic numbering set here.
            c.autoIncrement = true;
            c.nullable = false;
            c.declaredType.clear();
            c.defaultValue.clear();
        }
    return columnas;
}

bool tieneCampo(const db::Recordset& rs, const QString& nombre)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A failed alteration of an Audit column, remembered by table, column and
// the type it was to take: in this run for any sheet, and in a JET sheet's
// own file across runs.
QString notaFallo(const QString& tabla, const QString& columna)
{
    // Capitals make the note independent of spelling: column x1 of Audit is noted as "alter
    // AUDIT.X1". The type is not part of this key but the value stored under it.
    return QStringLiteral("alter ") + vb::UCase(TablaSQLReverse(tabla)) + u'.' + vb::UCase(columna);
}

QString claveFallo(const QString& ruta, const QString& tabla, const QString& columna, const QString& tipo)
{
    // The type is part of the key, so a format that later asks for another type or width is tried
    // afresh.
    return ruta + u'|' + notaFallo(tabla, columna) + u'|' + tipo;
}

bool alteracionFallida(db::Conexion& con, const QString& ruta, const QString& tabla, const QString& columna,
                       const QString& tipo)
{
    // The run's memory is asked first and serves every database kind; the note inside the file is
    // read only on JET. An equal type is required, so a note about another width does not count.
    if (Globales().AlteracionesFallidas.contains(claveFallo(ruta, tabla, columna, tipo)))
        return true;
    return con.isJet() && db::jet::fileNote(con.sqliteHandle(), notaFallo(tabla, columna)) == tipo;
}

// Audit only keeps copies of earlier rows: a value there that cannot take
// the column's new type must not keep the sheet from opening. The table is
// left as it was (the alteration is one statement) and the failure logged
// and remembered, so that later openings neither try it again nor ask.
void alteraAudit(db::Conexion& con, const QString& ruta, const QString& tabla, const QString& columna, const QString& tipo,
                 const QString& sql)
{
    // The exception ends here on purpose: VerifyStructOK goes on with its remaining columns,
    // whereas a failure on Datos stops it.
    try {
        con.Execute(sql);
    } catch (const db::DbException& e) {
        qWarning().noquote() << kVerify + QStringLiteral(" ") + tabla + QStringLiteral(" ") + CampoSQL(vb::UCase(columna))
                                    + QStringLiteral(" could not be altered and is kept as it was: ")
                                    + MaskPasswords(e.description());
        Globales().AlteracionesFallidas.append(claveFallo(ruta, tabla, columna, tipo));
        if (con.isJet())
            (void)db::jet::setFileNote(con.sqliteHandle(), notaFallo(tabla, columna), tipo); // the run's memory serves without it
    }
}

// Carries a message ready to be shown. It is thrown inside renumera's work, passes the handler
// that rolls back, and is shown by the outer one.
struct RenumeraStop {
    QString texto;
};

// Runs one renumbering statement the way the original's handler did: a
// missing table is passed over, a busy provider is retried after the user
// closes the notice, anything else ends the renumbering.
void ejecuta(db::Conexion& con, const QString& sql, const QString& cabecera, bool conSentencia)
{
    // Leaves on success, on a missing table or by throwing RenumeraStop; the retry after a busy
    // provider has no limit. Other errors are turned into text here, so renumera sees a
    // DbException only from calls made outside this function.
    for (;;) {
        try {
            con.Execute(sql);
            return;
        } catch (const db::DbException& e) {
            if (e.number() == db::err::NoSuchTable)
                return;
            QString texto = ErrorText(cabecera, infoDe(e));
            if (e.number() == db::err::MultipleStep) {
                ui::MsgBox(texto + QStringLiteral("\nO por favor espere 2 segundos y continue."), ui::Buttons::Ok,
                           ui::Icon::Information);
                continue;
            }
            if (conSentencia)
                texto += QStringLiteral("\n\n") + MaskPasswords(sql);
            throw RenumeraStop{texto};
        }
    }
}

// Copies the table to a sibling ending in _Renum, compares row counts, and puts a table with an
// automatic N in its place, all in one transaction. True is returned only after the commit.
// `viejo` chooses the message heading, whether a failed copy or swap statement is quoted, and on
// servers the steps for a plain N; on JET the steps are the same either way.
bool renumera(const QString& cadena, const QString& tabla, bool viejo)
{
    const QString cabecera = (viejo ? QStringLiteral("Module1. RenumeraIndexaOLD(") : QStringLiteral("Module1. RenumeraIndexa("))
        + cadena + QStringLiteral(", ") + tabla + u')';
    vb::SetMousePointer(vb::pointer::Hourglass);
    db::Conexion con;
    if (!OpenDBOK(cadena, con, true)) {
        vb::SetMousePointer(vb::pointer::Default);
        return false;
    }
    // The open connection decides for JET, and the global kind is used only for the servers.
    const QString tipo = con.isJet() ? tipobd::Jet : Globales().TipoBD;
    const QString bare = TablaSQLReverse(tabla);
    bool ok = false;
    try {
        // Read while the table still exists: on JET it is dropped below and made again from this
        // list.
        const QList<db::CatalogColumn> columnas = db::Catalogo(con).Columns(bare);
        QStringList otras;
        for (const db::CatalogColumn& c : columnas)
            if (!esReservada(c.name))
                otras << c.name;
        PasosRenumera pasos;
        // On JET the table is made again through the catalog as it was, with
        // its own indexes; the statements between fill it.
        const bool jet = tipo == tipobd::Jet;
        QList<db::CatalogIndex> indices;
        if (jet) {
            pasos.temporal = NombreSQL(tipobd::Jet, bare + QStringLiteral("_Renum"));
            pasos.copia << QStringLiteral("Select * Into ") + pasos.temporal + QStringLiteral(" From ") + tabla;
            pasos.cambio << QStringLiteral("Drop Table ") + tabla;
            // Notes whether the table has its own Fecha_N index. It is added to the list only when
            // absent, otherwise the same name would be created twice.
            bool fechaN = false;
            for (const db::CatalogIndex& ix : db::Catalogo(con).Indexes(bare)) {
                // The key of the automatic N comes with the table.
                if (ix.primaryKey && ix.columns.size() == 1 && vb::UCase(ix.columns.first()) == QLatin1String("N"))
                    continue;
                fechaN = fechaN || ix.name.compare(QLatin1String("Fecha_N"), Qt::CaseInsensitive) == 0;
                indices << ix;
            }
            if (!fechaN)
                indices << db::CatalogIndex{QStringLiteral("Fecha_N"), {QStringLiteral("Fecha"), QStringLiteral("N")}, false, false, {}};
        } else {
            pasos = PasosRenumeraServidor(tipo, tabla, otras, !viejo);
        }
        // Any answer but NO means the temporary name is taken, perhaps by a table someone still
        // needs. The run stops here, before the transaction, with nothing changed.
        if (TablaExisteSQL(con, pasos.temporal) != QLatin1String("NO"))
            throw RenumeraStop{cabecera + QStringLiteral("\n\n") + pasos.temporal + u' ' + LangText(20, 67)};
        // The yardstick for both checks below: the temporary copy and the finished table must each
        // hold this many rows.
        const qint64 filas = cuentaFilas(con, tabla);
        con.BeginTrans();
        try {
            for (const QString& s : pasos.copia)
                ejecuta(con, s, cabecera, !viejo);
            // Must come before the swap, whose first statement drops the table. With 500 rows
            // counted and 498 copied, the message ends in "500 / 498" and the rollback keeps the
            // table.
            const qint64 copiadas = cuentaFilas(con, pasos.temporal);
            if (copiadas != filas)
                throw RenumeraStop{cabecera + QStringLiteral("\n\n") + LangText(21, 67) + u' ' + NumberText(filas)
                                   + QStringLiteral(" / ") + NumberText(copiadas)};
            for (const QString& s : pasos.cambio)
                ejecuta(con, s, cabecera, !viejo);
            if (jet) {
                // The insert leaves N out, so the order by FECHA and N decides the new numbers:
                // rows numbered 7, 3 and 9 on three successive dates get ascending numbers in that
                // date order.
                db::Catalogo cat(con);
                cat.AppendTable(bare, columnasConContador(columnas));
                ejecuta(con, QStringLiteral("Insert Into ") + tabla + QStringLiteral(" (") + listaColumnas(otras, false)
                                 + QStringLiteral(") Select ") + listaColumnas(otras, false) + QStringLiteral(" From ")
                                 + pasos.temporal + QStringLiteral(" Order By FECHA,N"),
                        cabecera, true);
                ejecuta(con, QStringLiteral("Drop Table ") + pasos.temporal, cabecera, true);
                for (const db::CatalogIndex& ix : std::as_const(indices))
                    cat.AppendIndex(bare, ix);
            }
            // Counted again because on some routes the rows have been copied a second time during
            // the swap. A difference still rolls everything back, as nothing is committed yet.
            const qint64 finales = cuentaFilas(con, tabla);
            if (finales != filas)
                throw RenumeraStop{cabecera + QStringLiteral("\n\n") + LangText(21, 67) + u' ' + NumberText(filas)
                                   + QStringLiteral(" / ") + NumberText(finales)};
            con.CommitTrans();
            ok = true;
        } catch (...) {
            // The failure may have ended the transaction already, so it is rolled back only if
            // still open. The exception then goes on to the outer handlers, which show it.
            if (con.inTransaction())
                con.RollbackTrans();
            throw;
        }
    } catch (const RenumeraStop& s) {
        // The pointer is set back before the message, so the user does not answer it under an
        // hourglass.
        vb::SetMousePointer(vb::pointer::Default);
        ui::MsgBox(MaskPasswords(s.texto), ui::Buttons::Ok, ui::Icon::Exclamation);
    } catch (const db::DbException& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(cabecera, infoDe(e));
    }
    con.Close();
    vb::SetMousePointer(vb::pointer::Default);
    return ok;
}

// N counts only as the first column. Otherwise the result is false and *automatico is false too:
// VerifyStructOK then skips the renumbering question but later sends a JET sheet to
// RepairHDArchivo.
bool tieneN(const QList<db::CatalogColumn>& cols, bool* automatico)
{
    *automatico = false;
    if (cols.isEmpty() || vb::UCase(cols.first().name) != QLatin1String("N"))
        return false;
    *automatico = cols.first().autoIncrement;
    return true;
}

// A sibling file name that does not exist yet.
QString archivoLibre(const QString& base)
{
    // Tries base, base_1, base_2 and so on. The name is only found free, not reserved: until the
    // caller creates the file, a second call returns the same name.
    QString name = base;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = base + u'_' + vb::CStr(i);
    return name;
}

// The compact copy is written beside the sheet and then takes its place. An error while compacting
// is raised before `ruta` has been touched. `temporal` is used up, so each call needs a new name.
void compacta(const QString& ruta, const QString& temporal)
{
    db::CompactDatabase(ConnStr(ruta), ConnStr(temporal) + QStringLiteral("Jet OLEDB:Engine Type=5;"));
    db::ReplaceDatabaseFile(temporal, ruta);
}

// The model file of the program folder, found without regard to case.
QString modelo(const QString& nombre)
{
    const QString& app = Globales().RutaApp;
    const QDir dir(app);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return files::joinPath(app, f);
    // With no match the plain joined name is returned, so a missing model shows up as an error
    // where the file is copied.
    return files::joinPath(app, nombre);
}

// Every table of the sheet file (Datos, Log, Audit and any table a plant
// keeps beside them) into the fresh file at `destino`: each made first with
// its own columns as declared (NOT NULL and the automatic N kept) and its
// indexes, then filled with its rows. Returns each table with its rows.
QList<QPair<QString, qint64>> copiaTablas(db::Conexion& con, const QString& destino)
{
    // Works in two passes: first all tables and indexes are made through a connection to the new
    // file, then the rows are sent from the sheet's own connection. The counts returned are those
    // of the source, for RepairHDArchivo to compare with the copy.
    QList<QPair<QString, qint64>> copiadas;
    const db::Catalogo cat(con);
    QList<db::CatalogTable> tablas;
    // Entries of any other type in the catalog's listing are left out and so do not reach the new
    // file.
    for (const db::CatalogTable& t : cat.Tables())
        if (t.type == QLatin1String("TABLE"))
            tablas << t;
    {
        db::Conexion nueva;
        nueva.Open(ConnStr(destino));
        db::Catalogo catNueva(nueva);
        for (const db::CatalogTable& t : tablas) {
            const QList<db::CatalogColumn> columnas = cat.Columns(t.name);
            catNueva.AppendTable(t.name, columnas);
            for (const db::CatalogIndex& ix : cat.Indexes(t.name)) {
                // An automatic N is its table's key already.
                if (ix.primaryKey && ix.columns.size() == 1 && !columnas.isEmpty() && columnas.first().autoIncrement
                    && ix.columns.first().compare(columnas.first().name, Qt::CaseInsensitive) == 0)
                    continue;
                catNueva.AppendIndex(t.name, ix);
            }
        }
        // Closed before the rows are sent, because the inserts below write to this same file
        // through the other connection.
        nueva.Close();
    }
    for (const db::CatalogTable& t : tablas) {
        const QString nombre = NombreSQL(tipobd::Jet, t.name);
        // Counted in the source and not in the target, so that the later comparison can reveal
        // lost rows.
        const qint64 n = cuentaFilas(con, nombre);
        // The path and the password go in quoted, whatever they hold.
        con.Execute(QStringLiteral("Insert into ") + nombre + QStringLiteral(" in ") + TextoSQL(destino) + u' '
                    + NombreSQL(tipobd::Jet, QStringLiteral(";PWD=") + db::jet::connectText(Globales().ClaveBD))
                    + QStringLiteral(" Select * from ") + nombre);
        copiadas << qMakePair(t.name, n);
    }
    return copiadas;
}

// Holds pointers into the format's column list, which must outlive it unchanged. VerifyStructOK
// looks columns up by address, so the results for Datos and Audit can be combined only because
// both come from the same list.
struct Analisis {
    QList<const ColumnaHoja*> faltan, cambian;
    QList<const ColumnaHoja*> deTipo; // those of `cambian` of the wrong kind
    int angostas = 0, tipoMal = 0;
    QString listaTipo;
};

// Compares a table's characteristic columns with the format's.
Analisis analiza(const QList<db::CatalogColumn>& car, const QList<ColumnaHoja>& columnas)
{
    // Sorts each format column into missing, wrong kind, too narrow or fitting; surplus columns of
    // the table are not noted. A text of width 20 in a column of 10 goes to `cambian`; in a column
    // of 50 it fits, so widths are never reduced.
    Analisis a;
    for (const ColumnaHoja& c : columnas) {
        const QString u = vb::UCase(c.nombre);
        const db::CatalogColumn* col = nullptr;
        for (const db::CatalogColumn& k : car)
            if (vb::UCase(k.name) == u)
                col = &k;
        if (!col) {
            a.faltan << &c;
            continue;
        }
        const bool num = esNumerico(c.tipo);
        // Numbers must be stored as doubles, and an integer column counts as the wrong kind. For
        // texts any text type will do; only the width is looked at next.
        if ((num && col->type != db::adtype::Double) || (!num && !db::isTextType(col->type))) {
            ++a.tipoMal;
            a.listaTipo += c.nombre + u';';
            a.cambian << &c;
            // A narrow text is left out of `deTipo`, which is how the question to the user tells
            // the two cases apart.
            a.deTipo << &c;
        } else if (!num && col->type != db::adtype::LongVarWChar && col->type != db::adtype::LongVarChar
                   && col->definedSize < c.ancho) {
            ++a.angostas;
            a.cambian << &c;
        }
    }
    return a;
}

} // namespace

// In capitals for esReservada. A sheet's first six columns are expected to be these, and
// VerifyStructOK skips that many to reach the characteristic ones.
const QStringList& ColumnasReservadasHoja()
{
    static const QStringList r = {QStringLiteral("N"),        QStringLiteral("FECHA"),    QStringLiteral("TURNO"),
                                  QStringLiteral("OPERADOR"), QStringLiteral("BITACORA"), QStringLiteral("FLAGS")};
    return r;
}

void SetGrabaLogHoja(std::function<void(const QString&)> grabaLog)
{
    grabaLogHook() = std::move(grabaLog);
}

// Only writes the statements and runs none. They come in two groups because renumera compares row
// counts between them: `copia` leaves the table alone, `cambio` drops and replaces it.
PasosRenumera PasosRenumeraServidor(const QString& tipo, const QString& tabla, const QStringList& columnas,
                                    bool automatico)
{
    PasosRenumera p;
    const QString bare = TablaSQLReverse(tabla);
    p.temporal = TablaSQL(bare + QStringLiteral("_Renum"));
    const QString l1 = listaColumnas(columnas, false);
    const QString l2 = listaColumnas(columnas, true);
    // With an automatic N the condition 1=0 copies the columns and no row; the rows then go in
    // without N and are numbered in date order. With a plain N the rows are copied sorted, then N
    // is dropped and added again as an automatic column.
    if (automatico) {
        p.copia << QStringLiteral("Select * Into ") + p.temporal + QStringLiteral(" From ") + tabla
                       + QStringLiteral(" where 1=0")
                << QStringLiteral("Insert Into ") + p.temporal + QStringLiteral(" Select ") + l1 + QStringLiteral(" From ")
                       + tabla + QStringLiteral(" Order By FECHA,N");
    } else {
        p.copia << QStringLiteral("Select * Into ") + p.temporal + QStringLiteral(" From ") + tabla
                       + QStringLiteral(" Order By FECHA,N")
                << QStringLiteral("Alter Table ") + p.temporal
                       + (tipo == tipobd::Sybase ? QStringLiteral(" Drop N") : QStringLiteral(" Drop Column N"))
                << QStringLiteral("Alter Table ") + p.temporal
                       + (tipo == tipobd::Sybase ? QStringLiteral(" Add N INT NOT NULL DEFAULT AUTOINCREMENT")
                                                 : QStringLiteral(" Add N INT IDENTITY"));
    }
    p.cambio << QStringLiteral("Drop Table ") + tabla;
    // A rename is enough when N kept its place in the copy. An N dropped and added again stands
    // last, so the table is written once more from the list that begins with N, the place tieneN
    // looks in.
    if (esServidorSql(tipo) && automatico) {
        p.cambio << QStringLiteral("sp_rename ") + TextoSQL(p.temporal) + QStringLiteral(", ") + TextoSQL(bare);
    } else {
        p.cambio << QStringLiteral("Select ") + l2 + QStringLiteral(" Into ") + tabla + QStringLiteral(" From ") + p.temporal
                 << QStringLiteral("Drop Table ") + p.temporal;
    }
    // The table just made by Select ... Into is told again that N numbers itself.
    if (tipo == tipobd::Sybase)
        p.cambio << QStringLiteral("Alter Table ") + tabla + QStringLiteral(" MODIFY [N] INT NOT NULL DEFAULT AUTOINCREMENT");
    // Key and index went with the dropped table and are made last, on the table under its final
    // name. For Datos the key is called N_Datos.
    p.cambio << QStringLiteral("Alter Table ") + tabla + QStringLiteral(" ADD CONSTRAINT ") + TablaSQL(QStringLiteral("N_") + bare)
                    + QStringLiteral(" PRIMARY KEY (N)")
             << QStringLiteral("Create Index [Fecha_N] On ") + tabla + QStringLiteral("(Fecha,N)");
    return p;
}

// For a table whose N is already automatic: the rows get new numbers in order of date and former
// N.
bool RenumeraIndexa(const QString& cadena, const QString& tabla)
{
    return renumera(cadena, tabla, false);
}

// For a table whose N is a plain number. On a server the automatic column is made anew; on JET the
// steps equal those of RenumeraIndexa.
bool RenumeraIndexaOLD(const QString& cadena, const QString& tabla)
{
    return renumera(cadena, tabla, true);
}

// Compacts the sheet, rebuilds it table by table in a copy of the empty model, renumbers Datos if
// the policy says so, and compacts again. False means a step failed or the file is missing, not
// that the sheet is unchanged: stages already finished stay in place.
bool RepairHDArchivo(const QString& ruta)
{
    if (!QFileInfo::exists(ruta))
        return false;
    // The copies are made in the sheet's work folder and each takes the
    // sheet's place in one step: stopped at any moment, the sheet is whole.
    QString carpeta;
    // Sees `carpeta` by reference, so it may be called only once the work folder is set. The name
    // is the seconds since midnight: at ten o'clock 36000, or 36000_1 if that file is still there.
    const auto temporal = [&] {
        return archivoLibre(files::joinPath(carpeta, vb::CStr(static_cast<int>(vb::Timer()))));
    };
    const auto reporta = [&](const db::DbException& e, bool enUso) {
        vb::SetMousePointer(vb::pointer::Default);
        if (enUso)
            ReportError(kRepair, infoDe(e), QStringLiteral("\n\n") + ruta + u'\n', ui::Icon::Exclamation);
        else
            ReportError(kRepair, infoDe(e));
    };
    vb::SetMousePointer(vb::pointer::Hourglass);
    QString tmp;
    try {
        carpeta = CarpetaTrabajo(ruta);
        tmp = temporal();
        compacta(ruta, tmp);
    } catch (const db::DbException& e) {
        // In use or unreadable: nothing has been deleted, and nothing will be.
        BorraCarpetaTrabajo(ruta);
        reporta(e, e.number() == db::err::FileInUse);
        return false;
    }

    tmp = temporal();
    try {
        db::CopyDatabaseFile(modelo(QStringLiteral("MDBVACIA.MDB")), tmp);
        // The copy takes the place of the sheet, and VerifyStructOK refuses a file its owner
        // cannot write, so a write-protected model must not pass that state on.
        QFile(tmp).setPermissions(QFile(tmp).permissions() | QFileDevice::WriteOwner);
        db::Conexion con;
        if (!OpenDBOK(ConnStr(ruta), con, true)) {
            BorraCarpetaTrabajo(ruta);
            vb::SetMousePointer(vb::pointer::Default);
            return false;
        }
        const QList<QPair<QString, qint64>> copiadas = copiaTablas(con, tmp);
        // The sheet's own connection has to be closed by now, since its file is about to be
        // replaced.
        con.Close();
        // The sheet is replaced only by a copy that holds every row.
        db::Conexion copia;
        copia.Open(ConnStr(tmp));
        for (const auto& [t, n] : copiadas) {
            const qint64 m = cuentaFilas(copia, QLatin1Char('[') + t + QLatin1Char(']'));
            if (m != n) {
                // Closed before throwing, so that the handler can delete the work folder with this
                // file in it. The sheet has not been replaced yet.
                copia.Close();
                throw db::DbException(db::DbError{db::err::Unspecified, QStringLiteral("RepairHD"),
                                                  t + QStringLiteral(": ") + NumberText(n) + QStringLiteral(" / ")
                                                      + NumberText(m)});
            }
        }
        copia.Close();
        db::ReplaceDatabaseFile(tmp, ruta);
    } catch (const db::DbException& e) {
        BorraCarpetaTrabajo(ruta);
        reporta(e, e.number() == db::err::FileInUse);
        return false;
    }
    vb::SetMousePointer(vb::pointer::Default);

    // The result is not looked at: a failed renumbering has shown its message and rolled back,
    // leaving Datos usable with its former numbers.
    if (Globales().PoliticaSeguridad.RDeReRe == 0)
        RenumeraIndexa(ConnStr(ruta), QStringLiteral("Datos"));
    tmp = temporal();
    try {
        // From here on `ruta` is the rebuilt file. A failure returns false but loses no rows.
        compacta(ruta, tmp);
    } catch (const db::DbException& e) {
        BorraCarpetaTrabajo(ruta);
        reporta(e, e.number() == db::err::FileInUse);
        return false;
    }
    BorraCarpetaTrabajo(ruta);
    return true;
}

// The result is not passed on, so a missing sheet file ends the repair without notice.
void RepairHD()
{
    const EstadoGlobal& g = Globales();
    RepairHDArchivo(files::joinPath(g.CarpetaHojas, g.BaseHoja));
}

// Tries an update that sets Turno to itself and rolls it back even on success. A null `n` makes it
// run over the whole table instead of one row. It opens its own transaction, so none may be open
// on `con`. Errors other than missing rights or a lock are raised.
bool HojaEscribible(db::Conexion& con, const QString& tabla, const QVariant& n)
{
    con.BeginTrans();
    try {
        if (n.isNull())
            con.Execute(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Turno = Turno"));
        else
            con.Execute(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Turno = Turno WHERE N = ?"), {n});
        con.RollbackTrans();
        return true;
    } catch (const db::DbException& e) {
        if (con.inTransaction())
            con.RollbackTrans();
        if (e.number() == db::err::PermissionDenied)
            return false;
        // Another user writing the sheet at this moment says nothing about
        // this user's rights; the check goes on as it did without a probe.
        if (e.number() == db::err::Locked)
            return true;
        throw;
    }
}

// True means the sheet may be opened, even if nothing was mended because the user may only read
// it; false means it could not be opened or mended, or the user declined. `abierta` is filled only
// when nothing had to change and N is automatic, so the caller must be ready to open the sheet
// itself.
bool VerifyStructOK(const QString& ruta, bool preguntar, bool mostrar, const QList<ColumnaHoja>& columnas,
                    db::Conexion* abierta)
{
    EstadoGlobal& g = Globales();
    const bool jet = g.TipoBD == tipobd::Jet;
    const QString cadena = jet ? ConnStr(ruta) : g.CadenaDatos;
    const QString tablaDatos = g.TablaDatos.isEmpty() ? QStringLiteral("Datos") : g.TablaDatos;
    const QString tablaAudit = g.TablaAudit.isEmpty() ? QStringLiteral("Audit") : g.TablaAudit;
    db::Conexion con;
    if (!OpenDBOK(cadena, con, mostrar))
        return false;
    // Comes before any comparison, and the message appears even when `mostrar` is false.
    if (jet && !(QFile::permissions(ruta) & QFileDevice::WriteOwner)) {
        con.Close();
        ui::MsgBox(kVerify + QStringLiteral("\n\n") + ruta + QStringLiteral("\n\n") + LangText(16, 4), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        return false;
    }
    bool automatico = true;
    // The column being worked on, kept outside the try so that the handler can name it when its
    // values cannot be converted.
    QString actual;
    try {
        // Without a Datos table there is nothing to compare, and that is not taken as a failure.
        if (TablaExisteSQL(con, tablaDatos) != QLatin1String("YESTABLE")) {
            con.Close();
            return true;
        }
        // Asked before the write probe below, so that both names come from
        // one listing of the sheet's tables.
        const bool hayAudit = TablaExisteSQL(con, tablaAudit) == QLatin1String("YESTABLE");
        bool hayFila = false;
        QVariant primeraN;
        {
            // One row read and let go: whether the sheet has rows, and one N.
            // On JET the catalog answers from memory, so the row need not
            // bring every column when N is there.
            bool soloN = false;
            if (jet)
                for (const db::CatalogColumn& c : db::Catalogo(con).Columns(TablaSQLReverse(tablaDatos)))
                    soloN = soloN || c.name.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select top 1 ") + (soloN ? QStringLiteral("N") : QStringLiteral("*"))
                                                     + QStringLiteral(" from ") + tablaDatos,
                                                 db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            hayFila = !rs.Eof();
            // Null stands for an empty sheet or one without N. The first is never probed; the
            // second is probed over all its rows.
            primeraN = hayFila && tieneCampo(rs, QStringLiteral("N")) ? rs.value(QStringLiteral("N")) : QVariant();
            rs.Close();
        }
        // Whether this user may write the sheet is asked only before
        // something would be written: a sheet that needs nothing is read
        // alike either way, and the probe is a write transaction.
        std::optional<bool> escribible;
        // The answer is kept after the first call, so at most one probe runs however many places
        // ask. An empty sheet counts as writable without a probe, as there is no row to try.
        const auto soloLectura = [&] {
            if (!escribible)
                escribible = !hayFila || HojaEscribible(con, tablaDatos, primeraN);
            return !*escribible;
        };
        db::Catalogo cat(con);
        QList<db::CatalogColumn> cols = cat.Columns(TablaSQLReverse(tablaDatos));
        if (tieneN(cols, &automatico) && !automatico) {
            if (soloLectura()) {
                con.Close();
                return true;
            }
            if (g.TipoBD == tipobd::Sybase) {
                con.Close();
                ui::MsgBox(QStringLiteral("Field N Property ISAUTOINCREMENT = False\n\nCorrija en Sybase Central"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
                return false;
            }
            // The last argument makes Cancel the default button when Desatendido is set, and OK
            // otherwise.
            const ui::Answer a = ui::MsgBox(QStringLiteral("Field N Property ISAUTOINCREMENT = False\n") + LangText(56, 0)
                                                + QStringLiteral(" 2001-2005\n\n") + LangText(57, 0),
                                            ui::Buttons::OkCancel, ui::Icon::None, LangText(5, 0),
                                            g.Desatendido ? 2 : 1);
            // Closed before the renumbering, which drops and remakes the table on a connection of
            // its own.
            con.Close();
            if (a != ui::Answer::Ok)
                return false;
            // If this fails, `automatico` stays false and the structure check still goes on; a JET
            // sheet then goes to RepairHDArchivo.
            if (RenumeraIndexaOLD(cadena, tablaDatos))
                automatico = true;
            if (!OpenDBOK(cadena, con, true))
                return false;
            // The catalog still points to the closed connection and the table has been remade, so
            // both the connection and the column list are renewed.
            cat.setActiveConnection(con);
            cols = cat.Columns(TablaSQLReverse(tablaDatos));
        }

        // The characteristic columns are those from the seventh on.
        const QList<db::CatalogColumn> car = cols.mid(6);
        const Analisis datos = analiza(car, columnas);
        // Audit holds copies of Datos rows: a column it lacks or holds in
        // another type would fail the next copy, so it is mended alike.
        Analisis audit = hayAudit ? analiza(cat.Columns(TablaSQLReverse(tablaAudit)).mid(6), columnas) : Analisis();
        const QString hoja = jet ? ruta : MaskPasswords(cadena);
        // Done before `cambia` is worked out, so an Audit column that failed earlier does not by
        // itself bring the question back at each opening. `deTipo` keeps the column, which is why
        // the count below checks both lists.
        audit.cambian.removeIf([&](const ColumnaHoja* c) {
            return alteracionFallida(con, hoja, tablaAudit, c->nombre, TipoCampo(c->tipo, c->ancho));
        });
        const QList<const ColumnaHoja*>& faltan = datos.faltan;
        const QList<const ColumnaHoja*>& cambian = datos.cambian;
        // The format's columns less the missing ones are those present; the rest are surplus. With
        // 12 in the sheet, 10 in the format and 2 missing, 12 + 2 - 10 gives 4.
        const qsizetype sobran = car.size() + faltan.size() - columnas.size();
        const bool anotaSobran = preguntar && sobran > 0 && g.PoliticaSeguridad.RMaBiCa == 1 && grabaLogHook();
        const bool cambia = !faltan.isEmpty() || !cambian.isEmpty() || !audit.faltan.isEmpty() || !audit.cambian.isEmpty();
        // A user who cannot write still gets to read the sheet: nothing is logged or changed.
        if ((anotaSobran || cambia) && soloLectura()) {
            con.Close();
            return true;
        }
        if (anotaSobran) {
            QString lista;
            for (const db::CatalogColumn& c : car) {
                bool es = false;
                for (const ColumnaHoja& k : columnas)
                    es = es || vb::UCase(k.nombre) == vb::UCase(c.name);
                if (!es)
                    lista += CampoSQL(c.name) + u' ';
            }
            grabaLogHook()(NumberText(sobran) + u' ' + LangText(6, 67) + u' ' + lista);
        }
        if (!cambia) {
            if (abierta && automatico) {
                // Nothing changed on disk: the reader goes on on this
                // connection rather than opening the sheet again.
                *abierta = con;
                return true;
            }
            // Closed first because the repair replaces the whole file. Its result does not alter
            // the answer, as the columns already fit.
            con.Close();
            if (!automatico && jet)
                RepairHDArchivo(ruta);
            return true;
        }
        if (g.TipoBD == tipobd::Sybase) {
            const ui::Answer a = ui::MsgBox(
                QStringLiteral("[SYBASE9] No se permiten cambios a la estructura si existen otras Conexiones a la hoja de datos\nVerifique en Sybase Central"),
                ui::Buttons::OkCancel, ui::Icon::Exclamation, QString(), 2);
            if (a != ui::Answer::Ok) {
                con.Close();
                return false;
            }
        }
        if (preguntar) {
            // Each characteristic column counted once, whether Datos, Audit
            // or both need the change: the question lists what will change.
            int nFaltan = 0, nAngostas = 0, nTipoMal = 0;
            QString lista;
            for (const ColumnaHoja& c : columnas) {
                // Missing goes before wrong kind, and wrong kind before narrow. A column absent
                // from Audit and too narrow in Datos therefore counts once, as missing.
                if (faltan.contains(&c) || audit.faltan.contains(&c)) {
                    ++nFaltan;
                } else if (cambian.contains(&c) || audit.cambian.contains(&c)) {
                    if ((cambian.contains(&c) && datos.deTipo.contains(&c)) || (audit.cambian.contains(&c) && audit.deTipo.contains(&c))) {
                        ++nTipoMal;
                        lista += c.nombre + u';';
                    } else {
                        ++nAngostas;
                    }
                }
            }
            QString q = ruta + QStringLiteral("\n\n");
            if (nFaltan)
                q += LangText(50, 0) + QStringLiteral("  ") + NumberText(nFaltan) + QStringLiteral("  ") + LangText(54, 0) + u'\n';
            if (nAngostas)
                q += LangText(51, 0) + QStringLiteral("     ") + NumberText(nAngostas) + QStringLiteral("  ") + LangText(54, 0) + u'\n';
            if (nTipoMal)
                q += LangText(80, 0) + QStringLiteral("     ") + NumberText(nTipoMal) + QStringLiteral("  ") + LangText(54, 0)
                    + u'\n' + lista + u'\n';
            q += u'\n' + LangText(52, 0);
            if (ui::MsgBox(q, ui::Buttons::OkCancel, ui::Icon::None, LangText(53, 0) + u' ' + g.FormatoActual)
                != ui::Answer::Ok) {
                // Declining the column changes does not stop the repair of an N that is not
                // automatic; only then is false returned.
                con.Close();
                if (!automatico && jet)
                    RepairHDArchivo(ruta);
                return false;
            }
        }
        vb::SetMousePointer(vb::pointer::Hourglass);
        // One statement per column, with no transaction around them: columns added before a
        // failure stay, and the next check finds only the rest missing.
        const auto agrega = [&](const QString& t, const QList<const ColumnaHoja*>& lista) {
            for (const ColumnaHoja* c : lista) {
                actual = c->nombre;
                con.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + CampoSQL(vb::UCase(c->nombre))
                            + u' ' + TipoCampo(c->tipo, c->ancho));
            }
        };
        agrega(tablaDatos, faltan);
        if (hayAudit)
            agrega(tablaAudit, audit.faltan);
        // Read again so that the columns just added are seen; the old list would report each of
        // them as absent.
        cols = cat.Columns(TablaSQLReverse(tablaDatos));
        const QString alter = (g.TipoBD == tipobd::Informix || g.TipoBD == tipobd::Sybase) ? QStringLiteral(" MODIFY ")
                                                                                             : QStringLiteral(" ALTER COLUMN ");
        for (const ColumnaHoja& c : columnas) {
            actual = c.nombre;
            bool esta = false;
            for (const db::CatalogColumn& k : cols.mid(6))
                esta = esta || vb::UCase(k.name) == vb::UCase(c.nombre);
            if (!esta) {
                ui::MsgBox(QStringLiteral("VerifyStructOK. El campo ") + c.nombre + QStringLiteral(" debería estar"));
                continue;
            }
            const QString def = CampoSQL(vb::UCase(c.nombre)) + u' ' + TipoCampo(c.tipo, c.ancho);
            // A failure here goes to the handler below and ends the check, whereas one on Audit is
            // logged and passed over by alteraAudit.
            if (cambian.contains(&c))
                con.Execute(QStringLiteral("ALTER TABLE ") + tablaDatos + alter + def);
            if (audit.cambian.contains(&c))
                alteraAudit(con, hoja, tablaAudit, c.nombre, TipoCampo(c.tipo, c.ancho),
                            QStringLiteral("ALTER TABLE ") + tablaAudit + alter + def);
        }
    } catch (const db::DbException& e) {
        // Closed before any message, so the sheet is not held while the user reads. Errors of the
        // kinds named below are silent when `mostrar` is false, but the default case is always
        // shown.
        con.Close();
        vb::SetMousePointer(vb::pointer::Default);
        const ErrorInfo info = infoDe(e);
        switch (e.number()) {
        case db::err::TableInUse:
        case db::err::Syntax:
            if (mostrar)
                ReportError(kVerify, info,
                            QStringLiteral("\n\nAsegúrese de que nadie esté usando esta hoja, reinicie Veltrano y reintente."),
                            ui::Icon::Exclamation);
            return false;
        case db::err::CannotConvert:
            if (mostrar)
                ReportError(kVerify, info, QStringLiteral("\n\n") + vb::UCase(actual) + u'\n' + LangText(83, 0),
                            ui::Icon::Exclamation);
            return false;
        default:
            ReportError(kVerify, info, QString(), ui::Icon::Critical);
            return false;
        }
    }
    // The connection must be gone before the repair, which replaces the file. Only a run that
    // changed columns gets this far; the others have returned above.
    con.Close();
    vb::SetMousePointer(vb::pointer::Default);
    if (!automatico && jet)
        RepairHDArchivo(ruta);
    if (jet)
        ContraPone(ruta);
    return true;
}

} // namespace vt
