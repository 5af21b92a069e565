#include "CertifiFixture.h"
#include "common/InstalacionMuestra.h"
#include "common/Modal.h"
#include "core/config/ParamGrafica.h"
#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "dialogs/SeleDato.h"
#include "platform/db/Conexion.h"
#include "platform/files/Files.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "platform/xlsx/Workbook.h"
#include "reports/Certificado.h"
#include "reports/ReporteHTML.h"
#include "reports/forms/Certifi.h"
#include "reports/forms/Preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <tuple>

using namespace vt;

namespace {

using test::CertifiForm;


const QStringList kPlantilla{
    "REM certificado de prueba", "2", "Cliente", "Pedido", "~CERTIFICADO", "Cliente: &01", "Media @AV01    fin",
    "[ALARM=@AV01>25.01]", "|@-4 @01      ", "FIN"};

TEST_F(CertifiForm, ChoosingATemplateListsItsConceptsOnceAndKeepsATypedValue)
{
    plantilla(QStringLiteral("Lista74.txt"), kPlantilla);
    plantilla(QStringLiteral("b74.xlsx"), {});
    {
        Certifi w;
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(". ") + Globales().RutaCCC));
        QStringList items;
        for (int i = 0; i < w.ComboCCC->count(); ++i)
            items << w.ComboCCC->itemText(i);
        EXPECT_TRUE(items.contains(QStringLiteral("Lista74.txt")));
        EXPECT_LT(items.indexOf(QStringLiteral("b74.xlsx")), items.indexOf(QStringLiteral("Lista74.txt")))
            << "the list is sorted";
        elige(w, QStringLiteral("Lista74.txt"));
        EXPECT_EQ(w.Conceptos, (QStringList{"Cliente", "Pedido"}));
        EXPECT_EQ(conceptosDelGrid(w), (QStringList{"Cliente=Cliente", "Pedido=Pedido"}));
        EXPECT_FALSE(w.TG->column(0).visible);
        EXPECT_EQ(w.TG->column(1).caption, QStringLiteral("VU_s"));
        EXPECT_TRUE(w.TG->column(1).locked);
        EXPECT_EQ(w.TG->column(2).widthTwips, 4650);
        EXPECT_TRUE(w.TG->commitCell(0, 2, QStringLiteral("Morvel SA")));
        EXPECT_TRUE(w.Preparar->isEnabled());
    }
    // Another window, as after a restart: no row added, the value kept.
    Certifi w;
    elige(w, QStringLiteral("Lista74.txt"));
    EXPECT_EQ(conceptosDelGrid(w), (QStringList{"Cliente=Morvel SA", "Pedido=Pedido"}));
}

TEST_F(CertifiForm, ANameThatIsNoListedTemplateReadsNothing)
{
    plantilla(QStringLiteral("Lista74b.txt"), kPlantilla);
    QFile::copy(Globales().RutaCCC + QStringLiteral("Lista74b.txt"), Carpeta() + QStringLiteral("Fuera74.txt"));
    Certifi w;
    for (const char* typed : {"../Fuera74.txt", "CCC/Lista74b.txt", "Otra.txt", "sin punto"}) {
        ui.answer(ui::Answer::Ok);
        elige(w, QString::fromLatin1(typed));
        EXPECT_TRUE(w.Conceptos.isEmpty()) << typed;
        EXPECT_EQ(ui.last().text, LangText(1, 6) + u' ' + Globales().RutaCCC) << typed;
        ui.answer(ui::Answer::Ok);
        w.Preparar_Click();
        EXPECT_TRUE(w.ArchivoCertificado.isEmpty()) << typed;
    }
}

