// The SQL-side parsers: the JET translator, the filters typed in the data
// selection, and the criteria of a recordset's Find and Filter.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/kinds/ConexionBD.h"
#include "core/selection/Filtros.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/JetSql.h"
#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"
#include "platform/vb/VbError.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace vt::fuzz {

namespace {

// Statements may attach files and write into them: keep that to plain file
// names, which fall in the fuzzer's working folder, never a path elsewhere.
int confine(void*, int action, const char* a, const char*, const char*, const char*)
{
    if (action == SQLITE_ATTACH && a && (std::strchr(a, '/') || std::strchr(a, '\\') || std::strchr(a, ':')))
        return SQLITE_DENY;
    return SQLITE_OK;
}

const char kSchema[] =
    "CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO INTEGER, OPERADOR TEXT, BITACORA TEXT,"
    " FLAGS TEXT, DIAM REAL, LOTE TEXT);"
    "INSERT INTO Datos VALUES (1, '2024-03-04 06:30:00', 1, 'ANA', NULL, '0', 12.5, 'L-1');"
    "INSERT INTO Datos VALUES (2, '2024-03-05 23:59:59', 3, 'JUAN', 'nota', '1', NULL, NULL);"
    "INSERT INTO Datos VALUES (3, NULL, NULL, '', '', NULL, -0.25, '7');"
    "CREATE TABLE USU (USUCLAVE TEXT, USUCONTR TEXT);";

} // namespace

int JetSql(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString sql = Text(data, size);
    // VACUUM INTO writes a file wherever its path points.
    if (sql.contains(QLatin1String("vacuum"), Qt::CaseInsensitive))
        return 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    db::jet::installFunctions(db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db, confine, nullptr);
    (void)db::jet::translate(db, sql);
    {
        std::unique_ptr<db::jet::Statement> st;
        const db::DbError e = db::jet::prepare(db, sql, {}, &st);
        if (!e && st && st->stmt()) {
            // Read a few rows so the registered functions run.
            for (int row = 0; row < 16 && sqlite3_step(st->stmt()) == SQLITE_ROW; ++row)
                for (int c = 0; c < sqlite3_column_count(st->stmt()); ++c)
                    (void)sqlite3_column_text(st->stmt(), c);
        }
    }
    db::jet::closing(db);
    sqlite3_close(db);
    return 0;
}

int Filtro(const std::uint8_t* data, std::size_t size)
{
    static const QList<ColumnaFiltro> columnas = [] {
        ArregloCaracteristicas c(5);
        const char* claves[] = {"", "DIAM", "LOTE", "FOTO", "PESO"};
        const char* tipos[] = {"", "V", "L", "X", "A"};
        for (int i = 1; i < 5; ++i) {
            c[i].ClaveCar = QString::fromLatin1(claves[i]);
            c[i].TipoAnalisis = QString::fromLatin1(tipos[i]);
        }
        return ColumnasFiltro(c);
    }();
    const QString filtro = Text(data, size);
    for (const QString& tipo : {tipobd::Jet, tipobd::SqlServer, tipobd::MsOleDbSql, tipobd::Sybase, tipobd::Informix})
        (void)AnalizaFiltro(filtro, columnas, tipo);
    return 0;
}

int KeysetSql(const std::uint8_t* data, std::size_t size)
{
    static db::Conexion c = [] {
        db::Conexion con = NewScratchDatabase(QStringLiteral("keyset.mdb"));
        con.Execute(QStringLiteral("CREATE TABLE T (N COUNTER PRIMARY KEY, FECHA DATETIME, TXT TEXT(20), X DOUBLE)"));
        for (int i = 0; i < 14; ++i)
            con.Execute(QStringLiteral("INSERT INTO T (FECHA, TXT, X) VALUES (#2024-03-04 06:30:00#, 'ab', 1.5)"));
        // Pages and ends small enough that a query ending its order with
        // the key reads its keys from both ends and then the middle.
        db::KeysetRows::setPaging(3, 2);
        db::KeysetRows::setLazyKeys(0, 3);
        return con;
    }();
    const QString text = Text(data, size);
    db::KeysetQuery q;
    if (!db::splitKeysetQuery(text, &q))
        return 0;
    try {
        db::Recordset rs;
        rs.Open(text, c, db::CursorType::Keyset, db::LockType::ReadOnly);
        for (int i = 0; i < 8 && !rs.Eof(); ++i, rs.MoveNext())
            for (int f = 0; f < rs.FieldCount(); ++f)
                (void)rs.value(f);
        if (rs.RecordCount() > 0) {
            rs.MoveLast();
            for (int i = 0; i < 8 && !rs.Bof(); ++i, rs.MovePrevious())
                (void)rs.value(0);
        }
    } catch (const db::DbException&) {
        // A query the engine refuses is the layer's own error.
    }
    return 0;
}

int Criteria(const std::uint8_t* data, std::size_t size)
{
    static db::Recordset rs = [] {
        db::Conexion c = NewScratchDatabase(QStringLiteral("criteria.mdb"));
        c.Execute(QStringLiteral("CREATE TABLE T (N INTEGER, FECHA DATETIME, TXT TEXT(20), X DOUBLE, B BIT)"));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (1, #2024-03-04 06:30:00#, 'ab', 1.5, True)"));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (2, NULL, 'Zy%', -2, False)"));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (3, #1899-12-30#, NULL, NULL, NULL)"));
        return c.OpenRecordset(QStringLiteral("SELECT * FROM T ORDER BY N"), db::CursorType::Static,
                               db::LockType::Optimistic);
    }();
    const QString text = Text(data, size);
    try {
        rs.setFilter(text);
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            (void)rs.value(0);
    } catch (const db::DbException&) {
        // Refused criteria (3001, 3265): the parser's answer to bad text.
    }
    try {
        rs.setFilter(QString());
        rs.MoveFirst();
        rs.Find(text);
    } catch (const db::DbException&) {
        // As above.
    }
    return 0;
}

int FechaGuardada(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    qint64 a = -1, b = -1;
    const bool okA = db::parseStoredDateAscii(bytes, qsizetype(size), &a);
    const bool okB = db::parseStoredDate(QString::fromUtf8(bytes, qsizetype(size)), &b);
    if (okA != okB || (okA && a != b))
        std::abort();
    return 0;
}

} // namespace vt::fuzz
