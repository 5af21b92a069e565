/*
 * Runs the checks of a sheet file (structure check, renumbering, repair and write test) against
 * real database files in a temporary folder and reads the result back from disk. The fixture fills
 * the global state, copies a model database into place as the sheet, and gives the tests helpers
 * that open it anew for what they read. The derived fixture first runs the structure check,
 * because its tests need the customer columns. Questions and messages go to a scripted user
 * interface, so an answer has to be queued before the call that shows a box. Global state, the log
 * hook and Qt's message handler outlive a single test and are therefore reset or restored. Two of
 * the longer tests stop the work at random moments and compare a fingerprint of the rows before
 * and after.
 */
#include "core/kinds/EstructuraHoja.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Convert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/common/TestSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sqlite3.h>

using namespace vt;

namespace {

// Gives a test a sheet of its own at FRM1/M1/P1.mdb inside a temporary folder. The path is held
// twice, in ruta and in the global state, and a test that moves the sheet has to change both,
// since some functions take the path as an argument and RepairHD takes none.
class EstructuraHoja : public ::testing::Test {
protected:
    // The reset comes first because the lines after it fill the same global object. The password
    // is set before the two models are made, since both creators receive it, and the folder is
    // made before the copy, since QFile::copy creates no directories.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.ClaveBD = QStringLiteral("hoja#clave");
        g.RutaApp = dir.path() + u'/';
        g.CarpetaHojas = dir.path() + QStringLiteral("/hojas/");
        g.FormatoActual = QStringLiteral("FRM1");
        // The creators return a text, and an empty one is taken as success. An ASSERT here ends
        // the set-up at once, so the sheet is not copied from a model that was not made.
        ASSERT_TRUE(CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB"), g.ClaveBD).isEmpty());
        ASSERT_TRUE(CreaMDBVacia(g.RutaApp + QStringLiteral("MDBVACIA.MDB"), g.ClaveBD).isEmpty());
        QDir().mkpath(g.CarpetaHojas + QStringLiteral("FRM1/M1"));
        g.BaseHoja = QStringLiteral("FRM1/M1/P1.mdb");
        ruta = g.CarpetaHojas + g.BaseHoja;
        QFile::copy(g.RutaApp + QStringLiteral("MDBBASICA.MDB"), ruta);
        g.CadenaDatos = ConnStr(ruta);
        g.TablaDatos = QStringLiteral("Datos");
        g.TablaLog = QStringLiteral("Log");
        g.TablaAudit = QStringLiteral("Audit");
        SetGrabaLogHoja({});
    }
    // A test may install a hook that captures its own local list by reference. Clearing it here,
    // which also happens after a failed ASSERT, keeps a later sheet change from writing into a
    // list that is gone.
    void TearDown() override { SetGrabaLogHoja({}); }

    // The connection is handed to the caller and lives as long as the caller's variable. Tests put
    // it in an inner block before a repair, because RepairHD stops with a message while another
    // connection holds the sheet.
    db::Conexion abre()
    {
        db::Conexion c;
        c.Open(ConnStr(ruta));
        return c;
    }
    db::CatalogColumn columna(const QString& tabla, const QString& nombre)
    {
        db::Conexion c = abre();
        for (const db::CatalogColumn& k : db::Catalogo(c).Columns(tabla))
            if (k.name.compare(nombre, Qt::CaseInsensitive) == 0)
                return k;
        db::CatalogColumn none;
        none.name = QStringLiteral("<none>");
        return none;
    }
    // Rows with FECHA out of insertion order; returns (FECHA, old N) pairs.
    void filas(int n)
    {
        db::Conexion c = abre();
        for (int i = 0; i < n; ++i) {
            // The day runs 1, 8, 15, 22 and then starts again: i = 3 gives 1 + 21 = 22, and i = 4
            // gives 1 + 28 % 28 = 1. Dates therefore repeat every four rows, and sorting by date
            // alone leaves ties that the old N has to settle.
            const int dia = 1 + (i * 7) % 28;
            // L1 receives the loop counter and so identifies the row after N has been changed. The
            // column is not in the model, so VerifyStructOK must have added it before this helper
            // is called.
            c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, [L1]) VALUES (?, ?, ?, 0, ?)"),
                      {QStringLiteral("2024-03-%1 08:00:00").arg(dia, 2, 10, QLatin1Char('0')), 1,  // Qt form: fixture text
                       QStringLiteral("OP"), double(i)});
        }
    }

    QTemporaryDir dir;
    QString ruta;
    // Name, kind and width of the customer columns. A V column ends up as Double, while for a T
    // column the number is the text size expected in the catalogue, 14 and 30 here. Tests cut the
    // list with mid: mid(0, 1) is L1 alone, mid(0, 2) adds Lote, so the order matters.
    const QList<ColumnaHoja> cols{{QStringLiteral("L1"), QStringLiteral("V"), 9},
                                  {QStringLiteral("Lote"), QStringLiteral("T"), 14},
                                  {QStringLiteral("Obs"), QStringLiteral("T"), 30}};
};

// The second argument of VerifyStructOK decides whether the user is asked before a change. It is
// false for the first call, which has three columns to add, and true for the second, where a box
// would show that something was still found to change.
TEST_F(EstructuraHoja, AddsColumnsToDatosAndAuditAndChangesNothingTheSecondTime)
{
    ui::TestUi ui;
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")}) {
        EXPECT_EQ(columna(t, QStringLiteral("L1")).type, db::adtype::Double) << t.toStdString();
        const db::CatalogColumn lote = columna(t, QStringLiteral("LOTE"));
        EXPECT_TRUE(db::isTextType(lote.type));
        EXPECT_EQ(lote.definedSize, 14);
        EXPECT_EQ(columna(t, QStringLiteral("OBS")).definedSize, 30);
    }
    // The file carries the installation's password afterwards.
    db::Conexion sin;
    EXPECT_THROW(sin.Open(CadenaModelo(ruta)), db::DbException);

    // Read after the first check has finished its writing, so an equal time afterwards means that
    // the second check left the file alone.
    const QDateTime antes = QFileInfo(ruta).lastModified();
    // Asking: any question here would fail the test.
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols));
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(QFileInfo(ruta).lastModified(), antes);
}

