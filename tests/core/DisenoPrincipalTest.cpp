#include "core/DisenoPrincipal.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(DisenoPrincipal, BelowTheMinimumOnlyGrows)
{
    const DisenoPrincipal d = CalculaDiseno(9000, 6000, false, QString(30, u'1'));
    EXPECT_TRUE(d.agrandar);
    EXPECT_EQ(d.ancho, 11940);
    EXPECT_EQ(d.alto, 6000);
    EXPECT_TRUE(d.botones.isEmpty());
}

TEST(DisenoPrincipal, ButtonColumnsAndGrid)
{
    struct Case {
        double W, H;
        bool monitor;
        QString grafi;
        int buttons, columns;
        double grid;
    };
    const QList<Case> cases{
        // Five buttons fit a column at the minimum height; the sixth starts the next.
        {12000, 5400, false, QString(6, u'1'), 6, 2, 12000 - 870 - 615 - 60},
        {12000, 5400, false, QString(5, u'1'), 5, 1, 12000 - 870 - 60},
        // Monitor mode: no buttons and the grid takes the reserve.
        {12000, 5400, true, QString(30, u'1'), 0, 0, 12000 - 90 - 60 - 150},
        // No chart rights: no button, 150 narrower.
        {12000, 5400, false, QString(30, u'0'), 0, 0, 12000 - 870 - 60 - 150},
        // Every kind: six columns of five.
        {11940, 5400, false, QString(30, u'1'), 30, 6, 11940 - 870 - 615 * 5 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        const DisenoPrincipal d = CalculaDiseno(c.W, c.H, c.monitor, c.grafi);
        EXPECT_FALSE(d.agrandar);
        EXPECT_EQ(d.botones.size(), c.buttons);
        EXPECT_EQ(d.columnas, c.columns);
        EXPECT_EQ(d.anchoRejilla, c.grid);
        EXPECT_EQ(d.altoRejilla, c.H - 3075);
    }
    // Filled column first, on the left; the last column at the right edge.
    const DisenoPrincipal d = CalculaDiseno(12000, 5400, false, QStringLiteral("0111111"));
    ASSERT_EQ(d.botones.size(), 6);
    EXPECT_EQ(d.botones[0].first, 2);
    EXPECT_EQ(d.botones[0].second, QPointF(12000 - 870 - 615, 540 + 555));
    EXPECT_EQ(d.botones[4].second, QPointF(12000 - 870 - 615, 540 + 555 * 5));
    EXPECT_EQ(d.botones[5].second, QPointF(12000 - 870, 540 + 555));
    EXPECT_EQ(d.izquierdaEtiqueta2, (12000 - 1200) / 2 + 960);
    EXPECT_EQ(d.izquierdaCombo2, d.izquierdaEtiqueta2 + 1260);
    EXPECT_EQ(d.anchoCombo, (12000 - 3810) / 2);
}

TEST(AjustaMapa, FitsThePictureCentredAndKeepsLabelsAtTheirShare)
{
    // 4000 x 3000 in 12000 x 6000 below the lists: scale 2, centred across.
    const QRectF r = AjustaMapa(QRectF(0, 1080, 12000, 6000), QSizeF(4000, 3000));
    EXPECT_DOUBLE_EQ(r.left(), 2000);
    EXPECT_DOUBLE_EQ(r.top(), 1080);
    EXPECT_DOUBLE_EQ(r.width(), 8000);
    EXPECT_DOUBLE_EQ(r.height(), 6000);
    // A tall area centres down instead.
    const QRectF t = AjustaMapa(QRectF(100, 100, 800, 2000), QSizeF(400, 300));
    EXPECT_DOUBLE_EQ(t.left(), 100);
    EXPECT_DOUBLE_EQ(t.top(), 100 + (2000 - 600) / 2.0);
    // A label at 25 % / 50 % of the picture follows it when the window grows.
    EXPECT_EQ(PosicionEtiquetaMapa(r, 25, 50), QPointF(4000, 4080));
    const QRectF grande = AjustaMapa(QRectF(0, 1080, 24000, 12000), QSizeF(4000, 3000));
    EXPECT_EQ(PosicionEtiquetaMapa(grande, 25, 50), QPointF(grande.left() + 4000, 1080 + 6000));
    // Without a picture the area itself is the map.
    EXPECT_EQ(AjustaMapa(QRectF(0, 0, 50, 60), QSizeF()), QRectF(0, 0, 50, 60));
}

TEST(CalculaZonas, GridLogBookAndPhotoNeverOverlap)
{
    // Client areas below the menu bar for the smallest window, a maximised
    // one and a tall one; with one column of buttons, six, and none.
    struct Case {
        double W, H, cliente;
        bool monitor;
        QString grafi;
    };
    const QList<Case> cases{
        {AnchoMinimoPrincipal, AltoMinimoPrincipal, AltoMinimoPrincipal - 660, false, QString(30, u'1')},
        {AnchoMinimoPrincipal, AltoMinimoPrincipal, AltoMinimoPrincipal - 660, true, QString()},
        {19200, 15075, 14400, false, QString(30, u'1')},
        {19200, 15075, 14400, false, QStringLiteral("11111")},
        {28800, 24000, 23300, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.cliente << (c.monitor ? " monitor" : ""));
        const DisenoPrincipal d = CalculaDiseno(c.W, c.H, c.monitor, c.grafi);
        ASSERT_FALSE(d.agrandar);
        const ZonasPrincipal z = CalculaZonas(d, c.cliente);
        const QList<QPair<const char*, QRectF>> zonas{{"grid", z.rejilla},          {"log-book", z.bitacora},
                                                     {"log label", z.etiquetaBitacora}, {"photo", z.foto},
                                                     {"footer", z.pie},               {"conf", z.conf},
                                                     {"visual", z.visual}};
        for (int i = 0; i < zonas.size(); ++i) {
            EXPECT_GT(zonas[i].second.height(), 0) << zonas[i].first;
            EXPECT_LE(zonas[i].second.bottom(), c.cliente) << zonas[i].first << " inside the client area";
            EXPECT_LE(zonas[i].second.right(), c.W) << zonas[i].first;
            for (int j = i + 1; j < zonas.size(); ++j)
                EXPECT_FALSE(zonas[i].second.intersects(zonas[j].second)) << zonas[i].first << " / " << zonas[j].first;
        }
        // The grid keeps the whole width the rule gives it and ends above the band.
        EXPECT_EQ(z.rejilla.width(), d.anchoRejilla);
        EXPECT_EQ(z.rejilla.bottom() + 90, z.bitacora.top());
        EXPECT_EQ(z.bitacora.width(), d.anchoBitacora);
        EXPECT_EQ(z.foto.size(), QSizeF(AnchoFotoPrincipal, AltoFotoPrincipal));
        for (const auto& b : d.botones)
            EXPECT_FALSE(QRectF(b.second, QSizeF(555, 500)).intersects(z.foto)) << "button " << b.first;
    }
}