TEST_F(CertifiForm, PrepareWritesTheCertificateAndAHoldingAlarmLeavesTheViewerWithoutPrintOrExport)
{
    plantilla(QStringLiteral("Alarma74.txt"), kPlantilla);
    Certifi w;
    elige(w, QStringLiteral("Alarma74.txt"));
    ASSERT_TRUE(w.TG->commitCell(0, 2, QStringLiteral("Morvel")));
    ui.answer(ui::Answer::Ok);   // the alarm's box
    bool imprime = true, exporta = true;
    QString titulo;
    test::OnModal([&](QWidget* m) {
        auto* p = qobject_cast<Preview*>(m);
        ASSERT_NE(p, nullptr);
        imprime = p->bImprime->isEnabled();
        exporta = p->bExport[0]->isEnabled() || p->bExport[1]->isEnabled();
        titulo = p->PrevTit;
        p->reject();
    });
    w.Preparar_Click();
    EXPECT_TRUE(w.MarcaAlarma);
    EXPECT_FALSE(imprime);
    EXPECT_FALSE(exporta);
    EXPECT_EQ(titulo, w.windowTitle());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("ALARM: @AV01>25.01\n\t25.02>25.01")));
    ASSERT_FALSE(w.ArchivoCertificado.isEmpty());
    EXPECT_TRUE(w.ArchivoCertificado.contains(QStringLiteral("_Reports/CertificadodeCalidad/CertificadodeCalidad_250304_050607.htm")))
        << w.ArchivoCertificado.toStdString();
    const QStringList l = lineasDe(w.ArchivoCertificado);
    ASSERT_EQ(l.size(), 12);
    EXPECT_EQ(l[0], QStringLiteral("~CERTIFICADO"));
    EXPECT_EQ(l[1], QStringLiteral("Cliente: Morvel"));
    EXPECT_EQ(l[2], QStringLiteral("Media    25.020fin"));
    EXPECT_EQ(l.mid(3, 4), (QStringList{"", "ALARM: @AV01>25.01", "       25.02>25.01", ""}));
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("[ALARM="))) << "a command line of the markup";
    EXPECT_TRUE(l[8].startsWith(u'|'));
    EXPECT_TRUE(l[10].endsWith(QStringLiteral("25.040")));
    EXPECT_EQ(l[11], QStringLiteral("FIN"));
    // Without the alarm the viewer prints and exports.
    plantilla(QStringLiteral("Alarma74.txt"), QStringList(kPlantilla).replaceInStrings("25.01]", "25.03]"));
    test::OnModal([&](QWidget* m) {
        auto* p = qobject_cast<Preview*>(m);
        imprime = p->bImprime->isEnabled();
        p->reject();
    });
    w.Preparar_Click();
    EXPECT_FALSE(w.MarcaAlarma);
    EXPECT_TRUE(imprime);
}

TEST_F(CertifiForm, WithoutDataNothingIsWrittenAndTheWindowSaysSo)
{
    plantilla(QStringLiteral("Vacio74.txt"), kPlantilla);
    Parametros().ParamGrafica.FechaDesde = dia + 2;
    Parametros().ParamGrafica.FechaHasta = dia + 3;
    Certifi w;
    elige(w, QStringLiteral("Vacio74.txt"));
    const QStringList antes = QDir(CarpetaReporte(LangText(0, 6))).entryList(QDir::Files);
    ui.answer(ui::Answer::Ok);
    w.Preparar_Click();
    EXPECT_EQ(ui.last().text, LangText(27, 27));
    EXPECT_TRUE(w.ArchivoCertificado.isEmpty());
    EXPECT_EQ(QDir(CarpetaReporte(LangText(0, 6))).entryList(QDir::Files), antes);
}

TEST_F(CertifiForm, AMissingTemplateOrAWorkbookSaveAsNameThatIsNoWorkbookWritesNothing)
{
    const QString ruta = plantilla(QStringLiteral("Borrada74.txt"), kPlantilla);
    xlsx::Workbook libro = xlsx::Workbook::create({QStringLiteral("Hoja1")});
    libro.addName({QStringLiteral("VU_Lote"), -1, QStringLiteral("Hoja1!$B$2"), false});
    libro.addName({QStringLiteral("vu_otro"), -1, QStringLiteral("Hoja1!$B$3"), false});
    libro.save(Globales().RutaCCC + QStringLiteral("Libro74.xlsx"));
    Certifi w;
    elige(w, QStringLiteral("Borrada74.txt"));
    ASSERT_TRUE(QFile::remove(ruta));
    ui.answer(ui::Answer::Ok);
    w.Preparar_Click();
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Certifi_CertiProc.\n\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(w.ArchivoCertificado.isEmpty());
    elige(w, QStringLiteral("Libro74.xlsx"));
    EXPECT_EQ(conceptosDelGrid(w), QStringList{"Lote=Lote"});
    EXPECT_TRUE(w.txtSaveAs->text().startsWith(Globales().RutaCCC + QStringLiteral("Libro74/EJE-100_250304_0506.xlsx")));
    // A save-as name that is no workbook writes nothing.
    w.chkSaveAs->setChecked(true);
    w.txtSaveAs->setText(w.txtSaveAs->text() + QStringLiteral(".txt"));
    ui.answer(ui::Answer::Ok);
    w.Preparar_Click();
    EXPECT_TRUE(ui.last().text.startsWith(LangText(30, 6)));
    EXPECT_TRUE(w.ArchivoCertificado.isEmpty());
}

TEST_F(CertifiForm, AnErrorKeepsWhatWasWrittenAndShowsIt)
{
    for (const auto& [nombre, lineas, escritas] : std::initializer_list<std::tuple<const char*, QStringList, QStringList>>{
             {"Rango74.txt", {"0", "first", "[ALARM=@AV09>1]", "never"}, {"first"}},
             {"Tras74.txt", {"0", "first", "|@-2", "after @-2", "never"}, {"first", "|10:00:00", "|11:00:00", "|12:00:00"}}}) {
        plantilla(QString::fromLatin1(nombre), lineas);
        Certifi w;
        elige(w, QString::fromLatin1(nombre));
        ui.answer(ui::Answer::Ok);
        QString mostrado;
        test::OnModal([&](QWidget* m) {
            auto* p = qobject_cast<Preview*>(m);
            ASSERT_NE(p, nullptr);
            mostrado = p->PrevGlp;
            p->reject();
        });
        w.Preparar_Click();
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Certifi_CertiProc.\n\n"))) << nombre;
        EXPECT_EQ(mostrado, w.ArchivoCertificado) << nombre;
        EXPECT_EQ(lineasDe(w.ArchivoCertificado), escritas) << nombre;
    }
}

