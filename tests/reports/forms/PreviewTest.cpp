// The text-report viewer as a user drives it: pages, zoom, the page
// settings kept per title, printing through the print dialog and the two
// exports, with the dialogs answered by the scripted answerer.

#include "reports/forms/Preview.h"

#include "common/Modal.h"
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/ScriptedUi.h"
#include "reports/Correo.h"
#include "reports/VTMail.h"
#include "reports/forms/Mail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class VistaPrevia : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Parametros().reset();
        Globales().TipoBD = tipobd::Jet;
        const QString work = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(work), QString());
        Globales().CadenaTrabajo = ConnStr(work);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("img")));
        Globales().RutaImagenes = dir.filePath(QStringLiteral("img")) + u'/';
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(QColor(30, 60, 160));
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("img/logo.png"))));
        marcado = dir.filePath(QStringLiteral("certificado.txt"));
        // The mail settings the export's mail window reads.
        Globales().RutaConf = dir.filePath(QStringLiteral("OMx")) + u'/';
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("OMx")));
        DatosVTMail d;
        d.Subject = {QStringLiteral("Reporte diario"), QStringLiteral("Usuario bloqueado"), QStringLiteral("Valor crítico")};
        d.Mensaje = {QStringLiteral("Se adjunta %Attach.\r\n"), QStringLiteral("Aviso\r\n"), QStringLiteral("Dato\r\n")};
        d.Host = QStringLiteral("127.0.0.1");
        d.Port = QStringLiteral("25");
        d.From = QStringLiteral("veltrano@planta.example");
        ASSERT_EQ(Guardar(Globales().RutaConf + ArchivoVTMail, d).number, 0);
    }
    void TearDown() override
    {
        Globales().reset();
        Parametros().reset();
    }
    void escribe(const QStringList& lineas)
    {
        QByteArray b;
        for (const QString& l : lineas)
            b += cp1252::encode(l) + "\r\n";
        test::writeAll(marcado, b);
    }
    // Three pages of 25 lines under a heading, a picture on the first.
    QStringList tresPaginas() const
    {
        QStringList l{QStringLiteral("[PICTURE logo.png,70,2,20,6"), QStringLiteral("@~CERTIFICADO"),
                      QStringLiteral("!--------- !-----.--")};
        for (int i = 1; i <= 70; ++i)
            l << QStringLiteral("Lote%1").arg(i).leftJustified(11) + QStringLiteral("%1.5").arg(i);
        return l;
    }
    std::unique_ptr<Preview> abre(const QString& titulo = QStringLiteral("Certificado de calidad"))
    {
        auto v = std::make_unique<Preview>();
        v->PrevTit = titulo;
        v->PrevGlp = marcado;
        v->PrevCxH = 90;
        v->PrevRxH = 25;
        v->Registrar(true);
        v->show();
        return v;
    }
    QStringList textos(const Preview& v) const
    {
        QStringList out;
        for (const draw::Primitive& p : v.Pagina()->recorded())
            if (p.kind == draw::Kind::Text && !p.text.isEmpty())
                out << p.text;
        return out;
    }
    QTemporaryDir dir;
    QString marcado;
};

} // namespace

TEST(DisenoPreviewTest, ZoomWrapsAfterThreeUprightAndTwoLyingAndPansOnlyAPageLargerThanItsFrame)
{
    EXPECT_EQ(SiguienteZoom(1, false), 2);
    EXPECT_EQ(SiguienteZoom(2, false), 3);
    EXPECT_EQ(SiguienteZoom(3, false), 1);
    EXPECT_EQ(SiguienteZoom(1, true), 2);
    EXPECT_EQ(SiguienteZoom(2, true), 1);
    const double W = 19200, H = 14940;
    struct Caso {
        int zoom;
        bool horizontal;
        bool panV, panH;
        double proporcion;  // picture height over width
    };
    for (const Caso c : {Caso{1, false, false, false, 11 / 8.5}, Caso{2, false, true, false, 11 / 8.5},
                         Caso{3, false, true, true, 11 / 8.5}, Caso{1, true, true, true, 8.5 / 11},
                         Caso{2, true, false, false, 8.5 / 11}}) {
        SCOPED_TRACE(c.zoom * 10 + c.horizontal);
        const DisenoPreview d = CalculaDisenoPreview(c.zoom, c.horizontal, W, H);
        EXPECT_EQ(d.panVertical, c.panV);
        EXPECT_EQ(d.panHorizontal, c.panH);
        EXPECT_NEAR(d.altoPicture / d.anchoPicture, c.proporcion, 1e-9);
        EXPECT_LE(d.Frame1.height(), H - 840);
        // A page that is not panned fits its frame.
        if (!c.panV) {
            EXPECT_LE(d.altoPicture, d.Frame1.height() + 1e-9);
        }
        if (!c.panH) {
            EXPECT_LE(d.anchoPicture, d.Frame1.width() + 1e-9);
        }
        EXPECT_LE(d.Frame1.right(), W - 345);
    }
    EXPECT_DOUBLE_EQ(CalculaDisenoPreview(3, false, W, H).anchoPicture, (W - 1590) * 1.33);
    EXPECT_DOUBLE_EQ(Desplazamiento(3000, 1000, 6), -2000);
}

