/*
 * Checks the trail that deletions and logged actions leave: rows in the log table, copies in the
 * audit table, and the dialogs shown on the way. The fixture builds a real sheet in a temporary
 * folder and puts its connection string and table names in Globales(), where the code under test
 * finds them. A test then changes policy, tables or triggers, queues its answers in a TestUi,
 * makes the call, and reads the result back through connections of its own. Answers have to be
 * queued before the call that opens the dialog.
 */
#include "sheet/GrabaLog.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Sits outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup, in
// the namespace of QString itself. A failed comparison then prints readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vt;

namespace {

// The connection string names the driver by its library path, so the ODBC tests need the file at
// this place but no driver registered by name.
const QString kOdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// A sheet with five rows (N 1 to 5, DIAM 10.1 to 10.5), on a JET file made
// from the model or on a server reached through the ODBC driver manager.
class Trail : public ::testing::Test {
protected:
    // An ASSERT inside usaJet leaves only usaJet, but gtest does not run a test's body after a
    // fatal failure in SetUp.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.UsuarioActual = QStringLiteral("OPER1");
        // With these two at 1 a deletion leaves copies and a log row; with both at 0 it leaves
        // neither. RSoMoCa at 1 makes the code ask for a reason, so at 0 most tests need no input
        // answer.
        g.PoliticaSeguridad.RMaBiCa = 1;
        g.PoliticaSeguridad.RMaCoEl = 1;
        g.PoliticaSeguridad.RSoMoCa = 0;
        g.RutaApp = dir.path() + u'/';
        usaJet();
    }
    void TearDown() override
    {
        // The shared connection is closed before the fixture's members are destroyed, since dir
        // then removes the sheet's file.
        Globales().ConDatos.Close();
        Globales().reset();
    }

    void usaJet()
    {
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        // Set before the file is made, because CreaMDBBasica takes it from here as the password.
        // The failed-write test also searches the error message for this same text.
        g.ClaveBD = QStringLiteral("hoja#clave");
        const QString ruta = dir.path() + QStringLiteral("/P1.mdb");
        ASSERT_TRUE(CreaMDBBasica(ruta, g.ClaveBD).isEmpty());
        g.CadenaDatos = ConnStr(ruta);
        g.TablaDatos = QStringLiteral("Datos");
        g.TablaLog = QStringLiteral("Log");
        g.TablaAudit = QStringLiteral("Audit");
        db::Conexion c = abre();
        // The model brings only the fixed columns. Audit gets DIAM as well, so that both tables
        // keep the same columns for a row copied from one to the other.
        c.Execute(QStringLiteral("ALTER TABLE Datos ADD DIAM DOUBLE"));
        c.Execute(QStringLiteral("ALTER TABLE Audit ADD DIAM DOUBLE"));
        llena(c);
    }

    // SQL Server's sysobjects, answered from SQLite's own schema.
    void usaOdbc()
    {
        // Creates only the data table. Log and Audit are left for the code under test to make, and
        // ConDatos is not closed here, which TheTrailFollowsTheOpenSheet relies on.
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::SqlServer;
        g.CadenaDatos = QStringLiteral("DRIVER=") + kOdbcDriver + QStringLiteral(";Database=") + dir.filePath("srv.db")
                        + QStringLiteral(";Timeout=10000;");
        g.TablaDatos = QStringLiteral("[Datos_F_M_P]");
        g.TablaLog = QStringLiteral("[Log_F_M_P]");
        g.TablaAudit = QStringLiteral("[Audit_F_M_P]");
        db::Conexion c = abre();
        // The CASE turns SQLite's 'table' into 'U' and 'view' into 'V', so Datos_F_M_P is listed
        // as U and this view itself as V.
        c.Execute(QStringLiteral("CREATE VIEW sysobjects AS SELECT name, CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS Type "
                                 "FROM sqlite_master WHERE type IN ('table', 'view')"));
        // N an identity column, as the server's own sheets have it.
        c.Execute(QStringLiteral("CREATE TABLE [Datos_F_M_P] (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, "
                                 "TURNO SMALLINT NOT NULL, OPERADOR NVARCHAR(20) NOT NULL, BITACORA NTEXT NULL, "
                                 "FLAGS SMALLINT NULL, DIAM FLOAT)"));
        llena(c);
    }

