/*
 * Checks that a chart page comes out the same wherever it is drawn, first by its recorded
 * primitives and then by its pixels. One sample is drawn on pictures of two shapes and on a slot
 * of a printed page, and the primitives in page units are compared one by one; the printed file is
 * then turned into an image to find where the slot really fell. Other tests compare the dense form
 * of a long series with the full drawing and save a page of the styles. The drawing calls go to
 * the target in force, so a test sets up its target, font and colours before it draws.
 */
#include "ChartsFixture.h"

#include "charts/Curvas.h"
#include "core/config/ParamImpresion.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

using namespace vt;
using namespace vt::test;
using draw::Kind;

using Pagina = ChartsFixture;

namespace {

// A small chart of every primitive drawn in the page's own units.
void Muestra()
{
    // Asks for the target in force and takes none as an argument, which is what lets the same
    // sample go to a picture or to paper.
    draw::Target& t = Destino();
    DibujaCaja(0, 0, 640, 480, Parametros().ColoresGrafica[0], false);
    DibujaMarco(60, 40, 420, 300, 10, 5);
    DibujaMalla(60, 40, 420, 300, 10, 5);
    PuntosEtapa p = Etapa({3, 5, 4, 7, 6, 2, 5, 8, 4, 5});
    DibujaSerie(p, 1, 60, 40, 420, 300, 10, 0, 10, 0, 12, 0, 0, 1);
    DibujaSerie(p, 1, 60, 40, 420, 300, 10, 0, 10, 0, 2, 0, 4, 1);
    DibujaBarras({1, 3, 6, 4, 2}, 450, 40, 620, 300, 5);
    Normal(450, 40, 620, 300, 0, 5, 2.5, 1);
    t.ForeColor = Parametros().ColoresGrafica[15];
    ImprimeIzq(60, 320, "LSC");
    ImprimeCentro(240, 320, "Media");
    RellenaBanda(60, 400, 420, 380, 420, 420, Parametros().ColoresGrafica[4]);
}

// Leaves out what is drawn in pixels, as its coordinates depend on the device's resolution, and
// the clearing of the page.
QList<draw::Primitive> logicos(const draw::Target& t)
{
    QList<draw::Primitive> out;
    for (const draw::Primitive& p : t.recorded())
        if (!p.pixelScale && p.kind != Kind::Cls)
            out.append(p);
    return out;
}

// The sizes are asserted before the lists are indexed together. A failed ASSERT leaves only this
// function, and the test goes on.
void Iguales(const QList<draw::Primitive>& a, const QList<draw::Primitive>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << what << " " << i;
        EXPECT_EQ(a[i].color, b[i].color) << what << " " << i;
        EXPECT_EQ(a[i].text, b[i].text) << what << " " << i;
        ASSERT_EQ(a[i].points.size(), b[i].points.size()) << what << " " << i;
        // The font follows the device's shape, so a centred text's start
        // moves with its width; everything else is exact.
        for (qsizetype k = 0; k < a[i].points.size(); ++k) {
            // "LSC" is written from a fixed left edge, so its x must agree even though its width
            // may not.
            if (a[i].kind != Kind::Text || a[i].text == "LSC") {
                EXPECT_NEAR(a[i].points[k].x(), b[i].points[k].x(), 1e-9) << what << " " << i;
            }
            EXPECT_NEAR(a[i].points[k].y(), b[i].points[k].y(), 1e-9) << what << " " << i;
        }
    }
}

} // namespace

TEST_F(Pagina, OneDrawingRecordsTheSamePageOnEveryTarget)
{
    // A strong green, so that the page's background can be told from the white paper in the pixel
    // scan below.
    Parametros().ColoresGrafica[0] = draw::Rgb(0, 200, 0);
    Parametros().SombraColor = -30;
    FuenteReporte fuente;
    fuente.FuenteFont = "DejaVu Sans";

    picture(640, 480);
    AplicaFuenteGrafica(fuente, *image);
    Muestra();
    const QList<draw::Primitive> small = logicos(*image);

    // A picture of another shape, twice as wide and lower, where a coordinate that depended on
    // pixels would show up.
    picture(1280, 400);
    AplicaFuenteGrafica(fuente, *image);
    Muestra();
    Iguales(small, logicos(*image), "1280 x 400");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("slot3.pdf");
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(4, pi);
    pi.ColorFG = 0;
    pi.ColorBG = -1;
    // Slot 3 of a page of four; the margin and size lists count from 0, so its values are read at
    // index 2 below.
    pi.Posicion = 3;
    MapeaGrafica(pi, 3, Parametros().Printer);
    {
        draw::PaperTarget paper(pdf, false, 100);
        ApplyPrinterScale(paper);
        paper.setRecording(true);
        // The drawing target is a plain pointer to a local object, so it is set back to null
        // before the paper goes out of scope.
        Graficas().DestinoGrafico = &paper;
        Graficas().Imprimiendo = true;
        AplicaFuenteImpresora(fuente, paper);
        Muestra();
        Iguales(small, logicos(paper), "slot 3 of 4");
        // The document has to be ended before pdftoppm can read a complete file.
        paper.EndDoc();
        Graficas().DestinoGrafico = nullptr;
    }

    QProcess ppm;
    ppm.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
    // False too when pdftoppm cannot be started, so the test needs that program on the machine.
    ASSERT_TRUE(ppm.waitForFinished(30000));
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The page background of the chart (colour 0) fills its slot.
    int l = page.width(), t = page.height(), r = -1, b = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c(page.pixel(x, y));
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        }
    }
    // Margins and sizes are percentages of the page: a left margin of 50 on an image 400 pixels
    // wide is expected at 200. Two pixels are allowed for rounding and edge smoothing.
    const double w = page.width() / 100.0;
    const double h = page.height() / 100.0;
    EXPECT_NEAR(l, pi.MargIzq[2] * w, 2);
    EXPECT_NEAR(r, (pi.MargIzq[2] + pi.Ancho[2]) * w, 2);
    EXPECT_NEAR(t, pi.MargSup[2] * h, 2);
    EXPECT_NEAR(b, (pi.MargSup[2] + pi.Alto[2]) * h, 2);
}

