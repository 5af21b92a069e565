// The functions, collation and LIKE that JET SQL relies on, registered on
// each SQLite connection. Numbers and dates are converted, formatted and
// rounded by the language runtime layer, as the original's engine did.

#include "platform/db/DbTypes.h"
#include "platform/db/JetInternal.h"
#include "platform/db/JetSql.h"
#include "platform/db/JetTokens.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vt::db::jet {

namespace {

// ---- values ----

QString argText(sqlite3_value* v)
{
    // SQLite's own type tag picks the conversion, so the number 12 and the text "12" give the same
    // text here. Null becomes an empty string, which callers can't tell from a stored empty text.
    // Those that must pass Null on test for it before they call this.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return vb::CStr(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return vb::CStr(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

// Returns UTF-8. SQLITE_TRANSIENT makes SQLite take its own copy before the call returns, which is
// needed because the byte array dies with this function.
void resultText(sqlite3_context* c, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Reads exactly `n` digits starting at `from`. A text that ends too early fails inside the loop,
// so callers need no length check for the digits, and `*v` is written only on success.
bool digitsAt(const QString& s, int from, int n, int* v)
{
    int r = 0;
    for (int i = from; i < from + n; ++i) {
        if (i >= s.size() || !s[i].isDigit())
            return false;
        // For "2024" the running value goes 2, 20, 202, 2024. Callers ask for at most four digits,
        // so the int can't overflow.
        r = r * 10 + s[i].digitValue();
    }
    *v = r;
    return true;
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", the stored form.
bool parseStored(const QString& s, double* serial)
{
    int y, mo, d, h = 0, mi = 0, se = 0;
    // Only the two exact lengths go on. This test must stay first, because the separator checks
    // below index into the text directly. As an example, "1900-01-01 06:00:00" is 2 days after
    // 1899-12-30 plus 21600 of 86400 seconds, serial 2.25.
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (!digitsAt(s, 0, 4, &y) || s[4] != u'-' || !digitsAt(s, 5, 2, &mo) || s[7] != u'-'
        || !digitsAt(s, 8, 2, &d))
        return false;
    if (s.size() == 19
        && (s[10] != u' ' || !digitsAt(s, 11, 2, &h) || s[13] != u':' || !digitsAt(s, 14, 2, &mi)
            || s[16] != u':' || !digitsAt(s, 17, 2, &se)))
        return false;
    // Digits in the right places are not yet a date: "2023-02-30" passes the checks above and is
    // refused here.
    if (!QDate::isValid(y, mo, d))
        return false;
    *serial = double(QDate(1899, 12, 30).daysTo(QDate(y, mo, d))) + (h * 3600 + mi * 60 + se) / 86400.0;
    return true;
}

// The inverse of parseStored: splits a serial into a day count and whole seconds, then writes both
// as text. Serial 2.25 is day 2 and 21600 seconds, which is 1900-01-01 at 06:00. The range test is
// written as a negated condition so that a NaN, which fails both comparisons, is refused too.
QString storedForm(double serial)
{
    // A date lies in the years 100 to 9999; date arithmetic that leaves them
    // (Now() - 3E+67) overflows as the runtime's does, instead of reaching
    // a day count no integer holds.
    if (!(serial >= -657434.0 && serial < 2958466.0))
        vb::Raise(vb::err::Overflow);
    // Whole seconds, as the runtime keeps them.
    double days = std::floor(serial);
    double secs = std::round((serial - days) * 86400.0);
    // For -1.25 the day is -1 and the time a quarter of a day, giving 1899-12-29 at 06:00. Taking
    // the floor here would give day -2 and 18:00 instead.
    if (serial < 0) { // negative serials count the time forward from the day
        days = std::ceil(serial);
        secs = std::round((days - serial) * 86400.0);
    }
    // Rounding can reach a full day: 2.999999 leaves 86399.91 seconds, which rounds to 86400.
    // Without the carry the hour would come out as 24; with it the result is day 3 at midnight.
    if (secs >= 86400) {
        days += 1;
        secs -= 86400;
    }
    const QDate d = QDate(1899, 12, 30).addDays(qint64(days));
    // The seconds now lie between 0 and 86399. 3725 splits into 3725 / 3600 = 1 hour, 62 % 60 = 2
    // minutes and 5 seconds.
    const int s = int(secs);
    return isoDateTime(d.year(), d.month(), d.day(), s / 3600, s / 60 % 60, s % 60);
}

// A value as a date serial: the stored text, a number, or a text the runtime
// reads as a date. Throws VbError 13 when it is none of these.
double argDate(sqlite3_value* v)
{
    // A number is taken as a serial as it stands. Its range is not checked here but in storedForm,
    // when a caller turns the result back into text.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const QString s = argText(v);
        double serial;
        // The stored form is tried first: it is cheap to recognise and has one reading, whereas
        // the general conversion at the end has to work out the order of day and month.
        if (parseStored(s, &serial))
            return serial;
        QString iso;
        // A literal that jetDateLiteral accepts counts only when the text has a dash at index 4,
        // so that it starts with a four-character year. The length test must come before `s[4]` is
        // read. Everything else is left to the runtime's own date reading.
        if (jetDateLiteral(s, &iso) && s.size() >= 10 && s[4] == u'-' && parseStored(iso, &serial))
            return serial;
        return vb::CDate(s);
    }
    }
}

// Text goes through the runtime's CDbl, whose error travels up to guarded. A Null would get there
// as an empty text, so callers deal with Null first.
double argNumber(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return vb::CDbl(argText(v));
    }
}

// Used by the functions where one Null argument makes the whole result Null. It has to run before
// argText or argNumber, since those lose the difference between Null and an empty text.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Gives whole values back as integers, so a sum of 5.0 reaches SQLite as 5. The limit lies just
// under 2^53 (about 9.007e15), below which a double holds each whole number exactly; it also keeps
// the cast to qint64 in range. Infinity and NaN fail the first test and stay floating.
void resultNumber(sqlite3_context* c, double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(c, qint64(d));
    else
        sqlite3_result_double(c, d);
}

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// Runs a function body and turns the runtime's errors into SQLite errors.
template <Body F>
void guarded(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    // SQLite calls this from C code, through which a C++ exception must not pass. The body is a
    // template argument rather than stored data, so each function gets a wrapper with the plain
    // signature SQLite wants and the user data pointer stays free for fnConvert.
    try {
        F(c, argc, argv);
    } catch (const vb::VbError& e) {
        QString msg;
        // A failed conversion is marked with kConvertError so that it can be told from the other
        // runtime errors, which get the "jet: " prefix. Changing either prefix changes the text
        // that callers of the connection see.
        if (e.number() == vb::err::TypeMismatch)
            msg = QString::fromLatin1(kConvertError) + QStringLiteral(": ") + e.description();
        else
            msg = QStringLiteral("jet: ") + e.description();
        const QByteArray u = msg.toUtf8();
        sqlite3_result_error(c, u.constData(), int(u.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

// ---- text ----

// & takes a Null operand as "", but two Nulls stay Null.
void fnCat(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL && sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // One operand may still be Null here, and argText turns it into "": Null & "x" gives "x".
    resultText(c, argText(a[0]) + argText(a[1]));
}

void fnCStr(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // A text in the stored date form is shown as the runtime writes dates. This goes by the look
    // of the text, not by the column it came from, so a plain text such as "2024-03-05" is
    // converted as well.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        const QString s = argText(a[0]);
        double serial;
        if (parseStored(s, &serial))
            return resultText(c, vb::GeneralDate(serial));
        return resultText(c, s);
    }
    resultText(c, argText(a[0]));
}

// Positions count from 1. With "ABCDEF", 3 and 2 the cut begins at offset 2 and takes min(2, 4) =
// 2 characters, "CD". A missing length is carried as -1, which is why a negative length given by
// the caller must be refused before that value is used.
void fnMid(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const qint64 start = qint64(vb::CLng(argNumber(a[1])));
    if (start < 1)
        throw vb::VbError(vb::err::InvalidCall);
    const qint64 len = argc > 2 ? qint64(vb::CLng(argNumber(a[2]))) : -1;
    if (argc > 2 && len < 0)
        throw vb::VbError(vb::err::InvalidCall);
    // A stratum or key expression cuts every row of a sheet: a text of
    // ASCII alone is cut on its bytes, which are its characters.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        const auto* p = sqlite3_value_text(a[0]);
        const qint64 bytes = sqlite3_value_bytes(a[0]);
        if (std::all_of(p, p + bytes, [](unsigned char ch) { return ch < 0x80; })) {
            // Both ends are clamped to the text. A start past the end gives `from` = `bytes` and a
            // length of 0, so the result is an empty text and the pointer stays within the buffer.
            const qint64 from = std::min(start - 1, bytes);
            const qint64 n = len < 0 ? bytes - from : std::min(len, bytes - from);
            return sqlite3_result_text(c, reinterpret_cast<const char*>(p) + from, int(n), SQLITE_TRANSIENT);
        }
    }
    const QString s = argText(a[0]);
    // Other texts are cut on UTF-16 units, since a cut on bytes could split a character. Qt's mid
    // stops at the end by itself, so passing the whole size stands for "the rest".
    resultText(c, s.mid(start - 1, len < 0 ? qint64(s.size()) : len));
}

void fnLeft(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const qint32 n = vb::CLng(argNumber(a[1]));
    // Qt's left returns the whole text for a negative count, so without this test a wrong count
    // would go unnoticed. A count beyond the length is fine and gives the whole text.
    if (n < 0)
        throw vb::VbError(vb::err::InvalidCall);
    resultText(c, argText(a[0]).left(n));
}

void fnRight(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const qint32 n = vb::CLng(argNumber(a[1]));
    if (n < 0)
        throw vb::VbError(vb::err::InvalidCall);
    resultText(c, argText(a[0]).right(n));
}

void fnLen(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // The length is in UTF-16 units, not in stored bytes: "é" takes two bytes in UTF-8 and counts
    // as 1. A number is measured by its text, so 123 gives 3.
    sqlite3_result_int64(c, argText(a[0]).size());
}

// Strips the blank character alone; tabs and line breaks stay. The second loop stops at `b`, so a
// text of nothing but blanks ends as an empty range and not as a negative length.
QString trimBlanks(const QString& s, bool left, bool right)
{
    int b = 0, e = int(s.size());
    while (left && b < e && s[b] == u' ')
        ++b;
    while (right && e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// A function of one text giving a text; Null gives Null.
template <QString (*Op)(const QString&)>
void unaryText(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    resultText(c, Op(argText(a[0])));
}

QString opTrim(const QString& s) { return trimBlanks(s, true, true); }
QString opLTrim(const QString& s) { return trimBlanks(s, true, false); }
QString opRTrim(const QString& s) { return trimBlanks(s, false, true); }
QString opUCase(const QString& s) { return s.toUpper(); }
QString opLCase(const QString& s) { return s.toLower(); }

void fnInStr(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    if (argc == 2 && sqlite3_value_type(a[0]) == SQLITE_TEXT && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        // A search over many rows mostly finds nothing: an ASCII text is
        // absent from the UTF-16 text exactly when its bytes are absent from
        // the stored UTF-8 (an ASCII character comes only from its own byte,
        // even beside a byte that is no UTF-8), so that answer needs no
        // conversion. A hit is placed by the conversion below.
        const char* f = reinterpret_cast<const char*>(sqlite3_value_text(a[1]));
        const int nf = sqlite3_value_bytes(a[1]);
        const char* h = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
        const int nh = sqlite3_value_bytes(a[0]);
        if (nf > 0 && std::all_of(f, f + nf, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })
            && !memmem(h, std::size_t(nh), f, std::size_t(nf)))
            return sqlite3_result_int(c, 0);
    }
    // `k` is the index of the text to be searched: 0 in the two-argument form, 1 when a start
    // position comes first.
    int start = 1, k = 0;
    if (argc == 3) {
        start = vb::CLng(argNumber(a[0]));
        k = 1;
        if (start < 1)
            throw vb::VbError(vb::err::InvalidCall);
    }
    const QString s = argText(a[k]);
    const QString f = argText(a[k + 1]);
    // A start beyond the end finds nothing. This also covers an empty text, where the default
    // start of 1 is already greater than the size of 0.
    if (start > s.size())
        return sqlite3_result_int(c, 0);
    // Moves between positions from 1 and Qt's offsets from 0. Searching "abcabc" for "c" from 4
    // looks from offset 3, finds 5 and returns 6; a miss is -1 and so becomes 0.
    sqlite3_result_int64(c, s.indexOf(f, start - 1) + 1);
}

void fnReplace(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    QString s = argText(a[0]);
    const QString f = argText(a[1]);
    // Qt's replace with an empty search text would insert the replacement between the characters,
    // so the text is handed back unchanged.
    if (f.isEmpty())
        return resultText(c, s);
    resultText(c, s.replace(f, argText(a[2])));
}

void fnNz(sqlite3_context* c, int argc, sqlite3_value** a)
{
    // The value is passed through with its type intact, so a number stays a number. Without a
    // second argument a Null becomes an empty text, not 0.
    if (sqlite3_value_type(a[0]) != SQLITE_NULL)
        return sqlite3_result_value(c, a[0]);
    if (argc > 1)
        return sqlite3_result_value(c, a[1]);
    resultText(c, QString());
}

// ---- numbers ----

void fnVal(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // Numbers skip the text parser, which keeps a large integer or a long fraction from losing
    // digits on the way through text.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT)
        return sqlite3_result_value(c, a[0]);
    resultNumber(c, vb::Val(argText(a[0])));
}

// Unlike most functions here, the three conversions CDbl, CInt and CLng treat Null as an error
// instead of passing it on.
void fnCDbl(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        throw vb::VbError(vb::err::InvalidUseOfNull);
    sqlite3_result_double(c, argNumber(a[0]));
}
void fnCInt(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        throw vb::VbError(vb::err::InvalidUseOfNull);
    sqlite3_result_int(c, vb::CInt(argNumber(a[0])));
}
void fnCLng(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        throw vb::VbError(vb::err::InvalidUseOfNull);
    sqlite3_result_int(c, vb::CLng(argNumber(a[0])));
}

// For operations whose whole results should be integers: resultNumber turns an opSgn of 1.0 into
// 1. Use unaryFloat where the result has to stay floating.
template <double (*Op)(double)>
void unaryMath(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    resultNumber(c, Op(argNumber(a[0])));
}

double opInt(double x) { return vb::Int(x); }
double opFix(double x) { return vb::Fix(x); }
double opSgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double opAtn(double x) { return std::atan(x); }
// The exponential exceeds the range of a double from about 709.8 on and gives infinity, so the
// result is put through the overflow check before it goes to SQLite.
double opExp(double x) { return vb::CheckOverflow(std::exp(x)); }
double opSqr(double x)
{
    // The square root of a negative number is NaN, which SQLite stores as Null. The test turns
    // that silent Null into an error.
    if (x < 0)
        throw vb::VbError(vb::err::InvalidCall);
    return std::sqrt(x);
}
double opLog(double x)
{
    // Zero is refused along with the negatives, because its logarithm is minus infinity.
    if (x <= 0)
        throw vb::VbError(vb::err::InvalidCall);
    return std::log(x);
}

// The same with a floating result whatever the argument.
template <double (*Op)(double)>
void unaryFloat(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // Sqr(9) stays 3.0. The type matters to whatever uses the result, since SQLite's own "/" cuts
    // the fraction when both operands are integers.
    sqlite3_result_double(c, Op(argNumber(a[0])));
}

// An integer keeps its type and is not sent through a double, which would lose digits above 2^53.
// A text is read as a number and gives a floating result.
void fnAbs(sqlite3_context* c, int, sqlite3_value** a)
{
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(c);
    case SQLITE_INTEGER:
        return sqlite3_result_int64(c, std::llabs(sqlite3_value_int64(a[0])));
    default:
        sqlite3_result_double(c, std::fabs(argNumber(a[0])));
    }
}

void fnRound(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const int d = argc > 1 ? vb::CLng(argNumber(a[1])) : 0;
    if (d < 0)
        throw vb::VbError(vb::err::InvalidCall);
    const double r = vb::Round(argNumber(a[0]), d);
    // Rounding an integer, or rounding to no decimals, gives an integer. With decimals asked for,
    // the result stays floating even when it happens to be whole: 1.999 to two decimals is 2.0.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER || d == 0)
        resultNumber(c, r);
    else
        sqlite3_result_double(c, r);
}

// JET raises its division error where SQLite's "/" gives Null.
void fnDiv(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const double x = argNumber(a[0]), y = argNumber(a[1]);
    if (y == 0)
        throw vb::VbError(vb::err::DivisionByZero);
    // The quotient is floating even if it comes out whole, 6 / 2 giving 3.0. fnIntDiv is the
    // function for integer division.
    sqlite3_result_double(c, vb::CheckOverflow(x / y));
}
void fnIntDiv(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    sqlite3_result_int(c, vb::IntDiv(argNumber(a[0]), argNumber(a[1])));
}
void fnMod(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    sqlite3_result_int(c, vb::Mod(argNumber(a[0]), argNumber(a[1])));
}
void fnPow(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    const double x = argNumber(a[0]), y = argNumber(a[1]);
    // A negative base with a fractional exponent has no real result, and pow would return NaN,
    // which SQLite turns into Null. With a whole exponent a negative base is fine: -2 to the power
    // 3 is -8.
    if (x < 0 && y != std::floor(y))
        throw vb::VbError(vb::err::InvalidCall);
    sqlite3_result_double(c, vb::CheckOverflow(std::pow(x, y)));
}

// ---- dates ----

template <int (*Part)(double)>
void datePart(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // The runtime's part functions work on a serial, so stored texts, numbers and other date texts
    // first come together in argDate.
    sqlite3_result_int(c, Part(argDate(a[0])));
}

void fnCDate(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // Going through a serial gives one form for whatever was passed: the number 2.25 and the text
    // "1900-01-01 06:00:00" give the same result.
    resultText(c, storedForm(argDate(a[0])));
}

void fnDateValue(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    resultText(c, storedForm(std::floor(argDate(a[0]))));
}

void fnNow(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, storedForm(vb::Now()));
}
void fnToday(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, storedForm(vb::Today()));
}

void fnDateAdd(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    // The arguments are the interval code, the count and the date. A result outside the years that
    // storedForm accepts ends as an overflow error.
    resultText(c, storedForm(vb::DateAdd(argText(a[0]), argNumber(a[1]), argDate(a[2]))));
}

void fnDateDiff(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    sqlite3_result_int64(c, vb::DateDiff(argText(a[0]), argDate(a[1]), argDate(a[2])));
}

void fnIsNull(sqlite3_context* c, int, sqlite3_value** a)
{
    // True is -1 in JET, not 1, and the other tests here keep to that. Null is what is asked
    // about, so it gives an answer and is not passed on.
    sqlite3_result_int(c, sqlite3_value_type(a[0]) == SQLITE_NULL ? -1 : 0);
}

void fnIsNumeric(sqlite3_context* c, int, sqlite3_value** a)
{
    const int t = sqlite3_value_type(a[0]);
    const bool yes = t == SQLITE_INTEGER || t == SQLITE_FLOAT || (t == SQLITE_TEXT && vb::IsNumeric(argText(a[0])));
    sqlite3_result_int(c, yes ? -1 : 0);
}

// A value compared with a number: a text that reads as a number gives
// that number, any other text Null (JET's failed conversion).
void fnNum(sqlite3_context* c, int, sqlite3_value** a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t != SQLITE_TEXT)
        return sqlite3_result_value(c, a[0]);
    const QString s = argText(a[0]);
    // Testing first keeps CDbl from throwing, so one unreadable text in a column doesn't end the
    // whole query. The Null makes the comparison neither true nor false, and a WHERE clause drops
    // the row.
    if (!vb::IsNumeric(s))
        return sqlite3_result_null(c);
    resultNumber(c, vb::CDbl(s));
}