    void llena(db::Conexion& c)
    {
        // N is left out of the INSERT, so the database numbers the rows itself. Row 4 gets 4 March
        // 2026 at 8:00 and DIAM 10.0 + 4 / 10.0 = 10.4, the value ciclo looks for in the audit
        // table.
        for (int i = 1; i <= 5; ++i)
            c.Execute(QStringLiteral("INSERT INTO ") + Globales().TablaDatos
                          + QStringLiteral(" (FECHA, TURNO, OPERADOR, FLAGS, DIAM) VALUES (?, 1, 'OP', 0, ?)"),
                      {QDateTime(QDate(2026, 3, i), QTime(8, 0)), 10.0 + i / 10.0});
    }

    // Opens whatever CadenaDatos holds at the moment of the call, apart from ConDatos, so a check
    // sees what reached the database and follows a change of sheet.
    db::Conexion abre()
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        return c;
    }

    qint64 cuenta(const QString& tabla)
    {
        // The name goes into the SQL as it is, so it must arrive with the brackets its server
        // needs. COUNT(*) gives one row even for an empty table, so value(0) can be read without
        // testing Eof.
        db::Conexion c = abre();
        return c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).value(0).toLongLong();
    }

    QList<QVariantList> filas(const QString& sql)
    {
        // Copies the rows into memory, indexed [row][column], before the connection goes away. No
        // rows give an empty list, which is why callers assert the size before they index.
        db::Conexion c = abre();
        db::Recordset rs = c.OpenRecordset(sql);
        QList<QVariantList> out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList f;
            for (int i = 0; i < rs.FieldCount(); ++i)
                f << rs.value(i);
            out << f;
        }
        return out;
    }

    // A first deletion makes Audit (N a plain integer), a second appends to it.
    void ciclo()
    {
    const EstadoGlobal& g = Globales();
    ui::TestUi ui;
    // The first argument is what follows FROM, table and condition together; the second is the
    // text for the log.
    ASSERT_TRUE(BorraFilasConAudit(g.TablaDatos + QStringLiteral(" where N <= 2"), QStringLiteral("Borró 2 filas")));
    ASSERT_TRUE(BorraFilasConAudit(g.TablaDatos + QStringLiteral(" where N = 4"), QStringLiteral("Borró la fila 4")));
    // Five rows less N 1, 2 and 4 leave N 3 and 5.
    EXPECT_EQ(cuenta(g.TablaDatos), 2);
    const auto audit = filas(QStringLiteral("SELECT N, DIAM, OPERADOR FROM ") + g.TablaAudit + QStringLiteral(" ORDER BY N"));
    ASSERT_EQ(audit.size(), 3);
    EXPECT_EQ(audit[0][0].toInt(), 1);
    EXPECT_EQ(audit[1][0].toInt(), 2);
    // The gap proves that N was copied: a column numbering itself would have given the third copy
    // 3 instead of 4.
    EXPECT_EQ(audit[2][0].toInt(), 4);
    EXPECT_DOUBLE_EQ(audit[2][1].toDouble(), 10.4);
    EXPECT_EQ(audit[2][2].toString(), QStringLiteral("OP"));
    const auto log = filas(QStringLiteral("SELECT ACCION, USUARIO FROM ") + g.TablaLog);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1][0].toString(), QStringLiteral("Borró la fila 4"));
    db::Conexion c;
    c.Open(g.CadenaDatos);
    // An Audit built as a plain copy of the data table's definition could inherit its automatic N,
    // so the catalogue is asked as well as the rows.
    for (const db::CatalogColumn& k : db::Catalogo(c).Columns(TablaSQLReverse(g.TablaAudit)))
        if (k.name.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(k.autoIncrement);
        }
    }


    QTemporaryDir dir;
};

