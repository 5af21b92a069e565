// The map's geometry and catalog writes without a window.

#include "core/DisenoPrincipal.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/kinds/ModelosMDB.h"
#include "mainwin/MapaPlanta.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The window of 12150 x 9060 leaves an area of 12000 x 6000 starting 1080 down. The scale is the
// smaller of the two ratios and the rest is split evenly: the wide picture gets min(0.5, 2) = 0.5,
// is 1500 high, and its top is 1080 + (6000 - 1500) / 2 = 3330.
TEST(MapaPlanta, PictureFitsBelowTheListsKeepingItsShape)
{
    struct Caso {
        QSizeF ventana, imagen;
        QRectF esperado;
    };
    const Caso casos[] = {
        {{12150, 9060}, {4000, 3000}, {2000, 1080, 8000, 6000}},   // s = min(3, 2)
        {{12150, 9060}, {24000, 3000}, {0, 3330, 12000, 1500}},   // wide: the width decides
        {{12150, 9060}, {1000, 6000}, {5500, 1080, 1000, 6000}},  // tall
        {{12150, 9060}, {0, 0}, {0, 1080, 12000, 6000}},          // no picture: the whole area
    };
    for (const Caso& c : casos) {
        const QRectF r = AjustaMapa(c.ventana, c.imagen);
        EXPECT_NEAR(r.left(), c.esperado.left(), 1e-6) << c.imagen.width();
        EXPECT_NEAR(r.top(), c.esperado.top(), 1e-6) << c.imagen.width();
        EXPECT_NEAR(r.width(), c.esperado.width(), 1e-6) << c.imagen.width();
        EXPECT_NEAR(r.height(), c.esperado.height(), 1e-6) << c.imagen.width();
    }
    // At 15 twips to the pixel, 800 x 600 gives 12000 x 9000.
    EXPECT_EQ(TamanoTwips(QSize(800, 600)), QSizeF(12000, 9000));
}

TEST(MapaPlanta, PercentOfThePictureAndBack)
{
    const QRectF imagen(2000, 1080, 8000, 6000);
    // The last point lies outside the picture: a label may stand beyond the edge, so neither
    // conversion may clamp to 0..100.
    for (const QPointF p : {QPointF(0, 0), QPointF(100, 100), QPointF(37.5, 62.25), QPointF(-10, 50)}) {
        const QPointF en = PosicionEtiquetaMapa(imagen, p.x(), p.y());
        const QPointF de = PorcentajeEtiqueta(imagen, en);
        EXPECT_NEAR(de.x(), p.x(), 1e-9);
        EXPECT_NEAR(de.y(), p.y(), 1e-9);
    }
    // Left of the picture is a negative share.
    EXPECT_LT(PorcentajeEtiqueta(imagen, QPointF(1500, 2000)).x(), 0);
    // Origin of the control dropped on, plus the drop point in it, minus the point where the label
    // was gripped: 2000 + 8000 - 30 = 9970 and 1080 + 6000 - 20 = 7060.
    EXPECT_EQ(PosicionSoltada(QPointF(2000, 1080), QPointF(8000, 6000), QPointF(30, 20)), QPointF(9970, 7060));
}

