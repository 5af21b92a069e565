/*
 * Keeps rows in memory by column: each column holds its cells in one vector chosen by the field
 * type, with a null flag per cell. Cells come in as integers, doubles, UTF-8 text or variants and
 * go out as variants, or in bulk as numbers and text pointers. A value the column's kind cannot
 * hold turns the whole column into variants. The row store lays out the columns, finds fields by
 * name and appends whole rows, so that cells, deleted flags and the live count grow together;
 * cells appended straight to the columns need finishLoad afterwards. The comparison at the end
 * orders two cell values.
 */
#include "platform/db/RowStore.h"

#include <algorithm>

namespace vt::db {

int FieldInfo::attributes() const
{
    int a = adattr::UnknownUpdatable;
    // An expression has no base table and a counter is not written by hand, so both keep only the
    // UnknownUpdatable bit.
    if (!baseTable.isEmpty() && !autoIncrement)
        a |= adattr::Updatable;
    if (nullable)
        a |= adattr::IsNullable | adattr::MayBeNull;
    if (fixedSize(type) > 0)
        a |= adattr::Fixed;
    if (type == adtype::LongVarWChar || type == adtype::LongVarChar || type == adtype::LongVarBinary)
        a |= adattr::Long;
    return a;
}

namespace {

// Currency and Numeric cells are kept as doubles, with a double's precision. Yes/No cells share
// the integer vector, and get tells them apart by the field type. A type not listed, such as
// LongVarBinary, keeps its cells as variants.
ColumnData::Kind kindFor(int type)
{
    switch (type) {
    case adtype::SmallInt:
    case adtype::Integer:
    case adtype::Boolean:
    case adtype::UnsignedTinyInt:
    case adtype::BigInt:
        return ColumnData::Int;
    case adtype::Single:
    case adtype::Double:
    case adtype::Currency:
    case adtype::Numeric:
        return ColumnData::Double;
    case adtype::Date:
    case adtype::DBTimeStamp:
        return ColumnData::Date;
    case adtype::VarChar:
    case adtype::VarWChar:
    case adtype::LongVarChar:
    case adtype::LongVarWChar:
        return ColumnData::Text;
    default:
        return ColumnData::Var;
    }
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

ColumnData::ColumnData(int fieldType) : kind_(kindFor(fieldType)), fieldType_(fieldType) {}

void ColumnData::reserve(std::size_t n)
{
    nulls_.reserve(n);
    switch (kind_) {
    case Int:
    case Date: ints_.reserve(n); break;
    case Double: dbls_.reserve(n); break;
    case Text: texts_.reserve(n); break;
    case Var: vars_.reserve(n); break;
    }
}

// The kind stays as it is, so a column that has turned to variants keeps storing variants when it
// is filled again. The interned texts and their counters stay too.
void ColumnData::clearRows()
{
    ints_.clear();
    dbls_.clear();
    texts_.clear();
    vars_.clear();
    nulls_.clear();
}

std::size_t ColumnData::memoryUse() const
{
    std::size_t m = ints_.capacity() * 8 + dbls_.capacity() * 8 + vars_.capacity() * sizeof(QVariant)
        + texts_.capacity() * sizeof(QString) + nulls_.capacity() / 8;
    // Shared strings are counted once.
    const QString* last = nullptr;
    for (const QString& s : texts_) {
        if (last && s.constData() == last->constData())
            continue;
        m += s.capacity() * 2;
        last = &s;
    }
    return m;
}

QVariant ColumnData::get(std::size_t i) const
{
    // The flag must be tested first: the slot of a null cell holds a filler, or the value it had
    // before set made it null.
    if (nulls_[i])
        return QVariant();
    switch (kind_) {
    case Int: {
        const qint64 v = ints_[i];
        if (fieldType_ == adtype::Boolean)
            return QVariant(v != 0);
        // The variant's type depends on the value, not on the field type: 2147483647 comes out as
        // an int, 2147483648 as a long long, even in the same column.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case Double: return QVariant(dbls_[i]);
    case Date: return QVariant(civilToDateTime(ints_[i]));
    case Text: return QVariant(texts_[i]);
    case Var: return vars_[i];
    }
    return {};
}

// Adds a filler to the vector in use so that its length keeps step with the null flags. The caller
// pushes the flag itself.
void ColumnData::pushDefault()
{
    switch (kind_) {
    case Int:
    case Date: ints_.push_back(0); break;
    case Double: dbls_.push_back(0); break;
    case Text: texts_.emplace_back(); break;
    case Var: vars_.emplace_back(); break;
    }
}

// Rewrites each cell as the variant get gives for it, so stored dates become date-time values and
// Yes/No integers become booleans. Nothing here turns the column back to its former kind.
void ColumnData::toVariant()
{
    if (kind_ == Var)
        return;
    std::vector<QVariant> v;
    v.reserve(nulls_.capacity());
    // The loop runs over the null flags, so there must be exactly one stored cell per flag when
    // this is called.
    for (std::size_t i = 0; i < nulls_.size(); ++i)
        v.push_back(get(i));
    ints_ = {};
    dbls_ = {};
    texts_ = {};
    interned_.clear();
    vars_ = std::move(v);
    // Set last, because get reads the cells above by the old kind.
    kind_ = Var;
}

// Where stored[i] is false, numbers[i] means nothing: it is a filler or old value in a null cell,
// and is left unwritten for the other kinds. The caller keeps first + count within the rows, as no
// bound is tested. The field type is not looked at, so Yes/No cells come out as their integers.
void ColumnData::numbersIn(std::size_t first, std::size_t count, double* numbers, bool* stored) const
{
    switch (kind_) {
    case Double:
        for (std::size_t i = 0; i < count; ++i) {
            stored[i] = !nulls_[first + i];
            numbers[i] = dbls_[first + i];
        }
        return;
    case Int:
        for (std::size_t i = 0; i < count; ++i) {
            stored[i] = !nulls_[first + i];
            numbers[i] = double(ints_[first + i]);
        }
        return;
    default:
        std::fill(stored, stored + count, false);
    }
}

// The pointers lead into the column's own vector, so an append that makes it grow, or a change to
// variants, leaves them dangling.
void ColumnData::textsIn(std::size_t first, std::size_t count, const QString** texts) const
{
    if (kind_ != Text) {
        std::fill(texts, texts + count, nullptr);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        texts[i] = nulls_[first + i] ? nullptr : &texts_[first + i];
}

void ColumnData::appendNull()
{
    pushDefault();
    nulls_.push_back(true);
}

void ColumnData::appendInt(qint64 v)
{
    switch (kind_) {
    case Int: ints_.push_back(v); break;
    case Double: dbls_.push_back(double(v)); break;
    default:
        // Converts the earlier cells before the new one is pushed and before its null flag is
        // added; with the flag first, the conversion would read one cell too many.
        toVariant();
        vars_.push_back(v >= INT32_MIN && v <= INT32_MAX ? QVariant(int(v)) : QVariant(qlonglong(v)));
    }
    nulls_.push_back(false);
}

void ColumnData::appendDouble(double v)
{
    if (kind_ == Double) {
        dbls_.push_back(v);
    } else {
        toVariant();
        vars_.push_back(v);
    }
    nulls_.push_back(false);
}

void ColumnData::appendText(const char* utf8, int bytes)
{
    if (kind_ == Date) {
        qint64 c;
        if (parseStoredDateAscii(utf8, bytes, &c)) {
            ints_.push_back(c);
            nulls_.push_back(false);
            return;
        }
        // One text that does not parse as a date turns the whole column into variants, keeping the
        // text as it was read. Later texts then take the branch below and stay strings, even those
        // that are dates.
        toVariant();
        vars_.push_back(QString::fromUtf8(utf8, bytes));
        nulls_.push_back(false);
        return;
    }
    if (kind_ != Text) {
        toVariant();
        vars_.push_back(QString::fromUtf8(utf8, bytes));
        nulls_.push_back(false);
        return;
    }
    if (bytes <= 24 && interning_) {
        // The key only borrows the caller's bytes, so a lookup copies no text. A hit pushes a
        // string that shares its data with the earlier cells.
        const QByteArray key = QByteArray::fromRawData(utf8, bytes);
        auto it = interned_.constFind(key);
        // The hit rate is tested only on a miss, over all lookups so far: once the probe count is
        // reached, 1000 lookups with 249 hits end the interning, while 250 hits keep it going.
        ++looked_;
        if (it != interned_.constEnd()) {
            ++found_;
            texts_.push_back(it.value());
        } else {
            // A column of codes that seldom repeat (keys, serial numbers)
            // shares little: it stops looking, and each text is its own.
            if (looked_ >= kInternProbe && found_ < looked_ / 4)
                interning_ = false;
            QString s = QString::fromUtf8(utf8, bytes);
            // The table stops growing at 4096 texts, but those already in it are still found. The
            // stored key is a deep copy, since the caller's buffer need not outlive the call.
            if (interned_.size() < 4096)
                interned_.insert(QByteArray(utf8, bytes), s);
            texts_.push_back(std::move(s));
        }
    } else {
        texts_.push_back(QString::fromUtf8(utf8, bytes));
    }
    nulls_.push_back(false);
}

void ColumnData::append(const QVariant& v)
{
    // The value of the column's own kind goes straight in (AddNew runs).
    const int t = v.typeId();
    if (!v.isValid()) {
        appendNull();
        return;
    }
    switch (kind_) {
    case Int:
        // A boolean does not pass here; it goes on to set, which stores true as -1.
        if (t == QMetaType::Int || t == QMetaType::LongLong) {
            ints_.push_back(v.toLongLong());
            nulls_.push_back(false);
            return;
        }
        break;
    case Double:
        if (t == QMetaType::Double) {
            dbls_.push_back(*static_cast<const double*>(v.constData()));
            nulls_.push_back(false);
            return;
        }
        break;
    case Date:
        if (t == QMetaType::QDateTime) {
            ints_.push_back(dateTimeToCivil(*static_cast<const QDateTime*>(v.constData())));
            nulls_.push_back(false);
            return;
        }
        break;
    case Text:
        if (t == QMetaType::QString) {
            texts_.push_back(*static_cast<const QString*>(v.constData()));
            nulls_.push_back(false);
            return;
        }
        break;
    case Var:
        break;
    }
    // The cell must exist before set can write it by index, and it is null until then so that a
    // conversion inside set can read it. Text put into an integer column of three rows first makes
    // a null fourth cell, then four variants, then fills the fourth.
    pushDefault();
    nulls_.push_back(true);
    set(nulls_.size() - 1, v);
}

void ColumnData::appendFrom(const ColumnData& from, std::size_t i)
{
    // A Yes/No field reads its integer as a truth value: left to append.
    const bool alike = from.kind_ == kind_ && kind_ != Var
        && (kind_ != Int || (fieldType_ != adtype::Boolean && from.fieldType_ != adtype::Boolean));
    // Going through get and append normalizes truth values: a Yes/No cell stored as 1 reads as
    // true and arrives in an integer column as -1.
    if (!alike) {
        append(from.get(i));
        return;
    }
    if (from.nulls_[i]) {
        appendNull();
        return;
    }
    switch (kind_) {
    case Int:
    case Date: ints_.push_back(from.ints_[i]); break;
    case Double: dbls_.push_back(from.dbls_[i]); break;
    case Text: texts_.push_back(from.texts_[i]); break;
    case Var: break;
    }
    nulls_.push_back(false);
}

// Overwrites a cell that already exists. A value of another kind converts the whole column, not
// just this cell: 2.5 set in an integer column turns all its rows into variants.
void ColumnData::set(std::size_t i, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        // A typed slot keeps its old value under the flag; a variant slot is emptied.
        nulls_[i] = true;
        if (kind_ == Var)
            vars_[i] = QVariant();
        return;
    }
    switch (kind_) {
    case Int:
        if (isIntegral(v) || v.typeId() == QMetaType::Bool) {
            ints_[i] = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong();
            nulls_[i] = false;
            return;
        }
        break;
    case Double:
        if (isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            dbls_[i] = v.value<double>();
            nulls_[i] = false;
            return;
        }
        break;
    case Date:
        if (v.typeId() == QMetaType::QDateTime) {
            ints_[i] = dateTimeToCivil(v.toDateTime());
            nulls_[i] = false;
            return;
        }
        if (v.typeId() == QMetaType::QDate) {
            // A date without a time is stored as midnight of that day.
            ints_[i] = dateTimeToCivil(QDateTime(v.toDate(), QTime(0, 0)));
            nulls_[i] = false;
            return;
        }
        break;
    case Text:
        if (v.typeId() == QMetaType::QString) {
            texts_[i] = v.toString();
            nulls_[i] = false;
            return;
        }
        break;
    case Var:
        break;
    }
    toVariant();
    vars_[i] = v;
    nulls_[i] = false;
}

// Starts the store afresh with no rows. When names is given it is taken as the finished index and
// the fields' own names are not read, so its keys must be in upper case and its numbers must fit
// the order of f.
void RowStore::setFields(std::vector<FieldInfo> f, const QHash<QString, int>* names)
{
    fields = std::move(f);
    columns.clear();
    if (names)
        byName = *names;
    else
        byName.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        columns.emplace_back(fields[i].type);
        if (names)
            continue;
        const QString key = fields[i].name.toUpper();
        // Of two fields with the same name, the first keeps it; the second can still be reached by
        // its index or as table and column.
        if (!byName.contains(key))
            byName.insert(key, int(i));
    }
    sortedState.assign(fields.size(), 0);
    deleted.clear();
    liveRows = 0;
    ++version;
}

// Tries the exact name first, ignoring case, then the looser forms, and gives -1 when none fits.
int RowStore::indexOf(const QString& name) const
{
    QString key = name.toUpper();
    // Only one pair of brackets around the whole name is taken off: [Total] is looked up as TOTAL,
    // while [T].[COL] would become T].[COL.
    if (key.size() >= 2 && key.startsWith(u'[') && key.endsWith(u']'))
        key = key.mid(1, key.size() - 2);
    auto it = byName.constFind(key);
    if (it != byName.constEnd())
        return it.value();
    // "T.COL" names the field COL of table T.
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot > 0) {
        const QString table = key.left(dot);
        const QString col = key.mid(dot + 1);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].baseTable.toUpper() == table && fields[i].baseColumn.toUpper() == col)
                return int(i);
    } else {
        // A bare name also finds the first "T.NAME" of a join.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // The character before the match must be a dot: ID finds CLIENTS.ID but not GRID. The
            // size test keeps that index from falling before the start of the name.
            const QString n = fields[i].name.toUpper();
            if (n.endsWith(key) && n.size() > key.size() && n[n.size() - key.size() - 1] == u'.')
                return int(i);
        }
    }
    return -1;
}

