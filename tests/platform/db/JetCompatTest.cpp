// Statements of the system's SQL run on the JET kind, each with the rows,
// values, field types or error number JET and ADO give for it.

#include "JetTestDb.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;

TEST(JetTextOrderWeights, PunctuationBeforeDigitsBeforeLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a:", "a9", -1}, {"a_", "a0", -1}, {"[x]", "0", -1}, {"~", "0", -1}, {"@", "A", -1},
        {"9", "A", -1},   {"9", "_", 1},    {"-", ":", -1},  {"Ana", "ANA  ", 0}, {"abc", "ABD", -1},
        {"a ", "a", 0},   {"a!", "a", 1},   {"Año", "anz", -1}, {"Ñ_", "N0", -1}, {"ébano", "Z", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const auto sign = [](int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); };
        EXPECT_EQ(sign(compareJetText(a, b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareJetText(b, a)), -c.sign) << c.b << " vs " << c.a;
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(sign(compareJetTextUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())), c.sign)
            << c.a << " vs " << c.b << " (UTF-8)";
    }
    // The collation of the SQL sorts the same way.
    vt::test::JetDb d;
    d.raw("CREATE TABLE P(T TEXT COLLATE JETTEXT);"
          "INSERT INTO P VALUES ('b'),('a9'),('_x'),('A:'),('9'),('~');");
    EXPECT_EQ(d.rows("SELECT T FROM P ORDER BY T"), QStringList({"_x", "~", "9", "A:", "a9", "b"}));
}
