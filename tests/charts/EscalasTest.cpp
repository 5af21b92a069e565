/*
 * Checks the scales, axis labels and point notes of a chart by reading back the text that was
 * drawn. The fixture's picture records each primitive, so a test draws, picks the text primitives
 * in drawing order and compares their words, places, colours and font sizes. The record grows with
 * each drawing, so a test that draws twice clears it in between, or the labels of both would be
 * read as one scale. The label step and the axis label's text are tested by their results alone,
 * without a drawing.
 */
#include "charts/Escalas.h"

#include "ChartsFixture.h"
#include "platform/vb/Dates.h"

#include <QDateTime>

namespace vt::test {
namespace {

class Escalas : public ChartsFixture {
protected:
    // Empty texts are recorded too, so they are dropped here and the counts hold only labels that
    // show.
    QStringList textos() const
    {
        QStringList out;
        for (const draw::Primitive& p : of(draw::Kind::Text))
            if (!p.text.isEmpty())
                out << p.text;
        return out;
    }
    // Clears the record first, which lets one test call it again and again and see only the last
    // scale. The scale is a vertical one from y 40 to y 440.
    QStringList escala(double minimo, double maximo, int pasos = 10)
    {
        image->clearRecord();
        Escala(QStringLiteral("V"), minimo, maximo, 50, 40, 600, 440, pasos, 0);
        return textos();
    }
};

TEST_F(Escalas, DecimalsFollowTheRange)
{
    // Equal limits still need a scale: 5 to 5 is opened to 5 to 5.1, and 10 steps of 0.01 give 11
    // labels with three decimals. At 0 to 0 the labels all stay "0".
    const QStringList cinco = escala(5, 5);
    ASSERT_EQ(cinco.size(), 11);
    EXPECT_EQ(cinco.first().trimmed(), QStringLiteral("5.000"));
    EXPECT_EQ(cinco.last().trimmed(), QStringLiteral("5.100"));
    for (const QString& t : escala(0, 0))
        EXPECT_EQ(t.trimmed(), QStringLiteral("0"));
    EXPECT_EQ(escala(0, 1).last().trimmed(), QStringLiteral("1.00"));
    EXPECT_EQ(escala(0, 1).at(1).trimmed(), QStringLiteral("0.10"));
    EXPECT_EQ(escala(0, 10).last().trimmed(), QStringLiteral("10.0"));
    EXPECT_EQ(escala(0, 100).last().trimmed(), QStringLiteral("100"));
    EXPECT_EQ(escala(10, 0).first().trimmed(), QStringLiteral("0.0"));  // swapped
}

TEST_F(Escalas, VerticalLabelsEndAtTheLeftEdgeFromTheBottomUp)
{
    // The first text recorded is the label of the minimum, since a vertical scale is written
    // upwards. Axis "X" is neither vertical nor horizontal and writes no label.
    Escala(QStringLiteral("V"), 0, 100, 50, 40, 600, 440, 4, 0);
    const QList<draw::Primitive> t = of(draw::Kind::Text);
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.first().color, c(15));
    image->clearRecord();
    Escala(QStringLiteral("X"), 0, 100, 50, 40, 600, 440, 4, 0);
    EXPECT_TRUE(textos().isEmpty());
}

TEST_F(Escalas, VerticalLabelsStayOnThePage)
{
    // Beside the leftmost collective panel a diameter's scale ends 28 units
    // from the page's edge: "25.050" would lose its "2" off the page.
    const double puntos = image->fontSize();
    // From 60 there is room for the label in the chart's font; from 28 and 12 the text must still
    // begin at x 0 or later. Six steps give seven labels, with the maximum 25.05 last.
    for (int izq : {60, 28, 12}) {
        SCOPED_TRACE(izq);
        image->clearRecord();
        Escala(QStringLiteral("V"), 24.95, 25.05, izq, 40, 0, 440, 6, 3);
        const QList<draw::Primitive> t = of(draw::Kind::Text);
        ASSERT_EQ(t.size(), 7);
        EXPECT_EQ(t.last().text.trimmed(), QStringLiteral("25.050"));
        for (const draw::Primitive& p : t)
            EXPECT_GE(p.points.value(0).x(), 0) << p.text.toStdString();
        // Room enough keeps the chart's font.
        if (izq == 60) {
            EXPECT_EQ(t.first().fontSize, puntos);
        }
        // Whatever size the labels were drawn in, the target must get its font size back, or the
        // text drawn next would change with the scale.
        EXPECT_EQ(image->fontSize(), puntos);
    }
}

TEST_F(Escalas, IntegerScaleStepsDownFromTheMaximum)
{
    // The step is a whole number: 7 over 10 steps gives 1, and 25 over 10 is 2.5, raised to 3.
    // Counting starts at the maximum, so 25 goes down to 1 and the minimum 0 gets no label, as the
    // next would be -2. Equal limits write the value twice.
    EscalaEntera(QStringLiteral("V"), 0, 7, 50, 40, 600, 440, 10);
    EXPECT_EQ(textos().join(QLatin1Char(',')).remove(QLatin1Char(' ')), QStringLiteral("7,6,5,4,3,2,1,0"));
    image->clearRecord();
    EscalaEntera(QStringLiteral("H"), 0, 25, 50, 40, 600, 440, 10);
    EXPECT_EQ(textos().join(QLatin1Char(',')).remove(QLatin1Char(' ')), QStringLiteral("25,22,19,16,13,10,7,4,1"));
    image->clearRecord();
    EscalaEntera(QStringLiteral("V"), 3, 3, 50, 40, 600, 440, 10);
    EXPECT_EQ(textos().join(QLatin1Char(',')).remove(QLatin1Char(' ')), QStringLiteral("3,3"));
}

TEST_F(Escalas, TheLabelStepGivesEachLabelItsCellsAndAGapAndIsNeverLowered)
{
    const QString etiqueta = QStringLiteral("10");
    const double ancho = image->TextWidth(etiqueta);
    // The gap is a third of the label or one space, whichever is wider. With a label 10 wide and a
    // gap of 3.3, cells of 5 need a step of 3: 15 holds 13.3, while 10 does not.
    const double hueco = std::max(ancho * 0.33, image->TextWidth(QStringLiteral(" ")));
    // Cells of half, nine tenths, once and twice a label, and very narrow ones.
    for (const double celda : {ancho / 2, ancho * 0.9, ancho, ancho * 2, ancho / 40}) {
        qint16 tics = 1;
        ElevaPasoEtiquetas(&tics, etiqueta, celda);
        // The small allowance is for rounding, where the cells match the label and its gap
        // exactly.
        EXPECT_GE(tics * celda, ancho + hueco - 1e-9) << celda;
        if (tics > 1) {
            EXPECT_LT((tics - 1) * celda, ancho + hueco) << "the smallest such step, " << celda;
        }
    }
    // A step raised before stays; nothing without a step, a label or cells.
    qint16 tics = 9;
    ElevaPasoEtiquetas(&tics, etiqueta, ancho * 2);
    EXPECT_EQ(tics, 9);
    ElevaPasoEtiquetas(nullptr, etiqueta, ancho);
    ElevaPasoEtiquetas(&tics, QString(), ancho / 10);
    ElevaPasoEtiquetas(&tics, etiqueta, 0);
    EXPECT_EQ(tics, 9);
    // A million points in a page's width stop at the largest step.
    tics = 1;
    ElevaPasoEtiquetas(&tics, etiqueta, 1e-6);
    EXPECT_EQ(tics, 32767);
}

TEST(EtiquetaEjeX, PiecesOfTheDatePatternAndTheOtherTypes)
{
    FilaEtiqueta fila;
    fila.Fecha = QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9));
    fila.Turno = QStringLiteral("B");
    fila.N = 812;
    struct Caso {
        const char* tipo;
        const char* patron;
        const char* esperado;
    };
    // Each letter of a pattern is replaced by itself, so "DD" writes day 4 twice and gives "44".
    // Hour, day and month have no leading zero, minutes and seconds do, letters without a meaning
    // such as "h" stay, and outer spaces are trimmed. Type "A" takes the row's N, "R" the number
    // passed last, and an unknown type gives an empty label.
    const Caso casos[] = {
        {"F", "DD/MM", "44/33"}, {"F", "Hhm", "7h05"}, {"F", " YY-s T ", "2626-09 B"}, {"F", "W", "10"},
        {"A", "", "812"},        {"R", "", "17"},      {"Z", "DD", ""},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(EtiquetaEjeX(QString::fromLatin1(k.tipo), QString::fromLatin1(k.patron), fila, 17),
                  QString::fromLatin1(k.esperado))
            << k.tipo << " " << k.patron;
    // Without a date its pieces vanish but the pattern's other characters remain, so "D/M T"
    // leaves "/ A". A row without a column value gives an empty label, not a zero.
    FilaEtiqueta sinFecha;
    sinFecha.Turno = QStringLiteral("A");
    EXPECT_EQ(EtiquetaEjeX(QStringLiteral("F"), QStringLiteral("D/M T"), sinFecha, 1), QStringLiteral("/ A"));
    EXPECT_EQ(EtiquetaEjeX(QStringLiteral("C"), QString(), sinFecha, 1), QString());
    sinFecha.Columna = 4.5;
    EXPECT_EQ(EtiquetaEjeX(QStringLiteral("C"), QString(), sinFecha, 1), QStringLiteral("4.5"));
    // The list form writes at the index given and fills the places before it with empty strings:
    // index 3 in an empty list makes four entries.
    QStringList etiquetas;
    EtiquetaEjeX(etiquetas, QStringLiteral("R"), QString(), fila, 3);
    EXPECT_EQ(etiquetas, (QStringList{QString(), QString(), QString(), QStringLiteral("3")}));
}

