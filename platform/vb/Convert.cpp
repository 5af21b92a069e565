#include "platform/vb/Convert.h"

#include "platform/vb/Locale.h"
#include "platform/vb/VbError.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace vt::vb {
namespace {

// The shortest text that reads back as `value`, in fixed notation, when it
// is also what "%.15G" gives: a magnitude printed without exponent and at
// most 15 significant digits (the nearest 15-digit decimal is then that one,
// as 15-digit decimals lie further apart than doubles). Several times faster
// than the C library, for the values of a sheet's export. 0 when it is not.
int shortestG15(double value, char* out, std::size_t size)
{
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e14))
        return 0;
    const std::to_chars_result r = std::to_chars(out, out + size, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return 0;
    int digits = 0;
    for (const char* p = out; p < r.ptr; ++p)
        if ((*p >= '1' && *p <= '9') || (*p == '0' && digits > 0))
            ++digits;
    return digits <= 15 ? int(r.ptr - out) : 0;
}

QString printfG(double value, int digits)
{
    if (value == 0)
        return QStringLiteral("0");  // also for -0, which the original never shows
    char buf[64];
    if (digits == 15)
        if (const int n = shortestG15(value, buf, sizeof buf))
            return QString::fromLatin1(buf, n);
    std::snprintf(buf, sizeof buf, "%.*G", digits, value);
    return QString::fromLatin1(buf);
}

// Parses text already reduced to ASCII number syntax ("123.5E-3") with the C
// library, which reads "." whatever the process locale is (Qt applications
// keep the C numeric locale).
bool parseCNumber(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        return false;
    if (errno == ERANGE && std::isinf(v))
        Raise(err::Overflow);
    *out = v;
    return true;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digits from `*i` on, appended to `out`; whether there was one.
bool appendDigits(const QString& s, qsizetype* i, std::string* out)
{
    bool any = false;
    while (*i < s.size() && isDigit(s.at(*i))) {
        *out += static_cast<char>(s.at((*i)++).unicode());
        any = true;
    }
    return any;
}

// The radix a "&" prefix names by its letter: &H hexadecimal, &O octal; 0
// for any other.
int radixOf(QChar letter)
{
    const QChar k = letter.toUpper();
    return k == QLatin1Char('H') ? 16 : (k == QLatin1Char('O') ? 8 : 0);
}

int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    const char16_t u = c.toUpper().unicode();
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "&H"/"&O" literals. Decided: up to 4 hex digits are a signed 16-bit
// Integer ("&HFFFF" is -1) and up to 8 a signed 32-bit Long, as the
// original's literals; more raise 6.
bool readRadix(const QString& s, qsizetype i, int radix, qsizetype* consumed, double* out)
{
    quint64 v = 0;
    qsizetype n = 0;
    while (i + n < s.size()) {
        const int d = hexDigit(s.at(i + n));
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
        if (v > 0xFFFFFFFFull)
            Raise(err::Overflow);
        ++n;
    }
    *consumed = n;
    if (v <= 0xFFFF && ((radix == 16 && n <= 4) || (radix == 8 && v <= 0xFFFF && n <= 6)))
        *out = static_cast<qint16>(static_cast<quint16>(v));
    else
        *out = static_cast<qint32>(static_cast<quint32>(v));
    return n > 0;
}

double roundHalfEven(double v)
{
    return std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
}

} // namespace

QString CStr(double value)
{
    QString s = printfG(value, 15);
    const QChar dec = CurrentLocale().decimal;
    if (dec != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), dec);
    return s;
}

QString CStrSingle(float value)
{
    QString s = printfG(static_cast<double>(value), 7);
    const QChar dec = CurrentLocale().decimal;
    if (dec != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), dec);
    return s;
}

QString CStr(bool value) { return value ? CurrentLocale().trueText : CurrentLocale().falseText; }

QString CStr(int value) { return CStr(static_cast<qint64>(value)); }

QString CStr(long value) { return CStr(static_cast<qint64>(value)); }

QString CStr(qint64 value)
{
    // to_chars writes what "%lld" writes, without the format's parsing.
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

QString Str(double value)
{
    QString s = printfG(value, 15);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    if (!s.startsWith(QLatin1Char('-')))
        s.prepend(QLatin1Char(' '));
    return s;
}

double Val(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);
    }
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const int radix = radixOf(s.at(1));
        if (radix != 0) {
            qsizetype n = 0;
            double v = 0;
            return readRadix(s, 2, radix, &n, &v) ? v : 0.0;
        }
        return 0.0;
    }
    std::string num;
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        num += static_cast<char>(s.at(i++).unicode());
    bool digits = appendDigits(s, &i, &num);
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        num += '.';
        ++i;
        digits = appendDigits(s, &i, &num) || digits;
    }
    if (!digits)
        return 0.0;
    if (i < s.size()) {
        const QChar e = s.at(i).toUpper();
        if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
            std::string ex = "e";
            qsizetype j = i + 1;
            if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
                ex += static_cast<char>(s.at(j++).unicode());
            if (appendDigits(s, &j, &ex))
                num += ex;
        }
    }
    double v = 0;
    if (num == "-" || num == "+" || num == "." )
        return 0.0;
    if (!parseCNumber(num, &v))
        return 0.0;
    return v;
}

