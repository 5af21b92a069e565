#pragma once

// The connection of the database layer, in place of the ADO connection.
// Copies of a Conexion are references to the same open connection, as ADO
// object variables are.

#include "platform/db/DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace vt::db {

class Backend;
class Recordset;
class LockHolder;

enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

// A cell of a plain read (Conexion::ReadNumbersByKey).
enum class NumberCell : std::uint8_t { Null, Number, Other };

// The parts of a connection string ("Key=value;..."); keys compare without
// regard to case, a value may be written in double quotes.
class ConnectionString {
public:
    explicit ConnectionString(const QString& text);
    QString value(const QString& key) const;
    bool has(const QString& key) const;
    const QList<QPair<QString, QString>>& parts() const { return parts_; }
    // The string again, without the keys named (case-insensitive).
    QString without(const QStringList& keys) const;

private:
    QList<QPair<QString, QString>> parts_;
};

struct ConnImpl {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<LockHolder> holder;
    QString connectionString;
    QString path;   // the JET kind's file
    ~ConnImpl();
};

class Conexion {
public:
    Conexion();

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=path;Jet OLEDB:Database
    // Password=...;" opens the SQLite file at path; a string with DRIVER= or
    // DSN= and no provider goes to ODBC. Raises 3031 for a wrong password,
    // 3049 for a damaged file or one that is not a database, 3706 for a
    // provider the layer does not know.
    void Open(const QString& connectionString);
    void Close();
    bool isOpen() const;
    bool isJet() const;
    QString ConnectionString() const;

    // Runs a statement with positional ? parameters; returns the rows it
    // wrote (RecordsAffected).
    qint64 Execute(const QString& sql, const QVariantList& params = {});
    // Writes values[k] into `column` of the row of `table` whose integer
    // primary key `keyColumn` is keys[k] (ascending), each value already of
    // the column's kind (Field::Converted): a block of computed results in
    // one statement on the JET kind instead of one UPDATE per row. Rows not
    // named keep what they hold; returns the rows written.
    qint64 UpdateColumnByKey(const QString& table, const QString& keyColumn, const QString& column,
                             const std::vector<qint64>& keys, const QVariantList& values);
    // Reads and writes a range of rows in one pass (one statement on the
    // JET kind): for each row of `table` whose integer primary key
    // `keyColumn` lies in [lo, hi], in key order, `row` stands on that row
    // alone (read-only, the fields of "Select * from table"; the key and the
    // fields `read` hold the row's values, the others Null, unless `read` is
    // empty; a field past the row's hands all of them over), and `value`
    // gives what field `field` gets, converted to the column's kind
    // (Field::Converted); false leaves the row as it is. Triggers see only
    // the rows written. Returns the rows seen, or -1 when the engine cannot
    // run such a pass over the table (nothing read or written: read and
    // write apart then). What `value` raises ends the pass with its writes
    // undone and reaches the caller.
    qint64 UpdateColumnInPass(const QString& table, const QString& keyColumn, int field, qint64 lo, qint64 hi,
                              Recordset* row, const std::vector<int>& read,
                              const std::function<bool(QVariant* value)>& value);
    // Reads columns `columns` of the rows of `table` whose integer primary
    // key `keyColumn` lies in [lo, hi], in key order, as plain numbers for
    // a pass that computes on several threads: keys gets each row's key,
    // numbers and cells one entry per row and column (row r, column j at
    // r * columns.size() + j): a Null, a stored number (an integer or a
    // real, as a Double field of a recordset reads it), or anything else,
    // which only a recordset reads as it is. Returns the rows read, or -1
    // when the engine has no such read (nothing read).
    qint64 ReadNumbersByKey(const QString& table, const QString& keyColumn, const QStringList& columns, qint64 lo,
                            qint64 hi, std::vector<qint64>* keys, std::vector<double>* numbers,
                            std::vector<NumberCell>* cells);
    // Runs a query into a recordset on this connection.
    Recordset OpenRecordset(const QString& sql, CursorType cursor = CursorType::Static,
                            LockType lock = LockType::Optimistic, const QVariantList& params = {});

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const;

    // The JET kind's file and SQLite handle (null on ODBC); for the catalog
    // and the file tools of the layer.
    QString path() const;
    sqlite3* sqliteHandle() const;

    std::shared_ptr<ConnImpl> impl() const { return d_; }
    Backend* backend() const;

    // Makes a new, empty database file of the JET kind; an existing file
    // raises -2147217897 ("Database already exists").
    static void CreateJetDatabase(const QString& path, const QString& password = {});

private:
    std::shared_ptr<ConnImpl> d_;
};

// True when a connection string names the JET provider.
bool isJetConnectionString(const QString& connectionString);

} // namespace vt::db
