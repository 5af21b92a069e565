// Connection strings, per-kind SQL text and opening with recovery, on real
// SQLite files and the real ODBC driver manager.

#include "core/kinds/ConexionBD.h"
#include "core/selection/Filtros.h"
#include "core/selection/LecturaFilas.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vt;

namespace {

// Puts the shared state back to its start on both sides of a test, also when an ASSERT returns
// early. Tests declare it ahead of their folders and connections, so it is destroyed after them.
// The destructor also drops the end-of-program callback, which may hold references to the test's
// local variables.
struct Fresh {
    Fresh() { Globales().reset(); }
    ~Fresh()
    {
        Globales().reset();
        SetFinPrograma({});
    }
};

// Fills the globals that ConnStr reads besides the database name. The password is a fixed,
// recognisable text so that a test can search the shown messages for it.
void servidor(const QString& tipo, const QString& usuario)
{
    auto& g = Globales();
    g.TipoBD = tipo;
    g.ServidorBD = QStringLiteral("PLANTA01");
    g.UsuarioBD = usuario;
    g.ClaveBD = QStringLiteral("s3creta");
}

// Runs a script straight through SQLite, around the database layer under test. Several statements
// may stand in one text, since sqlite3_exec runs them in turn.
void sqlite(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    // msg stays null when the script succeeds, and sqlite3_free accepts null.
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Reads one integer past the database layer. The result stays -1 when the file cannot be opened,
// the statement does not compile or no row comes back; callers that look up page numbers test for
// that before they write into the file.
qint64 sqliteInt(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    // The statement must be finalized before the close, or sqlite3_close refuses with the
    // connection still in use. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// A JET file with a password and `rows` rows in Datos.
void jetFile(const QString& path, const QString& clave, int rows)
{
    // N runs from 1 without gaps, which lets the recovery tests find lost or doubled rows by
    // number. The 90-character text makes the rows wide enough to spread over many pages.
    db::Conexion::CreateJetDatabase(path, clave);
    db::Conexion c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
           + QStringLiteral(";Jet OLEDB:Database Password=") + clave + u';');
    c.Execute(QStringLiteral("CREATE TABLE Datos (N LONG, T TEXT(100))"));
    // One transaction around the loop saves a commit per row, which matters at 1500 rows.
    c.BeginTrans();
    for (int i = 1; i <= rows; ++i)
        c.Execute(QStringLiteral("INSERT INTO Datos (N, T) VALUES (?, ?)"),
                  {QVariant(i), QVariant(QString(90, QChar(u'a' + i % 26)))});
    c.CommitTrans();
    c.Close();
}

// Looks at the prefilled answer as well as the message, since a password could show in either.
bool anyShows(const ui::ScriptedUi& u, const QString& what)
{
    for (const ui::Shown& s : u.shown())
        if (s.text.contains(what) || s.defaultText.contains(what))
            return true;
    return false;
}

} // namespace

// The table covers a named user, a blank one and an empty one. A user made only of blanks counts
// as none and selects integrated security, and a kind the function does not know gives an empty
// string.
TEST(ConexionBD, ConnStrOfEveryKind)
{
    Fresh f;
    struct Case {
        QString tipo, usuario, nombre, expected;
    };
    // The place of the database name depends on the kind: JET takes it as the file path and
    // ignores the user, Sybase puts it in DBN, and Informix joins it to the server as
    // Veltrano@PLANTA01.
    const QList<Case> cases = {
        {tipobd::Jet, {}, "/srv/vt/Veltrano.MDB",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/vt/Veltrano.MDB;Jet OLEDB:Database Password=s3creta;"},
        {tipobd::SqlServer, "vt", "Veltrano",
         "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=PLANTA01;User ID=vt;Password=s3creta;Initial Catalog=Veltrano;"},
        {tipobd::SqlServer, "   ", "Veltrano",
         "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=PLANTA01;Integrated Security=SSPI;Initial Catalog=Veltrano;"},
        {tipobd::MsOleDbSql, "vt", "Veltrano",
         "Provider=MSOLEDBSQL;Persist Security Info=False;Data Source=PLANTA01;User ID=vt;Password=s3creta;Initial Catalog=Veltrano;"},
        {tipobd::MsOleDbSql, "", "Veltrano",
         "Provider=MSOLEDBSQL;Persist Security Info=False;Data Source=PLANTA01;Integrated Security=SSPI;Initial Catalog=Veltrano;"},
        {tipobd::Sybase, "vt", "Veltrano",
         "Provider=ASAProv.90;ENG=PLANTA01;User ID=vt;Password=s3creta;DBN=Veltrano;Links=TCPIP(Host=PLANTA01);"},
        {tipobd::Informix, "vt", "Veltrano",
         "Provider=Ifxoledbc.2;Data Source=Veltrano@PLANTA01;User ID=vt;Password=s3creta;"},
        {"[ORACLE]", "vt", "Veltrano", ""},
    };
    for (const Case& c : cases) {
        // ConnStr has only the name as argument, so kind, server, user and password must be in the
        // globals first.
        servidor(c.tipo, c.usuario);
        EXPECT_EQ(ConnStr(c.nombre), c.expected) << c.tipo.toStdString() << " [" << c.usuario.toStdString() << "]";
    }
    // The dialog's test string puts the catalog before the log-on part.
    Globales().ClaveBD = QStringLiteral("pw");
    // The last case left the global user at "vt", yet the string uses integrated security: the
    // user comes from the argument, while the password still comes from the globals.
    EXPECT_EQ(ConnStrServidor(tipobd::SqlServer, "SRV", "Veltrano", ""),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=SRV;Initial Catalog=Veltrano;Integrated Security=SSPI;");
    EXPECT_EQ(ConnStrServidor(tipobd::MsOleDbSql, "SRV", "Veltrano", "vt"),
              "Provider=MSOLEDBSQL;Persist Security Info=False;Data Source=SRV;Initial Catalog=Veltrano;User ID=vt;Password=pw;");
    EXPECT_EQ(ConnStrServidor(tipobd::Informix, "SRV", "Veltrano", "vt"),
              "Provider=Ifxoledbc.2;Data Source=Veltrano@SRV;User ID=vt;Password=pw;");
}

// Runs the same calls for each kind and compares the text they give. An unknown kind must give
// empty strings throughout, not the syntax of some default kind.
TEST(ConexionBD, IdentifiersColumnTypesAndDatesPerKind)
{
    Fresh f;
    struct Case {
        QString tipo, campo, tabla, texto9, texto20, numero;
        QString fecha, fechaHora, find;
    };
    // The date and the time are kept apart because FechaSQL takes them as two arguments.
    // FechaFindSQL gets the date and then a full date with time.
    const double dia = vb::DateSerial(2024, 3, 7);
    const double hora = vb::TimeSerial(14, 5, 0);
    const QList<Case> cases = {
        {tipobd::Jet, "[MiTabla]", "[MiTabla]", "TEXT(14)", "TEXT(30)", "DOUBLE", "#2024-03-07#", "#2024-03-07 14:05:00#",
         "#2024-03-07 00:00:00#"},
        {tipobd::SqlServer, "[MiTabla]", "[MiTabla]", "NVARCHAR(14)", "NVARCHAR(30)", "FLOAT", "'20240307'",
         "'20240307 14:05:00'", "'2024-03-07 00:00:00'"},
        {tipobd::MsOleDbSql, "[MiTabla]", "[MiTabla]", "NVARCHAR(14)", "NVARCHAR(30)", "FLOAT", "'20240307'",
         "'20240307 14:05:00'", "'2024-03-07 00:00:00'"},
        {tipobd::Sybase, "[MiTabla]", "[MiTabla]", "VARCHAR(14)", "VARCHAR(30)", "DOUBLE", "'2024-03-07'",
         "'2024-03-07 14:05:00'", "'2024-03-07 00:00:00'"},
        {tipobd::Informix, "\"mitabla\"", "\"mitabla\"", "NVARCHAR(14)", "NVARCHAR(30)", "FLOAT", "'2024-03-07'",
         "'2024-03-07 14:05:00'", "'2024-03-07 00:00:00'"},
        {"[OTRO]", "", "", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // The identifier and column type helpers take the kind from the globals; the date helpers
        // get it as an argument.
        Globales().TipoBD = c.tipo;
        SCOPED_TRACE(c.tipo.toStdString());
        EXPECT_EQ(CampoSQL("MiTabla"), c.campo);
        EXPECT_EQ(TablaSQL("MiTabla"), c.tabla);
        // Text widths are raised to fixed sizes: 9 and 14 both give a column of 14, and 20 gives
        // 30. For "V" and "A" the width plays no part and the column is numeric.
        EXPECT_EQ(TipoCampo("T", 9), c.texto9);
        EXPECT_EQ(TipoCampo("T", 14), c.texto9);
        EXPECT_EQ(TipoCampo("T", 20), c.texto20);
        EXPECT_EQ(TipoCampo("V", 14), c.numero);
        EXPECT_EQ(TipoCampo("A", 9), c.numero);
        EXPECT_EQ(FechaSQL(c.tipo, dia), c.fecha);
        EXPECT_EQ(FechaSQL(c.tipo, dia, hora), c.fechaHora);
        // The search form writes the time even at midnight, so a bare date gives 00:00:00 where
        // FechaSQL would leave the time out.
        EXPECT_EQ(FechaFindSQL(c.tipo, dia, dia), c.find);
    }
    // On SQL Server the two uses differ: statements take the date without dashes, which the server
    // reads the same whatever its date order setting, and searches take it with dashes.
    EXPECT_EQ(FormatoFechaSQL(tipobd::SqlServer, "SELECT"), "yyyymmdd");
    EXPECT_EQ(FormatoFechaSQL(tipobd::SqlServer, "FIND"), "yyyy-mm-dd");
    EXPECT_EQ(FormatoFechaSQL(tipobd::Jet, "SELECT"), "yyyy-mm-dd");
    // A time late in the day keeps 24-hour hours.
    EXPECT_EQ(FechaFindSQL(tipobd::Jet, dia, dia + vb::TimeSerial(23, 59, 58)), "#2024-03-07 23:59:58#");
}

TEST(ConexionBD, SmallTextAndValueHelpers)
{
    // One bracket is taken off each end, and each end is handled on its own, so a half-bracketed
    // name also comes out clean. Doubled brackets lose only the outer pair.
    EXPECT_EQ(TablaSQLReverse("[Datos]"), "Datos");
    EXPECT_EQ(TablaSQLReverse("[Datos"), "Datos");
    EXPECT_EQ(TablaSQLReverse("Datos]"), "Datos");
    EXPECT_EQ(TablaSQLReverse("[[Datos]]"), "[Datos]");
    // The quote inside the name is doubled; a single one would end the SQL literal after the O.
    EXPECT_EQ(SysObjectsSQL("O'Brien"), "SELECT * FROM sysobjects WHERE name = 'O''Brien'");
    EXPECT_EQ(ReemplazaCaracter("a\\b\\c", "\\", "/"), "a/b/c");
    EXPECT_EQ(ReemplazaCaracter("1,5;2,5", ",", "."), "1.5;2.5");
    // Null becomes 0, and a number held as text is converted with a decimal point.
    EXPECT_EQ(NuloACero(QVariant()), 0.0);
    EXPECT_EQ(NuloACero(QVariant(2.5)), 2.5);
    EXPECT_EQ(NuloACero(QVariant(QStringLiteral("3.25"))), 3.25);
    // Here null becomes an empty text, while other values keep their type: 7 stays an integer.
    EXPECT_EQ(NuloAVacio(QVariant()), QVariant(QString()));
    EXPECT_EQ(NuloAVacio(QVariant(7)), QVariant(7));
}

// The data database's name is normally the catalog's name with DATA added. For one company name
// the rule changes: the sixth character becomes 1, so PLANT2X gives PLANT1X.
TEST(ConexionBD, DataDatabaseNameAndTheSolvanteRule)
{
    Fresh f;
    int ended = 0;
    // The callback takes the place of ending the program, so the test can count the calls and
    // carry on.
    SetFinPrograma([&] { ++ended; });
    EXPECT_EQ(SQLFileDat("Veltrano"), "VeltranoDATA");
    Globales().NombreEmpresa = QStringLiteral("Grupo Solvante S.A.");
    EXPECT_EQ(SQLFileDat("PLANT2X"), "PLANT1X");
    EXPECT_EQ(ended, 0);
    ui::TestUi u;
    // The answer is queued before the call, because the message box appears inside it.
    u.answer(ui::Answer::Ok);
    // The sixth character is already 1, so the rule would give the catalog's own name back. The
    // call must refuse with an empty name, one critical message and one request to end the
    // program.
    EXPECT_EQ(SQLFileDat("PLANT1X"), "");
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_EQ(u.last().text, "El sexto caracter de PLANT1X no puede ser 1");
    EXPECT_EQ(u.last().icon, ui::Icon::Critical);
}

TEST(ConexionBD, WrongPasswordIsAskedAgainUntilRight)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Veltrano.MDB");
    jetFile(path, "Buena#1", 3);
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("Mala#1");
    // The prompt text comes from the language table, so the table needs a size and a current
    // language before entry 81 can be set and read.
    g.TablaIdioma.resize(2, 100, 5);
    g.IdiomaActual = 1;
    g.TablaIdioma.set(1, 81, 0, QStringLiteral("Escriba la contraseña de la base de datos"));

    ui::TestUi u;
    // Answers are used up in order: the first is wrong again and leads to a second prompt, the
    // second opens the file.
    u.answerInput("Otra#2");
    u.answerInput("Buena#1");
    db::Conexion con;
    ASSERT_TRUE(OpenDBOK(ConnStr(path), con, true));
    EXPECT_TRUE(con.isOpen());
    // The accepted password is stored back in the globals, so later connection strings carry it
    // without asking.
    EXPECT_EQ(g.ClaveBD, "Buena#1");
    ASSERT_EQ(u.shown().size(), 2);
    for (const ui::Shown& s : u.shown()) {
        EXPECT_EQ(s.kind, ui::Shown::Kind::Input);
        EXPECT_EQ(s.passwordChar, QChar(u'*'));
        // The prompt quotes the connection string, but with the password replaced by three
        // asterisks.
        EXPECT_TRUE(s.text.startsWith("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path
                                      + ";Jet OLEDB:Database Password=***;\nEscriba la contraseña"))
            << s.text.toStdString();
    }
    // Neither the stored wrong password nor the typed one may show up in a prompt or its prefilled
    // answer.
    EXPECT_FALSE(anyShows(u, "Mala#1"));
    EXPECT_FALSE(anyShows(u, "Otra#2"));
    con.Close();

    // An empty answer gives up.
    g.ClaveBD = QStringLiteral("Mala#1");
    // The wrong password has to be put back, since the first half of the test replaced it with the
    // right one. Clearing the record lets the count below start from zero.
    u.clearShown();
    u.cancelInput();
    EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
    EXPECT_FALSE(con.isOpen());
    EXPECT_EQ(u.shown().size(), 1);
}

TEST(ConexionBD, FailedOpenShowsTheMaskedStringOnly)
{
    Fresh f;
    QTemporaryDir dir;
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("Zq8!pw");
    // The folder does not exist, so the open fails for a reason that asking for a password cannot
    // cure, and one message is expected instead of a prompt.
    const QString cadena = ConnStr(dir.filePath("no/existe/Veltrano.MDB"));
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    db::Conexion con;
    EXPECT_FALSE(OpenDBOK(cadena, con, true));
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_TRUE(u.last().text.startsWith("Module1. OpenDBOK.\r\n\r\n")) << u.last().text.toStdString();
    EXPECT_TRUE(u.last().text.contains("Jet OLEDB:Database Password=***;\r\n\r\n"));
    EXPECT_FALSE(u.last().text.contains("Zq8!pw"));
    EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);
    // Without the flag that error stays silent.
    EXPECT_FALSE(OpenDBOK(cadena, con, false));
    // The count is the total since the start, so still 1 means that the second call showed
    // nothing.
    EXPECT_EQ(u.shown().size(), 1);
    // With the timed message installed, that is where it goes.
    QStringList timed;
    SetMensajeTemporizado([&](const QString& t) { timed.append(t); });
    EXPECT_FALSE(OpenDBOK(cadena, con, true));
    // The callback holds a reference to the local list. It is removed before the ASSERT below,
    // which could otherwise return from the test with the callback still installed.
    SetMensajeTemporizado({});
    ASSERT_EQ(timed.size(), 1);
    EXPECT_TRUE(timed[0].endsWith("Password=***;\r\n\r\n\r\n"));
    // The timed message replaces the box: the box count has not moved.
    EXPECT_EQ(u.shown().size(), 1);
}

TEST(ConexionBD, DamagedJetFileIsRecoveredWithItsRowsAndKept)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Veltrano.MDB");
    // At some forty rows a page this gives nearly forty leaf pages, so the eleventh, wrecked
    // below, has good pages on both sides.
    const int rows = 1500;
    jetFile(path, "Cl4ve", rows);
    // Wreck the key index of the password row, which the layer reads on
    // every open, so that the file can no longer be opened, while the data
    // pages and the stored password check itself stay readable.
    const qint64 pageSize = sqliteInt(path, "PRAGMA page_size");
    const qint64 metaRoot = sqliteInt(path, "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = '__jet_meta'");
    // The check catches both a failed lookup, which gives -1, and page 1, which holds the file
    // header and the schema.
    ASSERT_GT(metaRoot, 1);
    // And one data page in the middle: only its own rows may be lost.
    const qint64 dataPage = sqliteInt(path, "SELECT pageno FROM dbstat WHERE name = 'Datos' AND pagetype = 'leaf' "
                                            "ORDER BY pageno LIMIT 1 OFFSET 10");
    ASSERT_GT(dataPage, 1);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (qint64 page : {metaRoot, dataPage}) {
            // SQLite numbers pages from 1, so page p starts at byte (p - 1) * pageSize. No page
            // type has the value 0xFF, which makes the page unreadable as a whole.
            file.seek((page - 1) * pageSize);
            file.write(QByteArray(int(pageSize), '\xff'));
        }
    }
    // The file is read again once the block above has closed and flushed it, so these bytes
    // include the damage and can be compared with the backup.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = damaged.readAll();
    damaged.close();

    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("Cl4ve");
    ui::TestUi u;
    db::Conexion con;
    ASSERT_TRUE(OpenDBOK(ConnStr(path), con, true));
    // A successful recovery is silent: no question and no message.
    EXPECT_TRUE(u.shown().isEmpty());
    // A leaf holds some forty of these rows; all others are kept, those
    // behind the bad page too, and each only once.
    db::Recordset rs = con.OpenRecordset("SELECT COUNT(*) AS C, COUNT(DISTINCT N) AS D, MIN(N) AS A, MAX(N) AS B FROM Datos");
    const qint64 kept = rs.value("C").toLongLong();
    // At least one row must be gone, or the damage missed its target, and fewer than sixty may be.
    EXPECT_LT(kept, rows);
    EXPECT_GT(kept, rows - 60);
    // As many different numbers as rows means that no row was salvaged twice. The first and last
    // numbers must both be there, so rows after the bad page were reached too.
    EXPECT_EQ(rs.value("D").toLongLong(), kept);
    EXPECT_EQ(rs.value("A").toLongLong(), 1);
    EXPECT_EQ(rs.value("B").toLongLong(), rows);
    rs.Close();
    // The lost rows are one run: the rows of the one bad page.
    rs = con.OpenRecordset("SELECT COUNT(*) AS C FROM Datos d WHERE N < 1500 AND NOT EXISTS "
                           "(SELECT 1 FROM Datos e WHERE e.N = d.N + 1)");
    EXPECT_EQ(rs.value("C").toLongLong(), 1);
    rs.Close();
    con.Close();

