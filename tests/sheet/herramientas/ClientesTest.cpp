/*
 * Drives the customer links Brunelo and Ortevia with a hand-built grid row and checks what reaches
 * their exchange tables. The Terminal tests run on both engines of HojaPrueba and read TERDIN
 * back; the Erp tests use one SQLite file as the ERP and read S4_Veltrano. In both, a Fila plays
 * the grid row: the link gets accessors to its cells, so a test can see which cells the link wrote
 * as well as which table rows changed. The ErpTexto tests cover the text work alone: address file,
 * connection strings, SQL statements and document key. All of them set up the shared Globales(),
 * so it is reset around each test.
 */
#include "HojaPrueba.h"

#include "platform/db/DbError.h"
#include "sheet/Brunelo.h"
#include "sheet/Ortevia.h"

#include <QFile>
#include <QHash>

using namespace vt;
using vt::test::Motor;

namespace {

// A grid row as the capture hands it to the customer links.
struct Fila {
    // Keyed by grid column: 1 is the date, 3 the operator, and characteristic i sits in column i +
    // 5, so the first is column 6.
    QHash<int, QVariant> celdas;
    // Columns the link wrote through the setter, in call order and with repeats. Values a test
    // puts straight into celdas do not show up here.
    QList<int> escritas;
    // Both lambdas capture this, so the accessors work on the live row and must not outlive the
    // Fila. The tests pass them as a temporary for a single call.
    FilaEditada editada()
    {
        // A column that was never set reads as a null QVariant, and reading it does not insert it.
        return {[this](int c) { return celdas.value(c); },
                [this](int c, const QVariant& v) {
                    celdas[c] = v;
                    escritas << c;
                }};
    }
};

// Month, day, minute and second are single digits, so a missing leading zero would show in the
// expected 1240305, 140709 and 2024.03.05.
const QDateTime kCaptura(QDate(2024, 3, 5), QTime(14, 7, 9));

// Replaces the base sheet's characteristics with ENRQST, PH and ASPECTO and adds the TERDIN table
// that Brunelo fills.
class Terminal : public test::HojaPrueba {
protected:
    void SetUp() override
    {
        // Must come first: it resets the global state and sets the CadenaDatos that abre() needs
        // further down.
        HojaPrueba::SetUp();
        ArregloCaracteristicas& car = Globales().Caracteristicas;
        // Entry 0 is not a characteristic, so three of them need four entries. The base class left
        // five; the last one is dropped here.
        car.resize(4);
        const char* nombres[] = {"ENRQST", "PH", "ASPECTO"};
        const char* tipos[] = {"L", "V", "L"};
        for (int i = 1; i <= 3; ++i) {
            // Starts from an empty record so that nothing of the base sheet remains, such as the
            // Indice it had set.
            car[i] = RegCaracteristica();
            car[i].ClaveCar = QLatin1String(nombres[i - 1]);
            car[i].TipoAnalisis = QLatin1String(tipos[i - 1]);
            car[i].Posicion = qint16(i);
        }
        // Decides how the number is stored: 12.5 goes to TERDIN as 12.50 and 13 as 13.00.
        car[2].FormatoValor = QStringLiteral("###0.00");
        // Description 3, not ClaveCar, becomes ENTEST, in capitals and filled with blanks to ten
        // characters: "ph value" gives "PH VALUE  ".
        car[2].Descripciones[3] = QStringLiteral("ph value");
        // Longer than ENUNIT, which holds two characters; the row is expected to carry just "pH".
        car[2].Unidad = QStringLiteral("pH units");
        car[3].Descripciones[3] = QStringLiteral("Aspect");
        const bool jet = GetParam() == Motor::Jet;
        db::Conexion c = abre();
        c.Execute(jet ? QStringLiteral("CREATE TABLE TERDIN (ENRQST DOUBLE, ENTEST TEXT(10), ENSEQN TEXT(10), ENDATE TEXT(10), "
                                       "ENTIME TEXT(10), ENPROF TEXT(10), ENRDGA TEXT(15), ENRDGN TEXT(20), ENUNIT TEXT(2), "
                                       "ENBLNK TEXT(15))")
                      : QStringLiteral("CREATE TABLE TERDIN (ENRQST FLOAT, ENTEST NVARCHAR(10), ENSEQN NVARCHAR(10), "
                                       "ENDATE NVARCHAR(10), ENTIME NVARCHAR(10), ENPROF NVARCHAR(10), ENRDGA NVARCHAR(15), "
                                       "ENRDGN NVARCHAR(20), ENUNIT NVARCHAR(2), ENBLNK NVARCHAR(15))"));
        // The blanks around 4711 check that the request number is trimmed before it is stored.
        // Columns 7 and 8 are left out, so both readings start empty.
        fila.celdas = {{1, kCaptura}, {3, QStringLiteral("OP")}, {6, QStringLiteral(" 4711 ")}};
    }
    // Reads the whole table as text. Ordering by ENTEST puts ASPECT before PH VALUE whatever the
    // order of insertion, which lets the test compare complete lists.
    QList<QStringList> terdin()
    {
        QList<QStringList> out;
        for (db::Recordset rs = filas(QStringLiteral("SELECT ENRQST, ENTEST, ENSEQN, ENDATE, ENTIME, ENPROF, ENRDGA, ENRDGN, "
                                                     "ENUNIT, ENBLNK FROM TERDIN ORDER BY ENTEST"));
             !rs.Eof(); rs.MoveNext()) {
            // ENRQST is a floating-point column; formatting it as a number gives 4711 on both
            // engines.
            QStringList f{QString::number(rs.value(0).toDouble())};
            for (int k = 1; k < 10; ++k)
                f << rs.value(k).toString();
            out << f;
        }
        return out;
    }
    Fila fila;
};

// Walks one reading through insert, unchanged value, update, delete and insert again. The
// arguments of Brunelo are grid column, old value, characteristic index, new text and the row.
TEST_P(Terminal, KeepsTheRequestTableInStep)
{
    ui::TestUi u;
    Brunelo(7, QVariant(), 2, QStringLiteral("12.5"), fila.editada());
    Brunelo(8, QVariant(), 3, QStringLiteral("OK"), fila.editada());
    // The link also replaces the row's operator OP with the current user, and that name, filled to
    // ten characters, is what ENPROF gets.
    EXPECT_EQ(fila.celdas.value(3).toString(), QStringLiteral("OPER1"));
    const QString blancos(15, u' ');
    // The date reads as 124 (2024 less 1900) followed by 03 and 05. The type decides where a
    // reading goes: "L" puts its text in ENRDGA and 0 in ENRDGN, while "V" leaves ENRDGA empty and
    // puts the formatted number in ENRDGN. ASPECTO has no unit, hence the empty ENUNIT.
    EXPECT_EQ(terdin(), (QList<QStringList>{
                            {"4711", "ASPECT    ", "3", "1240305", "140709", "OPER1     ", "OK             ", "0", "", blancos},
                            {"4711", "PH VALUE  ", "2", "1240305", "140709", "OPER1     ", "", "12.50", "pH", blancos}}));
    // The same value again writes nothing; a new one rewrites the row.
    fila.escritas.clear();
    // The old value is the number 12.5 and the new one the text 12.50. They differ as text but are
    // equal once formatted, so the row's cells must stay untouched.
    Brunelo(7, 12.5, 2, QStringLiteral("12.50"), fila.editada());
    EXPECT_TRUE(fila.escritas.isEmpty());
    Brunelo(7, 12.5, 2, QStringLiteral("13"), fila.editada());
    EXPECT_EQ(terdin().value(1).value(7), QStringLiteral("13.00"));
    // Cleared: the row goes; typed again: it comes back.
    Brunelo(7, 13.0, 2, QString(), fila.editada());
    // Only the PH row goes; the ASPECT row of the same request stays.
    EXPECT_EQ(terdin().size(), 1);
    Brunelo(7, QVariant(), 2, QStringLiteral("7"), fila.editada());
    EXPECT_EQ(terdin().size(), 2);
}

// Three cases in which Brunelo must do nothing at all: no row in TERDIN and no cell written, not
// even the operator.
TEST_P(Terminal, LeavesTheTableAloneOutsideItsSheets)
{
    ui::TestUi u;
    // The request number itself, and a row without one.
    Brunelo(6, QStringLiteral("4711"), 1, QStringLiteral("4712"), fila.editada());
    // A key of blanks counts as no key, because it is empty once trimmed.
    fila.celdas[6] = QStringLiteral("  ");
    Brunelo(7, QVariant(), 2, QStringLiteral("12.5"), fila.editada());
    // A sheet whose first column is another.
    fila.celdas[6] = QStringLiteral("4711");
    // The link recognises its sheets by ENRQST as the first characteristic. With another name
    // there, the same edit that inserts a row in the test above is ignored.
    Globales().Caracteristicas[1].ClaveCar = QStringLiteral("LOTE");
    Brunelo(7, QVariant(), 2, QStringLiteral("12.5"), fila.editada());
    EXPECT_TRUE(terdin().isEmpty());
    EXPECT_TRUE(fila.escritas.isEmpty());
}

// Runs each Terminal test once per engine, with Jet or Odbc as the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Motores, Terminal, ::testing::Values(Motor::Jet, Motor::Odbc), test::nombreMotor);

// The ERP is a SQLite file reached through the driver manager as the SQL
// Server provider; the test plays the ERP by setting ESTATUS.
class Erp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Clears what an earlier test left before the fields are filled; a reset further down
        // would wipe them.
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::SqlServer;
        g.RutaConf = dir.path() + u'/';
        g.UsuarioBD = QStringLiteral("vt");
        // The refusal test searches every message for this text, so it has to be a word that no
        // message would contain by chance.
        g.ClaveBD = QStringLiteral("s3creta");
        g.CatalogoBD = QStringLiteral("PlantaNorte");
        // Maps both provider names to the SQLite3 driver, so a connection string built for SQL
        // Server opens the local file instead.
        escribe(QStringLiteral("VTODBC.OMX"), "SQLOLEDB.1=SQLite3\r\nMSOLEDBSQL=SQLite3\r\n");
        base = dir.filePath(QStringLiteral("erp.db"));
        // Server and database, each in quotes. The database is the path of the SQLite file, the
        // same one that erp() opens directly.
        escribe(QStringLiteral("VLTR_SAP_Direc.omx"), ("\"erp-host\",\"" + base + "\"\r\n").toUtf8());
        db::Conexion c;
        c.Open(QStringLiteral("DRIVER={SQLite3};Database=") + base + u';');
        // SQL Server lists its tables in sysobjects. This view answers such a lookup from SQLite's
        // schema, with U for tables and V for views.
        c.Execute(QStringLiteral("CREATE VIEW sysobjects AS SELECT name, CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS Type "
                                 "FROM sqlite_master WHERE type IN ('table', 'view')"));
        c.Execute(QStringLiteral("CREATE TABLE S4_Veltrano (FECHA NVARCHAR(10), HORA NVARCHAR(8), PLANTA NVARCHAR(30), "
                                 "ORDEN NVARCHAR(12), DCOMPRA NVARCHAR(10), DECISION NVARCHAR(1), ESTATUS NVARCHAR(1), "
                                 "CREADO DATETIME, MODIFICADO DATETIME)"));
        // ORDEN becomes grid column 6, DECISION 7 and DIAM 8; DIAM stands for a column the ERP
        // does not care about.
        columnas({"ORDEN", "DECISION", "DIAM"});
        fila.celdas = {{1, kCaptura}, {6, QStringLiteral("123")}, {7, QString()}};
    }
    void TearDown() override { Globales().reset(); }

    // Opening with WriteOnly truncates, so a second call replaces the file. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void escribe(const QString& nombre, const QByteArray& bytes)
    {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Rebuilds the list from scratch with an unused entry 0, so the first name has index 1 and
    // belongs to grid column 6.
    void columnas(std::initializer_list<const char*> nombres)
    {
        ArregloCaracteristicas& car = Globales().Caracteristicas;
        car = ArregloCaracteristicas(1);
        for (const char* n : nombres) {
            RegCaracteristica r;
            r.ClaveCar = QLatin1String(n);
            car << r;
        }
    }
    // Opens the file directly, without the link or its settings files, so a test can check or
    // change rows independently of the code under test.
    db::Conexion erp()
    {
        db::Conexion c;
        c.Open(QStringLiteral("DRIVER={SQLite3};Database=") + base + u';');
        return c;
    }
    // The exchange rows as "ORDEN DECISION ESTATUS FECHA HORA PLANTA".
    QStringList s4()
    {
        QStringList out;
        db::Conexion c = erp();
        // The last two fields read 1 or 0 for CREADO and MODIFICADO being set, since their times
        // vary from run to run. There is no ORDER BY, so compare the full list only when it holds
        // a single row.
        for (db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT ORDEN, DECISION, ESTATUS, FECHA, HORA, PLANTA, "
                                                               "CREADO IS NOT NULL, MODIFICADO IS NOT NULL FROM S4_Veltrano"));
             !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int k = 0; k < 8; ++k)
                f << rs.value(k).toString();
            out << f.join(u' ');
        }
        return out;
    }
    // Runs the link for a change of grid column `col` (characteristic i)
    // from the cell's value to `nuevo`; true when it let the change pass.
    bool cambia(int col, const QString& nuevo)
    {
        // Read before the cell is overwritten: the link needs it as the old value, and a refused
        // change is undone with it.
        const QVariant viejo = fila.celdas.value(col);
        bool cancelar = false;
        fila.celdas[col] = col == 1 ? QVariant(nuevo) : QVariant(nuevo);
        // The cell already holds the new value at this point. Columns 6 and 7 give characteristics
        // 1 and 2; the date in column 1 gives -4, which is no characteristic.
        Ortevia(col, viejo, cancelar, col - 5, nuevo, fila.editada());
        if (cancelar)
            fila.celdas[col] = viejo;
        return !cancelar;
    }

    QTemporaryDir dir;
    QString base;
    Fila fila;
};

