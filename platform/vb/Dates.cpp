#include "platform/vb/Dates.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "platform/vb/VbError.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace vt::vb {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kDay = 86400;

Clock& clockHook()
{
    static Clock c;
    return c;
}

// A serial as whole days (truncated, as the original keeps the sign on the
// whole serial) and the seconds of the day.
void split(double date, qint64* days, qint64* secs)
{
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        Raise(err::Overflow);
    double whole = std::trunc(date);
    qint64 s = std::llround(std::fabs(date - whole) * kDay);
    if (s >= kDay) {
        s -= kDay;
        whole += date < 0 ? -1 : 1;
    }
    *days = static_cast<qint64>(whole);
    *secs = s;
}

double join(qint64 days, qint64 secs)
{
    return days < 0 ? days - double(secs) / kDay : days + double(secs) / kDay;
}

// Seconds on one straight line, for arithmetic on serials of either sign.
qint64 linear(double date)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    return d * kDay + s;
}

double fromLinear(qint64 t)
{
    qint64 d = t / kDay;
    qint64 s = t % kDay;
    if (s < 0) {
        s += kDay;
        --d;
    }
    return join(d, s);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QDate dateOf(double date)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    return kEpoch.addDays(d);
}

int secsOf(double date)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    return static_cast<int>(s);
}

double fromQDate(const QDate& d) { return static_cast<double>(kEpoch.daysTo(d)); }

double withTime(const QDate& d, int secs)
{
    return join(kEpoch.daysTo(d), secs);
}

} // namespace

double ToDate(const QDateTime& dt)
{
    const QDateTime local = dt.toLocalTime();
    return join(kEpoch.daysTo(local.date()), local.time().msecsSinceStartOfDay() / 1000);
}

double ToDate(const QDate& d) { return fromQDate(d); }

QDateTime FromDate(double date)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    return QDateTime(kEpoch.addDays(d), QTime(0, 0).addSecs(static_cast<int>(s)));
}

double DateSerial(int year, int month, int day)
{
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    const qint64 total = qint64(year) * 12 + (month - 1);
    const qint64 y = floorDiv(total, 12);
    const int m = static_cast<int>(total - y * 12) + 1;
    if (y < 100 || y > 9999)
        Raise(err::InvalidCall);
    const QDate d = QDate(static_cast<int>(y), m, 1).addDays(day - 1);
    if (d.year() < 100 || d.year() > 9999)
        Raise(err::InvalidCall);
    return fromQDate(d);
}

double TimeSerial(int hour, int minute, int second)
{
    return (qint64(hour) * 3600 + qint64(minute) * 60 + second) / double(kDay);
}

void SetClock(Clock clock) { clockHook() = std::move(clock); }

QDateTime ClockNow()
{
    const Clock& c = clockHook();
    return c ? c() : QDateTime::currentDateTime();
}

double Now() { return ToDate(ClockNow()); }

double Today() { return fromQDate(ClockNow().date()); }

float Timer()
{
    return static_cast<float>(ClockNow().time().msecsSinceStartOfDay() / 1000.0);
}

int Year(double date) { return dateOf(date).year(); }
int Month(double date) { return dateOf(date).month(); }
int Day(double date) { return dateOf(date).day(); }
int Hour(double date) { return secsOf(date) / 3600; }
int Minute(double date) { return secsOf(date) / 60 % 60; }
int Second(double date) { return secsOf(date) % 60; }

void SplitDate(double date, QDate* day, int* seconds)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    *day = kEpoch.addDays(d);
    *seconds = static_cast<int>(s);
}

int Weekday(double date) { return dateOf(date).dayOfWeek() % 7 + 1; }

// Decided: written without padding, 1 to 54 (a leap year that starts on a
// Saturday ends in week 54).
int WeekOfYear(double date, int firstDayOfWeek)
{
    const QDate d = dateOf(date);
    // Days from the week's first day to 1 January, Sunday = 1 ... Saturday = 7.
    const int jan1 = (QDate(d.year(), 1, 1).dayOfWeek() % 7 + 1 - firstDayOfWeek + 7) % 7;
    return (d.dayOfYear() - 1 + jan1) / 7 + 1;
}

