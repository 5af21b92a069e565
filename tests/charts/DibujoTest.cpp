#include "ChartsFixture.h"

#include "platform/ui/TestUi.h"

#include <QTemporaryDir>

#include <cmath>

using namespace vt;
using namespace vt::test;
using draw::Kind;

using Dibujo = ChartsFixture;

TEST_F(Dibujo, EqualTopAndBottomDrawOneLineShadedOrNot)
{
    for (int s : {0, -40, 60}) {
        picture(640, 480);
        Parametros().SombraColor = s;
        DibujaCaja(10, 50, 200, 50, c(4), false);
        const auto& r = image->recorded();
        ASSERT_EQ(r.size(), 1) << s;
        EXPECT_EQ(r[0].kind, Kind::Line);
        EXPECT_EQ(r[0].points, (QList<QPointF>{{10, 50}, {200, 50}}));
        EXPECT_EQ(r[0].color, c(4));
    }
}

TEST_F(Dibujo, BottomUpBoxesEqualTopDownOnes)
{
    for (int s : {0, -40, 100}) {
        Parametros().SombraColor = s;
        picture(640, 480);
        DibujaCaja(100, 100, 300, 250, c(4), true);
        const QImage down = image->image().copy();
        picture(640, 480);
        DibujaCaja(100, 250, 300, 100, c(4), true);
        EXPECT_EQ(image->image(), down) << s;
    }
}

// The shading line at y as the colour record's shading defines it.
static int expected(int comp, double s, double y, double y1, double y2)
{
    if (s < 0)
        return static_cast<int>(std::nearbyint(comp * (1 + s / 100 + (y2 - y) * (-s / 100) / (y2 - y1))));
    return static_cast<int>(
        std::nearbyint(255 - (255 - comp) * (1 - s / 100 + (y - y1) * (s / 100) / (y2 - y1))));
}

TEST_F(Dibujo, ShadingProbesMatchTheLinesOfTheShading)
{
    const qint32 color = draw::Rgb(200, 150, 100);
    for (int s : {-100, -40, 40, 100}) {
        picture(640, 480);
        Parametros().SombraColor = s;
        DibujaCaja(100, 100, 300, 300, color, false);
        for (int y : {100, 200, 300}) {
            const QColor got(image->image().pixel(200, y));
            EXPECT_NEAR(got.red(), expected(200, s, y, 100, 300), 2) << "s " << s << " y " << y;
            EXPECT_NEAR(got.green(), expected(150, s, y, 100, 300), 2) << "s " << s << " y " << y;
            EXPECT_NEAR(got.blue(), expected(100, s, y, 100, 300), 2) << "s " << s << " y " << y;
        }
        if (s == -100) {
            EXPECT_EQ(image->Point(200, 300), 0) << "the bottom row is black";
        }
        if (s == 100) {
            EXPECT_EQ(image->Point(200, 100), draw::Rgb(255, 255, 255)) << "the top row is white";
        }
    }
}

TEST_F(Dibujo, PaperInForegroundOrBlackModeDrawsOutlinesOnly)
{
    QTemporaryDir dir;
    struct Case {
        qint16 byn, fg, bg;
        bool fills;
    };
    for (const Case k : {Case{-1, 0, 0, false}, Case{0, -1, 0, false}, Case{0, 0, -1, true}}) {
        draw::PaperTarget paper(dir.filePath("p.pdf"), false, 72);
        paper.setScale(0, 0, 640, 480);
        paper.setRecording(true);
        Graficas().DestinoGrafico = &paper;
        Parametros().ParamImpresion.ColorByN = k.byn;
        Parametros().ParamImpresion.ColorFG = k.fg;
        Parametros().ParamImpresion.ColorBG = k.bg;
        DibujaCaja(10, 10, 100, 100, c(4), true);
        RellenaBanda(10, 200, 300, 150, 300, 250, c(4));
        QList<Kind> kinds;
        for (const draw::Primitive& p : paper.recorded())
            kinds << p.kind;
        if (k.fills) {
            EXPECT_EQ(kinds.mid(0, 3), (QList<Kind>{Kind::FilledBox, Kind::Box, Kind::Polygon}));
        } else {
            EXPECT_EQ(kinds, QList<Kind>{Kind::Box});
        }
        Graficas().DestinoGrafico = nullptr;
    }
}