// A text compared with a value bound at run time: as a number when that
// value is one (see fnNum), else the text itself.
void fnNumFor(sqlite3_context* c, int argc, sqlite3_value** a)
{
    const int other = sqlite3_value_type(a[1]);
    // The type of the second value is known only when the statement runs, so the choice is made
    // per call. fnNum reads the first argument alone, so the array can be handed on as it is.
    if (other == SQLITE_INTEGER || other == SQLITE_FLOAT)
        return fnNum(c, argc, a);
    sqlite3_result_value(c, a[0]);
}

void fnIsDate(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT)
        return sqlite3_result_int(c, 0);
    const QString s = argText(a[0]);
    double serial;
    // The "||" binds tighter than "?:", so either reading being a date gives -1.
    sqlite3_result_int(c, parseStored(s, &serial) || vb::IsDate(s) ? -1 : 0);
}

// + where an operand is a text: two texts are joined, a text and a number
// added as numbers, as JET does.
void fnPlus(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    // The type decides, not the content: "2" + "3" gives "23", while "2" + 3 gives 5.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && sqlite3_value_type(a[1]) == SQLITE_TEXT)
        return resultText(c, argText(a[0]) + argText(a[1]));
    resultNumber(c, argNumber(a[0]) + argNumber(a[1]));
}