// While ESTATUS is 0 the exchange row follows the sheet; once it is 1, decision, key and date are
// all refused, each with its own message.
TEST_F(Erp, DecisionKeyAndDateFollowTheErpStatus)
{
    ui::TestUi u;
    EXPECT_TRUE(cambia(7, QStringLiteral("A")));
    // A first decision inserts the row with ESTATUS 0 and CREADO set; MODIFICADO is still null.
    EXPECT_EQ(s4(), QStringList{QStringLiteral("123 A 0 2024.03.05 14:07:09 PlantaNorte 1 0")});
    EXPECT_TRUE(cambia(7, QStringLiteral("R")));
    // Changing the decision updates the same row, which now has MODIFICADO as well.
    EXPECT_EQ(s4(), QStringList{QStringLiteral("123 R 0 2024.03.05 14:07:09 PlantaNorte 1 1")});
    // A new key moves the existing row from 123 to 124 instead of adding a second one.
    EXPECT_TRUE(cambia(6, QStringLiteral("124")));
    EXPECT_EQ(s4().value(0).left(6), QStringLiteral("124 R "));
    EXPECT_TRUE(u.shown().isEmpty());

    // Taken by the ERP: neither decision, key nor date may change.
    erp().Execute(QStringLiteral("UPDATE S4_Veltrano SET ESTATUS = '1'"));
    const struct {
        int col;
        const char* nuevo;
        const char* mensaje;
        ui::Icon icono;
    } casos[] = {
        {7, "B", "ORDEN = 124 2024.03.05 14:07:09 ya existe en S4_Veltrano con estatus '1'\n\nCambio no permitido.",
         ui::Icon::Exclamation},
        {6, "125", "ORDEN = 124 2024.03.05 14:07:09 en S4_Veltrano ya fue procesada.\n\nCambio no permitido.",
         ui::Icon::Critical},
        {1, "2024-03-06 08:00:00", "Elimine ORDEN = 124 2024.03.05 14:07:09 antes de modificar la FECHA.\n\nCambio no permitido.",
         ui::Icon::Critical},
    };
    // A refused change is put back by cambia, so each case starts again from key 124 at 14:07:09,
    // the values its message quotes.
    for (const auto& k : casos) {
        u.answer(ui::Answer::Ok);
        EXPECT_FALSE(cambia(k.col, QLatin1String(k.nuevo))) << k.mensaje;
        EXPECT_EQ(u.last().text, QString::fromUtf8(k.mensaje));
        EXPECT_EQ(u.last().icon, k.icono);
    }
    EXPECT_EQ(s4().value(0).left(8), QStringLiteral("124 R 1 "));
}

