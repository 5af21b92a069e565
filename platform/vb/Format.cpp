#include "platform/vb/Format.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Locale.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vt::vb {
namespace {

// ---- numbers -------------------------------------------------------------

enum class Kind { Literal, Zero, Hash, Point, Percent, Exponent };

struct Token {
    Kind kind;
    QString text;       // literal text, or "E"/"e" for the exponent
    bool plus = false;  // exponent sign always written
    int part = 0;       // 0 integer, 1 decimals, 2 exponent
};

struct NumberMask {
    std::vector<Token> tokens;
    bool grouping = false;
    bool percent = false;
    bool exponent = false;
    int intCount = 0;
    int intMin = 0;
    int decCount = 0;
    int decMin = 0;
    int expMin = 0;
    // Digit places and at most one point, nothing else: the text is the
    // sign, the integer digits and the decimals, built directly.
    bool plain = false;
    bool point = false;
};

NumberMask parseNumberMask(const QString& m)
{
    NumberMask r;
    int part = 0;
    bool seenDigit = false;
    int firstZeroInt = -1;
    auto literal = [&](const QString& t) {
        if (!r.tokens.empty() && r.tokens.back().kind == Kind::Literal)
            r.tokens.back().text += t;
        else
            r.tokens.push_back({Kind::Literal, t, false, part});
    };
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = m.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? m.size() : end;
            literal(m.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < m.size())
                literal(QString(m.at(++i)));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            r.tokens.push_back({zero ? Kind::Zero : Kind::Hash, QString(), false, part});
            seenDigit = true;
            if (part == 0) {
                if (zero && firstZeroInt < 0)
                    firstZeroInt = r.intCount;
                ++r.intCount;
            } else if (part == 1) {
                ++r.decCount;
                if (zero)
                    r.decMin = r.decCount;
            } else if (zero) {
                ++r.expMin;
            }
        } else if (c == QLatin1Char('.') && part == 0) {
            r.tokens.push_back({Kind::Point, QString(), false, part});
            part = 1;
        } else if (c == QLatin1Char(',') && part == 0 && seenDigit) {
            r.grouping = true;
        } else if (c == QLatin1Char('%')) {
            r.percent = true;
            r.tokens.push_back({Kind::Percent, QString(), false, part});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && part < 2 && i + 1 < m.size()
                   && (m.at(i + 1) == QLatin1Char('-') || m.at(i + 1) == QLatin1Char('+'))) {
            r.exponent = true;
            r.tokens.push_back({Kind::Exponent, QString(c), m.at(i + 1) == QLatin1Char('+'), part});
            part = 2;
            ++i;
        } else {
            literal(QString(c));
        }
    }
    r.intMin = firstZeroInt < 0 ? 0 : r.intCount - firstZeroInt;
    r.plain = !r.grouping && !r.percent && !r.exponent;
    for (const Token& t : r.tokens) {
        r.plain = r.plain && (t.kind == Kind::Zero || t.kind == Kind::Hash || t.kind == Kind::Point);
        r.point = r.point || t.kind == Kind::Point;
    }
    return r;
}

// A non-negative number as decimal digits: value = 0.digits x 10^point.
struct Decimal {
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double a, int significant)
{
    Decimal d;
    if (a == 0) {
        d.digits = "0";
        d.point = 1;
        return d;
    }
    // Rounded from the 15-significant-digit decimal form (7 for a Single),
    // as the original's conversion keeps before it formats. Decided: 1.005
    // with "0.00" gives "1.01", though its binary value lies below the half.
    // to_chars gives the C library's "%.*e" text, several times faster.
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, significant - 1);
    const char* const begin = buf;
    const char* end = r.ec == std::errc() ? r.ptr : begin;
    const char* e = std::find(begin, end, 'e');
    // "d.ddde+xx": the digits without the point, then the exponent.
    d.digits.assign(begin, begin + 1);
    if (e - begin > 2)
        d.digits.append(begin + 2, e);
    // The text is not terminated: the exponent is read within its bounds.
    int exponent = 0;
    if (e < end) {
        const char* x = e + 1;
        if (x < end && *x == '+')
            ++x;
        std::from_chars(x, end, exponent);
    }
    d.point = exponent + 1;
    return d;
}

