#include "core/kinds/ConexionBD.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "platform/db/Catalogo.h"
#include "platform/db/DbError.h"
#include "platform/db/DbFiles.h"
#include "platform/db/DbTypes.h"
#include "platform/db/JetPassword.h"
#include "platform/db/Proveedores.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteBackend.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdlib>
#include <limits>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

std::function<void()>& finPrograma()
{
    static std::function<void()> f;
    return f;
}

std::function<void(const QString&)>& mensajeTemporizado()
{
    static std::function<void(const QString&)> f;
    return f;
}

bool esServidorSql(const QString& tipo)
{
    return tipo == tipobd::SqlServer || tipo == tipobd::MsOleDbSql;
}

QString pad(int n, const char* mask)
{
    return vb::Format(double(n), QLatin1String(mask));
}

// The date by hand rather than through the locale's separators: a literal
// must read the same whatever the installation's regional settings are.
QString fechaTexto(double fecha, const QString& patron)
{
    const QString sep = patron == QLatin1String("yyyymmdd") ? QString() : QStringLiteral("-");
    return pad(vb::Year(fecha), "0000") + sep + pad(vb::Month(fecha), "00") + sep + pad(vb::Day(fecha), "00");
}

QString horaTexto(double hora)
{
    return pad(vb::Hour(hora), "00") + u':' + pad(vb::Minute(hora), "00") + u':' + pad(vb::Second(hora), "00");
}

// Every "Password=" value of the string becomes `clave` (the JET database
// password part included).
QString conClave(const QString& cadena, const QString& clave)
{
    const QString key = QStringLiteral("Password=");
    QString out = cadena;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = out.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype start = at + key.size();
        const qsizetype end = FinValorCadena(out, start);
        const QString valor = ValorCadena(clave);
        out.replace(start, end - start, valor);
        from = start + valor.size();
    }
    return out;
}

QString jetCadena(const QString& path, const QString& clave)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
        + QStringLiteral(";Jet OLEDB:Database Password=") + ValorCadena(clave) + u';';
}

// A name that does not exist yet in `carpeta`: "J" and the seconds since
// midnight, as the engine's compaction names its work file.
QString nombreTemporal(const QString& carpeta)
{
    QString base = vt::files::joinPath(carpeta, QStringLiteral("J") + vb::CStrSingle(vb::Timer()));
    QString name = base;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = base + u'_' + vb::CStr(i);
    return name;
}

QString sqliteText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