// The last argument is optional and receives the connection used by the check. It stays closed
// after a change, and after a check without changes it arrives open, on the same path and outside
// a transaction, so that the caller can go on without opening the sheet again.
TEST_F(EstructuraHoja, HandsItsConnectionOverOnlyWhenNothingChanged)
{
    ui::TestUi ui;
    db::Conexion abierta;
    // Columns added: the check's connection is not handed over.
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols, &abierta));
    EXPECT_FALSE(abierta.isOpen());
    EXPECT_EQ(columna(QStringLiteral("Audit"), QStringLiteral("OBS")).definedSize, 30);
    // Rows can be added only now, since the first check has just created L1. The insert changes
    // the file, which is why the time to compare against is taken after it.
    filas(3);

    const QDateTime antes = QFileInfo(ruta).lastModified();
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols, &abierta));
    ASSERT_TRUE(abierta.isOpen());
    EXPECT_EQ(abierta.path(), ruta);
    EXPECT_FALSE(abierta.inTransaction());
    db::Recordset rs = abierta.OpenRecordset(QStringLiteral("Select count(*) from Datos"), db::CursorType::ForwardOnly,
                                             db::LockType::ReadOnly);
    EXPECT_EQ(rs.value(0).toInt(), 3);
    rs.Close();
    // A connection that was handed over belongs to the caller, who closes it.
    abierta.Close();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(QFileInfo(ruta).lastModified(), antes);
}

TEST_F(EstructuraHoja, SheetWithoutTablePassesUnchanged)
{
    ui::TestUi ui;
    // QFile::copy does not overwrite an existing file, so the sheet from the set-up has to go
    // before the empty model can take its place.
    QFile::remove(ruta);
    QFile::copy(Globales().RutaApp + QStringLiteral("MDBVACIA.MDB"), ruta);
    EXPECT_TRUE(VerifyStructOK(ruta, true, true, cols));
    db::Conexion c = abre();
    // TablaExisteSQL answers with a text, NO for a missing table. The check has to accept such a
    // sheet without creating Datos in it.
    EXPECT_EQ(TablaExisteSQL(c, QStringLiteral("Datos")), QStringLiteral("NO"));
}

TEST_F(EstructuraHoja, ReadOnlyFileFails)
{
    ui::TestUi ui;
    // Queued for the error box: the check fails before any change and reports it in one message
    // that begins with the procedure's name and the path.
    ui.answer(ui::Answer::Ok);
    // Takes the write permission away from the sheet only; its folder stays writable.
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_FALSE(VerifyStructOK(ruta, false, true, cols));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. VerifyStructOK.\n\n") + ruta));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
}

TEST_F(EstructuraHoja, WrongKindAndNarrowColumnsAreAlteredInBothTables)
{
    ui::TestUi ui;
    {
        db::Conexion c = abre();
        for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")}) {
            // Four cases, made alike in both tables: L1 is text where a number is wanted, LOTE is
            // narrower than its 14, OBS is already right, and VIEJA is not in the list of wanted
            // columns at all.
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [L1] TEXT(14)"));
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [LOTE] TEXT(5)"));
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [OBS] TEXT(30)"));
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [VIEJA] DOUBLE"));
        }
        // The text 2.5 has to arrive as the number 2.5, and AB has to survive the widening from 5
        // to 14. Both are read back at the end of the test.
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [L1], [LOTE]) VALUES (#2024-01-05 10:00#, 1, 'A', '2.5', 'AB')"));
    }
    QStringList log;
    // The hook keeps a reference to the local list, so it may be called only while this test runs;
    // TearDown removes it.
    SetGrabaLogHoja([&](const QString& a) { log << a; });
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().buttons, ui::Buttons::OkCancel);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("L1;")));
    for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")}) {
        EXPECT_EQ(columna(t, QStringLiteral("L1")).type, db::adtype::Double) << t.toStdString();
        EXPECT_EQ(columna(t, QStringLiteral("LOTE")).definedSize, 14) << t.toStdString();
        EXPECT_EQ(columna(t, QStringLiteral("VIEJA")).type, db::adtype::Double) << "surplus columns stay";
    }
    // One entry covers the whole change, although two columns were altered in two tables. It also
    // names VIEJA, the column that was left as it was.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("1 ")));
    EXPECT_TRUE(log.first().contains(QStringLiteral("[VIEJA]")));
    db::Conexion c = abre();
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT [L1], [LOTE] FROM Datos"));
    EXPECT_DOUBLE_EQ(NuloACero(rs.value(0)), 2.5);
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("AB"));
}

// A value in Datos that cannot be converted makes the whole check fail, and the column keeps its
// text type. The same value in Audit is only logged, as a later test shows.
TEST_F(EstructuraHoja, ValueThatCannotBecomeANumberIsReportedWithItsColumn)
{
    ui::TestUi ui;
    {
        db::Conexion c = abre();
        for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")})
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [L1] TEXT(14)"));
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [L1]) VALUES (#2024-01-05 10:00#, 1, 'A', 'abc')"));
    }
    ui.answer(ui::Answer::Ok);
    // Only L1 is passed, so the missing Lote and Obs play no part and the message can be about L1
    // alone.
    EXPECT_FALSE(VerifyStructOK(ruta, false, true, cols.mid(0, 1)));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. VerifyStructOK.")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("\n\nL1\n")));
    EXPECT_FALSE(db::isNumericType(columna(QStringLiteral("Datos"), QStringLiteral("L1")).type));
}

// All three columns are missing, so the check has something to ask about. Cancel has to make it
// return false before a column is added, and the lookup then gives its placeholder.
TEST_F(EstructuraHoja, CancelledQuestionChangesNothing)
{
    ui::TestUi ui;
    ui.answer(ui::Answer::Cancel);
    EXPECT_FALSE(VerifyStructOK(ruta, true, true, cols));
    EXPECT_EQ(columna(QStringLiteral("Datos"), QStringLiteral("L1")).name, QStringLiteral("<none>"));
}

// Adds the customer columns before the test body starts, since filas writes L1 and leer reads it.
// The user interface used here ends with the set-up, so a test declares its own and begins with no
// boxes shown.
class Renumeracion : public EstructuraHoja {
protected:
    void SetUp() override
    {
        EstructuraHoja::SetUp();
        ui::TestUi ui;
        ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    }
    // (N, FECHA, L1) in N order.
    QList<std::tuple<int, QString, double>> leer()
    {
        // The rows are copied into a plain list, so no connection is held when the caller goes on
        // to renumber or repair. The order by N matters to callers that compare N with the
        // position in the list.
        db::Conexion c = abre();
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT N, FECHA, [L1] FROM Datos ORDER BY N"));
        QList<std::tuple<int, QString, double>> out;
        for (; !rs.Eof(); rs.MoveNext())
            out << std::make_tuple(int(NuloACero(rs.value(0))), rs.value(1).toString(), NuloACero(rs.value(2)));
        return out;
    }
};