// + and - where an operand is a date: a date and a number of days give a
// date, two dates their difference in days.
void fnDateCalc(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    // The operator comes first as a text, and the operands follow in `a[1]` and `a[2]`.
    const bool minus = argText(a[0]) == QLatin1String("-");
    double x, y;
    const bool dx = sqlite3_value_type(a[1]) == SQLITE_TEXT && parseStored(argText(a[1]), &x);
    const bool dy = sqlite3_value_type(a[2]) == SQLITE_TEXT && parseStored(argText(a[2]), &y);
    // An operand not in the stored form may still be a date text. One that also reads as a number
    // is taken as a number of days, so "5" added to a date moves it by five days.
    if (!dx)
        x = sqlite3_value_type(a[1]) == SQLITE_TEXT && vb::IsDate(argText(a[1])) && !vb::IsNumeric(argText(a[1]))
            ? vb::CDate(argText(a[1]))
            : argNumber(a[1]);
    if (!dy)
        y = sqlite3_value_type(a[2]) == SQLITE_TEXT && vb::IsDate(argText(a[2])) && !vb::IsNumeric(argText(a[2]))
            ? vb::CDate(argText(a[2]))
            : argNumber(a[2]);
    const double r = minus ? x - y : x + y;
    // 2024-03-05 minus 2024-03-01 gives 4.0. The result is floating because the times count too:
    // 06:00 to 18:00 on one day is 0.5.
    if (minus && dx && dy)
        return sqlite3_result_double(c, r);
    resultText(c, storedForm(r));
}

