#include "ChartsFixture.h"

#include "charts/RangosDensos.h"

#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <functional>

using namespace vt;
using namespace vt::test;
using draw::Kind;

using Series = ChartsFixture;

TEST_F(Series, NoPointsWithMarkersDrawsNothing)
{
    PuntosEtapa p = Etapa({});
    DibujaSerie(p, 1, 60, 40, 560, 440, 0, 0, 10, 0, 12, 1, 0, 1);
    EXPECT_TRUE(image->recorded().isEmpty());
    EXPECT_DOUBLE_EQ(RadioMarcador(0), 1);
    EXPECT_EQ(image->FillStyle, draw::fill::Transparent);
}

TEST_F(Series, MarkerOfTheLowestAlarmBit)
{
    struct Case {
        qint32 alarma;
        qint32 pictograma; // 0: the ordinary circle; -1: no marker
    };
    for (const Case k : {Case{0, 0}, Case{0x8000, 0}, Case{0x10000, 0}, Case{0x20 | 0x8000, 0x20},
                         Case{8 | 1, 1}, Case{4096 | 8192, 4096}, Case{0x4000, -1}}) {
        picture(640, 480);
        PuntosEtapa p = Etapa({5}, {k.alarma});
        DibujaSerie(p, 1, 60, 40, 560, 440, 1, 0, 10, 0, 12, 1, 0, 1);
        const auto circles = of(Kind::Circle);
        const auto polys = of(Kind::Polygon);
        if (k.pictograma == 0) {
            EXPECT_EQ(circles.size(), 1) << k.alarma;
            EXPECT_TRUE(polys.isEmpty()) << k.alarma;
        } else if (k.pictograma < 0) {
            EXPECT_TRUE(circles.isEmpty() && polys.isEmpty()) << k.alarma;
        } else {
            ASSERT_EQ(polys.size(), 1) << k.alarma;
            EXPECT_TRUE(circles.isEmpty());
            // The outline of that bit's direction string, from the point.
            picture(640, 480);
            image->setPixelScale();
            const QList<QPointF> want = TrazaRumbos(310, 240, RumboPictograma(k.pictograma), 5.0 / 2800 *
                                                    (k.pictograma == 4096 ? 0.9 : 1));
            EXPECT_EQ(polys[0].points, want) << k.alarma;
        }
    }
    // Without the alarm option every point is a circle.
    picture(640, 480);
    Parametros().ParamGrafica.Alrm = "N";
    PuntosEtapa p = Etapa({5}, {1});
    DibujaSerie(p, 1, 60, 40, 560, 440, 1, 0, 10, 0, 12, 1, 0, 1);
    EXPECT_EQ(of(Kind::Circle).size(), 1);
}

TEST_F(Series, EveryPictogramIsClosedAndFilledAtItsFillPoints)
{
    for (qint32 bit : BitsPictograma) {
        picture(640, 480);
        DibujaPictograma(320, 240, bit, 5.0 / 2800);
        const auto lines = of(Kind::Line);
        ASSERT_FALSE(lines.isEmpty()) << bit;
        const auto polys = of(Kind::Polygon);
        ASSERT_EQ(polys.size(), 1);
        EXPECT_EQ(lines.back().points[1], polys[0].points.front()) << "closed, bit " << bit;
        for (const draw::Primitive& l : lines)
            EXPECT_EQ(l.color, draw::Rgb(2, 1, 3));
        image->setPixelScale();
        for (const QPointF& f : PuntosRelleno(bit))
            EXPECT_EQ(image->Point(320 + f.x(), 240 + f.y()), c(6)) << "bit " << bit;
        image->setUserScale();
    }
    picture(640, 480);
    DibujaPictograma(320, 240, 0x4000, 5.0 / 2800);
    EXPECT_TRUE(of(Kind::Polygon).isEmpty());
}

TEST_F(Series, UnknownHeadingKeepsPositionAndPen)
{
    image->setPixelScale();
    const QList<QPointF> o = TrazaRumbos(100, 100, "E 2  PD   ZZ9  S 4  PU   W 9  ", 1.0 / 640);
    // E 2 moves 2 across, the unknown heading neither moves nor lifts the pen.
    EXPECT_EQ(o, (QList<QPointF>{{102, 100}, {102, 103}}));
    const auto lines = of(Kind::Line);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].points, (QList<QPointF>{{102, 100}, {102, 103}}));
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{93, 103}, {102, 100}})) << "closing line";
}

