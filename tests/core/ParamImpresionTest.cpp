#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ParamImpresion : public ::testing::Test {
protected:
    void SetUp() override { vt::Parametros().reset(); }
    void TearDown() override { vt::Parametros().reset(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ParamImpresion, LayoutFileReadsBackCommaOrLineSeparated)
{
    vt::ParamImpresionT p;
    vt::DisposicionEstandar(3, p);
    p.NGraficas = 3;
    p.Avanza = 1;
    p.Lineas[2] = 3;
    p.ColorFG = 0;
    p.ColorBG = -1;
    const QString path = dir.path() + "/VTImpre.OMX";
    ASSERT_TRUE(vt::files::writeLines1252(path, vt::LineasImpre(p)).ok);
    EXPECT_EQ(vt::LineasImpre(p).size(), 2 + 3 * 5 + 3);
    vt::ParamImpresionT back;
    ASSERT_TRUE(vt::LeeImpre(path, back).ok());
    back.Alto[3] = p.Alto[3];  // the fourth chart is not saved with three to a page
    back.MargSup[3] = p.MargSup[3];
    back.Ancho[3] = p.Ancho[3];
    back.MargIzq[3] = p.MargIzq[3];
    EXPECT_EQ(back, p);

    ASSERT_TRUE(vt::files::writeLines1252(path, {"1,0", "50,10,60,20,2", "-1,0,0"}).ok);
    ASSERT_TRUE(vt::LeeImpre(path, back).ok());
    EXPECT_EQ(back.NGraficas, 1);
    EXPECT_EQ(back.Ancho[0], 60);
    EXPECT_EQ(back.ColorByN, -1);

    ASSERT_TRUE(vt::files::writeLines1252(path, {"9", "0"}).ok);
    EXPECT_FALSE(vt::LeeImpre(path, back).ok());
    EXPECT_EQ(back.NGraficas, 1);
}

TEST_F(ParamImpresion, StandardArrangementsAndPreviewClamping)
{
    vt::ParamImpresionT p;
    p.Lineas = {4, 4, 4, 4};
    vt::DisposicionEstandar(4, p);
    EXPECT_EQ(p.MargIzq, (std::array<qint16, 4>{4, 51, 4, 51}));
    EXPECT_EQ(p.MargSup, (std::array<qint16, 4>{4, 4, 51, 51}));
    EXPECT_EQ(p.Lineas, (std::array<qint16, 4>{1, 1, 1, 1}));

    double alto = 90, sup = 5, ancho = 90, izq = 5;
    QRectF box = vt::CajaVistaPrevia(alto, sup, ancho, izq, false);
    EXPECT_DOUBLE_EQ(box.left(), 0.25 + 0.05 * 8.0);
    EXPECT_DOUBLE_EQ(box.bottom(), 0.25 + 0.95 * 10.5);

    // A height of 10 becomes 20; margins pushing the box off the page shrink.
    alto = 10;
    sup = 90;
    ancho = 100;
    izq = 30;
    box = vt::CajaVistaPrevia(alto, sup, ancho, izq, true);
    EXPECT_EQ(alto, 20);
    EXPECT_EQ(sup, 80);
    EXPECT_EQ(izq, 0);
    EXPECT_DOUBLE_EQ(box.width(), 10.5);
}

TEST_F(ParamImpresion, PagesStartWithThePrinterDialogAndChartsMapOntoTheirBoxes)
{
    vt::ui::TestUi ui;
    vt::EstadoParametros& s = vt::Parametros();
    vt::DisposicionEstandar(3, s.ParamImpresion);
    s.ParamImpresion.NGraficas = 3;
    s.ParamImpresion.Lineas = {0, 1, 3, 1};

    ui.answerPrinter({"Oficina", true, 2, {}});
    ASSERT_TRUE(vt::InitImpre());
    EXPECT_EQ(s.Printer.Nombre, "Oficina");
    EXPECT_TRUE(s.Printer.Horizontal);
    EXPECT_EQ(s.Printer.Copias, 2);
    EXPECT_EQ(s.Printer.DrawWidth, 1);
    EXPECT_DOUBLE_EQ(s.Printer.ScaleHeight, 1600);      // 48000 / 30
    EXPECT_DOUBLE_EQ(s.Printer.ScaleWidth, 64000.0 / 94);
    EXPECT_DOUBLE_EQ(s.Printer.ScaleTop, -48);          // -480 * 3 / 30
    EXPECT_DOUBLE_EQ(s.Printer.ScaleLeft, -640.0 * 3 / 94);
    ASSERT_TRUE(vt::InitImpre());
    EXPECT_EQ(s.Printer.DrawWidth, 1);
    ASSERT_TRUE(vt::InitImpre());
    EXPECT_EQ(s.Printer.DrawWidth, 3);
    EXPECT_DOUBLE_EQ(s.Printer.ScaleTop, -480.0 * 67 / 30);
    EXPECT_EQ(ui.shown().size(), 1);

    // The fourth chart starts a new page; cancelling there prints nothing.
    ui.cancelPrinter();
    EXPECT_FALSE(vt::InitImpre());
    EXPECT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.last().kind, vt::ui::Shown::Kind::Printer);
    EXPECT_TRUE(ui.messages().isEmpty());

    // A height of 0 from a damaged file is an error shown to the user.
    s.ParamImpresion.Posicion = 0;
    s.ParamImpresion.Alto[0] = 0;
    ui.answerPrinter({});
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_FALSE(vt::InitImpre());
    EXPECT_TRUE(ui.last().text.startsWith("Module1. InitImpre.\n\n"));
}
