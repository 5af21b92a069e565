/*
 * Tests the life of chart windows, using VentanaSustituta as the concrete window: creation,
 * drawing on activation, unloading and the registry that creates windows by kind. A window takes
 * its kind from ParamGrafica.IndiceGrafica as it loads and its rows from Seleccion(), so both must
 * be set beforehand. Selection, parameters, registry and the list of open windows are shared by
 * the whole process, and the fixture clears them between tests.
 */
#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "dialogs/VentanaSustituta.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A sheet's rows in memory: the six reserved fields, a measured
// characteristic and one held as text.
db::Recordset Hoja(int filas)
{
    db::Recordset rs;
    rs.AppendField(QStringLiteral("N"), db::adtype::Integer);
    rs.AppendField(QStringLiteral("Fecha"), db::adtype::Date);
    rs.AppendField(QStringLiteral("Turno"), db::adtype::Integer);
    rs.AppendField(QStringLiteral("Operador"), db::adtype::VarWChar, 10);
    rs.AppendField(QStringLiteral("Bitacora"), db::adtype::VarWChar, 100);
    rs.AppendField(QStringLiteral("Flags"), db::adtype::Integer);
    // DIAM is field 6 counting from zero and the first one after the reserved fields. The tests
    // therefore reach it as column 1 of a sheet, but as position 6 in the search's rows.
    rs.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
    rs.AppendField(QStringLiteral("COLOR"), db::adtype::VarWChar, 10);
    rs.OpenFabricated();
    for (int i = 1; i <= filas; ++i) {
        rs.AddNew();
        rs.setValue(QStringLiteral("N"), i);
        // The values repeat in threes: rows 1 to 4 hold 11, 12, 10 and 11.
        rs.setValue(QStringLiteral("DIAM"), 10.0 + (i % 3));
        rs.setValue(QStringLiteral("COLOR"), i == 2 ? QStringLiteral("R") : QString::number(i));
        // The last row added stays current, so a set of six rows is handed back at position 6.
        rs.Update();
    }
    return rs;
}

class VentanaGraficaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Seleccion().reset();
        Parametros().reset();
    }
    void TearDown() override
    {
        // Deleting a window also takes it off the open list, so nothing from one test shows up in
        // the next.
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        BorraRegistroVentanas();
        Seleccion().reset();
        Parametros().reset();
    }
    static VentanaSustituta* Nueva(int tipo)
    {
        // The kind must be in place before the constructor runs, because the window reads it
        // there.
        Parametros().ParamGrafica.IndiceGrafica = qint16(tipo);
        return new VentanaSustituta;
    }
    // Lets the activation and deferred deletes through.
    static void Eventos()
    {
        // Several passes are made because handling one event can post others. Deferred deletes are
        // sent explicitly, since processEvents() alone does not carry them out here.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_F(VentanaGraficaTest, KeepsTheKindFromLoadAndTheOpenWindowsInLoadOrder)
{
    VentanaSustituta* a = Nueva(14);
    VentanaSustituta* b = Nueva(1);
    VentanaSustituta* c = Nueva(14);
    Parametros().ParamGrafica.IndiceGrafica = 5;
    // The Tag is the kind in force when the window loaded.
    EXPECT_EQ(a->Tag, QStringLiteral("14"));
    EXPECT_EQ(b->Tipo(), 1);
    EXPECT_EQ(VentanaGrafica::Abiertas(), (QList<VentanaGrafica*>{a, b, c}));

    QPointer<VentanaSustituta> pb(b);
    b->Unload();
    // Unload() takes the window off the list at once, but the object itself lives on until the
    // deferred delete is handled.
    EXPECT_EQ(VentanaGrafica::Abiertas(), (QList<VentanaGrafica*>{a, c}));
    Eventos();
    EXPECT_TRUE(pb.isNull()) << "an unloaded window is deleted";
    delete c;
    EXPECT_EQ(VentanaGrafica::Abiertas(), (QList<VentanaGrafica*>{a}));
    a->Tag = QStringLiteral("x");
    // A Tag that is not a number gives kind 0.
    EXPECT_EQ(a->Tipo(), 0);
}

TEST_F(VentanaGraficaTest, RedrawsOnActivationExceptOnceAfterSaltaRedibujo)
{
    Seleccion().ClonHojaDatos = Hoja(4);
    VentanaSustituta* v = Nueva(1);
    v->ColAbs = 1;
    v->Muestra();
    // Activation arrives asynchronously, and the drawing hangs on it, so the counts are valid only
    // after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    EXPECT_EQ(v->Dibujos(), 1);
    EXPECT_EQ(v->Renglones(), 4);
    EXPECT_EQ(v->Valores(), (QList<double>{11, 12, 10, 11}));
    EXPECT_EQ(v->lblRenglones->text(), QStringLiteral("Rows: 4"));

    // Another window has to take the activation away, or showing the chart again would not
    // activate it anew.
    auto* otra = new QWidget;
    otra->show();
    otra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(otra));
    Seleccion().SaltaRedibujo = true;
    v->Muestra();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    EXPECT_EQ(v->Dibujos(), 1) << "the skip is used up";
    EXPECT_FALSE(Seleccion().SaltaRedibujo);

    otra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(otra));
    v->ColAbs = 2;   // a text column gives rows but no line
    v->Muestra();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    EXPECT_EQ(v->Dibujos(), 2);
    // The rows hold 1, R, 3 and 4 as text. Even those that look like numbers are left out.
    EXPECT_TRUE(v->Valores().isEmpty());
    EXPECT_EQ(v->lblColumna->text(), QStringLiteral("Column: 2"));
    delete otra;
}

