#pragma once

// The tokens of a JET statement, as JET reads them: [bracketed] names with
// "]]" standing for "]", 'texts' and "texts" with doubled quotes, #dates#,
// numbers with "." as decimal point, and "?" parameters.

#include <QString>

#include <vector>

namespace vt::db::jet {

enum class Tok { End, Name, Quoted, Text, Number, Date, Param, Op, Punct };

struct Token {
    Tok type = Tok::End;
    QString text;   // Name/Quoted: the name; Text: the value; Date: inside the #s
    int pos = 0;    // offset of the token in the statement
    int end = 0;    // offset just past it

    bool is(Tok t, const char* s) const
    {
        return type == t && text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    bool word(const char* s) const { return is(Tok::Name, s); }
    bool op(const char* s) const { return (type == Tok::Op || type == Tok::Punct) && text == QLatin1String(s); }
};

// Splits a statement into tokens; false when a text, name or date is left
// open or a character belongs to no token.
bool tokenize(const QString& sql, std::vector<Token>* out);

// "name" quoted for SQLite, with embedded quotes doubled.
QString quoteName(const QString& name);
// 'text' quoted for SQLite, with embedded quotes doubled.
QString quoteText(const QString& text);

// The parts of a JET connect text (";DATABASE=f;PWD=p") at its ";"; a value
// in braces ("PWD={a;b}", "}}" a "}" of it) stays whole.
QStringList splitConnect(const QString& connect);
// A connect value as its user meant it: the text inside the braces.
QString connectValue(const QString& value);

// A JET date literal (the text between the #s: yyyy-mm-dd, yyyy/m/d, m-d-y,
// m/d/y, with an optional time) as the stored form "yyyy-mm-dd hh:nn:ss".
bool jetDateLiteral(const QString& inside, QString* iso);

// "yyyy-mm-dd hh:nn:ss" from its parts.
QString isoDateTime(int y, int mo, int d, int h, int mi, int s);

} // namespace vt::db::jet
