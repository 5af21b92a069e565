#include "platform/db/KeysetCursor.h"

#include "platform/db/Backend.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace vt::db {

namespace {

int gPageRows = 256;
int gPages = 8;
std::size_t gLazyFrom = 50000;
std::size_t gEndRows = 4096;

// The key of a position whose row was gone before its key was read: no
// row is fetched for it, so it reads as deleted.
constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();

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

bool hasOrder(const QString& rest)
{
    std::vector<Word> w;
    if (!topLevelWords(rest, &w))
        return false;
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i].upper == QLatin1String("ORDER") && w[i + 1].upper == QLatin1String("BY"))
            return true;
    return false;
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
        if (f.baseColumn.compare(pk.first(), Qt::CaseInsensitive) == 0 && (isIntegerType(f.type) || isTextType(f.type))) {
            k->keyField_ = int(i);
            k->textKey_ = isTextType(f.type);
            break;
        }
    }
    if (k->keyField_ < 0)
        return nullptr;
    // Without an order the engine may read the codes alone from their index
    // and the rows from the table, each in its own order.
    if (k->textKey_ && !hasOrder(query.rest))
        return nullptr;
    k->keyName_ = b->sqlName(pk.first());
    // A new code may sort anywhere among the old ones; the engine's row id
    // grows with each row added, as an integer key does.
    k->fence_ = k->textKey_ ? QStringLiteral("rowid") : k->keyName_;
    k->fields_ = shape.fields;
    k->lazy_ = b->isJet() && trimBlanks(query.head).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0
        && k->splitOrder(pk.first());
    k->reload();
    *fields = shape.fields;
    return k;
}

bool KeysetRows::splitOrder(const QString& keyColumn)
{
    std::vector<Word> w;
    if (!topLevelWords(query_.rest, &w))
        return false;
    std::size_t i = 0;
    while (i + 1 < w.size() && !(w[i].upper == QLatin1String("ORDER") && w[i + 1].upper == QLatin1String("BY")))
        ++i;
    if (i + 2 >= w.size())
        return false;
    // The terms, each an expression with an optional direction.
    QStringList forward, backward;
    QString lastTerm;
    std::size_t begin = i + 2;
    for (std::size_t j = begin; j <= w.size(); ++j) {
        if (j < w.size() && w[j].upper != QLatin1String(","))
            continue;
        if (j == begin)
            return false;
        std::size_t end = j;
        bool desc = false;
        const QString& dir = w[end - 1].upper;
        if (dir == QLatin1String("ASC") || dir == QLatin1String("DESC")) {
            desc = dir == QLatin1String("DESC");
            --end;
        }
        if (end == begin)
            return false;
        for (std::size_t t = begin; t < end; ++t)
            if (w[t].upper == QLatin1String("NULLS") || w[t].upper == QLatin1String("COLLATE")
                || w[t].upper == QLatin1String("?"))
                return false;
        const QString expr = query_.rest.mid(w[begin].begin, w[end - 1].end - w[begin].begin);
        forward << expr + (desc ? QLatin1String(" DESC") : QLatin1String(" ASC"));
        backward << expr + (desc ? QLatin1String(" ASC") : QLatin1String(" DESC"));
        lastTerm = expr;
        begin = j + 1;
    }
    if (lastTerm.startsWith(u'[') && lastTerm.endsWith(u']'))
        lastTerm = lastTerm.mid(1, lastTerm.size() - 2);
    if (lastTerm.compare(keyColumn, Qt::CaseInsensitive) != 0)
        return false;
    where_ = !w.empty() && w[0].upper == QLatin1String("WHERE")
        ? trimBlanks(query_.rest.mid(w[0].end, w[i].begin - w[0].end))
        : QString();
    order_ = forward.join(QLatin1String(", "));
    reversed_ = backward.join(QLatin1String(", "));
    return true;
}

void KeysetRows::reload()
{
    pages_.clear();
    lru_.clear();
    std::vector<QString>().swap(texts_);
    numbers_.clear();
    std::vector<qint64>().swap(keys_);
    std::vector<qint64>().swap(head_);
    std::vector<qint64>().swap(tail_);
    headRead_ = tailRead_ = false;
    complete_ = true;
    count_ = 0;
    if (lazy_) {
        // The highest key first, then the count, each in the form the engine
        // answers without reading the rows; keys read later leave out the
        // rows added since. A row another program adds between the two
        // statements leaves a place that reads as deleted, never hides one.
        RowStore top;
        backend()->query(QLatin1String("SELECT Max(") + fence_ + QLatin1String(") FROM ") + query_.table, {}, &top);
        maxKey_ = top.columns[0].get(0).toLongLong();
        RowStore n;
        QString sql = QLatin1String("SELECT Count(*) FROM ") + query_.table;
        if (!where_.isEmpty())
            sql += QLatin1String(" WHERE ") + where_;
        backend()->query(sql, params_, &n);
        count_ = std::size_t(n.columns[0].get(0).toLongLong());
        // Reading from both ends pays only when they lie well apart.
        if (count_ >= gLazyFrom && count_ >= 4 * std::max(gEndRows, std::size_t(gPageRows))) {
            complete_ = false;
            return;
        }
    }
    RowStore ks;
    QString sql = query_.head + keyName_ + QLatin1String(" FROM ") + query_.table;
    if (!query_.rest.isEmpty())
        sql += u' ' + query_.rest;
    backend()->query(sql, params_, &ks);
    keys_ = keysOf(ks);
    count_ = keys_.size();
}

