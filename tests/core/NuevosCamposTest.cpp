/*
 * Runs the catalog upgrade against real temporary databases and checks the SQL text it is built
 * from. NuevosCampos adds the later columns, then AnchosCampos widens narrow columns, stores the
 * widths in Globales() and ends the program when a column still has the wrong size. The fixture
 * builds an older catalog, catches the end of the program through a callback and lets a test break
 * one table's widening, while TestUi takes the message boxes. Globales() holds the connection and
 * database kind that these calls work on, so it is reset around each fixture test.
 */
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vt;

namespace {

// Every column of every catalog table with its type and size, to show that
// a run changed nothing.
QStringList structure(db::Conexion& con)
{
    // The list follows the column order of each recordset, so two equal lists also prove equal
    // column order.
    QStringList out;
    for (const TablaBD& t : TablasCatalogo()) {
        db::Recordset rs = con.OpenRecordset("Select Top 1 * from " + t.nombre);
        for (int i = 0; i < rs.FieldCount(); ++i)
            out << t.nombre + "." + rs.field(i).Name() + ":" + QString::number(rs.field(i).Type()) + ":" // Qt form: test text
                       + QString::number(rs.field(i).DefinedSize());                                 // Qt form: test text
    }
    return out;
}

// Gives the declared width of a column, not the length of a stored value: ESTCLAVE holding 'E1'
// still gives 8 once it is widened.
qint64 size(const QString& table, const QString& column)
{
    return Globales().ConConfig.OpenRecordset("Select Top 1 * from " + table).field(column).DefinedSize();
}

bool hasColumn(const QString& table, const QString& column)
{
    // The false condition returns no rows, yet the recordset still describes its columns, so an
    // empty table works too.
    db::Recordset rs = Globales().ConConfig.OpenRecordset("Select * from " + table + " where 1=0");
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A catalog of an older edition: the later columns missing, the station
// keys and some texts narrower, with rows in the tables that change.
QList<TablaBD> olderCatalog()
{
    // This is a copy of the current definition, so narrowing it here leaves the list used by the
    // other tests alone.
    QList<TablaBD> tables = TablasCatalogo();
    for (TablaBD& t : tables) {
        // The prefix test is case-sensitive: UsuTries and UsuTryTi go, while USUCLAVE and USUCONTR
        // stay.
        t.columnas.removeIf([](const ColumnaBD& c) {
            return c.nombre == "CXPREQUE" || c.nombre.startsWith("Usu");
        });
        for (ColumnaBD& c : t.columnas) {
            // These columns are 8 wide in the current catalog, so 5 forces a widening of a key
            // column in three different tables.
            if (c.nombre == "ESTCLAVE" || c.nombre == "EXUESTAC" || c.nombre == "MXEESTAC")
                c.ancho = 5;
            // The texts below are not key columns and take the simpler widening: 60 grows to 240
            // here, and 20 to 50 for the INS columns.
            if (c.nombre == "USUCONTR")
                c.ancho = 60;
            if (c.nombre == "INSCINIC" || c.nombre == "INSCDATO")
                c.ancho = 20;
        }
    }
    return tables;
}

// Gives each test its own directory and database path, and clears the process-wide state before
// and after it. A test first creates the file at path, then opens it into Globales().ConConfig,
// because the upgrade functions take no connection argument.
class NuevosCamposTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().TipoBD = tipobd::Jet;
        path = dir.filePath("Veltrano.MDB");
        // The callback counts in place of ending the process, so a test can go on and look at the
        // database after a fatal report.
        SetFinPrograma([this] { ++ended; });
    }
    void TearDown() override
    {
        // The first callback captures this and the second may hold a test's local variables, so
        // both are cleared before those objects are gone.
        SetFinPrograma({});
        SetPruebaAmpliacion({});
        Globales().reset();
    }
    void open(const QString& password = {}) { Globales().ConConfig.Open(CadenaModelo(path, password)); }
    // Leaves the older catalog open with rows in it. The file must exist before it is opened, and
    // the tables before the inserts.
    void makeOlder()
    {
        db::Conexion::CreateJetDatabase(path);
        open();
        CreaTablas(Globales().ConConfig, tipobd::Jet, olderCatalog());
        db::Conexion& c = Globales().ConConfig;
        // E1 is used again in EXU, and later tests insert the same keys a second time to see
        // whether the primary keys survived.
        c.Execute("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('E1', 'Line 1')");
        c.Execute("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('E2', 'Line 2')");
        c.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC, ExUCoorX) VALUES ('ADMIN', 'E1', 12.5)");
        c.Execute("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E2', 'M1')");
        c.Execute("INSERT INTO USU (USUCLAVE, USUCONTR) VALUES ('ADMIN', 'old-hash')");
        c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE) VALUES ('***', 'P1', 'DIAM', 4.5)");
    }

    QTemporaryDir dir;
    QString path;
    int ended = 0;
};

} // namespace

