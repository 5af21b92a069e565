#include "platform/db/Recordset.h"

#include "platform/db/Backend.h"
#include "platform/db/Criteria.h"
#include "platform/db/KeysetCursor.h"
#include "platform/db/RowStore.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Locale.h"
#include "platform/vb/VbError.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");
const QString kFieldSource = QStringLiteral("ADODB.Field");
constexpr qint64 kBof = -1;
constexpr qint64 kEof = -2;
// Rows a forward-only, read-only recordset holds at a time: a result up to
// this size is read whole at open, as every other cursor reads it.
constexpr std::size_t kPassChunkRows = 2048;

[[noreturn]] void noCurrentRow()
{
    raise(err::NoCurrentRow, kSource,
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                         "requires a current record."));
}

[[noreturn]] void closedRecordset()
{
    raise(3704, kSource, QStringLiteral("Operation is not allowed when the object is closed."));
}

[[noreturn]] void connectionClosed()
{
    raise(3704, kSource, QStringLiteral("Operation is not allowed when the object is closed (the connection)."));
}

[[noreturn]] void recordDeleted()
{
    raise(err::RecordDeleted, kSource, QStringLiteral("Record is deleted."));
}

[[noreturn]] void notUpdatable()
{
    raise(3251, kSource,
          QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or "
                         "of the selected locktype."));
}

[[noreturn]] void rowChanged()
{
    raise(err::RowChanged, QStringLiteral("Microsoft Cursor Engine"),
          QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last "
                         "read."));
}

[[noreturn]] void multipleStep(const QString& field, const QString& why)
{
    raise(err::MultipleStep, kFieldSource,
          QStringLiteral("Multiple-step operation generated errors. Check each status value (%1: %2).").arg(field, why));
}

[[noreturn]] void typeMismatch(const QString& field)
{
    raise(err::TypeMismatch, kFieldSource, QStringLiteral("Type mismatch (%1).").arg(field));
}

bool isInteger(int type)
{
    return type == adtype::SmallInt || type == adtype::Integer || type == adtype::UnsignedTinyInt
        || type == adtype::BigInt;
}

// A text that is a number in its plainest form: an optional sign, digits
// with at most one decimal sign of the installation, an optional exponent
// ("E" or "e", an optional sign, digits), nothing else. CDbl reads such a
// text as strtod does, and from_chars gives the same value without CDbl's
// copies (a recalculation or a capture writes every number as such a text).
// False for anything else, and for a value out of the normal range, which
// CDbl keeps deciding.
bool plainNumber(const QString& s, double* out)
{
    const qsizetype n = s.size();
    if (n == 0 || n > 64)
        return false;
    const QChar decimal = vt::vb::CurrentLocale().decimal;
    char buf[64];
    int len = 0;
    qsizetype i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        if (s[0] == QLatin1Char('-'))
            buf[len++] = '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf[len++] = char(c);
            ++digits;
        } else if (s[i] == decimal && !point) {
            buf[len++] = '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        buf[len++] = 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            buf[len++] = char(s[i++].unicode());
        int expDigits = 0;
        for (; i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i, ++expDigits)
            buf[len++] = char(s[i].unicode());
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    const std::from_chars_result r = std::from_chars(buf, buf + len, *out);
    return r.ec == std::errc() && r.ptr == buf + len;
}

double toNumber(const QVariant& v, const QString& field)
{
    if (isNumberVariant(v))
        return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.value<double>();
    if (v.typeId() == QMetaType::QString)
        return DoubleFromText(*static_cast<const QString*>(v.constData()), field);
    typeMismatch(field);
}

// The value a field takes from an assignment, as the provider converts it.
// A value already of the field's own kind, taken as it is.
bool fitsAsIs(const FieldInfo& f, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return f.type == adtype::Double;
    case QMetaType::Int: {
        if (f.type == adtype::Integer)
            return true;
        const int i = *static_cast<const int*>(v.constData());
        return f.type == adtype::SmallInt && i >= -32768 && i <= 32767;
    }
    case QMetaType::QString:
        return (f.type == adtype::VarWChar || f.type == adtype::VarChar)
            && static_cast<const QString*>(v.constData())->size() <= f.definedSize;
    case QMetaType::QDateTime: {
        if (f.type != adtype::Date && f.type != adtype::DBTimeStamp)
            return false;
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        return dt.timeSpec() == Qt::LocalTime && dt.time().msec() == 0;
    }
    default:
        return false;
    }
}

QVariant coerce(const FieldInfo& f, const QVariant& v)
{
    if (fitsAsIs(f, v))
        return v;
    if (v.isNull() || !v.isValid()) {
        if (!f.nullable && !f.autoIncrement)
            multipleStep(f.name, QStringLiteral("the field cannot contain a Null value"));
        return QVariant();
    }
    const int t = f.type;
    if (isInteger(t)) {
        const double d = toNumber(v, f.name);
        const double r = vt::vb::Round(d);
        double lo = -2147483648.0, hi = 2147483647.0;
        if (t == adtype::SmallInt) {
            lo = -32768;
            hi = 32767;
        } else if (t == adtype::UnsignedTinyInt) {
            lo = 0;
            hi = 255;
        } else if (t == adtype::BigInt) {
            lo = -9.2e18;
            hi = 9.2e18;
        }
        if (!std::isfinite(r) || r < lo || r > hi)
            multipleStep(f.name, QStringLiteral("the value is out of range"));
        return t == adtype::BigInt ? QVariant(qlonglong(r)) : QVariant(int(r));
    }
    if (t == adtype::Double || t == adtype::Single || t == adtype::Currency || t == adtype::Numeric) {
        double d = toNumber(v, f.name);
        if (t == adtype::Single)
            d = double(float(d));
        return d;
    }
    if (t == adtype::Boolean) {
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (v.typeId() == QMetaType::QString) {
            const QString s = trimBlanks(v.toString());
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return toNumber(v, f.name) != 0;
    }
    if (t == adtype::Date || t == adtype::DBTimeStamp) {
        if (v.typeId() == QMetaType::QDateTime) {
            // Milliseconds are dropped: stored dates hold whole seconds.
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                typeMismatch(f.name);
            if (dt.timeSpec() == Qt::LocalTime && dt.time().msec() == 0)
                return v;
            return civilToDateTime(dateTimeToCivil(dt));
        }
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            qint64 c;
            if (parseStoredDate(v.toString(), &c))
                return civilToDateTime(c);
            // Other texts are read as the runtime reads dates (regional order).
            try {
                return vt::vb::FromDate(vt::vb::CDate(v.toString()));
            } catch (const vt::vb::VbError&) {
                typeMismatch(f.name);
            }
        }
        if (v.typeId() == QMetaType::Double)
            return vt::vb::FromDate(v.value<double>()); // a date serial
        typeMismatch(f.name);
    }
    if (isTextType(t)) {
        QString s;
        if (v.typeId() == QMetaType::QString)
            s = v.toString();
        else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            s = formatStoredDate(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime());
        else
            s = valueText(v);
        if ((t == adtype::VarWChar || t == adtype::VarChar) && f.definedSize > 0 && s.size() > f.definedSize)
            multipleStep(f.name, QStringLiteral("the text is longer than the field's size"));
        return s;
    }
    return v;
}

// Field `i` joins the group of the fields of its base table, or starts one.
void addToTableGroup(std::vector<std::vector<int>>* groups, const std::vector<FieldInfo>& fields, std::size_t i)
{
    const FieldInfo& f = fields[i];
    bool placed = false;
    for (auto& g : *groups) {
        const FieldInfo& h = fields[std::size_t(g.front())];
        if (h.baseTable.compare(f.baseTable, Qt::CaseInsensitive) == 0 && h.baseSchema == f.baseSchema) {
            g.push_back(int(i));
            placed = true;
        }
    }
    if (!placed)
        groups->push_back({int(i)});
}