void fnTime(sqlite3_context* c, int, sqlite3_value**)
{
    const double now = vb::Now();
    // Keeps the fraction of the day alone. On day 0 of the serials the text therefore carries the
    // date 1899-12-30.
    resultText(c, storedForm(now - std::floor(now)));
}

void fnFormat(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    // A missing mask and a Null mask both reach the formatter as an empty one.
    const QString mask = argc > 1 ? argText(a[1]) : QString();
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return resultText(c, vb::Format(argNumber(a[0]), mask));
    const QString s = argText(a[0]);
    double serial;
    // The order of the readings matters. The stored form comes first, then a number, and a looser
    // date text last, so that a text which could be both is formatted as a number. A text that is
    // none of them is returned unchanged, whatever the mask.
    if (parseStored(s, &serial))
        return resultText(c, vb::FormatDate(serial, mask));
    if (vb::IsNumeric(s))
        return resultText(c, vb::Format(vb::CDbl(s), mask));
    if (vb::IsDate(s))
        return resultText(c, vb::FormatDate(vb::CDate(s), mask));
    resultText(c, s);
}

// A column's declared type, read as the conversion below needs it: its kind
// and the size in its parentheses.
struct Declared {
    JetType type = JetType::Other;
    int size = 0;
    // Tells "no usable size" from a size of 0. It stays false without parentheses, or when what
    // they hold is not one integer.
    bool sized = false;
};