TEST_F(Series, OnePointStepSeriesCrossesItsCell)
{
    PuntosEtapa p = Etapa({5});
    DibujaSerie(p, 1, 100, 40, 300, 440, 1, 1, 10, 0, 12, 0, -1, 1);
    const auto lines = of(Kind::Line);
    ASSERT_EQ(lines.size(), 2);
    // Cell width 100: from the left edge up to the value, then to the right edge.
    EXPECT_EQ(lines[0].points, (QList<QPointF>{{100, 240}, {100, 240}}));
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{100, 240}, {200, 240}}));
}

TEST_F(Series, FlatRangePutsEveryPointOnTheBottomEdge)
{
    PuntosEtapa p = Etapa({3, 3, 3});
    DibujaSerie(p, 1, 100, 40, 400, 440, 3, 0, 3, 3, 12, 0, 0, 1);
    for (const draw::Primitive& l : of(Kind::Line))
        EXPECT_DOUBLE_EQ(l.points[1].y(), 440);
}

TEST_F(Series, ShadedBoxStylesLeaveNoGapAtFractionalCells)
{
    for (int estilo : {4, 5}) {
        for (int s : {0, -50}) {
            picture(1280, 960);
            Parametros().SombraColor = s;
            image->clearRecord();
            PuntosEtapa p = Etapa({2, 7, 4, 9, 1, 6, 3});
            DibujaSerie(p, 1, 61, 40, 561, 440, 7, 2, 10, 0, 2, 0, estilo, 1);
            // Cell width 500 / 9; the boxes reach the plot's edge together.
            const QImage& img = image->image();
            const int row = estilo == 4 ? 40 : 438; // inside every box
            const int from = static_cast<int>(image->toDevice(62, 0).x());
            const int to = static_cast<int>(image->toDevice(61 + 7 * 500.0 / 9 - 1, 0).x());
            for (int x = from; x <= to; ++x)
                ASSERT_NE(QColor(img.pixel(x, row * 2)), QColor(Qt::white))
                    << "style " << estilo << " shading " << s << " x " << x;
        }
    }
}

TEST_F(Series, AllZeroHistogramDrawsNoBars)
{
    DibujaBarras({0, 0, 0, 0}, 100, 100, 500, 400, 4);
    EXPECT_TRUE(image->recorded().isEmpty());
    DibujaBarras({1, 0, 2, 0}, 100, 100, 420, 400, 4);
    const auto boxes = of(Kind::FilledBox);
    ASSERT_EQ(boxes.size(), 2);
    // Gap 1 + Int(320 / 320) = 2 on each side; the fullest class reaches top + 4.
    EXPECT_EQ(boxes[1].points, (QList<QPointF>{{262, 104}, {338, 397}}));
    EXPECT_EQ(boxes[0].points[0].y(), vb::Int(104 + 296 * 0.5));
    EXPECT_EQ(of(Kind::Box).size(), 2);
}

TEST_F(Series, SideHistogramGrowsRightFromTheLeftEdge)
{
    DibujaBarrasLaterales({0, 1, 4, 2, 0}, 500, 100, 600, 400, 2);
    const auto boxes = of(Kind::FilledBox);
    ASSERT_EQ(boxes.size(), 3);
    for (const draw::Primitive& b : boxes)
        EXPECT_EQ(b.points[0].x(), 500);
    EXPECT_EQ(boxes[1].points[1].x(), 600) << "the fullest class spans the width";
    // Class 0 is at the bottom: class 2's box lies above class 1's.
    EXPECT_LT(boxes[1].points[0].y(), boxes[0].points[0].y());
}

TEST_F(Series, RangesDrawEndMarks)
{
    PuntosEtapa p;
    p.Dimensiona(1, 2);
    p.NumeraPosiciones();
    p.ValoresPunto(1, 1) = 8;
    p.ValoresPunto(1, 2) = 2;
    DibujaRangos(p, 1, 2, 100, 40, 200, 440, 1, 0, 10, 0, 16, 2, 1);
    const auto lines = of(Kind::Line);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].points, (QList<QPointF>{{150, 120}, {150, 360}}));
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{147, 115}, {153, 125}}));
    EXPECT_EQ(lines[0].color, c(16));
}

TEST_F(Series, GreekLetterInTheCurrentFont)
{
    image->setFontName("DejaVu Sans");
    ImprimeSimboloDer(300, 10, "+3", "s", "");
    const auto t = of(Kind::Text);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[1].text, QString::fromUtf8("σ"));
    EXPECT_EQ(t[1].fontName, "DejaVu Sans");
    EXPECT_NEAR(t[0].points[0].x() + image->TextWidth("+3") + image->TextWidth(QString::fromUtf8("σ")), 300, 1e-9);
}