TEST_F(NuevosCamposTest, CatalogMadeByOurCodeNeedsNoChangeAndTheWidthsAreRead)
{
    // An empty string means success; otherwise the returned text makes the assertion fail.
    ASSERT_EQ(CreaCatalogoVacio(path), QString());
    open();
    const QStringList before = structure(Globales().ConConfig);
    ui::TestUi ui; // any box would be a failure
    QStringList widened;
    // The hook receives the name of a table being widened, so an empty list shows that no widening
    // was even tried.
    SetPruebaAmpliacion([&widened](const QString& table) { widened << table; });
    // A wrong width is planted first; reading 16 afterwards proves that AnchosCampos replaced it
    // with the real one.
    Globales().AnchoClavePro = 3;
    NuevosCampos();
    AnchosCampos();
    EXPECT_TRUE(widened.isEmpty()) << widened.join(' ').toStdString();
    EXPECT_EQ(structure(Globales().ConConfig), before);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Globales().ConConfig.isOpen());
    EXPECT_EQ(Globales().AnchoClavePro, 16);
    EXPECT_EQ(Globales().AnchoClaveUsu, 8);
    EXPECT_EQ(Globales().AnchoDescIns, 40);
}

TEST_F(NuevosCamposTest, OlderCatalogIsBroughtToTheCurrentStructureKeepingItsRows)
{
    makeOlder();
    ui::TestUi ui;
    NuevosCampos();
    AnchosCampos();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(hasColumn("CXP", "CXPREQUE"));
    EXPECT_TRUE(hasColumn("USU", "UsuTryTi"));
    EXPECT_EQ(size("EST", "ESTCLAVE"), 8);
    EXPECT_EQ(size("EXU", "EXUESTAC"), 8);
    EXPECT_EQ(size("MXE", "MXEESTAC"), 8);
    EXPECT_EQ(size("USU", "USUCONTR"), 240);
    EXPECT_EQ(size("INS", "INSCDATO"), 50);
    // The stored width is the one after widening, 8 and not the 5 the column started with.
    EXPECT_EQ(Globales().AnchoClaveEst, 8);

    db::Conexion& c = Globales().ConConfig;
    EXPECT_EQ(c.OpenRecordset("Select * from EST").RecordCount(), 2);
    db::Recordset exu = c.OpenRecordset("Select * from EXU");
    ASSERT_EQ(exu.RecordCount(), 1);
    EXPECT_EQ(exu.value("EXUESTAC").toString(), "E1");
    EXPECT_EQ(exu.value("ExUCoorX").toDouble(), 12.5);
    EXPECT_EQ(c.OpenRecordset("Select USUCONTR from USU").value(0).toString(), "old-hash");
    EXPECT_EQ(c.OpenRecordset("Select CXPLSUPE from CXP").value(0).toDouble(), 4.5);
    // The keys stay keys after the widening.
    EXPECT_THROW(c.Execute("INSERT INTO EST (ESTCLAVE) VALUES ('E1')"), db::DbException);
    EXPECT_THROW(c.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ADMIN', 'E1')"), db::DbException);
    // This key has exactly eight characters, so it fills the widened column and would not have
    // fitted in five.
    c.Execute("INSERT INTO EST (ESTCLAVE) VALUES ('ST345678')");

    // The same columns, kinds, widths and order as a new catalog, so that
    // rows copied column by column between the two line up.
    const QStringList after = structure(c);
    const QString fresh = dir.filePath("fresh.mdb");
    ASSERT_EQ(CreaCatalogoVacio(fresh), QString());
    db::Conexion made;
    made.Open(CadenaModelo(fresh));
    EXPECT_EQ(after, structure(made));

    // A second run changes nothing.
    NuevosCampos();
    AnchosCampos();
    EXPECT_EQ(structure(c), after);
    EXPECT_EQ(ended, 0);
}

// A column wider than expected is not narrowed. PXMSUPV1 is made 10 wide where 8 is required, so
// AnchosCampos closes the connection, shows one critical box and calls the end callback once.
TEST_F(NuevosCamposTest, RelationWiderThanItsCodeEndsTheProgramWithTheReport)
{
    QList<TablaBD> tables = TablasCatalogo();
    for (TablaBD& t : tables)
        for (ColumnaBD& c : t.columnas)
            if (c.nombre == "PXMSUPV1")
                c.ancho = 10;
    // The password is given both on creating and on opening the file, so the connection string in
    // the report has one to mask as ***.
    db::Conexion::CreateJetDatabase(path, "k3y");
    open("k3y");
    CreaTablas(Globales().ConConfig, tipobd::Jet, tables);

    ui::TestUi ui;
    // Answers are queued before the call, because the box is shown while AnchosCampos is running.
    ui.answer(ui::Answer::Ok);
    AnchosCampos();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Globales().ConConfig.isOpen());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_EQ(ui.last().text, "Module1.AnchosCampos.\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path
                                  + ";Jet OLEDB:Database Password=***;\n\nPXMSUPV1 Defined Size <> 8\n");
}

