/*
 * Writes sample installations into temporary folders and reads them back through the program's own
 * loaders, so a file that exists but cannot be read still fails. The first tests look at the
 * settings files and the heading template, another runs mksample as a separate process, and the
 * last opens the plant catalogue and checks its rows, relations, specifications and users. The
 * catalogue test uses the global connection, so it resets the global state first, closes the
 * connection when done and resets the state again at the end.
 */
#include "charts/Encabezado.h"
#include "core/kinds/ConexionBD.h"
#include "core/security/Contrasenas.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/formats/Especificaciones.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/MenuUsuario.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "tools/mksample/SampleInstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/config/ParamGrafica.h"

#include <gtest/gtest.h>

TEST(SampleInstallation, CopiesTheShippedFilesAndWritesTheCompanyFile)
{
    QTemporaryDir shipped;
    QTemporaryDir target;
    QFile f(shipped.path() + "/VTacnt.OMX");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table");
    f.close();

    const QString home = target.path() + "/planta";
    // WriteInstallation returns the text of an error, so an empty string means success.
    ASSERT_EQ(vt::sample::WriteInstallation(home, shipped.path()), QString());
    EXPECT_TRUE(QFile::exists(home + "/OMx/VTacnt.OMX"));

    QFile company;
    ASSERT_EQ(vt::OpenUnicode(home + "/OMx/VTCompa.OMX", company), "OK");
    EXPECT_EQ(vt::LineInputUnicode(company), QString::fromUtf8(vt::sample::CompanyName));
    EXPECT_FALSE(vt::LineInputUnicode(company).isEmpty());  // the installation code

    // Charts on the sample sheets take the whole column.
    vt::ParamGraficaT p;
    ASSERT_TRUE(vt::LeeSeleData(home + "/OMx/SeleData.OMX", p).ok());
    EXPECT_EQ(p.ModoDesde, vt::ModoSeleccion::PrimerValor);
    EXPECT_EQ(p.ModoHasta, vt::ModoSeleccion::PrimerValor);
    // They watch a point beyond a limit and 7 of 7 on one side, in every group.
    ASSERT_TRUE(vt::LeeGrafParm(home + "/OMx/GrafParm.OMX", p).ok());
    for (int grupo = 1; grupo <= 4; ++grupo)
        for (int regla = 1; regla <= 12; ++regla) {
            // The rule tables are flat, with 13 places for each group, and rules count from 1.
            // Group 2 with rule 8 is at 2 * 13 + 8 = 34, and group 4 with rule 12, the last one
            // read, is at 64.
            const size_t k = size_t(grupo * 13 + regla);
            EXPECT_EQ(p.ReglasActivas[k], regla == 1 || regla == 8 ? 1 : 0) << grupo << " " << regla;
            if (regla == 1 || regla == 8) {
                // N and M are folded into one number to be checked together: 1 and 1 give 101, 7
                // and 7 give 707.
                EXPECT_EQ(p.ReglasN[k] * 100 + p.ReglasM[k], regla == 1 ? 101 : 707);
            }
        }
    // The EWMA weighs the newest point by 0.2.
    EXPECT_DOUBLE_EQ(p.Lambda, 0.2);

    // A source folder that does not exist must give an error, unlike the empty one in the next
    // test.
    EXPECT_NE(vt::sample::WriteInstallation(home, shipped.path() + "/none"), QString());
}

TEST(SampleInstallation, HeadingTemplateHoldsEveryFieldAndHasAnEditor)
{
    QTemporaryDir shipped;
    QTemporaryDir target;
    const QString home = target.path() + "/planta";
    // The shipped folder is empty, so the menu file and the heading template read below can only
    // come from WriteInstallation itself.
    ASSERT_EQ(vt::sample::WriteInstallation(home, shipped.path()), QString());
    EXPECT_EQ(vt::LeeMenuOMX(home + "/OMx/Menu.OMX").EditorRichText, QStringLiteral("xdg-open"));
    const vt::PlantillaRtf p = vt::PlantillaEncabezado(home + "/OMx/VLTRHEAD.RTF");
    EXPECT_EQ(p.fuentes.size(), 2);
    EXPECT_EQ(p.colores.size(), 3);  // black and two light colours
    // The runs are joined before the search, so a field name is found even where a change of
    // format splits it.
    QString texto;
    for (const vt::ParrafoRtf& par : p.parrafos)
        for (const vt::TramoRtf& t : par.tramos)
            texto += t.texto;
    for (const char* campo : {"@TITUL", "@ESTAC", "@MAQUI", "@PRODU", "@FORMA", "@CARAC", "@RUTA", "@FEINI", "@FEFIN",
                              "@FILTR"})
        EXPECT_TRUE(texto.contains(QLatin1String(campo))) << campo;
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Máquina")));
}