double DateAdd(const QString& interval, double number, double date)
{
    const QString k = interval.toLower();
    const qint64 n = CLng(number);
    const QDate d = dateOf(date);
    const int s = secsOf(date);
    auto months = [&](qint64 m) {
        // No step of more than the calendar's ten thousand years lands in it
        // (and a larger one would not fit the month count).
        if (m < -120000 || m > 120000)
            Raise(err::InvalidCall);
        const QDate r = d.addMonths(static_cast<int>(m));
        if (!r.isValid() || r.year() < 100 || r.year() > 9999)
            Raise(err::InvalidCall);
        return withTime(r, s);
    };
    if (k == QLatin1String("yyyy"))
        return months(n * 12);
    if (k == QLatin1String("q"))
        return months(n * 3);
    if (k == QLatin1String("m"))
        return months(n);
    qint64 step = 0;
    if (k == QLatin1String("d") || k == QLatin1String("y") || k == QLatin1String("w"))
        step = kDay;
    else if (k == QLatin1String("ww"))
        step = 7 * kDay;
    else if (k == QLatin1String("h"))
        step = 3600;
    else if (k == QLatin1String("n"))
        step = 60;
    else if (k == QLatin1String("s"))
        step = 1;
    else
        Raise(err::InvalidCall);
    // As for months: a result outside the years 100 to 9999 is refused.
    const double r = fromLinear(linear(date) + n * step);
    if (r < -657434.0 || r >= 2958466.0)
        Raise(err::InvalidCall);
    return r;
}

qint64 DateDiff(const QString& interval, double d1, double d2)
{
    const QString k = interval.toLower();
    const QDate a = dateOf(d1);
    const QDate b = dateOf(d2);
    if (k == QLatin1String("yyyy"))
        return b.year() - a.year();
    if (k == QLatin1String("q"))
        return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    if (k == QLatin1String("m"))
        return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    if (k == QLatin1String("d") || k == QLatin1String("y"))
        return a.daysTo(b);
    if (k == QLatin1String("w"))
        return a.daysTo(b) / 7;
    if (k == QLatin1String("ww")) {
        const QDate sa = a.addDays(-(a.dayOfWeek() % 7));
        const QDate sb = b.addDays(-(b.dayOfWeek() % 7));
        return sa.daysTo(sb) / 7;
    }
    const qint64 la = linear(d1);
    const qint64 lb = linear(d2);
    if (k == QLatin1String("h"))
        return floorDiv(lb, 3600) - floorDiv(la, 3600);
    if (k == QLatin1String("n"))
        return floorDiv(lb, 60) - floorDiv(la, 60);
    if (k == QLatin1String("s"))
        return lb - la;
    Raise(err::InvalidCall);
}

QString GeneralDate(double date)
{
    qint64 d = 0;
    qint64 s = 0;
    split(date, &d, &s);
    const Locale& loc = CurrentLocale();
    if (d == 0)
        return FormatDate(date, loc.longTime);
    if (s == 0)
        return FormatDate(date, loc.shortDate);
    return FormatDate(date, loc.shortDate) + QLatin1Char(' ') + FormatDate(date, loc.longTime);
}

