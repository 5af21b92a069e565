#include "platform/draw/Target.h"

#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace vt::draw;

namespace {
const qint32 Red = Rgb(255, 0, 0);
const qint32 Blue = Rgb(0, 0, 255);
} // namespace

TEST(Target, UserScaleMapsOntoAnyDeviceSize)
{
    for (QSize size : {QSize(640, 480), QSize(1280, 400)}) {
        ImageTarget t(size.width(), size.height());
        t.setScale(0, 0, 640, 480);
        t.Cls();
        t.FilledBox(320, 240, 640, 480, Red);
        EXPECT_EQ(t.Point(330, 250), Red) << size.width();
        EXPECT_EQ(t.Point(310, 230), Rgb(255, 255, 255)) << size.width();
        const QPointF d = t.toDevice(320, 240);
        EXPECT_DOUBLE_EQ(d.x(), size.width() / 2.0);
        EXPECT_DOUBLE_EQ(d.y(), size.height() / 2.0);
        EXPECT_NEAR(t.TextWidth("WWW") / t.unitsPerPixelX(),
                    QFontMetricsF(QFont("Arial", 8)).horizontalAdvance("WWW"), 6);
    }
}

TEST(Target, PixelScaleConvertsThePositionBothWays)
{
    ImageTarget t(1280, 960);
    t.setScale(0, 0, 640, 480);
    t.CurrentX = 100;
    t.CurrentY = 50;
    t.setPixelScale();
    EXPECT_DOUBLE_EQ(t.CurrentX, 200);
    EXPECT_DOUBLE_EQ(t.CurrentY, 100);
    EXPECT_DOUBLE_EQ(t.scaleWidth(), 1280);
    t.setUserScale();
    EXPECT_DOUBLE_EQ(t.CurrentX, 100);
    EXPECT_DOUBLE_EQ(t.scaleWidth(), 640);
}

TEST(Target, RecordsPrimitivesInTheScaleAsked)
{
    ImageTarget t(640, 480);
    t.setScale(0, 0, 640, 480);
    t.setRecording(true);
    t.DrawStyle = style::Dot;
    t.Line(1, 2, 3, 4, Red);
    t.LineTo(10, 4, Blue);
    t.setFontName("DejaVu Sans");
    t.ForeColor = Blue;
    t.CurrentX = 5;
    t.CurrentY = 6;
    t.Print("abc");
    t.setPixelScale();
    t.FillStyle = fill::Solid;
    t.FillColor = Red;
    t.Circle(7, 8, 3, Blue);
    const QList<Primitive>& r = t.recorded();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].kind, Kind::Line);
    EXPECT_EQ(r[0].points, (QList<QPointF>{{1, 2}, {3, 4}}));
    EXPECT_EQ(r[0].drawStyle, style::Dot);
    EXPECT_EQ(r[1].points, (QList<QPointF>{{3, 4}, {10, 4}}));
    EXPECT_EQ(r[1].color, Blue);
    EXPECT_EQ(r[2].kind, Kind::Text);
    EXPECT_EQ(r[2].text, "abc");
    EXPECT_EQ(r[2].fontName, "DejaVu Sans");
    EXPECT_EQ(r[2].points.front(), QPointF(5, 6));
    EXPECT_EQ(r[3].kind, Kind::Circle);
    EXPECT_TRUE(r[3].pixelScale);
    EXPECT_TRUE(r[3].filled);
    EXPECT_EQ(r[3].fillColor, Red);
    // Print leaves the position at the end of the text.
    t.setUserScale();
}

TEST(Target, PolygonFillAndBlend)
{
    ImageTarget t(100, 100);
    t.setScale(0, 0, 100, 100);
    t.Cls();
    t.FillPolygon({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, Red);
    EXPECT_EQ(t.Point(50, 50), Red);
    EXPECT_EQ(t.Point(5, 5), Rgb(255, 255, 255));
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(QColor(0, 0, 0));
    t.Blend(src, QRect(0, 0, 20, 20), 128);
    const QColor c(t.image().pixel(2, 2));
    EXPECT_NEAR(c.red(), 127, 2);
}

TEST(Target, LinesDrawTheSamePixelsAsOneLineAfterAnother)
{
    // Segments of every direction, reversed, a pixel long and of no length,
    // near and past the picture's edges, at a user scale of two device
    // pixels a unit and at pixel scale.
    std::vector<QLineF> lineas;
    std::uint32_t x = 2463534242u;
    const auto azar = [&x](int m) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return double(x % std::uint32_t(m));
    };
    for (int i = 0; i < 400; ++i) {
        const double x1 = azar(700) - 30 + azar(4) / 4, y1 = azar(540) - 30 + azar(4) / 4;
        switch (i % 5) {
        case 0: lineas.emplace_back(x1, y1, x1, y1 + azar(80) - 40); break;
        case 1: lineas.emplace_back(x1, y1, x1 + azar(80) - 40, y1); break;
        case 2: lineas.emplace_back(x1, y1, x1 + azar(3) - 1, y1 + azar(3) - 1); break;
        case 3: lineas.emplace_back(x1, y1, x1 + 0.3, y1 + azar(60)); break;
        default: lineas.emplace_back(x1, y1, x1 + azar(90) - 45, y1 + azar(90) - 45); break;
        }
    }
    for (const bool pixeles : {false, true}) {
        for (const int estilo : {style::Solid, style::Dot}) {
            ImageTarget una(1280, 960), todas(1280, 960);
            for (ImageTarget* t : {&una, &todas}) {
                t->setScale(0, 0, 640, 480);
                t->Cls();
                if (pixeles)
                    t->setPixelScale();
                t->DrawStyle = estilo;
            }
            for (const QLineF& l : lineas)
                una.Line(l.x1(), l.y1(), l.x2(), l.y2(), Red);
            todas.Lines(lineas, Red);
            EXPECT_TRUE(una.image() == todas.image()) << pixeles << " " << estilo;
            EXPECT_EQ(una.CurrentX, todas.CurrentX);
            EXPECT_EQ(una.CurrentY, todas.CurrentY);
        }
    }
}

TEST(Target, PaperWritesPagesOfAPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    {
        PaperTarget p(path, false, 150);
        EXPECT_TRUE(p.isPaper());
        EXPECT_EQ(p.pixelWidth(), 1275);
        EXPECT_DOUBLE_EQ(p.twipsPerPixelX(), 1440.0 / 150);
        p.setScale(0, 0, 640, 480);
        p.FilledBox(0, 0, 100, 100, Red);
        EXPECT_EQ(p.Point(10, 10), -1);
        p.NewPage();
        p.FilledBox(0, 0, 100, 100, Blue);
        p.EndDoc();
    }
    QProcess info;
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+2"))) << out.toStdString();
    EXPECT_TRUE(out.contains("612 x 792")) << out.toStdString();
}