// The writes of one row to the several tables of a join go to the
// backend as one group, ended as failed unless the row was written whole.
class WriteGroup {
public:
    WriteGroup(Backend* b, bool grouped) : b_(b), grouped_(grouped)
    {
        if (grouped_)
            b_->beginGroup();
    }
    ~WriteGroup()
    {
        if (grouped_)
            b_->endGroup(ok_);
    }
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;
    void succeed() { ok_ = true; }

private:
    Backend* b_;
    bool grouped_;
    bool ok_ = false;
};

} // namespace

double DoubleFromText(const QString& text, const QString& field)
{
    double x;
    if (plainNumber(text, &x))
        return x;
    if (!vt::vb::IsNumeric(text))
        typeMismatch(field);
    return vt::vb::CDbl(text);
}

// The UPDATE of a row of a one-table recordset. Its text depends only
// on the fields changed and on which of the checked originals are Null,
// so it is built once per such shape and the very same text given again:
// a run of edits (a recalculation over a sheet) reuses the engine's
// prepared statement instead of building and looking up a new text.
struct UpdatePlan {
    std::vector<int> sets;
    std::vector<int> where;
    std::vector<QString> quoted;   // the where fields' columns
    QString prefix;                // "UPDATE t SET a = ?, b = ? WHERE "
    QString table;
    bool byKey = false;
    QHash<QByteArray, QString> texts;   // by the Null originals
};

struct Cursor {
    std::shared_ptr<RowStore> store = std::make_shared<RowStore>();
    // Set on a keyset cursor: the store then holds the fields and the
    // deleted marks only, and the values come from the keyset's pages.
    std::shared_ptr<KeysetRows> keyset;
    // Set on a forward-only, read-only recordset while rows remain beyond
    // the chunk in the store; `passed` once an earlier chunk has been let go
    // (what needs the rows before then runs the query again).
    std::unique_ptr<RowStream> stream;
    bool passed = false;
    qint64 chunkStart = 0;   // rows of the result before the store's
    std::shared_ptr<ConnImpl> conn;
    bool open = false;
    QString source;
    QVariantList params;
    bool tableSource = false;
    CursorType cursorType = CursorType::ForwardOnly;
    LockType lockType = LockType::ReadOnly;
    std::vector<FieldInfo> pendingFields;
    bool newRowWhole = false;

    QString filterText;
    std::unique_ptr<CriteriaNode> filter;
    bool viewAll = true;
    std::vector<std::uint32_t> view;
    quint64 viewVersion = ~quint64(0);

    qint64 cur = kBof;

    EditMode mode = EditMode::None;
    std::vector<QVariant> buf;
    // In an edit of an existing row: `buf` holds only the fields changed.
    bool lazyBuf = false;
    std::vector<bool> changed;
    qint64 beforeAdd = kBof;

    QHash<QString, QStringList> keys;
    std::vector<std::vector<int>> groups;
    const RowStore* groupsStore = nullptr;
    QHash<QByteArray, QString> insertSql;
    // Per set of fields changed on a one-table recordset.
    QHash<QByteArray, UpdatePlan> updatePlans;
    QByteArray nullBuf;
    // Per set of fields given: whether the new row must be read back.
    QHash<QByteArray, bool> insertReadsBack;
    QByteArray maskBuf;
    std::vector<const QVariant*> paramBuf;

    void checkOpen() const
    {
        if (!open)
            closedRecordset();
    }

    void sync()
    {
        if (viewVersion == store->version)
            return;
        viewVersion = store->version;
        const std::size_t n = store->rowCount();
        if (!filter && store->liveRows == n) {
            viewAll = true;
            view.clear();
            return;
        }
        viewAll = false;
        view.clear();
        for (std::size_t r = 0; r < n; ++r)
            if (!store->deleted[r] && (!filter || matchesRow(*filter, r)))
                view.push_back(std::uint32_t(r));
    }
    std::size_t size()
    {
        sync();
        return viewAll ? store->rowCount() : view.size();
    }
    qint64 rowAt(std::size_t i) const { return viewAll ? qint64(i) : qint64(view[i]); }
    // Index of the first row of the view at or after row id `r`.
    std::size_t lowerIndex(qint64 r, bool* exact)
    {
        sync();
        if (viewAll) {
            *exact = r >= 0 && std::size_t(r) < store->rowCount();
            return std::size_t(std::max<qint64>(r, 0));
        }
        auto it = std::lower_bound(view.begin(), view.end(), std::uint32_t(r));
        *exact = it != view.end() && qint64(*it) == r;
        return std::size_t(it - view.begin());
    }
    bool hasCurrent()
    {
        if (cur < 0)
            return false;
        bool exact;
        lowerIndex(cur, &exact);
        return exact;
    }
    qint64 currentIndex()
    {
        bool exact;
        const std::size_t i = lowerIndex(cur, &exact);
        return exact ? qint64(i) : -1;
    }
    void placeAt(qint64 index)
    {
        const qint64 n = qint64(size());
        if (index < 0)
            cur = kBof;
        else if (index >= n)
            cur = kEof;
        else
            cur = rowAt(std::size_t(index));
    }

    bool updatable() const { return lockType != LockType::ReadOnly; }

    // The rows holding row id `row` and its place among them.
    const RowStore& rowsOf(qint64 row, std::size_t* slot)
    {
        if (!keyset) {
            *slot = std::size_t(row);
            return *store;
        }
        return keyset->rowAt(std::size_t(row), slot);
    }
    QVariant cell(int col, qint64 row)
    {
        std::size_t slot;
        return rowsOf(row, &slot).columns[std::size_t(col)].get(slot);
    }
    bool matchesRow(const CriteriaNode& node, qint64 row)
    {
        std::size_t slot;
        const RowStore& rows = rowsOf(row, &slot);
        return node.matches(rows, slot);
    }
    // A keyset row whose key finds no row any more reads as deleted.
    void checkExists(qint64 row)
    {
        if (keyset && !keyset->exists(std::size_t(row)))
            recordDeleted();
    }

    // No current row: the one just deleted stays current, and reading it
    // is ADO's "record is deleted", which the grid's handlers branch on.
    [[noreturn]] void noCurrentOrDeleted()
    {
        if (cur >= 0 && std::size_t(cur) < store->rowCount() && store->deleted[std::size_t(cur)])
            recordDeleted();
        noCurrentRow();
    }

    // The current row's cell of column `col` as it is kept, or null while
    // an edit holds the row's values in the buffer.
    const ColumnData* currentColumn(int col, std::size_t* slot)
    {
        if (mode != EditMode::None)
            return nullptr;
        if (!hasCurrent())
            noCurrentOrDeleted();
        checkExists(cur);
        return &rowsOf(cur, slot).columns[std::size_t(col)];
    }

    bool civilOf(int col, qint64* civil)
    {
        std::size_t slot;
        const ColumnData* c = currentColumn(col, &slot);
        if (!c || c->kind() != ColumnData::Date || c->isNull(slot))
            return false;
        *civil = c->intAt(slot);
        return true;
    }

    QVariant valueOf(int col)
    {
        if (mode != EditMode::None) {
            if (mode == EditMode::InProgress && lazyBuf && !changed[std::size_t(col)])
                return cell(col, cur);
            return buf[std::size_t(col)];
        }
        if (!hasCurrent())
            noCurrentOrDeleted();
        checkExists(cur);
        return cell(col, cur);
    }

    void setValueOf(int col, const QVariant& v)
    {
        if (!updatable())
            notUpdatable();
        const FieldInfo& f = store->fields[std::size_t(col)];
        const bool asIs = fitsAsIs(f, v);
        QVariant value = asIs ? QVariant() : coerce(f, v);
        if (mode == EditMode::None) {
            if (!hasCurrent())
                noCurrentOrDeleted();
            checkExists(cur);
            const std::size_t n = store->fields.size();
            buf.resize(n);
            // Rows held by this cursor alone cannot change under the edit:
            // the fields left as read are read from the row when asked
            // instead of copied at its start (a run of one-field edits then
            // costs one field each). Paged or shared rows are copied.
            lazyBuf = !keyset && store.use_count() == 1;
            if (!lazyBuf)
                for (std::size_t i = 0; i < n; ++i)
                    buf[i] = cell(int(i), cur);
            changed.assign(n, false);
            mode = EditMode::InProgress;
        }
        if (asIs)
            buf[std::size_t(col)] = v;
        else
            buf[std::size_t(col)] = std::move(value);
        changed[std::size_t(col)] = true;
    }

