#pragma once

#include "platform/db/Backend.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace vt::db {

namespace jet {
struct Described;
}
class SqliteStream;

// The JET kind: a SQLite file, the system's SQL going through the JET
// translator. Rows are always read to the end and statements reset at once,
// so that no call leaves a lock behind for the other programs on the file.
class SqliteBackend : public Backend {
public:
    // Opens the file; `create` makes a new one. Raises 3049 for a file that
    // is not a database, 3031 for a wrong password.
    SqliteBackend(const QString& path, const QString& password, bool create);
    ~SqliteBackend() override;

    bool isJet() const override { return true; }
    qint64 execute(const QString& sql, const QVariantList& params) override;
    void query(const QString& sql, const QVariantList& params, RowStore* out) override;
    qint64 executeNative(const QString& sql, const QVariantList& params) override;
    qint64 executeNativeRefs(const QString& sql, const std::vector<const QVariant*>& params) override;
    void queryNative(const QString& sql, const QVariantList& params, RowStore* out) override;
    std::unique_ptr<RowStream> queryChunked(const QString& sql, const QVariantList& params,
                                            const std::shared_ptr<RowStore>& out, std::size_t chunk) override;
    // Reads the rest of every pass still open on the connection and ends
    // their statements (before anything that writes or touches the file).
    void settleStreams();
    void forgetStream(SqliteStream* s);
    // One UPDATE over the keys' range: the statement reads each row's new
    // value from the values handed over, through a function of the layer.
    qint64 updateColumnByKey(const QString& table, const QString& keyColumn, const QString& column,
                             const std::vector<qint64>& keys, const QVariantList& values) override;
    // The rows' reads and the writes in one UPDATE: its WHERE hands each
    // row's fields `read` to `value` through a function of the layer.
    qint64 updateColumnInPass(const QString& table, const QString& keyColumn, int field, qint64 lo, qint64 hi,
                              const std::shared_ptr<RowStore>& row, const std::vector<int>& read,
                              const std::function<bool(QVariant*)>& value) override;
    // One SELECT over the keys' range, its cells taken as the engine
    // keeps them.
    qint64 readNumbersByKey(const QString& table, const QString& keyColumn, const QStringList& columns, qint64 lo,
                            qint64 hi, std::vector<qint64>* keys, std::vector<double>* numbers,
                            std::vector<NumberCell>* cells) override;
    struct KeyedValues;
    QString quote(const QString& name) const override;
    QString qualified(const QString& schema, const QString& table) const override;
    QString sameValue(const QString& quotedColumn, int type, const QVariant& original,
                      QVariantList* params) const override;
    QString oneRow(const QString& qualifiedTable, const QString& where) const override;
    QStringList primaryKey(const QString& schema, const QString& table) override;
    bool newRowCondition(const QString& schema, const QString& table, const QString& autoColumn, QString* where,
                         QVariantList* params) override;
    bool insertMayFill(const QString& schema, const QString& table, const QStringList& unset) override;
    QVariant lastIdentity() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void beginGroup() override;
    void endGroup(bool ok) override;
    QList<CatalogTable> catalogTables() override;
    QString catalogTableType(const QString& name) override;
    QList<CatalogColumn> catalogColumns(const QString& table) override;
    QList<CatalogIndex> catalogIndexes(const QString& table) override;
    QString sqlName(const QString& name) const override;
    // The rows of one of the layer's queries on the catalog, each value as
    // the engine keeps it.
    std::vector<std::vector<QVariant>> catalogRows(const QString& sql, const QVariantList& params);

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // Reads every row of a prepared statement into `out`, with the field
    // descriptions taken from the statement and the tables it reads.
    // `jetTypes`: the translator's types of the columns SQLite declares none
    // for; `described`: a kept statement's fields, read once.
    static void load(sqlite3* db, sqlite3_stmt* st, RowStore* out, const QStringList& jetTypes = {},
                     jet::Described* described = nullptr);
    static void bind(sqlite3* db, sqlite3_stmt* st, const QVariantList& params);
    static void bind(sqlite3* db, sqlite3_stmt* st, const std::vector<const QVariant*>& params);

private:
    sqlite3_stmt* cached(const QString& sql);

    sqlite3* db_ = nullptr;
    QString path_;
    QHash<QString, sqlite3_stmt*> cache_;
    const QChar* lastSql_ = nullptr;
    qsizetype lastSize_ = 0;
    sqlite3_stmt* lastStmt_ = nullptr;
    int groupDepth_ = 0;
    // The statements of a group of writes, prepared on first use.
    enum GroupStep { Savepoint, RollbackTo, Release };
    int groupStatement(GroupStep step);
    sqlite3_stmt* groupStmts_[3] = {};
    // The values of the updateColumnByKey running, read by the layer's
    // functions in its statement (registered on first use).
    std::unique_ptr<KeyedValues> keyed_;
    void registerKeyed();
    // Passes whose statement is still open.
    std::vector<SqliteStream*> streams_;
    void endStreams();
    // The catalog as last read: a structure check asks for the same tables
    // and columns several times over one open.
    struct CatalogMemo;
    std::unique_ptr<CatalogMemo> catalog_;
    bool catalogStamp(CatalogMemo* m);
};

// Opens a SQLite connection the way the layer keeps every file: WAL journal,
// busy timeout, JET functions installed. Raises on failure.
sqlite3* openSqliteFile(const QString& path, bool create);

} // namespace vt::db
