#include "analysis/ParetoDibujo.h"

#include "charts/ChartsFixture.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

class ParetoDibujo : public test::ChartsFixture {
protected:
    // Texts drawn, in order, with their top.
    QList<std::pair<QString, double>> textos() const
    {
        QList<std::pair<QString, double>> out;
        for (const draw::Primitive& p : of(draw::Kind::Text))
            out.append({p.text, p.points.value(0).y()});
        return out;
    }
    double yDe(const QString& texto) const
    {
        for (const auto& [t, y] : textos())
            if (t == texto)
                return y;
        return -1;
    }
    bool hay(const QString& texto) const { return yDe(texto) >= 0; }

    LeyendaPareto leyenda(int n) const
    {
        LeyendaPareto l;
        l.descripciones << QString();
        for (int i = 1; i <= n; ++i)
            l.descripciones << QStringLiteral("Causa %1").arg(i);
        l.costos.assign(size_t(n) + 1, 2.5);
        l.total = QStringLiteral("Total");
        l.plegado = QStringLiteral("Otras");
        return l;
    }
};

} // namespace

TEST_F(ParetoDibujo, FoldedSlotIsLabelledAsTheRestWithoutCost)
{
    std::vector<double> m{0};
    for (int i = 1; i <= 12; ++i) {
        m.push_back(13 - i);
        m[0] += 13 - i;
    }
    const DiagramaPareto d = AcumulaN(m, 10);
    LeyendaPareto l = leyenda(12);
    l.paso = 17;
    Rayas(d, 44, 287, 21, 259, true, true, l);
    EXPECT_TRUE(hay(QStringLiteral("Otras")));
    EXPECT_FALSE(hay(QStringLiteral("Causa 10 (x2.5)")));
    EXPECT_TRUE(hay(QStringLiteral("Causa 9 (x2.5)")));
    // Rows 17 apart below the box: row i at y2 + 14 + 17 i.
    EXPECT_EQ(yDe(QStringLiteral("Causa 1 (x2.5)")), 259 + 14 + 17);
    EXPECT_EQ(yDe(QStringLiteral("Causa 2 (x2.5)")), 259 + 14 + 34);
    // Row 10 holds the rest: 3 + 2 + 1 of a total of 78.
    QStringList fila10;
    for (const auto& [t, y] : textos())
        if (y == 259 + 14 + 170)
            fila10 << t;
    EXPECT_EQ(fila10, (QStringList{QStringLiteral("10."), QStringLiteral("Otras"), QStringLiteral("6"),
                                   QStringLiteral("7.7%")}));
}

TEST_F(ParetoDibujo, TwentySlotsTakeTwoLegendColumns)
{
    std::vector<double> m{0};
    for (int i = 1; i <= 20; ++i) {
        m.push_back(100 + i);
        m[0] += 100 + i;
    }
    const DiagramaPareto d = AcumulaN(m, 20);
    ASSERT_EQ(d.K, 21);
    Rayas(d, 44, 607, 94, 302, true, false, leyenda(20));
    // The largest is category 20 (first row); category 10 is row 11, in the second column.
    double x11 = -1, x1 = -1, y11 = -1;
    for (const draw::Primitive& p : of(draw::Kind::Text)) {
        if (p.text == QStringLiteral("Causa 20"))
            x1 = p.points.value(0).x();
        if (p.text == QStringLiteral("Causa 10")) {
            x11 = p.points.value(0).x();
            y11 = p.points.value(0).y();
        }
    }
    EXPECT_EQ(x1, 44 - 8);
    EXPECT_EQ(x11, 44 + 320 - 8);
    EXPECT_EQ(y11, 302 + 14 + 14);
}

TEST_F(ParetoDibujo, NothingCountedDrawsSlotZeroOnAnAxisOfZeroToOne)
{
    const DiagramaPareto d = AcumulaN({0, 0, 0}, 20);
    Rayas(d, 44, 607, 94, 302, true, false, leyenda(2));
    EXPECT_TRUE(hay(QStringLiteral("Total")));
    EXPECT_FALSE(hay(QStringLiteral("Causa 1")));
    EXPECT_TRUE(hay(QStringLiteral("1")));
    EXPECT_TRUE(hay(QStringLiteral("0")));
    EXPECT_FALSE(hay(QStringLiteral("2")));
    // No bar and no cumulative line in colour 12.
    for (const draw::Primitive& p : of(draw::Kind::Line))
        EXPECT_NE(p.color, c(12));
}
