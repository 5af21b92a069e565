#pragma once

#include <QString>

#include <cstdint>

// Conversions between numbers and text and the integer rules of the
// original's language. Errors are raised as VbError (VbError.h).
namespace vt::vb {

// The plain general form of a Double: up to 15 significant digits, exponent
// form "1E+15" / "1E-05" outside that range, the locale's decimal separator,
// no grouping and no leading blank.
QString CStr(double value);
// A Single: up to 7 significant digits (the form of Timer in file names).
QString CStrSingle(float value);
// The locale's texts of a truth value.
QString CStr(bool value);
// Integers need no rounding or separators.
QString CStr(int value);
QString CStr(qint64 value);
QString CStr(long value);  // qsizetype on this platform

// The leading-blank form: a blank before a non-negative number, always "."
// and no leading zero before it (0.5 gives " .5", -0.5 gives "-.5").
QString Str(double value);

// The number at the start of the text: blanks, tabs and line feeds are
// skipped anywhere, "." is the only decimal point, E or D exponents are read,
// "&H"/"&O" prefixes read hexadecimal/octal; reading stops at the first
// character that cannot continue the number and no number gives 0. Raises 6
// when the number is out of range.
double Val(const QString& text);

// Locale-aware reading of a whole text as a number: blanks around it, a
// leading or trailing sign, "(5)" as -5, the group separator anywhere in the
// integer part, an exponent and "&H". Raises 13 when the text is not a
// number (including "") and 6 when it is out of range.
double CDbl(const QString& text);
// True when CDbl would succeed.
bool IsNumeric(const QString& text);

// Halves to even, as every conversion of a Double to a whole number of the
// original's language (CInt, CLng and implicit assignments). Raise 6 outside
// the 16-bit / 32-bit range.
qint16 CInt(double value);
qint32 CLng(double value);
// Round(x, d): x rounded to d decimals, halves to even.
double Round(double value, int decimals = 0);

// Int floors toward minus infinity; Fix truncates toward zero.
double Int(double value);
double Fix(double value);
// Fix into a Long, for counts and references the system reads with Val:
// raises 6 outside the 32-bit range (NaN included).
qint32 FixLong(double value);

// The "\" and Mod operators: both operands rounded halves to even to 32-bit
// integers first; the quotient truncates toward zero and the remainder takes
// the dividend's sign. Division by zero raises 11.
qint32 IntDiv(double a, double b);
qint32 Mod(double a, double b);

// Double division with the original's errors: x/0 raises 11, 0/0 raises 6
// and an overflowing quotient raises 6.
double Divide(double a, double b);
// Raises 6 when a computed value is infinite or not a number, where the
// original's arithmetic would have overflowed.
double CheckOverflow(double value);

// Checked 16-bit (Integer) and 32-bit (Long) arithmetic: a result outside
// the range raises 6 instead of wrapping.
qint16 ToInteger(qint64 value);
qint32 ToLong(qint64 value);
qint16 AddInteger(qint16 a, qint16 b);
qint16 SubInteger(qint16 a, qint16 b);
qint16 MulInteger(qint16 a, qint16 b);
qint32 AddLong(qint32 a, qint32 b);
qint32 MulLong(qint32 a, qint32 b);

// A 16-bit counter that raises 6 where the original's Integer overflowed.
class Integer {
public:
    Integer() = default;
    Integer(qint16 v) : v_(v) {}  // NOLINT: mirrors the original's implicit use
    operator qint16() const { return v_; }
    Integer& operator+=(qint16 d) { v_ = AddInteger(v_, d); return *this; }
    Integer& operator-=(qint16 d) { v_ = SubInteger(v_, d); return *this; }
    Integer& operator*=(qint16 d) { v_ = MulInteger(v_, d); return *this; }
    Integer& operator++() { return *this += 1; }

private:
    qint16 v_ = 0;
};

} // namespace vt::vb