TEST_F(VistaPrevia, OnlyTheRequestedPageIsDrawnWithItsLabelAndThePageBarsMoveIt)
{
    escribe(tresPaginas());
    auto v = abre();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Certificado de calidad"));
    EXPECT_TRUE(v->chkPrintAll->isChecked());
    EXPECT_EQ(v->bMovPag->text(), QStringLiteral("1A"));
    EXPECT_EQ(v->txtRen->text(), QStringLiteral("25"));
    EXPECT_EQ(v->txtCol->text(), QStringLiteral("90"));
    EXPECT_EQ(v->txtMrg->text(), QStringLiteral("3"));
    QStringList t = textos(*v);
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.first(), QStringLiteral("CERTIFICADO"));
    EXPECT_EQ(t.last(), QStringLiteral("P.1A"));
    EXPECT_EQ(t.count(QStringLiteral("Lote1")), 1);
    const int antes = v->Dibujos();
    v->VScroll2->setValue(3);
    EXPECT_EQ(v->Dibujos(), antes + 1) << "one drawing per change";
    EXPECT_EQ(v->bMovPag->text(), QStringLiteral("3A"));
    t = textos(*v);
    EXPECT_EQ(t.first(), QStringLiteral("CERTIFICADO"));
    EXPECT_TRUE(t.contains(QStringLiteral("Lote49"))) << t.join(u' ').toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Lote1")));
    EXPECT_EQ(t.last(), QStringLiteral("P.3A"));
    // The picture is on page 1 only.
    EXPECT_TRUE(std::none_of(v->Pagina()->recorded().begin(), v->Pagina()->recorded().end(),
                             [](const draw::Primitive& p) { return p.kind == draw::Kind::Picture; }));
    v->HScroll2->setValue(2);
    EXPECT_EQ(v->bMovPag->text(), QStringLiteral("3B"));
    // The up arrow of a setting raises it, the down arrow lowers it, and
    // the page is laid out again.
    v->VScrRen->setValue(30);
    const int dibujos = v->Dibujos();
    QTest::mouseClick(v->VScrRen, Qt::LeftButton, {}, QPoint(v->VScrRen->width() / 2, 3));
    EXPECT_EQ(v->txtRen->text(), QStringLiteral("31"));
    // (Apart, so that the second is no double click.)
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(v->VScrRen, Qt::LeftButton, {}, QPoint(v->VScrRen->width() / 2, v->VScrRen->height() - 3),
                          QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(v->txtRen->text(), QStringLiteral("29"));
    EXPECT_EQ(v->Dibujos(), dibujos + 3);
    v->close();
}

TEST_F(VistaPrevia, ThePageSettingsAreStoredPerTitleOnClosingAndReadAgain)
{
    escribe(tresPaginas());
    const QString titulo = QStringLiteral("Reporte \"Tarimas\" de O'Brien");
    {
        auto v = abre(titulo);
        v->VScrMrg->setValue(8);
        v->VScrRen->setValue(40);
        v->VScrCol->setValue(120);
        EXPECT_EQ(v->txtMrg->text(), QStringLiteral("8"));
        v->close();
    }
    auto otra = abre(QStringLiteral("Otro"));
    EXPECT_EQ(otra->txtRen->text(), QStringLiteral("25"));
    otra->close();
    auto v = abre(titulo);
    EXPECT_EQ(v->txtMrg->text(), QStringLiteral("8"));
    EXPECT_EQ(v->txtRen->text(), QStringLiteral("40"));
    EXPECT_EQ(v->txtCol->text(), QStringLiteral("120"));
    EXPECT_EQ(v->VScrCol->value(), 120);
    v->close();
}

