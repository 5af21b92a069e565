#pragma once

#include "platform/db/Backend.h"
#include "platform/db/DbError.h"

#include <QHash>

namespace vt::db {

// The ODBC errors the system branches on, by SQLSTATE first and then by
// the words of the driver's message (drivers differ in their states): the
// layer's error with its number and the driver's words.
DbError mapOdbc(const QString& state, const QString& message);

// The server kinds: an ODBC connection through the unixODBC driver manager.
// The system's SQL for servers is sent unchanged.
class OdbcBackend : public Backend {
public:
    explicit OdbcBackend(const QString& connectionString);
    ~OdbcBackend() override;

    bool isJet() const override { return false; }
    qint64 execute(const QString& sql, const QVariantList& params) override;
    void query(const QString& sql, const QVariantList& params, RowStore* out) override;
    qint64 executeNative(const QString& sql, const QVariantList& params) override;
    void queryNative(const QString& sql, const QVariantList& params, RowStore* out) override;
    QString quote(const QString& name) const override;
    QString qualified(const QString& schema, const QString& table) const override;
    QString sameValue(const QString& quotedColumn, int type, const QVariant& original,
                      QVariantList* params) const override;
    QString oneRow(const QString& qualifiedTable, const QString& where) const override;
    QStringList primaryKey(const QString& schema, const QString& table) override;
    bool newRowCondition(const QString& schema, const QString& table, const QString& autoColumn, QString* where,
                         QVariantList* params) override;
    QVariant lastIdentity() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    void beginGroup() override {}
    void endGroup(bool) override {}
    QList<CatalogTable> catalogTables() override;
    QList<CatalogColumn> catalogColumns(const QString& table) override;
    QList<CatalogIndex> catalogIndexes(const QString& table) override;
    QString sqlName(const QString& name) const override;

private:
    struct Handles;
    Handles* h_ = nullptr;
    bool inTransaction_ = false;
    QString quoteChar_ = QStringLiteral("\"");
    QString dbms_;
    bool datesAsText_ = false;
    QHash<QString, QList<CatalogColumn>> columnsCache_;
};

} // namespace vt::db
