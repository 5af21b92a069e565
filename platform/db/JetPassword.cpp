#include "platform/db/JetPassword.h"

#include "platform/db/SqlAuthorizer.h"

#include <crypt.h>
#include <sqlite3.h>

#include <cstring>

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("Microsoft JET Database Engine");

QString quoted(const QString& name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

// The file's header says it holds a password check (its application id):
// a second witness in page 1, so that a check lost with the meta table's
// pages is told from a file that never had one.
constexpr int kWithPassword = 0x56544A50; // "VTJP"

struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// One value of a one-row query; SQLITE_ROW, SQLITE_DONE or the error.
int oneRow(sqlite3* db, const QByteArray& sql, QByteArray* value = nullptr)
{
    Stmt s;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s.st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(s.st);
    if (rc == SQLITE_ROW && value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
        *value = QByteArray(text ? text : "");
    }
    return rc;
}

// What a file says of its password check, read two ways: the row itself by
// a scan of the meta table (past any index), and the key index alone. A
// sound file tells the same both ways; a page lost on either side (an empty
// page where the row or its key was) makes them disagree.
struct Lectura {
    int rc = SQLITE_OK;       // an error reading the schema or the row
    bool marked = false;      // the header says there is a check
    bool table = false;       // the meta table exists
    bool row = false;         // its scan gives the row
    QByteArray hash;
    int indexRc = SQLITE_OK;  // an error reading the key index
    bool listed = false;      // the key index lists the row
};

Lectura lee(sqlite3* db, const QString& schema)
{
    const OwnStatements own; // the header's pragma is the layer's own
    Lectura l;
    const QString s = quoted(schema);
    QByteArray app;
    l.rc = oneRow(db, ("PRAGMA " + s + ".application_id").toUtf8(), &app);
    if (l.rc != SQLITE_ROW)
        return l;
    l.marked = app.toInt() == kWithPassword;
    l.rc = oneRow(db, ("SELECT 1 FROM " + s + ".sqlite_master WHERE type='table' AND name='__jet_meta'").toUtf8());
    if (l.rc != SQLITE_ROW && l.rc != SQLITE_DONE)
        return l;
    l.table = l.rc == SQLITE_ROW;
    l.rc = SQLITE_OK;
    if (!l.table)
        return l;
    const int rc = oneRow(db, ("SELECT value FROM " + s + ".__jet_meta NOT INDEXED WHERE kind='password' AND name='hash'").toUtf8(),
                          &l.hash);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        l.rc = rc;
        return l;
    }
    l.row = rc == SQLITE_ROW && !l.hash.isEmpty();
    // Only the key's columns are asked for, so SQLite reads the index and
    // never the table.
    l.indexRc = oneRow(db, ("SELECT kind FROM " + s + ".__jet_meta INDEXED BY sqlite_autoindex___jet_meta_1 "
                                                      "WHERE kind='password' AND name='hash'")
                               .toUtf8());
    l.listed = l.indexRc == SQLITE_ROW;
    if (l.indexRc == SQLITE_ROW || l.indexRc == SQLITE_DONE)
        l.indexRc = SQLITE_OK;
    return l;
}

DbError exec(sqlite3* db, const QByteArray& sql, const QByteArray& bind = {}, bool bindIt = false)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        if (bindIt)
            sqlite3_bind_text(st, 1, bind.constData(), int(bind.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        return fromSqlite(db, rc, kSource);
    return {};
}

bool matchesHash(const QString& password, const QByteArray& hash)
{
    crypt_data data;
    std::memset(&data, 0, sizeof data);
    const QByteArray pw = password.toUtf8();
    const char* out = crypt_r(pw.constData(), hash.constData(), &data);
    return out && out[0] != '*' && hash == QByteArray(out);
}

} // namespace

DbError ensureJetMeta(sqlite3* db, const QString& schema)
{
    return exec(db, ("CREATE TABLE IF NOT EXISTS " + quoted(schema)
                     + ".__jet_meta(kind TEXT NOT NULL, name TEXT NOT NULL, value TEXT, PRIMARY KEY(kind, name))")
                        .toUtf8());
}

DbError verifyJetPassword(sqlite3* db, const QString& schema, const QString& password)
{
    const Lectura l = lee(db, schema);
    if (l.rc != SQLITE_OK)
        return fromSqlite(db, l.rc, kSource);
    // A check that reads otherwise than it was written is a damaged file,
    // never one without password: the recovery then judges what is left.
    if (l.indexRc != SQLITE_OK || l.row != l.listed || (l.marked && !l.row))
        return DbError{err::DamagedFile, kSource,
                       QStringLiteral("The database's password check is damaged; the file cannot be opened.")};
    if (!l.row || matchesHash(password, l.hash))
        return {};
    return DbError{err::WrongPassword, kSource, QStringLiteral("Not a valid password.")};
}

JetPasswordCheck checkJetPasswordOfDamagedFile(sqlite3* db, const QString& password)
{
    const Lectura l = lee(db, QStringLiteral("main"));
    if (l.rc != SQLITE_OK)
        return JetPasswordCheck::Unreadable;
    if (l.row)
        return matchesHash(password, l.hash) ? JetPasswordCheck::Matches : JetPasswordCheck::Wrong;
    // No row to check against: the file has no password only when nothing
    // says it had one, and what would say so can be read.
    if (l.marked || l.listed || l.indexRc != SQLITE_OK)
        return JetPasswordCheck::Unreadable;
    return JetPasswordCheck::NoPassword;
}

DbError setJetPassword(sqlite3* db, const QString& schema, const QString& password)
{
    if (DbError e = ensureJetMeta(db, schema))
        return e;
    const OwnStatements own;
    const QByteArray mark = ("PRAGMA " + quoted(schema) + ".application_id = ").toUtf8();
    if (password.isEmpty()) {
        if (DbError e = exec(db, ("DELETE FROM " + quoted(schema) + ".__jet_meta WHERE kind='password'").toUtf8()))
            return e;
        return exec(db, mark + "0");
    }
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$5$", 0, nullptr, 0, salt, sizeof salt))
        return DbError{err::Unspecified, kSource, QStringLiteral("Could not make a password salt.")};
    crypt_data data;
    std::memset(&data, 0, sizeof data);
    const QByteArray pw = password.toUtf8();
    const char* out = crypt_r(pw.constData(), salt, &data);
    if (!out || out[0] == '*')
        return DbError{err::Unspecified, kSource, QStringLiteral("Could not hash the password.")};
    if (DbError e = exec(db, ("INSERT OR REPLACE INTO " + quoted(schema) + ".__jet_meta(kind, name, value) VALUES('password', 'hash', ?)").toUtf8(),
                         QByteArray(out), true))
        return e;
    return exec(db, mark + QByteArray::number(kWithPassword));
}

} // namespace vt::db