TEST_F(Renumeracion, KeepsEveryRowInDateOrderFromOneAndNStaysAutomatic)
{
    ui::TestUi ui;
    filas(40);
    {
        db::Conexion c = abre();
        // Leaves two gaps in N and 38 rows, so a renumbering that merely kept the old numbers
        // would be noticed.
        c.Execute(QStringLiteral("DELETE FROM Datos WHERE [L1] IN (3, 17)"));
    }
    const auto antes = leer();
    ASSERT_TRUE(RenumeraIndexa(Globales().CadenaDatos, QStringLiteral("Datos")));
    const auto despues = leer();
    ASSERT_EQ(despues.size(), antes.size());
    // Expected order: FECHA, then the old N.
    auto esperado = antes;
    // The sort has to be stable: the list comes in N order, and rows of the same date must keep
    // it. Of the 38 rows, those dated 1 March have L1 = 0, 4, 8 up to 36 and take N 1 to 10; N 11
    // then falls to L1 = 1, the first row of 8 March.
    std::stable_sort(esperado.begin(), esperado.end(),
                     [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
    for (int i = 0; i < despues.size(); ++i) {
        EXPECT_EQ(std::get<0>(despues[i]), i + 1);
        EXPECT_EQ(std::get<1>(despues[i]), std::get<1>(esperado[i]));
        EXPECT_EQ(std::get<2>(despues[i]), std::get<2>(esperado[i]));
    }
    EXPECT_TRUE(columna(QStringLiteral("Datos"), QStringLiteral("N")).autoIncrement);
    db::Conexion c = abre();
    c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (#2025-01-01#, 1, 'X')"));
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT MAX(N) FROM Datos"));
    // The counter must go on from the highest number in use: 38 rows were numbered 1 to 38, so the
    // row inserted without an N gets 39.
    EXPECT_EQ(NuloACero(rs.value(0)), double(antes.size() + 1));
    EXPECT_EQ(TablaExisteSQL(c, QStringLiteral("Datos_Renum")), QStringLiteral("NO"));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Renumeracion, LeftoverTemporaryTableStopsWithoutTouchingAnything)
{
    ui::TestUi ui;
    filas(5);
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("SELECT * INTO [Datos_Renum] FROM Datos"));
        // Removes the rows with L1 = 0 and 1, so Datos holds three rows and the leftover table
        // five. The different counts show afterwards that neither table was replaced by the other.
        c.Execute(QStringLiteral("DELETE FROM Datos WHERE [L1] < 2"));
    }
    const auto antes = leer();
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(RenumeraIndexa(Globales().CadenaDatos, QStringLiteral("Datos")));
    EXPECT_EQ(ui.shown().size(), 1);
    // The function was given a connection string, and its error text must not show the
    // installation's password to the user.
    EXPECT_FALSE(ui.last().text.contains(Globales().ClaveBD));
    EXPECT_EQ(leer(), antes);
    db::Conexion c = abre();
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [Datos_Renum]"));
    EXPECT_EQ(NuloACero(rs.value(0)), 5.0);
}

TEST_F(Renumeracion, NotAutomaticNIsMadeAutomaticAfterTheQuestion)
{
    ui::TestUi ui;
    filas(12);
    {
        // A sheet of an older edition: N a plain number.
        db::Conexion c = abre();
        c.Execute(QStringLiteral("SELECT * INTO [Copia] FROM Datos"));
        c.Execute(QStringLiteral("DROP TABLE Datos"));
        // N becomes a plain LONG here. The INSERT that follows uses SELECT *, which fills columns
        // by position, so this list has to keep the order that the table had when it was copied.
        c.Execute(QStringLiteral("CREATE TABLE Datos (N LONG, FECHA DATETIME, TURNO SHORT, OPERADOR TEXT(20), BITACORA MEMO, "
                                 "FLAGS SHORT, [L1] DOUBLE, [LOTE] TEXT(14), [OBS] TEXT(30))"));
        c.Execute(QStringLiteral("INSERT INTO Datos SELECT * FROM [Copia]"));
        c.Execute(QStringLiteral("DROP TABLE [Copia]"));
    }
    // Makes sure the prepared table really lacks the counter; otherwise the check would have
    // nothing to do and the rest would prove nothing.
    ASSERT_FALSE(columna(QStringLiteral("Datos"), QStringLiteral("N")).autoIncrement);
    const auto antes = leer();
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols));
    EXPECT_TRUE(ui.shown().first().text.startsWith(QStringLiteral("Field N Property ISAUTOINCREMENT = False")));
    EXPECT_TRUE(columna(QStringLiteral("Datos"), QStringLiteral("N")).autoIncrement);
    const auto despues = leer();
    ASSERT_EQ(despues.size(), antes.size());
    for (int i = 0; i < despues.size(); ++i)
        EXPECT_EQ(std::get<0>(despues[i]), i + 1);
}

