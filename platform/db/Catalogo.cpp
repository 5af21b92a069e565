#include "platform/db/Catalogo.h"

#include "platform/db/Backend.h"
#include "platform/db/JetSql.h"

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("ADOX.Catalog");

} // namespace

Backend* Catalogo::backend() const
{
    Backend* b = conn_.backend();
    if (!b)
        raise(3704, kSource, QStringLiteral("Operation is not allowed when the object is closed."));
    return b;
}

QList<CatalogTable> Catalogo::Tables() const
{
    return backend()->catalogTables();
}

QString Catalogo::TableType(const QString& name) const
{
    return backend()->catalogTableType(name);
}

QList<CatalogColumn> Catalogo::Columns(const QString& table) const
{
    const QList<CatalogColumn> cols = backend()->catalogColumns(table);
    if (cols.isEmpty())
        raise(err::FieldNotFound, kSource,
              QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                             "ordinal (%1).")
                  .arg(table));
    return cols;
}

QList<CatalogIndex> Catalogo::Indexes(const QString& table) const
{
    return backend()->catalogIndexes(table);
}

QString Catalogo::jetTypeText(const CatalogColumn& c)
{
    // A counter's declared type is the engine's own ("INTEGER").
    if (c.autoIncrement)
        return QStringLiteral("COUNTER");
    if (!c.declaredType.isEmpty())
        return c.declaredType;
    switch (c.type) {
    case adtype::VarWChar:
    case adtype::VarChar: return QStringLiteral("TEXT(%1)").arg(c.definedSize > 0 ? c.definedSize : 255); // Qt form: an integer length in DDL
    case adtype::LongVarWChar:
    case adtype::LongVarChar: return QStringLiteral("MEMO");
    case adtype::Double: return QStringLiteral("DOUBLE");
    case adtype::Single: return QStringLiteral("SINGLE");
    case adtype::Integer: return QStringLiteral("LONG");
    case adtype::SmallInt: return QStringLiteral("SHORT");
    case adtype::UnsignedTinyInt: return QStringLiteral("BYTE");
    case adtype::Date:
    case adtype::DBTimeStamp: return QStringLiteral("DATETIME");
    case adtype::Boolean: return QStringLiteral("YESNO");
    case adtype::Currency: return QStringLiteral("CURRENCY");
    default: return QStringLiteral("LONGBINARY");
    }
}

void Catalogo::AppendTable(const QString& name, const QList<CatalogColumn>& columns)
{
    Backend* b = backend();
    if (b->isJet()) {
        // Made by the layer itself: JET's CREATE TABLE has no words for a
        // column's text comparison or for most defaults.
        if (DbError e = jet::createTable(conn_.sqliteHandle(), name, columns))
            raise(e);
        return;
    }
    QStringList defs;
    for (const CatalogColumn& c : columns)
        defs << b->sqlName(c.name) + u' ' + jetTypeText(c) + (c.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultValue)
                    + (c.nullable || c.autoIncrement ? QString() : QStringLiteral(" NOT NULL"));
    b->execute(QStringLiteral("CREATE TABLE ") + b->sqlName(name) + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')', {});
}

void Catalogo::DeleteTable(const QString& name)
{
    Backend* b = backend();
    b->execute(QStringLiteral("DROP TABLE ") + b->sqlName(name), {});
}

void Catalogo::RenameColumn(const QString& table, const QString& from, const QString& to)
{
    Backend* b = backend();
    if (b->isJet())
        b->executeNative(QStringLiteral("ALTER TABLE ") + b->quote(table) + QStringLiteral(" RENAME COLUMN ") + b->quote(from)
                             + QStringLiteral(" TO ") + b->quote(to),
                         {});
    else
        b->execute(QStringLiteral("ALTER TABLE ") + b->sqlName(table) + QStringLiteral(" RENAME COLUMN ") + b->sqlName(from)
                       + QStringLiteral(" TO ") + b->sqlName(to),
                   {});
}

void Catalogo::AppendIndex(const QString& table, const CatalogIndex& index)
{
    Backend* b = backend();
    QStringList cols;
    for (qsizetype i = 0; i < index.columns.size(); ++i)
        cols << b->sqlName(index.columns[i])
                    + (!index.primaryKey && i < index.descending.size() && index.descending[i] ? QStringLiteral(" DESC") : QString());
    const QString list = u'(' + cols.join(QStringLiteral(", ")) + u')';
    if (index.primaryKey)
        b->execute(QStringLiteral("ALTER TABLE ") + b->sqlName(table) + QStringLiteral(" ADD CONSTRAINT ") + b->sqlName(index.name)
                       + QStringLiteral(" PRIMARY KEY ") + list,
                   {});
    else
        b->execute(QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
                       + b->sqlName(index.name) + QStringLiteral(" ON ") + b->sqlName(table) + u' ' + list,
                   {});
}

void Catalogo::DeleteIndex(const QString& table, const QString& name)
{
    Backend* b = backend();
    for (const CatalogIndex& ix : b->catalogIndexes(table)) {
        if (ix.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (ix.primaryKey)
            b->execute(QStringLiteral("ALTER TABLE ") + b->sqlName(table) + QStringLiteral(" DROP CONSTRAINT ") + b->sqlName(name), {});
        else
            b->execute(QStringLiteral("DROP INDEX ") + b->sqlName(name) + QStringLiteral(" ON ") + b->sqlName(table), {});
        return;
    }
    raise(err::FieldNotFound, kSource,
          QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal (%1).")
              .arg(name));
}

// On the JET kind a view is the layer's own (JetSql.h): its JET text is
// translated, and kept so that it is built again at every open.
void Catalogo::AppendView(const QString& name, const QString& commandText)
{
    Backend* b = backend();
    if (b->isJet()) {
        if (DbError e = jet::createView(conn_.sqliteHandle(), name, commandText))
            raise(e);
        return;
    }
    b->execute(QStringLiteral("CREATE VIEW ") + b->sqlName(name) + QStringLiteral(" AS ") + commandText, {});
}

void Catalogo::DeleteView(const QString& name)
{
    Backend* b = backend();
    if (b->isJet()) {
        if (DbError e = jet::dropView(conn_.sqliteHandle(), name))
            raise(e);
        return;
    }
    b->execute(QStringLiteral("DROP VIEW ") + b->sqlName(name), {});
}

} // namespace vt::db