qint64 KeysetRows::keyOf(const QVariant& value)
{
    if (!textKey_)
        return value.toLongLong();
    const QString text = value.toString();
    const auto it = numbers_.constFind(text);
    if (it != numbers_.constEnd())
        return it.value();
    const qint64 n = qint64(texts_.size());
    texts_.push_back(text);
    numbers_.insert(text, n);
    return n;
}

qint64 KeysetRows::keyOf(const ColumnData& column, std::size_t row)
{
    if (!textKey_ && column.kind() == ColumnData::Int)
        return column.intAt(row);
    return keyOf(column.get(row));
}

QVariant KeysetRows::keyValue(qint64 key) const
{
    return textKey_ ? QVariant(texts_[std::size_t(key)]) : QVariant(qlonglong(key));
}

// The keys of the rows read, in their order, without those whose key is Null.
std::vector<qint64> KeysetRows::keysOf(const RowStore& rows)
{
    const ColumnData& c = rows.columns.front();
    std::vector<qint64> out;
    out.reserve(c.size());
    for (std::size_t r = 0; r < c.size(); ++r)
        if (!c.isNull(r))
            out.push_back(keyOf(c, r));
    return out;
}

std::vector<qint64> KeysetRows::readKeys(const QString& order, std::size_t top)
{
    QString sql = QStringLiteral("SELECT ");
    if (top > 0)
        sql += QStringLiteral("TOP %1 ").arg(top);
    sql += keyName_ + QLatin1String(" FROM ") + query_.table + QLatin1String(" WHERE ");
    // The query's own parameters all lie in its WHERE, before this one.
    if (!where_.isEmpty())
        sql += u'(' + where_ + QLatin1String(") AND ");
    sql += fence_ + QLatin1String(" <= ? ORDER BY ") + order;
    QVariantList params = params_;
    params << QVariant(qlonglong(maxKey_));
    RowStore ks;
    backend()->query(sql, params, &ks);
    return keysOf(ks);
}

// The ends are whole pages, so that a page never needs keys of both an
// end and the middle.
std::size_t KeysetRows::headRows() const
{
    const std::size_t page = std::size_t(gPageRows);
    return std::max(page, gEndRows / page * page);
}

std::size_t KeysetRows::tailBegin() const
{
    const std::size_t page = std::size_t(gPageRows);
    const std::size_t from = count_ > gEndRows ? count_ - gEndRows : 0;
    return from / page * page;
}

void KeysetRows::readEnd(bool tail)
{
    if (tail) {
        const std::size_t want = count_ - tailBegin();
        std::vector<qint64> got = readKeys(reversed_, want);
        // Fewer rows than counted: the first positions of the end are the
        // ones gone.
        got.resize(want, kNoKey);
        tail_.assign(got.rbegin(), got.rend());
        tailRead_ = true;
    } else {
        const std::size_t want = headRows();
        head_ = readKeys(order_, want);
        head_.resize(want, kNoKey);
        headRead_ = true;
    }
}

void KeysetRows::readAllKeys()
{
    std::vector<qint64> all = readKeys(order_, 0);
    // The keys already read keep their positions; those between are the
    // rows between them now, as many as the gap counted at open holds.
    QSet<qint64> known;
    for (qint64 k : head_)
        known.insert(k);
    for (qint64 k : tail_)
        known.insert(k);
    std::size_t from = 0;
    std::size_t to = all.size();
    if (!head_.empty()) {
        const auto it = std::find(all.begin(), all.end(), head_.back());
        from = it != all.end() ? std::size_t(it - all.begin()) + 1 : std::min(all.size(), head_.size());
    }
    if (!tail_.empty()) {
        const auto it = std::find(all.begin() + qsizetype(from), all.end(), tail_.front());
        to = it != all.end() ? std::size_t(it - all.begin()) : std::max(from, all.size() - std::min(all.size(), tail_.size()));
    }
    const std::size_t gap = count_ - head_.size() - tail_.size();
    std::vector<qint64> keys;
    keys.reserve(count_);
    keys.insert(keys.end(), head_.begin(), head_.end());
    for (std::size_t i = from; i < to && keys.size() < head_.size() + gap; ++i)
        if (!known.contains(all[i]))
            keys.push_back(all[i]);
    keys.resize(head_.size() + gap, kNoKey);
    keys.insert(keys.end(), tail_.begin(), tail_.end());
    keys_ = std::move(keys);
    std::vector<qint64>().swap(head_);
    std::vector<qint64>().swap(tail_);
    complete_ = true;
}