// Rounds half away from zero to `decimals` places.
void roundDecimal(Decimal* d, int decimals)
{
    const int cut = d->point + decimals;
    if (cut >= static_cast<int>(d->digits.size()))
        return;
    if (cut < 0) {
        d->digits.clear();
        return;
    }
    const bool up = d->digits[cut] >= '5';
    d->digits.resize(cut);
    if (!up)
        return;
    int i = cut - 1;
    while (i >= 0 && d->digits[i] == '9') {
        d->digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++d->digits[i];
    } else {
        d->digits.insert(d->digits.begin(), '1');
        ++d->point;
    }
}

char digitAt(const Decimal& d, int index)
{
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[index];
}

// A plain mask's text: what the token walk below writes for such a mask
// (every integer digit, then the point and the decimals kept), in one
// allocation.
QString plainSection(const Decimal& d, bool negative, const NumberMask& m, QChar decimal)
{
    int first = 0;
    while (first < d.point && digitAt(d, first) == '0')
        ++first;
    const int intLen = std::max(0, d.point - first);
    const int pad = std::max(0, m.intMin - intLen);
    int decLen = m.decCount;
    while (decLen > m.decMin && digitAt(d, d.point + decLen - 1) == '0')
        --decLen;
    const qsizetype size = (negative ? 1 : 0) + pad + intLen + (m.point ? 1 + decLen : 0);
    QString out(size, Qt::Uninitialized);
    QChar* p = out.data();
    if (negative)
        *p++ = QLatin1Char('-');
    for (int i = 0; i < pad; ++i)
        *p++ = QLatin1Char('0');
    for (int i = 0; i < intLen; ++i)
        *p++ = QLatin1Char(digitAt(d, first + i));
    if (m.point) {
        *p++ = decimal;
        for (int j = 0; j < decLen; ++j)
            *p++ = QLatin1Char(digitAt(d, d.point + j));
    }
    return out;
}

QString formatSection(double a, bool negative, const NumberMask& m, int significant)
{
    const Locale& loc = CurrentLocale();
    Decimal d = toDecimal(a, significant);
    int exp10 = 0;
    if (m.exponent && a != 0) {
        const int lead = m.intCount > 0 ? m.intCount : 1;
        exp10 = d.point - lead;
        d.point = lead;
        roundDecimal(&d, m.decCount);
        if (d.point > lead) {  // rounding carried into a new digit
            d.point = lead;
            ++exp10;
        }
    } else {
        roundDecimal(&d, m.decCount);
    }
    if (m.plain)
        return plainSection(d, negative, m, loc.decimal);

    // The digits are ASCII: built as bytes, widened once into the result.
    std::string intDigits;
    for (int i = 0; i < d.point; ++i)
        intDigits += digitAt(d, i);
    std::size_t lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == '0')
        ++lead;
    intDigits.erase(0, lead);
    if (static_cast<int>(intDigits.size()) < m.intMin)
        intDigits.insert(0, std::size_t(m.intMin) - intDigits.size(), '0');

    std::string decDigits;
    for (int j = 0; j < m.decCount; ++j)
        decDigits += digitAt(d, d.point + j);
    while (static_cast<int>(decDigits.size()) > m.decMin && decDigits.back() == '0')
        decDigits.pop_back();

    // The integer digits as written: grouped with the locale's separator.
    QString intText;
    if (m.grouping && intDigits.size() > 3) {
        const std::size_t n = intDigits.size();
        intText.reserve(qsizetype(n + n / 3));
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                intText += loc.grouping;
            intText += QLatin1Char(intDigits[i]);
        }
    } else {
        intText = QString::fromLatin1(intDigits.data(), qsizetype(intDigits.size()));
    }

    std::string expDigits;
    if (m.exponent) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", std::abs(exp10));
        expDigits = buf;
        if (static_cast<int>(expDigits.size()) < std::max(1, m.expMin))
            expDigits.insert(0, std::size_t(std::max(1, m.expMin)) - expDigits.size(), '0');
    }

    QString out;
    out.reserve(intText.size() + qsizetype(decDigits.size() + expDigits.size()) + 8);
    int intSeen = 0;
    int decSeen = 0;
    bool expWritten = false;
    bool intWritten = false;
    const qsizetype excess = intText.size() - m.intCount;
    for (const Token& t : m.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Percent:
            out += QLatin1Char('%');
            break;
        case Kind::Point:
            if (m.intCount == 0)
                out += intText;
            out += loc.decimal;
            break;
        case Kind::Exponent:
            out += t.text;
            if (exp10 < 0)
                out += QLatin1Char('-');
            else if (t.plus)
                out += QLatin1Char('+');
            break;
        case Kind::Zero:
        case Kind::Hash:
            if (t.part == 0) {
                if (m.grouping) {
                    if (!intWritten)
                        out += intText;
                    intWritten = true;
                } else {
                    if (intSeen == 0 && excess > 0)
                        out += QStringView(intText).left(excess);
                    const qsizetype p = excess + intSeen;
                    if (p >= 0)
                        out += intText.at(p);
                }
                ++intSeen;
            } else if (t.part == 1) {
                if (decSeen < static_cast<int>(decDigits.size()))
                    out += QLatin1Char(decDigits[std::size_t(decSeen)]);
                ++decSeen;
            } else if (!expWritten) {
                out += QLatin1String(expDigits.data(), qsizetype(expDigits.size()));
                expWritten = true;
            }
            break;
        }
    }
    if (m.intCount == 0 && m.decCount == 0 && !m.exponent && m.tokens.end()
        == std::find_if(m.tokens.begin(), m.tokens.end(), [](const Token& t) { return t.kind == Kind::Point; }))
        out += intText;  // a mask of literals only still shows the number
    // Decided: the sign is the value's, not the rounded text's, so -0.001
    // with "0.00" gives "-0.00" as in the original.
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

