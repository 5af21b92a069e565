#include "core/config/Arranque.h"
#include "core/Globales.h"
#include "core/kinds/VltrPass.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Arranque : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + u'/';
        QDir().mkpath(app + QStringLiteral("OMx"));
        QDir().mkpath(app + QStringLiteral("Tutorial"));
        QDir().mkpath(app + QStringLiteral("Otra"));
        test::writeAll(app + QStringLiteral("Tutorial/Veltrano.MDB"), "x");
        test::writeAll(app + QStringLiteral("OMx/PathInit.OMX"), "Installed\r\n");
        Globales().RutaApp = app;
        Globales().RutaConf = app + QStringLiteral("OMx/");
        Globales().NombreSistema = QStringLiteral("Veltrano");
        vb::SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    }
    void TearDown() override
    {
        LiberaCopiaActiva();
        vb::SetClock({});
        Globales().reset();
    }
    void direc(const QStringList& lines) { ASSERT_TRUE(files::writeLines1252(app + QStringLiteral("OMx/VTDIREC.OMX"), lines).ok); }
    QStringList tresEntradas() const
    {
        return {QStringLiteral("[IMAGE]"), app + QStringLiteral("Tutorial/Image/"), QStringLiteral("[JET4]"),
                app + QStringLiteral("Tutorial/"), QStringLiteral("[SQLSERVER]"), QStringLiteral("SRV"), QStringLiteral("Cat"),
                QStringLiteral("usr"), QStringLiteral("[JET4]"), app + QStringLiteral("Otra/")};
    }
    ResultadoArranque arranca(const QString& linea, QStringList answers = {})
    {
        PreguntasArranque p;
        p.menuBD = [this, answers](const QString& t, const QString& l, double h) mutable {
            menus << t + u'|' + l + u'|' + QString::number(h);  // Qt form: test record only
            return answers.isEmpty() ? QStringLiteral("1") : answers.takeFirst();
        };
        return Arranca(linea, p);
    }

    QTemporaryDir dir;
    QString app;
    QStringList menus;
    ui::TestUi ui;
};

} // namespace

TEST(ArranqueComandos, KeywordsAreCaseInsensitiveAndTrimmed)
{
    EXPECT_EQ(PalabraDeComando(QStringLiteral(" rbitaco ")), PalabraClave::RBitaco);
    EXPECT_EQ(PalabraDeComando(QStringLiteral("RESTABLE")), PalabraClave::REstable);
    EXPECT_EQ(PalabraDeComando(QStringLiteral("vtconfig")), PalabraClave::Configuracion);
    EXPECT_EQ(PalabraDeComando(QStringLiteral("RBITACOS")), PalabraClave::Ninguna);
    EXPECT_EQ(LineaComandos({QStringLiteral("prog"), QStringLiteral("RHABILID,a@b.c;d@e.f,"), QStringLiteral("x,H")}),
              QStringLiteral("RHABILID,a@b.c;d@e.f, x,H"));
}

TEST_F(Arranque, ThreeEntriesAskTheMenuUntilALineIsChosen)
{
    direc(tresEntradas());
    const ResultadoArranque r = arranca(QString(), {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("2")});
    EXPECT_EQ(r.fin, FinArranque::Principal);
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0], QString::fromUtf8("Menú de Bases de Datos (3)|1. ") + app + QStringLiteral("Tutorial/ [JET4]\n2. SRV.Cat [SQLSERVER]\n3. ")
                            + app + QStringLiteral("Otra/ [JET4]\n|2220"));
    const EstadoGlobal& g = Globales();
    EXPECT_EQ(g.TipoBD, QStringLiteral("[SQLSERVER]"));
    EXPECT_EQ(g.ServidorBD, QStringLiteral("SRV"));
    EXPECT_EQ(g.CatalogoBD, QStringLiteral("Cat"));
    EXPECT_EQ(g.UsuarioBD, QStringLiteral("usr"));
    // A server entry still takes the folders of the first JET entry.
    EXPECT_EQ(g.CarpetaJet, app + QStringLiteral("Tutorial/"));
    EXPECT_EQ(g.CarpetaHojas, g.CarpetaJet);
    EXPECT_EQ(g.RutaImagenes, app + QStringLiteral("Tutorial/Image/"));
    EXPECT_TRUE(g.CadenaTrabajo.contains(QStringLiteral("VLTRWORK.MDB")));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Arranque, TwoEntriesOrAReportRunTakeTheFirstWithoutAMenu)
{
    direc(tresEntradas().mid(0, 8));
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    direc(tresEntradas());
    const ResultadoArranque r = arranca(QStringLiteral("rdefect , to@x.y,,D"));
    EXPECT_EQ(r.fin, FinArranque::Reporte);
    EXPECT_EQ(r.palabra, PalabraClave::RDefect);
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_EQ(Globales().TipoBD, QStringLiteral("[JET4]"));
    EXPECT_TRUE(Globales().CadenaConfig.contains(app + QStringLiteral("Tutorial/Veltrano.MDB")));
}

TEST_F(Arranque, ServerEntryWithoutJetLeavesTheFoldersEmpty)
{
    direc({QStringLiteral("[IMAGE]"), QStringLiteral("img"), QStringLiteral("[INFORMIX10]"), QStringLiteral("s"), QStringLiteral("c"),
           QStringLiteral("u")});
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    EXPECT_EQ(Globales().TipoBD, QStringLiteral("[INFORMIX10]"));
    EXPECT_TRUE(Globales().CarpetaJet.isEmpty());
    EXPECT_TRUE(Globales().CarpetaHojas.isEmpty());
}