// Emptying ORDEN while ESTATUS is 0 removes the exchange row, and the decision is cleared with it
// because it has no document left.
TEST_F(Erp, ClearingTheKeyOfAnOpenRowDeletesItAndTheDecision)
{
    ui::TestUi u;
    ASSERT_TRUE(cambia(7, QStringLiteral("A")));
    ASSERT_EQ(s4().size(), 1);
    EXPECT_TRUE(cambia(6, QString()));
    EXPECT_TRUE(s4().isEmpty());
    // Column 7 is the only cell written by the link; the test itself emptied column 6.
    EXPECT_EQ(fila.escritas, QList<int>{7});
    EXPECT_TRUE(fila.celdas.value(7).isNull());
}

TEST_F(Erp, ChangesThatCannotBeHandedOver)
{
    ui::TestUi u;
    // A key change while the decision is empty or another letter: untouched.
    EXPECT_TRUE(cambia(6, QStringLiteral("200")));
    // The letter X is not a decision the link hands over, so the key change passes without
    // creating a row.
    fila.celdas[7] = QStringLiteral("X");
    EXPECT_TRUE(cambia(6, QStringLiteral("201")));
    EXPECT_TRUE(s4().isEmpty());
    // Another column never reaches the ERP.
    EXPECT_TRUE(cambia(8, QStringLiteral("10.5")));
    EXPECT_TRUE(u.shown().isEmpty());

    // A decision without a document key.
    fila.celdas[6] = QString();
    // The sheet has no DCOMPRA column either, so with ORDEN empty there is no key to file the
    // decision under.
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(cambia(7, QStringLiteral("A")));
    EXPECT_EQ(u.last().text, QStringLiteral("No se puede poner la DECISION sin tener ORDEN o DCOMPRA.\n\nCambio no permitido."));

    // A key that another exchange row of the same instant already has.
    fila.celdas[6] = QStringLiteral("300");
    ASSERT_TRUE(cambia(7, QStringLiteral("A")));
    // Gives 301 the same date and time as the row of 300. The table in SetUp has no unique index,
    // so the insert works and the clash is left for the link to find.
    erp().Execute(QStringLiteral("INSERT INTO S4_Veltrano (FECHA, HORA, ORDEN, ESTATUS) VALUES ('2024.03.05', '14:07:09', '301', '0')"));
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(cambia(6, QStringLiteral("301")));
    EXPECT_EQ(u.last().text, QStringLiteral("ORDEN = 301 2024.03.05 14:07:09 ya existe en S4_Veltrano\n\nCambio no permitido."));
}

