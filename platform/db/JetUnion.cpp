// The kept views: built from their JET text at each open, over files
// attached for the connection's life, or read into a temporary table when
// SQLite could not attach them all at once.

#include "platform/db/JetInternal.h"
#include "platform/db/JetSql.h"
#include "platform/db/JetTokens.h"
#include "platform/files/Files.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSet>

namespace vt::db::jet {

namespace {

const QString kSource = QStringLiteral("JetSql");

// Slots left free for the files single statements attach.
constexpr int kReservedSlots = 2;

QString connectPath(const QString& connect, QString* password = nullptr)
{
    for (const QString& part : splitConnect(connect)) {
        const int eq = int(part.indexOf(u'='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower(); // Qt form: a key name, not a value
        if (key == QLatin1String("database") || key == QLatin1String("data source"))
            return connectValue(part.mid(eq + 1));
        if (password && (key == QLatin1String("pwd") || key == QLatin1String("password")))
            *password = connectValue(part.mid(eq + 1));
    }
    return {};
}

bool isPasswordKey(const QString& part)
{
    const int eq = int(part.indexOf(u'='));
    const QString key = part.left(eq < 0 ? 0 : eq).trimmed().toLower(); // Qt form: a key name, not a value
    return key == QLatin1String("pwd") || key == QLatin1String("password")
        || key == QLatin1String("jet oledb:database password");
}

// The distinct files a statement names.
QStringList fileRefs(const std::vector<Token>& t)
{
    QStringList out;
    auto add = [&](const QString& p) {
        const QString n = files::resolve(files::normalizeSeparators(p));
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    };
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].type == Tok::Quoted && t[i].text.startsWith(u';') && t[i + 1].op("."))
            add(connectPath(t[i].text));
        if (t[i].word("IN") && t[i + 1].type == Tok::Text) {
            QString p = t[i + 1].text;
            if (p.isEmpty() && i + 2 < t.size() && t[i + 2].type == Tok::Quoted)
                p = connectPath(t[i + 2].text);
            add(p);
        }
    }
    return out;
}

// The JET text with every password taken out of its connect strings.
QString withoutPasswords(const QString& sql, const std::vector<Token>& t)
{
    QString out;
    int at = 0;
    for (const Token& k : t) {
        if (k.type != Tok::Quoted || !k.text.startsWith(u';'))
            continue;
        QStringList kept;
        for (const QString& part : splitConnect(k.text))
            if (!isPasswordKey(part))
                kept << part;
        QString inner = kept.join(u';');
        inner.replace(QLatin1String("]"), QLatin1String("]]"));
        out += sql.mid(at, k.pos - at) + u'[' + inner + u']';
        at = k.end;
    }
    return out + sql.mid(at);
}

struct Arm {
    QString op; // how it joins the arms before it
    QString sql;
};

// The selects of a union, split at its top-level UNIONs; a final ORDER BY
// is left out, as a table of rows keeps no order.
std::vector<Arm> unionArms(const QString& sql, const std::vector<Token>& t)
{
    std::vector<Arm> arms;
    int depth = 0;
    int start = 0;
    QString op;
    int end = int(sql.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.op("("))
            ++depth;
        else if (k.op(")"))
            --depth;
        else if (depth == 0 && k.word("UNION")) {
            arms.push_back({op, sql.mid(start, k.pos - start)});
            const bool all = i + 1 < t.size() && t[i + 1].word("ALL");
            op = all ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            start = all ? t[i + 1].end : k.end;
        } else if (depth == 0 && k.word("ORDER") && i + 1 < t.size() && t[i + 1].word("BY")) {
            end = k.pos;
        } else if (k.type == Tok::End || (depth == 0 && k.op(";"))) {
            end = std::min(end, k.pos);
            break;
        }
    }
    arms.push_back({op, sql.mid(start, end - start)});
    return arms;
}