TEST_F(Dibujo, ThePapersInkDarkensPaleTextsAndLinesInTheirHueAndKeepsDarkOnes)
{
    constexpr qint32 blanco = draw::Rgb(255, 255, 255);
    EXPECT_NEAR(ContrasteColores(0, blanco), 21, 1e-9);
    EXPECT_NEAR(ContrasteColores(blanco, blanco), 1, 1e-9);
    // The screen's pale heading, statistics and axis colours; a dark one stays.
    const struct {
        qint32 color;
        bool cambia;
    } casos[] = {{draw::Rgb(192, 192, 192), true}, {draw::Rgb(255, 255, 225), true}, {draw::Rgb(0, 255, 255), true},
                 {draw::Rgb(255, 255, 160), true}, {draw::Rgb(0, 0, 128), false}, {draw::Rgb(64, 64, 64), false}};
    for (const auto& k : casos) {
        for (const bool texto : {true, false}) {
            const qint32 t = TintaPapel(k.color, texto);
            const double minimo = texto ? 4.5 : 3.0;
            EXPECT_GE(ContrasteColores(t, blanco), minimo) << std::hex << k.color;
            if (!k.cambia) {
                EXPECT_EQ(t, k.color);
                continue;
            }
            // Just enough: a shade lighter would not do; the hue stays.
            EXPECT_LT(ContrasteColores(t, blanco), minimo + 0.3) << std::hex << k.color;
            const int r = k.color & 0xFF, g = (k.color >> 8) & 0xFF, b = (k.color >> 16) & 0xFF;
            const int tr = t & 0xFF, tg = (t >> 8) & 0xFF, tb = (t >> 16) & 0xFF;
            EXPECT_EQ(r >= g, tr >= tg) << std::hex << k.color;
            EXPECT_EQ(g >= b, tg >= tb) << std::hex << k.color;
        }
    }
    // On a page the map goes through every text and line it draws and
    // records; fills keep their colour.
    QTemporaryDir dir;
    draw::PaperTarget paper(dir.filePath("p.pdf"), false, 72);
    paper.setScale(0, 0, 640, 480);
    paper.setRecording(true);
    paper.setInkMap(TintaPapel);
    paper.ForeColor = draw::Rgb(0, 255, 255);
    paper.Print(QStringLiteral("10"));
    paper.Line(0, 0, 10, 10, draw::Rgb(0, 255, 255));
    paper.FilledBox(0, 0, 10, 10, draw::Rgb(0, 255, 255));
    ASSERT_EQ(paper.recorded().size(), 3);
    EXPECT_EQ(paper.recorded()[0].color, TintaPapel(draw::Rgb(0, 255, 255), true));
    EXPECT_EQ(paper.recorded()[1].color, TintaPapel(draw::Rgb(0, 255, 255), false));
    EXPECT_EQ(paper.recorded()[2].color, draw::Rgb(0, 255, 255));
    EXPECT_EQ(paper.drawn(), 3u);
    paper.Print(QString());
    EXPECT_EQ(paper.drawn(), 3u) << "an empty text draws nothing";
}

TEST_F(Dibujo, BandFillsTheParallelogramInsideItsOutline)
{
    RellenaBanda(100, 200, 400, 100, 400, 300, c(4));
    EXPECT_EQ(image->Point(250, 200), c(4));
    EXPECT_NE(image->Point(110, 110), c(4)) << "the fourth corner is (100, 400)";
    EXPECT_EQ(image->Point(110, 350), c(4));
}

TEST_F(Dibujo, TextAlignmentAndNullText)
{
    image->ForeColor = c(15);
    ImprimeIzq(10, 20, QString());
    EXPECT_TRUE(of(Kind::Text).isEmpty());
    EXPECT_DOUBLE_EQ(image->CurrentX, 10);
    EXPECT_DOUBLE_EQ(image->CurrentY, 20);
    ImprimeCentro(300, 40, QString());
    EXPECT_DOUBLE_EQ(image->CurrentX, 300);

    const double w = image->TextWidth("Media");
    ASSERT_GT(w, 0);
    ImprimeIzq(100, 50, "Media");
    ImprimeDer(100, 60, "Media");
    ImprimeCentro(100, 70, "Media");
    const auto t = of(Kind::Text);
    ASSERT_EQ(t.size(), 3);
    EXPECT_DOUBLE_EQ(t[0].points[0].x(), 100);
    EXPECT_DOUBLE_EQ(t[1].points[0].x(), 100 - w);
    EXPECT_DOUBLE_EQ(t[2].points[0].x(), 100 - w / 2);
    EXPECT_DOUBLE_EQ(t[2].points[0].y(), 70);
}

TEST_F(Dibujo, AjustaPxGrCases)
{
    struct Case {
        qint32 px, n, want;
    };
    for (const Case k : {Case{0, 1, -2}, Case{50, 30, 50}, Case{20, 30, 30}, Case{-5, 40, -40},
                         Case{1, 1, 2}, Case{0, 0, 0}}) {
        Parametros().ParamGrafica.PxGr = k.px;
        AjustaPxGr(k.n);
        EXPECT_EQ(Parametros().ParamGrafica.PxGr, k.want) << k.px << " " << k.n;
    }
}

TEST_F(Dibujo, PrintButtonTooltipFollowsTheSlots)
{
    Globales().IdiomaActual = 2;
    Globales().TablaIdioma.resize(2, 40, 3);
    Globales().TablaIdioma.set(2, 8, 2, "Print");
    Globales().TablaIdioma.set(2, 9, 2, "Copy");
    Parametros().Printer.Nombre = "Laser";
    ParamImpresionT& pi = Parametros().ParamImpresion;
    pi.NGraficas = 1;
    EXPECT_EQ(ActualbImpr(), "Print Laser");
    pi.NGraficas = 4;
    pi.Posicion = 4;
    EXPECT_EQ(ActualbImpr(), "Print1/4 Laser");
    pi.Posicion = 0;
    EXPECT_EQ(ActualbImpr(), "Print 1/4 Laser");
    pi.Posicion = 2;
    EXPECT_EQ(ActualbImpr(), "Print 3/4 Laser");

    const auto tips = TooltipsGrafica({"BClip", "BImpr", "bNoSuch"});
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[0], (QPair<QString, QString>("BImpr", " Print 3/4 Laser ")));
    EXPECT_EQ(tips[1], (QPair<QString, QString>("BClip", " Copy ")));
}