TEST(SampleInstallation, ProgramWritesAnInstallationThatLoads)
{
    QTemporaryDir target;
    QProcess p;
    // Starting from the system environment keeps the variables the child process needs to run;
    // only the password is added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRANO_SAMPLE_PASSWORD", "Arranque-77");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VT_BINARY_DIR "/bin/mksample"), {target.path() + "/s"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(target.path() + "/s/OMx/VTLang.OMX"));
    EXPECT_TRUE(QFile::exists(target.path() + "/s/OMx/VTCompa.OMX"));
    EXPECT_TRUE(QFile::exists(target.path() + "/s/Tutorial/Veltrano.MDB"));
    EXPECT_TRUE(p.readAllStandardOutput().contains("Arranque-77"));
}

namespace {

// Every row of every catalog table as text, in key order; the password
// hashes are left out (they are salted afresh on each writing).
QStringList dump(vt::db::Conexion& con)
{
    QStringList out;
    for (const vt::TablaBD& t : vt::TablasCatalogo()) {
        QStringList order = t.clavePK;
        // Sorting by the primary key makes the dump independent of the order in which rows were
        // stored, so two catalogues can be compared line by line.
        vt::db::Recordset rs = con.OpenRecordset("Select * from " + t.nombre + " order by " + order.join(", "));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row{t.nombre};
            // Values are compared as text, so a null and an empty text look the same here. An
            // added column would still show, as it adds one more cell to each row.
            for (int i = 0; i < rs.FieldCount(); ++i)
                if (rs.field(i).Name() != "USUCONTR")
                    row << rs.value(i).toString();
            out << row.join('|');
        }
    }
    return out;
}

qint64 count(vt::db::Conexion& con, const QString& sql)
{
    // Reads the first column of the first row, so the query has to return one, as count(*) does
    // even when nothing matches.
    return con.OpenRecordset(sql).value(0).toLongLong();
}

} // namespace