    void saveEdit()
    {
        if (mode != EditMode::None)
            update();
    }

    QStringList keyOf(const FieldInfo& f)
    {
        const QString k = f.baseSchema + u'\x1f' + f.baseTable;
        auto it = keys.constFind(k);
        if (it != keys.constEnd())
            return it.value();
        const QStringList pk = conn->backend->primaryKey(f.baseSchema, f.baseTable);
        keys.insert(k, pk);
        return pk;
    }

    // The fields of the recordset that come from the table of field `f`.
    std::vector<int> tableFields(const FieldInfo& f) const
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < store->fields.size(); ++i) {
            const FieldInfo& g = store->fields[i];
            if (g.baseTable.compare(f.baseTable, Qt::CaseInsensitive) == 0 && g.baseSchema == f.baseSchema)
                out.push_back(int(i));
        }
        return out;
    }

    // WHERE condition locating the row `row` of the table of `fields`:
    // the primary key when the recordset holds it, else every column read.
    QString locate(const std::vector<int>& fields, std::size_t row, const std::vector<int>& alsoCheck,
                   QVariantList* params, bool* byKey)
    {
        Backend* b = conn->backend.get();
        QStringList parts;
        for (int i : whereFields(fields, alsoCheck, byKey)) {
            const FieldInfo& f = store->fields[std::size_t(i)];
            const QVariant orig = cell(i, qint64(row));
            if (orig.isNull())
                parts << b->quote(f.baseColumn) + QLatin1String(" IS NULL");
            else
                parts << b->sameValue(b->quote(f.baseColumn), f.type, orig, params);
        }
        return parts.join(QLatin1String(" AND "));
    }

    // The fields whose original values locate a row of the table of
    // `fields`: its primary key when the recordset holds it (`byKey`), else
    // every column read; then `alsoCheck`, the fields being changed.
    std::vector<int> whereFields(const std::vector<int>& fields, const std::vector<int>& alsoCheck, bool* byKey)
    {
        const FieldInfo& f0 = store->fields[std::size_t(fields.front())];
        const QStringList pk = keyOf(f0);
        std::vector<int> where;
        for (const QString& k : pk) {
            int found = -1;
            for (int i : fields)
                if (store->fields[std::size_t(i)].baseColumn.compare(k, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            if (found < 0) {
                where.clear();
                break;
            }
            where.push_back(found);
        }
        *byKey = !pk.isEmpty() && !where.empty();
        if (!*byKey)
            for (int i : fields)
                if (store->fields[std::size_t(i)].type != adtype::LongVarBinary)
                    where.push_back(i);
        for (int i : alsoCheck)
            if (std::find(where.begin(), where.end(), i) == where.end())
                where.push_back(i);
        return where;
    }

    void writeOneTable(Backend* b, std::size_t row)
    {
        QByteArray& shape = maskBuf;
        const std::size_t n = changed.size();
        shape.fill('0', qsizetype(n));
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!changed[i])
                continue;
            if (store->fields[i].baseTable.isEmpty())
                multipleStep(store->fields[i].name, QStringLiteral("the field cannot be updated"));
            shape[qsizetype(i)] = '1';
            any = true;
        }
        if (!any)
            return;
        auto plan = updatePlans.find(shape);
        if (plan == updatePlans.end()) {
            UpdatePlan p;
            for (std::size_t i = 0; i < n; ++i)
                if (changed[i])
                    p.sets.push_back(int(i));
            const FieldInfo& f0 = store->fields[std::size_t(p.sets.front())];
            p.table = b->qualified(f0.baseSchema, f0.baseTable);
            QStringList sets;
            for (int i : p.sets)
                sets << b->quote(store->fields[std::size_t(i)].baseColumn) + QLatin1String(" = ?");
            p.prefix = QLatin1String("UPDATE ") + p.table + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                + QLatin1String(" WHERE ");
            p.where = whereFields(tableFields(f0), p.sets, &p.byKey);
            for (int i : p.where)
                p.quoted.push_back(b->quote(store->fields[std::size_t(i)].baseColumn));
            plan = updatePlans.insert(shape, std::move(p));
        }
        UpdatePlan& p = plan.value();
        QVariantList params;
        params.reserve(qsizetype(p.sets.size() + 2 * p.where.size()));
        for (int i : p.sets)
            params << buf[std::size_t(i)];
        QByteArray& nulls = nullBuf;
        nulls.fill('0', qsizetype(p.where.size()));
        QStringList parts;
        for (std::size_t k = 0; k < p.where.size(); ++k) {
            const int i = p.where[k];
            const QVariant orig = cell(i, qint64(row));
            if (orig.isNull()) {
                nulls[qsizetype(k)] = '1';
                parts << p.quoted[k] + QLatin1String(" IS NULL");
            } else {
                parts << b->sameValue(p.quoted[k], store->fields[std::size_t(i)].type, orig, &params);
            }
        }
        auto text = p.texts.constFind(nulls);
        if (text == p.texts.constEnd()) {
            QString where = parts.join(QLatin1String(" AND "));
            if (!p.byKey)
                where = b->oneRow(p.table, where);
            text = p.texts.insert(nulls, p.prefix + where);
        }
        if (b->executeNative(text.value(), params) == 0)
            rowChanged();
    }

    void writeExisting()
    {
        Backend* b = conn->backend.get();
        const std::size_t row = std::size_t(cur);
        if (tableGroups().size() <= 1) {
            writeOneTable(b, row);
            return;
        }
        // Changed fields grouped by base table, in field order.
        std::vector<std::vector<int>> groups;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (!changed[i])
                continue;
            const FieldInfo& f = store->fields[i];
            if (f.baseTable.isEmpty())
                multipleStep(f.name, QStringLiteral("the field cannot be updated"));
            addToTableGroup(&groups, store->fields, i);
        }
        if (groups.empty())
            return;
        WriteGroup group(b, groups.size() > 1);
        const bool join = tableGroups().size() > 1;
        for (const auto& g : groups) {
            const FieldInfo& f0 = store->fields[std::size_t(g.front())];
            const QString table = b->qualified(f0.baseSchema, f0.baseTable);
            // On an outer join's missing side every column reads Null: the
            // values given there make the row, as the engine does.
            if (join) {
                bool absent = true;
                for (int i : tableFields(f0))
                    absent = absent && cell(i, qint64(row)).isNull();
                if (absent) {
                    QStringList cols, marks;
                    QVariantList values;
                    for (int i : g) {
                        cols << b->quote(store->fields[std::size_t(i)].baseColumn);
                        marks << QStringLiteral("?");
                        values << buf[std::size_t(i)];
                    }
                    b->executeNative(QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + cols.join(QLatin1String(", "))
                                         + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + u')',
                                     values);
                    continue;
                }
            }
            QStringList sets;
            QVariantList params;
            for (int i : g) {
                sets << b->quote(store->fields[std::size_t(i)].baseColumn) + QLatin1String(" = ?");
                params << buf[std::size_t(i)];
            }
            bool byKey;
            QString where = locate(tableFields(f0), row, g, &params, &byKey);
            if (!byKey)
                where = b->oneRow(table, where);
            const QString sql = QLatin1String("UPDATE ") + table + QLatin1String(" SET ")
                + sets.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + where;
            if (b->executeNative(sql, params) == 0)
                rowChanged();
        }
        group.succeed();
    }

    // The fields of each base table, in field order (made once per load).
    const std::vector<std::vector<int>>& tableGroups()
    {
        if (groupsStore == store.get())
            return groups;
        groups.clear();
        insertSql.clear();
        updatePlans.clear();
        insertReadsBack.clear();
        for (std::size_t i = 0; i < store->fields.size(); ++i) {
            const FieldInfo& f = store->fields[i];
            if (f.baseTable.isEmpty())
                continue;
            addToTableGroup(&groups, store->fields, i);
        }
        groupsStore = store.get();
        return groups;
    }

    void writeNew()
    {
        Backend* b = conn->backend.get();
        for (std::size_t i = 0; i < store->fields.size(); ++i)
            if (changed[i] && store->fields[i].baseTable.isEmpty())
                multipleStep(store->fields[i].name, QStringLiteral("the field cannot be updated"));
        const std::vector<std::vector<int>>& groups = tableGroups();
        if (groups.empty())
            notUpdatable();
        // A join adds a row to each table a value was given for; a single
        // table gets its row even with no value set (its defaults).
        const bool grouped = groups.size() > 1;
        WriteGroup group(b, grouped);
        // Whether `buf` ends holding the new row whole, as a read would give it.
        newRowWhole = true;
        for (const FieldInfo& f : store->fields)
            newRowWhole = newRowWhole && !f.baseTable.isEmpty();
        for (std::size_t gi = 0; gi < groups.size(); ++gi) {
            const std::vector<int>& g = groups[gi];
            std::vector<const QVariant*>& params = paramBuf;
            params.clear();
            int autoIndex = -1;
            // The statement depends only on which fields were given.
            QByteArray& mask = maskBuf;
            mask.fill('0', qsizetype(g.size()) + 1);
            mask[0] = char('a' + gi % 26);
            for (std::size_t k = 0; k < g.size(); ++k) {
                const int i = g[k];
                if (store->fields[std::size_t(i)].autoIncrement)
                    autoIndex = i;
                if (!changed[std::size_t(i)])
                    continue;
                mask[qsizetype(k) + 1] = '1';
                params.push_back(&buf[std::size_t(i)]);
            }
            if (params.empty() && grouped) {
                newRowWhole = false;
                continue;
            }
            const FieldInfo& f0 = store->fields[std::size_t(g.front())];
            auto cachedSql = insertSql.constFind(mask);
            if (cachedSql == insertSql.constEnd()) {
                const QString table = b->qualified(f0.baseSchema, f0.baseTable);
                QStringList cols, marks;
                for (int i : g) {
                    if (!changed[std::size_t(i)])
                        continue;
                    cols << b->quote(store->fields[std::size_t(i)].baseColumn);
                    marks << QStringLiteral("?");
                }
                const QString sql = cols.isEmpty()
                    ? QLatin1String("INSERT INTO ") + table + QLatin1String(" DEFAULT VALUES")
                    : QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + cols.join(QLatin1String(", "))
                        + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + u')';
                cachedSql = insertSql.insert(mask, sql);
            }
            b->executeNativeRefs(cachedSql.value(), params);
            // With every value given but the counter, the counter is enough.
            int unset = 0, autoField = -1;
            for (int i : g) {
                if (store->fields[std::size_t(i)].autoIncrement)
                    autoField = i;
                else if (!changed[std::size_t(i)])
                    ++unset;
            }
            auto readsBack = insertReadsBack.constFind(mask);
            if (readsBack == insertReadsBack.constEnd()) {
                QStringList left;
                for (int i : g)
                    if (!changed[std::size_t(i)] && !store->fields[std::size_t(i)].autoIncrement)
                        left << store->fields[std::size_t(i)].baseColumn;
                readsBack = insertReadsBack.insert(mask, unset > 0 && b->insertMayFill(f0.baseSchema, f0.baseTable, left));
            }
            if (!readsBack.value()) {
                // The fields left out hold Null.
                for (int i : g)
                    if (!changed[std::size_t(i)] && !store->fields[std::size_t(i)].autoIncrement)
                        buf[std::size_t(i)] = QVariant();
                if (autoField >= 0)
                    buf[std::size_t(autoField)] = b->lastIdentity();
                continue;
            }
            // The new row is read back: its counter and defaults.
            const QString table = b->qualified(f0.baseSchema, f0.baseTable);
            QString where;
            QVariantList wp;
            const QString autoColumn = autoIndex >= 0 ? store->fields[std::size_t(autoIndex)].baseColumn : QString();
            if (!b->newRowCondition(f0.baseSchema, f0.baseTable, autoColumn, &where, &wp)) {
                newRowWhole = false;
                continue;
            }
            QStringList read;
            for (int i : g)
                read << b->quote(store->fields[std::size_t(i)].baseColumn);
            RowStore back;
            b->queryNative(QLatin1String("SELECT ") + read.join(QLatin1String(", ")) + QLatin1String(" FROM ") + table
                               + QLatin1String(" WHERE ") + where,
                           wp, &back);
            if (back.rowCount() == 1)
                for (std::size_t k = 0; k < g.size(); ++k)
                    buf[std::size_t(g[k])] = coerceRead(store->fields[std::size_t(g[k])], back.columns[k].get(0));
            else
                newRowWhole = false;
        }
        group.succeed();
    }

    // Many new rows in few statements (AddRows).
    bool addRows(const std::vector<QVariant>& values, const std::vector<char>& given, std::size_t rows,
                 const std::function<bool(const std::vector<qint64>&)>& keep)
    {
        // The counters of the rows come from the engine's row ids: the JET
        // kind only.
        if (!keyset || !conn || !conn->backend || !conn->backend->isJet() || !updatable())
            return false;
        const std::size_t n = store->fields.size();
        if (values.size() < rows * n || given.size() < rows * n)
            return false;
        const std::vector<std::vector<int>>& groups = tableGroups();
        const std::size_t k = std::size_t(keyset->keyField());
        if (groups.size() != 1 || groups.front().size() != n || !store->fields[k].autoIncrement)
            return false;
        for (std::size_t r = 0; r < rows; ++r)
            if (given[r * n + k])
                return false;
        saveEdit();
        if (rows == 0)
            return true;
        Backend* b = conn->backend.get();
        const std::vector<int>& g = groups.front();
        const FieldInfo& f0 = store->fields[std::size_t(g.front())];
        // A statement of many rows numbers them one after another from the
        // counter it ends at, unless a trigger writes into the table
        // meanwhile: with triggers each row has a statement of its own.
        const bool many = b->isJet() && !b->insertMayFill(f0.baseSchema, f0.baseTable, QStringList());
        // Rows per statement: a power of two, within the engine's 999 parameters.
        std::size_t most = 1;
        while (many && most < 64 && (most * 2) * n <= 999)
            most *= 2;
        // Values as the field takes them, converted before anything is written.
        std::vector<QVariant> conv(rows * n);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t i = 0; i < n; ++i)
                if (given[r * n + i]) {
                    const QVariant& v = values[r * n + i];
                    const FieldInfo& f = store->fields[i];
                    conv[r * n + i] = fitsAsIs(f, v) ? v : coerce(f, v);
                }
        const QString table = b->qualified(f0.baseSchema, f0.baseTable);
        std::vector<qint64> added;
        added.reserve(rows);
        std::vector<const QVariant*> params;
        QByteArray mask;
        {
            WriteGroup group(b, true);
            std::size_t r = 0;
            while (r < rows) {
                // A run of rows giving the same fields, as many as one statement takes.
                const auto same = [&](std::size_t a, std::size_t c) {
                    return std::equal(given.begin() + qsizetype(a * n), given.begin() + qsizetype((a + 1) * n),
                                      given.begin() + qsizetype(c * n));
                };
                std::size_t run = 1;
                while (run < most && r + run < rows && same(r, r + run))
                    ++run;
                const bool none = std::none_of(given.begin() + qsizetype(r * n), given.begin() + qsizetype((r + 1) * n),
                                               [](char c) { return c != 0; });
                std::size_t m = none ? 1 : most;
                while (m > run)
                    m /= 2;
                mask.fill('0', qsizetype(n) + 1);
                mask[0] = char('A' + std::countr_zero(m));
                for (std::size_t i = 0; i < n; ++i)
                    if (given[r * n + std::size_t(g[i])])
                        mask[qsizetype(i) + 1] = '1';
                auto sql = insertSql.constFind(mask);
                if (sql == insertSql.constEnd()) {
                    QStringList cols, marks;
                    for (int i : g)
                        if (given[r * n + std::size_t(i)]) {
                            cols << b->quote(store->fields[std::size_t(i)].baseColumn);
                            marks << QStringLiteral("?");
                        }
                    QString text;
                    if (cols.isEmpty()) {
                        text = QLatin1String("INSERT INTO ") + table + QLatin1String(" DEFAULT VALUES");
                    } else {
                        const QString row = u'(' + marks.join(QLatin1String(", ")) + u')';
                        QStringList list;
                        for (std::size_t j = 0; j < m; ++j)
                            list << row;
                        text = QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + cols.join(QLatin1String(", "))
                            + QLatin1String(") VALUES ") + list.join(QLatin1String(", "));
                    }
                    sql = insertSql.insert(mask, text);
                }
                params.clear();
                for (std::size_t j = r; j < r + m; ++j)
                    for (int i : g)
                        if (given[j * n + std::size_t(i)])
                            params.push_back(&conv[j * n + std::size_t(i)]);
                b->executeNativeRefs(sql.value(), params);
                const qint64 last = b->lastIdentity().toLongLong();
                for (std::size_t j = 0; j < m; ++j)
                    added.push_back(last - qint64(m - 1 - j));
                r += m;
            }
            if (keep && !keep(added))
                return false;
            group.succeed();
        }
        for (const qint64 key : added) {
            cur = qint64(keyset->append(QVariant(key), std::vector<QVariant>()));
            store->deleted.push_back(false);
            ++store->liveRows;
        }
        store->touch();
        return true;
    }

    // A value read back from the database, in the field's own form.
    static QVariant coerceRead(const FieldInfo& f, const QVariant& v)
    {
        if (v.isNull())
            return v;
        if ((f.type == adtype::Date || f.type == adtype::DBTimeStamp) && v.typeId() == QMetaType::QString) {
            qint64 c;
            if (parseStoredDate(v.toString(), &c))
                return civilToDateTime(c);
        }
        if (f.type == adtype::Boolean && v.typeId() != QMetaType::Bool)
            return v.toLongLong() != 0;
        return v;
    }

    void update()
    {
        checkOpen();
        if (mode == EditMode::None)
            return;
        // Rows of a connection closed meanwhile cannot be written: that is an
        // error, not a change kept only here (a detached recordset keeps it).
        if (conn && !conn->backend)
            connectionClosed();
        if (conn && conn->backend) {
            if (mode == EditMode::Add)
                writeNew();
            else
                writeExisting();
        }
        if (keyset) {
            const int k = keyset->keyField();
            if (mode == EditMode::Add) {
                const QVariant key = buf[std::size_t(k)];
                if (key.isNull() || !key.isValid())
                    recordDeleted(); // written, but no key to find it by
                cur = qint64(keyset->append(key, newRowWhole ? buf : std::vector<QVariant>()));
                store->deleted.push_back(false);
                ++store->liveRows;
            } else {
                keyset->changed(std::size_t(cur), changed[std::size_t(k)] ? buf[std::size_t(k)] : QVariant());
            }
            store->touch();
        } else if (mode == EditMode::Add) {
            const std::size_t id = store->appendRow(buf);
            cur = qint64(id);
        } else {
            for (std::size_t i = 0; i < changed.size(); ++i)
                if (changed[i])
                    store->columns[i].set(std::size_t(cur), buf[i]);
            store->touch();
        }
        mode = EditMode::None;
        buf.clear();
        changed.clear();
    }

    void load(bool inChunks = true)
    {
        stream.reset();
        passed = false;
        chunkStart = 0;
        auto s = std::make_shared<RowStore>();
        if (!conn || !conn->backend)
            raise(3709, kSource,
                  QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                                 "invalid in this context."));
        QString sql = source;
        if (tableSource)
            sql = QLatin1String("SELECT * FROM ")
                + (conn->backend->isJet() ? u'[' + QString(source).replace(u']', QLatin1String("]]")) + u']'
                                          : conn->backend->quote(source));
        keyset.reset();
        KeysetQuery parts;
        if (cursorType == CursorType::Keyset && splitKeysetQuery(sql, &parts)) {
            std::vector<FieldInfo> fields;
            keyset = KeysetRows::open(conn, parts, params, &fields);
            if (keyset) {
                s->setFields(std::move(fields));
                s->finishLoad(keyset->size());
            }
        }
        if (!keyset) {
            if (cursorType == CursorType::Keyset)
                cursorType = CursorType::Static;
            if (inChunks && cursorType == CursorType::ForwardOnly && lockType == LockType::ReadOnly)
                stream = conn->backend->queryChunked(sql, params, s, kPassChunkRows);
            else
                conn->backend->query(sql, params, s.get());
        }
        store = std::move(s);
        viewVersion = ~quint64(0);
        keys.clear();
        groupsStore = nullptr;
    }

    // Past the chunk in the store: the next one, the current row its first.
    bool nextChunk()
    {
        if (!stream || !stream->more())
            return false;
        chunkStart += qint64(store->rowCount());
        stream->fetch();
        passed = true;
        if (!stream->more())
            stream.reset();
        viewVersion = ~quint64(0);
        return store->rowCount() > 0;
    }

    // A pass asked for what only the whole result gives (moving back, a
    // position, a filter, a clone...) holds the whole result from then on:
    // the query runs again unless no earlier chunk was let go, and the
    // current row stays the one at the same place. Without a connection
    // the rows from the store's on are what is left.
    void whole()
    {
        if (!stream && !passed)
            return;
        if (!passed || !conn || !conn->backend) {
            // The rest joins the rows in the store.
            if (stream) {
                stream->settle();
                stream.reset();
                viewVersion = ~quint64(0);
            }
            passed = false;
            chunkStart = 0;
            return;
        }
        const qint64 at = cur == kEof ? -1 : cur == kBof ? -2 : chunkStart + cur;
        load(false);
        if (at == -1)
            cur = kEof;
        else if (at == -2)
            cur = kBof;
        else
            placeAt(at);
    }

    // A keyset cursor about to lose its connection reads its rows whole and
    // goes on as a static one.
    void materialize()
    {
        if (!keyset)
            return;
        auto s = std::make_shared<RowStore>();
        s->setFields(store->fields);
        std::vector<QVariant> row(store->fields.size());
        const std::size_t n = keyset->size();
        for (std::size_t id = 0; id < n; ++id) {
            std::size_t slot;
            const RowStore& p = keyset->rowAt(id, &slot);
            for (std::size_t c = 0; c < row.size(); ++c)
                row[c] = p.columns[c].get(slot);
            s->appendRow(row);
        }
        s->liveRows = 0;
        for (std::size_t id = 0; id < n; ++id) {
            s->deleted[id] = store->deleted[id] || !keyset->exists(id);
            s->liveRows += s->deleted[id] ? 0 : 1;
        }
        s->touch();
        keyset.reset();
        store = std::move(s);
        viewVersion = ~quint64(0);
        groupsStore = nullptr;
        cursorType = CursorType::Static;
    }

    // Ascending order without Nulls, checked once per change of the rows.
    bool ascending(int col)
    {
        if (keyset)
            return false; // knowing would mean reading every page
        std::uint8_t& state = store->sortedState[std::size_t(col)];
        if (state == 0) {
            const ColumnData& c = store->columns[std::size_t(col)];
            bool ok = true;
            const std::size_t n = c.size();
            for (std::size_t i = 0; i < n && ok; ++i)
                if (c.isNull(i))
                    ok = false;
            if (ok) {
                switch (c.kind()) {
                case ColumnData::Int:
                case ColumnData::Date:
                    for (std::size_t i = 1; i < n && ok; ++i)
                        ok = c.intAt(i - 1) <= c.intAt(i);
                    break;
                case ColumnData::Double:
                    for (std::size_t i = 1; i < n && ok; ++i)
                        ok = c.doubleAt(i - 1) <= c.doubleAt(i);
                    break;
                case ColumnData::Text:
                    for (std::size_t i = 1; i < n && ok; ++i)
                        ok = compareJetText(c.textAt(i - 1), c.textAt(i)) <= 0;
                    break;
                case ColumnData::Var:
                    ok = false;
                    break;
                }
            }
            state = ok ? 1 : 2;
        }
        return state == 1;
    }
};