namespace {

// The body of CDbl; false for "not a number" (13).
bool cdbl(const QString& text, double* out)
{
    const Locale& loc = CurrentLocale();
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    QString s = text.mid(b, e - b);
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    } else if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    } else if (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+'))) {
        negative = s.endsWith(QLatin1Char('-'));
        s.chop(1);
    }
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    if (s.isEmpty())
        return false;
    if (s.size() > 2 && s.at(0) == QLatin1Char('&')) {
        const int radix = radixOf(s.at(1));
        if (radix == 0)
            return false;
        qsizetype n = 0;
        double v = 0;
        if (!readRadix(s, 2, radix, &n, &v) || n != s.size() - 2)
            return false;
        *out = negative ? -v : v;
        return true;
    }
    std::string num = negative ? "-" : "";
    qsizetype i = 0;
    bool digits = false;
    // Decided: group separators are accepted anywhere in the integer part,
    // as the original's conversion accepts them ("1,2,3" is 123).
    while (i < s.size() && (isDigit(s.at(i)) || s.at(i) == loc.grouping)) {
        if (s.at(i) != loc.grouping) {
            num += static_cast<char>(s.at(i).unicode());
            digits = true;
        }
        ++i;
    }
    if (i < s.size() && s.at(i) == loc.decimal) {
        num += '.';
        ++i;
        digits = appendDigits(s, &i, &num) || digits;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s.at(i).toUpper() == QLatin1Char('E') || s.at(i).toUpper() == QLatin1Char('D'))) {
        num += 'e';
        ++i;
        if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
            num += static_cast<char>(s.at(i++).unicode());
        if (!appendDigits(s, &i, &num))
            return false;
    }
    if (i != s.size())
        return false;
    return parseCNumber(num, out);
}

} // namespace

double CDbl(const QString& text)
{
    double v = 0;
    if (!cdbl(text, &v))
        Raise(err::TypeMismatch);
    return v;
}

bool IsNumeric(const QString& text)
{
    double v = 0;
    try {
        return cdbl(text, &v);
    } catch (const VbError&) {
        return false;  // out of range: CDbl would raise 6
    }
}

namespace {

// The value rounded half to even into an integer type; 6 when it does not
// fit (NaN included).
template <typename T>
T roundedInto(double value)
{
    const double r = roundHalfEven(value);
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        Raise(err::Overflow);
    return static_cast<T>(r);
}

} // namespace

qint16 CInt(double value) { return roundedInto<qint16>(value); }

qint32 CLng(double value) { return roundedInto<qint32>(value); }

double Round(double value, int decimals)
{
    if (decimals < 0)
        Raise(err::InvalidCall);
    if (decimals == 0)
        return roundHalfEven(value);
    const double f = std::pow(10.0, decimals);
    const double scaled = value * f;
    if (!std::isfinite(scaled))
        return value;
    return roundHalfEven(scaled) / f;
}

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }
qint32 FixLong(double value) { return roundedInto<qint32>(std::trunc(value)); }

qint32 IntDiv(double a, double b)
{
    const qint32 x = CLng(a);
    const qint32 y = CLng(b);
    if (y == 0)
        Raise(err::DivisionByZero);
    if (x == std::numeric_limits<qint32>::min() && y == -1)
        Raise(err::Overflow);
    return x / y;
}

qint32 Mod(double a, double b)
{
    const qint32 x = CLng(a);
    const qint32 y = CLng(b);
    if (y == 0)
        Raise(err::DivisionByZero);
    if (y == -1)
        return 0;
    return x % y;
}

double Divide(double a, double b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            Raise(err::Overflow);
        Raise(err::DivisionByZero);
    }
    return CheckOverflow(a / b);
}

double CheckOverflow(double value)
{
    if (!std::isfinite(value))
        Raise(err::Overflow);
    return value;
}

qint16 ToInteger(qint64 value)
{
    if (value < -32768 || value > 32767)
        Raise(err::Overflow);
    return static_cast<qint16>(value);
}

qint32 ToLong(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        Raise(err::Overflow);
    return static_cast<qint32>(value);
}

qint16 AddInteger(qint16 a, qint16 b) { return ToInteger(qint64(a) + b); }
qint16 SubInteger(qint16 a, qint16 b) { return ToInteger(qint64(a) - b); }
qint16 MulInteger(qint16 a, qint16 b) { return ToInteger(qint64(a) * b); }
qint32 AddLong(qint32 a, qint32 b) { return ToLong(qint64(a) + b); }
qint32 MulLong(qint32 a, qint32 b) { return ToLong(qint64(a) * b); }

} // namespace vt::vb