TEST_F(Renumeracion, RepairKeepsEveryRowAndStopsWhenTheSheetIsInUse)
{
    ui::TestUi ui;
    filas(30);
    {
        db::Conexion c = abre();
        // One row each in Log and Audit, so that the counts at the end show whether the repair
        // carried the other tables over as well as Datos.
        c.Execute(QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (#2024-01-01#, 'U', 'accion')"));
        c.Execute(QStringLiteral("INSERT INTO Audit (N, FECHA, TURNO, OPERADOR) VALUES (9, #2024-01-01#, 1, 'U')"));
    }
    const auto antes = leer();
    {
        // Held open only to occupy the sheet. The block ends before the second RepairHD, which can
        // succeed only once this connection is gone.
        db::Conexion ocupada = abre();
        ui.answer(ui::Answer::Ok);
        RepairHD();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. RepairHD.")));
        EXPECT_TRUE(ui.last().text.contains(ruta));
        EXPECT_EQ(leer().size(), antes.size());
    }
    // Forgets the message of the refused attempt, so that the empty list after the second call
    // speaks for that call alone.
    ui.clearShown();
    RepairHD();
    EXPECT_TRUE(ui.shown().isEmpty());
    const auto despues = leer();
    ASSERT_EQ(despues.size(), antes.size());
    EXPECT_TRUE(columna(QStringLiteral("Datos"), QStringLiteral("N")).autoIncrement);
    // leer sorts by N, so the last row has the highest number. With 30 rows it has to be 30, which
    // also shows that the repair left no gaps at the end.
    EXPECT_EQ(std::get<0>(despues.last()), antes.size());
    db::Conexion c = abre();
    for (const QString& t : {QStringLiteral("Log"), QStringLiteral("Audit")}) {
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + t);
        EXPECT_EQ(NuloACero(rs.value(0)), 1.0) << t.toStdString();
    }
    // No work file is left behind.
    for (const QString& f : QDir(QFileInfo(ruta).absolutePath()).entryList(QDir::Files))
        EXPECT_TRUE(f.startsWith(QStringLiteral("P1."))) << f.toStdString();
}

TEST_F(Renumeracion, RepairOfADamagedSheetKeepsTheRowsItCanRead)
{
    ui::TestUi ui;
    filas(3000);
    {
        // Statements through the layer may not change pragmas; the file is
        // readied for cutting by SQLite itself.
        sqlite3* raw = nullptr;
        // Leaving write-ahead logging makes SQLite move the content of the -wal file into the main
        // file. Without that, cutting the main file in half could miss rows that were still in the
        // journal.
        sqlite3_open(ruta.toUtf8().constData(), &raw);
        sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // With 3000 rows the file spans many pages, so half of it still holds some rows and has lost
    // others. The test therefore asks for a count between the two ends, not for an exact one, and
    // for numbers from 1 without gaps.
    f.resize(f.size() / 2);
    f.close();
    ASSERT_TRUE(RepairHDArchivo(ruta));
    EXPECT_TRUE(ui.shown().isEmpty());
    const auto despues = leer();
    EXPECT_GT(despues.size(), 0);
    EXPECT_LT(despues.size(), 3000);
    for (int i = 0; i < despues.size(); ++i)
        ASSERT_EQ(std::get<0>(despues[i]), i + 1);
}

// Compares statement texts only and needs no server. It runs without the fixture, so it resets the
// global state itself, at the start and again at the end, because it changes the database kind
// there.
TEST(RenumeraServidor, StatementsOfEachKind)
{
    Globales().reset();
    Globales().TipoBD = tipobd::SqlServer;
    // For SQL Server the copy starts as an empty table, made with where 1=0, and is then filled in
    // FECHA,N order. The insert leaves N out of its column list, so the new table numbers the rows
    // in that order.
    PasosRenumera p = PasosRenumeraServidor(tipobd::SqlServer, QStringLiteral("[Datos_F_M_P]"), {QStringLiteral("A")}, true);
    EXPECT_EQ(p.temporal, QStringLiteral("[Datos_F_M_P_Renum]"));
    EXPECT_EQ(p.copia, (QStringList{QStringLiteral("Select * Into [Datos_F_M_P_Renum] From [Datos_F_M_P] where 1=0"),
                                    QStringLiteral("Insert Into [Datos_F_M_P_Renum] Select [Fecha],[Turno],[Operador],[Bitacora],[Flags],[A] From [Datos_F_M_P] Order By FECHA,N")}));
    // The original is dropped only in this second list, after the copy is complete. The new name
    // is given to sp_rename without brackets, because that procedure takes it literally and would
    // make brackets part of the name.
    EXPECT_EQ(p.cambio, (QStringList{QStringLiteral("Drop Table [Datos_F_M_P]"),
                                     QStringLiteral("sp_rename '[Datos_F_M_P_Renum]', 'Datos_F_M_P'"),
                                     QStringLiteral("Alter Table [Datos_F_M_P] ADD CONSTRAINT [N_Datos_F_M_P] PRIMARY KEY (N)"),
                                     QStringLiteral("Create Index [Fecha_N] On [Datos_F_M_P](Fecha,N)")}));
    Globales().TipoBD = tipobd::Sybase;
    // For Sybase the new numbers come from dropping N in the copy and adding it again as an
    // autoincrement column. The table name is passed without brackets this time and appears so in
    // the MODIFY statement, while the temporary name is bracketed.
    p = PasosRenumeraServidor(tipobd::Sybase, QStringLiteral("Datos_F_M_P"), {}, false);
    EXPECT_EQ(p.copia.at(1), QStringLiteral("Alter Table [Datos_F_M_P_Renum] Drop N"));
    EXPECT_EQ(p.copia.at(2), QStringLiteral("Alter Table [Datos_F_M_P_Renum] Add N INT NOT NULL DEFAULT AUTOINCREMENT"));
    EXPECT_TRUE(p.cambio.contains(QStringLiteral("Alter Table Datos_F_M_P MODIFY [N] INT NOT NULL DEFAULT AUTOINCREMENT")));
    Globales().reset();
}

} // namespace

namespace {
// Qt's message handler is a plain function and cannot capture anything, so the list it writes to
// is reached through this pointer. While it is null, messages are dropped.
QStringList* avisos = nullptr;
void capturaAviso(QtMsgType, const QMessageLogContext&, const QString& m)
{
    if (avisos)
        avisos->append(m);
}
// Collects Qt's log messages for as long as the object lives and then puts the earlier handler
// back. The list must outlive it, and only one may exist at a time, since the destructor sets the
// shared pointer to null and not to an earlier list.
struct CapturaLog {
    explicit CapturaLog(QStringList* destino) : antes(qInstallMessageHandler(capturaAviso)) { avisos = destino; }
    ~CapturaLog()
    {
        // The old handler returns before the pointer is cleared, so no message reaches the
        // capturing function once its list has been given up.
        qInstallMessageHandler(antes);
        avisos = nullptr;
    }
    QtMessageHandler antes;
};
} // namespace

TEST_F(EstructuraHoja, AnAuditValueThatCannotConvertIsLoggedAndDoesNotBlockTheSheet)
{
    ui::TestUi ui;
    {
        db::Conexion c = abre();
        for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")})
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [L1] TEXT(14)"));
        // Datos gets a text that converts and Audit one that does not. Datos has to end as Double,
        // while Audit keeps its text type and the value abc, and no box is shown.
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [L1]) VALUES (#2024-01-05 10:00#, 1, 'A', '2.5')"));
        c.Execute(QStringLiteral("INSERT INTO Audit (N, FECHA, TURNO, OPERADOR, [L1]) VALUES (1, #2024-01-04 10:00#, 1, 'A', 'abc')"));
    }
    QStringList log;
    {
        CapturaLog captura(&log);
        EXPECT_TRUE(VerifyStructOK(ruta, false, true, cols.mid(0, 1)));
        // The next opening is not blocked either.
        EXPECT_TRUE(VerifyStructOK(ruta, false, true, cols.mid(0, 1)));
    }
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(columna(QStringLiteral("Datos"), QStringLiteral("L1")).type, db::adtype::Double);
    EXPECT_TRUE(db::isTextType(columna(QStringLiteral("Audit"), QStringLiteral("L1")).type));
    db::Conexion c = abre();
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("SELECT [L1] FROM Audit")).value(0).toString(), QStringLiteral("abc"));
    ASSERT_EQ(log.size(), 1); // the failure is remembered: the next opening neither tries it again nor warns
    EXPECT_TRUE(log[0].contains(QStringLiteral("Audit [L1]"))) << log[0].toStdString();
}