TEST_F(Series, EachWindowKeepsItsOwnAlarmWords)
{
    DatosGrafica a;
    DatosGrafica b;
    a.AlarmasGrafica.Dimensiona(10, 2);
    b.AlarmasGrafica.Dimensiona(10, 2);
    b.AlarmasGrafica(7, 1) = 0x20;
    PuntosEtapa etapa = Etapa({1, 2, 3}, {0, 4, 1});
    // The second stage of window A: points 8 to 10.
    a.CopiaAlarmasEtapa(etapa, 1, 1, 10, 3);
    EXPECT_EQ(a.AlarmasGrafica(9, 1), 4);
    EXPECT_EQ(a.AlarmasGrafica(10, 1), 1);
    EXPECT_EQ(b.AlarmasGrafica(7, 1), 0x20);
    EXPECT_EQ(b.AlarmasGrafica(9, 1), 0) << "another window's drawing leaves this one's alarms";
    EXPECT_THROW(a.CopiaAlarmasEtapa(etapa, 1, 1, 12, 3), vb::VbError);
    Parametros().ParamGrafica.Alrm = "N";
    b.CopiaAlarmasEtapa(etapa, 1, 1, 10, 3);
    EXPECT_EQ(b.AlarmasGrafica(10, 1), 0);
}

TEST_F(Series, ADenseLinePutsItsPictogramsOnAsOneLayerWithTheSamePicture)
{
    // Lines of more points than pixel columns, every point alarmed, drawn
    // once as a dense line and once as the line alone followed by every
    // point's pictogram in order: the pictures must be equal to the pixel.
    // A few values (most pictograms on a pixel another one already holds),
    // a spread of values over many pixel rows with runs of different bits
    // as a real chart has them, pictures whose pixels are not whole units
    // of the scale, and lines reaching past device pixel 1024, where the
    // outline's positions round differently.
    struct Case {
        const char* what;
        int ancho, alto, puntos;
        bool pocos;
    };
    for (const Case k : {Case{"five values", 1280, 960, 20000, true},
                         Case{"a spread of values", 1280, 960, 30000, false},
                         Case{"pixels not whole units", 1000, 700, 12000, false},
                         Case{"a wide picture", 2200, 1300, 30000, false}}) {
        SCOPED_TRACE(k.what);
        QList<double> v;
        QList<qint32> a;
        for (int i = 0; i < k.puntos; ++i) {
            v << (k.pocos ? 40 + (i / 7 % 5) * 10 : 50 + 40 * std::sin(i * 0.37) * std::cos(i * 0.0011));
            a << (k.pocos ? (i % 3 == 0 ? 0x20 : 0x8) : (i / 5 % 4 == 0 ? 0x1 : i / 5 % 4 == 1 ? 0x20 : i % 2 ? 0x8 : 0x1000));
        }
        PuntosEtapa p = Etapa(v, a);
        picture(k.ancho, k.alto);
        DibujaSerie(p, 1, 60, 40, 600, 440, k.puntos, 0, 100, 0, 12, 1, 0, 1);
        const QImage dense = image->image().copy();
        EXPECT_TRUE(of(Kind::Polygon).isEmpty());
        EXPECT_EQ(of(Kind::Picture).size(), 1) << "one layer";

        picture(k.ancho, k.alto);
        DibujaSerie(p, 1, 60, 40, 600, 440, k.puntos, 0, 100, 0, 12, 0, 0, 1);
        const double radio = RadioMarcador((600 - 60) * image->pixelWidth() / image->scaleWidth() / k.puntos);
        for (int i = 1; i <= k.puntos; ++i) {
            const QPointF q = PosicionPunto(p, i, 1, 60, 40, 600, 440, k.puntos, 0, 100, 0);
            DibujaPictograma(q.x(), q.y(), p.AlarmasEtapa(i, 1), radio / 2800);
        }
        EXPECT_EQ(of(Kind::Polygon).size(), k.puntos);
        EXPECT_TRUE(image->image() == dense);
    }
}

