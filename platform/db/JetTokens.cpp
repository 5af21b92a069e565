/*
 * Breaks JET SQL text into tokens and converts the small pieces found in it: date literals, quoted
 * names and texts, and connect strings. tokenize() strips the delimiters from a name, text or date
 * but leaves a date's inside unparsed, in the form jetDateLiteral() takes. quoteName() and
 * quoteText() go the other way and put delimiters back in SQLite's spelling. For connect strings,
 * splitConnect() must run before connectValue(), because the braces that protect a ";" are still
 * needed while splitting. No function here keeps state between calls.
 */
#include "platform/db/JetTokens.h"

#include <QDate>

namespace vt::db::jet {

// Cuts at each ";" outside braces and keeps empty parts, so ";DATABASE=x" gives an empty part and
// then "DATABASE=x", and an empty string gives one empty part. Braces and doubled "}" stay in the
// parts for connectValue() to undo. A brace left open takes the rest of the string into one part.
QStringList splitConnect(const QString& connect)
{
    QStringList parts;
    QString part;
    bool braced = false;
    for (qsizetype i = 0; i < connect.size(); ++i) {
        const QChar c = connect[i];
        if (braced) {
            part += c;
            if (c == u'}') {
                // A doubled "}" is a literal brace within the value; taking both characters at
                // once keeps the second from ending the braced state.
                if (i + 1 < connect.size() && connect[i + 1] == u'}')
                    part += connect[++i];
                else
                    braced = false;
            }
        } else if (c == u';') {
            parts << part;
            part.clear();
        } else {
            // A "{" opens a braced value only right after "="; anywhere else it is an ordinary
            // character and a later ";" still splits.
            if (c == u'{' && part.endsWith(u'='))
                braced = true;
            part += c;
        }
    }
    parts << part;
    return parts;
}

// Undoes connectText(): "{a}}b}" becomes "a}b". A value without both outer braces is returned as
// it is.
QString connectValue(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'{') && value.endsWith(u'}'))
        return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    return value;
}

QString connectText(const QString& value)
{
    // Blanks at either end also call for braces, beside the characters that have a meaning of
    // their own.
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !value.startsWith(u' ') && !value.endsWith(u' '))
        return value;
    // Only "}" is doubled, since splitConnect() looks for nothing else inside braces: "a;b}"
    // becomes "{a;b}}}".
    return u'{' + QString(value).replace(u'}', QLatin1String("}}")) + u'}';
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c.unicode() > 127;
}

QString pad(int v, int width)
{
    QString s;
    // The isEmpty() test makes the loop run once for 0, so that it yields a digit. Expects v not
    // to be negative.
    for (int n = v; n > 0 || s.isEmpty(); n /= 10)
        s.prepend(QChar(u'0' + n % 10));
    while (s.size() < width)
        s.prepend(QLatin1Char('0'));
    return s;
}

// Reads up to `max` digits at i; false when none.
bool readInt(const QString& s, int& i, int* v, int max = 4)
{
    // The digit limit also bounds n, so it cannot overflow; further digits are left at i for the
    // caller to reject or read.
    int n = 0, k = 0;
    while (i < s.size() && k < max && s[i].isDigit()) {
        n = n * 10 + s[i].digitValue();
        ++i;
        ++k;
    }
    *v = n;
    return k > 0;
}

void skipBlanks(const QString& s, int& i)
{
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
}

} // namespace

QString isoDateTime(int y, int mo, int d, int h, int mi, int s)
{
    return pad(y, 4) + u'-' + pad(mo, 2) + u'-' + pad(d, 2) + u' ' + pad(h, 2) + u':' + pad(mi, 2)
        + u':' + pad(s, 2);
}

