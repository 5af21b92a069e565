#include "platform/db/Criteria.h"

#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void badCriteria(const QString& text)
{
    raise(3001, kSource,
          QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                         "one another (%1).")
              .arg(text));
}

// A number written in SQL form: digits with "." as the decimal point.
bool parseSqlNumber(const QString& t, double* out)
{
    const QString s = trimBlanks(t);
    if (s.isEmpty())
        return false;
    qsizetype i = 0;
    if (s[i] == u'-' || s[i] == u'+')
        ++i;
    bool digits = false;
    while (i < s.size() && s[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        bool ed = false;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
            ed = true;
        }
        if (!ed)
            return false;
    }
    if (i != s.size())
        return false;
    // The text is a plain SQL number; its value is read by the runtime's
    // locale-free reader. One beyond the range of a Double is refused as
    // any other literal that does not fit.
    try {
        *out = vt::vb::Val(s);
    } catch (const vt::vb::VbError&) {
        return false;
    }
    return true;
}

// Dates in criteria: the stored form, or month/day/year inside #...# and
// day/month/year in quotes (the default regional order).
bool parseCriteriaDate(const QString& t, bool monthFirst, qint64* civil)
{
    if (parseStoredDate(t, civil))
        return true;
    const QString s = trimBlanks(t);
    int parts[3] = {0, 0, 0};
    int n = 0;
    qsizetype i = 0;
    while (i < s.size() && n < 3) {
        int v = 0, digits = 0;
        while (i < s.size() && s[i].isDigit()) {
            v = v * 10 + s[i].digitValue();
            ++i;
            // No part of a date has more than four digits; a longer run is
            // no date (and would overflow).
            if (++digits > 4)
                return false;
        }
        if (!digits)
            return false;
        parts[n++] = v;
        if (n < 3) {
            if (i >= s.size() || (s[i] != u'/' && s[i] != u'-' && s[i] != u'.'))
                return false;
            ++i;
        }
    }
    if (n != 3)
        return false;
    const QString rest = s.mid(i);
    int m = monthFirst ? parts[0] : parts[1];
    int d = monthFirst ? parts[1] : parts[0];
    int y = parts[2];
    if (y < 100)
        y += y < 30 ? 2000 : 1900;
    const QString iso = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')) // Qt form: digits of a date being rebuilt, no regional form involved
        + rest;
    return parseStoredDate(iso, civil);
}

struct Token {
    enum Kind { End, Name, Number, Text, Date, Op, LParen, RParen } kind = End;
    QString text;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}
    Token next()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Token t;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        if (c == u'(') {
            ++i_;
            t.kind = Token::LParen;
            return t;
        }
        if (c == u')') {
            ++i_;
            t.kind = Token::RParen;
            return t;
        }
        if (c == u'[') {
            const qsizetype close = s_.indexOf(u']', i_);
            if (close < 0)
                badCriteria(s_);
            t.kind = Token::Name;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return t;
        }
        if (c == u'\'' || c == u'"') {
            ++i_;
            while (true) {
                if (i_ >= s_.size())
                    badCriteria(s_);
                if (s_[i_] == c) {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        t.text += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                t.text += s_[i_++];
            }
            t.kind = Token::Text;
            return t;
        }
        if (c == u'#') {
            const qsizetype close = s_.indexOf(u'#', i_ + 1);
            if (close < 0)
                badCriteria(s_);
            t.kind = Token::Date;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return t;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            t.kind = Token::Op;
            t.text = c;
            ++i_;
            if (i_ < s_.size() && (s_[i_] == u'=' || (c == u'<' && s_[i_] == u'>'))) {
                t.text += s_[i_];
                ++i_;
            }
            return t;
        }
        if (c.isDigit() || c == u'.' || ((c == u'-' || c == u'+') && i_ + 1 < s_.size() && (s_[i_ + 1].isDigit() || s_[i_ + 1] == u'.'))) {
            const qsizetype b = i_++;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.' || s_[i_] == u'e' || s_[i_] == u'E'
                                      || ((s_[i_] == u'-' || s_[i_] == u'+') && (s_[i_ - 1] == u'e' || s_[i_ - 1] == u'E'))))
                ++i_;
            t.kind = Token::Number;
            t.text = s_.mid(b, i_ - b);
            return t;
        }
        if (c.isLetterOrNumber() || c == u'_' || c.unicode() > 127) {
            const qsizetype b = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'.' || s_[i_] == u'$'
                                      || s_[i_].unicode() > 127))
                ++i_;
            t.kind = Token::Name;
            t.text = s_.mid(b, i_ - b);
            return t;
        }
        badCriteria(s_);
    }