TEST_F(NuevosCamposTest, FailureInTheMiddleOfATableLeavesThatTableAsItWas)
{
    makeOlder();
    // Only EXU fails, in the middle of its widening. The error must undo the work on that table
    // without stopping the tables that follow.
    SetPruebaAmpliacion([](const QString& table) {
        if (table == "EXU")
            throw db::DbException({-2147467259, "Microsoft JET Database Engine", "Disk full"});
    });
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok); // the widening's message
    ui.answer(ui::Answer::Ok); // the report of the column left narrow
    AnchosCampos();
    ASSERT_EQ(ui.shown().size(), 2);
    // The message lists the arguments of the failed call: table, column, new width, key name and
    // key columns.
    EXPECT_EQ(ui.shown()[0].text, "Module1. AmpliarLLave(EXU, EXUESTAC, 8, PK_EXU_USUAR_ESTAC, EXUUSUAR ASC, EXUESTAC ASC)\n\n"
                                  "Microsoft JET Database Engine\n-2147467259.- Disk full\n");
    EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Exclamation);
    // The final check still finds EXUESTAC at 5 instead of 8, so a second box reports it and the
    // program ends.
    EXPECT_TRUE(ui.shown()[1].text.endsWith("\n\nEXUESTAC Defined Size <> 8\n"));
    EXPECT_EQ(ended, 1);

    // The tables before and after it were changed; EXU is as it was.
    open();
    EXPECT_EQ(size("EST", "ESTCLAVE"), 8);
    EXPECT_EQ(size("MXE", "MXEESTAC"), 8);
    EXPECT_EQ(size("EXU", "EXUESTAC"), 5);
    db::Recordset exu = Globales().ConConfig.OpenRecordset("Select * from EXU");
    ASSERT_EQ(exu.RecordCount(), 1);
    EXPECT_EQ(exu.value("ExUCoorX").toDouble(), 12.5);
    // The refused duplicate shows that the primary key of EXU is still in place along with its
    // row.
    EXPECT_THROW(Globales().ConConfig.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ADMIN', 'E1')"), db::DbException);
}