// ---------------------------------------------------------------- Field

QString Field::Name() const { return c_->store->fields[std::size_t(index_)].name; }
int Field::Type() const { return c_->store->fields[std::size_t(index_)].type; }
qint64 Field::DefinedSize() const { return c_->store->fields[std::size_t(index_)].definedSize; }
int Field::Attributes() const { return c_->store->fields[std::size_t(index_)].attributes(); }
int Field::Precision() const { return c_->store->fields[std::size_t(index_)].precision; }
bool Field::isNullable() const { return c_->store->fields[std::size_t(index_)].nullable; }
bool Field::isAutoIncrement() const { return c_->store->fields[std::size_t(index_)].autoIncrement; }
QString Field::BaseTable() const { return c_->store->fields[std::size_t(index_)].baseTable; }
QString Field::BaseColumn() const { return c_->store->fields[std::size_t(index_)].baseColumn; }

QVariant Field::Property(const QString& name) const
{
    const FieldInfo& f = c_->store->fields[std::size_t(index_)];
    const QString n = name.toUpper();
    if (n == QLatin1String("ISAUTOINCREMENT"))
        return f.autoIncrement;
    if (n == QLatin1String("BASETABLENAME"))
        return f.baseTable;
    if (n == QLatin1String("BASECOLUMNNAME"))
        return f.baseColumn;
    if (n == QLatin1String("KEYCOLUMN"))
        return f.keyColumn;
    if (n == QLatin1String("NULLABLE"))
        return f.nullable;
    raise(err::FieldNotFound, kFieldSource,
          QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

QVariant Field::Value() const
{
    c_->checkOpen();
    return c_->valueOf(index_);
}

void Field::setValue(const QVariant& v) const
{
    c_->checkOpen();
    c_->setValueOf(index_, v);
}

QVariant Field::Converted(const QVariant& v) const
{
    c_->checkOpen();
    const FieldInfo& f = c_->store->fields[std::size_t(index_)];
    return fitsAsIs(f, v) ? v : coerce(f, v);
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset() : c_(std::make_shared<Cursor>()) {}

void Recordset::Open(const QString& source, const Conexion& connection, CursorType cursor, LockType lock,
                     const QVariantList& params, bool tableSource)
{
    if (c_->open)
        raise(3705, kSource, QStringLiteral("Operation is not allowed when the object is open."));
    if (!connection.isOpen())
        raise(3709, kSource,
              QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                             "invalid in this context."));
    c_->conn = connection.impl();
    c_->source = source;
    c_->params = params;
    c_->tableSource = tableSource;
    c_->cursorType = cursor;
    c_->lockType = lock;
    c_->load();
    c_->open = true;
    c_->filter.reset();
    c_->filterText.clear();
    c_->mode = EditMode::None;
    MoveFirst();
}

void Recordset::AppendField(const QString& name, int type, qint64 definedSize, bool nullable)
{
    if (c_->open)
        raise(3219, kSource, QStringLiteral("Operation is not allowed in this context."));
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = definedSize > 0 ? definedSize : fixedSize(type);
    f.nullable = nullable;
    c_->pendingFields.push_back(f);
}

void Recordset::OpenFabricated()
{
    if (c_->open)
        raise(3705, kSource, QStringLiteral("Operation is not allowed when the object is open."));
    c_->store = std::make_shared<RowStore>();
    c_->store->setFields(c_->pendingFields);
    c_->store->finishLoad(0);
    c_->pendingFields.clear();
    c_->conn.reset();
    c_->cursorType = CursorType::Static;
    c_->lockType = LockType::BatchOptimistic;
    c_->open = true;
    c_->cur = kEof;
}

void Recordset::openOver(std::shared_ptr<RowStore> store, std::shared_ptr<ConnImpl> conn)
{
    if (c_->open)
        Close();
    c_->store = std::move(store);
    c_->conn = std::move(conn);
    c_->source.clear();
    c_->params.clear();
    c_->cursorType = CursorType::ForwardOnly;
    c_->lockType = LockType::ReadOnly;
    c_->open = true;
    c_->mode = EditMode::None;
    c_->viewVersion = ~quint64(0);
    // Each row the pass hands over is the current one.
    c_->cur = 0;
}

void Recordset::Close()
{
    c_->checkOpen();
    c_->mode = EditMode::None;
    c_->open = false;
    c_->stream.reset();
    c_->passed = false;
    c_->store = std::make_shared<RowStore>();
    c_->keyset.reset();
    c_->conn.reset();
    c_->filter.reset();
    c_->filterText.clear();
    c_->viewVersion = ~quint64(0);
}

bool Recordset::isOpen() const { return c_->open; }
void Recordset::Disconnect()
{
    if (c_->open && c_->conn && c_->conn->backend) {
        c_->whole();
        c_->materialize();
    }
    c_->conn.reset();
}
bool Recordset::isConnected() const { return c_->conn && c_->conn->backend; }
QString Recordset::Source() const { return c_->source; }
CursorType Recordset::cursorType() const { return c_->cursorType; }
LockType Recordset::lockType() const { return c_->lockType; }

int Recordset::FieldCount() const
{
    c_->checkOpen();
    return int(c_->store->fields.size());
}

namespace {

[[noreturn]] void fieldNotFound()
{
    raise(err::FieldNotFound, kSource,
          QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

} // namespace

// Reads the cursor directly: a Field per value would share the cursor for
// nothing, an atomic count up and down on every cell of a large read.
QVariant Recordset::value(int index) const
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        fieldNotFound();
    return c_->valueOf(index);
}

bool Recordset::dateSerial(int index, double* serial) const
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        fieldNotFound();
    qint64 civil = 0;
    if (!c_->civilOf(index, &civil))
        return false;
    // Civil seconds count from 1970-01-01, day 25569 of the serials; a
    // serial before 1899-12-30 keeps its time as a positive fraction.
    const qint64 days = civil >= 0 ? civil / 86400 : -((-civil + 86399) / 86400);
    const double fraction = double(civil - days * 86400) / 86400.0;
    const double d = double(days + 25569);
    *serial = d >= 0 ? d + fraction : d - fraction;
    return true;
}

bool Recordset::number(int index, double* out) const
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        fieldNotFound();
    // A Yes/No field reads as a truth value, which is not its stored -1.
    if (c_->store->fields[std::size_t(index)].type == adtype::Boolean)
        return false;
    std::size_t slot;
    const ColumnData* c = c_->currentColumn(index, &slot);
    if (!c || c->isNull(slot))
        return false;
    switch (c->kind()) {
    case ColumnData::Double: *out = c->doubleAt(slot); return true;
    case ColumnData::Int: *out = double(c->intAt(slot)); return true;
    default: return false;
    }
}

const QString* Recordset::text(int index) const
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        fieldNotFound();
    std::size_t slot;
    const ColumnData* c = c_->currentColumn(index, &slot);
    if (!c || c->kind() != ColumnData::Text || c->isNull(slot))
        return nullptr;
    return &c->textAt(slot);
}

