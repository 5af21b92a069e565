#pragma once

// Types, values and helpers shared by the connection, recordset and catalog
// of the database layer.

#include "platform/LayerError.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <exception>
#include <string>

namespace vt::db {

// The ADO field type codes the system's code branches on.
namespace adtype {
constexpr int Empty = 0;
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Single = 4;
constexpr int Double = 5;
constexpr int Currency = 6;
constexpr int Date = 7;
constexpr int Boolean = 11;
constexpr int Variant = 12;
constexpr int UnsignedTinyInt = 17;
constexpr int BigInt = 20;
constexpr int Binary = 128;
constexpr int Numeric = 131;
constexpr int DBTimeStamp = 135;
constexpr int VarChar = 200;
constexpr int LongVarChar = 201;
constexpr int VarWChar = 202;
constexpr int LongVarWChar = 203;
constexpr int LongVarBinary = 205;
} // namespace adtype

// Field attribute bits (the ADO values).
namespace adattr {
constexpr int Updatable = 0x4;
constexpr int UnknownUpdatable = 0x8;
constexpr int Fixed = 0x10;
constexpr int IsNullable = 0x20;
constexpr int MayBeNull = 0x40;
constexpr int Long = 0x80;
} // namespace adattr

// Errors of the layer travel as exceptions, the way ADO raises them; the
// system's named procedures catch them.
class DbException : public LayerError {
public:
    explicit DbException(const DbError& e) : LayerError(e.number, e.source, e.description) {}
    DbError error() const { return {number(), source(), description()}; }
};

[[noreturn]] void raise(const DbError& e);
[[noreturn]] void raise(qint64 number, const QString& source, const QString& description);

// The type and defined size of a column from the type text it was declared
// with ("TEXT(20)", "TEXT (14)", "DOUBLE", "COUNTER", "MEMO", "YESNO", ...).
struct DeclaredType {
    int type = adtype::VarWChar;
    qint64 definedSize = 255;
};
DeclaredType typeFromDeclared(const QString& declared);

// Fixed storage size the ADO reports for the numeric and date types.
qint64 fixedSize(int type);
bool isNumericType(int type);
bool isTextType(int type);

// A SQLite identifier in double quotes, any quote inside doubled.
QString quoteIdentifier(const QString& name);

// Dates are stored as text "yyyy-mm-dd hh:nn:ss". Internally a date is the
// count of seconds of the civil (time-zone free) date and time since
// 1970-01-01 00:00:00.
QString formatStoredDate(const QDateTime& dt);
QString formatStoredDate(qint64 civilSeconds);
// The same 19 characters as UTF-8 into `out`.
void formatStoredDateUtf8(qint64 civilSeconds, char* out);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss]" (also with "/" or a "T"), as
// the layer and SQLite write them. False when the text is not such a date.
bool parseStoredDate(QStringView text, qint64* civilSeconds);
// The same over UTF-8 text as SQLite hands it out.
bool parseStoredDateAscii(const char* utf8, qsizetype bytes, qint64* civilSeconds);
QDateTime civilToDateTime(qint64 civilSeconds);
qint64 dateTimeToCivil(const QDateTime& dt);

// A variant that holds a number already: the integer kinds, the floating
// ones and a boolean (a Yes/No field reads as a number).
bool isNumberVariant(const QVariant& v);

// Text comparison of the JET kind, the one order shared by the JETTEXT
// collation of the SQL, the recordset (Find, Sort, Filter) and callers that
// match keys in memory: letter case and trailing blanks ignored,
// punctuation before digits before letters, accents weighing only between
// otherwise equal texts. Negative, 0 or positive.
int compareJetText(const QString& a, const QString& b);
// The same order over UTF-8 text, as SQLite hands it to a collation.
int compareJetTextUtf8(const char* a, qsizetype na, const char* b, qsizetype nb);

// Blanks (space, tab, CR, LF) removed from both ends.
QString trimBlanks(const QString& s);

} // namespace vt::db