TEST(SampleInstallation, PlantCatalogOpensIsCompleteAndNeedsNoUpgrade)
{
    QTemporaryDir shipped;
    QTemporaryDir target;
    const QString home = target.path() + "/planta";
    ASSERT_EQ(vt::sample::WriteInstallation(home, shipped.path(), "Inicial-2024"), QString());
    for (const char* f : {"VeltranoVacia.MDB", "MDBBASICA.MDB", "MDBVACIA.MDB", "VLTRWORK.MDB", "Tutorial/Veltrano.MDB",
                          "OMx/VTDIREC.OMX", "OMx/VTSeguridad.OMX"})
        EXPECT_TRUE(QFile::exists(home + "/" + f)) << f;
    QStringList dirs;
    ASSERT_TRUE(vt::files::readLines1252(home + "/OMx/VTDIREC.OMX", &dirs).ok);
    ASSERT_GE(dirs.size(), 4);
    EXPECT_EQ(dirs[0], "[IMAGE]");
    EXPECT_EQ(dirs[2], "[JET4]");
    // Both sides are made absolute through QDir, so a different way of writing the same folder,
    // such as a slash at the end, does not matter.
    EXPECT_EQ(QDir(dirs[3]).absolutePath(), QDir(home + "/Tutorial").absolutePath());

    // The upgrade functions below take no arguments and work on the global state, so the database
    // kind and the connection are set there, and only after the reset. con is a reference to the
    // global connection, not a copy.
    vt::Globales().reset();
    vt::Globales().TipoBD = vt::tipobd::Jet;
    vt::db::Conexion& con = vt::Globales().ConConfig;
    {
        vt::ui::TestUi ui; // no box may appear
        ASSERT_TRUE(vt::OpenDBOK(vt::ConnStr(home + "/Tutorial/Veltrano.MDB"), con, true));
        const QStringList before = dump(con);
        vt::NuevosCampos();
        vt::AnchosCampos();
        // The upgrade steps must find nothing to do: the same rows and the same number of cells
        // before and after.
        EXPECT_EQ(dump(con), before);
    }

    EXPECT_EQ(count(con, "Select count(*) from EST"), 2);
    EXPECT_EQ(count(con, "Select count(*) from MAQ where MAQCLAVE<>'***'"), 3);
    EXPECT_EQ(count(con, "Select count(*) from PRO"), 4);
    EXPECT_EQ(count(con, "Select count(*) from FRM"), 2);
    EXPECT_EQ(count(con, "Select count(*) from CAR"), 8);
    for (const char* kind : {"V", "A", "L", "D"})
        EXPECT_GT(count(con, QString("Select count(*) from CXP where CXPANALI='%1'").arg(kind)), 0) << kind;
    // Every column of every format a product uses has its set-up, either
    // for the machine or for any machine, on every machine making it.
    EXPECT_EQ(count(con, "Select count(*) from PXM, FXP, CXF where FXPPRODU=PXMPRODU and CXFFORMA=FXPFORMA and not exists "
                         "(Select * from CXP where CXPPRODU=PXMPRODU and CXPCARAC=CXFCARAC and CXPMAQUI in (PXMMAQUI, '***'))"),
              0);
    // Relations name only codes that exist.
    EXPECT_EQ(count(con, "Select count(*) from MXE where MXEESTAC not in (Select ESTCLAVE from EST) "
                         "or MXEMAQUI not in (Select MAQCLAVE from MAQ)"),
              0);
    // An empty CXPCATAL names no table and is left out, as is an empty CXPEQUIP in the next check.
    EXPECT_EQ(count(con, "Select count(*) from CXP where CXPCATAL<>'' and CXPCATAL not in (Select AXCTABLA from AXC)"), 0);
    EXPECT_EQ(count(con, "Select count(*) from CXP where CXPEQUIP<>'' and CXPEQUIP not in (Select INSCLAVE from INS)"), 0);
    EXPECT_GT(count(con, "Select count(*) from ESP"), 0);
    // Every characteristic of every format a machine makes has a
    // specification history: opening any sample sheet reports none missing.
    {
        vt::db::Recordset hojas = con.OpenRecordset(
            "Select PXMMAQUI, PXMPRODU, FXPFORMA from PXM, FXP where FXPPRODU=PXMPRODU order by 1, 2, 3");
        int vistas = 0;
        for (; !hojas.Eof(); hojas.MoveNext(), ++vistas) {
            const QString maquina = hojas.value(0).toString(), producto = hojas.value(1).toString();
            // The array starts with one unused element, so the characteristics appended below are
            // numbered from 1 in the order of their position in the format.
            vt::ArregloCaracteristicas cars(1);
            vt::db::Recordset cxf = con.OpenRecordset("Select CXFCARAC from CXF where CXFFORMA=? order by CXFPOSIC",
                                                      vt::db::CursorType::Static, vt::db::LockType::ReadOnly,
                                                      {hojas.value(2)});
            for (; !cxf.Eof(); cxf.MoveNext()) {
                vt::RegCaracteristica c;
                c.ClaveCar = cxf.value(0).toString();
                cars << c;
            }
            vt::HistEspecificacionesT hist;
            vt::ui::TestUi ui;
            // LeeTablaSpecs returns the list of what it misses, so an empty list means that each
            // characteristic has its history. The interface is checked apart from this, as a
            // message box would not be in that list.
            EXPECT_EQ(vt::LeeTablaSpecs(cars, hist, maquina, producto, true), QStringList())
                << maquina.toStdString() << " " << producto.toStdString();
            EXPECT_TRUE(ui.shown().isEmpty());
        }
        EXPECT_GE(vistas, 5);
    }

    // An administrator (rights 1 and 11) and an operator, both holding the
    // initial password only as a hash.
    vt::db::Recordset users = con.OpenRecordset("Select * from USU order by USUCLAVE");
    ASSERT_EQ(users.RecordCount(), 2);
    EXPECT_EQ(users.value("USUCLAVE").toString(), "ADMIN");
    // Rights count from 1 and the characters of the string from 0, so rights 1 and 11 are at
    // positions 0 and 10.
    EXPECT_EQ(users.value("USUPODER").toString().mid(0, 1) + users.value("USUPODER").toString().mid(10, 1), "11");
    // Not in monitor mode (right 9), which tiles every chart of the column
    // over the screen whenever a sheet opens or a row is added.
    EXPECT_EQ(users.value("USUPODER").toString().mid(8, 1), "0");
    const QString stored = users.value("USUCONTR").toString();
    EXPECT_FALSE(stored.contains("Inicial-2024"));
    EXPECT_EQ(vt::ContraMatch("Inicial-2024", stored), "Y");
    // A wrong password must fail too; otherwise a check that accepts any text would pass.
    EXPECT_EQ(vt::ContraMatch("otra", stored), "N");
    users.MoveNext();
    EXPECT_EQ(users.value("USUCLAVE").toString(), "OPER1");
    EXPECT_EQ(users.value("USUPODER").toString().mid(10, 1), "0");
    con.Close();

    // A second writing gives the same plant.
    vt::db::Conexion first;
    first.Open(vt::CadenaModelo(home + "/Tutorial/Veltrano.MDB"));
    const QStringList once = dump(first);
    first.Close();
    const QString again = target.path() + "/otra";
    ASSERT_EQ(vt::sample::WriteInstallation(again, shipped.path(), "Inicial-2024"), QString());
    vt::db::Conexion second;
    second.Open(vt::CadenaModelo(again + "/Tutorial/Veltrano.MDB"));
    // The password hashes differ between the two writings and are not in the dump; the rest has to
    // be equal, including any dates or generated numbers.
    EXPECT_EQ(dump(second), once);
    vt::Globales().reset();
}