Declared readDeclared(const QString& type)
{
    Declared d;
    d.type = jetTypeOf(type);
    const int open = int(type.indexOf(u'('));
    // In "TEXT(50)" the parentheses are at 4 and 7, so the 7 - 4 - 1 = 2 characters from offset 5
    // are read, "50".
    if (open >= 0)
        d.size = type.mid(open + 1, type.indexOf(u')') - open - 1).toInt(&d.sized); // Qt form: a size in a type name
    return d;
}

// The type named by `v`. A writer converts every value it writes, each call
// naming its column's type again, and a connection's tables declare few
// types: each thread keeps those it has read, by their text.
Declared declaredOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return readDeclared(argText(v));
    struct Known {
        QByteArray name;
        Declared declared;
    };
    // One list per thread, so no lock is needed. An entry depends on the text of the type alone,
    // so connections used on the same thread can share it.
    thread_local std::vector<Known> known;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    // SQLite returns a null pointer here when it runs out of memory, and memcmp must not be given
    // one.
    if (!text)
        return readDeclared(QString());
    // The lengths are compared first, which settles most mismatches and keeps memcmp within both
    // buffers. The match is on exact bytes, so another spelling of the same type gets an entry of
    // its own.
    for (const Known& k : known)
        if (k.name.size() == bytes && std::memcmp(k.name.constData(), text, std::size_t(bytes)) == 0)
            return k.declared;
    // Bounds the list, and so the linear search above. Emptying it costs no more than reading the
    // types again.
    if (known.size() >= 64)
        known.clear();
    // Copies the bytes, because SQLite's buffer is not ours to keep after the call. The result is
    // likewise returned by value, since a later call may clear the list or move its entries.
    const QByteArray name(text, bytes);
    known.push_back({name, readDeclared(QString::fromUtf8(name))});
    return known.back().declared;
}