// Values go to the columns by position; missing ones become null and surplus ones are ignored.
// Returns the new row's index.
std::size_t RowStore::appendRow(const std::vector<QVariant>& values)
{
    static const QVariant none;
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].append(c < values.size() ? values[c] : none);
    deleted.push_back(false);
    ++liveRows;
    touch();
    return deleted.size() - 1;
}

// Columns are matched by position, not by name; those beyond the source's width become null.
std::size_t RowStore::appendRowFrom(const RowStore& from, std::size_t r)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c < from.columns.size())
            columns[c].appendFrom(from.columns[c], r);
        else
            columns[c].appendNull();
    }
    deleted.push_back(false);
    ++liveRows;
    touch();
    return deleted.size() - 1;
}

std::size_t RowStore::appendNullRow()
{
    for (ColumnData& c : columns)
        c.appendNull();
    deleted.push_back(false);
    ++liveRows;
    touch();
    return deleted.size() - 1;
}

// For cells appended straight to the columns: rows must be the number of cells each column now
// holds, which is not checked here. Every row is marked as not deleted.
void RowStore::finishLoad(std::size_t rows)
{
    deleted.assign(rows, false);
    liveRows = rows;
    touch();
}

void RowStore::clearRows()
{
    for (ColumnData& c : columns)
        c.clearRows();
    finishLoad(0);
}

