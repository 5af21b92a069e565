// The plant map in the main window on the sample plant, offscreen: choices
// by label click, the edit mode with mouse drags, the mosaic and "Save",
// level pictures and the user's photo through the file chooser, and the
// colours the roll-up leaves on the map when a sheet closes.

#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/MapaPlanta.h"
#include "mainwin/MonitorTotal.h"
#include "mainwin/VLTRMain.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/RespondeContra.h"
#include "common/TestSupport.h"
#include "mainwin/common/HojaMuestra.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

using namespace vt;

namespace {

int indexOf(const QList<FilaLista>& rows, const QString& key)
{
    for (int i = 0; i < rows.size(); ++i)
        if (vb::Trim(rows[i].clave) == key)
            return i;
    return -1;
}

QStringList claves(const QList<FilaLista>& rows)
{
    QStringList out;
    for (const FilaLista& r : rows)
        out << vb::Trim(r.clave);
    return out;
}

class MapaVentana : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        imagenes = dir.path() + QStringLiteral("/Tutorial/Image/");
    }
    void entra(const QString& usuario = QStringLiteral("ADMIN"), const QString& contra = QStringLiteral("~~"))
    {
        w->Llena(Nivel::Usuario);
        test::RespondeContra(contra, QStringLiteral("Admin1ok"));
        w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), usuario));
        ASSERT_EQ(vb::Trim(Globales().UsuarioActual), usuario);
    }
    // The sample's DIMEN sheet of E1, TORNO1, EJE-100, chosen on the lists.
    void abreDimen()
    {
        w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E1")));
        w->Elige(Nivel::Maquina, indexOf(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
        w->Elige(Nivel::Producto, indexOf(w->filas(Nivel::Producto), QStringLiteral("EJE-100")));
        w->Elige(Nivel::Formato, indexOf(w->filas(Nivel::Formato), QStringLiteral("DIMEN")));
    }
    // The map label whose tag names `clave` (at the format level, the characteristic).
    QLabel* etiqueta(const QString& clave)
    {
        for (int i = 1; i < w->lblMapa.size() && !w->lblMapa[i]->isHidden(); ++i) {
            const QStringList k = ClavesTag(w->lblMapa[i]->property("Tag").toString());  // Qt form: test read
            if (!k.isEmpty() && k[k.size() == 4 ? 1 : 0] == clave)
                return w->lblMapa[i];
        }
        ADD_FAILURE() << "no label " << clave.toStdString();
        return w->lblMapa[0];
    }
    void clic(QLabel* l, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(l, b, {}, QPoint(3, 3));
        QTest::qWait(20);
    }
    // Presses on `l` at `en` (inside it) and releases at `suelta` of the
    // central widget.
    void arrastra(QLabel* l, const QPoint& en, const QPoint& suelta)
    {
        QTest::mousePress(l, Qt::LeftButton, {}, en);
        QTest::mouseRelease(l, Qt::LeftButton, {}, l->mapFrom(w->centralWidget(), suelta));
    }
    void edicion(bool on)
    {
        QAction* m = w->items[QStringLiteral("MMapa")];
        if (m->isChecked() != on)
            m->trigger();
        ASSERT_EQ(m->isChecked(), on);
    }
    QString lee(const QString& sql, const QVariantList& v = {})
    {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, v);
        return rs.Eof() ? QStringLiteral("<none>") : rs.value(0).toString();
    }
    QString jpg(const QString& nombre, QSize tam)
    {
        QImage i(tam, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        const QString path = dir.filePath(nombre);
        EXPECT_TRUE(i.save(path, "JPG"));
        return path;
    }

    QString imagenes;
};

// The state a choice leaves: the keys, the next list and its map.
struct Estado {
    QString estacion, maquina, producto, formato, mapaE, mapaM, mapaP;
    QStringList siguiente;
    bool operator==(const Estado&) const = default;
};

TEST_F(MapaVentana, LabelClickAtEachLevelChoosesAsTheList)
{
    entra();
    EstadoGlobal& g = Globales();
    const auto estado = [&](Nivel siguiente) {
        return Estado{vb::Trim(g.EstacionActual), vb::Trim(g.MaquinaActual), vb::Trim(g.ProductoActual), vb::Trim(g.FormatoActual),
                      Principal().MapaEstacion, Principal().MapaMaquina, Principal().MapaProducto,
                      claves(w->filas(siguiente))};
    };
    struct Paso {
        Nivel nivel;
        const char* clave;
    };
    for (const Paso& p : {Paso{Nivel::Estacion, "E1"}, Paso{Nivel::Maquina, "TORNO1"}, Paso{Nivel::Producto, "EJE-100"}}) {
        const Nivel siguiente = Nivel(int(p.nivel) + 1);
        w->Elige(p.nivel, indexOf(w->filas(p.nivel), QLatin1String(p.clave)));
        const Estado porLista = estado(siguiente);
        w->Llena(p.nivel);
        clic(etiqueta(QLatin1String(p.clave)));
        EXPECT_EQ(estado(siguiente), porLista) << p.clave;
        EXPECT_TRUE(w->combo(siguiente)->isEnabled()) << p.clave;
        EXPECT_EQ(w->Mapa->property("Tag").toString(), QLatin1String(std::array{"USU", "EXU", "MXE", "PXM", "CXP"}[int(siguiente)]));
    }
    // At the format level the label opens the sheet of the characteristic's format.
    QLabel* diam = etiqueta(QStringLiteral("DIAM"));
    const QString forma = ClavesTag(diam->property("Tag").toString()).first();  // Qt form: test read
    clic(diam);
    EXPECT_EQ(vb::Trim(g.FormatoActual), forma);
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_FALSE(w->Mapa->isVisible());
    EXPECT_TRUE(w->Mapa->property("Tag").toString().isEmpty());
}

TEST_F(MapaVentana, OneClickOnALabelChoosesWhileItsLevelsListIsDroppedDown)
{
    // Each choice drops the next list down; the press on a label goes to
    // that drop-down first, as the window system gives it while a list is
    // open, and must still choose the label's item.
    entra();
    EstadoGlobal& g = Globales();
    struct Paso {
        Nivel nivel;
        const char* clave;
        QString* elegido;
    };
    for (const Paso& p : {Paso{Nivel::Estacion, "E1", &g.EstacionActual}, Paso{Nivel::Maquina, "TORNO1", &g.MaquinaActual},
                          Paso{Nivel::Producto, "EJE-100", &g.ProductoActual}, Paso{Nivel::Formato, "DIAM", &g.FormatoActual}}) {
        QWidget* lista = w->combo(p.nivel)->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([lista] { return lista->isVisible(); }, 3000)) << p.clave << ": the list drops down";
        QLabel* l = etiqueta(QLatin1String(p.clave));
        const QString clave = p.nivel == Nivel::Formato ? ClavesTag(l->property("Tag").toString()).first()  // Qt form: test read
                                                        : QLatin1String(p.clave);
        ASSERT_FALSE(lista->geometry().contains(l->mapToGlobal(l->rect().center()))) << p.clave;
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, l->mapTo(w, l->rect().center()));
        QTest::qWait(50);
        EXPECT_FALSE(lista->isVisible()) << p.clave;
        EXPECT_EQ(vb::Trim(*p.elegido), clave) << p.clave << ": chosen by the one click";
        // The map has gone on to the next level (the sheet, after the format).
        EXPECT_EQ(w->Mapa->property("Tag").toString(),
                  QLatin1String(std::array{"EXU", "MXE", "PXM", "CXP", ""}[int(p.nivel)]))
            << p.clave;
    }
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_FALSE(w->Mapa->isVisible());
}