Field Recordset::field(int index) const
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        raise(err::FieldNotFound, kSource,
              QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                             "ordinal."));
    Field f;
    f.c_ = c_;
    f.index_ = index;
    return f;
}

void Recordset::setValue(int index, const QVariant& v)
{
    c_->checkOpen();
    if (index < 0 || index >= int(c_->store->fields.size()))
        field(index); // raises the missing field
    c_->setValueOf(index, v);
}

Field Recordset::field(const QString& name) const
{
    c_->checkOpen();
    const int i = c_->store->indexOf(name);
    if (i < 0)
        raise(err::FieldNotFound, kSource,
              QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                             "ordinal (%1).")
                  .arg(name));
    return field(i);
}

QVariant Recordset::valueAt(qint64 position, int index) const
{
    c_->checkOpen();
    c_->whole();
    if (index < 0 || index >= int(c_->store->fields.size()))
        field(index); // raises the missing field
    if (position < 1 || position > qint64(c_->size()))
        raise(3001, kSource, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                            "conflict with one another."));
    const qint64 row = c_->rowAt(std::size_t(position - 1));
    if (c_->keyset && !c_->keyset->exists(std::size_t(row)))
        return QVariant();
    return c_->cell(index, row);
}

namespace {

// A cell as number() judges it.
bool storedNumber(const ColumnData& c, std::size_t slot, double* out)
{
    if (c.isNull(slot))
        return false;
    switch (c.kind()) {
    case ColumnData::Double: *out = c.doubleAt(slot); return true;
    case ColumnData::Int: *out = double(c.intAt(slot)); return true;
    default: return false;
    }
}

const QString* storedText(const ColumnData& c, std::size_t slot)
{
    return c.kind() == ColumnData::Text && !c.isNull(slot) ? &c.textAt(slot) : nullptr;
}

// The rows of a block read in place: checks the field and the start,
// and calls cell(i, column, slot) for each row kept (a keyset row deleted
// since is skipped, and reads as Null through valueAt). Rows come from
// one page of a keyset cursor at a time, so that what the cells point at
// stays cached until the next call.
template <class Cell, class Missing, class Run>
std::size_t readBlock(Cursor& c, qint64 position, int index, std::size_t count, Cell cell, Missing missing, Run run)
{
    c.checkOpen();
    c.whole();
    if (index < 0 || index >= int(c.store->fields.size()))
        fieldNotFound();
    if (position < 1)
        raise(3001, kSource, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                            "conflict with one another."));
    const std::size_t n = c.size();
    const std::size_t first = std::size_t(position - 1);
    if (first >= n)
        return 0;
    count = std::min(count, n - first);
    const std::size_t col = std::size_t(index);
    if (!c.keyset) {
        const ColumnData& data = c.store->columns[col];
        if (c.viewAll) {
            run(data, first, count);
            return count;
        }
        for (std::size_t i = 0; i < count; ++i)
            cell(i, data, std::size_t(c.rowAt(first + i)));
        return count;
    }
    const std::size_t pageRows = std::size_t(KeysetRows::pageRows());
    const std::size_t page = std::size_t(c.rowAt(first)) / pageRows;
    std::size_t i = 0;
    for (; i < count; ++i) {
        const std::size_t row = std::size_t(c.rowAt(first + i));
        if (row / pageRows != page)
            break;
        if (!c.keyset->exists(row)) {
            missing(i);
            continue;
        }
        std::size_t slot;
        const RowStore& rows = c.keyset->rowAt(row, &slot);
        cell(i, rows.columns[col], slot);
    }
    return i;
}

} // namespace

