#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// Dates as the original's language keeps them: a Double counting days since
// 1899-12-30 (local time), the time of day as the fraction; date 0 is the
// empty date. Whole seconds only: the clock is read in whole seconds so that
// stored times compare equal and join windows do not drift.
namespace vt::vb {

// The date serial of a local date and time (milliseconds are dropped).
double ToDate(const QDateTime& dt);
double ToDate(const QDate& d);
// The local date and time of a serial, rounded to the nearest second.
QDateTime FromDate(double date);

// DateSerial and TimeSerial carry out-of-range parts over as the original
// does: month 13 is January of the next year, day 0 the last day of the
// month before. Raise 5 outside years 100..9999.
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);

// The present moment in whole seconds, today at midnight, and the seconds
// since midnight (with their fraction, as a Single).
double Now();
double Today();
float Timer();

// Tests replace the clock; an empty function restores the system clock.
using Clock = std::function<QDateTime()>;
void SetClock(Clock clock);
QDateTime ClockNow();

int Year(double date);
int Month(double date);
int Day(double date);
int Hour(double date);
int Minute(double date);
int Second(double date);
// The day and the seconds into it that Year() to Second() read, found once
// for a writer that wants them all.
void SplitDate(double date, QDate* day, int* seconds);
// Sunday = 1 ... Saturday = 7.
int Weekday(double date);
// Week of the year: weeks start on firstDayOfWeek (Sunday = 1 ... Saturday
// = 7) and week 1 holds 1 January (1..54).
int WeekOfYear(double date, int firstDayOfWeek = 1);

// Intervals: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case);
// an unknown one raises 5. Month steps clamp to the month's last day.
double DateAdd(const QString& interval, double number, double date);
// Boundaries crossed from d1 to d2 ("ww" counts Sundays, "w" whole weeks).
qint64 DateDiff(const QString& interval, double d1, double d2);

// The general date form: short date + " " + long time of the locale, the
// time left out at exactly midnight and the date left out for date 0.
QString GeneralDate(double date);

// Reading dates the way the original's conversion does, tolerant of every
// form the system writes: day, month and year separated by "/", "-", "." or
// blanks in the locale's order (year first when the first field has four
// digits), Spanish and English month names and abbreviations, a time with or
// without seconds and with am/pm, repeated blanks, and two-digit years
// windowed to 1930-2029. When the locale's order gives an impossible date,
// day and month are swapped. A time alone gives date 0 + time. CDate raises
// 13 on failure; IsDate answers false.
double CDate(const QString& text);
bool IsDate(const QString& text);

} // namespace vt::vb