TEST_F(MapaVentana, EditModeNeedsLabelsAndRightTwelve)
{
    entra(QStringLiteral("OPER1"));
    EXPECT_FALSE(w->items[QStringLiteral("MMapa")]->isEnabled()) << "an operator has no right 12";
    entra();
    QAction* m = w->items[QStringLiteral("MMapa")];
    EXPECT_TRUE(m->isEnabled());
    // The user level has no labels: the item does not stay checked.
    w->Llena(Nivel::Usuario);
    m->setChecked(true);
    w->MMapa_Click();
    EXPECT_FALSE(m->isChecked());
    EXPECT_FALSE(w->cmdMosaicSave->isVisible());
    test::RespondeContra(QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));

    // Stations: edit mode shows the mosaic controls, and a click picks nothing.
    edicion(true);
    for (QWidget* c : std::initializer_list<QWidget*>{w->txtMosaicX, w->txtMosaicY, w->UpDownX, w->UpDownY, w->cmdMosaicSave})
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
    clic(etiqueta(QStringLiteral("E1")));
    EXPECT_FALSE(w->ComboMaqi->isEnabled());
    EXPECT_EQ(w->Mapa->property("Tag").toString(), QStringLiteral("EXU"));
    edicion(false);
    EXPECT_FALSE(w->cmdMosaicSave->isVisible());
    clic(etiqueta(QStringLiteral("E1")));
    EXPECT_EQ(vb::Trim(Globales().EstacionActual), QStringLiteral("E1"));
    EXPECT_TRUE(w->ComboMaqi->isEnabled());
}

