#include "ChartsFixture.h"

#include "charts/Curvas.h"
#include "platform/ui/TestUi.h"

#include <cmath>

using namespace vt;
using namespace vt::test;
using draw::Kind;

using Curvas = ChartsFixture;

namespace {
QList<draw::Primitive> coloured(const QList<draw::Primitive>& all, qint32 colour)
{
    QList<draw::Primitive> out;
    for (const draw::Primitive& p : all)
        if (p.kind == Kind::Line && p.color == colour)
            out.append(p);
    return out;
}
} // namespace

TEST_F(Curvas, NormalHeightsMatchTheClosedForm)
{
    Normal(100, 100, 500, 400, 0, 40, 20, 5);
    const auto curve = coloured(image->recorded(), c(12));
    ASSERT_EQ(curve.size(), 401);
    for (int x : {100, 180, 250, 300, 333, 500}) {
        const double v = (x - 100) * 0.1;
        const double y = 100 + 300 * (1 - std::exp(-(v - 20) * (v - 20) / (2.0 * 25)));
        EXPECT_NEAR(curve[x - 100].points[1].y(), y, 1e-9) << x;
        EXPECT_DOUBLE_EQ(curve[x - 100].points[1].x(), x);
    }
    const auto texts = of(Kind::Text);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0].text, "X");
}

TEST_F(Curvas, CapabilityLabelsEndInSigmaOrPlainS)
{
    struct Case {
        const char* kind;
        QString ending; // empty: no label
    };
    for (const Case& k : {Case{"CP", QString::fromUtf8("σ")}, Case{"CPM", QString::fromUtf8("σ")},
                          Case{"PP", "s"}, Case{"CM", "s"}, Case{"Cpk", QString()}}) {
        picture(640, 480);
        Parametros().ParamGrafica.CCpk = k.kind;
        Parametros().ParamGrafica.Sigm = 3;
        Normal(100, 100, 500, 400, 0, 40, 20, 5);
        QString all;
        for (const draw::Primitive& t : of(Kind::Text))
            all += t.text + "|";
        if (k.ending.isEmpty())
            EXPECT_EQ(all, "X|") << k.kind;
        else if (k.ending == "s")
            EXPECT_EQ(all, "X|-3s|+3s|") << k.kind;
        else
            EXPECT_EQ(all, "X|-3|" + k.ending + "||+3|" + k.ending + "||") << k.kind;
    }
}

TEST_F(Curvas, NarrowBoxShrinksTheCrossesToPoints)
{
    struct Case {
        int right;
        double vertical, horizontal;
    };
    for (const Case k : {Case{249, 0, 0}, Case{250, 3, 2}, Case{399, 3, 2}, Case{400, 4, 3}}) {
        picture(640, 480);
        Normal(100, 100, k.right, 400, 0, 40, 20, 5);
        const auto marks = coloured(image->recorded(), c(16));
        ASSERT_EQ(marks.size(), 2 * 8) << k.right; // k = -4..4 except 0 inside the box
        EXPECT_DOUBLE_EQ(marks[0].points[1].y() - marks[0].points[0].y(), 2 * k.vertical) << k.right;
        EXPECT_DOUBLE_EQ(marks[1].points[1].x() - marks[1].points[0].x(), 2 * k.horizontal) << k.right;
    }
}

TEST_F(Curvas, MeanOutsideTheBoxKeepsTheCurve)
{
    Normal(100, 100, 500, 400, 0, 40, 60, 5);
    EXPECT_TRUE(of(Kind::Text).isEmpty());
    EXPECT_EQ(coloured(image->recorded(), c(12)).size(), 401);
    EXPECT_TRUE(coloured(image->recorded(), c(14)).isEmpty());
}

TEST_F(Curvas, NoNormalWithLowerPointAtTheCentre)
{
    NoNormal(100, 100, 500, 400, 0, 40, 20, 20, 32);
    const auto curve = coloured(image->recorded(), c(12));
    // Left half: x 100 to 300 along the bottom edge.
    for (int i = 0; i <= 200; ++i)
        ASSERT_DOUBLE_EQ(curve[i].points[1].y(), 400) << i;
    // The right half rises to the top at x(M).
    EXPECT_EQ(curve[201].points[1], QPointF(300, 100));
    const auto marks = coloured(image->recorded(), c(16));
    ASSERT_GE(marks.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const QPointF centre = (marks[i].points[0] + marks[i].points[1]) / 2;
        EXPECT_EQ(centre, QPointF(300, 400)) << i;
    }
    QStringList labels;
    for (const draw::Primitive& t : of(Kind::Text))
        labels << t.text;
    EXPECT_EQ(labels, (QStringList{"Lp", "Up", "M"}));
}

TEST_F(Curvas, NonNormalSpreadsDifferBelowAndAbove)
{
    // Lp 4 below and Up 8 above the centre: three spreads each side.
    EXPECT_DOUBLE_EQ(BrechaNoNormal(10, 10, 4, 18), 0);
    const double sL = 2;
    EXPECT_NEAR(BrechaNoNormal(4, 10, 4, 18), 1 - std::exp(-36 / (2 * sL * sL)), 1e-12);
    const double sU = 8.0 / 3;
    EXPECT_NEAR(BrechaNoNormal(18, 10, 4, 18), 1 - std::exp(-64 / (2 * sU * sU)), 1e-12);
}

TEST_F(Curvas, SidewaysCurves)
{
    NormalH(500, 100, 600, 400, 10, 10, 10, 2, 0, 20);
    EXPECT_EQ(of(Kind::Point).size(), 1) << "equal ends draw a single point";
    EXPECT_TRUE(of(Kind::Line).isEmpty());
    EXPECT_EQ(of(Kind::Point)[0].points[0], QPointF(600, 250));

    picture(640, 480);
    NormalH(500, 100, 600, 400, 5, 15, 10, 2, 0, 20);
    const auto line = of(Kind::Line);
    ASSERT_EQ(line.size(), 150);
    // The peak touches the right edge at the mean's height.
    EXPECT_NEAR(line[74].points[1].x(), 600, 1e-9);
    EXPECT_DOUBLE_EQ(line[74].points[1].y(), 250);

    picture(640, 480);
    NoNormalH(500, 100, 600, 400, 5, 15, 10, 7, 16, 0, 20);
    EXPECT_FALSE(of(Kind::Line).isEmpty());
    EXPECT_TRUE(coloured(image->recorded(), c(16)).isEmpty()) << "no marks";
}

TEST_F(Curvas, FailureOfASidewaysCurveIsReported)
{
    Globales().IdiomaActual = 1;
    Globales().TablaIdioma.resize(2, 80, 3);
    Globales().TablaIdioma.set(1, 78, 0, "Avise.");
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    // A value far above the top edge lies beyond the loop's whole numbers.
    NormalH(500, 100, 600, 400, 0, 1e9, 10, 2, 0, 20);
    ASSERT_EQ(ui.shown().size(), 1);
    const QString text = ui.last().text;
    EXPECT_TRUE(text.startsWith("Salida. NormalH(500, 100, 600, 400, 0, 1000000000, 10, 2, 0, 20).\n\n\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("6.- Overflow")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\nAvise.")) << text.toStdString();
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
}