TEST_F(Trail, ActionWithoutApostrophesAndOnceWritesOneRow)
{
    ui::TestUi ui;
    // All three texts are the same once the apostrophes are gone, so with the second argument true
    // they leave one row. The fourth call adds the other, cut from 300 characters to 250.
    GrabaLog(QStringLiteral("Borró 'dos' filas"), true);
    GrabaLog(QStringLiteral("Borró 'dos' filas"), true);
    GrabaLog(QStringLiteral("Borró dos filas"), true);
    GrabaLog(QString(300, u'x'));
    const auto log = filas(QStringLiteral("SELECT USUARIO, ACCION, RAZON, FECHA FROM Log"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][0].toString(), QStringLiteral("OPER1"));
    EXPECT_EQ(log[0][1].toString(), QStringLiteral("Borró dos filas"));
    EXPECT_EQ(log[0][2].toString(), QString());
    EXPECT_TRUE(log[0][3].toDateTime().isValid());
    EXPECT_EQ(log[1][1].toString(), QString(250, u'x'));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Trail, ReasonIsAskedUntilItHasTwoCharactersAndIsCutTo250)
{
    Globales().PoliticaSeguridad.RSoMoCa = 1;
    ui::TestUi ui;
    // Three answers are used up in order: a cancel, then " a ", which trims to one character and
    // is refused, then a text long enough to be accepted. That makes three dialogs for one log
    // row.
    ui.cancelInput();
    ui.answerInput(QStringLiteral(" a "));
    const QString larga = QStringLiteral("it's ") + QString(295, u'r');
    ui.answerInput(larga);
    GrabaLog(QStringLiteral("  Cambió DIAM  "));
    ASSERT_EQ(ui.shown().size(), 3);
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Cambió DIAM"));
    EXPECT_EQ(ui.shown()[0].title, LangText(12, 67));
    // Each new ask shows the last answer.
    EXPECT_EQ(ui.shown()[2].defaultText, QStringLiteral("a"));
    const auto log = filas(QStringLiteral("SELECT RAZON FROM Log"));
    ASSERT_EQ(log.size(), 1);
    // The cut comes before the apostrophe is removed: 300 characters become 250, then 249. Doing
    // it the other way round would store 250 and fail here.
    EXPECT_EQ(log[0][0].toString(), larga.left(250).remove(u'\''));

    ui.answerInput(QStringLiteral("ok"));
    GrabaLog(QStringLiteral("x"));
    EXPECT_EQ(filas(QStringLiteral("SELECT RAZON FROM Log"))[1][0].toString(), QStringLiteral("ok"));
}

TEST_F(Trail, OldLogWithoutRazonGetsTheColumnAndKeepsItsRows)
{
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("DROP TABLE Log"));
        c.Execute(QStringLiteral("CREATE TABLE Log (FECHA DATETIME, USUARIO TEXT(20), ACCION TEXT(250))"));
        c.Execute(QStringLiteral("INSERT INTO Log VALUES (?, 'OLD', 'old action')"), {QDateTime(QDate(2020, 1, 1), QTime())});
    }
    ui::TestUi ui;
    GrabaLog(QStringLiteral("new action"));
    const auto log = filas(QStringLiteral("SELECT USUARIO, ACCION, RAZON FROM Log"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][1].toString(), QStringLiteral("old action"));
    // The old row has no value for the added column and reads as null, so code that reads RAZON
    // has to expect nulls in older logs.
    EXPECT_TRUE(log[0][2].isNull());
    EXPECT_EQ(log[1][1].toString(), QStringLiteral("new action"));
}

TEST_F(Trail, MissingLogIsCreatedAndAMissingDataTableLogsNothing)
{
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("DROP TABLE Log"));
    }
    ui::TestUi ui;
    GrabaLog(QStringLiteral("first"));
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 1);
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("DROP TABLE Datos"));
    }
    // Makes the next call open the sheet anew, with Datos already gone.
    Globales().ConDatos.Close();
    GrabaLog(QStringLiteral("second"));
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 1);
    // A missing data table is reported by the return value alone; the next line checks that no
    // dialog appeared.
    EXPECT_FALSE(BorraFilasConAudit(QStringLiteral("Datos where N = 1"), QStringLiteral("x")));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Trail, TheTrailFollowsTheOpenSheet)
{
    ui::TestUi ui;
    GrabaLog(QStringLiteral("on the first sheet"));
    // Kept because usaOdbc overwrites CadenaDatos, and the first sheet has to be reached again for
    // the last count.
    const QString primera = Globales().CadenaDatos;
    usaOdbc();  // another sheet becomes the open one
    GrabaLog(QStringLiteral("on the second sheet"));
    // One row on each sheet shows that the second write did not go through a connection still open
    // on the first.
    EXPECT_EQ(cuenta(Globales().TablaLog), 1);
    Globales().CadenaDatos = primera;
    Globales().TipoBD = tipobd::Jet;
    Globales().TablaLog = QStringLiteral("Log");
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 1);
}

