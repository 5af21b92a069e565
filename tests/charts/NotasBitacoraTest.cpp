/*
 * Checks how a row's log text is split by column and how the notes in brackets are taken out of
 * it. A column's part runs from its @ mark to the next mark; the text before the first @ is
 * general and serves a column that has no part of its own.
 */
#include "charts/NotasBitacora.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// The $ mark with its name, date and time, and the closing * mark, are signatures: they belong to
// no part and QuitaFirmas drops them.
const QString kLog = QStringLiteral("start @DIAM 12 (bump) $DIAM OPER1 26-dic-2026  10:15:00 @PESO 7 (light)(ok) *PESO");

TEST(NotasBitacora, PartsAndNotesOfEachColumn)
{
    EXPECT_EQ(TextoBitacoraColumna(kLog, QStringLiteral("DIAM")), QStringLiteral("12 (bump)"));
    EXPECT_EQ(NotaBitacoraColumna(kLog, QStringLiteral("DIAM")), QStringLiteral("bump"));
    // Column names match in either case, and the two notes of one part are joined with nothing
    // between them.
    EXPECT_EQ(NotaBitacoraColumna(kLog, QStringLiteral("peso")), QStringLiteral("lightok"));
    EXPECT_EQ(QuitaFirmas(kLog), QStringLiteral("start @DIAM 12 (bump) @PESO 7 (light)(ok) "));
    // DIA is neither DIAM's note nor its part: the general text has no "(".
    EXPECT_EQ(NotaBitacoraColumna(kLog, QStringLiteral("DIA")), QString());
    EXPECT_EQ(NotaBitacoraColumna(QStringLiteral("a (gen) @DIAM (x)"), QStringLiteral("DIA")), QStringLiteral("gen"));
    EXPECT_EQ(NotaBitacoraCampo(kLog, QStringLiteral("DIA")), QStringLiteral("\tstart\r\n"));
    // DIAM has a part without brackets, so it has no note; PESO's must not be borrowed.
    EXPECT_EQ(NotaBitacoraColumna(QStringLiteral("@DIAM 12 no note @PESO (p)"), QStringLiteral("DIAM")), QString());
}

TEST(NotasBitacora, ANoteOpeningPastTheFirstThousandCharactersIsNotRead)
{
    const QString cerca = QStringLiteral("@DIAM ") + QString(900, QLatin1Char('x')) + QStringLiteral(" (n)");
    EXPECT_EQ(NotaBitacoraColumna(cerca, QStringLiteral("DIAM")), QStringLiteral("n"));
    const QString lejos = QStringLiteral("@DIAM ") + QString(1000, QLatin1Char('x')) + QStringLiteral(" (n)");
    EXPECT_EQ(NotaBitacoraColumna(lejos, QStringLiteral("DIAM")), QString());
    // The same distant note is read once another part follows and closes DIAM's.
    EXPECT_EQ(NotaBitacoraColumna(lejos + QStringLiteral(" @PESO"), QStringLiteral("DIAM")), QStringLiteral("n"));
}

TEST(NotasBitacora, CampoSlicesTheOneLinePartAndIndentsIt)
{
    const QString log = QStringLiteral("@DIAM first line\r\nsecond line of a rather long note that wraps @PESO 1");
    // The line break in the log becomes a space before the text is wrapped. The first line holds
    // 39 characters; "note" would make it 44, so it moves down whole.
    EXPECT_EQ(NotaBitacoraCampo(log, QStringLiteral("DIAM")),
              QStringLiteral("\tfirst line second line of a rather long\r\n\tnote that wraps\r\n"));
    // A blank part gives an empty string, without a tab or line end.
    EXPECT_EQ(NotaBitacoraCampo(QStringLiteral("@DIAM  @PESO 1"), QStringLiteral("DIAM")), QString());
    EXPECT_EQ(NotaBitacoraCampo(log, QStringLiteral("PESO")), QStringLiteral("\t1\r\n"));
}

} // namespace
} // namespace vt
