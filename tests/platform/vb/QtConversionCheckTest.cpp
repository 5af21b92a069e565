// Values the system formats, parses or rounds go through the runtime layer:
// Qt's own conversions give other answers (6-digit 'g' numbers, all-or-nothing
// parsing, halves away from zero, other date tokens, trimming of tabs and
// line ends). This check reads the sources and lists every call of them
// outside the layer that does not say, with a "Qt form:" comment on the same
// line, why Qt's form is right there.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const char* const kFolders[] = {"platform", "core", "dialogs", "mainwin", "sheet", "charts", "analysis",
                                "catalogs", "reports", "routers", "convert", "repair", "tools", "apps"};

struct Rule {
    const char* name;
    QRegularExpression re;
};

const QList<Rule>& Rules()
{
    static const QList<Rule> rules = {
        {"QString::number", QRegularExpression(QStringLiteral("\\bQString::number\\s*\\("))},
        {"toDouble", QRegularExpression(QStringLiteral("\\.toDouble\\s*\\("))},
        {"toString with a format",
         QRegularExpression(QStringLiteral("\\.toString\\s*\\(\\s*(\"|u\"|QStringLiteral|QLatin1String|QString\\s*\\(|Qt::)"))},
        {"qRound", QRegularExpression(QStringLiteral("\\bqRound(64)?\\s*\\("))},
        {"trimmed", QRegularExpression(QStringLiteral("\\.trimmed\\s*\\(\\s*\\)"))},
    };
    return rules;
}

// The part of a line that is code: without a trailing // comment and
// without string literals, so that texts and comments that merely name a
// function are not taken for calls.
QString CodeOf(const QString& line)
{
    QString out;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            out += QStringLiteral("\"\"");
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/'))
            break;
        out += c;
    }
    return out;
}

QStringList Violations(const QString& root)
{
    QStringList found;
    for (const char* folder : kFolders) {
        const QString base = root + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir(base).exists())
            continue;
        QDirIterator it(base, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(root).relativeFilePath(path);
            if (rel.startsWith(QLatin1String("platform/vb/")))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            bool inBlockComment = false;
            for (qsizetype n = 0; n < lines.size(); ++n) {
                const QString& line = lines.at(n);
                if (line.contains(QLatin1String("Qt form:")))
                    continue;
                QString code = line;
                if (inBlockComment) {
                    const qsizetype end = code.indexOf(QLatin1String("*/"));
                    if (end < 0)
                        continue;
                    code = code.mid(end + 2);
                    inBlockComment = false;
                }
                const qsizetype start = code.indexOf(QLatin1String("/*"));
                if (start >= 0 && code.indexOf(QLatin1String("*/"), start) < 0) {
                    code = code.left(start);
                    inBlockComment = true;
                }
                code = CodeOf(code);
                for (const Rule& r : Rules()) {
                    if (r.re.match(code).hasMatch())
                        found << QStringLiteral("%1:%2: %3: %4").arg(rel).arg(n + 1).arg(QLatin1String(r.name), line.simplified());
                }
            }
        }
    }
    return found;
}

TEST(QtConversionCheck, RecognisesCallsAndTheirExcuses)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QDir().mkpath(dir + QStringLiteral("/core"));
    QDir().mkpath(dir + QStringLiteral("/platform/vb"));
    QFile f(dir + QStringLiteral("/core/a.cpp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("auto a = QString::number(x);\n"
            "auto b = s.trimmed();  // Qt form: a file name from the dialog, never a value\n"
            "// QString::number is not used here\n"
            "auto c = msg(\"qRound(x) in a text\");\n"
            "auto d = dt.toString(QStringLiteral(\"yyyy\"));\n"
            "auto e = v.toString();\n"
            "/* qRound(x)\n"
            "   s.trimmed() */\n"
            "auto g = qRound(x);\n");
    f.close();
    QFile v(dir + QStringLiteral("/platform/vb/b.cpp"));
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("auto a = QString::number(x);\n");
    v.close();
    const QStringList found = Violations(dir);
    ASSERT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.at(0).startsWith(QLatin1String("core/a.cpp:1: QString::number")));
    EXPECT_TRUE(found.at(1).startsWith(QLatin1String("core/a.cpp:5: toString with a format")));
    EXPECT_TRUE(found.at(2).startsWith(QLatin1String("core/a.cpp:9: qRound")));
}

TEST(QtConversionCheck, SourcesUseTheRuntimeLayer)
{
    const QStringList found = Violations(QStringLiteral(VT_SOURCE_DIR));
    EXPECT_TRUE(found.isEmpty()) << "Qt conversions outside platform/vb without a \"Qt form:\" reason:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
