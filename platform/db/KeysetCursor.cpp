#include "platform/db/KeysetCursor.h"

#include "platform/db/Backend.h"

#include <QHash>

namespace vt::db {

namespace {

int gPageRows = 256;
int gPages = 8;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The top-level words of a statement: bracketed, quoted and parenthesised
// parts are skipped whole, so a WHERE inside a sub-query is not seen.
struct Word {
    qsizetype begin;
    qsizetype end;
    QString upper;
};

bool topLevelWords(const QString& sql, std::vector<Word>* out)
{
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype start = i++;
            while (i < n && sql[i] != close)
                ++i;
            if (i >= n)
                return false;
            ++i;
            if (depth == 0)
                out->push_back({start, i, QString()});
            continue;
        }
        if (c == u'(') {
            if (depth == 0)
                out->push_back({i, i + 1, QStringLiteral("(")});
            ++depth;
            ++i;
            continue;
        }
        if (c == u')') {
            if (--depth < 0)
                return false;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            if (depth == 0)
                out->push_back({start, i, sql.mid(start, i - start).toUpper()});
            continue;
        }
        if (depth == 0 && !c.isSpace())
            out->push_back({i, i + 1, QString(c)});
        ++i;
    }
    return depth == 0;
}

bool isIntegerType(int type)
{
    return type == adtype::Integer || type == adtype::BigInt || type == adtype::SmallInt
        || type == adtype::UnsignedTinyInt;
}

[[noreturn]] void connectionGone()
{
    raise(3704, QStringLiteral("ADODB.Recordset"),
          QStringLiteral("Operation is not allowed when the object is closed (the connection)."));
}

} // namespace

bool splitKeysetQuery(const QString& sql, KeysetQuery* out)
{
    std::vector<Word> w;
    if (!topLevelWords(sql, &w) || w.size() < 4 || w[0].upper != QLatin1String("SELECT"))
        return false;
    std::size_t i = 1;
    if (w[i].upper == QLatin1String("TOP")) {
        i += 2;
        if (i >= w.size() || w[i].upper == QLatin1String("PERCENT"))
            return false;
    }
    if (w[i].upper == QLatin1String("DISTINCT") || w[i].upper == QLatin1String("DISTINCTROW"))
        return false;
    const qsizetype listBegin = w[i].begin;
    std::size_t from = i;
    while (from < w.size() && w[from].upper != QLatin1String("FROM"))
        ++from;
    if (from + 1 >= w.size() || from == i)
        return false;
    // One table, then nothing but WHERE and ORDER BY.
    const Word& table = w[from + 1];
    if (table.upper == QLatin1String(",") || table.upper == QLatin1String(";"))
        return false;
    std::size_t k = from + 2;
    if (k < w.size() && w[k].upper != QLatin1String("WHERE") && w[k].upper != QLatin1String("ORDER"))
        return false;
    for (std::size_t j = k; j < w.size(); ++j) {
        const QString& u = w[j].upper;
        if (u == QLatin1String("GROUP") || u == QLatin1String("HAVING") || u == QLatin1String("UNION")
            || u == QLatin1String("JOIN") || u == QLatin1String(";") || u == QLatin1String("INTO"))
            return false;
    }
    out->head = sql.left(listBegin);
    out->list = trimBlanks(sql.mid(listBegin, w[from].begin - listBegin));
    out->table = sql.mid(table.begin, table.end - table.begin);
    out->rest = k < w.size() ? trimBlanks(sql.mid(w[k].begin)) : QString();
    return !out->list.isEmpty();
}

Backend* KeysetRows::backend() const
{
    if (!conn_ || !conn_->backend)
        connectionGone();
    return conn_->backend.get();
}

std::shared_ptr<KeysetRows> KeysetRows::open(const std::shared_ptr<ConnImpl>& conn, const KeysetQuery& query,
                                             const QVariantList& params, std::vector<FieldInfo>* fields)
{
    auto k = std::make_shared<KeysetRows>();
    k->conn_ = conn;
    k->query_ = query;
    k->params_ = params;
    Backend* b = k->backend();
    // The fields of the result, without its rows. The query's own
    // parameters sit in its WHERE, which is left out here.
    RowStore shape;
    b->query(QStringLiteral("SELECT ") + query.list + QLatin1String(" FROM ") + query.table
                 + QLatin1String(" WHERE 1 = 0"),
             {}, &shape);
    const QString baseTable = [&] {
        for (const FieldInfo& f : shape.fields)
            if (!f.baseTable.isEmpty())
                return f.baseTable;
        return QString();
    }();
    if (baseTable.isEmpty())
        return nullptr;
    for (const FieldInfo& f : shape.fields)
        if (f.baseTable.compare(baseTable, Qt::CaseInsensitive) != 0)
            return nullptr;
    const QStringList pk = b->primaryKey(shape.fields.front().baseSchema, baseTable);
    if (pk.size() != 1)
        return nullptr;
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        const FieldInfo& f = shape.fields[i];
        if (f.baseColumn.compare(pk.first(), Qt::CaseInsensitive) == 0 && isIntegerType(f.type)) {
            k->keyField_ = int(i);
            break;
        }
    }
    if (k->keyField_ < 0)
        return nullptr;
    k->keyName_ = b->sqlName(pk.first());
    k->fields_ = shape.fields;
    k->reload();
    *fields = shape.fields;
    return k;
}