TEST_F(VentanaGraficaTest, EmbeddedStandInDrawsOnceLeavesItsPictureAndUnloads)
{
    // The search's rows: its field at position ColAbs is the column.
    Seleccion().RsAnalisis = Hoja(6);
    // Text is placed first, so an image found on the clipboard later must have been put there by
    // the unload.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    VentanaSustituta* v = Nueva(14);
    v->DataProcType = QStringLiteral("DialBuscG");
    v->ColAbs = 6;
    v->AutoUnload = true;
    v->ClipatUnload = true;
    // The window deletes itself during MuestraModal(), so from then on only this guarded pointer
    // may be used, not v.
    QPointer<VentanaSustituta> p(v);
    QSignalSpy descargas(v, &VentanaGrafica::descargada);
    const QImage img = v->MuestraModal();
    EXPECT_TRUE(p.isNull());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(descargas.count(), 1);
    EXPECT_TRUE(VentanaGrafica::Abiertas().isEmpty());
    const QImage clip = QApplication::clipboard()->image();
    ASSERT_FALSE(clip.isNull());
    // Images in different formats never compare equal, and the clipboard may return another
    // format, so both are converted first.
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), img.convertToFormat(QImage::Format_RGB32));
    // The search's clone was its own: the analysis rows keep their place.
    EXPECT_EQ(Seleccion().RsAnalisis.AbsolutePosition(), 6);
}

TEST_F(VentanaGraficaTest, UnloadLeavesTheClipboardAloneUnlessAsked)
{
    Seleccion().ClonHojaDatos = Hoja(3);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    VentanaSustituta* v = Nueva(30);
    v->ColAbs = 1;
    v->Muestra();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    v->Unload();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(VentanaGraficaTest, RegistryAcceptsKindsOneToThirty)
{
    EXPECT_FALSE(RegistraVentana(0, VentanaSustituta::Crea));
    EXPECT_FALSE(RegistraVentana(31, VentanaSustituta::Crea));
    EXPECT_FALSE(HayVentana(26));
    EXPECT_EQ(CreaVentana(26), nullptr);
    EXPECT_TRUE(RegistraVentana(26, VentanaSustituta::Crea));
    // The expected Tag comes from this parameter, so it is set to the same kind that is asked of
    // the registry.
    Parametros().ParamGrafica.IndiceGrafica = 26;
    VentanaGrafica* v = CreaVentana(26);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Tag, QStringLiteral("26"));
    // Registering an empty function removes the kind, and the call still reports success.
    EXPECT_TRUE(RegistraVentana(26, {}));
    EXPECT_FALSE(HayVentana(26));
}

} // namespace
} // namespace vt