void dropTemp(sqlite3* db, const QString& name)
{
    setViewTypes(db, name, {});
    sqlite3_exec(db, ("DROP VIEW IF EXISTS temp." + quoteName(name)).toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("DROP TABLE IF EXISTS temp." + quoteName(name)).toUtf8().constData(), nullptr, nullptr, nullptr);
}

void build(sqlite3* db, const QString& name, const QString& sql, const QString& password)
{
    std::vector<Token> toks;
    if (!tokenize(sql, &toks))
        throw DbError{err::Syntax, kSource, QStringLiteral("Syntax error in the query of view '%1'.").arg(name)};
    int needed = 0;
    for (const QString& f : fileRefs(toks))
        if (persistentAlias(db, f).isEmpty())
            ++needed;
    const int free = attachLimit(db) - attachedCount(db) - kReservedSlots;
    if (needed <= free) {
        Session s(db, true, password);
        Plan plan;
        try {
            translateStatement(s, sql, &plan);
        } catch (const NotUnderstood&) {
            throw DbError{err::Syntax, kSource, QStringLiteral("Syntax error in the query of view '%1'.").arg(name)};
        }
        if (plan.steps.size() != 1)
            throw DbError{err::Syntax, kSource, QStringLiteral("The query of view '%1' is no SELECT.").arg(name)};
        exec(db, QStringLiteral("CREATE TEMP VIEW ") + quoteName(name) + QStringLiteral(" AS ") + plan.steps.front());
        s.takeAliases();
        // The columns take their types from the first select, as in JET.
        std::vector<QString> types = plan.columnTypes;
        const std::vector<ColumnInfo> first = selectColumns(s, plan.steps.front());
        types.resize(first.size());
        for (size_t i = 0; i < first.size(); ++i)
            if (types[i].isEmpty())
                types[i] = first[i].type;
        setViewTypes(db, name, types);
        return;
    }
    // More files than SQLite attaches at once: the rows, select by select,
    // into a table whose columns take the type of the first select that
    // reads them from a table column.
    const std::vector<Arm> arms = unionArms(sql, toks);
    std::vector<ColumnInfo> columns;
    std::vector<QString> armSql;
    auto translated = [&](Session& s, const QString& arm) {
        Plan plan;
        translateStatement(s, arm, &plan);
        if (plan.steps.size() != 1)
            throw NotUnderstood{};
        return plan.steps.front();
    };
    try {
        for (const Arm& arm : arms) {
            Session s(db, false, password);
            const std::vector<ColumnInfo> cols = selectColumns(s, translated(s, arm.sql));
            if (columns.empty())
                columns = cols;
            for (size_t i = 0; i < cols.size() && i < columns.size(); ++i)
                if (columns[i].type.isEmpty() && !cols[i].type.isEmpty()) {
                    columns[i].type = cols[i].type;
                    columns[i].collation = cols[i].collation;
                }
        }
        QStringList defs;
        for (const ColumnInfo& c : columns) {
            const QString type = c.type.isEmpty() ? QStringLiteral("TEXT(255)") : c.type;
            QString d = quoteName(c.name) + u' ' + type;
            if (!c.collation.isEmpty() && c.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                d += QStringLiteral(" COLLATE ") + c.collation;
            else if (isTextType(type))
                d += QStringLiteral(" COLLATE JETTEXT");
            defs << d;
        }
        exec(db, QStringLiteral("CREATE TEMP TABLE ") + quoteName(name) + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')');
        bool distinct = false;
        for (const Arm& arm : arms) {
            Session s(db, false, password);
            exec(db, QStringLiteral("INSERT INTO temp.") + quoteName(name) + u' ' + translated(s, arm.sql));
            distinct = distinct || arm.op == QLatin1String("UNION");
        }
        if (distinct) {
            const QString tmp = quoteName(name + QStringLiteral("_distinct"));
            exec(db, QStringLiteral("CREATE TEMP TABLE ") + tmp + QStringLiteral(" AS SELECT DISTINCT * FROM temp.") + quoteName(name));
            exec(db, QStringLiteral("DELETE FROM temp.") + quoteName(name));
            exec(db, QStringLiteral("INSERT INTO temp.") + quoteName(name) + QStringLiteral(" SELECT * FROM temp.") + tmp);
            exec(db, QStringLiteral("DROP TABLE temp.") + tmp);
        }
    } catch (const NotUnderstood&) {
        dropTemp(db, name);
        throw DbError{err::Syntax, kSource, QStringLiteral("Syntax error in the query of view '%1'.").arg(name)};
    } catch (...) {
        dropTemp(db, name);
        throw;
    }
}

bool hasMetaTable(sqlite3* db)
{
    return tableExists(db, QStringLiteral("main"), QStringLiteral("__jet_meta"));
}

} // namespace

