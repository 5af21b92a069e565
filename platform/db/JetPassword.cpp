#include "platform/db/JetPassword.h"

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

// Reads the stored hash; `found` tells whether the file has one.
DbError readHash(sqlite3* db, const QString& schema, QByteArray* hash, bool* found)
{
    *found = false;
    const QByteArray probe = ("SELECT 1 FROM " + quoted(schema) + ".sqlite_master WHERE type='table' AND name='__jet_meta'").toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, probe.constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        DbError e = fromSqlite(db, rc, kSource);
        sqlite3_finalize(st);
        return e;
    }
    rc = sqlite3_step(st);
    const bool hasMeta = rc == SQLITE_ROW;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fromSqlite(db, rc, kSource);
    if (!hasMeta)
        return {};

    const QByteArray sql = ("SELECT value FROM " + quoted(schema) + ".__jet_meta WHERE kind='password' AND name='hash'").toUtf8();
    rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        DbError e = fromSqlite(db, rc, kSource);
        sqlite3_finalize(st);
        return e;
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        *hash = QByteArray(text ? text : "");
        *found = !hash->isEmpty();
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fromSqlite(db, rc, kSource);
    return {};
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
    QByteArray hash;
    bool found = false;
    if (DbError e = readHash(db, schema, &hash, &found))
        return e;
    if (!found || matchesHash(password, hash))
        return {};
    return DbError{err::WrongPassword, kSource, QStringLiteral("Not a valid password.")};
}

JetPasswordCheck checkJetPasswordOfDamagedFile(sqlite3* db, const QString& password)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE type='table' AND name='__jet_meta'", -1, &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return JetPasswordCheck::Unreadable;
    }
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE)
        return JetPasswordCheck::NoPassword;
    if (rc != SQLITE_ROW)
        return JetPasswordCheck::Unreadable;
    // NOT INDEXED: the key's index may be the damaged page.
    if (sqlite3_prepare_v2(db, "SELECT value FROM main.__jet_meta NOT INDEXED WHERE kind='password' AND name='hash'", -1, &st,
                           nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return JetPasswordCheck::Unreadable;
    }
    rc = sqlite3_step(st);
    QByteArray hash;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        hash = QByteArray(text ? text : "");
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && hash.isEmpty()))
        return JetPasswordCheck::NoPassword;
    if (rc != SQLITE_ROW)
        return JetPasswordCheck::Unreadable;
    return matchesHash(password, hash) ? JetPasswordCheck::Matches : JetPasswordCheck::Wrong;
}

DbError setJetPassword(sqlite3* db, const QString& schema, const QString& password)
{
    if (DbError e = ensureJetMeta(db, schema))
        return e;
    if (password.isEmpty())
        return exec(db, ("DELETE FROM " + quoted(schema) + ".__jet_meta WHERE kind='password'").toUtf8());
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$5$", 0, nullptr, 0, salt, sizeof salt))
        return DbError{err::Unspecified, kSource, QStringLiteral("Could not make a password salt.")};
    crypt_data data;
    std::memset(&data, 0, sizeof data);
    const QByteArray pw = password.toUtf8();
    const char* out = crypt_r(pw.constData(), salt, &data);
    if (!out || out[0] == '*')
        return DbError{err::Unspecified, kSource, QStringLiteral("Could not hash the password.")};
    return exec(db, ("INSERT OR REPLACE INTO " + quoted(schema) + ".__jet_meta(kind, name, value) VALUES('password', 'hash', ?)").toUtf8(),
                QByteArray(out), true);
}

} // namespace vt::db