// Returns -1, 0 or 1 when it compares dates or numbers itself; two texts get the result of
// compareJetText. Nulls come before any value and equal each other.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    const bool aText = ta == QMetaType::QString, bText = tb == QMetaType::QString;
    if (aText && bText)
        return compareJetText(a.toString(), b.toString());
    const bool aDate = ta == QMetaType::QDateTime || ta == QMetaType::QDate;
    const bool bDate = tb == QMetaType::QDateTime || tb == QMetaType::QDate;
    if (aDate || bDate) {
        // Brings a date, or a text that parses as one, to the same integer form the date columns
        // store. If either side fails, as with a date against a number, the two are compared as
        // text at the end.
        auto civil = [](const QVariant& v, bool* ok) -> qint64 {
            *ok = true;
            if (v.typeId() == QMetaType::QDateTime)
                return dateTimeToCivil(v.toDateTime());
            if (v.typeId() == QMetaType::QDate)
                return dateTimeToCivil(QDateTime(v.toDate(), QTime(0, 0)));
            qint64 c = 0;
            if (v.typeId() == QMetaType::QString && parseStoredDate(v.toString(), &c))
                return c;
            *ok = false;
            return 0;
        };
        bool oka, okb;
        const qint64 ca = civil(a, &oka), cb = civil(b, &okb);
        if (oka && okb)
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
    if (!aText && !bText && !aDate && !bDate) {
        if (ta == QMetaType::LongLong || tb == QMetaType::LongLong || ta == QMetaType::Int || tb == QMetaType::Int) {
            bool ia = ta == QMetaType::Int || ta == QMetaType::LongLong || ta == QMetaType::Bool;
            bool ib = tb == QMetaType::Int || tb == QMetaType::LongLong || tb == QMetaType::Bool;
            // Whole numbers are compared as 64-bit integers because doubles lose units above 2^53:
            // 9007199254740993 and 9007199254740992 would come out equal.
            if (ia && ib) {
                const qint64 x = a.toLongLong(), y = b.toLongLong();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
        }
        const double x = a.value<double>(), y = b.value<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareJetText(a.toString(), b.toString()); // Qt form: mixed kinds compare as their text
}

} // namespace vt::db
