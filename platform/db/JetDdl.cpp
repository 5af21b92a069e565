// The JET DDL forms, on SQLite: JET column types kept as declared, the
// autonumber as SQLite's autoincrement key, and the changes SQLite's ALTER
// TABLE lacks done by rebuilding the table inside one savepoint.

#include "platform/db/Catalogo.h"
#include "platform/db/JetInternal.h"
#include "platform/db/SqlAuthorizer.h"
#include "platform/db/JetTokens.h"

#include <sqlite3.h>

#include <QSet>

namespace vt::db::jet {

namespace {

const QString kSource = QStringLiteral("JetSql");

class Cursor : public TokenCursor {
public:
    explicit Cursor(std::vector<Token> t) : TokenCursor(std::move(t)) {}
    QString name()
    {
        const Token& t = peek();
        if ((t.type != Tok::Name && t.type != Tok::Quoted) || t.text.startsWith(u';'))
            throw NotUnderstood{};
        next();
        return t.text;
    }
};

struct ColumnDef {
    ColumnInfo info;
    QString source; // expression giving its value from the old table in a rebuild
};

QString fromUpper(const QString& s)
{
    return s.toUpper();
}

// A JET type as written, with its size: "TEXT (14)" keeps the form "TEXT(14)".
ColumnInfo readColumn(Cursor& c, QString* pkName = nullptr)
{
    ColumnInfo col;
    col.name = c.name();
    const Token& t = c.peek();
    if (t.type != Tok::Name)
        throw NotUnderstood{};
    QString type = c.next().text;
    if (c.peek().op("(")) {
        c.next();
        QStringList args;
        while (!c.peek().op(")")) {
            if (c.peek().type == Tok::End)
                throw NotUnderstood{};
            args << c.next().text;
        }
        c.next();
        type += u'(' + args.join(QString()) + u')';
    }
    const JetType jt = jetTypeOf(type);
    if (jt == JetType::Counter) {
        col.autoIncrement = true;
        col.primaryKey = true;
        col.type = QStringLiteral("INTEGER");
    } else {
        // Bare TEXT is JET's TEXT(255).
        col.type = fromUpper(type) == QLatin1String("TEXT") ? QStringLiteral("TEXT(255)") : type;
        if (isTextType(col.type)) {
            col.collation = QStringLiteral("JETTEXT");
            // SQLite reads a column's affinity from its type name: without
            // "TEXT" or "CHAR" in it a MEMO would store "007" as the number 7.
            const QString upper = fromUpper(col.type);
            if (!upper.contains(QLatin1String("TEXT")) && !upper.contains(QLatin1String("CHAR"))
                && !upper.contains(QLatin1String("CLOB")))
                col.type += QStringLiteral(" TEXT");
        }
    }
    while (!c.atEnd() && !c.peek().op(",") && !c.peek().op(")")) {
        if (c.accept("NOT")) {
            c.expect("NULL");
            col.notNull = true;
        } else if (c.accept("NULL")) {
        } else if (c.accept("PRIMARY")) {
            c.expect("KEY");
            col.primaryKey = true;
        } else if (c.accept("CONSTRAINT")) {
            const QString name = c.name();
            c.expect("PRIMARY");
            c.expect("KEY");
            col.primaryKey = true;
            if (pkName)
                *pkName = name;
        } else if (c.accept("UNIQUE")) {
            throw NotUnderstood{};
        } else if (c.accept("DEFAULT")) {
            const Token v = c.next();
            bool minus = false;
            Token value = v;
            if (v.op("-")) {
                minus = true;
                value = c.next();
            }
            if (value.type == Tok::Number)
                col.defaultSql = (minus ? QStringLiteral("-") : QString()) + value.text;
            else if (value.type == Tok::Text && !minus)
                col.defaultSql = quoteText(value.text);
            else if (value.word("TRUE"))
                col.defaultSql = QStringLiteral("-1");
            else if (value.word("FALSE"))
                col.defaultSql = QStringLiteral("0");
            else if (value.word("NULL"))
                col.defaultSql = QStringLiteral("NULL");
            else
                throw NotUnderstood{};
        } else {
            throw NotUnderstood{};
        }
    }
    return col;
}

QString definition(const ColumnInfo& c, bool tablePk)
{
    QString d = quoteName(c.name) + u' ';
    if (c.autoIncrement)
        return d + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    d += c.type;
    if (!c.collation.isEmpty() && c.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
        d += QStringLiteral(" COLLATE ") + c.collation;
    if (c.notNull)
        d += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty())
        d += QStringLiteral(" DEFAULT ") + c.defaultSql;
    if (c.primaryKey && !tablePk)
        d += QStringLiteral(" PRIMARY KEY");
    return d;
}

QString tableSql(const QString& table, const std::vector<ColumnInfo>& cols, const QStringList& pk)
{
    QStringList defs;
    const bool tablePk = pk.size() > 1;
    for (const ColumnInfo& c : cols)
        defs << definition(c, tablePk);
    if (tablePk) {
        QStringList q;
        for (const QString& k : pk)
            q << quoteName(k);
        defs << QStringLiteral("PRIMARY KEY (") + q.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("CREATE TABLE ") + quoteName(table) + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')';
}

QStringList primaryKeyOf(sqlite3* db, const QString& table)
{
    QStringList pk;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("PRAGMA main.table_info(") + quoteName(table) + u')').toUtf8();
    std::vector<std::pair<int, QString>> keyed;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 5) > 0)
                keyed.emplace_back(sqlite3_column_int(st, 5),
                                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [i, n] : keyed)
        pk << n;
    return pk;
}