TEST_F(Arranque, MissingCatalogEndsWithItsPathAndWhereItIsConfigured)
{
    QFile::remove(app + QStringLiteral("Tutorial/Veltrano.MDB"));
    direc(tresEntradas().mid(0, 4));
    ui.answer(ui::Answer::Ok);
    const ResultadoArranque r = arranca(QString());
    EXPECT_EQ(r.fin, FinArranque::Termina);
    EXPECT_NE(r.estado, 0);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Caratula. FormLoad\n") + app + QStringLiteral("Tutorial/Veltrano.MDB\n")));
    EXPECT_TRUE(ui.last().text.endsWith(app + QStringLiteral("OMx/VTDIREC.OMX")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
}

TEST_F(Arranque, FileFaultsEndTheProgram)
{
    // Not "[IMAGE]" first.
    direc({QStringLiteral("[JET4]"), app + QStringLiteral("Tutorial/")});
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Termina);
    EXPECT_EQ(ui.last().text, QStringLiteral("Please update the ") + app + QStringLiteral("OMx/VTDIREC.OMX format!"));
    // No reset marker: a run-time error box naming the catalog too.
    direc(tresEntradas());
    QFile::remove(app + QStringLiteral("OMx/PathInit.OMX"));
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Termina);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Caratula. Form_Load\nVeltrano\n53.- ")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
}

TEST_F(Arranque, NewMarkerResetsTheEntriesOnceWithBackups)
{
    direc(tresEntradas());
    test::writeAll(app + QStringLiteral("OMx/QARDirec.OMX"), "old\r\n");
    test::writeAll(app + QStringLiteral("OMx/PathInit.OMX"), "<NEW>,anything\r\n");
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    EXPECT_TRUE(menus.isEmpty());  // two entries now
    QStringList lines;
    ASSERT_TRUE(files::readLines1252(app + QStringLiteral("OMx/VTDIREC.OMX"), &lines).ok);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[IMAGE]"), app + QStringLiteral("Tutorial/Image/"), QStringLiteral("[JET4]"),
                                  app + QStringLiteral("Tutorial/"), QStringLiteral("[SQLSERVER]"), QStringLiteral("SERVER"),
                                  QStringLiteral("Veltrano"), QStringLiteral("veltrano")}));
    QStringList backup;
    ASSERT_TRUE(files::readLines1252(app + QStringLiteral("OMx/VTDirec_BackUp_260304_050607.OMX"), &backup).ok);
    EXPECT_EQ(backup, tresEntradas());
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("OMx/QARDirec_BackUp_260304_050607.OMX")));
    ASSERT_TRUE(files::readLines1252(app + QStringLiteral("OMx/QARDirec.OMX"), &lines).ok);
    EXPECT_EQ(lines, QStringList{app + QStringLiteral("QARConf.mdb")});
    ASSERT_TRUE(files::readLines1252(app + QStringLiteral("OMx/PathInit.OMX"), &lines).ok);
    EXPECT_NE(lines.value(0), QStringLiteral("<NEW>"));
    EXPECT_EQ(lines.value(1), QStringLiteral("VTDIREC.OMX initialized to"));
    EXPECT_EQ(lines.last(), QStringLiteral("To reset, place a <NEW> tag on the first line."));
}

TEST_F(Arranque, VltrPassSetsTheDatabasePasswordAndReportsBadCharacters)
{
    direc(tresEntradas().mid(0, 4));
    // Framed, with one stored character outside the printable range.
    test::writeAll(app + QStringLiteral("OMx/VLTRPASS.OMX"), QByteArray("\"") + CifraClave(QStringLiteral("abc")).toLatin1() + " \"\r\n");
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    EXPECT_EQ(Globales().ClaveBD, QStringLiteral("abc"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("El caracter [ ] no es admitido")});
}

TEST_F(Arranque, SecondCopyAsksAndOnlyCancelEnds)
{
    direc(tresEntradas().mid(0, 4));
    QLockFile otra(ArchivoCandado(app));  // the copy already running
    ASSERT_TRUE(otra.tryLock(0));
    ui.answer(ui::Answer::Cancel);
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Termina);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(ui.last().defaultButton, 2);
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    // Once the other copy has ended nothing is asked.
    otra.unlock();
    ui.clearShown();
    EXPECT_EQ(arranca(QString()).fin, FinArranque::Principal);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST(ArranqueDerechos, ConfigurationNeedsCatalogAndSecurityRights)
{
    DerechosUsuarioT d;
    d.derecho[1] = true;
    EXPECT_FALSE(PermiteConfiguracion(d));
    d.derecho[11] = true;
    EXPECT_TRUE(PermiteConfiguracion(d));
}

TEST_F(Arranque, CompanyFileMustBeUnicode)
{
    test::writeAll(app + QStringLiteral("OMx/VTCompa.OMX"), QByteArray("\xFF\xFE") + QByteArray("P\0l\0a\0n\0t\0a\0 \0\r\0\n\0", 18));
    ASSERT_TRUE(LeeCompania());
    EXPECT_EQ(Globales().NombreEmpresa, QStringLiteral("Planta"));
    test::writeAll(app + QStringLiteral("OMx/VTCompa.OMX"), "Planta\r\n");
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(LeeCompania());
    EXPECT_EQ(ui.last().text, app + QStringLiteral("OMx/VTCompa.OMX should be a Unicode file"));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);

    // Missing, it is named as missing; a missing folder names the folder.
    ASSERT_TRUE(QFile::remove(app + QStringLiteral("OMx/VTCompa.OMX")));
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(LeeCompania());
    EXPECT_EQ(ui.last().text, app + QStringLiteral("OMx/VTCompa.OMX is missing."));
    ASSERT_TRUE(QDir(app + QStringLiteral("OMx")).removeRecursively());
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(LeeCompania());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("The configuration folder ") + app + QStringLiteral("OMx does not exist.")))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("VELTRANO_HOME")));
}