TEST_F(NuevosCamposTest, NewColumnFailureOtherThanAnExistingColumnIsShownAndTheNextOneFollows)
{
    db::Conexion::CreateJetDatabase(path);
    open();
    QList<TablaBD> tables = olderCatalog();
    // Without the CXP table the first ALTER TABLE fails for a reason other than an existing
    // column, which is the one failure that passes silently.
    tables.removeIf([](const TablaBD& t) { return t.nombre == "CXP"; });
    CreaTablas(Globales().ConConfig, tipobd::Jet, tables);
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    NuevosCampos();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith("Module1. NuevosCampos.\n\n"));
    EXPECT_TRUE(ui.last().text.endsWith("\n\nALTER TABLE CXP ADD COLUMN CXPREQUE TEXT(1)"));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    // The USU statements come after the failed CXP one, so finding their columns proves that the
    // run went on.
    EXPECT_TRUE(hasColumn("USU", "UsuCreBy"));
    EXPECT_EQ(size("USU", "UsuLstOn"), 19);

    // Another kind of database gets nothing.
    Globales().TipoBD = "[ORACLE]";
    NuevosCampos();
    EXPECT_EQ(ui.shown().size(), 1);
}

// Checks the statement builders as plain text, with no database. Key columns need a form for each
// server kind, and an unknown kind gives an empty list, which callers can run through without
// doing anything.
TEST(NuevosCamposSql, StatementsOfEachKind)
{
    EXPECT_EQ(SentenciasAmpliarLLave(tipobd::Jet, "EST", "ESTCLAVE", 8, "PK_EST_CLAVE", "ESTCLAVE ASC"),
              QStringList{"ALTER TABLE EST ALTER COLUMN ESTCLAVE TEXT(8)"});
    // SQL Server takes three steps in this order: drop the key, widen the column, add the key
    // again.
    const QStringList ms = SentenciasAmpliarLLave(tipobd::MsOleDbSql, "EXU", "EXUESTAC", 8, "PK_EXU_USUAR_ESTAC",
                                                  "EXUUSUAR ASC, EXUESTAC ASC");
    ASSERT_EQ(ms.size(), 3);
    // The existing constraint is looked up in sys.key_constraints, so the drop works whatever name
    // it has; the name passed in is used only when the key is added again.
    EXPECT_EQ(ms[0], "DECLARE @SQL NVARCHAR(MAX);\n"
                     "SET @SQL = 'ALTER TABLE EXU DROP CONSTRAINT ' + QUOTENAME((SELECT name FROM sys.key_constraints WHERE "
                     "type = 'PK' AND parent_object_id = OBJECT_ID('EXU')));\n"
                     "EXEC (@SQL);");
    // A quote in the table's name stays inside the literals.
    const QString q = SentenciasAmpliarLLave(tipobd::MsOleDbSql, "O'X", "C", 8, "PK", "C ASC").value(0);
    EXPECT_TRUE(q.contains("'ALTER TABLE O''X DROP CONSTRAINT '") && q.contains("OBJECT_ID('O''X')")) << q.toStdString();
    // NOT NULL has to be repeated, since SQL Server accepts a primary key only on columns that do
    // not allow nulls.
    EXPECT_EQ(ms[1], "ALTER TABLE EXU ALTER COLUMN EXUESTAC NVARCHAR(8) NOT NULL");
    EXPECT_EQ(ms[2], "ALTER TABLE EXU ADD CONSTRAINT PK_EXU_USUAR_ESTAC PRIMARY KEY CLUSTERED (EXUUSUAR ASC, EXUESTAC ASC)");
    // Sybase and Informix need a single MODIFY and leave the key alone; they differ in VARCHAR
    // against NVARCHAR.
    EXPECT_EQ(SentenciasAmpliarLLave(tipobd::Sybase, "EST", "ESTCLAVE", 8, "PK_EST_CLAVE", "ESTCLAVE ASC"),
              QStringList{"ALTER TABLE EST MODIFY ESTCLAVE VARCHAR(8) NOT NULL"});
    EXPECT_EQ(SentenciasAmpliarLLave(tipobd::Informix, "EST", "ESTCLAVE", 8, "PK_EST_CLAVE", "ESTCLAVE ASC"),
              QStringList{"ALTER TABLE EST MODIFY ESTCLAVE NVARCHAR(8) NOT NULL"});
    EXPECT_TRUE(SentenciasAmpliarLLave("[ORACLE]", "EST", "ESTCLAVE", 8, "PK_EST_CLAVE", "ESTCLAVE ASC").isEmpty());

    // Columns outside a key get no NOT NULL, so rows with nulls in them do not block the change.
    EXPECT_EQ(SentenciasAmpliarTexto(tipobd::Jet, "USU", "USUCONTR", 240), QStringList{"ALTER TABLE USU ALTER COLUMN USUCONTR TEXT(240)"});
    EXPECT_EQ(SentenciasAmpliarTexto(tipobd::SqlServer, "USU", "USUCONTR", 240),
              QStringList{"ALTER TABLE USU ALTER COLUMN USUCONTR NVARCHAR(240)"});
    EXPECT_EQ(SentenciasAmpliarTexto(tipobd::Informix, "INS", "INSCINIC", 50), QStringList{"ALTER TABLE INS MODIFY INSCINIC NVARCHAR(50)"});
    EXPECT_EQ(SentenciasAmpliarTexto(tipobd::Sybase, "INS", "INSCINIC", 50), QStringList{"ALTER TABLE INS MODIFY INSCINIC VARCHAR(50)"});

    const QStringList server = SentenciasNuevosCampos(tipobd::Sybase);
    // One column for CXP and six for USU; the order matters to the checks by position below.
    ASSERT_EQ(server.size(), 7);
    EXPECT_EQ(server.first(), "ALTER TABLE CXP ADD CXPREQUE NVARCHAR(1)");
    EXPECT_EQ(server.last(), "ALTER TABLE USU ADD UsuTryTi DATETIME");
    // Jet writes ADD COLUMN where the server form writes just ADD; index 5 is the sixth statement.
    EXPECT_EQ(SentenciasNuevosCampos(tipobd::Jet)[5], "ALTER TABLE USU ADD COLUMN UsuTries SMALLINT");
    EXPECT_TRUE(SentenciasNuevosCampos("").isEmpty());
}