TEST_F(Dibujo, CirclesStayRoundInAStretchedWindow)
{
    for (QSize size : {QSize(640, 480), QSize(1280, 400)}) {
        picture(size.width(), size.height());
        image->FillStyle = draw::fill::Solid;
        image->FillColor = c(11);
        DibujaCirculo(320, 240, 5, c(11));
        const auto circles = of(Kind::Circle);
        ASSERT_EQ(circles.size(), 1);
        EXPECT_TRUE(circles[0].pixelScale);
        EXPECT_DOUBLE_EQ(circles[0].radius, 5);
        EXPECT_EQ(circles[0].points[0], QPointF(size.width() / 2, size.height() / 2));
        // Its extent in pixels is the same across and down.
        const QImage& img = image->image();
        int across = 0;
        int down = 0;
        for (int x = 0; x < img.width(); ++x)
            across += draw::FromQColor(img.pixel(x, size.height() / 2)) == c(11);
        for (int y = 0; y < img.height(); ++y)
            down += draw::FromQColor(img.pixel(size.width() / 2, y)) == c(11);
        EXPECT_GE(across, 10);
        EXPECT_LE(across, 12);
        EXPECT_EQ(across, down) << size.width();
        EXPECT_DOUBLE_EQ(image->scaleWidth(), 640) << "the scale is restored";
    }
    QTemporaryDir dir;
    draw::PaperTarget paper(dir.filePath("c.pdf"), false, 72);
    paper.setScale(0, 0, 640, 480);
    paper.setRecording(true);
    Graficas().DestinoGrafico = &paper;
    DibujaCirculo(100, 100, 5, c(11));
    ASSERT_EQ(paper.recorded().size(), 1);
    EXPECT_FALSE(paper.recorded()[0].pixelScale);
    EXPECT_DOUBLE_EQ(paper.recorded()[0].radius, 0.28 * 5);
    Graficas().DestinoGrafico = nullptr;
}

TEST_F(Dibujo, LineStyleOnPaperSetsTheSlotWidth)
{
    QTemporaryDir dir;
    draw::PaperTarget paper(dir.filePath("w.pdf"), false, 72);
    Graficas().DestinoGrafico = &paper;
    Parametros().ParamImpresion.Posicion = 2;
    Parametros().ParamImpresion.Lineas = {1, 3, 1, 1};
    FijaEstiloLinea(0);
    EXPECT_EQ(paper.DrawWidth, 3);
    FijaEstiloLinea(2);
    EXPECT_EQ(paper.DrawWidth, 1);
    EXPECT_EQ(paper.DrawStyle, 2);
    Graficas().DestinoGrafico = image.get();
    image->DrawWidth = 1;
    FijaEstiloLinea(0);
    EXPECT_EQ(image->DrawWidth, 1) << "the screen keeps its width";
}

TEST_F(Dibujo, ChartFontFollowsThePictureAndTheDialog)
{
    FuenteReporte f;
    f.FuenteFont = "DejaVu Sans";
    f.FuentePtos = 10;
    f.FuenteNegr = true;
    picture(613 * 2, 410 * 2); // 18390 x 12300 twips: twice the nominal picture
    AplicaFuenteGrafica(f, *image);
    EXPECT_EQ(image->fontName(), "DejaVu Sans");
    EXPECT_NEAR(image->fontSize(), 20, 0.01);
    EXPECT_TRUE(image->fontBold());

    // On paper the font follows the slot: a slot 45 % wide and 40 % high
    // of a 612 x 792 point page (12240 x 15840 twips).
    QTemporaryDir dir;
    draw::PaperTarget paper(dir.filePath("f.pdf"), false, 72);
    paper.setScale(0, 0, 64000.0 / 45, 48000.0 / 40);
    AplicaFuenteImpresora(f, paper);
    EXPECT_EQ(paper.fontName(), "DejaVu Sans");
    EXPECT_NEAR(paper.fontSize(), 10 * std::min(12240.0 / 9195 * 0.45, 15840.0 / 6150 * 0.40), 0.01);

    ui::TestUi ui;
    ui.answerFont(ui::Font{"DejaVu Serif", 12, false, true});
    EXPECT_TRUE(EligeFuenteGrafica(f));
    EXPECT_EQ(ui.last().font, (ui::Font{"DejaVu Sans", 10, true, false}));
    EXPECT_EQ(f, (FuenteReporte{"DejaVu Serif", 12, false, true}));
    ui.cancelFont();
    EXPECT_FALSE(EligeFuenteGrafica(f));
    EXPECT_EQ(f.FuenteFont, "DejaVu Serif");
}