std::size_t Recordset::numbersAt(qint64 position, int index, std::size_t count, double* numbers, bool* stored) const
{
    // A Yes/No field reads as a truth value, which is not its stored -1.
    const bool truth = index >= 0 && index < int(c_->store->fields.size())
        && c_->store->fields[std::size_t(index)].type == adtype::Boolean;
    return readBlock(
        *c_, position, index, count,
        [&](std::size_t i, const ColumnData& data, std::size_t slot) {
            stored[i] = !truth && storedNumber(data, slot, &numbers[i]);
        },
        [&](std::size_t i) { stored[i] = false; },
        [&](const ColumnData& data, std::size_t first, std::size_t n) {
            if (truth)
                std::fill(stored, stored + n, false);
            else
                data.numbersIn(first, n, numbers, stored);
        });
}

std::size_t Recordset::textsAt(qint64 position, int index, std::size_t count, const QString** texts) const
{
    return readBlock(
        *c_, position, index, count,
        [&](std::size_t i, const ColumnData& data, std::size_t slot) { texts[i] = storedText(data, slot); },
        [&](std::size_t i) { texts[i] = nullptr; },
        [&](const ColumnData& data, std::size_t first, std::size_t n) { data.textsIn(first, n, texts); });
}

bool Recordset::Eof() const
{
    c_->checkOpen();
    if (c_->mode == EditMode::Add)
        return false;
    return c_->cur == kEof || c_->size() == 0;
}