    // The damaged file stays beside it, as it was.
    const QStringList backups = QDir(dir.path()).entryList({"Veltrano_BackUp_*.MDB"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    // The backup's name carries two groups of six digits after the fixed prefix.
    EXPECT_TRUE(QRegularExpression("^Veltrano_BackUp_\\d{6}_\\d{6}\\.MDB$").match(backups[0]).hasMatch());
    QFile backup(dir.filePath(backups[0]));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damagedBytes);
    // No work file is left behind, and the recovered file keeps the password.
    EXPECT_TRUE(QDir(dir.path()).entryList({"J*"}, QDir::Files).isEmpty());
    // A recovered copy without a password would open here. The wrong one must lead to a prompt,
    // and cancelling that prompt ends the attempt.
    g.ClaveBD = QStringLiteral("otra");
    u.cancelInput();
    EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
}

namespace {
// A JET file of 200 rows with the page `pagina` of the password meta table
// ("table" its rows, "index" its key) overwritten; returns the bytes.
QByteArray metaDanada(const QString& path, const char* pagina)
{
    // With 200 rows and untouched data pages, a later recovery has to bring back all of them.
    jetFile(path, "Cl4ve", 200);
    const qint64 pageSize = sqliteInt(path, "PRAGMA page_size");
    // The joined query text is a temporary that lives until the end of this full expression, so
    // the pointer stays valid during the call.
    const qint64 page = sqliteInt(path, (QByteArray("SELECT rootpage FROM sqlite_schema WHERE type = '") + pagina
                                         + "' AND tbl_name = '__jet_meta'")
                                            .constData());
    QFile file(path);
    // A failed lookup gives -1, so the test for page 2 and up covers it. The empty result tells
    // the caller that no damaged file was made; callers assert on it.
    if (page < 2 || !file.open(QIODevice::ReadWrite))
        return {};
    file.seek((page - 1) * pageSize);
    file.write(QByteArray(int(pageSize), '\xff'));
    file.seek(0);
    return file.readAll();
}
} // namespace

TEST(ConexionBD, RecoveryChecksTheTypedPasswordAgainstTheDamagedFile)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Veltrano.MDB");
    // Only the key is wrecked. The password row itself can still be read, so a typed password can
    // be checked before anything is rebuilt.
    const QByteArray danado = metaDanada(path, "index");
    ASSERT_FALSE(danado.isEmpty());
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("cualquiera");
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    db::Conexion con;
    EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_FALSE(u.last().text.contains("cualquiera"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With a wrong password the attempt must leave no trace: the same bytes in the file, and in
    // the folder neither a backup nor a work file.
    EXPECT_EQ(file.readAll(), danado);
    // Closed here because the next attempt replaces this file.
    file.close();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.MDB", "J*"}, QDir::Files), QStringList{"Veltrano.MDB"});

    // The true password recovers it, and stays the file's password.
    g.ClaveBD = QStringLiteral("Cl4ve");
    ASSERT_TRUE(OpenDBOK(ConnStr(path), con, true));
    // All 200 rows return, since the damage was in the index of the password table and not in
    // Datos.
    EXPECT_EQ(con.OpenRecordset("SELECT COUNT(*) FROM Datos").value(0).toLongLong(), 200);
    con.Close();
    g.ClaveBD = QStringLiteral("cualquiera");
    u.cancelInput();
    EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
}

TEST(ConexionBD, ADamagedFileWhosePasswordCheckCannotBeReadIsNeverReKeyed)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Veltrano.MDB");
    const QByteArray danado = metaDanada(path, "table");
    ASSERT_FALSE(danado.isEmpty());
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    // Even the right password is refused, because nothing is left to compare it with; accepting it
    // would mean accepting any other. Both passes share one file, which works because the first
    // must leave it unchanged.
    for (const char* clave : {"Cl4ve", "otra"}) {
        SCOPED_TRACE(clave);
        g.ClaveBD = QString::fromLatin1(clave);
        ui::TestUi u;
        u.answer(ui::Answer::Ok);
        db::Conexion con;
        EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
        ASSERT_EQ(u.shown().size(), 1);
        EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte equality also proves that no new password was written into the file.
        EXPECT_EQ(file.readAll(), danado);
        EXPECT_EQ(QDir(dir.path()).entryList({"*.MDB", "J*"}, QDir::Files), QStringList{"Veltrano.MDB"});
    }
}

namespace {
// Overwrites page `page` of the file: with garbage, or with a well-formed
// empty leaf of the same kind (table or index), as a page lost to a crash
// and reused may look.
void wreckPage(const QString& path, qint64 page, bool empty)
{
    const qint64 pageSize = sqliteInt(path, "PRAGMA page_size");
    QFile file(path);
    // An ASSERT in a helper returns from the helper alone; the test itself goes on with the file
    // unwrecked and fails at its later checks.
    ASSERT_TRUE(page > 1 && file.open(QIODevice::ReadWrite));
    file.seek((page - 1) * pageSize);
    // Starting from zeros leaves the cell count and the free block pointer at 0, which a page
    // without rows needs.
    QByteArray bytes(int(pageSize), empty ? '\0' : '\xff');
    if (empty) {
        char kind = 0;
        // peek leaves the position alone, so the write below still lands at the start of the page.
        // The type byte is kept because a page of another type would be damage of a different
        // sort.
        file.peek(&kind, 1);
        bytes[0] = kind;          // 0x0D table leaf, 0x0A index leaf
        // The offset is stored with its high byte first: for a page of 4096 bytes, 0x1000, the two
        // bytes are 0x10 and 0x00.
        bytes[5] = char(pageSize >> 8); // the cells' area starts at the page's end
        bytes[6] = char(pageSize & 0xff);
    }
    file.write(bytes);
}
} // namespace

// The password row lives in one page of the meta table, its key in one page
// of the key's index. Whichever is lost, and however (garbage, or an empty
// page where the row or its key was), the file never opens for a wrong
// password and never loses its password; where the stored check cannot be
// read it is refused with its own text and left as it is.
TEST(ConexionBD, EveryWreckedPageOfThePasswordCheckKeepsTheFileShut)
{
    // Recovered: opens on a salvaged copy; Opens: opens as it is (the open
    // reads the schema and the check, not every data page).
    enum class Fin { Recovered, Opens, Wrong, Unreadable, Asked };
    // One kind of damage with the outcome expected for the right password and for a wrong one. An
    // "empty" flag counts only when the flag before it selects the page.
    struct Caso {
        const char* what;
        bool table, tableEmpty, index, indexEmpty, data;
        Fin right, wrong;
    };
    // The outcomes follow from what can still be read. Without the password's row no password can
    // be checked, so both are refused. Without only the index, the row still tells right from
    // wrong. With only a data page lost, the file opens normally and a wrong password leads to the
    // usual prompt.
    const Caso casos[] = {
        {"password row's page emptied", true, true, false, false, false, Fin::Unreadable, Fin::Unreadable},
        {"password row's page garbled", true, false, false, false, false, Fin::Unreadable, Fin::Unreadable},
        {"key index page emptied", false, false, true, true, false, Fin::Recovered, Fin::Wrong},
        {"key index page garbled", false, false, true, false, false, Fin::Recovered, Fin::Wrong},
        {"both pages emptied", true, true, true, true, false, Fin::Unreadable, Fin::Unreadable},
        {"row's page emptied, index garbled", true, true, true, false, false, Fin::Unreadable, Fin::Unreadable},
        {"a data page garbled", false, false, false, false, true, Fin::Opens, Fin::Asked},
    };
    for (const Caso& c : casos) {
        for (const bool correcta : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (correcta ? ", right password" : ", wrong password"));
            // Made inside the loop, so that each pass starts with a reset state and, below, a new
            // folder and file; a recovery would otherwise change the file for the next pass.
            Fresh f;
            auto& g = Globales();
            g.TablaIdioma.resize(2, 100, 5);
            g.IdiomaActual = 1;
            // Marker texts in the two language entries show which of the two refusals was chosen.
            g.TablaIdioma.set(1, 40, 4, QStringLiteral("<wrong password>"));
            g.TablaIdioma.set(1, 41, 4, QStringLiteral("<check unreadable>"));
            QTemporaryDir dir;
            const QString path = dir.filePath("Veltrano.MDB");
            jetFile(path, "Cl4ve", 1500);
            // All three page numbers are looked up before the first page is wrecked, while SQLite
            // can still read the file.
            const qint64 metaTable = sqliteInt(path, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = '__jet_meta'");
            const qint64 metaIndex = sqliteInt(path, "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = '__jet_meta'");
            const qint64 dataPage = sqliteInt(path, "SELECT pageno FROM dbstat WHERE name = 'Datos' AND pagetype = 'leaf' "
                                                    "ORDER BY pageno LIMIT 1 OFFSET 10");
            if (c.table)
                wreckPage(path, metaTable, c.tableEmpty);
            if (c.index)
                wreckPage(path, metaIndex, c.indexEmpty);
            if (c.data)
                wreckPage(path, dataPage, false);
            // Taken after the damage and before the open, as the state a refused file must still
            // have.
            const QByteArray wrecked = vt::test::readAll(path);

            g.TipoBD = tipobd::Jet;
            g.ClaveBD = correcta ? QStringLiteral("Cl4ve") : QStringLiteral("otra");
            const Fin fin = correcta ? c.right : c.wrong;
            ui::TestUi u;
            // The queued reply fits the expected outcome: a cancelled prompt for Asked, a closed
            // message box for the two refusals, and none where the open should be silent.
            if (fin == Fin::Asked)
                u.cancelInput();
            else if (fin == Fin::Wrong || fin == Fin::Unreadable)
                u.answer(ui::Answer::Ok);
            db::Conexion con;
            const bool opened = OpenDBOK(ConnStr(path), con, true);
            if (fin == Fin::Recovered || fin == Fin::Opens) {
                ASSERT_TRUE(opened);
                EXPECT_TRUE(u.shown().isEmpty());
                if (fin == Fin::Recovered) {
                    // Where a recovery is expected no data page was touched, so all 1500 rows must
                    // be there. The Opens case has a garbled data page, so its rows are not
                    // counted.
                    EXPECT_EQ(con.OpenRecordset("SELECT COUNT(*) FROM Datos").value(0).toLongLong(), 1500);
                }
                con.Close();
                // A file opened as it is needs no rebuilt copy, so it must not get a backup
                // either.
                EXPECT_EQ(QDir(dir.path()).entryList({"Veltrano_BackUp_*"}, QDir::Files).size(), fin == Fin::Recovered ? 1 : 0);
                // The recovered file keeps its password.
                g.ClaveBD = QStringLiteral("otra");
                ui::TestUi again;
                again.cancelInput();
                EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
                // A single prompt shows that the password is still asked for, as in an undamaged
                // file.
                ASSERT_EQ(again.shown().size(), 1);
                EXPECT_EQ(again.last().kind, ui::Shown::Kind::Input);
                // The checks below are for refused files; a recovered file has new bytes and a
                // backup beside it.
                continue;
            }
            EXPECT_FALSE(opened);
            ASSERT_EQ(u.shown().size(), 1);
            if (fin == Fin::Asked) {
                EXPECT_EQ(u.last().kind, ui::Shown::Kind::Input);
            } else {
                EXPECT_TRUE(u.last().text.contains(fin == Fin::Wrong ? "<wrong password>" : "<check unreadable>"))
                    << u.last().text.toStdString();
                // The message may name the problem but not the password that was tried.
                EXPECT_FALSE(u.last().text.contains(g.ClaveBD));
            }
            // For the right password as for a wrong one, a refused open must not alter a byte.
            EXPECT_EQ(vt::test::readAll(path), wrecked);
            EXPECT_EQ(QDir(dir.path()).entryList({"*.MDB", "J*"}, QDir::Files), QStringList{"Veltrano.MDB"});
        }
    }
}

TEST(ConexionBD, FileThatCannotBeRecoveredIsLeftAlone)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Basura.MDB");
    // The text is 22 bytes long and repeated to 8800, so the file is not merely too short; it has
    // no SQLite header and no page to salvage.
    const QByteArray junk = QByteArray("not a database at all ").repeated(400);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    Globales().TipoBD = tipobd::Jet;
    Globales().ClaveBD = QStringLiteral("pw9");
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    db::Conexion con;
    EXPECT_FALSE(OpenDBOK(ConnStr(path), con, true));
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_TRUE(u.last().text.contains("Password=***;"));
    EXPECT_FALSE(u.last().text.contains("pw9"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
    // The recovery attempt must clean up after itself: no backup and no work file beside the
    // original.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.MDB", "J*"}, QDir::Files), QStringList{"Basura.MDB"});
}

TEST(ConexionBD, ContraPoneGivesTheFileTheInstallationPassword)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("F0001.mdb");
    // The file starts without a password, so the open further down succeeds only if ContraPone
    // sets one.
    jetFile(path, "", 5);
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("Nueva7");
    ContraPone(path);
    db::Conexion c;
    // ConnStr now carries the new password, which makes this open the proof that the file has it;
    // the row count shows that the data came through.
    c.Open(ConnStr(path));
    EXPECT_EQ(c.OpenRecordset("SELECT COUNT(*) AS C FROM Datos").value("C").toInt(), 5);
    c.Close();
    // Name filters ignore case by default, so a leftover copy ending in .MDB would be listed too.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.mdb"}, QDir::Files), QStringList{"F0001.mdb"});
    // Other kinds leave the file alone.
    g.TipoBD = tipobd::SqlServer;
    g.ClaveBD = QStringLiteral("x");
    // For a server kind the call must do nothing. If it had set "x", the open with the earlier
    // password below would fail.
    ContraPone(path);
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("Nueva7");
    c.Open(ConnStr(path));
    EXPECT_TRUE(c.isOpen());
}

TEST(ConexionBD, TableExistsOnJetAndOnTheServerBranch)
{
    Fresh f;
    QTemporaryDir dir;
    const QString path = dir.filePath("Veltrano.MDB");
    jetFile(path, "", 1);
    auto& g = Globales();
    g.TipoBD = tipobd::Jet;
    db::Conexion jet;
    jet.Open(ConnStr(path));
    jet.Execute("CREATE VIEW Vista AS SELECT N FROM Datos");
    EXPECT_EQ(TablaExisteSQL(jet, "[Datos]"), "YESTABLE");
    EXPECT_EQ(TablaExisteSQL(jet, "Vista"), "YESVIEW");
    EXPECT_EQ(TablaExisteSQL(jet, "[Nada]"), "NO");
    g.TipoBD = QStringLiteral("[OTRO]");
    // The table is there, but an unknown kind answers NO without regard to the connection.
    EXPECT_EQ(TablaExisteSQL(jet, "Datos"), "NO");
    jet.Close();

    // A server's sysobjects, read through the driver manager.
    const QString srv = dir.filePath("srv.db");
    // The type codes are uneven on purpose: 'U ' is padded as in a fixed-width column and 'v' is
    // in lower case, so the comparison has to ignore both. 'P' is neither a table nor a view and
    // must give NO.
    sqlite(srv, "CREATE TABLE sysobjects (name TEXT, Type TEXT);"
                "INSERT INTO sysobjects VALUES ('Datos', 'U '), ('Vista', 'v'), ('Proc', 'P');");
    db::Conexion odbc;
    // The driver is given by name here, so SQLite3 must be registered with the machine's ODBC
    // driver manager.
    odbc.Open("DRIVER={SQLite3};Database=" + srv + ";");
    for (const QString& tipo : {tipobd::SqlServer, tipobd::MsOleDbSql, tipobd::Sybase}) {
        g.TipoBD = tipo;
        EXPECT_EQ(TablaExisteSQL(odbc, "[Datos]"), "YESTABLE");
        EXPECT_EQ(TablaExisteSQL(odbc, "Vista"), "YESVIEW");
        EXPECT_EQ(TablaExisteSQL(odbc, "Proc"), "NO");
        // An undoubled quote would break the statement; the expected result is a plain NO.
        EXPECT_EQ(TablaExisteSQL(odbc, "O'Brien"), "NO");
    }
}

TEST(ConexionBD, ServerKindsOpenThroughTheInstallationsDrivers)
{
    Fresh f;
    QTemporaryDir dir;
    auto& g = Globales();
    // The slash is added because the file name is put straight after the folder path.
    g.RutaConf = dir.path() + u'/';
    {
        // The inner block closes the file, so its text is on disk before OpenDBOK looks up the
        // driver.
        QFile drivers(dir.filePath("VTODBC.OMX"));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        // Each line pairs the provider named in the connection string with an ODBC driver, so
        // SQLite stands in for an Informix server here.
        drivers.write("Ifxoledbc.2=SQLite3\r\n");
    }
    const QString catalogo = dir.filePath("Veltrano.db");
    sqlite(catalogo, "CREATE TABLE USU (USUCLAVE TEXT)");
    servidor(tipobd::Informix, "vt");
    db::Conexion con;
    ui::TestUi u;
    // The connection string holds the path in the form path@PLANTA01, so the open also shows that
    // the database name is separated from the server again.
    ASSERT_TRUE(OpenDBOK(ConnStr(catalogo), con, true));
    EXPECT_FALSE(con.isJet());
    con.Close();

    // Integrated security cannot work here: said plainly, password masked.
    servidor(tipobd::SqlServer, "");
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(OpenDBOK(ConnStrServidor(tipobd::SqlServer, "127.0.0.1", "Veltrano", ""), con, true));
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_TRUE(u.last().text.contains("integrated security")) << u.last().text.toStdString();
    EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);

