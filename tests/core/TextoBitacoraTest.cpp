#include "core/TextoBitacora.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: the strings themselves, not their bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vt;

namespace {

const QString kDiam = QStringLiteral(
    "general remark @DIAM wide burr (burr) $DIAM OPER1 26-dic-2026  10:15:00 *DIAM @ALTO ok $ALTO SUP2 26-dic-2026  11:00:00");

TEST(TextoBitacora, NoteSignerAndMarkerOfAColumn)
{
    EXPECT_EQ(TextoBitacoraColumna(kDiam, QStringLiteral("DIAM")), QStringLiteral("wide burr (burr)"));
    EXPECT_EQ(FirmadoPor(kDiam, QStringLiteral("DIAM")), QStringLiteral("OPER1"));
    EXPECT_EQ(TextoBitacoraColumna(kDiam, QStringLiteral("alto")), QStringLiteral("ok"));
    EXPECT_EQ(FirmadoPor(kDiam, QStringLiteral("ALTO")), QStringLiteral("SUP2"));
    // A column without a note shows the row's general text, and is unsigned.
    EXPECT_EQ(TextoBitacoraColumna(kDiam, QStringLiteral("PESO")), QStringLiteral("general remark"));
    EXPECT_EQ(FirmadoPor(kDiam, QStringLiteral("PESO")), QString());
    EXPECT_FALSE(TieneNotaColumna(kDiam, QStringLiteral("PESO")));
    // A name that begins another name is not that column.
    const QString t = QStringLiteral("@DIAMETRO big $DIAMETRO X 1-1-2026  00:00:00");
    EXPECT_FALSE(TieneNotaColumna(t, QStringLiteral("DIAM")));
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QString());
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIAMETRO")), QStringLiteral("big"));
    EXPECT_EQ(TextoBitacoraColumna(QString(), QStringLiteral("DIAM")), QString());
}

TEST(TextoBitacora, ReplacingOneNoteKeepsTheOthers)
{
    const QString t = ReemplazaNotaColumna(kDiam, QStringLiteral("DIAM"), QStringLiteral("  reworked (rw) "));
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIAM")), QStringLiteral("reworked (rw)"));
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("ALTO")), QStringLiteral("ok"));
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("ALTO")), QStringLiteral("SUP2"));
    // The changed note loses its own signature, keeps its stage marker.
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QString());
    EXPECT_TRUE(t.contains(QStringLiteral("*DIAM")));
    EXPECT_TRUE(t.startsWith(QStringLiteral("general remark @DIAM reworked (rw)")));

    // The same note written again keeps the signature.
    EXPECT_EQ(ReemplazaNotaColumna(kDiam, QStringLiteral("DIAM"), QStringLiteral("wide burr (burr)")), kDiam);

    // A column without a note gets one at the end; an empty text becomes it.
    EXPECT_EQ(ReemplazaNotaColumna(QStringLiteral("free"), QStringLiteral("PESO"), QStringLiteral("low")),
              QStringLiteral("free @PESO low"));
    EXPECT_EQ(ReemplazaNotaColumna(QString(), QStringLiteral("PESO"), QStringLiteral("low")), QStringLiteral("@PESO low"));
}

TEST(TextoBitacora, SignaturesAreAppendedAndTheFirstSignerStays)
{
    QString t = ReemplazaNotaColumna(QString(), QStringLiteral("DIAM"), QStringLiteral("checked"));
    t = AgregaFirma(t, QStringLiteral("DIAM"), QStringLiteral(" OPER1 "), QStringLiteral("26-dic-2026  10:15:00"));
    t = AgregaFirma(t, QStringLiteral("DIAM"), QStringLiteral("SUP2"), QStringLiteral("26-dic-2026  12:00:00"));
    EXPECT_EQ(t, QStringLiteral("@DIAM checked $DIAM OPER1 26-dic-2026  10:15:00 $DIAM SUP2 26-dic-2026  12:00:00"));
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QStringLiteral("OPER1"));
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIAM")), QStringLiteral("checked"));
    EXPECT_EQ(AgregaMarcaEtapa(QString(), QStringLiteral("DIAM")), QStringLiteral("*DIAM"));
    EXPECT_EQ(AgregaMarcaEtapa(t, QStringLiteral("DIAM")).right(6), QStringLiteral(" *DIAM"));
    // Changing the note drops both signatures.
    EXPECT_EQ(ReemplazaNotaColumna(t, QStringLiteral("DIAM"), QStringLiteral("rechecked")),
              QStringLiteral("@DIAM rechecked"));
}

TEST(TextoBitacora, ATypedNoteCannotSign)
{
    const QString t = ReemplazaNotaColumna(QString(), QStringLiteral("DIAM"),
                                           QStringLiteral("fine $DIAM BOSS 1-1-2026  00:00:00"));
    EXPECT_EQ(FirmadoPor(t, QStringLiteral("DIAM")), QString());
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIAM")), QStringLiteral("fine DIAM BOSS 1-1-2026  00:00:00"));
}