bool Recordset::Bof() const
{
    c_->checkOpen();
    if (c_->mode == EditMode::Add)
        return false;
    return c_->cur == kBof || c_->size() == 0;
}

void Recordset::MoveFirst()
{
    c_->checkOpen();
    c_->saveEdit();
    if (c_->passed)
        c_->whole();
    c_->placeAt(c_->size() ? 0 : qint64(c_->size()));
}

void Recordset::MoveLast()
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    c_->placeAt(qint64(c_->size()) - 1);
}

void Recordset::MoveNext()
{
    c_->checkOpen();
    c_->saveEdit();
    if (c_->cur == kEof || c_->size() == 0)
        noCurrentRow();
    if (c_->cur == kBof) {
        c_->placeAt(0);
        return;
    }
    bool exact;
    const std::size_t i = c_->lowerIndex(c_->cur, &exact);
    const std::size_t next = exact ? i + 1 : i;
    if (next >= c_->size() && c_->nextChunk()) {
        c_->placeAt(0);
        return;
    }
    c_->placeAt(qint64(next));
}

void Recordset::MovePrevious()
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    if (c_->cur == kBof || c_->size() == 0)
        noCurrentRow();
    if (c_->cur == kEof) {
        c_->placeAt(qint64(c_->size()) - 1);
        return;
    }
    bool exact;
    const std::size_t i = c_->lowerIndex(c_->cur, &exact);
    c_->placeAt(qint64(i) - 1);
}

void Recordset::Move(qint64 rows, const QVariant& start)
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    qint64 base;
    if (start.isValid() && !start.isNull() && start.toLongLong() == adbookmark::First && start.typeId() == QMetaType::Int)
        base = 0;
    else if (start.isValid() && !start.isNull() && start.toLongLong() == adbookmark::Last && start.typeId() == QMetaType::Int)
        base = qint64(c_->size()) - 1;
    else if (start.isValid() && !start.isNull() && start.typeId() == QMetaType::LongLong) {
        setBookmark(start);
        base = c_->currentIndex();
    } else if (c_->cur == kBof)
        base = -1;
    else if (c_->cur == kEof)
        base = qint64(c_->size());
    else {
        base = c_->currentIndex();
        if (base < 0)
            noCurrentRow();
    }
    if (rows != 0 && ((c_->cur == kEof && rows > 0) || (c_->cur == kBof && rows < 0)))
        noCurrentRow();
    c_->placeAt(base + rows);
}

qint64 Recordset::RecordCount() const
{
    c_->checkOpen();
    if (c_->cursorType == CursorType::ForwardOnly)
        return -1;
    return qint64(c_->size());
}

qint64 Recordset::AbsolutePosition() const
{
    c_->checkOpen();
    c_->whole();
    if (c_->cur == kBof)
        return adpos::BOF;
    if (c_->cur == kEof)
        return adpos::EOF_;
    const qint64 i = c_->currentIndex();
    return i < 0 ? adpos::Unknown : i + 1;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    if (position < 1 || position > qint64(c_->size()))
        raise(3001, kSource, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                            "conflict with one another."));
    c_->placeAt(position - 1);
}

QVariant Recordset::Bookmark() const
{
    c_->checkOpen();
    c_->whole();
    if (!c_->hasCurrent())
        noCurrentRow();
    return QVariant(qlonglong(c_->cur));
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    bool ok = false;
    const qint64 r = bookmark.toLongLong(&ok);
    bool exact = false;
    if (ok)
        c_->lowerIndex(r, &exact);
    if (!exact)
        raise(-2147217906, kSource, QStringLiteral("The bookmark is invalid."));
    c_->cur = r;
}