void KeysetRows::reload()
{
    RowStore ks;
    QString sql = query_.head + keyName_ + QLatin1String(" FROM ") + query_.table;
    if (!query_.rest.isEmpty())
        sql += u' ' + query_.rest;
    backend()->query(sql, params_, &ks);
    pages_.clear();
    lru_.clear();
    keys_.clear();
    std::vector<qint64>().swap(keys_);
    const ColumnData& c = ks.columns.front();
    keys_.reserve(c.size());
    for (std::size_t r = 0; r < c.size(); ++r) {
        if (c.isNull(r))
            continue;
        keys_.push_back(c.kind() == ColumnData::Int ? c.intAt(r) : c.get(r).toLongLong());
    }
}

void KeysetRows::setPaging(int pageRows, int pages)
{
    gPageRows = std::max(1, pageRows);
    gPages = std::max(2, pages);
}

int KeysetRows::pageRows() { return gPageRows; }

void KeysetRows::drop(std::size_t page)
{
    auto it = pages_.find(page);
    if (it == pages_.end())
        return;
    lru_.erase(it->second.lru);
    pages_.erase(it);
}

KeysetRows::Page& KeysetRows::fetch(std::size_t page)
{
    auto it = pages_.find(page);
    if (it != pages_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second;
    }
    Backend* b = backend();
    const std::size_t first = page * std::size_t(gPageRows);
    const std::size_t last = std::min(keys_.size(), first + std::size_t(gPageRows));
    QVariantList ids;
    QString marks;
    for (std::size_t i = first; i < last; ++i) {
        ids << QVariant(qlonglong(keys_[i]));
        marks += i == first ? QLatin1String("?") : QLatin1String(", ?");
    }
    RowStore got;
    b->query(QStringLiteral("SELECT ") + query_.list + QLatin1String(" FROM ") + query_.table + QLatin1String(" WHERE ")
                 + keyName_ + QLatin1String(" IN (") + marks + u')',
             ids, &got);
    QHash<qint64, std::size_t> where;
    const ColumnData& kc = got.columns[std::size_t(keyField_)];
    for (std::size_t r = 0; r < got.rowCount(); ++r)
        where.insert(kc.get(r).toLongLong(), r);

    while (pages_.size() >= std::size_t(gPages))
        drop(lru_.back());
    Page& p = pages_[page];
    p.rows.setFields(fields_);
    p.present.assign(last - first, false);
    std::vector<QVariant> row(fields_.size());
    for (std::size_t i = first; i < last; ++i) {
        auto w = where.constFind(keys_[i]);
        if (w != where.constEnd()) {
            p.present[i - first] = true;
            for (std::size_t c = 0; c < row.size(); ++c)
                row[c] = got.columns[c].get(w.value());
        } else {
            std::fill(row.begin(), row.end(), QVariant());
        }
        p.rows.appendRow(row);
    }
    lru_.push_front(page);
    p.lru = lru_.begin();
    return p;
}

const RowStore& KeysetRows::rowAt(std::size_t id, std::size_t* slot)
{
    Page& p = fetch(id / std::size_t(gPageRows));
    *slot = id % std::size_t(gPageRows);
    return p.rows;
}

bool KeysetRows::exists(std::size_t id)
{
    Page& p = fetch(id / std::size_t(gPageRows));
    return p.present[id % std::size_t(gPageRows)];
}

std::size_t KeysetRows::append(qint64 key)
{
    keys_.push_back(key);
    const std::size_t id = keys_.size() - 1;
    drop(id / std::size_t(gPageRows));
    return id;
}

void KeysetRows::changed(std::size_t id, const QVariant& newKey)
{
    if (newKey.isValid() && !newKey.isNull())
        keys_[id] = newKey.toLongLong();
    drop(id / std::size_t(gPageRows));
}

std::size_t KeysetRows::memoryUse() const
{
    std::size_t m = keys_.capacity() * sizeof(qint64);
    for (const auto& [n, p] : pages_)
        for (const ColumnData& c : p.rows.columns)
            m += c.memoryUse();
    return m;
}

} // namespace vt::db