// The main window asks before it changes a sheet. Once the Audit column
// could not take its new type, later openings (in this run and in the next)
// must neither ask about it nor try it again and rewrite the file; a column
// that is really new is asked about alone.
TEST_F(EstructuraHoja, AFailedAuditAlterationIsNeitherAskedNorTriedAgain)
{
    ui::TestUi ui;
    {
        db::Conexion c = abre();
        for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")})
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [L1] TEXT(14)"));
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [L1]) VALUES (#2024-01-05 10:00#, 1, 'A', '2.5')"));
        c.Execute(QStringLiteral("INSERT INTO Audit (N, FECHA, TURNO, OPERADOR, [L1]) VALUES (1, #2024-01-04 10:00#, 1, 'A', 'abc')"));
    }
    // Compares the content itself and not the file time, so that even a rewrite within the
    // resolution of the clock would be seen.
    const auto bytes = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    QStringList log;
    // Stays active to the end of the test, so the log count is a running total: one warning from
    // the first check, and still one after all later ones.
    CapturaLog captura(&log);
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols.mid(0, 1)));
    ASSERT_EQ(ui.shown().size(), 1);
    // One column of the wrong kind, though both tables hold it.
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("L1;\n"))) << ui.last().text.toStdString();
    EXPECT_FALSE(ui.last().text.contains(QStringLiteral("L1;L1;"))) << ui.last().text.toStdString();
    ASSERT_EQ(log.size(), 1);

    struct Apertura {
        const char* cuando;
        bool nuevaEjecucion; // the run's memory gone: only the file remembers
    };
    // The first round still has the failed alteration in the global state. The second clears it,
    // so only what was stored with the sheet can keep the check from trying again. No answer is
    // queued for either, and the number of boxes has to stay at 1.
    for (const Apertura& a : {Apertura{"same run", false}, Apertura{"next run", true}}) {
        SCOPED_TRACE(a.cuando);
        if (a.nuevaEjecucion)
            Globales().AlteracionesFallidas.clear();
        const QByteArray antes = bytes();
        EXPECT_TRUE(VerifyStructOK(ruta, true, true, cols.mid(0, 1)));
        EXPECT_EQ(ui.shown().size(), 1) << "no question";
        EXPECT_EQ(log.size(), 1) << "not tried again";
        EXPECT_EQ(bytes(), antes) << "the file is not rewritten";
    }

    // A new column is something to change: asked about alone, and the
    // remembered alteration still not tried.
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(VerifyStructOK(ruta, true, true, cols.mid(0, 2)));
    ASSERT_EQ(ui.shown().size(), 2);
    // The whole text is compared, not a part of it, which proves that L1 is not mentioned. The
    // count is 1 because only Lote is new, although it is added to both tables.
    EXPECT_EQ(ui.last().text, ruta + QStringLiteral("\n\n") + LangText(50, 0) + QStringLiteral("  1  ") + LangText(54, 0)
                                  + QStringLiteral("\n\n") + LangText(52, 0));
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(columna(QStringLiteral("Audit"), QStringLiteral("LOTE")).definedSize, 14);
    EXPECT_TRUE(db::isTextType(columna(QStringLiteral("Audit"), QStringLiteral("L1")).type));
    EXPECT_EQ(columna(QStringLiteral("Datos"), QStringLiteral("L1")).type, db::adtype::Double);
}

// The check that turns a column into a number, killed at any moment: every
// row keeps its value (as the text or as the number), the file is sound,
// nothing is left beside it, and the next opening finishes the change.
TEST_F(EstructuraHoja, AStructureChangeKilledAtAnyMomentLeavesEveryRowAndTheNextOpeningFinishesIt)
{
    {
        db::Conexion c = abre();
        for (const QString& t : {QStringLiteral("Datos"), QStringLiteral("Audit")})
            c.Execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD [L1] TEXT(14)"));
        // One transaction for all 3000 rows, which saves a commit for each of them. The values are
        // texts of i * 0.5, so i = 3 gives 1.5, and the times are one minute apart, so no two rows
        // share a date.
        c.BeginTrans();
        for (int i = 0; i < 3000; ++i)
            c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [L1]) VALUES (?, 1, 'A', ?)"),
                      {QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * i), vb::CStr(i * 0.5)});
        c.CommitTrans();
        c.Execute(QStringLiteral("INSERT INTO Audit SELECT * FROM Datos"));
        // Row 7 of Audit gets a text that is no number. Each run therefore also passes through the
        // failed conversion: Datos changes its type, and Audit is expected to keep its text.
        c.Execute(QStringLiteral("UPDATE Audit SET [L1] = 'abc' WHERE N = 7"));
    }
    // Values compared as numbers: the text "1.5" and the number 1.5 are
    // the same reading.
    const auto huella = [&] {
        // Covers N, date and value of both tables in N order, with separators so that neighbouring
        // fields cannot run together. The text abc goes in as it stands, because turning it into a
        // number would hide its loss.
        db::Conexion c = abre();
        QCryptographicHash sha(QCryptographicHash::Sha1);
        for (const char* q : {"SELECT N, FECHA, [L1] FROM Datos ORDER BY N", "SELECT N, FECHA, [L1] FROM Audit ORDER BY N"}) {
            db::Recordset rs = c.OpenRecordset(QString::fromLatin1(q));
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString v = rs.value(2).toString();
                sha.addData((rs.value(0).toString() + u'|' + rs.value(1).toString() + u'|'
                             + (v == QLatin1String("abc") ? v : vb::CStr(vb::Val(v))) + u'\n')
                                .toUtf8());
            }
        }
        return QString::fromLatin1(sha.result().toHex());
    };
    const QString antes = huella();
    // Read after the fingerprint has closed its connection. Each round starts again from these
    // bytes, so the rounds do not build on one another.
    const QByteArray original = vt::test::readAll(ruta);
    const auto comprueba = [&] {
        Globales().AlteracionesFallidas.clear(); // each run starts afresh
        ui::TestUi ui;
        VerifyStructOK(ruta, false, true, cols.mid(0, 1));
    };
    // The limit of 600,000,000 microseconds is ten minutes, meant to let the check finish. The
    // result is then the time it took, and it becomes the upper bound for the random moments
    // below.
    const qint64 entera = vt::test::RunKilledAfter(comprueba, 600'000'000);
    ASSERT_GT(entera, 0);
    ASSERT_EQ(columna(QStringLiteral("Datos"), QStringLiteral("L1")).type, db::adtype::Double);
    EXPECT_EQ(huella(), antes);
    const QString carpeta = QFileInfo(ruta).absolutePath();
    std::mt19937 azar(std::random_device{}());
    int muertas = 0;
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        // Removed before the old bytes are written back. SQLite would otherwise apply a -wal file
        // left by the previous round to a main file that it does not belong to.
        for (const QString& lado : {ruta + QStringLiteral("-wal"), ruta + QStringLiteral("-shm"), carpeta + QStringLiteral("/P1.LDB")})
            QFile::remove(lado);
        vt::test::writeAll(ruta, original);
        const qint64 en = std::uniform_int_distribution<qint64>(0, entera)(azar);
        SCOPED_TRACE("killed after " + std::to_string(en) + " us of " + std::to_string(entera));
        // A result of zero or more means that the run finished before its moment came. Such a
        // round shows nothing about being stopped and is not counted.
        if (vt::test::RunKilledAfter(comprueba, en) >= 0)
            continue;
        ++muertas;
        // Comes before the raw opening below, so the database layer has already recovered the
        // sheet from its journal when SQLite inspects it read-only.
        EXPECT_EQ(huella(), antes);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(ruta.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(raw);
        // Beside the sheet: its journal and a killed holder's lock entry at
        // most; what the compaction was writing stays in the hidden work
        // folder until the next one.
        QStringList otros = QDir(carpeta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const char* f : {"P1.mdb", "P1.mdb-wal", "P1.mdb-shm", "P1.mdb-journal", "P1.LDB"})
            otros.removeAll(QString::fromLatin1(f));
        EXPECT_TRUE(otros.isEmpty()) << otros.join(u' ').toStdString();
        // The next opening, in a new run, finishes what was stopped.
        Globales().AlteracionesFallidas.clear();
        ui::TestUi ui;
        EXPECT_TRUE(VerifyStructOK(ruta, false, true, cols.mid(0, 1)));
        EXPECT_EQ(columna(QStringLiteral("Datos"), QStringLiteral("L1")).type, db::adtype::Double);
        EXPECT_EQ(huella(), antes);
    }
    std::printf("structure change killed %d times in 20, whole check %lld us\n", muertas, static_cast<long long>(entera));
    // Without at least one stopped run, the checks inside the loop would never have been reached
    // and the test would pass without proving anything.
    EXPECT_GT(muertas, 0);
    ui::TestUi ui;
    ContraPone(ruta);
    QFile::remove(carpeta + QStringLiteral("/P1.LDB"));
    // This listing includes hidden entries, unlike the one in the loop, so the work folder of a
    // stopped run has to be gone by now. The lock file was removed by hand just before and does
    // not count.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"P1.mdb"});
    EXPECT_EQ(huella(), antes);
}