void Recordset::Find(const QString& criteria, qint64 skipRows, SearchDirection direction, const QVariant& start)
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    auto node = parseCriteria(criteria, *c_->store);
    if (node->kind != CriteriaNode::Leaf)
        raise(3001, kSource, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                            "conflict with one another (%1).")
                                 .arg(criteria));
    const qint64 n = qint64(c_->size());
    const bool forward = direction == SearchDirection::Forward;
    qint64 from;
    if (start.isValid() && !start.isNull() && start.typeId() == QMetaType::Int && start.toInt() == adbookmark::First)
        from = 0;
    else if (start.isValid() && !start.isNull() && start.typeId() == QMetaType::Int && start.toInt() == adbookmark::Last)
        from = n - 1;
    else if (start.isValid() && !start.isNull() && start.typeId() != QMetaType::Int) {
        setBookmark(start);
        from = c_->currentIndex();
    } else if (c_->cur == kBof)
        from = forward ? 0 : -1;
    else if (c_->cur == kEof)
        from = forward ? n : n - 1;
    else {
        bool exact;
        const std::size_t i = c_->lowerIndex(c_->cur, &exact);
        from = exact ? qint64(i) : (forward ? qint64(i) : qint64(i) - 1);
    }
    from += forward ? skipRows : -skipRows;

    const Condition& cond = node->cond;
    auto rowMatches = [&](qint64 i) {
        std::size_t slot;
        const RowStore& s = c_->rowsOf(c_->rowAt(std::size_t(i)), &slot);
        return cond.matches(s, slot);
    };
    auto cmpAt = [&](qint64 i) {
        bool null;
        std::size_t slot;
        const RowStore& s = c_->rowsOf(c_->rowAt(std::size_t(i)), &slot);
        return cond.compare(s, slot, &null);
    };
    const bool ordered = cond.op != CompareOp::Ne && cond.op != CompareOp::Like && cond.op != CompareOp::NotLike
        && cond.op != CompareOp::IsNull && cond.op != CompareOp::IsNotNull && !cond.literal.isNull
        && c_->ascending(cond.column);
    qint64 found = -1;
    if (forward) {
        if (from < 0)
            from = 0;
        if (ordered && from < n) {
            if (cond.op == CompareOp::Lt || cond.op == CompareOp::Le) {
                found = rowMatches(from) ? from : -1;
            } else {
                // First row at or after `from` whose value is >= (or >) the literal.
                const bool strict = cond.op == CompareOp::Gt;
                qint64 lo = from, hi = n;
                while (lo < hi) {
                    const qint64 mid = lo + (hi - lo) / 2;
                    const int c = cmpAt(mid);
                    if (strict ? c <= 0 : c < 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                if (lo < n && rowMatches(lo))
                    found = lo;
            }
        } else {
            for (qint64 i = from; i < n; ++i)
                if (rowMatches(i)) {
                    found = i;
                    break;
                }
        }
        if (found < 0)
            c_->cur = kEof;
        else
            c_->placeAt(found);
    } else {
        if (from >= n)
            from = n - 1;
        if (ordered && from >= 0) {
            if (cond.op == CompareOp::Gt || cond.op == CompareOp::Ge) {
                found = rowMatches(from) ? from : -1;
            } else {
                // Last row at or before `from` whose value is <= (or <) the literal.
                const bool strict = cond.op == CompareOp::Lt;
                qint64 lo = 0, hi = from + 1;
                while (lo < hi) {
                    const qint64 mid = lo + (hi - lo) / 2;
                    const int c = cmpAt(mid);
                    if (strict ? c < 0 : c <= 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                if (lo - 1 >= 0 && rowMatches(lo - 1))
                    found = lo - 1;
            }
        } else {
            for (qint64 i = from; i >= 0; --i)
                if (rowMatches(i)) {
                    found = i;
                    break;
                }
        }
        if (found < 0)
            c_->cur = kBof;
        else
            c_->placeAt(found);
    }
}

void Recordset::setFilter(const QString& criteria)
{
    c_->checkOpen();
    c_->whole();
    c_->saveEdit();
    const QString text = trimBlanks(criteria);
    c_->filter.reset();
    c_->filterText.clear();
    c_->viewVersion = ~quint64(0);
    if (!text.isEmpty() && text != QLatin1String("0")) {
        c_->filter = parseCriteria(text, *c_->store); // a refused filter leaves none
        c_->filterText = criteria;
        c_->viewVersion = ~quint64(0);
    }
    MoveFirst();
}

QString Recordset::Filter() const { return c_->filterText; }

Recordset Recordset::Clone() const
{
    c_->checkOpen();
    c_->whole();
    Recordset r;
    Cursor& d = *r.c_;
    d.store = c_->store;
    d.conn = c_->conn;
    d.open = true;
    d.source = c_->source;
    d.params = c_->params;
    d.tableSource = c_->tableSource;
    d.cursorType = c_->cursorType;
    d.lockType = c_->lockType;
    d.keys = c_->keys;
    d.keyset = c_->keyset;
    r.MoveFirst();
    return r;
}

void Recordset::AddNew()
{
    c_->checkOpen();
    if (!c_->updatable())
        notUpdatable();
    c_->saveEdit();
    c_->beforeAdd = c_->cur;
    const std::size_t n = c_->store->fields.size();
    c_->buf.assign(n, QVariant());
    c_->changed.assign(n, false);
    c_->mode = EditMode::Add;
}

bool Recordset::AddRows(const std::vector<QVariant>& values, const std::vector<char>& given, std::size_t rows,
                        const std::function<bool(const std::vector<qint64>&)>& keep)
{
    c_->checkOpen();
    if (c_->conn && !c_->conn->backend)
        connectionClosed();
    return c_->addRows(values, given, rows, keep);
}

void Recordset::Update()
{
    c_->checkOpen();
    c_->update();
}

void Recordset::CancelUpdate()
{
    c_->checkOpen();
    if (c_->mode == EditMode::Add)
        c_->cur = c_->beforeAdd;
    c_->mode = EditMode::None;
    c_->buf.clear();
    c_->changed.clear();
}

void Recordset::Delete()
{
    c_->checkOpen();
    c_->whole();
    if (!c_->updatable())
        notUpdatable();
    if (c_->mode == EditMode::Add) {
        CancelUpdate();
        return;
    }
    c_->mode = EditMode::None;
    if (!c_->hasCurrent())
        noCurrentRow();
    const std::size_t row = std::size_t(c_->cur);
    if (c_->conn && !c_->conn->backend)
        connectionClosed();
    if (c_->conn && c_->conn->backend) {
        int first = -1;
        for (std::size_t i = 0; i < c_->store->fields.size() && first < 0; ++i)
            if (!c_->store->fields[i].baseTable.isEmpty())
                first = int(i);
        if (first < 0)
            notUpdatable();
        Backend* b = c_->conn->backend.get();
        const FieldInfo& f0 = c_->store->fields[std::size_t(first)];
        const QString table = b->qualified(f0.baseSchema, f0.baseTable);
        QVariantList params;
        bool byKey;
        QString where = c_->locate(c_->tableFields(f0), row, {}, &params, &byKey);
        if (!byKey)
            where = b->oneRow(table, where);
        if (b->executeNative(QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE ") + where, params) == 0)
            rowChanged();
    }
    c_->store->deleted[row] = true;
    --c_->store->liveRows;
    c_->store->touch();
}

EditMode Recordset::editMode() const { return c_->mode; }

void Recordset::Requery()
{
    c_->checkOpen();
    c_->mode = EditMode::None;
    // A filter needs the whole result.
    c_->load(c_->filterText.isEmpty());
    if (!c_->filterText.isEmpty()) {
        try {
            c_->filter = parseCriteria(c_->filterText, *c_->store);
        } catch (const DbException&) {
            c_->filter.reset();
            c_->filterText.clear();
        }
    }
    MoveFirst();
}

std::size_t Recordset::memoryUse() const
{
    std::size_t m = c_->store->deleted.capacity() / 8 + c_->view.capacity() * 4;
    if (c_->keyset)
        m += c_->keyset->memoryUse();
    for (const ColumnData& c : c_->store->columns)
        m += c.memoryUse();
    return m;
}

} // namespace vt::db