struct IndexSql {
    QString name;
    QString sql;
    QStringList columns;
};

std::vector<IndexSql> indexesOf(sqlite3* db, const QString& table)
{
    std::vector<IndexSql> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"
                       " AND sql IS NOT NULL",
                       -1, &st, nullptr);
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        IndexSql i;
        i.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        i.sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        out.push_back(i);
    }
    sqlite3_finalize(st);
    for (IndexSql& i : out) {
        sqlite3_stmt* q = nullptr;
        const QByteArray sql = (QStringLiteral("PRAGMA main.index_info(") + quoteName(i.name) + u')').toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                i.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
        sqlite3_finalize(q);
    }
    return out;
}

qint64 scalar(sqlite3* db, const QString& sql, const QString& bind = QString(), bool* found = nullptr)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    qint64 v = 0;
    if (found)
        *found = false;
    if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK)
        return 0;
    const QByteArray b = bind.toUtf8();
    if (!bind.isNull())
        sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        v = sqlite3_column_int64(st, 0);
        if (found)
            *found = sqlite3_column_type(st, 0) != SQLITE_NULL;
    }
    sqlite3_finalize(st);
    return v;
}

void setMeta(sqlite3* db, const QString& kind, const QString& name, const QString& value)
{
    ensureMeta(db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO main.__jet_meta(kind, name, value) VALUES (?, ?, ?)", -1, &st, nullptr);
    const QByteArray k = kind.toUtf8(), n = name.toUtf8(), v = value.toUtf8();
    sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw sqliteError(db, rc);
}

QString getMeta(sqlite3* db, const QString& kind, const QString& name, bool* found)
{
    *found = false;
    if (!tableExists(db, QStringLiteral("main"), QStringLiteral("__jet_meta")))
        return {};
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM main.__jet_meta WHERE kind = ? AND name = ? COLLATE NOCASE", -1, &st, nullptr);
    const QByteArray k = kind.toUtf8(), n = name.toUtf8();
    sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        *found = true;
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return v;
}

void deleteMeta(sqlite3* db, const QString& where, const QString& bind)
{
    if (!tableExists(db, QStringLiteral("main"), QStringLiteral("__jet_meta")))
        return;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("DELETE FROM main.__jet_meta WHERE ") + where).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const QByteArray b = bind.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// Runs `work` inside a savepoint: all of it or nothing.
template <typename F>
void atomically(sqlite3* db, F work)
{
    exec(db, QStringLiteral("SAVEPOINT jet_ddl"));
    try {
        work();
        exec(db, QStringLiteral("RELEASE jet_ddl"));
    } catch (DbError& e) {
        sqlite3_exec(db, "ROLLBACK TO jet_ddl", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE jet_ddl", nullptr, nullptr, nullptr);
        if (e.number == err::Locked)
            e.number = err::TableInUse; // a table another program uses cannot be rebuilt
        throw;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO jet_ddl", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE jet_ddl", nullptr, nullptr, nullptr);
        throw;
    }
}

// The order a rebuild copies the rows in: the one a SELECT ... INTO wrote
// them in when it kept a counter (see the translator), else their own.
QString rowOrder(sqlite3* db, const QString& table)
{
    bool found = false;
    const QString kept = getMeta(db, QStringLiteral("order"), table, &found);
    if (!found)
        return QStringLiteral("rowid");
    const std::vector<ColumnInfo> cols = tableColumns(db, QStringLiteral("main"), table);
    QStringList keys;
    for (const QString& k : kept.split(u'\n')) {
        const bool desc = k.endsWith(QLatin1String(" DESC"));
        const QString name = desc ? k.chopped(5) : k;
        if (std::none_of(cols.begin(), cols.end(), [&](const ColumnInfo& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; }))
            return QStringLiteral("rowid");
        keys << quoteName(name) + (desc ? QStringLiteral(" DESC") : QString());
    }
    return keys.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
}

// The rebuild SQLite documents for changes its ALTER TABLE cannot make: a new
// table, the rows copied (values converted), the old one dropped, the new
// one renamed, its indexes and its autoincrement counter restored.
void rebuild(sqlite3* db, const QString& table, const std::vector<ColumnDef>& cols, const QStringList& pk,
             const QSet<QString>& droppedColumns)
{
    const std::vector<IndexSql> indexes = indexesOf(db, table);
    bool hasSeq = false;
    const bool seqTable = tableExists(db, QStringLiteral("main"), QStringLiteral("sqlite_sequence"));
    const qint64 seq = seqTable ? scalar(db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ? COLLATE NOCASE"), table, &hasSeq) : 0;
    const QString tmp = QStringLiteral("jet_rebuild_") + table;
    std::vector<ColumnInfo> infos;
    QStringList targets, sources;
    QString autoName;
    for (const ColumnDef& c : cols) {
        infos.push_back(c.info);
        if (c.info.autoIncrement)
            autoName = c.info.name;
        if (!c.source.isEmpty()) {
            targets << quoteName(c.info.name);
            sources << c.source;
        }
    }
    const QString order = rowOrder(db, table);
    atomically(db, [&] {
        exec(db, tableSql(tmp, infos, pk));
        exec(db, QStringLiteral("INSERT INTO ") + quoteName(tmp) + QStringLiteral(" (") + targets.join(QStringLiteral(", "))
                     + QStringLiteral(") SELECT ") + sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + quoteName(table) + QStringLiteral(" ORDER BY ") + order);
        deleteMeta(db, QStringLiteral("kind = 'order' AND name = ? COLLATE NOCASE"), table);
        exec(db, QStringLiteral("DROP TABLE ") + quoteName(table));
        // Views over the table are left as they are, as JET leaves them.
        const OwnStatements own;
        exec(db, QStringLiteral("PRAGMA legacy_alter_table = ON"));
        try {
            exec(db, QStringLiteral("ALTER TABLE ") + quoteName(tmp) + QStringLiteral(" RENAME TO ") + quoteName(table));
        } catch (...) {
            sqlite3_exec(db, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr);
            throw;
        }
        exec(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        for (const IndexSql& i : indexes) {
            bool gone = false;
            for (const QString& c : i.columns)
                if (droppedColumns.contains(c.toUpper()))
                    gone = true;
            if (gone) {
                deleteMeta(db, QStringLiteral("kind = 'index' AND name = ?"), i.name);
                continue;
            }
            exec(db, i.sql);
        }
        if (!autoName.isEmpty()) {
            const qint64 top = scalar(db, QStringLiteral("SELECT max(") + quoteName(autoName) + QStringLiteral(") FROM ") + quoteName(table));
            const qint64 keep = std::max(top, hasSeq ? seq : 0);
            const QString n = quoteText(table);
            exec(db, QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = ") + n);
            if (keep > 0)
                exec(db, QStringLiteral("INSERT INTO main.sqlite_sequence(name, seq) VALUES (") + n + QStringLiteral(", ")
                             + QString::number(keep) + u')'); // Qt form: an integer in SQL text
        }
    });
}

std::vector<ColumnDef> currentColumns(sqlite3* db, const QString& table)
{
    const std::vector<ColumnInfo> cols = tableColumns(db, QStringLiteral("main"), table);
    if (cols.empty())
        throw DbError{err::NoSuchTable, kSource,
                      QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'. "
                                     "Make sure it exists and that its name is spelled correctly.")
                          .arg(table)};
    std::vector<ColumnDef> out;
    const QStringList pk = primaryKeyOf(db, table);
    for (const ColumnInfo& c : cols) {
        ColumnDef d;
        d.info = c;
        d.info.primaryKey = pk.size() == 1 && pk.first().compare(c.name, Qt::CaseInsensitive) == 0;
        d.source = quoteName(c.name);
        out.push_back(d);
    }
    return out;
}

ColumnDef* findDef(std::vector<ColumnDef>& cols, const QString& name)
{
    for (ColumnDef& c : cols)
        if (c.info.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

DbError noSuchColumn(const QString& name)
{
    return DbError{err::NoSuchColumn, kSource, QStringLiteral("no such column: %1").arg(name)};
}

QStringList nameList(Cursor& c)
{
    QStringList cols;
    c.expect("(");
    do
        cols << c.name();
    while (c.accept(","));
    c.expect(")");
    return cols;
}

QString quoteBracket(const QString& name)
{
    QString q = name;
    q.replace(QLatin1String("]"), QLatin1String("]]"));
    return u'[' + q + u']';
}

bool isRowidKey(sqlite3* db, const QString& table, const QString& column)
{
    for (const ColumnInfo& c : tableColumns(db, QStringLiteral("main"), table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.primaryKey && primaryKeyOf(db, table).size() == 1
                && c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return false;
}

void createTable(sqlite3* db, Cursor& c)
{
    const QString table = c.name();
    c.expect("(");
    std::vector<ColumnInfo> cols;
    QStringList pk;
    QString pkName;
    do {
        if (c.accept("CONSTRAINT")) {
            pkName = c.name();
            c.expect("PRIMARY");
            c.expect("KEY");
            pk = nameList(c);
        } else if (c.peek().word("PRIMARY") && c.peek(1).word("KEY")) {
            c.next();
            c.next();
            pk = nameList(c);
        } else {
            cols.push_back(readColumn(c, &pkName));
        }
    } while (c.accept(","));
    c.expect(")");
    if (!c.atEnd())
        throw NotUnderstood{};
    if (pk.size() == 1) {
        for (ColumnInfo& col : cols)
            if (col.name.compare(pk.first(), Qt::CaseInsensitive) == 0)
                col.primaryKey = true;
        pk.clear();
    }
    atomically(db, [&] {
        exec(db, tableSql(table, cols, pk));
        if (!pkName.isEmpty())
            setMeta(db, QStringLiteral("constraint"), pkName, table);
    });
}

void alterTable(sqlite3* db, Cursor& c)
{
    const QString table = c.name();
    if (c.accept("ADD")) {
        if (c.accept("CONSTRAINT")) {
            const QString name = c.name();
            c.expect("PRIMARY");
            c.expect("KEY");
            const QStringList pk = nameList(c);
            if (!c.atEnd())
                throw NotUnderstood{};
            if (pk.size() == 1 && isRowidKey(db, table, pk.first())) {
                // The key SQLite already keeps; only its name is recorded.
                setMeta(db, QStringLiteral("constraint"), name, table);
                return;
            }
            std::vector<ColumnDef> cols = currentColumns(db, table);
            for (const QString& k : pk)
                if (!findDef(cols, k))
                    throw noSuchColumn(k);
            for (ColumnDef& d : cols)
                d.info.primaryKey = pk.size() == 1 && d.info.name.compare(pk.first(), Qt::CaseInsensitive) == 0;
            rebuild(db, table, cols, pk.size() > 1 ? pk : QStringList(), {});
            setMeta(db, QStringLiteral("constraint"), name, table);
            return;
        }
        c.accept("COLUMN");
        const ColumnInfo col = readColumn(c);
        if (!c.atEnd())
            throw NotUnderstood{};
        if (!col.autoIncrement) {
            exec(db, QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" ADD COLUMN ") + definition(col, false));
            return;
        }
        // An autonumber added later numbers the rows in their order.
        std::vector<ColumnDef> cols = currentColumns(db, table);
        if (findDef(cols, col.name))
            throw DbError{err::MultipleStep, kSource,
                          QStringLiteral("Field '%1' already exists in table '%2'.").arg(col.name, table)};
        for (ColumnDef& d : cols)
            d.info.primaryKey = false;
        ColumnDef n;
        n.info = col;
        cols.push_back(n);
        rebuild(db, table, cols, {}, {});
        return;
    }
    if (c.accept("ALTER")) {
        c.accept("COLUMN");
        const ColumnInfo col = readColumn(c);
        if (!c.atEnd())
            throw NotUnderstood{};
        std::vector<ColumnDef> cols = currentColumns(db, table);
        ColumnDef* d = findDef(cols, col.name);
        if (!d)
            throw noSuchColumn(col.name);
        if (col.autoIncrement) {
            d->info.autoIncrement = true;
            d->info.primaryKey = true;
            d->info.type = QStringLiteral("INTEGER");
            d->source = QStringLiteral("jet_convert(") + quoteName(d->info.name) + QStringLiteral(", 'LONG')");
        } else {
            const bool wasKey = d->info.primaryKey;
            d->info.type = col.type;
            d->info.collation = col.collation;
            d->info.autoIncrement = false;
            d->info.primaryKey = wasKey;
            if (col.notNull)
                d->info.notNull = true;
            d->source = QStringLiteral("jet_convert(") + quoteName(d->info.name) + QStringLiteral(", ") + quoteText(col.type) + u')';
        }
        const QStringList pk = primaryKeyOf(db, table);
        rebuild(db, table, cols, pk.size() > 1 ? pk : QStringList(), {});
        return;
    }
    if (c.accept("DROP")) {
        if (c.accept("CONSTRAINT")) {
            const QString name = c.name();
            if (!c.atEnd())
                throw NotUnderstood{};
            bool found = false;
            getMeta(db, QStringLiteral("constraint"), name, &found);
            const QStringList pk = primaryKeyOf(db, table);
            if (!found && pk.isEmpty())
                throw DbError{err::Syntax, kSource, QStringLiteral("CHECK constraint '%1' does not exist.").arg(name)};
            if (!(pk.size() == 1 && isRowidKey(db, table, pk.first())) && !pk.isEmpty()) {
                std::vector<ColumnDef> cols = currentColumns(db, table);
                for (ColumnDef& d : cols)
                    d.info.primaryKey = false;
                rebuild(db, table, cols, {}, {});
            }
            deleteMeta(db, QStringLiteral("kind = 'constraint' AND name = ? COLLATE NOCASE"), name);
            return;
        }
        c.accept("COLUMN");
        const QString name = c.name();
        if (!c.atEnd())
            throw NotUnderstood{};
        std::vector<ColumnDef> cols = currentColumns(db, table);
        if (!findDef(cols, name))
            throw noSuchColumn(name);
        bool indexed = false;
        for (const IndexSql& i : indexesOf(db, table))
            for (const QString& col : i.columns)
                if (col.compare(name, Qt::CaseInsensitive) == 0)
                    indexed = true;
        const ColumnDef* d = findDef(cols, name);
        if (!indexed && !d->info.primaryKey) {
            exec(db, QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" DROP COLUMN ") + quoteName(name));
            return;
        }
        QStringList pk = primaryKeyOf(db, table);
        pk.removeIf([&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
        std::vector<ColumnDef> kept;
        for (const ColumnDef& x : cols)
            if (x.info.name.compare(name, Qt::CaseInsensitive) != 0)
                kept.push_back(x);
        rebuild(db, table, kept, pk.size() > 1 ? pk : QStringList(), {name.toUpper()});
        return;
    }
    throw NotUnderstood{};
}

void createIndex(sqlite3* db, Cursor& c, bool unique)
{
    const QString jetName = c.name();
    c.expect("ON");
    const QString table = c.name();
    c.expect("(");
    QStringList cols, names;
    do {
        names << c.peek().text;
        QString col = quoteName(c.name());
        if (c.accept("DESC"))
            col += QStringLiteral(" DESC");
        else
            c.accept("ASC");
        cols << col;
    } while (c.accept(","));
    c.expect(")");
    bool primary = false;
    if (c.accept("WITH")) {
        do {
            if (c.accept("PRIMARY"))
                primary = true;
            else if (c.accept("DISALLOW") || c.accept("IGNORE"))
                c.expect("NULL");
            else
                throw NotUnderstood{};
        } while (c.accept(","));
    }
    if (!c.atEnd())
        throw NotUnderstood{};
    if (!tableExists(db, QStringLiteral("main"), table))
        throw DbError{err::NoSuchTable, kSource,
                      QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'.").arg(table)};
    if (primary) {
        // The primary index is the table's primary key under that name.
        QStringList plain;
        for (const QString& col : names)
            plain << quoteBracket(col);
        std::vector<Token> t;
        tokenize(QStringLiteral("ALTER TABLE ") + quoteBracket(table) + QStringLiteral(" ADD CONSTRAINT ") + quoteBracket(jetName)
                     + QStringLiteral(" PRIMARY KEY (") + plain.join(QStringLiteral(", ")) + u')',
                 &t);
        Cursor alter(t);
        alter.next();
        alter.next();
        alterTable(db, alter);
        return;
    }
    const QString internal = sqliteIndexName(table, jetName);
    atomically(db, [&] {
        exec(db, QStringLiteral("CREATE ") + (unique || primary ? QStringLiteral("UNIQUE ") : QString())
                     + QStringLiteral("INDEX ") + quoteName(internal) + QStringLiteral(" ON ") + quoteName(table)
                     + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')');
        setMeta(db, QStringLiteral("index"), internal, jetName);
    });
}

} // namespace

DbError createTable(sqlite3* db, const QString& name, const QList<CatalogColumn>& columns)
{
    try {
        std::vector<ColumnInfo> infos;
        for (const CatalogColumn& c : columns) {
            ColumnInfo info;
            if (c.autoIncrement) {
                info.name = c.name;
                info.autoIncrement = true;
                info.primaryKey = true;
                info.type = QStringLiteral("INTEGER");
            } else if (!c.declaredType.isEmpty()) {
                info.name = c.name;
                info.type = c.declaredType;
                info.collation = c.collation.isEmpty() && isTextType(c.declaredType) ? QStringLiteral("JETTEXT") : c.collation;
            } else {
                std::vector<Token> t;
                if (!tokenize(quoteBracket(c.name) + u' ' + Catalogo::jetTypeText(c), &t))
                    throw NotUnderstood{};
                Cursor cur(t);
                info = readColumn(cur);
                if (!c.collation.isEmpty())
                    info.collation = c.collation;
            }
            info.notNull = !c.nullable && !c.autoIncrement;
            info.defaultSql = c.defaultValue;
            infos.push_back(info);
        }
        atomically(db, [&] { exec(db, tableSql(name, infos, {})); });
        return {};
    } catch (const DbError& e) {
        return e;
    } catch (const NotUnderstood&) {
        return DbError{err::Syntax, kSource, QStringLiteral("Syntax error in field definition (%1).").arg(name)};
    }
}

QString fileNote(sqlite3* db, const QString& name)
{
    bool found = false;
    return getMeta(db, QStringLiteral("note"), name, &found);
}

DbError setFileNote(sqlite3* db, const QString& name, const QString& value)
{
    try {
        if (value.isEmpty())
            deleteMeta(db, QStringLiteral("kind = 'note' AND name = ? COLLATE NOCASE"), name);
        else
            setMeta(db, QStringLiteral("note"), name, value);
        return {};
    } catch (const DbError& e) {
        return e;
    }
}

void ensureMeta(sqlite3* db, const QString& schema)
{
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteName(schema)
                 + QStringLiteral(".__jet_meta(kind TEXT NOT NULL, name TEXT NOT NULL, value TEXT, PRIMARY KEY(kind, name))"));
}

QString sqliteIndexName(const QString& table, const QString& jetName)
{
    return QStringLiteral("jx_") + table + u'_' + jetName;
}

QString jetIndexName(sqlite3* db, const QString& schema, const QString& sqliteName)
{
    const QString s = schema.isEmpty() ? QStringLiteral("main") : schema;
    if (!tableExists(db, s, QStringLiteral("__jet_meta")))
        return sqliteName;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT value FROM ") + quoteName(s) + QStringLiteral(".__jet_meta WHERE kind = 'index' AND name = ?")).toUtf8();
    QString out = sqliteName;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray n = sqliteName.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

bool runDdl(sqlite3* db, const QString& sql)
{
    std::vector<Token> toks;
    if (!tokenize(sql, &toks))
        return false;
    Cursor c(toks);
    if (c.peek().word("CREATE") && c.peek(1).word("TABLE")) {
        c.next();
        c.next();
        createTable(db, c);
        return true;
    }
    if (c.peek().word("CREATE") && (c.peek(1).word("INDEX") || (c.peek(1).word("UNIQUE") && c.peek(2).word("INDEX")))) {
        c.next();
        const bool unique = c.accept("UNIQUE");
        c.expect("INDEX");
        createIndex(db, c, unique);
        return true;
    }
    if (c.peek().word("ALTER") && c.peek(1).word("TABLE")) {
        c.next();
        c.next();
        alterTable(db, c);
        return true;
    }
    if (c.peek().word("DROP") && c.peek(1).word("INDEX")) {
        c.next();
        c.next();
        const QString jetName = c.name();
        c.expect("ON");
        const QString table = c.name();
        if (!c.atEnd())
            throw NotUnderstood{};
        const QString internal = sqliteIndexName(table, jetName);
        bool isConstraint = false;
        getMeta(db, QStringLiteral("constraint"), jetName, &isConstraint);
        const bool indexed = scalar(db, QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'index' AND name = ?"), internal) > 0;
        if (isConstraint && !indexed) {
            // JET lists the primary key among the indexes and drops it by name.
            std::vector<Token> t;
            tokenize(QStringLiteral("ALTER TABLE ") + quoteBracket(table) + QStringLiteral(" DROP CONSTRAINT ") + quoteBracket(jetName), &t);
            Cursor alter(t);
            alter.next();
            alter.next();
            alterTable(db, alter);
            return true;
        }
        exec(db, QStringLiteral("DROP INDEX ") + quoteName(internal));
        deleteMeta(db, QStringLiteral("kind = 'index' AND name = ?"), internal);
        return true;
    }
    if (c.peek().word("DROP") && c.peek(1).word("VIEW")) {
        c.next();
        c.next();
        const QString view = c.name();
        if (!c.atEnd())
            throw NotUnderstood{};
        if (dropKeptView(db, view))
            return true;
        exec(db, QStringLiteral("DROP VIEW ") + quoteName(view));
        return true;
    }
    if (c.peek().word("DROP") && c.peek(1).word("TABLE")) {
        c.next();
        c.next();
        const QString table = c.name();
        if (!c.atEnd())
            throw NotUnderstood{};
        atomically(db, [&] {
            const std::vector<IndexSql> indexes = indexesOf(db, table);
            exec(db, QStringLiteral("DROP TABLE ") + quoteName(table));
            for (const IndexSql& i : indexes)
                deleteMeta(db, QStringLiteral("kind = 'index' AND name = ?"), i.name);
            deleteMeta(db, QStringLiteral("kind = 'constraint' AND value = ? COLLATE NOCASE"), table);
            deleteMeta(db, QStringLiteral("kind = 'order' AND name = ? COLLATE NOCASE"), table);
        });
        return true;
    }
    return false;
}

} // namespace vt::db::jet
