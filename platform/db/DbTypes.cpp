#include "platform/db/DbTypes.h"

#include <array>

#include <QHash>

#include <algorithm>

#include <cstdlib>
#include <ctime>

namespace vt::db {

namespace {

// With TZ unset the C library reads the zone file's status again on every
// local-time conversion (a stat per date value read or written, twenty
// times the cost of the conversion itself). Naming the default zone file
// makes it load the rules once; the clock keeps the same zone, Qt reads
// this value as the system zone, and a TZ the user set is left alone.
// Done while the program is still starting, before any thread reads the
// environment.
[[maybe_unused]] const bool kZonaFijada = [] {
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
    return true;
}();

} // namespace

void raise(const DbError& e)
{
    throw DbException(e);
}

void raise(qint64 number, const QString& source, const QString& description)
{
    throw DbException(DbError{number, source, description});
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// days since 1970-01-01 of a proleptic Gregorian date
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, int* y, int* m, int* d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 yy = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yy + (*m <= 2));
}

void put2(QChar* out, int v)
{
    out[0] = QChar(u'0' + v / 10);
    out[1] = QChar(u'0' + v % 10);
}

} // namespace

QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

DeclaredType typeFromDeclared(const QString& declared)
{
    const QString d = trimBlanks(declared).toUpper();
    qint64 size = -1;
    const qsizetype open = d.indexOf(u'(');
    QString base = d;
    if (open >= 0) {
        base = trimBlanks(d.left(open));
        const qsizetype close = d.indexOf(u')', open);
        const QString inner = d.mid(open + 1, (close < 0 ? d.size() : close) - open - 1);
        qint64 n = 0;
        bool digits = false;
        for (QChar c : inner) {
            if (c.isDigit()) {
                n = n * 10 + c.digitValue();
                digits = true;
                if (n > 1000000000)
                    break;
            } else if (digits || !isBlank(c)) {
                break;
            }
        }
        if (digits)
            size = n;
    }
    // Only the first word names the type ("INTEGER PRIMARY KEY" is an integer).
    const qsizetype blank = base.indexOf(u' ');
    if (blank > 0 && !base.startsWith(QLatin1String("DOUBLE PRECISION")))
        base = base.left(blank);
    auto any = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == QLatin1String(n))
                return true;
        return false;
    };
    DeclaredType t;
    if (any({"TEXT", "VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "STRING", "ALPHANUMERIC", "CHARACTER", "VARYING"})) {
        // JET's TEXT without a length is TEXT(255); a SQLite TEXT column
        // created outside the layer is taken the same way.
        t = {adtype::VarWChar, size > 0 ? size : 255};
    } else if (any({"MEMO", "LONGTEXT", "LONGCHAR", "NTEXT", "CLOB", "NOTE"})) {
        t = {adtype::LongVarWChar, 536870910};
    } else if (any({"DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER", "NUMERIC", "DECIMAL"})) {
        t = {adtype::Double, 8};
    } else if (any({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
        t = {adtype::Single, 4};
    } else if (any({"SMALLINT", "SHORT", "INTEGER2", "INT2"})) {
        t = {adtype::SmallInt, 2};
    } else if (any({"BYTE", "TINYINT", "INTEGER1"})) {
        t = {adtype::UnsignedTinyInt, 1};
    } else if (any({"INTEGER", "INT", "LONG", "INTEGER4", "INT4", "COUNTER", "AUTOINCREMENT", "IDENTITY", "AUTONUMERICO",
                    "AUTONUMBER", "MEDIUMINT"})) {
        t = {adtype::Integer, 4};
    } else if (any({"BIGINT", "INT8"})) {
        t = {adtype::BigInt, 8};
    } else if (any({"DATETIME", "DATE", "TIME", "TIMESTAMP", "SMALLDATETIME"})) {
        t = {adtype::Date, 8};
    } else if (any({"YESNO", "BIT", "BOOLEAN", "BOOL", "LOGICAL", "LOGICAL1"})) {
        t = {adtype::Boolean, 2};
    } else if (any({"CURRENCY", "MONEY"})) {
        t = {adtype::Currency, 8};
    } else if (any({"BLOB", "BINARY", "VARBINARY", "LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL"})) {
        t = {adtype::LongVarBinary, 1073741823};
    } else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))) {
        t = {adtype::VarWChar, size > 0 ? size : 255};
    } else if (base.contains(QLatin1String("INT"))) {
        t = {adtype::Integer, 4};
    } else if (base.isEmpty()) {
        t = {adtype::Variant, 0};
    } else {
        t = {adtype::VarWChar, 255};
    }
    return t;
}