TEST_F(CertifiForm, AConceptWithATabIsListedWithItAndWrittenAsItsName)
{
    plantilla(QStringLiteral("Tab74.txt"), {"1", "Lote\tA", "[&01]"});
    plantilla(QStringLiteral("SinCuerpo74.txt"), {"REM nada", "1", "Lote"});
    Certifi w;
    elige(w, QStringLiteral("Tab74.txt"));
    EXPECT_EQ(conceptosDelGrid(w), QStringList{"Lote\tA=Lote\tA"});
    ASSERT_TRUE(w.TG->commitCell(0, 2, QStringLiteral("typed")));
    test::OnModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    w.Preparar_Click();
    EXPECT_EQ(lineasDe(w.ArchivoCertificado), QStringList{"[Lote       A"}) << "looked up with seven blanks, not found";
    // A count with no body writes an empty certificate.
    elige(w, QStringLiteral("SinCuerpo74.txt"));
    test::OnModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    w.Preparar_Click();
    ASSERT_FALSE(w.ArchivoCertificado.isEmpty());
    EXPECT_EQ(QFileInfo(w.ArchivoCertificado).size(), 0);
}

TEST_F(CertifiForm, ACompanyHoldingDrexaMGetsTheSecondPeriod)
{
    for (const auto& [empresa, segunda] : std::initializer_list<std::pair<const char*, bool>>{
             {"Plásticos drexa mx", true}, {"DREXA M", true}, {"Drexam", false}, {"Morvel", false}}) {
        Globales().NombreEmpresa = QString::fromUtf8(empresa);
        Certifi w;
        w.Filtro = QStringLiteral("DIAM > 1");
        bool visto = false, pedida = false;
        QString filtro;
        test::OnModal([&](QWidget* m) {
            auto* d = qobject_cast<SeleDato*>(m);
            ASSERT_NE(d, nullptr);
            visto = true;
            pedida = d->SegundaFecha;
            filtro = d->Filtro;
            d->reject();
        });
        w.bSelDato_Click();
        EXPECT_TRUE(visto) << empresa;
        EXPECT_EQ(pedida, segunda) << empresa;
        EXPECT_EQ(filtro, QStringLiteral("DIAM > 1")) << empresa;
    }
}

// The certificate file killed at random moments while it is written:
// there is the earlier whole file or the new whole one, never a part, and
// nothing is left beside it after the next whole run.
TEST_F(CertifiForm, ACertificateKilledWhileWrittenLeavesAWholeFileOrNone)
{
    for (int i = 0; i < 1500; ++i)
        fila(dia + 0.5 + i / 86400.0, 25.0 + (i % 7) * 0.01);
    clona();
    plantilla(QStringLiteral("Muerte74.txt"), {"0", "[REPEAT", "@-4 @-3       @-2      @01       @CC01", "FIN"});
    const QString destino = RutaReporte(LangText(0, 6), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    QFile::remove(destino);
    const auto entera = [&] {
        const QStringList l = lineasDe(destino);
        return l.size() == 1504 && l.last() == QStringLiteral("FIN");
    };
    const auto restos = [&] {
        return QDir(CarpetaReporte(LangText(0, 6))).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    };
    const int n = std::max(8, qEnvironmentVariableIntValue("VT_MUERTES"));
    int muertes = 0;
    for (int vez = 0; vez < n; ++vez) {
        const qint64 t = test::RunKilledAfter(
            [&] {
                QString archivo;
                for (;;)
                    CertiProc(QStringLiteral("Certifi"), QStringLiteral("Muerte74.txt"), QString(), 1, LangText(0, 6), archivo);
            },
            QRandomGenerator::global()->bounded(1000, 400000));
        muertes += t < 0;
        if (QFile::exists(destino)) {
            EXPECT_TRUE(entera()) << "killed at try " << vez;
        }
        EXPECT_LE(restos().size(), 1);
    }
    EXPECT_GT(muertes, 0);
    QString archivo;
    CertiProc(QStringLiteral("Certifi"), QStringLiteral("Muerte74.txt"), QString(), 1, LangText(0, 6), archivo);
    EXPECT_EQ(archivo, destino);
    EXPECT_TRUE(entera());
    EXPECT_TRUE(restos().isEmpty());
}

} // namespace