TEST_F(Escalas, PointLabelsWriteEachPieceEndedByAnAmpersand)
{
    // Texts are indexed by point number, so entry 0 is unused. An ampersand ends a piece: "rest"
    // has none after it and is not written, nor is the whole of point 2's text.
    PuntosEtapa p = Etapa({0, 10});
    EtiquetasPuntos(p, 1, 0, 0, 400, 100, 2, 0, 10, 0,
                    {QString(), QStringLiteral("one&&two&rest"), QStringLiteral("no ampersand")});
    const QList<draw::Primitive> t = of(draw::Kind::Text);
    QStringList escritos;
    for (const draw::Primitive& x : t)
        if (!x.text.isEmpty())
            escritos << x.text;
    EXPECT_EQ(escritos, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    ASSERT_GE(t.size(), 2);
    // Point 1 of 2 cells of 200: x = 200 x 0.5 + 4; value 0 at the bottom.
    EXPECT_NEAR(t.first().points.first().x(), 104, 0.5);
    EXPECT_NEAR(t.first().points.first().y(), 94, 0.5);
    // One line of 11 units below the first piece: the empty piece between the two ampersands takes
    // no line of its own.
    EXPECT_NEAR(t.last().points.first().y(), 105, 0.5);
    EXPECT_EQ(t.first().color, c(16));
}

TEST_F(Escalas, PointLabelsAreCutNearTheRightEdge)
{
    // The text starts near x 594, the middle of the only cell plus 4, so some 29 units are left
    // for 200 letters. What is kept may pass the right edge 620 by 3 units at most.
    PuntosEtapa p = Etapa({5});
    const QString largo(200, QLatin1Char('W'));
    EtiquetasPuntos(p, 1, 560, 0, 620, 100, 1, 0, 10, 0, {QString(), largo + QLatin1Char('&')});
    const QList<draw::Primitive> t = of(draw::Kind::Text);
    ASSERT_FALSE(t.isEmpty());
    const QString escrito = t.first().text;
    EXPECT_LT(escrito.size(), largo.size());
    EXPECT_LE(t.first().points.first().x() + image->TextWidth(escrito), 623);
}

TEST_F(Escalas, LogNotesOfEachPointsRows)
{
    PuntosEtapa p = Etapa({0, 10});
    const BitacorasPorFila bitacoras{{11, QStringLiteral("@DIAM (a)")},
                                     {12, QStringLiteral("@DIAM (b) @DIA (not mine)")},
                                     {13, QStringLiteral("@DIA (x)")}};
    // The row list is read two to a point after an unused entry 0: point 1 has rows 11 and 12,
    // point 2 has 0 and 13, where 0 stands for no row. Row 13 speaks only of DIA, which must not
    // match DIAM, so point 2 gets no note.
    NotasBitacoraPuntos(p, 1, 0, 0, 400, 100, 2, 0, 10, 0, bitacoras, QStringLiteral("DIAM"), {0, 11, 12, 0, 13}, 2);
    QList<draw::Primitive> notas;
    for (const draw::Primitive& x : of(draw::Kind::Text))
        if (!x.text.isEmpty())
            notas << x;
    ASSERT_EQ(notas.size(), 2);
    EXPECT_EQ(notas.at(0).text, QStringLiteral("a"));
    EXPECT_EQ(notas.at(1).text, QStringLiteral("b"));
    EXPECT_NEAR(notas.at(1).points.first().y() - notas.at(0).points.first().y(), 11, 0.5);
    // Row 99 is not among the logs, and the call must raise an error instead of drawing.
    EXPECT_THROW(NotasBitacoraPuntos(p, 1, 0, 0, 400, 100, 2, 0, 10, 0, bitacoras, QStringLiteral("DIAM"), {0, 99}, 1),
                 vb::VbError);
}

} // namespace
} // namespace vt::test