TEST_F(Trail, FailedWriteNamesTheMissingRazonAndMasksThePassword)
{
    {
        db::Conexion c = abre();
        // A plant's mirror of the trail that never got the reason column.
        c.Execute(QStringLiteral("CREATE TABLE Espejo (FECHA DATETIME, USUARIO TEXT(20), ACCION TEXT(250))"));
        // SQLite accepts the trigger although Espejo has no RAZON, and fails only when an insert
        // fires it. Log itself has the column, so the error comes from behind the table being
        // written, and the insert is undone with it.
        c.Execute(QStringLiteral("CREATE TRIGGER espejo AFTER INSERT ON Log BEGIN UPDATE Espejo SET RAZON = NEW.RAZON; END"));
    }
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    GrabaLog(QStringLiteral("Borró 1 fila"));
    ASSERT_EQ(ui.shown().size(), 1);
    const QString t = ui.last().text;
    EXPECT_TRUE(t.startsWith(QStringLiteral("Module1. GrabaLog(Borró 1 fila)\n\n"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("\n\nField Razon Text(250) is missing from table Log\n\n")));
    // The message shows the connection string, so the password must be masked in it.
    EXPECT_TRUE(t.contains(QStringLiteral("Password=***;")));
    EXPECT_FALSE(t.contains(QStringLiteral("hoja#clave")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 0);
}

TEST_F(Trail, FirstAndSecondDeletionOnJet)
{
    {
        db::Conexion c = abre();
        // Starts from the same point as the server sheet, where no Audit exists before the first
        // deletion.
        c.Execute(QStringLiteral("DROP TABLE Audit"));
    }
    ciclo();
}

TEST_F(Trail, FirstAndSecondDeletionThroughOdbc)
{
    usaOdbc();
    ciclo();
}

TEST_F(Trail, AFailingCopyDeletesAndLogsNothing)
{
    Globales().PoliticaSeguridad.RSoMoCa = 1;
    {
        db::Conexion c = abre();
        // RAISE(ABORT) refuses the copy, the step that must succeed before rows may go. The three
        // counts below show that nothing was left half done.
        c.Execute(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON Audit BEGIN SELECT RAISE(ABORT, 'audit refused'); END"));
    }
    ui::TestUi ui;
    // Queued in the order of use: the reason first, then the Ok for the error box.
    ui.answerInput(QStringLiteral("wrong lot"));
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(BorraFilasConAudit(QStringLiteral("Datos where N <= 3"), QStringLiteral("Borró 3 filas")));
    EXPECT_EQ(cuenta(QStringLiteral("Datos")), 5);
    EXPECT_EQ(cuenta(QStringLiteral("Audit")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 0);
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0].kind, ui::Shown::Kind::Input);  // the reason comes before any change
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. GrabaAudit.\n\n")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("audit refused")));

    // The copy alone reports the same failure.
    ui.answer(ui::Answer::Ok);
    // Only an Ok is queued, as GrabaAudit called directly asks for no reason.
    EXPECT_FALSE(GrabaAudit(QStringLiteral("Datos where N = 1")));
    EXPECT_EQ(cuenta(QStringLiteral("Audit")), 0);
}

TEST_F(Trail, AuditThatIsAViewStopsTheDeletion)
{
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("DROP TABLE Audit"));
        // Such a view shows the rows of Datos itself, so it would keep nothing once they were
        // deleted.
        c.Execute(QStringLiteral("CREATE VIEW Audit AS SELECT * FROM Datos"));
    }
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(BorraFilasConAudit(QStringLiteral("Datos where N = 1"), QStringLiteral("x")));
    EXPECT_EQ(ui.last().text, QStringLiteral("GrabaAudit. Audit should never be a VIEW"));
    EXPECT_EQ(cuenta(QStringLiteral("Datos")), 5);
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 0);
}

TEST_F(Trail, WithoutCopiesOrLogTheRowsStillGoInOneStep)
{
    Globales().PoliticaSeguridad.RMaCoEl = 0;
    Globales().PoliticaSeguridad.RMaBiCa = 0;
    ui::TestUi ui;
    // With both policies off the call still deletes and returns true, so true does not mean that a
    // copy or a log row exists.
    EXPECT_TRUE(BorraFilasConAudit(QStringLiteral("Datos where N = 5"), QStringLiteral("x")));
    EXPECT_EQ(cuenta(QStringLiteral("Datos")), 4);
    EXPECT_EQ(cuenta(QStringLiteral("Audit")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("Log")), 0);
}

} // namespace