qint64 fixedSize(int type)
{
    switch (type) {
    case adtype::SmallInt: return 2;
    case adtype::Integer: return 4;
    case adtype::Single: return 4;
    case adtype::Double: return 8;
    case adtype::Currency: return 8;
    case adtype::Date: return 8;
    case adtype::DBTimeStamp: return 16;
    case adtype::Boolean: return 2;
    case adtype::UnsignedTinyInt: return 1;
    case adtype::BigInt: return 8;
    case adtype::Numeric: return 19;
    default: return 0;
    }
}

bool isNumericType(int type)
{
    switch (type) {
    case adtype::SmallInt:
    case adtype::Integer:
    case adtype::Single:
    case adtype::Double:
    case adtype::Currency:
    case adtype::UnsignedTinyInt:
    case adtype::BigInt:
    case adtype::Numeric:
        return true;
    default:
        return false;
    }
}

bool isTextType(int type)
{
    return type == adtype::VarChar || type == adtype::VarWChar || type == adtype::LongVarChar
        || type == adtype::LongVarWChar;
}

QString quoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

void formatStoredDateUtf8(qint64 civil, char* p)
{
    qint64 days = civil >= 0 ? civil / 86400 : -((-civil + 86399) / 86400);
    qint64 secs = civil - days * 86400;
    int y, m, d;
    civilFromDays(days, &y, &m, &d);
    const int yy = qBound(0, y, 9999);
    auto two = [](char* o, int v) {
        o[0] = char('0' + v / 10);
        o[1] = char('0' + v % 10);
    };
    p[0] = char('0' + yy / 1000);
    p[1] = char('0' + yy / 100 % 10);
    p[2] = char('0' + yy / 10 % 10);
    p[3] = char('0' + yy % 10);
    p[4] = '-';
    two(p + 5, m);
    p[7] = '-';
    two(p + 8, d);
    p[10] = ' ';
    two(p + 11, int(secs / 3600));
    p[13] = ':';
    two(p + 14, int(secs / 60 % 60));
    p[16] = ':';
    two(p + 17, int(secs % 60));
}

QString formatStoredDate(qint64 civil)
{
    qint64 days = civil >= 0 ? civil / 86400 : -((-civil + 86399) / 86400);
    qint64 secs = civil - days * 86400;
    int y, m, d;
    civilFromDays(days, &y, &m, &d);
    QString out(19, u'0');
    QChar* p = out.data();
    const int yy = qBound(0, y, 9999);
    p[0] = QChar(u'0' + yy / 1000);
    p[1] = QChar(u'0' + yy / 100 % 10);
    p[2] = QChar(u'0' + yy / 10 % 10);
    p[3] = QChar(u'0' + yy % 10);
    p[4] = u'-';
    put2(p + 5, m);
    p[7] = u'-';
    put2(p + 8, d);
    p[10] = u' ';
    put2(p + 11, int(secs / 3600));
    p[13] = u':';
    put2(p + 14, int(secs / 60 % 60));
    p[16] = u':';
    put2(p + 17, int(secs % 60));
    return out;
}

QString formatStoredDate(const QDateTime& dt)
{
    return formatStoredDate(dateTimeToCivil(dt));
}