void borraBase(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

bool run(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies the rows of one table that can still be read. A damaged page ends
// a scan; the scan starts again past it, seeking further and further on,
// so that the rows behind a bad page are not lost with it.
void salvaTabla(sqlite3* from, sqlite3* db, const QString& table)
{
    sqlite3_stmt* sel = nullptr;
    const QString selSql = QStringLiteral("SELECT rowid, * FROM ") + quoted(table) + QStringLiteral(" WHERE rowid > ? ORDER BY rowid");
    if (sqlite3_prepare_v2(from, selSql.toUtf8().constData(), -1, &sel, nullptr) != SQLITE_OK) {
        sqlite3_finalize(sel);
        return;
    }
    QString cols = QStringLiteral("rowid");
    QString marks = QStringLiteral("?");
    const int n = sqlite3_column_count(sel);
    for (int i = 1; i < n; ++i) {
        cols += u',' + quoted(QString::fromUtf8(sqlite3_column_name(sel, i)));
        marks += QStringLiteral(",?");
    }
    sqlite3_stmt* ins = nullptr;
    const QString insSql = QStringLiteral("INSERT OR IGNORE INTO ") + quoted(table) + u'(' + cols + QStringLiteral(") VALUES (")
        + marks + u')';
    if (sqlite3_prepare_v2(db, insSql.toUtf8().constData(), -1, &ins, nullptr) != SQLITE_OK) {
        sqlite3_finalize(sel);
        sqlite3_finalize(ins);
        return;
    }
    sqlite3_stmt* back = nullptr;
    const QString backSql = QStringLiteral("SELECT rowid, * FROM ") + quoted(table)
        + QStringLiteral(" WHERE rowid > ? AND rowid < ? ORDER BY rowid DESC");
    sqlite3_prepare_v2(from, backSql.toUtf8().constData(), -1, &back, nullptr);
    auto copy = [&](sqlite3_stmt* row) {
        sqlite3_reset(ins);
        for (int i = 0; i < n; ++i)
            sqlite3_bind_value(ins, i + 1, sqlite3_column_value(row, i));
        sqlite3_step(ins);
    };
    constexpr sqlite3_int64 kMin = std::numeric_limits<sqlite3_int64>::min();
    constexpr sqlite3_int64 kMax = std::numeric_limits<sqlite3_int64>::max();
    sqlite3_int64 seek = kMin;     // the scan starts after this rowid
    sqlite3_int64 good = kMin;     // the last row read before a bad page
    sqlite3_int64 skip = 1;
    bool jumped = false;
    for (int misses = 0; misses < 64;) {
        sqlite3_reset(sel);
        sqlite3_bind_int64(sel, 1, seek);
        int rc;
        bool any = false;
        while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
            const sqlite3_int64 r = sqlite3_column_int64(sel, 0);
            if (jumped && !any && back) {
                // The jump may have passed readable rows behind the bad
                // page: read back towards it until it fails again.
                sqlite3_reset(back);
                sqlite3_bind_int64(back, 1, good);
                sqlite3_bind_int64(back, 2, r);
                while (sqlite3_step(back) == SQLITE_ROW)
                    copy(back);
            }
            any = true;
            copy(sel);
            seek = good = r;
        }
        if (rc == SQLITE_DONE)
            break;
        if (any) {
            skip = 1;
            misses = 0;
        } else {
            ++misses;
        }
        jumped = true;
        if (seek == kMin)
            seek = 0;
        if (seek > kMax - skip)
            break;
        seek += skip;
        skip = skip > kMax / 2 ? kMax : skip * 2;
    }
    sqlite3_finalize(back);
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
}

// A row-by-row salvage: the schema is made again in a new file and every
// row that can still be read is copied into it. Indexes come last, so that
// a damaged one costs nothing. Fails when not even the schema reads.
bool salvaFilas(const QString& origen, const QString& destino, QString* error)
{
    // Two connections: an error reading the damaged file can roll back the
    // reading connection's work, never the copy's.
    sqlite3* from = nullptr;
    sqlite3* db = nullptr;
    struct Closer {
        sqlite3*& a;
        sqlite3*& b;
        ~Closer()
        {
            sqlite3_close_v2(a);
            sqlite3_close_v2(b);
        }
    } closer{from, db};
    if (sqlite3_open_v2(origen.toUtf8().constData(), &from, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(from));
        return false;
    }
    try {
        // The layer's own way, so that its collations exist for the copy.
        db = db::openSqliteFile(destino, true);
    } catch (const db::DbException& e) {
        *error = e.description();
        return false;
    }
    struct Item {
        QString type, name, sql;
    };
    QList<Item> items;
    sqlite3_stmt* st = nullptr;
    int rc = SQLITE_ERROR;
    if (sqlite3_prepare_v2(from, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'",
                           -1, &st, nullptr) == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            items.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        *error = QStringLiteral("The damaged file's tables cannot be read: ") + QString::fromUtf8(sqlite3_errmsg(from));
        return false;
    }
    run(db, QStringLiteral("BEGIN"));
    // The header's witness of a password check goes with the check.
    const QString marca = sqliteText(from, "PRAGMA application_id");
    if (!marca.isEmpty())
        run(db, QStringLiteral("PRAGMA application_id = ") + QString::number(marca.toLongLong())); // Qt form: an integer in SQL text
    for (const Item& it : std::as_const(items))
        if (it.type == QLatin1String("table") && run(db, it.sql))
            salvaTabla(from, db, it.name);
    for (const char* type : {"index", "view", "trigger"})
        for (const Item& it : std::as_const(items))
            if (it.type == QLatin1String(type))
                run(db, it.sql);
    if (!run(db, QStringLiteral("COMMIT"))) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// The salvage reads the damaged file without the layer, which would have
// checked the password: it is checked here against the hash the file holds.
// The copy then carries that hash, never one made from the typed password,
// so a file whose check cannot be read is not salvaged at all.
bool claveVerificada(const QString& path, const QString& clave, QString* error)
{
    sqlite3* db = nullptr;
    db::JetPasswordCheck r = db::JetPasswordCheck::Unreadable;
    // Opened as the salvage opens it, so that a journal left beside the file
    // is read the same way.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        r = db::checkJetPasswordOfDamagedFile(db, clave);
    sqlite3_close_v2(db);
    switch (r) {
    case db::JetPasswordCheck::Matches:
    case db::JetPasswordCheck::NoPassword:
        return true;
    case db::JetPasswordCheck::Wrong:
        *error = LangText(40, 4);
        return false;
    case db::JetPasswordCheck::Unreadable:
        break;
    }
    *error = LangText(41, 4);
    return false;
}

// The recovered copy is only used when SQLite finds it sound and the layer
// opens it with the password.
bool copiaSana(const QString& path, const QString& clave, QString* error)
{
    sqlite3* db = nullptr;
    bool ok = true;
    try {
        db = db::openSqliteFile(path, false);
    } catch (const db::DbException& e) {
        *error = e.description();
        return false;
    }
    if (ok) {
        const QString check = sqliteText(db, "PRAGMA integrity_check");
        if (check != QLatin1String("ok")) {
            *error = QStringLiteral("The recovered copy fails the integrity check: ") + check;
            ok = false;
        }
    }
    sqlite3_close_v2(db);
    if (!ok)
        return false;
    try {
        db::Conexion c;
        c.Open(jetCadena(path, clave));
        c.Close();
        // The lock file of the trial open would outlive the work name.
        if (db::lockHolders(path).isEmpty())
            QFile::remove(db::lockFilePath(path));
    } catch (const db::DbException& e) {
        *error = e.description();
        return false;
    }
    return true;
}

db::ProviderDrivers drivers(const QString& cadena)
{
    return db::isServerProviderString(cadena) ? db::ReadProviderDrivers(RutaDriversODBC()) : db::ProviderDrivers();
}

} // namespace

bool EsTipoBD(const QString& tag)
{
    return tag == tipobd::Jet || tag == tipobd::SqlServer || tag == tipobd::MsOleDbSql || tag == tipobd::Sybase
        || tag == tipobd::Informix;
}

QString ConnStr(const QString& nombre)
{
    const EstadoGlobal& g = Globales();
    const QString& tipo = g.TipoBD;
    if (tipo == tipobd::Jet)
        return jetCadena(nombre, g.ClaveBD);
    if (esServidorSql(tipo)) {
        QString s = QStringLiteral("Provider=") + (tipo == tipobd::SqlServer ? QStringLiteral("SQLOLEDB.1") : QStringLiteral("MSOLEDBSQL"))
            + QStringLiteral(";Persist Security Info=False;Data Source=") + g.ServidorBD + u';';
        if (vb::Trim(g.UsuarioBD).isEmpty())
            s += QStringLiteral("Integrated Security=SSPI;");
        else
            s += QStringLiteral("User ID=") + g.UsuarioBD + QStringLiteral(";Password=") + ValorCadena(g.ClaveBD) + u';';
        return s + QStringLiteral("Initial Catalog=") + nombre + u';';
    }
    if (tipo == tipobd::Sybase)
        return QStringLiteral("Provider=ASAProv.90;ENG=") + g.ServidorBD + QStringLiteral(";User ID=") + g.UsuarioBD
            + QStringLiteral(";Password=") + ValorCadena(g.ClaveBD) + QStringLiteral(";DBN=") + nombre
            + QStringLiteral(";Links=TCPIP(Host=") + g.ServidorBD + QStringLiteral(");");
    if (tipo == tipobd::Informix)
        return QStringLiteral("Provider=Ifxoledbc.2;Data Source=") + nombre + u'@' + g.ServidorBD
            + QStringLiteral(";User ID=") + g.UsuarioBD + QStringLiteral(";Password=") + ValorCadena(g.ClaveBD) + u';';
    return {};
}

namespace {

QString cadenaServidor(const QString& tipo, const QString& servidor, const QString& catalogo, const QString& usuario,
                       const QString& clave)
{
    if (esServidorSql(tipo)) {
        QString s = QStringLiteral("Provider=") + (tipo == tipobd::SqlServer ? QStringLiteral("SQLOLEDB.1") : QStringLiteral("MSOLEDBSQL"))
            + QStringLiteral(";Persist Security Info=False;Data Source=") + servidor + QStringLiteral(";Initial Catalog=")
            + catalogo + u';';
        if (usuario.isEmpty())
            return s + QStringLiteral("Integrated Security=SSPI;");
        return s + QStringLiteral("User ID=") + usuario + QStringLiteral(";Password=") + ValorCadena(clave) + u';';
    }
    if (tipo == tipobd::Informix)
        return QStringLiteral("Provider=Ifxoledbc.2;Data Source=") + catalogo + u'@' + servidor
            + QStringLiteral(";User ID=") + usuario + QStringLiteral(";Password=") + ValorCadena(clave) + u';';
    if (tipo == tipobd::Sybase)
        return QStringLiteral("Provider=ASAProv.90;ENG=") + servidor + QStringLiteral(";User ID=") + usuario
            + QStringLiteral(";Password=") + ValorCadena(clave) + QStringLiteral(";DBN=") + catalogo
            + QStringLiteral(";Links=TCPIP(Host=") + servidor + QStringLiteral(");");
    return {};
}

} // namespace

QString ConnStrServidor(const QString& tipo, const QString& servidor, const QString& catalogo, const QString& usuario)
{
    return cadenaServidor(tipo, servidor, catalogo, usuario, Globales().ClaveBD);
}

QString CadenaFuente(const QString& tipo, const QString& fuente, const QString& catalogo, const QString& usuario,
                     const QString& clave)
{
    if (tipo == tipobd::Jet)
        return jetCadena(fuente, clave);
    if (esServidorSql(tipo) || tipo == tipobd::Sybase)
        return cadenaServidor(tipo, fuente, catalogo, usuario, clave);
    return {};
}

QString RutaDriversODBC()
{
    return Globales().RutaConf + QStringLiteral("VTODBC.OMX");
}

QString InformeOpenDBOK(const db::DbError& e, const QString& cadena)
{
    // The description of a driver can quote the string it was given: the
    // whole report is masked, not only the string we add.
    return MaskPasswords(QStringLiteral("Module1. OpenDBOK.") + kCrLf + kCrLf + e.source + kCrLf + NumberText(e.number)
                         + QStringLiteral(".- ") + e.description + kCrLf + kCrLf + MaskPasswords(cadena) + kCrLf + kCrLf);
}

bool RecuperaJet(const QString& cadena, QString* error)
{
    QString why;
    const db::ConnectionString cs(cadena);
    const QString path = vt::files::resolve(cs.value(QStringLiteral("Data Source")));
    const QString clave = cs.value(QStringLiteral("Jet OLEDB:Database Password"));
    const QFileInfo info(path);
    // In the damaged file's work folder rather than in the current folder:
    // the rename that puts the copy in place stays on one file system, and a
    // run stopped half-way leaves nothing beside the file.
    const QString carpeta = info.absolutePath();
    const QString tarea = QStringLiteral("recover");
    QString tmp;
    try {
        tmp = nombreTemporal(CarpetaTrabajo(path, tarea));
    } catch (const db::DbException& e) {
        if (error)
            *error = e.description();
        return false;
    }
    bool ok = false;
    try {
        db::CompactDatabase(cadena, jetCadena(tmp, clave) + QStringLiteral("Jet OLEDB:Engine Type=5"));
        ok = true;
    } catch (const db::DbException&) {
        // Compaction stops at the first bad page; the salvage reads past it.
        borraBase(tmp);
        ok = claveVerificada(path, clave, &why) && salvaFilas(path, tmp, &why);
    }
    ok = ok && copiaSana(tmp, clave, &why);
    if (ok) {
        const QString stamp = vb::FormatDate(vb::Now(), QStringLiteral("yymmdd_hhnnss"));
        const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        QString backup = vt::files::joinPath(carpeta, info.completeBaseName() + QStringLiteral("_BackUp_") + stamp) + ext;
        for (int i = 1; QFileInfo::exists(backup); ++i)
            backup = vt::files::joinPath(carpeta, info.completeBaseName() + QStringLiteral("_BackUp_") + stamp + u'_'
                                                      + vb::CStr(i)) + ext;
        try {
            db::ReplaceDatabaseFile(tmp, path, backup);
        } catch (const db::DbException& e) {
            why = e.description();
            ok = false;
        }
    }
    BorraCarpetaTrabajo(path, tarea);
    if (error)
        *error = why;
    return ok;
}

bool OpenDBOK(const QString& cadena, db::Conexion& con, bool mostrar)
{
    QString s = cadena;
    bool recuperado = false;
    for (;;) {
        vb::SetMousePointer(vb::pointer::Hourglass);
        con = db::Conexion();
        db::DbError e;
        try {
            db::OpenWithProviders(con, s, drivers(s));
            vb::SetMousePointer(vb::pointer::Default);
            return true;
        } catch (const db::DbException& x) {
            e = x.error();
        } catch (const std::exception& x) {
            e = db::DbError{db::err::Unspecified, QStringLiteral("OpenDBOK"), QString::fromLocal8Bit(x.what())};
        }
        con = db::Conexion();
        vb::SetMousePointer(vb::pointer::Default);
        const QString informe = InformeOpenDBOK(e, s);
        switch (e.number) {
        case db::err::WrongPassword: {
            const QString clave = ui::InputBox(MaskPasswords(s) + u'\n' + LangText(81, 0), QString(), QString(), u'*');
            if (clave.isEmpty())
                return false;
            Globales().ClaveBD = clave;
            s = conClave(s, clave);
            continue;
        }
        case db::err::DamagedFile:
        case db::err::NotADatabase:
            if (db::isJetConnectionString(s) && !recuperado) {
                recuperado = true;
                vb::SetMousePointer(vb::pointer::Hourglass);
                QString why;
                const bool ok = RecuperaJet(s, &why);
                vb::SetMousePointer(vb::pointer::Default);
                if (ok)
                    continue;
                ui::MsgBox(informe + MaskPasswords(why) + u'\n', ui::Buttons::Ok, ui::Icon::Exclamation);
                return false;
            }
            // A server cannot be compacted, and a copy already recovered
            // that still fails would fail again.
            ui::MsgBox(informe + u'\n', ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        case db::err::ProviderMissing:
        case db::err::LoginFailed:
            ui::MsgBox(informe + u'\n', ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        case db::err::Unspecified: {
            QString texto = informe;
            if (vb::UCase(texto).contains(QLatin1String("SSL SECURITY ERROR")))
                texto += QStringLiteral("If using TLS please enable version 1.0") + kCrLf;
            if (mostrar) {
                if (mensajeTemporizado())
                    mensajeTemporizado()(texto + kCrLf);
                else
                    ui::MsgBox(texto + kCrLf, ui::Buttons::Ok, ui::Icon::Exclamation);
            }
            return false;
        }
        case db::err::ProviderLibrary:
            ui::MsgBox(informe + LangText(13, 4) + QStringLiteral("\n\n"), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        default:
            ui::MsgBox(informe + LangText(14, 4) + QStringLiteral("\n\n"), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
    }
}

void ContraPone(const QString& path)
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD != tipobd::Jet)
        return;
    vb::SetMousePointer(vb::pointer::Hourglass);
    // The copy is made in the file's work folder: a run stopped while it is
    // written leaves nothing beside the file, and the next one clears it.
    const QString tarea = QStringLiteral("compact");
    try {
        const QString tmp = nombreTemporal(CarpetaTrabajo(path, tarea));
        db::CompactDatabase(ConnStr(path), ConnStr(tmp) + QStringLiteral("Jet OLEDB:Engine Type=5"));
        db::ReplaceDatabaseFile(tmp, path);
        QCoreApplication::processEvents();
    } catch (const db::DbException& e) {
        if (e.number() != db::err::Unspecified)
            ReportError(QStringLiteral("Module1. ContraPone."), ToErrorInfo(e),
                        QString(), ui::Icon::Critical);
    }
    BorraCarpetaTrabajo(path, tarea);
    vb::SetMousePointer(vb::pointer::Default);
}

namespace {

QString rutaTrabajo(const QString& ruta, const QString& tarea)
{
    const QFileInfo fi(ruta);
    return vt::files::joinPath(fi.absolutePath(), u'.' + fi.fileName() + u'.' + tarea);
}

} // namespace

QString CarpetaTrabajo(const QString& ruta, const QString& tarea)
{
    const QString carpeta = rutaTrabajo(ruta, tarea);
    QDir dir(carpeta);
    if (dir.exists()) {
        // Another run at work in it keeps its files: only what a stopped
        // run left is removed.
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!f.fileName().endsWith(QLatin1String(".LDB"), Qt::CaseInsensitive))
                db::ensureNotInUse(f.filePath());
        dir.removeRecursively();
    }
    if (!QDir().mkpath(carpeta))
        db::raise(75, QStringLiteral("Veltrano"), QStringLiteral("Path/File access error: ") + carpeta);
    return carpeta;
}

void BorraCarpetaTrabajo(const QString& ruta, const QString& tarea)
{
    QDir(rutaTrabajo(ruta, tarea)).removeRecursively();
}

void SetFinPrograma(std::function<void()> fin)
{
    finPrograma() = std::move(fin);
}

void FinPrograma()
{
    if (finPrograma()) {
        finPrograma()();
        return;
    }
    std::exit(1);
}

void SetMensajeTemporizado(std::function<void(const QString&)> show)
{
    mensajeTemporizado() = std::move(show);
}

QString SQLFileDat(const QString& catalogo)
{
    if (!vb::UCase(Globales().NombreEmpresa).contains(QLatin1String("SOLVANTE")))
        return catalogo + QStringLiteral("DATA");
    // A catalog without a sixth character cannot give the data name either.
    if (catalogo.size() < 6 || catalogo[5] == u'1') {
        ui::MsgBox(QStringLiteral("El sexto caracter de ") + catalogo + QStringLiteral(" no puede ser 1"), ui::Buttons::Ok,
                   ui::Icon::Critical);
        FinPrograma();
        return {};
    }
    QString out = catalogo;
    out[5] = u'1';
    return out;
}

QString NombreSQL(const QString& tipo, const QString& nombre)
{
    if (nombre.contains(QChar(u'\0')))
        db::raise(db::err::Syntax, QStringLiteral("Veltrano"), QStringLiteral("Syntax error in SQL statement (a name holds a NUL)"));
    if (tipo == tipobd::Informix)
        return u'"' + vb::LCase(nombre).replace(u'"', QLatin1String("\"\"")) + u'"';
    return u'[' + QString(nombre).replace(u']', QLatin1String("]]")) + u']';
}

QString TextoSQL(const QString& texto)
{
    return u'\'' + QString(texto).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString CampoSQL(const QString& nombre)
{
    const QString& t = Globales().TipoBD;
    return EsTipoBD(t) ? NombreSQL(t, nombre) : QString();
}

QString TablaSQL(const QString& nombre)
{
    return CampoSQL(nombre);
}

QString TablaSQLReverse(const QString& nombre)
{
    const QString s = vb::Trim(nombre);
    if (s.size() >= 2 && s.startsWith(u'[') && s.endsWith(u']'))
        return s.mid(1, s.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        return s.mid(1, s.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    QString r = nombre;
    if (r.startsWith(u'['))
        r.remove(0, 1);
    if (r.endsWith(u']'))
        r.chop(1);
    return r;
}

QString FormatoFechaSQL(const QString& tipo, const QString& uso)
{
    if (esServidorSql(tipo) && uso == QLatin1String("SELECT"))
        return QStringLiteral("yyyymmdd");
    return QStringLiteral("yyyy-mm-dd");
}

QString FechaSQL(const QString& tipo, double fecha, std::optional<double> hora)
{
    if (!EsTipoBD(tipo))
        return {};
    const QString d = tipo == tipobd::Jet ? QStringLiteral("#") : QStringLiteral("'");
    QString s = fechaTexto(fecha, FormatoFechaSQL(tipo, QStringLiteral("SELECT")));
    if (hora)
        s += u' ' + horaTexto(*hora);
    return d + s + d;
}

QString FechaFindSQL(const QString& tipo, double fecha, double hora)
{
    if (!EsTipoBD(tipo))
        return {};
    const QString d = tipo == tipobd::Jet ? QStringLiteral("#") : QStringLiteral("'");
    return d + fechaTexto(fecha, FormatoFechaSQL(tipo, QStringLiteral("FIND"))) + u' ' + horaTexto(hora) + d;
}

QString SysObjectsSQL(const QString& tabla)
{
    return QStringLiteral("SELECT * FROM sysobjects WHERE name = ") + TextoSQL(tabla);
}

QString TablaExisteSQL(db::Conexion& con, const QString& tabla)
{
    const QString name = TablaSQLReverse(tabla);
    const QString& t = Globales().TipoBD;
    QString out = QStringLiteral("NO");
    try {
        if (t == tipobd::Jet || t == tipobd::Informix) {
            const QString type = db::Catalogo(con).TableType(name);
            if (!type.isEmpty())
                out = QStringLiteral("YES") + vb::UCase(type);
        } else if (esServidorSql(t) || t == tipobd::Sybase) {
            db::Recordset rs = con.OpenRecordset(SysObjectsSQL(name), db::CursorType::Dynamic, db::LockType::Optimistic);
            if (!rs.Eof()) {
                const QString type = vb::UCase(rs.value(QStringLiteral("Type")).toString());
                if (type.startsWith(u'U'))
                    out = QStringLiteral("YESTABLE");
                else if (type.startsWith(u'V'))
                    out = QStringLiteral("YESVIEW");
            }
            rs.Close();
        }
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("Module1. TablaExisteSQL."), ToErrorInfo(e));
        return QStringLiteral("NO");
    }
    return out;
}

QString TipoCampo(const QString& tipo, int ancho)
{
    const QString& t = Globales().TipoBD;
    const bool numero = tipo == QLatin1String("V") || tipo == QLatin1String("A");
    const QString w = (ancho == 9 || ancho == 14) ? QStringLiteral("(14)") : QStringLiteral("(30)");
    if (t == tipobd::Jet)
        return numero ? QStringLiteral("DOUBLE") : QStringLiteral("TEXT") + w;
    if (t == tipobd::Sybase)
        return numero ? QStringLiteral("DOUBLE") : QStringLiteral("VARCHAR") + w;
    if (esServidorSql(t) || t == tipobd::Informix)
        return numero ? QStringLiteral("FLOAT") : QStringLiteral("NVARCHAR") + w;
    return {};
}

double NuloACero(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return vb::CDbl(v.toString());
    return v.toDouble();  // Qt form: a field's stored number or truth value, no text parsed
}

QVariant NuloAVacio(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return v;
}

QString ReemplazaCaracter(const QString& texto, const QString& caracter, const QString& reemplazo)
{
    if (caracter.isEmpty() || reemplazo.contains(caracter))
        return QString(texto).replace(caracter, reemplazo);
    QString s = texto;
    qsizetype at;
    while ((at = s.indexOf(caracter)) >= 0)
        s.replace(at, caracter.size(), reemplazo);
    return s;
}

} // namespace vt