TEST(LimpiaCarClave, ReservedNamesAndCharactersOfAColumnName)
{
    // A code that matches a reserved name after trimming, in any letter case, gets X added but
    // keeps its own case: " Fecha " gives FechaX. N becomes NXX padded with blanks to six
    // characters. Otherwise a dot turns into a colon, and an exclamation mark, bracket or
    // backquote into an underscore.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"n", "NXX   "},
        {" N ", "NXX   "},
        {" Fecha ", "FechaX"},
        {"turno", "turnoX"},
        {"FLAGS", "FLAGSX"},
        {"A.B!C", "A:B_C"},
        {"[x]`y", "_x__y"},
        {" DIAM ", " DIAM "},   // any other code is kept as given
        {"Nx", "Nx"},
        {"FECHA.1", "FECHA:1"}, // only the whole code is reserved
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimpiaCarClave(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The form with two arguments overwrites the variable it is given, so nothing of "old"
    // remains.
    QString given = "old";
    LimpiaCarClave("Turno", given);
    EXPECT_EQ(given, "TurnoX");
}

// The server form of the statements through the real ODBC driver manager
// (the SQLite driver takes the Sybase dialect of these statements).
TEST_F(NuevosCamposTest, ServerCatalogThroughOdbcIsCompletedOnce)
{
    const QString db = dir.filePath("catalogo.db");
    // The kind selects the SQL dialect and must be set before NuevosCampos runs; the connection
    // string alone does not choose it.
    Globales().TipoBD = tipobd::Sybase;
    Globales().ConConfig.Open("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + db + ";Timeout=10000;");
    CreaTablas(Globales().ConConfig, tipobd::Sybase, olderCatalog());
    Globales().ConConfig.Execute("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES ('ADMIN', 'Administrador')");
    ui::TestUi ui; // the existing columns of the second run pass silently
    NuevosCampos();
    EXPECT_TRUE(hasColumn("USU", "UsuTryTi"));
    EXPECT_TRUE(hasColumn("CXP", "CXPREQUE"));
    // The columns now exist, so each ALTER fails with the error that is passed over, and the row
    // must outlive both runs.
    NuevosCampos();
    EXPECT_EQ(Globales().ConConfig.OpenRecordset("Select USUDESCR from USU").value(0).toString(), "Administrador");
}