namespace {

// The seconds of a date and time read from a text; false for one the
// calendar does not have.
bool civilOfParts(int y, int mo, int d, int h, int mi, int s, qint64* out)
{
    // The calendar has no year 0 (the year before 1 is 1 BC).
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > mdays[mo - 1])
        return false;
    if (mo == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return false;
    *out = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

// One reader over UTF-16 and over ASCII bytes, so that a loaded column's
// date need not become a QString first.
template <typename C>
bool parseDateChars(const C* t, qsizetype n, qint64* out)
{
    qsizetype i = 0;
    auto num = [&](int maxDigits, int* v) {
        int digits = 0;
        *v = 0;
        while (i < n && digits < maxDigits && t[i] >= u'0' && t[i] <= u'9') {
            *v = *v * 10 + (int(t[i]) - int(u'0'));
            ++i;
            ++digits;
        }
        return digits > 0;
    };
    while (i < n && t[i] == u' ')
        ++i;
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!num(4, &y) || i >= n || (t[i] != u'-' && t[i] != u'/'))
        return false;
    const int sep = int(t[i++]);
    if (!num(2, &mo) || i >= n || int(t[i]) != sep)
        return false;
    ++i;
    if (!num(2, &d))
        return false;
    if (i < n && (t[i] == u' ' || t[i] == u'T')) {
        ++i;
        if (!num(2, &h) || i >= n || t[i] != u':')
            return false;
        ++i;
        if (!num(2, &mi))
            return false;
        if (i < n && t[i] == u':') {
            ++i;
            if (!num(2, &s))
                return false;
            if (i < n && t[i] == u'.') { // fractions of a second are dropped
                ++i;
                while (i < n && QChar(char16_t(t[i])).isDigit())
                    ++i;
            }
        }
    }
    while (i < n && t[i] == u' ')
        ++i;
    return i == n && civilOfParts(y, mo, d, h, mi, s, out);
}

} // namespace

bool parseStoredDate(QStringView t, qint64* out)
{
    return parseDateChars(t.utf16(), t.size(), out);
}