TEST_F(EstructuraHoja, RepairKeepsCustomerTablesAndColumnClauses)
{
    ui::TestUi ui;
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    filas(3);
    {
        db::Conexion c = abre();
        // A table that the model does not know, with one column that forbids nulls and one that
        // allows them. The repair has to carry over the table, its rows (12 + 7 = 19) and that
        // difference.
        c.Execute(QStringLiteral("CREATE TABLE TERDIN (ORDEN TEXT(20) NOT NULL, PIEZAS LONG)"));
        c.Execute(QStringLiteral("INSERT INTO TERDIN (ORDEN, PIEZAS) VALUES ('OF-1', 12)"));
        c.Execute(QStringLiteral("INSERT INTO TERDIN (ORDEN, PIEZAS) VALUES ('OF-2', 7)"));
    }
    QList<db::CatalogColumn> antes;
    {
        db::Conexion c = abre();
        antes = db::Catalogo(c).Columns(QStringLiteral("Datos"));
    }
    ASSERT_TRUE(RepairHDArchivo(ruta));
    EXPECT_TRUE(ui.shown().isEmpty());
    db::Conexion c = abre();
    EXPECT_EQ(NuloACero(c.OpenRecordset(QStringLiteral("SELECT SUM(PIEZAS) FROM TERDIN")).value(0)), 19.0);
    EXPECT_FALSE(columna(QStringLiteral("TERDIN"), QStringLiteral("ORDEN")).nullable);
    EXPECT_TRUE(columna(QStringLiteral("TERDIN"), QStringLiteral("PIEZAS")).nullable);
    const QList<db::CatalogColumn> despues = db::Catalogo(c).Columns(QStringLiteral("Datos"));
    ASSERT_EQ(despues.size(), antes.size());
    // Compared position by position, so the repair has to keep the order of the columns and not
    // just the set of them.
    for (qsizetype i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(despues[i].name, antes[i].name);
        EXPECT_EQ(despues[i].nullable, antes[i].nullable) << antes[i].name.toStdString();
        EXPECT_EQ(despues[i].type, antes[i].type) << antes[i].name.toStdString();
    }
    EXPECT_EQ(NuloACero(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos")).value(0)), 3.0);
}

// A server user who may read the sheet but not write it: the write test
// must say so, so that the check lets the sheet pass unchanged. The real
// ODBC driver manager with the SQLite driver, the file opened read-only.
TEST_F(EstructuraHoja, TheWriteTestFailsForAUserWhoCannotWrite)
{
    const QString srv = dir.filePath("servidor.db");
    const QString driver = QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=");
    db::Conexion c;
    c.Open(driver + srv + QStringLiteral(";"));
    c.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA TEXT, TURNO INTEGER, "
                             "OPERADOR TEXT, BITACORA TEXT, FLAGS INTEGER)"));
    c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS) VALUES ('2024-01-05 10:00:00', 3, 'A', 0)"));
    // Asked once for the row with N = 1 and once with a null value in place of a number. Both must
    // say yes and leave no transaction open on the caller's connection.
    EXPECT_TRUE(HojaEscribible(c, QStringLiteral("Datos"), 1));
    EXPECT_TRUE(HojaEscribible(c, QStringLiteral("Datos"), QVariant()));
    EXPECT_FALSE(c.inTransaction());
    c.Close();

    db::Conexion lectura;
    // The mode=ro in the file address makes SQLite itself refuse the write, while the file's
    // permissions stay as they are. Reading still works, and TURNO is still the 3 it was inserted
    // with, so the earlier trials left no value behind.
    lectura.Open(driver + QStringLiteral("file:") + srv + QStringLiteral("?mode=ro;"));
    EXPECT_FALSE(HojaEscribible(lectura, QStringLiteral("Datos"), 1));
    EXPECT_FALSE(lectura.inTransaction());
    EXPECT_EQ(lectura.OpenRecordset(QStringLiteral("SELECT TURNO FROM Datos")).value(0).toInt(), 3);
    // Another fault is not taken for a missing right.
    EXPECT_THROW(HojaEscribible(lectura, QStringLiteral("NoHay"), 1), db::DbException);
    lectura.Close();

    // Nor is another user writing the sheet at this moment.
    db::Conexion otro;
    otro.Open(driver + srv + QStringLiteral(";"));
    otro.BeginTrans();
    otro.Execute(QStringLiteral("UPDATE Datos SET TURNO = 4"));
    db::Conexion ocupada;
    // The short Timeout, in milliseconds, makes the driver give up soon on the lock that otro
    // holds with its open update. A busy sheet has to count as writable, because the lock says
    // nothing about the user's rights.
    ocupada.Open(driver + srv + QStringLiteral(";Timeout=100;"));
    EXPECT_TRUE(HojaEscribible(ocupada, QStringLiteral("Datos"), 1));
    EXPECT_FALSE(ocupada.inTransaction());
    // Ends the lock before the trigger is created, so the next answer depends on the trigger
    // alone.
    otro.RollbackTrans();

    // A server that refuses with its own words for a read-only database.
    otro.Execute(QStringLiteral("CREATE TRIGGER SoloLectura BEFORE UPDATE ON Datos BEGIN "
                                "SELECT RAISE(ABORT, 'Failed to update database because the database is read-only'); END"));
    // RAISE(ABORT) reports the trigger's text and not SQLite's own read-only error, so the refusal
    // can be recognised only by its words. The trigger fires for an updated row, so the write test
    // has to run a real UPDATE on row 1.
    EXPECT_FALSE(HojaEscribible(ocupada, QStringLiteral("Datos"), 1));
    EXPECT_FALSE(ocupada.inTransaction());
}