// A value as the declared type of a column (the table rebuild of ALTER
// COLUMN); a value that does not convert is an error.
void fnConvert(sqlite3_context* c, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    const Declared type = declaredOf(a[1]);
    const int vt = sqlite3_value_type(a[0]);
    switch (type.type) {
    case JetType::Double:
    case JetType::Single:
        // An empty text has no numeric reading and would raise a conversion error, so for these
        // types it is stored as Null.
        if (vt == SQLITE_TEXT && argText(a[0]).isEmpty())
            return sqlite3_result_null(c);
        return sqlite3_result_double(c, argNumber(a[0]));
    case JetType::Long:
    case JetType::Counter:
        if (vt == SQLITE_TEXT && argText(a[0]).isEmpty())
            return sqlite3_result_null(c);
        return sqlite3_result_int(c, vb::CLng(argNumber(a[0])));
    case JetType::Integer:
        if (vt == SQLITE_TEXT && argText(a[0]).isEmpty())
            return sqlite3_result_null(c);
        return sqlite3_result_int(c, vb::CInt(argNumber(a[0])));
    case JetType::Byte: {
        const qint32 v = vb::CLng(argNumber(a[0]));
        // The check comes after the conversion to a whole number, and a Byte takes 0 to 255: 255
        // passes, 256 is an error. CLng's wider range would let it through.
        if (v < 0 || v > 255)
            throw vb::VbError(vb::err::TypeMismatch, QStringLiteral("value out of range"));
        return sqlite3_result_int(c, v);
    }
    case JetType::Bool:
        // Whatever is not zero becomes -1, JET's True, so a stored 1 or 0.5 doesn't survive as
        // such.
        return sqlite3_result_int(c, argNumber(a[0]) != 0 ? -1 : 0);
    case JetType::DateTime:
        return resultText(c, storedForm(argDate(a[0])));
    case JetType::Text: {
        const bool ok = type.sized;
        const int size = type.size;
        // A text has at least as many UTF-8 bytes as UTF-16 units, so a byte count within the size
        // proves that it fits without decoding. "Größe" has 7 bytes and 5 characters: for a field
        // of 5 it fails this test and is accepted by the exact count below.
        if (vt == SQLITE_TEXT && (!ok || sqlite3_value_bytes(a[0]) <= size))
            return sqlite3_result_value(c, a[0]); // short enough whatever its letters
        const QString s = argText(a[0]);
        if (ok && s.size() > size) {
            // The user data is set for jet_store alone and is null for jet_convert. The first
            // reports kTooLongError; the second throws a type mismatch, which guarded marks with
            // kConvertError.
            if (sqlite3_user_data(c)) { // writing a row: JET's "field too small"
                const QByteArray m = (QLatin1String(kTooLongError) + QStringLiteral(": %1 characters for a field of %2").arg(s.size()).arg(size)).toUtf8();
                return sqlite3_result_error(c, m.constData(), int(m.size()));
            }
            throw vb::VbError(vb::err::TypeMismatch, QStringLiteral("text longer than the field"));
        }
        return resultText(c, s);
    }
    case JetType::Memo:
        return resultText(c, argText(a[0]));
    case JetType::Other:
        break;
    }
    // A type that jetTypeOf does not place among the others keeps its value and its SQLite type
    // untouched.
    sqlite3_result_value(c, a[0]);
}

// ---- text semantics ----

int jetTextCompare(void*, int n1, const void* v1, int n2, const void* v2)
{
    // SQLite gives each length before its pointer, and the bytes need not end in a zero, so the
    // lengths have to go along. Indexes under JETTEXT are ordered by this result: changing the
    // comparison would make existing ones unreliable.
    return compareJetTextUtf8(static_cast<const char*>(v1), n1, static_cast<const char*>(v2), n2);
}