bool parseStoredDateAscii(const char* text, qsizetype bytes, qint64* out)
{
    // The form the layer stores, "yyyy-mm-dd hh:nn:ss", read at once: a
    // report reads one per row of every sheet.
    if (bytes == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
        int v[6];
        static constexpr int at[6] = {0, 5, 8, 11, 14, 17};
        bool digits = true;
        for (int k = 0; k < 6; ++k) {
            const int w = k == 0 ? 4 : 2;
            int x = 0;
            for (int j = at[k]; j < at[k] + w; ++j) {
                const unsigned d = unsigned(text[j]) - unsigned('0');
                digits = digits && d <= 9;
                x = x * 10 + int(d);
            }
            v[k] = x;
        }
        if (digits)
            return civilOfParts(v[0], v[1], v[2], v[3], v[4], v[5], out);
    }
    for (qsizetype i = 0; i < bytes; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return parseStoredDate(QString::fromUtf8(text, bytes), out);
    return parseDateChars(text, bytes, out);
}

namespace {

// The offset from UTC of the local clock in a civil hour, asked of the
// time-zone rules once per hour. An hour the clock skipped (spring forward)
// takes the offset in force before it, so 02:30 becomes 03:30; the rules
// never skip more than a day, so the search stops there. False when no hour
// near it exists on the local clock (a date outside the calendar).
bool offsetOfHour(qint64 hour, qint64* offset)
{
    thread_local QHash<qint64, qint64> offsets;
    if (auto it = offsets.constFind(hour); it != offsets.constEnd()) {
        *offset = it.value();
        return true;
    }
    if (offsets.size() > 100000)
        offsets.clear();
    for (qint64 h = hour; h > hour - 48; --h) {
        const qint64 civil = h * 3600;
        const qint64 days = civil >= 0 ? civil / 86400 : -((-civil + 86399) / 86400);
        int y, m, d;
        civilFromDays(days, &y, &m, &d);
        const QDateTime local(QDate(y, m, d), QTime(int((civil - days * 86400) / 3600), 0, 0));
        if (local.isValid() && dateTimeToCivil(local) == civil) {
            *offset = local.offsetFromUtc();
            offsets.insert(hour, *offset);
            return true;
        }
    }
    return false;
}

} // namespace

QDateTime civilToDateTime(qint64 civil)
{
    // Building a local time from its parts asks the time-zone rules each
    // time (a stat of the zone file per value); the value is made from its
    // UTC instant instead.
    const qint64 hour = civil >= 0 ? civil / 3600 : -((-civil + 3599) / 3600);
    qint64 offset;
    if (!offsetOfHour(hour, &offset))
        return {};
    return QDateTime::fromMSecsSinceEpoch((civil - offset) * 1000, Qt::LocalTime);
}

qint64 dateTimeToCivil(const QDateTime& dt)
{
    // The Julian day avoids splitting the date into its parts (1970-01-01
    // is day 2440588).
    if (!dt.isValid())
        return 0;
    const QTime t = dt.time();
    return (dt.date().toJulianDay() - 2440588) * 86400 + t.msecsSinceStartOfDay() / 1000;
}

bool isNumberVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

namespace {

// Accents dropped (or kept) and case folded: the keys of texts beyond ASCII.
QString sortKey(QStringView s, bool keepAccents)
{
    if (keepAccents)
        return s.toString().toCaseFolded();
    const QString d = s.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar ch : d)
        if (ch.category() != QChar::Mark_NonSpacing)
            out += ch;
    return out.toCaseFolded();
}

// Weight of an ASCII character in the JET text order: controls and the
// blank first, then every punctuation character (in code order), then the
// digits, then the letters with case folded. In plain code order ":" or "_"
// would sit between the digits and the letters.
constexpr std::array<unsigned char, 128> makeAsciiWeights()
{
    std::array<unsigned char, 128> w{};
    unsigned next = 0;
    for (unsigned c = 0; c <= 0x20; ++c)
        w[c] = static_cast<unsigned char>(next++);
    for (unsigned c = 0x21; c < 0x7F; ++c)
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'))
            w[c] = static_cast<unsigned char>(next++);
    w[0x7F] = static_cast<unsigned char>(next++);
    for (unsigned c = '0'; c <= '9'; ++c)
        w[c] = static_cast<unsigned char>(next++);
    for (unsigned c = 'a'; c <= 'z'; ++c) {
        w[c] = static_cast<unsigned char>(next);
        w[c - 32] = static_cast<unsigned char>(next++);
    }
    return w;
}
constexpr std::array<unsigned char, 128> kAsciiWeight = makeAsciiWeights();

// Characters beyond ASCII weigh after every ASCII one, by their code.
inline unsigned weightOf(unsigned u)
{
    return u < 0x80 ? kAsciiWeight[u] : 0x80 + u;
}

int compareWeighted(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = weightOf(a[i].unicode()), y = weightOf(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of the JETTEXT collation the layer's SQL sorts by, which the
// recordset's Find, Sort and Filter share: trailing blanks ignored, ASCII
// by the weights above, and beyond ASCII accents weighing only between
// otherwise equal texts. Written over code units so that the collation
// SQLite calls can walk its UTF-8 bytes without decoding them: the common
// all-ASCII case stays cheap, and `toText` is only asked for when a text
// goes beyond ASCII.
template <typename Unit, typename ToText>
int compareJetUnits(const Unit* a, qsizetype la, const Unit* b, qsizetype lb, ToText toText)
{
    while (la > 0 && a[la - 1] == Unit(' '))
        --la;
    while (lb > 0 && b[lb - 1] == Unit(' '))
        --lb;
    const qsizetype n = std::min(la, lb);
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned x = a[i], y = b[i];
        if (x >= 0x80 || y >= 0x80)
            break;
        if (kAsciiWeight[x] != kAsciiWeight[y])
            return kAsciiWeight[x] < kAsciiWeight[y] ? -1 : 1;
    }
    if (i == n && (i >= la || unsigned(a[i]) < 0x80) && (i >= lb || unsigned(b[i]) < 0x80))
        return la == lb ? 0 : (la < lb ? -1 : 1);
    const QString sa = toText(a, la), sb = toText(b, lb);
    int r = compareWeighted(sortKey(sa, false), sortKey(sb, false));
    if (r == 0)
        r = compareWeighted(sortKey(sa, true), sortKey(sb, true));
    return r;
}

} // namespace

int compareJetText(const QString& a, const QString& b)
{
    return compareJetUnits(a.utf16(), a.size(), b.utf16(), b.size(),
                           [](const auto* p, qsizetype n) { return QString(reinterpret_cast<const QChar*>(p), n); });
}

int compareJetTextUtf8(const char* a, qsizetype na, const char* b, qsizetype nb)
{
    return compareJetUnits(reinterpret_cast<const unsigned char*>(a), na,
                           reinterpret_cast<const unsigned char*>(b), nb,
                           [](const unsigned char* p, qsizetype n) {
                               return QString::fromUtf8(reinterpret_cast<const char*>(p), n);
                           });
}

} // namespace vt::db