TEST_F(Series, ARepaintOfADenseLineDrawsWhatItKeptUntilItsPointsChange)
{
    // A dense line with circles, runs and pictograms, and dense ranges:
    // repainted at the same size they draw the same picture and primitives
    // as the first drawing; once a value or an alarm word is written, the
    // next drawing shows the change, as a copy of the points (which keeps
    // nothing) draws it.
    QList<double> v;
    QList<qint32> a;
    for (int i = 0; i < 40000; ++i) {
        v << 50 + 30 * std::sin(i * 0.013) + (i * 7919 % 101 - 50) * 0.1;
        a << (i % 97 == 0 ? 0x20 : i % 89 == 0 ? BitEspSuperior : i % 83 == 0 ? 0x20000 : 0);
    }
    PuntosEtapa p;
    p.Dimensiona(40000, 2);
    for (int i = 1; i <= 40000; ++i) {
        p.ValoresPunto(i, 1) = v[i - 1];
        p.ValoresPunto(i, 2) = v[i - 1] - 5 - i % 7;
        p.AlarmasEtapa(i, 1) = a[i - 1];
    }
    struct Dibujo {
        QImage imagen;
        QList<draw::Primitive> primitivas;
    };
    const auto dibuja = [&](const PuntosEtapa& q) {
        picture(1280, 960);
        DibujaRangosDensos(q, 1, 2, 60, 40, 600, 440, 40000, 3, 100, 0, 13, 0);
        DibujaSerie(q, 1, 60, 40, 600, 440, 40000, 3, 100, 0, 12, 1, 0, 1);
        DibujaSerie(q, 2, 60, 40, 600, 440, 40000, 3, 100, 0, 12, 0, 0, 1);
        return Dibujo{image->image().copy(), image->recorded()};
    };
    const auto igual = [](const Dibujo& x, const Dibujo& y) {
        if (x.imagen != y.imagen || x.primitivas.size() != y.primitivas.size())
            return false;
        for (qsizetype i = 0; i < x.primitivas.size(); ++i) {
            const draw::Primitive &m = x.primitivas[i], &n = y.primitivas[i];
            if (m.kind != n.kind || m.points != n.points || m.color != n.color || m.filled != n.filled)
                return false;
        }
        return true;
    };
    const Dibujo primera = dibuja(p);
    EXPECT_FALSE(of(Kind::Picture).isEmpty()) << "the pictograms' layer";
    EXPECT_TRUE(igual(dibuja(p), primera));
    EXPECT_TRUE(igual(dibuja(PuntosEtapa(p)), primera));

    const auto cambia = [&](const char* que, const std::function<void()>& escribe) {
        SCOPED_TRACE(que);
        escribe();
        const Dibujo despues = dibuja(p);
        EXPECT_FALSE(igual(despues, primera));
        EXPECT_TRUE(igual(despues, dibuja(PuntosEtapa(p))));
    };
    cambia("a value", [&] { p.ValoresPunto(20000, 1) = 99; });
    cambia("a range's end", [&] { p.ValoresPunto(30000, 2) = 1; });
    cambia("an alarm word", [&] { p.AlarmasEtapa(10001, 1) = 0x1; });
    cambia("the whole table written again", [&] {
        p.ValoresPunto.DimensionaSinBorrar(40000, 2);
        for (int i = 1; i <= 40000; ++i)
            p.ValoresPunto.fila(i)[1] = 100 - v[i - 1];
    });
}

TEST_F(Series, AColumnsMarkerCirclesCoverTheSamePixelsAsOneCircleEach)
{
    // Every marker radius, two pen widths, columns and rows from the
    // picture's edges through device pixel 1024 on two picture sizes.
    struct Caso {
        int ancho, alto;
    };
    for (const Caso k : {Caso{1280, 960}, Caso{2200, 1300}}) {
        for (double radio : {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0}) {
            for (int pluma : {1, 2}) {
                SCOPED_TRACE(testing::Message() << k.ancho << " radius " << radio << " pen " << pluma);
                std::vector<int> filas{0, 1, 7, 9, 300, 1023, 1024, 1025, k.alto - 2, k.alto - 1};
                const auto dibuja = [&](bool juntos) {
                    picture(k.ancho, k.alto);
                    image->setRecording(!juntos);
                    image->DrawWidth = pluma;
                    image->setPixelScale();
                    image->FillStyle = draw::fill::Solid;
                    image->FillColor = c(11);
                    for (int x : {0, 2, 517, 1023, 1024, 1025, k.ancho - 1}) {
                        if (juntos)
                            CirculosEnColumna(x, filas, radio, c(11));
                        else
                            for (int y : filas)
                                image->Circle(x, y, radio, c(11));
                    }
                    return image->image().copy();
                };
                EXPECT_TRUE(dibuja(true) == dibuja(false));
            }
        }
    }
}