TEST_F(MapaVentana, DraggedLabelsAreSavedAtTheirLevel)
{
    entra();
    edicion(true);
    const QRect pic = w->Mapa->geometry();
    QLabel* e1 = etiqueta(QStringLiteral("E1"));
    QLabel* e2 = etiqueta(QStringLiteral("E2"));
    // Dropped outside the picture and the labels: back where it stood.
    const QPoint antes = e1->pos();
    arrastra(e1, QPoint(2, 2), QPoint(pic.left() + 5, pic.top() - 40));
    EXPECT_EQ(e1->pos(), antes);
    // E1 to the picture's bottom-right corner; E2 left of the picture (the
    // pointer far right inside the label, the drop near the left edge).
    arrastra(e1, QPoint(1, 1), pic.bottomRight() - QPoint(1, 1));
    EXPECT_EQ(e1->pos(), pic.bottomRight() - QPoint(2, 2));
    arrastra(e2, QPoint(e2->width() - 2, 2), QPoint(pic.left() + 1, pic.top() + pic.height() / 2));
    EXPECT_LT(e2->x(), pic.left());
    ASSERT_TRUE(e1->isVisible() && e2->isVisible());

    QTest::mouseClick(w->cmdMosaicSave, Qt::LeftButton);
    const auto coor = [this](const char* est, const char* col) {
        return lee(QStringLiteral("Select %1 from EXU where EXUUSUAR='ADMIN' and EXUESTAC=?").arg(QLatin1String(col)),
                   {QLatin1String(est)}).toDouble();  // Qt form: test read
    };
    EXPECT_NEAR(coor("E1", "EXUCOORX"), 100, 1);
    EXPECT_NEAR(coor("E1", "EXUCOORY"), 100, 1.5);
    EXPECT_LT(coor("E2", "EXUCOORX"), 0);
    EXPECT_NEAR(coor("E2", "EXUCOORY"), 50, 1);
    // The map was rebuilt from what was stored.
    EXPECT_EQ(etiqueta(QStringLiteral("E1"))->pos(), pic.bottomRight() - QPoint(2, 2));

    // Dropped on another label: placed relative to that label.
    e1 = etiqueta(QStringLiteral("E1"));
    e2 = etiqueta(QStringLiteral("E2"));
    arrastra(e2, QPoint(1, 1), pic.center());
    EXPECT_EQ(e2->pos(), pic.center() - QPoint(1, 1));
    const QPoint sobre = e2->pos() + QPoint(3, 2);
    arrastra(e1, QPoint(1, 1), sobre);
    EXPECT_EQ(e1->pos(), sobre - QPoint(1, 1));
}