// Matches `s` from `si` against `p` from `pi`. Both must already be case-folded, as fnLike does,
// since characters are compared exactly. Apart from "%", each pattern element uses up one
// character. With "abc" and "a%c", the "a" matches, "%" tries the rest "c" at offset 1 and fails,
// then at offset 2 and succeeds.
bool likeMatch(const QString& s, int si, const QString& p, int pi, QChar escape)
{
    while (pi < p.size()) {
        const QChar pc = p[pi];
        // The escape is tested before the wildcards, so the character after it stands for itself.
        // A null `escape` means that none was given, and an escape at the very end of the pattern
        // is treated as an ordinary character.
        if (!escape.isNull() && pc == escape && pi + 1 < p.size()) {
            if (si >= s.size() || s[si] != p[pi + 1])
                return false;
            ++si;
            pi += 2;
            continue;
        }
        if (pc == u'%') {
            // A run of "%" means the same as one. Folding it here avoids a nested search for each
            // extra sign.
            while (pi < p.size() && p[pi] == u'%')
                ++pi;
            // A closing "%" takes whatever is left, so no search is needed.
            if (pi == p.size())
                return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi, escape))
                    return true;
            return false;
        }
        // From here on an element needs a character to consume. This also protects the reads of
        // `s[si]` below.
        if (si >= s.size())
            return false;
        if (pc == u'[') {
            // [abc], [a-z], [!abc]: one character in (or not in) the list.
            // A "]" right after "[" or "[!" belongs to the list; a "[" that
            // is never closed stands for itself.
            int k = pi + 1;
            const bool negate = k < p.size() && p[k] == u'!';
            if (negate)
                ++k;
            const int first = k;
            // Looks for the closing "]", skipping one in first place. In "[]a]" the list is
            // therefore "]" and "a". If `k` runs to the end there is no closing bracket, and the
            // "[" falls through to the plain comparison.
            while (k < p.size() && (p[k] != u']' || k == first))
                ++k;
            if (k < p.size()) {
                bool in = false;
                for (int j = first; j < k; ++j) {
                    // A range needs a character on both sides of the dash within the list. In
                    // "[a-c]" the test holds and "b" matches; in "[a-]" it fails, and the dash is
                    // a member like "a".
                    if (j + 2 < k && p[j + 1] == u'-') {
                        in = in || (s[si] >= p[j] && s[si] <= p[j + 2]);
                        j += 2;
                    } else {
                        in = in || s[si] == p[j];
                    }
                }
                // Rejects a character missing from a plain list as well as one found in a negated
                // list.
                if (in == negate)
                    return false;
                ++si;
                pi = k + 1;
                continue;
            }
        }
        if (pc != u'_' && pc != s[si])
            return false;
        ++si;
        ++pi;
    }
    // The pattern must cover the whole value: "ab" doesn't match "abc" unless a "%" takes the
    // rest.
    return si == s.size();
}

void fnLike(sqlite3_context* c, int argc, sqlite3_value** a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(c);
    // SQLite calls the function behind `value LIKE pattern` with the pattern first. Folding both
    // sides makes the match ignore case beyond ASCII too.
    const QString pattern = argText(a[0]).toCaseFolded();
    const QString value = argText(a[1]).toCaseFolded();
    QChar escape;
    if (argc > 2) {
        const QString e = argText(a[2]);
        if (e.size() != 1) {
            sqlite3_result_error(c, "ESCAPE expression must be a single character", -1);
            return;
        }
        // Folded like the pattern, in which it has to be found: an escape of "X" appears there as
        // "x".
        escape = e[0].toCaseFolded();
    }
    sqlite3_result_int(c, likeMatch(value, 0, pattern, 0, escape) ? 1 : 0);
}

struct Fn {
    const char* name;
    // The exact number of arguments. SQLite picks a function by name and count, so a function with
    // an optional argument has two rows in the table.
    int args;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
    // Permits SQLite to reuse a result for the same arguments. It must be false for the functions
    // that read the clock.
    bool deterministic;
};

} // namespace

bool toStoredDate(const QVariant& v, QString* stored)
{
    // Cleared first, so a null value gives true with an empty text. False is kept for a value that
    // can't be converted, and callers need the return value to tell the two apart.
    stored->clear();
    if (v.isNull() || !v.isValid())
        return true;
    try {
        switch (v.typeId()) {
        case QMetaType::QDate:
            *stored = storedForm(vb::ToDate(v.toDate()));
            return true;
        case QMetaType::QDateTime:
            *stored = storedForm(vb::ToDate(v.toDateTime()));
            return true;
        case QMetaType::QTime: {
            // A time without a date is put on day 0 of the serials, the same day that fnTime
            // yields.
            const QTime t = v.toTime();
            *stored = isoDateTime(1899, 12, 30, t.hour(), t.minute(), t.second());
            return true;
        }
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            *stored = storedForm(v.toDouble()); // Qt form: the variant holds a number already
            return true;
        default: {
            const QString s = v.toString();
            double serial;
            // A text already in the stored form is still written anew through storedForm, so that
            // the short and the long form of a date end up alike.
            if (parseStored(s, &serial)) {
                *stored = storedForm(serial);
                return true;
            }
            *stored = storedForm(vb::CDate(s));
            return true;
        }
        }
    } catch (const vb::VbError&) {
        // Values beyond the range and unreadable texts end here. The output is emptied so that
        // nothing half-made is left with the caller.
        stored->clear();
        return false;
    }
}