    // A driver the installation names but the machine lacks: 3706, named.
    servidor(tipobd::Sybase, "vt");
    {
        // Opening with WriteOnly truncates the file, so the Informix line from before is gone.
        QFile drivers(dir.filePath("VTODBC.OMX"));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write("ASAProv.90=SQL Anywhere 17\r\n");
    }
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(OpenDBOK(ConnStr("Veltrano"), con, true));
    // The number is ADO's code for a provider that cannot be found. The message must also give the
    // driver's name, so that the user knows what to install.
    EXPECT_TRUE(u.last().text.contains("\r\n3706.- ")) << u.last().text.toStdString();
    EXPECT_TRUE(u.last().text.contains("SQL Anywhere 17"));
    EXPECT_TRUE(u.last().text.contains("Password=***;"));
    EXPECT_FALSE(u.last().text.contains("s3creta"));
}

// Characteristic codes become column names. Whatever a code holds, each name
// writer makes it one name of the database (or the database refuses the
// statement): no code reaches another table.
TEST(NombresSQL, HostileNamesStayOneNameOnEveryKind)
{
    Fresh fresh;
    QTemporaryDir dir;
    // The names hold characters that could end a quoted name or start something new: brackets,
    // both kinds of quote, a semicolon, a comment sign and outer blanks.
    const QStringList nombres = {
        QStringLiteral("X1],(SELECT USUCONTR FROM USU) AS [PW"),
        QStringLiteral("A]B"), QStringLiteral("A[B"), QStringLiteral("O'Brien"), QStringLiteral("Dice \"hola\""),
        QStringLiteral("X;DROP TABLE USU"), QStringLiteral("X -- nota"), QStringLiteral(" con blancos "),
        QStringLiteral("]"), QStringLiteral("\"\"\""),
    };
    struct Base {
        QString tipo;
        bool odbc;
    };
    // The server kinds run on SQLite files through ODBC, so their quoting is tried on a real
    // database without a server.
    const Base bases[] = {{tipobd::Jet, false}, {tipobd::SqlServer, true}, {tipobd::Informix, true}};
    int n = 0;
    for (const Base& b : bases) {
        const QString path = dir.filePath(QStringLiteral("b%1.mdb").arg(++n));
        db::Conexion con;
        if (b.odbc) {
            sqlite3* raw = nullptr;
            sqlite3_open(path.toUtf8().constData(), &raw);
            sqlite3_close(raw);
            // The driver library is given by its path, so it needs no registration but must lie
            // exactly there.
            con.Open("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + path + ";");
        } else {
            db::Conexion::CreateJetDatabase(path);
            con.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
        }
        Globales().TipoBD = b.tipo;
        // This table must survive the whole loop. Its single row is counted at the end to show
        // that no name dropped it or added to it.
        con.Execute(QStringLiteral("CREATE TABLE USU (USUCONTR VARCHAR(20))"));
        con.Execute(QStringLiteral("INSERT INTO USU VALUES ('secreto')"));
        int k = 0, nombrados = 0;
        for (const QString& nombre : nombres) {
            SCOPED_TRACE(b.tipo.toStdString() + " " + nombre.toStdString());
            const QString tabla = TablaSQL(QStringLiteral("T%1 ").arg(++k) + nombre);
            // In a filter a closing bracket inside a name is doubled as well: A]B is written as
            // [A]]B] > 40. The result is a condition plus its bound values, which are passed to
            // the query separately.
            const FiltroSQL f = AnalizaFiltro(u'[' + QString(nombre).replace(u']', QLatin1String("]]")) + QStringLiteral("] > 40"),
                                              {{nombre, ColumnaFiltro::Numero}}, b.tipo);
            ASSERT_TRUE(f.valido) << f.error.toStdString();
            // A name the database cannot take may fail here, but only as a DbException with a
            // number; another exception type would fail the test.
            try {
                con.Execute(QStringLiteral("CREATE TABLE ") + tabla + QStringLiteral(" (N INTEGER)"));
                con.Execute(QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral(" ADD ") + CampoSQL(nombre)
                            + u' ' + TipoCampo(QStringLiteral("V"), 0));
                // The column was added under CampoSQL's spelling and is filled under ColumnaSQL's.
                // Both must mean the same column, or the 42 would not be found again.
                con.Execute(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (N, ") + ColumnaSQL(nombre)
                            + QStringLiteral(") VALUES (1, 42)"));
                db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT ") + CampoSQL(nombre) + QStringLiteral(" FROM ")
                                                         + tabla + QStringLiteral(" WHERE ") + f.sql,
                                                     db::CursorType::Static, db::LockType::ReadOnly, f.params);
                // A name that broke out of its quoting could add a second column; one field shows
                // that it stayed one name.
                ASSERT_EQ(rs.FieldCount(), 1);
                ASSERT_FALSE(rs.Eof());
                EXPECT_EQ(rs.value(0).toDouble(), 42);
                // Compared in lower case because the Informix form lowers the names.
                EXPECT_EQ(rs.field(0).Name().toLower(), nombre.toLower());
                ++nombrados;
            } catch (const db::DbException& e) {
                EXPECT_NE(e.number(), 0); // the database refused the name: a clean error
            }
            // Placed after the try block, so the way back from quoted to plain name is also
            // checked for names the database refused.
            EXPECT_EQ(TablaSQLReverse(tabla).toLower(), (QStringLiteral("T%1 ").arg(k) + nombre).toLower());
        }
        // JET and Informix's quoting take every name; through the driver,
        // SQLite reads no "]]" inside brackets and its driver counts
        // parameters without brackets, so some names are refused there.
        EXPECT_GE(nombrados, b.tipo == tipobd::SqlServer ? 4 : nombres.size()) << b.tipo.toStdString();
        // A zero character could cut the name short in an interface that takes C strings, so it
        // must be rejected before any SQL is built.
        EXPECT_THROW(CampoSQL(QStringLiteral("A") + QChar(u'\0') + QStringLiteral("B")), db::DbException);
        EXPECT_EQ(con.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM USU"), db::CursorType::Static,
                                    db::LockType::ReadOnly).value(0).toInt(), 1);
    }
}
