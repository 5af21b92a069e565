#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace vt::db {

namespace {

// The JET engine's own wording for the causes that handlers tell apart by
// their description; SQLite's message follows so that nothing is lost.
const char* const kDuplicate =
    "The changes you requested to the table were not successful because they would create "
    "duplicate values in the index, primary key, or relationship.";

DbError make(qint64 number, const QString& source, const QString& description)
{
    return DbError{number, source, description};
}

// The engine's wording followed by SQLite's own message.
QString with(const char* words, const QString& msg)
{
    return QString::fromLatin1(words) + QLatin1String(" (") + msg + QLatin1Char(')');
}

} // namespace

DbError fromSqlite(sqlite3* db, int rc, const QString& source)
{
    int ext = rc;
    QString msg;
    if (db) {
        const int dbExt = sqlite3_extended_errcode(db);
        if (dbExt != SQLITE_OK && (dbExt & 0xff) == (rc & 0xff))
            ext = dbExt;
        if (ext != SQLITE_OK)
            msg = QString::fromUtf8(sqlite3_errmsg(db));
    }
    if (msg.isEmpty())
        msg = QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = ext & 0xff;
    const QString lower = msg.toLower();

    switch (primary) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return {};
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY
            || lower.contains(QLatin1String("unique")))
            return make(err::DuplicateKey, source, with(kDuplicate, msg));
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            return make(err::Unspecified, source, with("The field cannot contain a Null value", msg));
        return make(err::Unspecified, source, msg);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return make(err::Locked, source,
                    with("Could not update; currently locked by another user", msg));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return make(err::DamagedFile, source,
                    with("The database has been placed in a state that prevents it from being opened or "
                    "locked, or it is not a database file", msg));
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return make(err::PermissionDenied, source, with("Permission denied", msg));
    case SQLITE_CANTOPEN:
        return make(err::Unspecified, source, with("Could not find or open the file", msg));
    case SQLITE_MISMATCH:
        return make(err::CannotConvert, source, with("Data type mismatch", msg));
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return make(err::MultipleStep, source, msg);
    case SQLITE_ERROR:
        break;
    default:
        return make(err::Unspecified, source, msg);
    }

    // SQLITE_ERROR covers most statement faults; its message tells them apart.
    if (lower.startsWith(QLatin1String("no such table")) || lower.startsWith(QLatin1String("no such view")))
        return make(err::NoSuchTable, source,
                    with("The database engine cannot find the input table or query. Make sure it exists "
                    "and that its name is spelled correctly", msg));
    if (lower.startsWith(QLatin1String("no such column")))
        return make(err::NoSuchColumn, source,
                    with("No value given for one or more required parameters", msg));
    if (lower.startsWith(QLatin1String("duplicate column name")))
        return make(err::MultipleStep, source, with("Field already exists", msg));
    if (lower.contains(QLatin1String("already exists")))
        return make(err::Syntax, source, msg);
    if (lower.contains(QLatin1String("syntax error")) || lower.startsWith(QLatin1String("near "))
        || lower.contains(QLatin1String("incomplete input")) || lower.contains(QLatin1String("unrecognized token"))
        || lower.contains(QLatin1String("no such function")) || lower.contains(QLatin1String("wrong number of arguments")))
        return make(err::Syntax, source, with("Syntax error in SQL statement", msg));
    if (lower.startsWith(QLatin1String("jet: division by zero")))
        return make(err::DivisionByZero, source, QStringLiteral("Division by zero"));
    if (lower.contains(QLatin1String("datatype mismatch")) || lower.contains(QLatin1String("cannot convert")))
        return make(err::CannotConvert, source, msg);
    return make(err::Unspecified, source, msg);
}

} // namespace vt::db