TEST_F(Series, ALinesMarkersAreItsCirclesAndPictogramsOneByOne)
{
    // A line of fewer points than pixel columns: its markers, circles of
    // one colour between pictograms, leave the picture that drawing each
    // marker in point order over the line leaves.
    struct Caso {
        int ancho, alto, puntos;
    };
    for (const Caso k : {Caso{1280, 960, 400}, Caso{1000, 700, 150}, Caso{2200, 1300, 900}}) {
        SCOPED_TRACE(k.ancho);
        QList<double> v;
        QList<qint32> a;
        for (int i = 0; i < k.puntos; ++i) {
            v << 50 + 45 * std::sin(i * 0.21) + (i * 31 % 7);
            a << (i % 11 == 0 ? 0x20 : i % 13 == 0 ? 0x1 : i % 17 == 0 ? 0x4000 : 0);
        }
        const PuntosEtapa p = Etapa(v, a);
        picture(k.ancho, k.alto);
        // As on a window's picture, which keeps no record.
        image->setRecording(false);
        DibujaSerie(p, 1, 60, 40, 600, 440, k.puntos, 2, 100, 0, 12, 1, 0, 1);
        const QImage juntos = image->image().copy();

        picture(k.ancho, k.alto);
        DibujaSerie(p, 1, 60, 40, 600, 440, k.puntos, 2, 100, 0, 12, 0, 0, 1);
        const double radio = RadioMarcador((600 - 60) * image->pixelWidth() / image->scaleWidth() / k.puntos);
        image->FillStyle = draw::fill::Solid;
        for (int i = 1; i <= k.puntos; ++i) {
            const QPointF q = PosicionPunto(p, i, 1, 60, 40, 600, 440, k.puntos, 2, 100, 0);
            const qint32 w = p.AlarmasEtapa(i, 1);
            if (w == 0) {
                image->FillColor = c(11);
                DibujaCirculo(q.x(), q.y(), radio, c(11));
            } else if (w != 0x4000) {
                DibujaPictograma(q.x(), q.y(), w, radio / 2800);
            }
        }
        EXPECT_TRUE(image->image() == juntos);
    }
}

TEST_F(Series, ALongLinesRepaintOnAWindowsPictureLeavesItsPictureAndState)
{
    // On a picture that keeps no record a long line is laid on from the
    // pixels its first drawing set: the first drawing and the repaints leave
    // the pixels and the target's position, colours and fill that drawing
    // it in order leaves (a picture that keeps a record draws it so), over
    // a box drawn before it, whatever the pen, with the envelope or not.
    struct Caso {
        const char* que;
        int puntos, marcas, pluma, estilo;
        bool envolvente;
    };
    for (const Caso k : {Caso{"more points than columns", 30000, 1, 1, draw::style::Solid, true},
                         Caso{"fewer points than columns", 700, 1, 1, draw::style::Solid, true},
                         Caso{"no markers", 30000, 0, 1, draw::style::Solid, true},
                         Caso{"a wide pen", 30000, 1, 2, draw::style::Solid, true},
                         Caso{"a dotted pen", 700, 1, 1, draw::style::Dot, true},
                         Caso{"every point joined", 5000, 1, 1, draw::style::Solid, false}}) {
        SCOPED_TRACE(k.que);
        QList<double> v;
        QList<qint32> a;
        for (int i = 0; i < k.puntos; ++i) {
            v << 50 + 40 * std::sin(i * 0.037) + (i * 7919 % 23 - 11) * 0.5;
            a << (i % 89 == 0 ? 0x20 : i % 97 == 0 ? 0x1 : i % 83 == 0 ? 0x4000 : 0);
        }
        const PuntosEtapa p = Etapa(v, a);
        Graficas().seriesEnvelope = k.envolvente;
        struct Dibujo {
            QImage imagen;
            TrazoSerie::Estado estado;
        };
        const auto dibuja = [&](bool enOrden) {
            picture(1280, 960);
            image->setRecording(enOrden);
            DibujaCaja(200, 100, 400, 300, c(4), false);
            image->DrawWidth = k.pluma;
            image->DrawStyle = k.estilo;
            image->CurrentX = 17, image->CurrentY = 23;
            DibujaSerie(p, 1, 60, 40, 600, 440, k.puntos, 0, 100, 0, 12, k.marcas, 0, 1);
            const draw::Target& t = *image;
            return Dibujo{image->image().copy(),
                          {t.CurrentX, t.CurrentY, t.ForeColor, t.FillColor, t.FillStyle, t.DrawStyle, t.DrawWidth,
                           t.inPixelScale()}};
        };
        const Dibujo enOrden = dibuja(true);
        for (const char* vez : {"first drawing", "repaint", "second repaint"}) {
            const Dibujo d = dibuja(false);
            EXPECT_TRUE(d.imagen == enOrden.imagen) << vez;
            EXPECT_TRUE(d.estado == enOrden.estado) << vez;
        }
    }
}