// Counting from 0, label j goes to column j % columns and row j / columns, held at the last row.
// With 5 x 2 the cells are 20 % by 50 %, so label 10 would need a third row and lands on label 5
// at (0, 50).
TEST(MapaPlanta, MosaicFillsRowByRowAndStacksOnTheLastRow)
{
    const QRectF imagen(0, 0, 1000, 1000);
    struct Caso {
        double columnas, filas;
        QList<QPointF> esperado;  // percent
    };
    const Caso casos[] = {
        {5, 10, {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {0, 10}, {20, 10}, {40, 10}, {60, 10}, {80, 10}, {0, 20}, {20, 20}}},
        {5, 2, {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {0, 50}, {20, 50}, {40, 50}, {60, 50}, {80, 50}, {0, 50}, {20, 50}}},
        {1, 1, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Caso& c : casos) {
        const QList<QPointF> p = LabelOrganiza(imagen, 12, c.columnas, c.filas);
        ASSERT_EQ(p.size(), 12);
        // The picture is 1000 units square, so each percent is worth 10: (20, 50) is expected at
        // (200, 500).
        for (int j = 0; j < 12; ++j)
            EXPECT_EQ(p[j], c.esperado[j] * 10) << c.columnas << "x" << c.filas << " label " << j + 1;
    }
    // On a picture that does not start at the corner.
    EXPECT_EQ(LabelOrganiza(QRectF(100, 50, 500, 200), 2, 2, 1).last(), QPointF(350, 50));
}

// Columns run from 1 to 20 and rows from 1 to 40, bounds included. The whole text must be a
// number, so "5x" is refused rather than read as 5; a refused pair gives an empty optional.
TEST(MapaPlanta, MosaicBoxesOnlyActWithinTheSpinnersRanges)
{
    struct Caso {
        const char *x, *y;
        bool vale;
    };
    const Caso casos[] = {{"5", "10", true}, {"20", "40", true}, {"1", "1", true}, {"21", "10", false}, {"5", "41", false},
                          {"0", "10", false}, {"abc", "10", false}, {"5", "", false}, {"-3", "2", false}, {"5x", "2", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(MosaicoValido(QLatin1String(c.x), QLatin1String(c.y)).has_value(), c.vale) << c.x << "," << c.y;
}

// Gives each test a small catalog in a temporary folder, opened as the configuration connection.
// Each link table holds two rows that differ in a single key column, so a write that ignored that
// key would show up in the wrong row.
class MapaCatalogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        EstadoGlobal& g = Globales();
        // These widths equal the TEXT sizes of the key columns below and the padding the tests use
        // for their tags; the three must change together.
        g.AnchoClaveUsu = 8, g.AnchoClaveEst = 8, g.AnchoClaveMaq = 8, g.AnchoClavePro = 16, g.AnchoClaveFrm = 8,
        g.AnchoClaveCar = 8;
        const QString cat = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(cat);
        g.ConConfig.Open(CadenaModelo(cat));
        for (const char* ddl : {
                 "CREATE TABLE EXU (EXUUSUAR TEXT(8), EXUESTAC TEXT(8), EXUCOORX DOUBLE, EXUCOORY DOUBLE)",
                 "CREATE TABLE MXE (MXEESTAC TEXT(8), MXEMAQUI TEXT(8), MXECOORX DOUBLE, MXECOORY DOUBLE)",
                 "CREATE TABLE PXM (PXMMAQUI TEXT(8), PXMPRODU TEXT(16), PXMCOORX DOUBLE, PXMCOORY DOUBLE)",
                 "CREATE TABLE CXP (CXPMAQUI TEXT(8), CXPPRODU TEXT(16), CXPCARAC TEXT(8), CXPCOORX DOUBLE, CXPCOORY DOUBLE)",
                 "CREATE TABLE EST (ESTCLAVE TEXT(8), ESTMAPA TEXT(30))",
                 "CREATE TABLE MAQ (MAQCLAVE TEXT(8), MAQMAPA TEXT(30))",
                 "CREATE TABLE PRO (PROCLAVE TEXT(16), PROMAPA TEXT(30))",
                 "INSERT INTO EXU VALUES ('U1', 'E1', 0, 0)", "INSERT INTO EXU VALUES ('U2', 'E1', 0, 0)",
                 "INSERT INTO MXE VALUES ('E1', 'M1', 0, 0)", "INSERT INTO MXE VALUES ('E2', 'M1', 0, 0)",
                 "INSERT INTO PXM VALUES ('M1', 'P1', 0, 0)", "INSERT INTO PXM VALUES ('M2', 'P1', 0, 0)",
                 "INSERT INTO CXP VALUES ('***', 'P1', 'C1', 0, 0)", "INSERT INTO CXP VALUES ('M1', 'P1', 'C1', 0, 0)",
                 "INSERT INTO EST VALUES ('E1', '')", "INSERT INTO MAQ VALUES ('M1', '')", "INSERT INTO PRO VALUES ('P1', '')",
             })
            g.ConConfig.Execute(QString::fromLatin1(ddl));
    }
    // Closed before the members are destroyed, because the database file lives in dir.
    void TearDown() override
    {
        Globales().ConConfig.Close();
        Globales().reset();
    }
    // Turns a result into one comparable string, commas between fields and semicolons between
    // rows, as in "E1,0;E2,12.5". A query that returns several rows needs an "order by" for a
    // stable text.
    static QString lee(const QString& sql)
    {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(sql);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fila;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fila << rs.value(i).toString();
            out << fila.join(u',');
        }
        return out.join(u';');
    }
    // Pads a key with spaces to its column width, since tags carry keys at fixed width with one
    // space between them.
    static QString p(const char* s, int ancho) { return QString::fromLatin1(s).leftJustified(ancho); }

    QTemporaryDir dir;
    ui::TestUi ui;
};