// Functions, collation and settings belong to one connection, so this has to run on each one
// before statements that use them are prepared.
void installFunctions(sqlite3* db)
{
    // A "name" that is no column must stay an error, not become a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, jetTextCompare);
    // The Bloom filters of SQLite's joins hash the bytes of a key, so that
    // codes equal under JETTEXT but for trailing blanks would miss each
    // other and rows of an inner join be lost. Off for this connection.
    constexpr int kBloomFilter = 0x00080000, kBloomPulldown = 0x00100000; // SQLite's optimisation bits
    // The mask names the optimisations to turn off. The bits are SQLite internals and not part of
    // its stable interface, so check them when the library is upgraded.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter | kBloomPulldown);

    // Several names share one body, such as "left" and "jleft". The "like" rows replace SQLite's
    // own function, and with it what the LIKE operator does on this connection.
    static const Fn fns[] = {
        {"jcat", 2, guarded<fnCat>, true},
        {"cstr", 1, guarded<fnCStr>, true},
        {"mid", 2, guarded<fnMid>, true},
        {"mid", 3, guarded<fnMid>, true},
        {"jleft", 2, guarded<fnLeft>, true},
        {"left", 2, guarded<fnLeft>, true},
        {"jright", 2, guarded<fnRight>, true},
        {"right", 2, guarded<fnRight>, true},
        {"jlen", 1, guarded<fnLen>, true},
        {"len", 1, guarded<fnLen>, true},
        {"jtrim", 1, guarded<unaryText<opTrim>>, true},
        {"jltrim", 1, guarded<unaryText<opLTrim>>, true},
        {"jrtrim", 1, guarded<unaryText<opRTrim>>, true},
        {"ucase", 1, guarded<unaryText<opUCase>>, true},
        {"lcase", 1, guarded<unaryText<opLCase>>, true},
        {"jinstr", 2, guarded<fnInStr>, true},
        {"jinstr", 3, guarded<fnInStr>, true},
        {"jreplace", 3, guarded<fnReplace>, true},
        {"nz", 1, guarded<fnNz>, true},
        {"nz", 2, guarded<fnNz>, true},
        {"val", 1, guarded<fnVal>, true},
        {"cdbl", 1, guarded<fnCDbl>, true},
        {"cint", 1, guarded<fnCInt>, true},
        {"clng", 1, guarded<fnCLng>, true},
        {"jint", 1, guarded<unaryMath<opInt>>, true},
        {"int", 1, guarded<unaryMath<opInt>>, true},
        {"fix", 1, guarded<unaryMath<opFix>>, true},
        {"jround", 1, guarded<fnRound>, true},
        {"jround", 2, guarded<fnRound>, true},
        {"sqr", 1, guarded<unaryFloat<opSqr>>, true},
        {"jlog", 1, guarded<unaryFloat<opLog>>, true},
        {"jexp", 1, guarded<unaryFloat<opExp>>, true},
        {"jabs", 1, guarded<fnAbs>, true},
        {"sgn", 1, guarded<unaryMath<opSgn>>, true},
        {"atn", 1, guarded<unaryFloat<opAtn>>, true},
        {"jdiv", 2, guarded<fnDiv>, true},
        {"jidiv", 2, guarded<fnIntDiv>, true},
        {"jmod", 2, guarded<fnMod>, true},
        {"jpow", 2, guarded<fnPow>, true},
        {"year", 1, guarded<datePart<vb::Year>>, true},
        {"month", 1, guarded<datePart<vb::Month>>, true},
        {"day", 1, guarded<datePart<vb::Day>>, true},
        {"hour", 1, guarded<datePart<vb::Hour>>, true},
        {"minute", 1, guarded<datePart<vb::Minute>>, true},
        {"second", 1, guarded<datePart<vb::Second>>, true},
        {"weekday", 1, guarded<datePart<vb::Weekday>>, true},
        {"jetcdate", 1, guarded<fnCDate>, true},
        {"cdate", 1, guarded<fnCDate>, true},
        {"datevalue", 1, guarded<fnDateValue>, true},
        {"jnow", 0, guarded<fnNow>, false},
        {"now", 0, guarded<fnNow>, false},
        {"jdate", 0, guarded<fnToday>, false},
        {"jtime", 0, guarded<fnTime>, false},
        {"dateadd", 3, guarded<fnDateAdd>, true},
        {"jdatecalc", 3, guarded<fnDateCalc>, true},
        {"jplus", 2, guarded<fnPlus>, true},
        {"datediff", 3, guarded<fnDateDiff>, true},
        {"jisnull", 1, guarded<fnIsNull>, true},
        {"isnumeric", 1, guarded<fnIsNumeric>, true},
        {"jnum", 1, guarded<fnNum>, true},
        {"jnumfor", 2, guarded<fnNumFor>, true},
        {"isdate", 1, guarded<fnIsDate>, true},
        {"jformat", 1, guarded<fnFormat>, true},
        {"jformat", 2, guarded<fnFormat>, true},
        {"jet_convert", 2, guarded<fnConvert>, true},
        {"like", 2, guarded<fnLike>, true},
        {"like", 3, guarded<fnLike>, true},
    };
    // The user data is passed as null here, which is how fnConvert knows that it runs as
    // jet_convert.
    for (const Fn& f : fns)
        sqlite3_create_function_v2(db, f.name, f.args,
                                   SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), nullptr,
                                   f.body, nullptr, nullptr, nullptr);
    // The same conversion for values written into a row.
    static int storing = 1;
    // Only the address of `storing` matters, as a non-null mark for fnConvert. It is static
    // because SQLite keeps the pointer for as long as the function is registered.
    sqlite3_create_function_v2(db, "jet_store", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &storing,
                               guarded<fnConvert>, nullptr, nullptr, nullptr);
}

} // namespace vt::db::jet