TEST_F(MapaVentana, MosaicMovesTheLabelsOnlyForNumbersInRange)
{
    entra();
    w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E1")));
    w->Elige(Nivel::Maquina, indexOf(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
    w->Elige(Nivel::Producto, indexOf(w->filas(Nivel::Producto), QStringLiteral("EJE-100")));
    ASSERT_GE(w->lblMapa.size(), 4);
    edicion(true);
    const QRect pic = w->Mapa->geometry();
    QList<QPoint> antes;
    for (int i = 1; i < w->lblMapa.size() && !w->lblMapa[i]->isHidden(); ++i)
        antes << w->lblMapa[i]->pos();
    ASSERT_GE(antes.size(), 3);
    const auto posiciones = [this] {
        QList<QPoint> p;
        for (int i = 1; i < w->lblMapa.size() && !w->lblMapa[i]->isHidden(); ++i)
            p << w->lblMapa[i]->pos();
        return p;
    };
    // Each bad pair is reached through boxes that never hold a good one.
    for (const auto& [x, y] : {std::pair{"abc", "2"}, std::pair{"2", "41"}, std::pair{"0", "2"}, std::pair{"", "2"},
                               std::pair{"21", "1"}}) {
        w->txtMosaicX->setText(QStringLiteral("abc"));
        w->txtMosaicY->setText(QLatin1String(y));
        w->txtMosaicX->setText(QLatin1String(x));
        EXPECT_EQ(posiciones(), antes) << x << "," << y;
    }
    // Two columns and one row by the spinners: every label on the top edge.
    w->txtMosaicY->setText(QStringLiteral("2"));
    w->txtMosaicX->setText(QStringLiteral("1"));
    QTest::mouseClick(w->UpDownX->findChild<QWidget*>(QStringLiteral("UpDownXUp")), Qt::LeftButton);
    EXPECT_EQ(w->txtMosaicX->text(), QStringLiteral("2"));
    QTest::mouseClick(w->UpDownY->findChild<QWidget*>(QStringLiteral("UpDownYDown")), Qt::LeftButton);
    EXPECT_EQ(w->txtMosaicY->text(), QStringLiteral("1"));
    const QList<QPoint> p = posiciones();
    for (int j = 0; j < p.size(); ++j) {
        EXPECT_NEAR(p[j].x(), pic.left() + (j % 2) * pic.width() / 2.0, 1) << j;
        EXPECT_EQ(p[j].y(), pic.top()) << j;
    }
    // The spinners stop at their bounds.
    w->txtMosaicY->setText(QStringLiteral("40"));
    QTest::mouseClick(w->UpDownY->findChild<QWidget*>(QStringLiteral("UpDownYUp")), Qt::LeftButton);
    EXPECT_EQ(w->txtMosaicY->text(), QStringLiteral("40"));

    // Saved at the characteristic level: the CXP rows the tags name, one
    // of them set up for every machine.
    QList<QPair<QStringList, QPointF>> puestas;
    for (int i = 1; i < w->lblMapa.size() && !w->lblMapa[i]->isHidden(); ++i)
        puestas << qMakePair(ClavesTag(w->lblMapa[i]->property("Tag").toString()),  // Qt form: test read
                             PorcentajeEtiqueta(QRectF(pic), QPointF(w->lblMapa[i]->pos())));
    QTest::mouseClick(w->cmdMosaicSave, Qt::LeftButton);
    bool generica = false;
    for (const auto& [k, pct] : puestas) {
        const QVariantList v{k[1], k[2], k[3]};
        EXPECT_NEAR(lee(QStringLiteral("Select CXPCOORX from CXP where CXPCARAC=? and CXPPRODU=? and CXPMAQUI=?"), v).toDouble(),
                    pct.x(), 1e-3) << k.join(u',').toStdString();
        EXPECT_NEAR(lee(QStringLiteral("Select CXPCOORY from CXP where CXPCARAC=? and CXPPRODU=? and CXPMAQUI=?"), v).toDouble(),
                    pct.y(), 1e-3) << k.join(u',').toStdString();
        generica = generica || k[3] == QLatin1String("***");
    }
    EXPECT_TRUE(generica);
}

TEST_F(MapaVentana, ChosenLevelPicturesAreStoredAndShown)
{
    entra();
    edicion(true);
    // The station level keeps its picture as "Planta.jpg": the file the
    // list finds ("Planta.JPG") is the one replaced.
    ui.answerFile(jpg(QStringLiteral("nueva.jpg"), QSize(300, 100)));
    QTest::mouseClick(w->Mapa, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(QDir(imagenes).entryList({QStringLiteral("planta.*")}, QDir::Files), QStringList{QStringLiteral("Planta.JPG")});
    EXPECT_EQ(QImage(imagenes + QStringLiteral("Planta.JPG")).size(), QSize(300, 100));
    EXPECT_NEAR(double(w->Mapa->width()) / w->Mapa->height(), 3.0, 0.05);

    // The machine level stores the chosen name in the station's row.
    w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E1")));
    ASSERT_EQ(w->Mapa->property("Tag").toString(), QStringLiteral("MXE"));
    edicion(true);
    ui.answerFile(jpg(QStringLiteral("Linea alta.jpg"), QSize(100, 300)));
    QTest::mouseClick(w->Mapa, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(lee(QStringLiteral("Select ESTMAPA from EST where ESTCLAVE='E1'")), QStringLiteral("Linea alta.jpg"));
    EXPECT_TRUE(QFile::exists(imagenes + QStringLiteral("Linea alta.jpg")));

    // A name over 30 characters: the message, nothing stored; an unreadable
    // picture changes nothing; a left click chooses nothing.
    const QString largo = jpg(QStringLiteral("Una imagen con un nombre muy largo.jpg"), QSize(50, 50));
    ui.answerFile(largo);
    ui.answer(ui::Answer::Ok);
    QTest::mouseClick(w->Mapa, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(ui.last().text, QStringLiteral("Una imagen con un nombre muy largo.jpg\n") + LangText(89, 0));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_FALSE(LangText(89, 0).isEmpty());
    EXPECT_EQ(lee(QStringLiteral("Select ESTMAPA from EST where ESTCLAVE='E1'")), QStringLiteral("Linea alta.jpg"));
    EXPECT_FALSE(QFile::exists(imagenes + QStringLiteral("Una imagen con un nombre muy largo.jpg")));
    const QSize tam = w->Mapa->size();
    QFile roto(dir.filePath(QStringLiteral("rota.jpg")));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write("no es una imagen");
    roto.close();
    ui.answerFile(roto.fileName());
    QTest::mouseClick(w->Mapa, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->Mapa->size(), tam);
    EXPECT_FALSE(QFile::exists(imagenes + QStringLiteral("rota.jpg")));
    QTest::mouseClick(w->Mapa, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ui.pending(), 0);

    // The next visit of the machine level shows the stored picture.
    w->Llena(Nivel::Maquina);
    EXPECT_NEAR(double(w->Mapa->width()) / w->Mapa->height(), 1.0 / 3, 0.02);
}

TEST_F(MapaVentana, PhotoIsStoredByTheUserCodeAndShownAtTheNextLogOn)
{
    entra();
    ASSERT_TRUE(w->Foto->isVisible());
    // Outside edit mode the right button chooses nothing.
    QTest::mouseClick(w->Foto, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(ui.pending(), 0);
    edicion(true);
    ui.answerFile(jpg(QStringLiteral("yo.jpg"), QSize(120, 150)));
    QTest::mouseClick(w->Foto, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(QImage(imagenes + QStringLiteral("ADMIN.jpg")).size(), QSize(120, 150));

    w->Llena(Nivel::Usuario);
    test::RespondeContra(QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));
    EXPECT_EQ(w->Foto->pixmap().size(), QSize(120, 150));
    // A left click shows it at its own size, another back in its frame.
    const QSize chica = w->Foto->size();
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->Foto->size(), QSize(120, 150));
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->Foto->size(), chica);
}

// A click on the photo hides the open sheet's grid and the next one brings
// it back. The grid's focus does not go on to the lists (the user's list
// would log the user out), and the grid comes back only where it was: after
// an opening that stopped short the characteristic list is enabled over the
// map, whose labels would then stand over the grid.
TEST_F(MapaVentana, ThePhotoHidesAndBringsBackOnlyTheSheetItCovered)
{
    entra();
    abreDimen();
    ASSERT_TRUE(w->Table2->isVisible());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Table2->setFocus();
    QApplication::processEvents();
    const auto etiquetasVisibles = [&] {
        int n = 0;
        for (int i = 1; i < w->lblMapa.size(); ++i)
            n += w->lblMapa[i]->isVisible() ? 1 : 0;
        return n;
    };
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::qWait(20);
    EXPECT_EQ(vb::Trim(Globales().UsuarioActual), QStringLiteral("ADMIN"));
    EXPECT_EQ(vb::Trim(Globales().FormatoActual), QStringLiteral("DIMEN"));
    EXPECT_FALSE(w->Table2->isVisible());
    EXPECT_FALSE(w->Mapa->isVisible()) << "the sheet stays open under the photo";
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::qWait(20);
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_EQ(etiquetasVisibles(), 0);

    // The format list visited again and an opening that stopped short (a
    // format without characteristics, an error) gives every list back.
    w->Llena(Nivel::Formato);
    w->CombosEnable(true);
    ASSERT_GT(etiquetasVisibles(), 0);
    for (int k = 0; k < 2; ++k) {
        QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::qWait(20);
    }
    EXPECT_FALSE(w->Table2->isVisible()) << "no grid under the map's labels";
    EXPECT_TRUE(w->Mapa->isVisible());
    EXPECT_GT(etiquetasVisibles(), 0);
}

TEST_F(MapaVentana, ClosingASheetColoursTheMapByTheRollUp)
{
    entra();
    EstadoGlobal& g = Globales();
    abreDimen();
    ASSERT_TRUE(w->Table2->isVisible());
    // A diameter out of specification typed into a new row.
    int diam = 0;
    for (int i = 1; i <= g.NumCaracteristicas; ++i)
        if (vb::Trim(g.Caracteristicas[i].ClaveCar) == QLatin1String("DIAM"))
            diam = i;
    ASSERT_GT(diam, 0);
    ASSERT_TRUE(w->EnterValue(diam, QStringLiteral("25.5")));
    ASSERT_LT(Principal().FechaCambioEstado, SinCambioEstado()) << "the stored value lowered the change date";
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QLatin1String("DIMEN")));

    w->Llena(Nivel::Producto);
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty()) << "the closed sheet is no longer named";
    EXPECT_TRUE(lee(QStringLiteral("Select CXPDISPO from CXP where CXPCARAC='DIAM' and CXPMAQUI='TORNO1' and CXPPRODU='EJE-100'"))
                    .toInt() & 2);
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, SinCambioEstado());
    EXPECT_EQ(w->lblCara->text(), LangText(21, 0));
    struct Nivel_ {
        Nivel nivel;
        const char* clave;
    };
    for (const Nivel_& n : {Nivel_{Nivel::Producto, "EJE-100"}, Nivel_{Nivel::Maquina, "TORNO1"}, Nivel_{Nivel::Estacion, "E1"}}) {
        w->Llena(n.nivel);
        QLabel* l = etiqueta(QLatin1String(n.clave));
        EXPECT_EQ(l->property("ColorTexto").toInt(), 13) << n.clave << ": the out-of-specification text colour";
        EXPECT_TRUE(l->text().endsWith(QStringLiteral(" (1)"))) << n.clave << ": a review due for ADMIN: " << l->text().toStdString();
    }
    // The other product of the machine keeps its own status.
    w->Llena(Nivel::Producto);
    EXPECT_EQ(etiqueta(QStringLiteral("EJE-150"))->property("ColorTexto").toInt(), 12);
}