TEST_F(VistaPrevia, PrintOffAndExportOffDisableTheirButtons)
{
    escribe(tresPaginas());
    for (const auto& [print, exporta] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{-1, -1}}) {
        Preview v;
        v.PrevTit = QStringLiteral("x");
        v.PrevGlp = marcado;
        v.PrintOff = qint16(print);
        v.ExportOff = qint16(exporta);
        v.show();
        EXPECT_EQ(v.bImprime->isEnabled(), print == 0);
        EXPECT_EQ(v.bExport[0]->isEnabled(), exporta == 0);
        EXPECT_EQ(v.bExport[1]->isEnabled(), exporta == 0);
        v.close();
    }
}

TEST_F(VistaPrevia, AMissingMarkupOrPictureGivesTheBoxAndKeepsWhatWasDrawn)
{
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    ui.answer(ui::Answer::Ok);
    auto v = abre();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Preview. FiletoSalida.\n\n")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("53.- ")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    v->close();

    escribe({QStringLiteral("Antes de la imagen"), QStringLiteral("[PICTURE no-esta.png,0,0,10,10"),
             QStringLiteral("Despues")});
    ui.answer(ui::Answer::Ok);
    v = abre();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("no-esta.png")));
    EXPECT_EQ(textos(*v), QStringList{QStringLiteral("Antes de la imagen")});
    v->close();
}

TEST_F(VistaPrevia, PrintingGoesThroughThePrintDialogAllPagesOrTheOneShown)
{
    escribe(tresPaginas());
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    auto v = abre();
    const QString pdf = dir.filePath(QStringLiteral("salida.pdf"));
    ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->bImprime->click();
    EXPECT_EQ(test::PdfPages(pdf), 3);
    EXPECT_EQ(ui.last().kind, ui::Shown::Kind::Printer);

    v->chkPrintAll->setChecked(false);
    v->VScroll2->setValue(2);
    ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->bImprime->click();
    EXPECT_EQ(test::PdfPages(pdf), 1);
    QStringList impresos;
    for (const draw::Primitive& p : v->Trabajo().lastRecord())
        if (p.kind == draw::Kind::Text && p.text.startsWith(QLatin1String("P.")))
            impresos << p.text;
    EXPECT_EQ(impresos, QStringList{QStringLiteral("P.2A")});

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    ui.cancelPrinter();
    v->bImprime->click();
    EXPECT_FALSE(QFile::exists(pdf));
    v->close();
}

TEST_F(VistaPrevia, TheExportsAskForANameAndWriteAWorkbookOrText)
{
    escribe(tresPaginas());
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    auto v = abre();
    const QString base = dir.filePath(QStringLiteral("exportado"));
    ui.cancelInput();
    v->bExport[0]->click();
    EXPECT_EQ(ui.last().kind, ui::Shown::Kind::Input);
    EXPECT_TRUE(ui.last().defaultText.endsWith(QStringLiteral("/Reporte")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("exportado*")}).isEmpty());
    // Each written file is offered for mailing.
    const auto correo = [](const QString& adjunto) {
        test::OnModal([adjunto](QWidget* w) {
            auto* m = qobject_cast<Mail*>(w);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->txtAdjunto->text(), adjunto);
            EXPECT_EQ(m->txtAsunto->text(), QStringLiteral("Reporte diario"));
            EXPECT_EQ(m->cboPara->currentText(), QString());
            m->close();
        });
    };
    ui.answerInput(base);
    correo(base + QStringLiteral(".TXT"));
    v->bExport[1]->click();
    const QByteArray txt = test::readAll(base + QStringLiteral(".TXT"));
    EXPECT_TRUE(txt.startsWith("~CERTIFICADO\r\nLote1      \t1.5\r\n")) << txt.left(60).toStdString();
    ui.answerInput(base);
    correo(base + QStringLiteral(".xlsx"));
    v->bExport[0]->click();
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".xlsx")));
    v->close();
}