// A tag is the table name followed by its keys, the listed item before its parent: "EXU" has
// station then user, "PXM" product then machine. The expected strings show both rows, so the
// untouched one is checked too.
TEST_F(MapaCatalogo, PositionsGoToTheRowTheTagNames)
{
    EstadoGlobal& g = Globales();
    struct Caso {
        QString tag;
        const char* consulta;
        const char* esperado;
    };
    const Caso casos[] = {
        {"EXU " + p("E1", 8) + ' ' + p("U2", 8), "Select EXUUSUAR, EXUCOORX, EXUCOORY from EXU order by EXUUSUAR", "U1,0,0;U2,12.5,99.5"},
        {"MXE " + p("M1", 8) + ' ' + p("E2", 8), "Select MXEESTAC, MXECOORX from MXE order by MXEESTAC", "E1,0;E2,12.5"},
        {"PXM " + p("P1", 16) + ' ' + p("M2", 8), "Select PXMMAQUI, PXMCOORX from PXM order by PXMMAQUI", "M1,0;M2,12.5"},
        // The row for every machine, as named in the tag; the format is no key.
        {"CXP " + p("F1", 8) + ' ' + p("C1", 8) + ' ' + p("P1", 16) + ' ' + p("***", 8),
         "Select CXPMAQUI, CXPCOORX, CXPCOORY from CXP order by CXPMAQUI", "***,12.5,99.5;M1,0,0"},
    };
    for (const Caso& c : casos) {
        // 12.5 and 99.5 are exact in a float, so the stored values read back as the same text.
        EXPECT_TRUE(ActualizarXY(g.ConConfig, QStringLiteral("VLTRMain"), c.tag, 12.5f, 99.5f)) << c.tag.toStdString();
        EXPECT_EQ(lee(QLatin1String(c.consulta)), QLatin1String(c.esperado)) << c.tag.toStdString();
    }
    EXPECT_EQ(ClavesTag("CXP " + p("F1", 8) + ' ' + p("C1", 8) + ' ' + p("P1", 16) + ' ' + p("M1", 8)),
              (QStringList{"F1", "C1", "P1", "M1"}));

    // Queued ahead, because the unknown table name brings up a message that waits for its answer.
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(ActualizarXY(g.ConConfig, QStringLiteral("VLTRMain"), QStringLiteral("ZZZ A B"), 1, 1));
    EXPECT_EQ(ui.last().text, QStringLiteral("VLTRMain. ActualizarXY. Tag no procesado: ZZZ A B"));
    // A tag naming no row stores nothing.
    EXPECT_FALSE(ActualizarXY(g.ConConfig, QStringLiteral("VLTRMain"), "PXM " + p("P9", 16) + ' ' + p("M1", 8), 1, 1));
}