TEST(TextoBitacora, MainBoxTagAndSignatures)
{
    EXPECT_EQ(AgregaEtiquetaNota(QString(), QStringLiteral("DIAM")), QStringLiteral("@DIAM ()\r\n"));
    EXPECT_EQ(AgregaEtiquetaNota(QStringLiteral("x"), QStringLiteral("DIAM")), QStringLiteral("x\r\n@DIAM ()\r\n"));
    EXPECT_EQ(AgregaEtiquetaNota(QStringLiteral("x\r\n"), QStringLiteral("DIAM")), QStringLiteral("x\r\n@DIAM ()\r\n"));
    // A tag already present (in any case) adds nothing.
    EXPECT_EQ(AgregaEtiquetaNota(QStringLiteral("@diam a"), QStringLiteral("DIAM")), QStringLiteral("@diam a"));

    // Unchanged text keeps its signatures.
    EXPECT_EQ(TextoBitacoraEditado(kDiam, kDiam + QStringLiteral(" more")), kDiam + QStringLiteral(" more"));
    // A typed signature is not kept; nor is a real one whose note was edited.
    const QString typed = QStringLiteral("@PESO low $PESO BOSS 26-dic-2026  10:00:00");
    EXPECT_EQ(TextoBitacoraEditado(QString(), typed), QStringLiteral("@PESO low"));
    QString edited = kDiam;
    edited.replace(QStringLiteral("wide burr"), QStringLiteral("small burr"));
    const QString kept = TextoBitacoraEditado(kDiam, edited);
    EXPECT_EQ(FirmadoPor(kept, QStringLiteral("DIAM")), QString());
    EXPECT_EQ(FirmadoPor(kept, QStringLiteral("ALTO")), QStringLiteral("SUP2"));
    EXPECT_TRUE(kept.contains(QStringLiteral("small burr (burr) *DIAM")));
    // A stored signature moved to sign another column is refused too.
    EXPECT_EQ(FirmadoPor(TextoBitacoraEditado(kDiam, kDiam + QStringLiteral(" $DIAM OPER9 1-1-2026  00:00:00")),
                         QStringLiteral("DIAM")),
              QStringLiteral("OPER1"));
}

TEST(TextoBitacora, DocumentWordAroundTheCaret)
{
    const QString t = QStringLiteral("see Plano-7(b).PDF, or año_2.doc");
    EXPECT_EQ(PalabraDocumento(t, 8), QStringLiteral("Plano-7(b).PDF"));
    EXPECT_EQ(PalabraDocumento(t, 4), QStringLiteral("Plano-7(b).PDF"));
    EXPECT_EQ(PalabraDocumento(t, t.size()), QStringLiteral("año_2.doc"));
    EXPECT_EQ(PalabraDocumento(t, 3), QStringLiteral("see"));
    EXPECT_EQ(PalabraDocumento(QString(), 5), QString());
}

TEST(TextoBitacora, EmptyTextIsNull)
{
    EXPECT_TRUE(ValorBitacora(QStringLiteral("  \r\n ")).isNull());
    EXPECT_EQ(ValorBitacora(QStringLiteral(" a ")).toString(), QStringLiteral("a"));
    EXPECT_EQ(TextoDeBitacora(QVariant()), QString());
}

} // namespace

namespace {

TEST(TextoBitacora, TagsAndMarksMatchOnlyWholeNames)
{
    const QString t = QStringLiteral("@DIAM 12 (bump) *DIAM @DIA_X 3 @PESO 7");
    struct Caso {
        QChar marca;
        const char* columna;
        qsizetype esperado;
    };
    const Caso casos[] = {
        {QLatin1Char('@'), "DIA", -1}, {QLatin1Char('@'), "diam", 0},  {QLatin1Char('*'), "DIA", -1},
        {QLatin1Char('*'), "DIAM", 16}, {QLatin1Char('@'), "DIA_X", 22}, {QLatin1Char('@'), "PESO", 31},
        {QLatin1Char('@'), " ", -1},    {QLatin1Char('$'), "DIAM", -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(BuscaEtiquetaColumna(t, c.marca, QString::fromLatin1(c.columna)), c.esperado) << c.columna;
    EXPECT_EQ(BuscaEtiquetaColumna(QStringLiteral("x @DIA"), QLatin1Char('@'), QStringLiteral("DIA")), 2);
    EXPECT_EQ(BuscaEtiquetaColumna(QStringLiteral("DIA @DIA"), QLatin1Char('@'), QStringLiteral("DIA")), 4);
    EXPECT_TRUE(TieneMarcaEtapa(t, QStringLiteral("DIAM")));
    EXPECT_FALSE(TieneMarcaEtapa(t, QStringLiteral("DIA")));
    // A DIAM note is not DIA's: DIA reads the general text.
    EXPECT_EQ(TextoBitacoraColumna(t, QStringLiteral("DIA")), QString());
}

TEST(TextoBitacora, ALastPartStartingPastTheFirstThousandCharactersReadsEmpty)
{
    const QString relleno(990, QLatin1Char('x'));
    EXPECT_EQ(TextoBitacoraColumna(relleno + QStringLiteral(" @DIAM near"), QStringLiteral("DIAM")),
              QStringLiteral("near"));
    const QString lejos(1000, QLatin1Char('x'));
    EXPECT_EQ(TextoBitacoraColumna(lejos + QStringLiteral(" @DIAM far"), QStringLiteral("DIAM")), QString());
    EXPECT_EQ(TextoBitacoraColumna(lejos + QStringLiteral(" @DIAM far @PESO 1"), QStringLiteral("DIAM")),
              QStringLiteral("far"));
}

} // namespace