// The repair copies every table into a work file beside the sheet, naming
// the file and the installation's password in the statement: both reach
// it whole, whatever characters they hold.
TEST_F(EstructuraHoja, RepairTakesPasswordsAndFoldersWithQuotesBracketsAndSemicolons)
{
    ui::TestUi ui;
    EstadoGlobal& g = Globales();
    g.ClaveBD = QStringLiteral("a]b;c'd{e}");
    // The set-up made both models with its own password. They have to be made anew under the new
    // one before the sheet is copied from them.
    ASSERT_TRUE(QFile::remove(g.RutaApp + QStringLiteral("MDBBASICA.MDB")));
    ASSERT_TRUE(QFile::remove(g.RutaApp + QStringLiteral("MDBVACIA.MDB")));
    ASSERT_TRUE(CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB"), g.ClaveBD).isEmpty());
    ASSERT_TRUE(CreaMDBVacia(g.RutaApp + QStringLiteral("MDBVACIA.MDB"), g.ClaveBD).isEmpty());
    QDir().mkpath(g.CarpetaHojas + QStringLiteral("FRM1/O'Brien"));
    // The apostrophe in the folder name would end a quoted SQL text early if the path went into
    // the statement as it is. Folder, ruta and connection string are moved together, because
    // RepairHD works from the global state and the helpers from ruta.
    g.BaseHoja = QStringLiteral("FRM1/O'Brien/P1.mdb");
    ruta = g.CarpetaHojas + g.BaseHoja;
    ASSERT_TRUE(QFile::copy(g.RutaApp + QStringLiteral("MDBBASICA.MDB"), ruta));
    g.CadenaDatos = ConnStr(ruta);
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    filas(20);
    RepairHD();
    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? std::string() : ui.last().text.toStdString());
    db::Conexion c = abre();
    EXPECT_EQ(NuloACero(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos")).value(0)), 20.0);
    for (const QString& f : QDir(QFileInfo(ruta).absolutePath()).entryList(QDir::Files))
        EXPECT_TRUE(f.startsWith(QStringLiteral("P1."))) << f.toStdString();
}

namespace {
// What a table is made of, as SQLite keeps it: per column its type, NOT
// NULL, default, collation and counter; per index its columns with their
// order and collation. Text, so that a difference reads in the failure.
QStringList esquemaDe(const QString& path)
{
    // Reads through SQLite directly, so the layer's own reading of the catalogue cannot hide a
    // difference. Its own bookkeeping tables and SQLite's are left out. A query that cannot be
    // prepared gives no rows, and a null field gives an empty text.
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto filas = [&](const QString& sql) {
        QList<QStringList> r;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList f;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    f << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                r << f;
            }
        sqlite3_finalize(st);
        return r;
    };
    for (const QStringList& t : filas("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                      "AND name <> '__jet_meta' ORDER BY name")) {
        const QString tabla = t[0];
        for (const QStringList& c : filas("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + tabla + "')")) {
            const char* tipo = nullptr;
            const char* coll = nullptr;
            int nn = 0, pk = 0, ai = 0;
            sqlite3_table_column_metadata(db, "main", tabla.toUtf8().constData(), c[0].toUtf8().constData(), &tipo, &coll, &nn,
                                          &pk, &ai);
            out << tabla + u'.' + c.join(u'|') + u'|' + QString::fromUtf8(coll ? coll : "") + (ai ? "|counter" : "");
        }
        // Origin c limits the list to indexes made by CREATE INDEX and leaves out those that
        // SQLite creates for a key or a unique constraint. The filter key = 1 below drops the row
        // identifier that SQLite appends to an index, and a descending column reads 1 after its
        // name.
        for (const QStringList& i : filas("SELECT name, \"unique\" FROM pragma_index_list('" + tabla + "') WHERE origin = 'c'")) {
            QStringList partes;
            for (const QStringList& k : filas("SELECT name, \"desc\", coll FROM pragma_index_xinfo('" + i[0] + "') WHERE key = 1"))
                partes << k.join(u' ');
            out << tabla + QStringLiteral(" index ") + i[0] + u'|' + i[1] + u'|' + partes.join(u',');
        }
    }
    sqlite3_close(db);
    // Sorted so that indexes created in another order do not count as a difference. The order of
    // the columns is lost by this as well; the test of the customer tables compares that.
    out.sort();
    return out;
}
} // namespace

// The repair makes every table anew: what a table declares besides its
// columns' types (defaults, the text comparison, a counter, an index's
// order) must come through, since the sheet's code and a plant's own
// tools rely on it.
TEST_F(EstructuraHoja, RepairKeepsDefaultsTextComparisonCountersAndIndexOrder)
{
    ui::TestUi ui;
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    filas(3);
    {
        db::Conexion c = abre();
        c.Execute(QStringLiteral("CREATE TABLE TERDIN (ID COUNTER, COD TEXT(10) NOT NULL, CANT LONG DEFAULT 5, "
                                 "EST TEXT(1) DEFAULT 'P')"));
        c.Execute(QStringLiteral("CREATE INDEX IX_COD ON TERDIN (COD DESC, CANT)"));
        c.Execute(QStringLiteral("INSERT INTO TERDIN (COD) VALUES ('A1')"));
        c.Execute(QStringLiteral("INSERT INTO Audit (N, FECHA, TURNO, OPERADOR) VALUES (1, #2024-01-01#, 1, 'Op')"));
    }
    // The same questions before and after: a default, JET's comparison of
    // texts (any case, trailing blanks), the counter of a new row.
    const auto consultas = [&] {
        // The new row is inserted inside a transaction that is rolled back, so asking leaves no
        // row behind and the second round, after the repair, meets the same data.
        db::Conexion c = abre();
        c.BeginTrans();
        c.Execute(QStringLiteral("INSERT INTO TERDIN (COD) VALUES ('B2')"));
        QStringList r;
        for (const char* q : {"SELECT COUNT(*) FROM TERDIN WHERE COD = 'a1  '",
                              "SELECT COUNT(*) FROM Audit WHERE OPERADOR = 'OP '",
                              "SELECT CANT & '/' & EST FROM TERDIN WHERE COD = 'B2'",
                              "SELECT COUNT(*) FROM TERDIN WHERE ID IS NULL",
                              "SELECT COUNT(*) FROM Datos WHERE OPERADOR = 'op'"})
            r << c.OpenRecordset(QString::fromLatin1(q)).value(0).toString();
        c.RollbackTrans();
        return r;
    };
    const QStringList antes = esquemaDe(ruta);
    const QStringList respuestas = consultas();
    // In order: a1 with trailing blanks finds A1, OP with a blank finds Op, row B2 takes its
    // defaults 5 and P, no ID is null, and op finds the three rows that filas wrote with OP.
    EXPECT_EQ(respuestas.join(u' ').toStdString(), "1 1 5/P 0 3");
    ASSERT_TRUE(RepairHDArchivo(ruta));
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(esquemaDe(ruta).join(u'\n').toStdString(), antes.join(u'\n').toStdString());
    EXPECT_EQ(consultas().join(u' ').toStdString(), respuestas.join(u' ').toStdString());
}

// A repair killed at any moment leaves the sheet whole where it was: every
// row with its values (the numbers N may be the new ones), the file sound
// and opening with the password, nothing else beside it; what the stopped
// run left in its work folder goes with the next repair.
TEST_F(EstructuraHoja, ARepairKilledAtAnyMomentLeavesTheSheetWhole)
{
    ASSERT_TRUE(VerifyStructOK(ruta, false, true, cols));
    const int n = 4000;
    filas(n);
    const auto huella = [&] {
        db::Conexion c = abre();
        // Begins with row count, distinct N, lowest and highest N, which is 4000/4000/1/4000 for
        // the sheet as filled. The hash after it leaves N out and sorts by date and L1, because a
        // finished repair may have given the rows other numbers; L1 is needed to order the 1000
        // rows of each date.
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT N), MIN(N), MAX(N) FROM Datos"));
        QString h = rs.value(0).toString() + u'/' + rs.value(1).toString() + u'/' + rs.value(2).toString() + u'/' + rs.value(3).toString();
        rs = c.OpenRecordset(QStringLiteral("SELECT FECHA, [L1] FROM Datos ORDER BY FECHA, [L1]"));
        QCryptographicHash sha(QCryptographicHash::Sha1);
        for (; !rs.Eof(); rs.MoveNext())
            sha.addData((rs.value(0).toString() + u'|' + rs.value(1).toString() + u'\n').toUtf8());
        return h + u' ' + QString::fromLatin1(sha.result().toHex());
    };
    const QString antes = huella();
    const QByteArray original = vt::test::readAll(ruta);
    // The result is not looked at, since a stopped run returns none. What counts is the state of
    // the files afterwards.
    const auto repara = [&] {
        ui::TestUi ui;
        RepairHDArchivo(ruta);
    };
    // Run once to the end to measure the time, and to check that a complete repair keeps the
    // fingerprint before any is stopped.
    const qint64 entera = vt::test::RunKilledAfter(repara, 600'000'000);
    ASSERT_GT(entera, 0);
    std::printf("whole repair: %lld us\n", static_cast<long long>(entera));
    EXPECT_EQ(huella(), antes);
    const QString carpeta = QFileInfo(ruta).absolutePath();
    std::mt19937 azar(std::random_device{}());
    int muertas = 0;
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        for (const QString& lado : {ruta + QStringLiteral("-wal"), ruta + QStringLiteral("-shm"), carpeta + QStringLiteral("/P1.LDB")})
            QFile::remove(lado);
        vt::test::writeAll(ruta, original);
        // A new random moment for each round, from the very start to the full measured time, so
        // that different runs stop different steps. The trace line prints the moment for a round
        // that fails.
        const qint64 en = std::uniform_int_distribution<qint64>(0, entera)(azar);
        SCOPED_TRACE("killed after " + std::to_string(en) + " us of " + std::to_string(entera));
        if (vt::test::RunKilledAfter(repara, en) >= 0)
            continue;
        ++muertas;
        // Opened first through the layer, which folds in what SQLite's own
        // journal holds, as the next opening of the sheet would.
        EXPECT_EQ(huella(), antes);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(ruta.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(raw);
        // Hidden entries are not listed here, so a work folder left by the stopped run is accepted
        // at this point.
        QStringList otros = QDir(carpeta).entryList(QDir::Files);
        // The sheet, SQLite's own journal of it and a killed holder's lock
        // entry, which counts no more.
        for (const char* f : {"P1.mdb", "P1.mdb-wal", "P1.mdb-shm", "P1.LDB"})
            otros.removeAll(QString::fromLatin1(f));
        EXPECT_TRUE(otros.isEmpty()) << otros.join(u' ').toStdString();
    }
    std::printf("repair killed %d times\n", muertas);
    EXPECT_GT(muertas, 0);
    ui::TestUi ui;
    // One more repair that is allowed to finish. After it even the hidden entries are listed, and
    // P1.mdb has to be the only one, with the rows unchanged.
    ASSERT_TRUE(RepairHDArchivo(ruta));
    EXPECT_EQ(huella(), antes);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"P1.mdb"});
}