TEST_F(Pagina, DenseLineWithMarkersMatchesThePointByPointDrawing)
{
    // A fixed seed gives the same series in each run. The values stay between 40 and 68, inside
    // the scale of 0 to 80, and one point in 997 carries a flag, which makes 21 of them.
    QRandomGenerator rng(7);
    QList<double> v;
    QList<qint32> a;
    for (int i = 0; i < 20000; ++i) {
        v << 50 + 10 * std::sin(i / 500.0) + rng.bounded(8.0);
        a << (i % 997 == 0 ? 0x20 : 0);
    }
    PuntosEtapa p = Etapa(v, a);
    QImage drawn[2];
    for (int k = 0; k < 2; ++k) {
        picture(1280, 960);
        // Round 0 draws the dense form, round 1 point by point. There are about 37 points to each
        // page unit, so many share a pixel column.
        Graficas().seriesEnvelope = k == 0;
        DibujaSerie(p, 1, 60, 40, 600, 440, 20000, 0, 80, 20, 12, 1, 0, 1);
        drawn[k] = image->image().copy();
    }
    // Without this the comparison below would pass emptily if both rounds had drawn the same way.
    EXPECT_NE(drawn[0], drawn[1]) << "the dense form was taken";
    const QRgb white = qRgb(255, 255, 255);
    // Compared both ways: one way finds pixels the envelope adds, the other finds pixels it loses.
    for (int k = 0; k < 2; ++k) {
        const QImage& one = drawn[k];
        const QImage& other = drawn[1 - k];
        int far = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                if (one.pixel(x, y) == white)
                    continue;
                // A pixel is matched by any inked pixel in the 3 x 3 square around it, which
                // forgives a shift of one. The bounds are tested first, so neighbours off the
                // image are not read.
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        near = xx >= 0 && yy >= 0 && xx < other.width() && yy < other.height()
                            && other.pixel(xx, yy) != white;
                    }
                far += !near;
            }
        }
        EXPECT_EQ(far, 0) << (k == 0 ? "envelope pixels away from the full drawing"
                                     : "full drawing's pixels away from the envelope");
    }
}

TEST_F(Pagina, TestPageOfEveryStylePictogramAndCurve)
{
    picture(1280, 960);
    FuenteReporte fuente;
    fuente.FuenteFont = "DejaVu Sans";
    AplicaFuenteGrafica(fuente, *image);
    Parametros().SombraColor = -40;
    Graficas().Blend = QImage(); // from the resources
    DibujaCaja(0, 0, 640, 480, c(0), false);
    const QList<double> v = {3, 5, 4, 7, 6, 2, 5, 8, 4, 5, 6, 3, 7, 5};
    QList<qint32> bits;
    for (qint32 b : BitsPictograma)
        bits << b;
    const int estilos[] = {0, -1, 2, 3, 4, 5};
    for (int k = 0; k < 6; ++k) {
        // Three panels to a row, 205 units apart, and two rows 150 apart: panel 4 starts at x 225,
        // y 170.
        const int izq = 20 + (k % 3) * 205;
        const int arr = 20 + (k / 3) * 150;
        DibujaMarco(izq, arr, izq + 190, arr + 120, 7, 4);
        DibujaCaja(izq, arr + 40, izq + 190, arr + 80, c(4), false);
        // Only the first panel gives its points pictogram bits, one kind to a point.
        PuntosEtapa p = Etapa(v, k == 0 ? bits : QList<qint32>{});
        DibujaSerie(p, 1, izq, arr, izq + 190, arr + 120, 14, 0, 10, 0, k >= 2 ? 2 : 12, k < 2, estilos[k], 1);
        image->ForeColor = c(15);
        ImprimeIzq(izq, arr + 124, QStringLiteral("Estilo %1").arg(estilos[k]));
    }
    DibujaMarco(20, 330, 300, 460, 5, 0);
    DibujaBarras({1, 3, 6, 9, 7, 4, 2, 1}, 20, 340, 300, 460, 8);
    Parametros().ParamGrafica.CCpk = "CP";
    Normal(20, 340, 300, 460, 0, 8, 4, 1.3);
    DibujaMarco(330, 330, 470, 460, 0, 0);
    NoNormal(330, 340, 470, 460, 0, 10, 4, 1, 9);
    DibujaBarrasLaterales({1, 3, 5, 3, 1}, 500, 340, 620, 450, 2);
    NormalH(500, 340, 620, 450, 0, 10, 5, 1.5, 0, 10);
    NoNormalH(500, 340, 620, 450, 0, 10, 5, 1, 9, 0, 10);
    // The page stays in the temporary directory under a fixed name, and the next run writes over
    // it.
    const QString path = QDir::temp().filePath("veltrano-charts-test-page.png");
    ASSERT_TRUE(image->image().save(path));
    EXPECT_GT(of(Kind::Polygon).size(), 13);
}
