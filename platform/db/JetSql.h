#pragma once

// Runs the JET dialect of SQL, which the system writes for its file kind, on
// SQLite: translation of the statement, the functions and text semantics of
// JET, statements over other files, and the DDL that SQLite lacks.

#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace vt::db {
struct CatalogColumn;
}

namespace vt::db::jet {

// Installs on a newly opened SQLite connection what JET SQL relies on: the
// JETTEXT collation (compareJetText's order), the case-insensitive LIKE, and
// the JET/VBA functions. LIKE takes the wildcards the system's statements
// write through ADO, "%" and "_", and the character lists "[abc]", "[a-z]"
// and "[!abc]"; "*" and "?" stand for themselves (the system never means
// them as wildcards, and codes may hold them). The Bloom filters of joins
// are switched off: they would compare the bytes of a key, not JETTEXT.
void installFunctions(sqlite3* db);

// The fields of a kept statement's rows, and which of them take their
// type from the values read.
struct Described {
    bool ready = false;
    std::vector<FieldInfo> fields;
    std::vector<bool> infer;
    QHash<QString, int> byName; // as RowStore::setFields makes it of `fields`
};

// One JET statement made ready on a SQLite connection. A command has already
// run when prepare() returns; a query holds its prepared statement with the
// parameters bound, and the files it names stay attached until this object is
// destroyed. The caller steps all rows before it destroys the object.
class Statement {
public:
    virtual ~Statement() = default;
    // The statement whose rows are read; null for a command.
    virtual sqlite3_stmt* stmt() const = 0;
    // Rows written by a command (INSERT, UPDATE, DELETE, SELECT ... INTO).
    virtual qint64 rowsAffected() const = 0;
    // The JET declared type ("DATETIME", "SMALLINT", ...) of each column of a
    // query that SQLite declares none for (date expressions, Max/Min of a
    // column, a union's columns by its first select); an empty entry, or
    // none, leaves the type to the values.
    virtual QStringList columnTypes() const { return {}; }
    // Where the reader keeps what it learnt of the columns, while the
    // statement is kept (null when it is not): a kept statement on the
    // same schema describes its columns alike every time it runs.
    virtual Described* described() const { return nullptr; }
};

// Translates and prepares (or, for a command, runs) one JET statement with
// positional parameters. A statement the translator does not understand is
// handed to SQLite unchanged, so that SQLite's own error reaches the caller.
DbError prepare(sqlite3* db, const QString& jetSql, const QVariantList& params,
                std::unique_ptr<Statement>* out);

// On a connection that keeps its statements, a statement the system runs
// again is translated and prepared once, then reset and bound afresh (see
// JetSql.cpp for when the kept ones are dropped). The connection must be
// closed through closing(), which finalizes them.
void keepStatements(sqlite3* db);
// Drops the connection's kept statements, for code that may change the
// schema behind the layer's back.
void statementsChanged(sqlite3* db);
// A digest of everything a translation reads of a connection that keeps
// its statements (the SQL of main's and temp's objects): connections with
// the same one describe their tables alike. Empty when it cannot tell
// (files attached, views kept with types of their own, no kept statements).
QByteArray schemaKey(sqlite3* db);

// The SQLite text of one JET statement (for tests and diagnostics).
QString translate(sqlite3* db, const QString& jetSql);

// SQLite's index names are database-wide; the layer names the index `jetName`
// of `table` with this name and keeps the JET name in __jet_meta (kind
// 'index', name = this name, value = the JET name).
QString sqliteIndexName(const QString& table, const QString& jetName);
// The JET name of a SQLite index of `schema`: the kept one, else its own.
QString jetIndexName(sqlite3* db, const QString& schema, const QString& sqliteName);

// Makes the table `name` as the catalog describes it (AppendTable on the
// JET kind): each column with its declared type, NOT NULL, default and text
// comparison as given, a counter as the table's automatic key. A column
// described by its ADO type alone gets the JET type of that kind and, when
// it holds text, the JET comparison, as JET's CREATE TABLE would give it.
DbError createTable(sqlite3* db, const QString& name, const QList<CatalogColumn>& columns);

// A note the system keeps about a JET file in the file itself (in
// __jet_meta, kind 'note'), so that it outlives the run: empty when there is
// none. An empty value removes it.
QString fileNote(sqlite3* db, const QString& name);
DbError setFileNote(sqlite3* db, const QString& name, const QString& value);

// A value written into a DATETIME column in the stored form
// "yyyy-mm-dd hh:nn:ss": a QDate/QDateTime/QTime, a date serial, the stored
// form itself or a text in the regional form the runtime reads. False when
// the value is no date (JET's conversion error); Null gives a null text.
bool toStoredDate(const QVariant& value, QString* stored);

// A value for a connect text ("[;DATABASE=path;PWD=value]"), in braces when
// it holds a ";" or a brace, so that it stays one value.
QString connectText(const QString& value);

// To be called before a connection installFunctions() served is closed.
void closing(sqlite3* db);

// Views made through the catalog (the union sheets: UNION ALL over other
// sheets' files, and views over those). SQLite stores no view that names an
// attached file, so the layer keeps the JET text in the file's __jet_meta
// (kind 'union', without any password) and builds each as a TEMP view at
// every open, attaching its files for the connection's life; when they are
// more than SQLite can attach, the union is read into a TEMP table instead.
DbError createView(sqlite3* db, const QString& name, const QString& jetSql);
// Builds the kept views on a newly opened connection, after the password
// check; `password` serves the source files whose reference names none.
DbError openViews(sqlite3* db, const QString& password);
// Drops a kept view ("DROP VIEW name" through prepare() does the same).
DbError dropView(sqlite3* db, const QString& name);
// Names of the kept views, in creation order.
QStringList keptViews(sqlite3* db);

} // namespace vt::db::jet