QStringList sections(const QString& mask)
{
    QStringList r;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            cur += c;
            cur += mask.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            r << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    r << cur;
    return r;
}

} // namespace

namespace {

// A mask's sections parsed once: a column's format is applied to every
// value of the column, and parsing it costs more than formatting a number.
struct ParsedMask {
    QString text;
    NumberMask positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};

const ParsedMask& parsedMask(const QString& mask)
{
    // The few masks in use at a time (a sheet's columns); the oldest is
    // replaced beyond that.
    constexpr std::size_t kKept = 16;
    thread_local std::vector<ParsedMask> kept;
    thread_local std::size_t next = 0;
    if (kept.empty())
        kept.reserve(kKept);
    for (const ParsedMask& p : kept)
        if (p.text == mask)
            return p;
    ParsedMask p;
    p.text = mask;
    const QStringList s = sections(mask);
    p.positive = parseNumberMask(s.at(0));
    p.hasNegative = s.size() >= 2 && !s.at(1).isEmpty();
    if (p.hasNegative)
        p.negative = parseNumberMask(s.at(1));
    p.hasZero = s.size() >= 3 && !s.at(2).isEmpty();
    if (p.hasZero)
        p.zero = parseNumberMask(s.at(2));
    if (kept.size() < kKept) {
        kept.push_back(std::move(p));
        return kept.back();
    }
    ParsedMask& slot = kept[next];
    next = (next + 1) % kKept;
    slot = std::move(p);
    return slot;
}

QString formatNumber(double value, const QString& mask, int significant)
{
    if (!std::isfinite(value))
        Raise(err::Overflow);  // the original's numbers are always finite
    if (mask.isEmpty())
        return significant == 7 ? CStrSingle(static_cast<float>(value)) : CStr(value);
    const ParsedMask& p = parsedMask(mask);
    // A percentage of a number near the top of the range overflows, as in
    // the original's runtime.
    auto scaled = [](double v, const NumberMask& m) { return CheckOverflow(m.percent ? v * 100 : v); };
    if (value < 0 && p.hasNegative)
        return formatSection(std::fabs(scaled(value, p.negative)), false, p.negative, significant);
    if (value == 0 && p.hasZero)
        return formatSection(0, false, p.zero, significant);
    const double v = scaled(value, p.positive);
    return formatSection(std::fabs(v), v < 0, p.positive, significant);
}

} // namespace

QString Format(double value, const QString& mask) { return formatNumber(value, mask, 15); }

QString FormatSingle(float value, const QString& mask) { return formatNumber(value, mask, 7); }

// ---- dates ---------------------------------------------------------------