QStringList keptViews(sqlite3* db)
{
    QStringList out;
    if (!hasMetaTable(db))
        return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM main.__jet_meta WHERE kind = 'union' ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

DbError createView(sqlite3* db, const QString& name, const QString& jetSql)
{
    statementsChanged(db);
    try {
        if (keptViews(db).contains(name, Qt::CaseInsensitive) || tableExists(db, QStringLiteral("main"), name)
            || tableExists(db, QStringLiteral("temp"), name))
            return DbError{err::MultipleStep, kSource, QStringLiteral("Object '%1' already exists.").arg(name)};
        std::vector<Token> toks;
        QString sql = jetSql.trimmed(); // Qt form: statement text, not a value
        while (sql.endsWith(u';'))
            sql.chop(1);
        if (!tokenize(sql, &toks))
            return DbError{err::Syntax, kSource, QStringLiteral("Syntax error in the query of view '%1'.").arg(name)};
        try {
            build(db, name, sql, QString());
        } catch (const DbError& e) {
            // A source sheet not made yet: the view is kept all the same, as
            // JET keeps a query over a file it cannot reach; reading it fails.
            if (!e.description.startsWith(QLatin1String(kMissingFile)))
                throw;
        }
        ensureMeta(db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO main.__jet_meta(kind, name, value) VALUES ('union', ?, ?)", -1, &st, nullptr);
        const QByteArray n = name.toUtf8();
        const QByteArray v = withoutPasswords(sql, toks).toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        DbError e = rc == SQLITE_DONE ? DbError{} : sqliteError(db, rc);
        sqlite3_finalize(st);
        if (e)
            dropTemp(db, name);
        return e;
    } catch (const DbError& e) {
        return e;
    }
}

DbError openViews(sqlite3* db, const QString& password)
{
    statementsChanged(db);
    if (!hasMetaTable(db))
        return {};
    std::vector<std::pair<QString, QString>> views;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, value FROM main.__jet_meta WHERE kind = 'union' ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        views.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    // A view whose sources are missing does not keep the others from opening.
    DbError first;
    for (const auto& [name, sql] : views) {
        dropTemp(db, name);
        try {
            build(db, name, sql, password);
        } catch (const DbError& e) {
            if (!first)
                first = e;
        }
    }
    return first;
}

bool dropKeptView(sqlite3* db, const QString& name)
{
    statementsChanged(db);
    if (!keptViews(db).contains(name, Qt::CaseInsensitive))
        return false;
    dropTemp(db, name);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM main.__jet_meta WHERE kind = 'union' AND name = ? COLLATE NOCASE", -1, &st, nullptr);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw sqliteError(db, rc);
    return true;
}

DbError dropView(sqlite3* db, const QString& name)
{
    try {
        if (dropKeptView(db, name))
            return {};
        exec(db, QStringLiteral("DROP VIEW ") + quoteName(name));
        return {};
    } catch (const DbError& e) {
        return e;
    }
}

} // namespace vt::db::jet
