#pragma once

#include <QString>

struct sqlite3;

namespace vt::db {

// An error of the database layer, reported the way the system's handlers
// expect: a number they branch on (the original's ADO/JET numbers where the
// cause is the same), a source and a description.
struct DbError {
    qint64 number = 0;
    QString source;
    QString description;

    bool isError() const { return number != 0; }
    explicit operator bool() const { return isError(); }
};

// Numbers the system's code branches on.
namespace err {
constexpr qint64 WrongPassword = 3031;
constexpr qint64 DamagedFile = 3049;
constexpr qint64 NotADatabase = 3343;
constexpr qint64 ProviderMissing = 3706;
constexpr qint64 LoginFailed = -2147217843;
constexpr qint64 Unspecified = -2147467259;
constexpr qint64 ProviderLibrary = -2147220999;
constexpr qint64 NoSuchTable = -2147217865;
constexpr qint64 Syntax = -2147217900;
constexpr qint64 MultipleStep = -2147217887;
constexpr qint64 CannotConvert = -2147217913;
constexpr qint64 PermissionDenied = -2147217911;
constexpr qint64 NoSuchColumn = -2147217904;
constexpr qint64 DuplicateKey = -2147217873;
constexpr qint64 RowChanged = -2147217864;
constexpr qint64 Reentrancy = -2147217888;
constexpr qint64 FieldNotFound = 3265;
constexpr qint64 NoCurrentRow = 3021;
constexpr qint64 ObjectClosed = 3704;
constexpr qint64 RecordDeleted = 3167;
constexpr qint64 Locked = 3186;
constexpr qint64 TableInUse = 3211;
constexpr qint64 TypeMismatch = -2147352571;
constexpr qint64 DivisionByZero = 11;
constexpr qint64 FileInUse = 70;
constexpr qint64 FileNotFound = 53;
} // namespace err

// Maps the last error of a SQLite connection (or `rc` when the handle has
// none) onto the numbers above, with a description that keeps SQLite's own
// words and the words handlers test for ("exist", "dupli").
DbError fromSqlite(sqlite3* db, int rc, const QString& source);

} // namespace vt::db