namespace {

int runOf(const QString& m, qsizetype i, QChar lower)
{
    int n = 0;
    while (i + n < m.size() && m.at(i + n).toLower() == lower)
        ++n;
    return n;
}

// The digits of a date's field appended straight to the text, at least
// `least` of them (zeros before): reports write a date on every row, and a
// string per field cost more than the rest of the date.
void appendNumber(QString& out, int v, int least = 1)
{
    char buf[16];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    const int n = int(r.ptr - buf);
    for (int i = n; i < least; ++i)
        out += QLatin1Char('0');
    out += QLatin1String(buf, n);
}

bool hasMeridiem(const QString& mask)
{
    // Asked of every date written: no lower-case copy of the mask is made,
    // and a mask without an "a" is not searched three times.
    if (!mask.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        return false;
    return mask.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || mask.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || mask.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
}

} // namespace

QString FormatDate(double date, const QString& mask)
{
    if (mask.isEmpty())
        return GeneralDate(date);
    const Locale& loc = CurrentLocale();
    // The serial's own fields, as Year() and Hour() read them: making a
    // local date and time for them asks the time zone, which costs a file
    // check on every value.
    QDate d;
    int secs = 0;
    SplitDate(date, &d, &secs);
    const QTime t(secs / 3600, secs / 60 % 60, secs % 60);
    const bool twelve = hasMeridiem(mask);
    auto hour = [&]() {
        if (!twelve)
            return t.hour();
        const int h = t.hour() % 12;
        return h == 0 ? 12 : h;
    };
    QString out;
    out.reserve(mask.size() + 8);
    bool afterHour = false;  // an m right after an hour token is minutes
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        const QChar l = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = mask.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                out += mask.at(i + 1);
            i += 2;
            continue;
        }
        if (l == QLatin1Char('d')) {
            const int n = std::min(runOf(mask, i, l), 6);
            switch (n) {
            case 1: appendNumber(out, d.day()); break;
            case 2: appendNumber(out, d.day(), 2); break;
            case 3: out += loc.dayAbbrev.value(d.dayOfWeek() % 7); break;
            case 4: out += loc.dayNames.value(d.dayOfWeek() % 7); break;
            case 5: out += FormatDate(std::trunc(date), loc.shortDate); break;
            default: out += FormatDate(std::trunc(date), loc.longDate); break;
            }
            i += n;
            afterHour = false;
        } else if (l == QLatin1Char('w')) {
            const int n = std::min(runOf(mask, i, l), 2);
            appendNumber(out, n == 1 ? Weekday(date) : WeekOfYear(date));
            i += n;
            afterHour = false;
        } else if (l == QLatin1Char('m')) {
            const int n = std::min(runOf(mask, i, l), 4);
            if (n <= 2 && afterHour)
                appendNumber(out, t.minute(), n);
            else if (n == 1)
                appendNumber(out, d.month());
            else if (n == 2)
                appendNumber(out, d.month(), 2);
            else if (n == 3)
                out += loc.monthAbbrev.value(d.month() - 1);
            else
                out += loc.monthNames.value(d.month() - 1);
            i += n;
            afterHour = false;
        } else if (l == QLatin1Char('q')) {
            appendNumber(out, (d.month() - 1) / 3 + 1);
            ++i;
            afterHour = false;
        } else if (l == QLatin1Char('y')) {
            const int n = runOf(mask, i, l);
            if (n >= 4) {
                appendNumber(out, d.year());
                i += 4;
            } else if (n >= 2) {
                appendNumber(out, d.year() % 100, 2);
                i += 2;
            } else {
                appendNumber(out, d.dayOfYear());
                i += 1;
            }
            afterHour = false;
        } else if (l == QLatin1Char('h')) {
            const int n = std::min(runOf(mask, i, l), 2);
            appendNumber(out, hour(), n);
            i += n;
            afterHour = true;
        } else if (l == QLatin1Char('n')) {
            const int n = std::min(runOf(mask, i, l), 2);
            appendNumber(out, t.minute(), n);
            i += n;
            afterHour = false;
        } else if (l == QLatin1Char('s')) {
            const int n = std::min(runOf(mask, i, l), 2);
            appendNumber(out, t.second(), n);
            i += n;
            afterHour = false;
        } else if (l == QLatin1Char('t') && runOf(mask, i, l) >= 5) {
            out += FormatDate(date, loc.longTime);
            i += 5;
            afterHour = false;
        } else if (l == QLatin1Char('c')) {
            out += GeneralDate(date);
            ++i;
            afterHour = false;
        } else if (l == QLatin1Char('a') && mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool pm = t.hour() >= 12;
            const QString s = mask.mid(i, 5);
            out += pm ? s.mid(3, 2) : s.left(2);
            i += 5;
        } else if (l == QLatin1Char('a') && mask.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() >= 12 ? mask.at(i + 2) : mask.at(i);
            i += 3;
        } else if (l == QLatin1Char('a') && mask.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() >= 12 ? loc.pmText : loc.amText;
            i += 4;
        } else if (c == QLatin1Char('/')) {
            out += loc.dateSeparator;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += loc.timeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace vt::vb