// A level's picture belongs to the item chosen to reach it: the machine list (MXE) writes to the
// current station's row, PXM to the machine's and CXP to the product's. EXU has no such row and is
// refused; its picture has a fixed file name instead.
TEST_F(MapaCatalogo, LevelPictureNamesAndTheirRows)
{
    EstadoGlobal& g = Globales();
    g.EstacionActual = QStringLiteral("E1");
    g.MaquinaActual = QStringLiteral("M1");
    g.ProductoActual = QStringLiteral("P1");
    EXPECT_TRUE(ActualizarMapa(g.ConConfig, QStringLiteral("MXE"), QStringLiteral("e.jpg")));
    EXPECT_TRUE(ActualizarMapa(g.ConConfig, QStringLiteral("PXM"), QStringLiteral("m.jpg")));
    EXPECT_TRUE(ActualizarMapa(g.ConConfig, QStringLiteral("CXP"), QStringLiteral("p.jpg")));
    EXPECT_EQ(lee(QStringLiteral("Select ESTMAPA from EST")) + lee(QStringLiteral("Select MAQMAPA from MAQ"))
                  + lee(QStringLiteral("Select PROMAPA from PRO")),
              QStringLiteral("e.jpgm.jpgp.jpg"));
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(ActualizarMapa(g.ConConfig, QStringLiteral("EXU"), QStringLiteral("x.jpg")));
    EXPECT_EQ(ui.last().text, QStringLiteral("ActualizarMapa ¿EXU?"));

    EXPECT_EQ(NombreImagenNivel(QStringLiteral("USU"), QStringLiteral("/a/b.jpg")), QStringLiteral("Recepcion.jpg"));
    EXPECT_EQ(NombreImagenNivel(QStringLiteral("EXU"), QStringLiteral("/a/b.jpg")), QStringLiteral("Planta.jpg"));
    // Below the fixed names the chosen file keeps its own, and a path with backslashes is cut at
    // the last one as well.
    EXPECT_EQ(NombreImagenNivel(QStringLiteral("PXM"), QStringLiteral("C:\\fotos\\Torno 3.jpg")), QStringLiteral("Torno 3.jpg"));
}

// A chosen picture replaces the file the lists find, whatever its case.
TEST_F(MapaCatalogo, CopiedPictureReplacesTheFileOfAnyCase)
{
    const QString img = dir.filePath(QStringLiteral("img"));
    QDir().mkpath(img);
    // The sizes differ so that the size read back tells which picture is on disk.
    QImage viejo(4, 4, QImage::Format_RGB32), nuevo(8, 2, QImage::Format_RGB32);
    viejo.fill(Qt::red);
    nuevo.fill(Qt::blue);
    ASSERT_TRUE(viejo.save(img + QStringLiteral("/Planta.JPG"), "JPG"));
    ASSERT_TRUE(nuevo.save(dir.filePath(QStringLiteral("nueva.jpg")), "JPG"));
    ASSERT_TRUE(CopiaImagen(dir.filePath(QStringLiteral("nueva.jpg")), img, QStringLiteral("Planta.jpg")));
    // Still one file, under its old spelling: the copy went into the existing Planta.JPG and added
    // no second name.
    EXPECT_EQ(QDir(img).entryList(QDir::Files), QStringList{QStringLiteral("Planta.JPG")});
    EXPECT_EQ(QImage(img + QStringLiteral("/Planta.JPG")).size(), QSize(8, 2));
    // The chosen file already is the target: nothing to do.
    EXPECT_TRUE(CopiaImagen(img + QStringLiteral("/planta.jpg"), img, QStringLiteral("Planta.jpg")));
    // Copying a file onto itself must not empty or remove it first; the picture is still 8 x 2.
    EXPECT_EQ(QImage(img + QStringLiteral("/Planta.JPG")).size(), QSize(8, 2));
    EXPECT_FALSE(CopiaImagen(dir.filePath(QStringLiteral("no-hay.jpg")), img, QStringLiteral("x.jpg")));

    // User codes arrive padded to the column width, and the padding must not reach the file name.
    EXPECT_EQ(ArchivoFoto(img, QStringLiteral("AB      ")), img + QStringLiteral("/AB.jpg"));
    // A code that is empty or holds a separator, ".." or "*" gives an empty path, not one leading
    // out of the image folder.
    for (const char* malo : {"../AB", "A/B", "..", "", "A*"})
        EXPECT_TRUE(ArchivoFoto(img, QLatin1String(malo)).isEmpty()) << malo;
}

} // namespace
} // namespace vt