TEST_F(Erp, MissingSettingsAndUnreachableErpRefuseWithoutThePassword)
{
    ui::TestUi u;
    // A key change with an empty decision passes without the ERP, so column 6 is refused in the
    // loop only because a decision is present.
    fila.celdas[7] = QStringLiteral("A");
    QFile::remove(dir.filePath(QStringLiteral("VLTR_SAP_Direc.omx")));
    for (int col : {6, 7}) {
        u.answer(ui::Answer::Ok);
        EXPECT_FALSE(cambia(col, QStringLiteral("9")));
        // The message ends with the full path of the missing file on a line of its own.
        EXPECT_TRUE(u.last().text.endsWith(u'\n' + dir.filePath(QStringLiteral("VLTR_SAP_Direc.omx"))))
            << u.last().text.toStdString();
        EXPECT_EQ(u.last().icon, ui::Icon::Critical);
    }
    // The folder does not exist either. With only the file missing, SQLite would create an empty
    // database and the connection would succeed.
    escribe(QStringLiteral("VLTR_SAP_Direc.omx"), "erp-host," + dir.filePath(QStringLiteral("no/such/erp.db")).toUtf8());
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(cambia(7, QStringLiteral("B")));
    // Goes through all the boxes since the start of the test, those for the missing file included.
    for (const ui::Shown& s : u.shown())
        EXPECT_FALSE(s.text.contains(QStringLiteral("s3creta"))) << s.text.toStdString();
}

