#pragma once

// The catalog of a database, in place of the ADOX catalog: tables and views
// with their type, columns with type, defined size, nullability,
// autoincrement, default and text comparison, indexes with their columns'
// order and primary keys; creating and dropping them. A table described by
// Columns and Indexes and made again by AppendTable and AppendIndex is the
// same table.

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vt::db {

struct CatalogTable {
    QString name;
    QString type; // "TABLE" or "VIEW"
};

struct CatalogColumn {
    QString name;
    int type = adtype::VarWChar;
    qint64 definedSize = 0;
    bool nullable = true;
    bool autoIncrement = false;
    QString declaredType; // the type text to create it with, when given
    // The DEFAULT expression as the engine keeps it ("5", "'P'"); empty for
    // none. Given to AppendTable, a new row without the column gets it.
    QString defaultValue;
    // How the column's texts compare and sort ("JETTEXT" the JET way, any
    // case and trailing blanks ignored; "BINARY" byte for byte); empty for
    // the kind's own, which on JET is the JET way.
    QString collation;
};

struct CatalogIndex {
    QString name;
    QStringList columns;
    bool primaryKey = false;
    bool unique = false;
    // Per column of `columns`, whether it is in descending order; missing
    // entries are ascending.
    QList<bool> descending;
};

class Catalogo {
public:
    Catalogo() = default;
    explicit Catalogo(const Conexion& connection) : conn_(connection) {}
    void setActiveConnection(const Conexion& connection) { conn_ = connection; }
    Conexion ActiveConnection() const { return conn_; }

    QList<CatalogTable> Tables() const;
    // "TABLE", "VIEW", or empty when no table or view has that name (the
    // name compares without regard to case).
    QString TableType(const QString& name) const;
    QList<CatalogColumn> Columns(const QString& table) const;
    QList<CatalogIndex> Indexes(const QString& table) const;

    void AppendTable(const QString& name, const QList<CatalogColumn>& columns);
    void DeleteTable(const QString& name);
    void RenameColumn(const QString& table, const QString& from, const QString& to);
    void AppendIndex(const QString& table, const CatalogIndex& index);
    void DeleteIndex(const QString& table, const QString& name);
    void AppendView(const QString& name, const QString& commandText);
    void DeleteView(const QString& name);

    // The JET column type text of a column description ("TEXT(20)", "COUNTER").
    static QString jetTypeText(const CatalogColumn& column);

private:
    Backend* backend() const;
    Conexion conn_;
};

} // namespace vt::db
