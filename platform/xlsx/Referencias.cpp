#include "platform/xlsx/Referencias.h"

namespace vt::xlsx {

namespace {
constexpr int MaxRow = 1048576;
constexpr int MaxCol = 16384;
}

std::optional<std::pair<int, int>> parseCellRef(QStringView t)
{
    qsizetype i = 0;
    if (i < t.size() && t[i] == u'$')
        ++i;
    qint64 col = 0;
    qsizetype letters = 0;
    while (i < t.size() && letters < 4) {
        // Only the ASCII letters name columns: QChar::toUpper would make
        // "\u017F" an S and "\u0131" an I.
        char16_t c = t[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || col > MaxCol)
        return std::nullopt;
    if (i < t.size() && t[i] == u'$')
        ++i;
    qint64 row = 0;
    qsizetype digits = 0;
    while (i < t.size() && digits < 8 && t[i].isDigit() && t[i].unicode() < 128) {
        row = row * 10 + (t[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i != t.size() || row < 1 || row > MaxRow)
        return std::nullopt;
    return std::make_pair(int(row), int(col));
}

QString columnName(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

QString cellName(int row, int col) { return columnName(col) + QString::number(row); }  // Qt form: the file format's invariant number

QString quoteSheet(const QString& sheet)
{
    bool plain = !sheet.isEmpty() && !sheet[0].isDigit();
    for (QChar c : sheet)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.'))
            plain = false;
    if (plain)
        return sheet;
    QString q = sheet;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

namespace {

// One "Sheet!A1:B2" at position i; advances i past it.
std::optional<Area> parseOne(QStringView f, qsizetype& i)
{
    Area a;
    if (i < f.size() && f[i] == u'\'') {
        ++i;
        QString name;
        for (;;) {
            if (i >= f.size())
                return std::nullopt;
            if (f[i] == u'\'') {
                if (i + 1 < f.size() && f[i + 1] == u'\'') {
                    name += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            name += f[i++];
        }
        a.sheet = name;
    } else {
        const qsizetype start = i;
        while (i < f.size() && f[i] != u'!' && f[i] != u',' && f[i] != u')')
            ++i;
        a.sheet = f.mid(start, i - start).toString();
    }
    if (a.sheet.isEmpty() || i >= f.size() || f[i] != u'!')
        return std::nullopt;
    ++i;
    const qsizetype start = i;
    while (i < f.size() && f[i] != u',' && f[i] != u')')
        ++i;
    const QStringView cells = f.mid(start, i - start);
    const qsizetype colon = cells.indexOf(u':');
    const auto first = parseCellRef(colon < 0 ? cells : cells.left(colon));
    const auto last = colon < 0 ? first : parseCellRef(cells.mid(colon + 1));
    if (!first || !last)
        return std::nullopt;
    a.row1 = std::min(first->first, last->first);
    a.row2 = std::max(first->first, last->first);
    a.col1 = std::min(first->second, last->second);
    a.col2 = std::max(first->second, last->second);
    return a;
}

} // namespace

std::optional<std::vector<Area>> parseAreas(QStringView formula)
{
    QStringView f = formula.trimmed();  // Qt form: XML whitespace of the file format
    if (f.startsWith(u'='))
        f = f.mid(1);
    if (f.contains(u"#REF!") || f.contains(u"#NAME?"))
        return std::nullopt;
    if (f.size() >= 2 && f.front() == u'(' && f.back() == u')')
        f = f.mid(1, f.size() - 2);
    std::vector<Area> out;
    qsizetype i = 0;
    while (i < f.size()) {
        auto a = parseOne(f, i);
        if (!a)
            return std::nullopt;
        out.push_back(*a);
        if (i < f.size()) {
            if (f[i] != u',')
                return std::nullopt;
            ++i;
            if (i >= f.size())
                return std::nullopt;
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

} // namespace vt::xlsx