TEST_F(Erp, OtherKindsAndDoubleKeys)
{
    ui::TestUi u;
    // With these database kinds the link lets the change pass without touching the ERP or showing
    // a box.
    for (const QString& t : {tipobd::Jet, tipobd::Sybase, tipobd::Informix}) {
        Globales().TipoBD = t;
        EXPECT_TRUE(cambia(7, QStringLiteral("A")));
    }
    EXPECT_TRUE(s4().isEmpty());
    EXPECT_TRUE(u.shown().isEmpty());
    // The second provider name mapped in VTODBC.OMX, so this kind reaches the same file.
    Globales().TipoBD = tipobd::MsOleDbSql;
    // With both key columns on the sheet the user is warned, but the change passes and one row is
    // written.
    columnas({"ORDEN", "DECISION", "DCOMPRA"});
    u.answer(ui::Answer::Ok);
    EXPECT_TRUE(cambia(7, QStringLiteral("B")));
    EXPECT_EQ(u.messages().value(0), QStringLiteral("No deben coexistir ORDEN y DCOMPRA en el mismo formato."));
    EXPECT_EQ(s4().size(), 1);
}

TEST(ErpTexto, SettingsKeyAndStatements)
{
    // Quotes protect a comma inside a field, as in "srv, 1433". A line break separates fields as a
    // comma does, outer blanks are dropped, and fewer than two fields give no address.
    const struct {
        const char* texto;
        bool ok;
        const char* servidor;
        const char* base;
    } casos[] = {
        {"srv,ERP", true, "srv", "ERP"},
        {"\"srv, 1433\",\"E R P\"\r\n", true, "srv, 1433", "E R P"},
        {" srv \r\n ERP \r\n", true, "srv", "ERP"},
        {"srv", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& k : casos) {
        const auto d = LeeDireccionERP(QString::fromUtf8(k.texto));
        // ASSERT rather than EXPECT: the loop stops on a mismatch, before a result is read that
        // may not be there.
        ASSERT_EQ(d.has_value(), k.ok) << k.texto;
        if (d) {
            EXPECT_EQ(d->servidor, QLatin1String(k.servidor));
            EXPECT_EQ(d->base, QLatin1String(k.base));
        }
    }
    Globales().reset();
    Globales().TipoBD = tipobd::SqlServer;
    // With no user set, the string asks for Integrated Security instead of a user and password.
    EXPECT_EQ(CadenaERP({QStringLiteral("srv"), QStringLiteral("ERP")}),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv;Integrated Security=SSPI;"
                             "Initial Catalog=ERP;"));
    Globales().UsuarioBD = QStringLiteral("vt");
    // A semicolon ends a value in a connection string, so this password must come out in quotes or
    // it would be cut after the a.
    Globales().ClaveBD = QStringLiteral("a;b");
    Globales().TipoBD = tipobd::MsOleDbSql;
    EXPECT_EQ(CadenaERP({QStringLiteral("srv"), QStringLiteral("ERP")}),
              QStringLiteral("Provider=MSOLEDBSQL;Persist Security Info=False;Data Source=srv;User ID=vt;Password=\"a;b\";"
                             "Initial Catalog=ERP;"));
    EXPECT_EQ(SentenciaCreaS4(),
              QStringLiteral("CREATE TABLE [S4_Veltrano]([FECHA] [nvarchar](10) NULL,[HORA] [nvarchar](8) NULL,[PLANTA] "
                             "[nvarchar](30) NULL,[ORDEN] [nvarchar](12) NULL,[DCOMPRA] [nvarchar](10) NULL,[DECISION] "
                             "[nvarchar](1) NULL,[ESTATUS] [nvarchar](1) NULL,[CREADO] [datetime] NULL,[MODIFICADO] "
                             "[datetime] NULL)"));
    // The index allows one row per date, time, ORDEN and DCOMPRA, which is the clash that the link
    // refuses with "ya existe".
    EXPECT_EQ(SentenciaIndiceS4(),
              QStringLiteral("CREATE UNIQUE CLUSTERED INDEX [Index_S4_Veltrano] ON [S4_Veltrano] ([FECHA] ASC, [HORA] ASC, "
                             "[ORDEN] ASC, [DCOMPRA] ASC) WITH (SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, DROP_EXISTING = "
                             "OFF, ONLINE = OFF) ON [PRIMARY]"));
    Globales().reset();
}