// Accepts a date, a time, or a date followed by a time, and writes *iso only on success. A time
// needs hours and minutes; seconds and AM/PM are optional. Empty or blank input fails.
bool jetDateLiteral(const QString& inside, QString* iso)
{
    const QString s = inside;
    int i = 0;
    skipBlanks(s, i);
    int a = 0, b = 0, c = 0;
    // A literal with only a time keeps this date, which is day zero of JET's date serials.
    int y = 1899, mo = 12, d = 30;
    bool hasDate = false;
    const int start = i;
    if (readInt(s, i, &a) && i < s.size() && (s[i] == u'-' || s[i] == u'/')) {
        const QChar sep = s[i];
        ++i;
        if (!readInt(s, i, &b, 2) || i >= s.size() || s[i] != sep)
            return false;
        ++i;
        if (!readInt(s, i, &c))
            return false;
        if (i - start > 0 && a >= 100) { // yyyy-mm-dd
            y = a;
            mo = b;
            d = c;
        } else if (a > 12 && b <= 12) { // no month 13: JET reads the day first
            mo = b;
            d = a;
            // Two-digit years turn at 30: 29 gives 2029, 30 gives 1930. From 100 on the year is
            // taken as written.
            y = c < 30 ? 2000 + c : (c < 100 ? 1900 + c : c);
        } else { // JET reads a literal month first
            mo = a;
            d = b;
            y = c < 30 ? 2000 + c : (c < 100 ? 1900 + c : c);
        }
        hasDate = true;
    } else {
        // The first number was not followed by a date separator, so it is given back and read
        // again as the hour, as in "10:30".
        i = start;
    }
    int h = 0, mi = 0, sec = 0;
    skipBlanks(s, i);
    if (i < s.size()) {
        if (!readInt(s, i, &h, 2) || i >= s.size() || s[i] != u':')
            return false;
        ++i;
        if (!readInt(s, i, &mi, 2))
            return false;
        if (i < s.size() && s[i] == u':') {
            ++i;
            if (!readInt(s, i, &sec, 2))
                return false;
        }
        skipBlanks(s, i);
        if (i < s.size()) {
            const QString ampm = s.mid(i).toUpper();
            // 12 PM stays 12 and 12 AM becomes 0; an hour already above 12 is left alone.
            if (ampm == QLatin1String("PM") && h < 12)
                h += 12;
            else if (ampm == QLatin1String("AM") && h == 12)
                h = 0;
            else if (ampm != QLatin1String("AM") && ampm != QLatin1String("PM"))
                return false;
        }
    } else if (!hasDate) {
        return false;
    }
    // Checked only after the AM/PM shift, on the final values; this also refuses days such as 30
    // February.
    if (!QDate::isValid(y, mo, d) || h > 23 || mi > 59 || sec > 59)
        return false;
    *iso = isoDateTime(y, mo, d, h, mi, sec);
    return true;
}

QString quoteName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return u'"' + q + u'"';
}

QString quoteText(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return u'\'' + q + u'\'';
}

// On success the list ends with an End token, so a reader can look for it instead of checking
// bounds. False means an unclosed quote, bracket or "#", or a character that starts no token; *out
// then holds the tokens before it. pos and end span the source including delimiters, whereas text
// holds the content without them.
bool tokenize(const QString& sql, std::vector<Token>* out)
{
    out->clear();
    const int n = int(sql.size());
    int i = 0;
    while (true) {
        while (i < n && sql[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            t.type = Tok::End;
            t.end = i;
            out->push_back(t);
            return true;
        }
        const QChar c = sql[i];
        if (c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'`');
            QString name;
            ++i;
            while (true) {
                if (i >= n)
                    return false;
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) { // "]]" is a "]" of the name
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i++];
            }
            t.type = Tok::Quoted;
            // Quoted rather than Name, so that a bracketed word can be told from a keyword of the
            // same spelling.
            t.text = name;
        } else if (c == u'\'' || c == u'"') {
            // Both quote characters delimit text here, unlike in SQLite, where double quotes mark
            // a name. The other quote character needs no doubling inside.
            QString v;
            ++i;
            while (true) {
                if (i >= n)
                    return false;
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        v += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += sql[i++];
            }
            t.type = Tok::Text;
            t.text = v;
        } else if (c == u'#') {
            const int close = int(sql.indexOf(u'#', i + 1));
            if (close < 0)
                return false;
            t.type = Tok::Date;
            t.text = sql.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            const int s = i;
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                // Looks ahead with j and moves i only once an exponent digit is found: "1e5" is
                // one number, but "1ex" gives the number "1" and the name "ex".
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            t.type = Tok::Number;
            t.text = sql.mid(s, i - s);
        } else if (isNameStart(c)) {
            const int s = i;
            while (i < n && isNameChar(sql[i]))
                ++i;
            t.type = Tok::Name;
            t.text = sql.mid(s, i - s);
        } else if (c == u'?') {
            t.type = Tok::Param;
            t.text = QStringLiteral("?");
            ++i;
        } else if (c == u'(' || c == u')' || c == u',' || c == u'.' || c == u';') {
            t.type = Tok::Punct;
            t.text = QString(c);
            ++i;
        } else {
            // Pairs are tried before single characters, otherwise "<=" would come out as "<" and
            // "=". "!" and "|" are accepted only as part of a pair.
            static const char* const two[] = {"<>", "<=", ">=", "!=", "||", "==", nullptr};
            t.type = Tok::Op;
            for (int k = 0; two[k]; ++k) {
                if (sql.mid(i, 2) == QLatin1String(two[k])) {
                    t.text = QLatin1String(two[k]);
                    i += 2;
                    break;
                }
            }
            if (t.text.isEmpty()) {
                if (!QStringLiteral("=<>+-*/\\&^%").contains(c))
                    return false;
                t.text = QString(c);
                ++i;
            }
        }
        t.end = i;
        out->push_back(t);
    }
}

} // namespace vt::db::jet