void KeysetRows::ensureKeys(std::size_t first, std::size_t last)
{
    if (complete_ || first >= last)
        return;
    if (headRead_ && last <= head_.size())
        return;
    if (tailRead_ && first >= count_ - tail_.size())
        return;
    if (!tailRead_ && first >= tailBegin())
        readEnd(true);
    else if (!headRead_ && last <= headRows())
        readEnd(false);
    else
        readAllKeys();
}

qint64& KeysetRows::keyAt(std::size_t id)
{
    if (complete_)
        return keys_[id];
    if (headRead_ && id < head_.size())
        return head_[id];
    return tail_[id - (count_ - tail_.size())];
}

void KeysetRows::setPaging(int pageRows, int pages)
{
    gPageRows = std::max(1, pageRows);
    gPages = std::max(2, pages);
}

void KeysetRows::setLazyKeys(std::size_t fromRows, std::size_t endRows)
{
    gLazyFrom = fromRows;
    gEndRows = std::max<std::size_t>(1, endRows);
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
    const std::size_t last = std::min(count_, first + std::size_t(gPageRows));
    ensureKeys(first, last);
    QVariantList ids;
    QString marks;
    for (std::size_t i = first; i < last; ++i) {
        if (keyAt(i) == kNoKey)
            continue;
        ids << keyValue(keyAt(i));
        marks += marks.isEmpty() ? QLatin1String("?") : QLatin1String(", ?");
    }
    RowStore got;
    if (!ids.isEmpty())
        b->query(QStringLiteral("SELECT ") + query_.list + QLatin1String(" FROM ") + query_.table
                     + QLatin1String(" WHERE ") + keyName_ + QLatin1String(" IN (") + marks + u')',
                 ids, &got);
    else
        got.setFields(fields_);
    QHash<qint64, std::size_t> where;
    const ColumnData& kc = got.columns[std::size_t(keyField_)];
    for (std::size_t r = 0; r < got.rowCount(); ++r)
        if (!kc.isNull(r))
            where.insert(keyOf(kc, r), r);

    while (pages_.size() >= std::size_t(gPages))
        drop(lru_.back());
    Page& p = pages_[page];
    p.rows.setFields(fields_);
    p.present.assign(last - first, false);
    // The rows read are copied cell by cell as they are kept, in the order
    // of the keys.
    for (std::size_t i = first; i < last; ++i) {
        auto w = keyAt(i) == kNoKey ? where.constEnd() : where.constFind(keyAt(i));
        if (w != where.constEnd()) {
            p.present[i - first] = true;
            p.rows.appendRowFrom(got, w.value());
        } else {
            p.rows.appendNullRow();
        }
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

std::size_t KeysetRows::append(const QVariant& value, const std::vector<QVariant>& row)
{
    const qint64 key = keyOf(value);
    // The new row joins the end, which must be read before it grows.
    if (count_ > 0)
        ensureKeys(count_ - 1, count_);
    if (complete_)
        keys_.push_back(key);
    else
        tail_.push_back(key);
    const std::size_t id = count_++;
    const std::size_t page = id / std::size_t(gPageRows);
    const std::size_t first = page * std::size_t(gPageRows);
    // The row as written joins its page in the cache, so that a run of
    // additions reading each new row back does not fetch the page again
    // for every row.
    if (row.size() == fields_.size()) {
        auto it = pages_.find(page);
        if (it != pages_.end() && it->second.rows.rowCount() == id - first) {
            it->second.rows.appendRow(row);
            it->second.present.push_back(true);
            return id;
        }
        if (it == pages_.end() && id == first) {
            while (pages_.size() >= std::size_t(gPages))
                drop(lru_.back());
            Page& p = pages_[page];
            p.rows.setFields(fields_);
            p.rows.appendRow(row);
            p.present.assign(1, true);
            lru_.push_front(page);
            p.lru = lru_.begin();
            return id;
        }
    }
    drop(page);
    return id;
}

void KeysetRows::changed(std::size_t id, const QVariant& newKey)
{
    if (newKey.isValid() && !newKey.isNull()) {
        ensureKeys(id, id + 1);
        keyAt(id) = keyOf(newKey);
    }
    drop(id / std::size_t(gPageRows));
}

std::size_t KeysetRows::memoryUse() const
{
    std::size_t m = (keys_.capacity() + head_.capacity() + tail_.capacity()) * sizeof(qint64);
    for (const QString& t : texts_)
        m += sizeof(QString) + std::size_t(t.capacity()) * sizeof(QChar) + sizeof(qint64);
    for (const auto& [n, p] : pages_)
        for (const ColumnData& c : p.rows.columns)
            m += c.memoryUse();
    return m;
}

} // namespace vt::db