TEST_F(MapaVentana, RollUpStoppedAtACharacteristicGivesTheCaptionBack)
{
    entra();
    abreDimen();
    ASSERT_TRUE(w->Table2->isVisible());
    Globales().ConConfig.Execute(
        QStringLiteral("CREATE TRIGGER NoCambia BEFORE UPDATE ON CXP BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    Principal().FechaCambioEstado = vb::Now() - 1;
    ui.answer(ui::Answer::Ok);
    w->CerrarHojaDatos();
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Update CXP set CXPDISPO"))) << ui.last().text.toStdString();
    EXPECT_EQ(w->lblCara->text(), LangText(21, 0)) << "no column name left on the caption";
    Principal().FechaCambioEstado = SinCambioEstado();
}

TEST_F(MapaVentana, RollUpErrorShowsItsStatementAndKeepsTheDate)
{
    entra();
    EstadoGlobal& g = Globales();
    abreDimen();
    ASSERT_TRUE(w->Table2->isVisible());
    const double fecha = vb::Now() - 1;
    Principal().FechaCambioEstado = fecha;
    g.TablaDatos = QStringLiteral("SinTabla");
    ui.answer(ui::Answer::Ok);
    w->CerrarHojaDatos();
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.last().text.startsWith(w->objectName() + QStringLiteral(". MonitorTotal.\n\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("\n\nSelect "))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral(" from SinTabla where Fecha >=#")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, fecha);
    EXPECT_TRUE(w->ComboEsta->isEnabled()) << "the lists are usable again";
    Principal().FechaCambioEstado = SinCambioEstado();
}

} // namespace
