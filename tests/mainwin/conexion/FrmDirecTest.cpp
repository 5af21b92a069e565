// The connection dialog offscreen, its boxes answered by the scripted
// dialogs, on real files of a temporary installation.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "mainwin/FrmDirec.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vt;

namespace {

struct Installation {
    QTemporaryDir dir;
    QString conf, jet, img;

    Installation()
    {
        Globales().reset();
        conf = dir.path() + QStringLiteral("/OMx/");
        jet = dir.path() + QStringLiteral("/Tutorial/");
        img = dir.path() + QStringLiteral("/Tutorial/Image/");
        QDir().mkpath(conf);
        QDir().mkpath(img);
        Globales().RutaConf = conf;
        Globales().ClaveBD = QStringLiteral("Cl4ve!");
    }
    ~Installation() { Globales().reset(); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(conf + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray direc() const
    {
        QFile f(conf + QStringLiteral("VTDIREC.OMX"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void serverFirst() const
    {
        write("VTDIREC.OMX", ("[IMAGE]\r\n\"" + img + "\"\r\n[INFORMIX10]\r\nol_planta\r\nVeltrano\r\n  vt  \r\n[JET4]\r\n\"" + jet
                              + "\"\r\n").toUtf8());
    }
};

} // namespace

TEST(FrmDirec, OpeningShowsTheFileAndTheChosenKindsFrame)
{
    Installation ins;
    ins.serverFirst();
    FrmDirec f;
    EXPECT_TRUE(f.optInformix->isChecked());
    EXPECT_TRUE(f.fraServidor->isEnabled());
    EXPECT_FALSE(f.fraJet->isEnabled());
    EXPECT_EQ(f.txtSQLDSN->text(), "ol_planta");
    EXPECT_EQ(f.txtSQLIC->text(), "Veltrano");
    EXPECT_EQ(f.txtSQLUID->text(), "vt");
    EXPECT_EQ(f.txtConfig->text(), ins.jet);
    EXPECT_EQ(f.txtImagen->text(), ins.img);
    EXPECT_EQ(f.txtSQLPWD->text(), "********");
    EXPECT_FALSE(f.txtSQLPWD->isEnabled());
    EXPECT_TRUE(f.chkPredeterminar->isChecked());

    f.optJet->setChecked(true);
    EXPECT_TRUE(f.fraJet->isEnabled());
    EXPECT_TRUE(f.txtConfig->isEnabled());
    EXPECT_FALSE(f.fraServidor->isEnabled());
    EXPECT_FALSE(f.txtSQLDSN->isEnabled());
    f.optSybase->setChecked(true);
    EXPECT_TRUE(f.txtSQLUID->isEnabled());
    EXPECT_FALSE(f.txtSQLPWD->isEnabled());
    EXPECT_FALSE(f.cmdConfig->isEnabled());

    // Browsing keeps the folder of the chosen file.
    ui::TestUi u;
    u.answerFile("/srv/planta/Datos/Veltrano.MDB");
    u.answerFile("/srv/planta/Imagenes/Recepcion.JPG");
    f.cmdConfig_Click();
    f.cmdImagen_Click();
    EXPECT_EQ(f.txtConfig->text(), "/srv/planta/Datos/");
    EXPECT_EQ(f.txtImagen->text(), "/srv/planta/Imagenes/");
    ASSERT_EQ(u.shown().size(), 2);
    EXPECT_EQ(u.shown()[0].file.filter, "Veltrano.MDB|Veltrano.MDB");
    EXPECT_EQ(u.shown()[1].file.filter, "Recepcion.JPG|Recepcion.JPG");
}

TEST(FrmDirec, MultiDatabaseFileClosesAfterItsMessage)
{
    Installation ins;
    ins.write("VTDIREC.OMX", "[IMAGE]\r\n/img/\r\n[JET4]\r\n/a/\r\n[JET4]\r\n/b/\r\n[SQLSERVER]\r\nS\r\nC\r\nU\r\n");
    const QByteArray before = ins.direc();
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    FrmDirec f;
    f.show();
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 2000);
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_EQ(u.last().text, ins.conf + "VTDIREC.OMX is multi-database.\nIt can't be edited using this option.");
    EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(ins.direc(), before);
}

TEST(FrmDirec, AcceptingJetNeedsTheCatalogThenRewritesTheFile)
{
    Installation ins;
    ins.serverFirst();
    ui::TestUi u;
    FrmDirec f;
    f.optJet->setChecked(true);
    f.txtConfig->setText("  " + ins.jet.chopped(1) + "  ");

    // No catalog yet: the message names it, nothing changes.
    u.answer(ui::Answer::Ok);
    QTest::mouseClick(f.bAceptar, Qt::LeftButton);
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_TRUE(u.last().text.startsWith("FrmDirec. bAceptar_Click.\n\n")) << u.last().text.toStdString();
    EXPECT_TRUE(u.last().text.contains("53.- File not found"));
    EXPECT_TRUE(u.last().text.contains(ins.jet + "Veltrano.MDB\n"));
    EXPECT_TRUE(Globales().TipoBD.isEmpty());
    EXPECT_NE(f.result(), QDialog::Accepted);

    db::Conexion::CreateJetDatabase(ins.jet + "Veltrano.MDB", "Cl4ve!");
    QTest::mouseClick(f.bAceptar, Qt::LeftButton);
    EXPECT_EQ(u.shown().size(), 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const EstadoGlobal& g = Globales();
    EXPECT_EQ(g.TipoBD, "[JET4]");
    EXPECT_EQ(g.CarpetaJet, ins.jet);
    EXPECT_EQ(g.CarpetaHojas, ins.jet);
    EXPECT_EQ(g.RutaImagenes, ins.img);
    EXPECT_EQ(g.CadenaConfig, ConnStr(ins.jet + "Veltrano.MDB"));
    EXPECT_EQ(g.ClaveBD, "Cl4ve!");
    // The chosen kind first, the server entry kept with its own tag.
    EXPECT_EQ(ins.direc().toStdString(), ("[IMAGE]\r\n\"" + ins.img + "\"\r\n[JET4]\r\n\"" + ins.jet
                            + "\"\r\n[INFORMIX10]\r\n\"ol_planta\"\r\n\"Veltrano\"\r\n\"vt\"\r\n")
                               .toStdString());
}

TEST(FrmDirec, ServerKindIsTestedWithThePasswordAndNotSavedWhenNotDefault)
{
    Installation ins;
    ins.serverFirst();
    const QByteArray before = ins.direc();
    const QString catalogo = ins.dir.filePath("srv.db");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(catalogo.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE USU (USUCLAVE TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ins.write("VTODBC.OMX", "Ifxoledbc.2=SQLite3\r\n");

    ui::TestUi u;
    FrmDirec f;
    // Integrated security (no user on SQL Server) is refused; the dialog stays.
    f.optSqlServer->setChecked(true);
    f.txtSQLUID->setText("   ");
    u.answer(ui::Answer::Ok);
    QTest::mouseClick(f.bAceptar, Qt::LeftButton);
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_TRUE(u.last().text.contains("integrated security"));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(Globales().TipoBD.isEmpty());

    f.optInformix->setChecked(true);
    f.txtSQLIC->setText(catalogo);
    f.txtSQLUID->setText(" vt ");
    f.chkPredeterminar->setChecked(false);
    QTest::mouseClick(f.bAceptar, Qt::LeftButton);
    EXPECT_EQ(u.shown().size(), 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const EstadoGlobal& g = Globales();
    EXPECT_EQ(g.TipoBD, "[INFORMIX10]");
    EXPECT_EQ(g.ServidorBD, "ol_planta");
    EXPECT_EQ(g.CatalogoBD, catalogo);
    EXPECT_EQ(g.UsuarioBD, "vt");
    EXPECT_EQ(g.CadenaConfig, "Provider=Ifxoledbc.2;Data Source=" + catalogo + "@ol_planta;User ID=vt;Password=Cl4ve!;");
    EXPECT_EQ(ins.direc(), before);
}

// Blanks inside the quotes of a tag or a value: the kind ticked is the one
// the program started on, and accepting it keeps that kind first.
TEST(FrmDirec, AKindTagWithBlanksIsTickedAndKeptFirst)
{
    Installation ins;
    ins.write("VTDIREC.OMX", ("[IMAGE]\r\n\"" + ins.img + "\"\r\n\"[JET4] \"\r\n\" " + ins.jet + " \"\r\n[SQLSERVER]\r\nS\r\nC\r\nU\r\n").toUtf8());
    {
        FrmDirec f;
        EXPECT_TRUE(f.optJet->isChecked());
        EXPECT_EQ(f.txtConfig->text(), ins.jet);
        EXPECT_EQ(f.txtSQLDSN->text(), "S");
        EXPECT_EQ(f.txtSQLUID->text(), "U");
    }

    const QString catalogo = ins.dir.filePath("srv.db");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(catalogo.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE USU (USUCLAVE TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ins.write("VTODBC.OMX", "Ifxoledbc.2=SQLite3\r\n");
    ins.write("VTDIREC.OMX", ("[IMAGE]\r\n\"" + ins.img + "\"\r\n\" [INFORMIX10] \"\r\n\" ol_planta\"\r\n\"" + catalogo
                              + " \"\r\n\"vt \"\r\n[JET4]\r\n\"" + ins.jet + "\"\r\n").toUtf8());
    ui::TestUi u;
    FrmDirec f;
    EXPECT_TRUE(f.optInformix->isChecked());
    EXPECT_FALSE(f.optJet->isChecked());
    EXPECT_EQ(f.txtSQLDSN->text(), "ol_planta");
    EXPECT_EQ(f.txtSQLIC->text(), catalogo);
    EXPECT_EQ(f.txtConfig->text(), ins.jet);
    QTest::mouseClick(f.bAceptar, Qt::LeftButton);
    EXPECT_TRUE(u.shown().isEmpty()) << u.last().text.toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Globales().TipoBD, "[INFORMIX10]");
    EXPECT_EQ(ins.direc().toStdString(), ("[IMAGE]\r\n\"" + ins.img + "\"\r\n[INFORMIX10]\r\n\"ol_planta\"\r\n\"" + catalogo
                                          + "\"\r\n\"vt\"\r\n[JET4]\r\n\"" + ins.jet + "\"\r\n")
                                             .toStdString());
}