// Checks which column supplies the key and how it is trimmed and cut to the width of its column in
// S4_Veltrano.
TEST(ErpTexto, DocumentKey)
{
    Globales().reset();
    ArregloCaracteristicas& car = Globales().Caracteristicas;
    car.resize(3);
    car[1].ClaveCar = QStringLiteral("DCOMPRA");
    car[2].ClaveCar = QStringLiteral("ORDEN");
    Fila f;
    f.celdas = {{6, QStringLiteral(" 12345678901 ")}, {7, QStringLiteral(" 1234567890123 ")}};
    QString col;
    // ORDEN wins although DCOMPRA comes first on the sheet. Its 13 digits are cut to 12, the width
    // of ORDEN.
    EXPECT_EQ(OrtevLlaveDoc(f.editada(), &col), QStringLiteral("123456789012"));
    EXPECT_EQ(col, QStringLiteral("ORDEN"));
    f.celdas[7] = QStringLiteral("  ");
    // A blank ORDEN falls back to DCOMPRA, whose 11 digits are cut to 10.
    EXPECT_EQ(OrtevLlaveDoc(f.editada(), &col), QStringLiteral("1234567890"));
    EXPECT_EQ(col, QStringLiteral("DCOMPRA"));
    f.celdas[6] = QVariant();
    // With neither filled the key is empty. The column argument can be left out.
    EXPECT_EQ(OrtevLlaveDoc(f.editada()), QString());
    Globales().reset();
}

} // namespace