private:
    QString s_;
    qsizetype i_ = 0;
};

class Parser {
public:
    Parser(const QString& text, const RowStore& s) : text_(text), lex_(text), store_(s) { tok_ = lex_.next(); }

    std::unique_ptr<CriteriaNode> parse()
    {
        auto n = orExpr();
        if (tok_.kind != Token::End)
            badCriteria(text_);
        return n;
    }

private:
    bool isWord(const char* w) const
    {
        return tok_.kind == Token::Name && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void advance() { tok_ = lex_.next(); }

    std::unique_ptr<CriteriaNode> orExpr() { return chain("or", CriteriaNode::Or, &Parser::andExpr); }
    std::unique_ptr<CriteriaNode> andExpr() { return chain("and", CriteriaNode::And, &Parser::factor); }

    // Operands of the next level joined, left to right, by `word`.
    std::unique_ptr<CriteriaNode> chain(const char* word, CriteriaNode::Kind kind,
                                        std::unique_ptr<CriteriaNode> (Parser::*operand)())
    {
        auto left = (this->*operand)();
        while (isWord(word)) {
            advance();
            auto right = (this->*operand)();
            auto n = std::make_unique<CriteriaNode>();
            n->kind = kind;
            n->children.push_back(std::move(left));
            n->children.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<CriteriaNode> factor()
    {
        if (tok_.kind == Token::LParen) {
            advance();
            auto n = orExpr();
            if (tok_.kind != Token::RParen)
                badCriteria(text_);
            advance();
            return n;
        }
        if (tok_.kind != Token::Name)
            badCriteria(text_);
        const int col = store_.indexOf(tok_.text);
        if (col < 0)
            raise(err::FieldNotFound, kSource,
                  QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                 "ordinal (%1).")
                      .arg(tok_.text));
        advance();
        auto n = std::make_unique<CriteriaNode>();
        Condition& c = n->cond;
        c.column = col;
        if (isWord("is")) {
            advance();
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                advance();
            }
            if (!isWord("null"))
                badCriteria(text_);
            advance();
            c.op = negate ? CompareOp::IsNotNull : CompareOp::IsNull;
            return n;
        }
        if (isWord("not")) {
            advance();
            if (!isWord("like"))
                badCriteria(text_);
            c.op = CompareOp::NotLike;
        } else if (isWord("like")) {
            c.op = CompareOp::Like;
        } else if (tok_.kind == Token::Op) {
            const QString& o = tok_.text;
            c.op = o == QLatin1String("=")    ? CompareOp::Eq
                : o == QLatin1String("<>")    ? CompareOp::Ne
                : o == QLatin1String("<")     ? CompareOp::Lt
                : o == QLatin1String("<=")    ? CompareOp::Le
                : o == QLatin1String(">")     ? CompareOp::Gt
                : o == QLatin1String(">=")    ? CompareOp::Ge
                                              : (badCriteria(text_), CompareOp::Eq);
        } else {
            badCriteria(text_);
        }
        advance();
        c.literal = literal(col, c.op == CompareOp::Like || c.op == CompareOp::NotLike);
        if (c.literal.isNull && c.op == CompareOp::Eq)
            c.op = CompareOp::IsNull;
        else if (c.literal.isNull && c.op == CompareOp::Ne)
            c.op = CompareOp::IsNotNull;
        advance();
        return n;
    }

    Literal literal(int col, bool like)
    {
        Literal l;
        const ColumnData::Kind kind = store_.columns[std::size_t(col)].kind();
        const int type = store_.fields[std::size_t(col)].type;
        if (isWord("null")) {
            l.isNull = true;
            return l;
        }
        switch (tok_.kind) {
        case Token::Number: {
            double v;
            if (!parseSqlNumber(tok_.text, &v))
                badCriteria(text_);
            l.text = tok_.text;
            l.value = v;
            if (kind == ColumnData::Int || kind == ColumnData::Double || isNumericType(type) || kind == ColumnData::Var) {
                l.numeric = true;
                l.num = v;
            }
            break;
        }
        case Token::Text:
            l.text = tok_.text;
            l.value = tok_.text;
            if (like)
                break;
            if (kind == ColumnData::Int || kind == ColumnData::Double) {
                double v;
                if (!parseSqlNumber(tok_.text, &v))
                    badCriteria(text_);
                l.numeric = true;
                l.num = v;
                l.value = v;
            } else if (kind == ColumnData::Date) {
                if (!parseCriteriaDate(tok_.text, false, &l.civil))
                    badCriteria(text_);
                l.date = true;
                l.value = civilToDateTime(l.civil);
            }
            break;
        case Token::Date:
            if (!parseCriteriaDate(tok_.text, true, &l.civil))
                badCriteria(text_);
            l.date = true;
            l.value = civilToDateTime(l.civil);
            l.text = formatStoredDate(l.civil);
            break;
        default:
            badCriteria(text_);
        }
        return l;
    }

    QString text_;
    Lexer lex_;
    const RowStore& store_;
    Token tok_;
};

} // namespace

QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return vt::vb::CStr(v.value<double>());
    case QMetaType::Int: return vt::vb::CStr(v.toInt());
    case QMetaType::LongLong: return vt::vb::CStr(qint64(v.toLongLong()));
    case QMetaType::Bool: return vt::vb::CStr(v.toBool());
    case QMetaType::QDateTime: return formatStoredDate(v.toDateTime());
    default: return v.toString();
    }
}

bool likeMatch(const QString& value, const QString& pattern)
{
    // Iterative wildcard match with backtracking to the last star.
    qsizetype v = 0, p = 0, star = -1, mark = 0;
    const qsizetype nv = value.size(), np = pattern.size();
    auto same = [](QChar a, QChar b) { return a.toCaseFolded() == b.toCaseFolded(); };
    while (v < nv) {
        if (p < np && (pattern[p] == u'%' || pattern[p] == u'*')) {
            star = p++;
            mark = v;
        } else if (p < np && same(pattern[p], value[v])) {
            ++p;
            ++v;
        } else if (star >= 0) {
            p = star + 1;
            v = ++mark;
        } else {
            return false;
        }
    }
    while (p < np && (pattern[p] == u'%' || pattern[p] == u'*'))
        ++p;
    return p == np;
}

int Condition::compare(const RowStore& s, std::size_t row, bool* null) const
{
    const ColumnData& c = s.columns[std::size_t(column)];
    *null = false;
    if (c.isNull(row) || literal.isNull) {
        *null = true;
        return 0;
    }
    switch (c.kind()) {
    case ColumnData::Int:
    case ColumnData::Double: {
        if (!literal.numeric)
            break;
        const double v = c.doubleAt(row);
        return v < literal.num ? -1 : (v > literal.num ? 1 : 0);
    }
    case ColumnData::Date:
        if (!literal.date)
            break;
        return c.intAt(row) < literal.civil ? -1 : (c.intAt(row) > literal.civil ? 1 : 0);
    case ColumnData::Text:
        return compareJetText(c.textAt(row), literal.text);
    case ColumnData::Var:
        break;
    }
    return compareValues(c.get(row), literal.value);
}

bool Condition::matches(const RowStore& s, std::size_t row) const
{
    const ColumnData& c = s.columns[std::size_t(column)];
    switch (op) {
    case CompareOp::IsNull: return c.isNull(row);
    case CompareOp::IsNotNull: return !c.isNull(row);
    case CompareOp::Like:
    case CompareOp::NotLike: {
        if (c.isNull(row))
            return false;
        const QString v = c.kind() == ColumnData::Text ? c.textAt(row) : valueText(c.get(row));
        return likeMatch(v, literal.text) == (op == CompareOp::Like);
    }
    default: break;
    }
    bool null;
    const int r = compare(s, row, &null);
    if (null)
        return false;
    switch (op) {
    case CompareOp::Eq: return r == 0;
    case CompareOp::Ne: return r != 0;
    case CompareOp::Lt: return r < 0;
    case CompareOp::Le: return r <= 0;
    case CompareOp::Gt: return r > 0;
    case CompareOp::Ge: return r >= 0;
    default: return false;
    }
}

bool CriteriaNode::matches(const RowStore& s, std::size_t row) const
{
    switch (kind) {
    case Leaf: return cond.matches(s, row);
    case And: return children[0]->matches(s, row) && children[1]->matches(s, row);
    case Or: return children[0]->matches(s, row) || children[1]->matches(s, row);
    }
    return false;
}

std::unique_ptr<CriteriaNode> parseCriteria(const QString& text, const RowStore& s)
{
    return Parser(text, s).parse();
}

} // namespace vt::db
