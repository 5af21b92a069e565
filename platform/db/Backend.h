#pragma once

// What a connection of the layer does on its database engine. The recordset
// and catalog are written once over this interface; SQLite (the JET kind)
// and ODBC (the server kinds) implement it.

#include "platform/db/Catalogo.h"
#include "platform/db/RowStore.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vt::db {

// The rest of a query read a chunk of rows at a time (a forward-only,
// read-only pass), into the store the first chunk was read into.
class RowStream {
public:
    virtual ~RowStream() = default;
    // True while rows remain beyond those in the store.
    virtual bool more() const = 0;
    // Replaces the store's rows with the next chunk.
    virtual void fetch() = 0;
    // Reads every row left into the store after its rows, and ends.
    virtual void settle() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool isJet() const = 0;
    // The system's own SQL (JET dialect on SQLite, the server's on ODBC).
    virtual qint64 execute(const QString& sql, const QVariantList& params) = 0;
    virtual void query(const QString& sql, const QVariantList& params, RowStore* out) = 0;
    // SQL built by the layer itself, in the engine's own dialect.
    virtual qint64 executeNative(const QString& sql, const QVariantList& params) = 0;
    virtual void queryNative(const QString& sql, const QVariantList& params, RowStore* out) = 0;
    // A query read for one pass: its first `chunk` rows go into `out`; when
    // more remain, the stream returned reads them. A backend that cannot
    // read by chunks reads the whole result (the default), as query() does.
    virtual std::unique_ptr<RowStream> queryChunked(const QString& sql, const QVariantList& params,
                                                    const std::shared_ptr<RowStore>& out, std::size_t chunk)
    {
        Q_UNUSED(chunk);
        query(sql, params, out.get());
        return nullptr;
    }
    // The same with the values where they lie (a run of AddNew/Update).
    virtual qint64 executeNativeRefs(const QString& sql, const std::vector<const QVariant*>& params)
    {
        QVariantList copy;
        copy.reserve(qsizetype(params.size()));
        for (const QVariant* v : params)
            copy << *v;
        return executeNative(sql, copy);
    }

    // Writes values[k] into `column` of the row of `table` whose key
    // `keyColumn` (the table's integer primary key) is keys[k]; keys
    // ascending, each value already of the column's kind. Rows not named
    // keep what they hold. Returns the rows written. The default runs one
    // UPDATE per row.
    virtual qint64 updateColumnByKey(const QString& table, const QString& keyColumn, const QString& column,
                                     const std::vector<qint64>& keys, const QVariantList& values)
    {
        const QString sql = QLatin1String("UPDATE ") + quote(table) + QLatin1String(" SET ") + quote(column)
            + QLatin1String(" = ? WHERE ") + quote(keyColumn) + QLatin1String(" = ?");
        qint64 written = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const QVariant key(keys[k]);
            written += executeNativeRefs(sql, {&values[qsizetype(k)], &key});
        }
        return written;
    }

    // One statement that reads and writes: each row of `table` whose key
    // `keyColumn` (its integer primary key) lies in [lo, hi] is put, in key
    // order, into `row` as its only row (the fields "Select * from table"
    // gives; only the key and the fields `read` hold the row's values, the
    // others Null, unless `read` is empty), and `value` gives what field
    // `field` of the row gets (false: the row is not written; the value
    // already of the column's kind).
    // Returns the rows seen, or -1 when the engine cannot run such a pass
    // over this table (nothing read or written: the caller reads and writes
    // apart, the default). What `value` raises ends the statement, its
    // writes undone, and is raised again.
    virtual qint64 updateColumnInPass(const QString& table, const QString& keyColumn, int field, qint64 lo, qint64 hi,
                                      const std::shared_ptr<RowStore>& row, const std::vector<int>& read,
                                      const std::function<bool(QVariant*)>& value)
    {
        Q_UNUSED(table);
        Q_UNUSED(keyColumn);
        Q_UNUSED(field);
        Q_UNUSED(lo);
        Q_UNUSED(hi);
        Q_UNUSED(row);
        Q_UNUSED(read);
        Q_UNUSED(value);
        return -1;
    }
    // The plain read of Conexion::ReadNumbersByKey (vectors handed over
    // empty); -1 when the engine has none, the default.
    virtual qint64 readNumbersByKey(const QString& table, const QString& keyColumn, const QStringList& columns,
                                    qint64 lo, qint64 hi, std::vector<qint64>* keys, std::vector<double>* numbers,
                                    std::vector<NumberCell>* cells)
    {
        Q_UNUSED(table);
        Q_UNUSED(keyColumn);
        Q_UNUSED(columns);
        Q_UNUSED(lo);
        Q_UNUSED(hi);
        Q_UNUSED(keys);
        Q_UNUSED(numbers);
        Q_UNUSED(cells);
        return -1;
    }
    virtual QString quote(const QString& name) const = 0;
    // "schema"."table" (or the table alone when schema is empty or main).
    virtual QString qualified(const QString& schema, const QString& table) const = 0;
    // The condition that a column still holds its original value (not
    // Null); appends the parameters it binds.
    virtual QString sameValue(const QString& quotedColumn, int type, const QVariant& original,
                              QVariantList* params) const = 0;
    // Narrows a WHERE condition to one row when the table has no key.
    virtual QString oneRow(const QString& qualifiedTable, const QString& where) const = 0;
    virtual QStringList primaryKey(const QString& schema, const QString& table) = 0;
    // After an INSERT: a condition and parameters that find the new row.
    virtual bool newRowCondition(const QString& schema, const QString& table, const QString& autoColumn,
                                 QString* where, QVariantList* params) = 0;

    // Whether an INSERT leaving out `unset` (the names of columns of the
    // table) may store in them anything but Null: a default or a trigger.
    // When it cannot, a new row need not be read back.
    virtual bool insertMayFill(const QString& schema, const QString& table, const QStringList& unset)
    {
        Q_UNUSED(schema);
        Q_UNUSED(table);
        Q_UNUSED(unset);
        return true;
    }

    // The counter value the last INSERT of this connection was given.
    virtual QVariant lastIdentity() = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // A group of writes that succeeds or fails as one (a savepoint).
    virtual void beginGroup() = 0;
    virtual void endGroup(bool ok) = 0;

    // The catalog as the engine reports it.
    virtual QList<CatalogTable> catalogTables() = 0;
    // The type catalogTables() gives the table `name` (case ignored), empty
    // for none.
    virtual QString catalogTableType(const QString& name)
    {
        for (const CatalogTable& t : catalogTables())
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t.type;
        return {};
    }
    virtual QList<CatalogColumn> catalogColumns(const QString& table) = 0;
    virtual QList<CatalogIndex> catalogIndexes(const QString& table) = 0;
    // Identifiers in the system's SQL for this kind ([name] on JET).
    virtual QString sqlName(const QString& name) const = 0;
};

} // namespace vt::db