namespace {

int monthOfWord(const QString& w)
{
    if (w.size() < 3)
        return 0;
    Locale es;
    es.SetNames(QStringLiteral("es"));
    Locale en;
    en.SetNames(QStringLiteral("en"));
    const QStringList* lists[] = {&CurrentLocale().monthNames, &es.monthNames, &en.monthNames};
    for (const QStringList* names : lists) {
        for (int i = 0; i < names->size() && i < 12; ++i) {
            if (names->at(i).startsWith(w, Qt::CaseInsensitive))
                return i + 1;
        }
    }
    // "set" is the Spanish abbreviation some systems use for September.
    if (w.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0)
        return 9;
    return 0;
}

bool isWeekdayWord(const QString& w)
{
    Locale es;
    es.SetNames(QStringLiteral("es"));
    Locale en;
    en.SetNames(QStringLiteral("en"));
    const Locale* locales[] = {&CurrentLocale(), &es, &en};
    for (const Locale* l : locales) {
        for (const QString& n : l->dayNames + l->dayAbbrev) {
            if (n.compare(w, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

int windowYear(const QString& field, int value)
{
    if (field.size() <= 2)
        return value < 30 ? value + 2000 : value + 1900;
    return value;
}

std::optional<QDate> makeDate(int y, int m, int d)
{
    if (y < 100 || y > 9999)
        return std::nullopt;
    QDate r(y, m, d);
    if (!r.isValid())
        return std::nullopt;
    return r;
}

std::optional<QDate> parseDatePart(const QString& text)
{
    static const QRegularExpression sep(QStringLiteral("[\\s/\\-.,]+"));
    QStringList raw = text.split(sep, Qt::SkipEmptyParts);
    QStringList fields;
    int monthName = 0;
    int monthIndex = -1;
    for (const QString& f : raw) {
        bool digits = !f.isEmpty();
        for (QChar c : f)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits) {
            fields << f;
            continue;
        }
        // Month names first: "mar" is March before it is Tuesday.
        const int m = monthOfWord(f);
        if (m == 0 && (f.compare(QLatin1String("de"), Qt::CaseInsensitive) == 0
                       || f.compare(QLatin1String("del"), Qt::CaseInsensitive) == 0 || isWeekdayWord(f)))
            continue;
        if (m == 0 || monthName != 0)
            return std::nullopt;
        monthName = m;
        monthIndex = static_cast<int>(fields.size());
    }
    for (const QString& f : fields) {
        if (f.size() > 4)
            return std::nullopt;
    }
    auto num = [&](int i) { return fields.at(i).toInt(); };  // Qt form: digits only, checked above
    auto isYear = [&](int i) { return fields.at(i).size() >= 3 || num(i) > 31; };
    const int currentYear = ClockNow().date().year();
    const Locale& loc = CurrentLocale();
    if (monthName != 0) {
        if (fields.size() == 2) {
            if (isYear(0) && !isYear(1))
                return makeDate(num(0), monthName, num(1));
            if (monthIndex == 0 && loc.order == DateOrder::YMD && !isYear(0))
                return makeDate(windowYear(fields.at(0), num(0)), monthName, num(1));
            return makeDate(windowYear(fields.at(1), num(1)), monthName, num(0));
        }
        if (fields.size() == 1) {
            if (isYear(0))
                return makeDate(num(0), monthName, 1);
            return makeDate(currentYear, monthName, num(0));
        }
        return std::nullopt;
    }
    if (fields.size() == 3) {
        int y = 0;
        int m = 0;
        int d = 0;
        if (fields.at(0).size() >= 3) {
            y = num(0);
            m = num(1);
            d = num(2);
        } else if (loc.order == DateOrder::MDY) {
            m = num(0);
            d = num(1);
            y = windowYear(fields.at(2), num(2));
        } else if (loc.order == DateOrder::YMD) {
            y = windowYear(fields.at(0), num(0));
            m = num(1);
            d = num(2);
        } else {
            d = num(0);
            m = num(1);
            y = windowYear(fields.at(2), num(2));
        }
        if (auto r = makeDate(y, m, d))
            return r;
        // Decided: as the original's conversion, an impossible day/month in
        // the locale's order is read the other way round.
        return makeDate(y, d, m);
    }
    if (fields.size() == 2) {
        if (isYear(0))
            return makeDate(num(0), num(1), 1);
        if (isYear(1))
            return makeDate(windowYear(fields.at(1), num(1)), num(0), 1);
        int d = num(0);
        int m = num(1);
        if (loc.order != DateOrder::DMY)
            std::swap(d, m);
        if (auto r = makeDate(currentYear, m, d))
            return r;
        return makeDate(currentYear, d, m);
    }
    return std::nullopt;
}

bool parseDate(const QString& text, double* out)
{
    QString s = text.trimmed().toLower();  // Qt form: the whole text is tested, white space of any kind is no part of a date
    if (s.isEmpty())
        return false;
    // A meridiem at the end: "am", "pm", "a.m.", "p. m.", "a", "p".
    static const QRegularExpression ampm(QStringLiteral("\\s*\\b([ap])\\.?\\s?(m\\.?)?$"));
    int meridiem = 0;
    static const QRegularExpression time(QStringLiteral("(^|\\s)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?"));
    const QRegularExpressionMatch tm = time.match(s);
    int secs = -1;
    if (tm.hasMatch()) {
        QString rest = s.mid(tm.capturedEnd());
        const QRegularExpressionMatch am = ampm.match(rest);
        if (am.hasMatch()) {
            meridiem = am.captured(1) == QLatin1String("a") ? 1 : 2;
            rest = rest.left(am.capturedStart());
        }
        if (!rest.trimmed().isEmpty())  // Qt form: structural test of the remainder, not a value
            return false;
        int h = tm.captured(2).toInt();  // Qt form: matched digits
        const int n = tm.captured(3).toInt();  // Qt form: matched digits
        const int sec = tm.captured(4).isEmpty() ? 0 : tm.captured(4).toInt();  // Qt form: matched digits
        if (meridiem != 0) {
            if (h < 1 || h > 12)
                return false;
            h = h % 12 + (meridiem == 2 ? 12 : 0);
        }
        if (h > 23 || n > 59 || sec > 59)
            return false;
        secs = h * 3600 + n * 60 + sec;
        s = s.left(tm.capturedStart());
    }
    const QString datePart = s.trimmed();  // Qt form: structural split of the text
    if (datePart.isEmpty()) {
        if (secs < 0)
            return false;
        *out = secs / double(kDay);
        return true;
    }
    const std::optional<QDate> d = parseDatePart(datePart);
    if (!d)
        return false;
    *out = withTime(*d, secs < 0 ? 0 : secs);
    return true;
}

} // namespace

double CDate(const QString& text)
{
    double v = 0;
    if (!parseDate(text, &v))
        Raise(err::TypeMismatch);
    return v;
}

bool IsDate(const QString& text)
{
    double v = 0;
    return parseDate(text, &v);
}

} // namespace vt::vb
