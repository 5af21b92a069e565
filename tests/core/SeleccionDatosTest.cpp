/*
 * Follows a selection of sheet rows from the user's settings to an open recordset. UbicaRenglones
 * turns the two modes in ParamGrafica, one for each end, into a first and a last row number;
 * ConsultaAnalisis writes bounds by number or date into SQL and binds the filter's values;
 * IniDataProcOK runs that query. Settings, row numbers and connections live in Globales(),
 * Parametros() and Seleccion(), so they are reset around each test that uses them. The last tests
 * cover column lists and a server kind through ODBC.
 */
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Date and time as one VB serial number: whole days plus a fraction, so adding 1 moves one day on
// and keeps the hour.
double at(int y, int m, int d, int h = 8, int n = 0)
{
    return vt::vb::DateSerial(y, m, d) + vt::vb::TimeSerial(h, n, 0);
}

struct Fila {
    double fecha;
    // A QVariant, so that a row can have no measurement at all.
    QVariant diam;
    QString lote;
};

// A data sheet of the JET kind with the reserved columns and two
// characteristics, DIAM (measured, subgroups of `tam`) and LOTE (a text).
class SeleccionHoja : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        auto& g = vt::Globales();
        g.TipoBD = vt::tipobd::Jet;
        // Entry 0 describes the whole sheet and holds its column list; the characteristics start
        // at 1, hence three entries for two.
        g.Caracteristicas.resize(3);
        g.Caracteristicas[1].ClaveCar = "DIAM";
        g.Caracteristicas[1].TipoAnalisis = "V";
        g.Caracteristicas[1].TamSubgrupo = 5;
        g.Caracteristicas[2].ClaveCar = "LOTE";
        g.Caracteristicas[2].TipoAnalisis = "L";
        g.Caracteristicas[0].ColumnasSelect = "N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS,DIAM,LOTE";
        path = dir.filePath("F0001.mdb");
        cadena = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
        vt::db::Conexion::CreateJetDatabase(path);
        con.Open(cadena);
        con.Execute("CREATE TABLE H (N INTEGER, FECHA DATETIME, TURNO TEXT(10), OPERADOR TEXT(20), BITACORA TEXT(50), "
                    "FLAGS TEXT(10), DIAM DOUBLE, LOTE TEXT(20))");
        con.Execute("CREATE INDEX FN ON H (FECHA, N)");
    }
    void TearDown() override
    {
        // The recordsets in Seleccion() were opened on con, so they are let go before it closes.
        vt::Seleccion().reset();
        con.Close();
        reset();
    }
    static void reset()
    {
        vt::Globales().reset();
        vt::Parametros().reset();
        vt::Seleccion().reset();
    }

    // N comes from a counter that runs on between calls, so a second batch continues the
    // numbering: nine rows and then three give 1 to 12.
    void llena(const QList<Fila>& filas)
    {
        for (const Fila& f : filas)
            con.Execute("INSERT INTO H (N, FECHA, TURNO, DIAM, LOTE) VALUES (?, ?, '1', ?, ?)",
                        {++filasHoja, vt::vb::FromDate(f.fecha), f.diam, f.lote});
    }
    // Rows one a day from `desde`, DIAM missing on the rows listed.
    void diarias(double desde, int cuantas, QList<int> sinValor = {})
    {
        QList<Fila> filas;
        for (int i = 1; i <= cuantas; ++i)
            filas.append({desde + i - 1, sinValor.contains(i) ? QVariant() : QVariant(double(i)), "L" + vt::vb::CStr(i)});
        llena(filas);
    }
    // Opens the grid on the sheet with its cursor on row n and returns the rows found.
    std::pair<qint32, qint32> ubica(qint32 cursor)
    {
        auto& s = vt::Seleccion();
        s.HojaDatos = con.OpenRecordset("Select * from H order by FECHA,N", vt::db::CursorType::Keyset);
        // The search starts at the first row and skips none, so row 1 can be found too. With 0 the
        // cursor stays where the opening left it.
        if (cursor > 0)
            s.HojaDatos.Find("N = " + vt::vb::CStr(cursor), 0, vt::db::SearchDirection::Forward, 1);
        s.ClonHojaDatos = s.HojaDatos.Clone();
        // No valid answer is -1, so a result that was not filled in shows up.
        qint32 ini = -1, fin = -1;
        vt::UbicaRenglones(s.ClonHojaDatos, 1, ini, fin);
        return {ini, fin};
    }

    QTemporaryDir dir;
    QString path;
    QString cadena;
    vt::db::Conexion con;
    int filasHoja = 0;
};

TEST_F(SeleccionHoja, EmptySheetGivesNoRows)
{
    // Rows count from 1, so 0 stands for no row.
    EXPECT_EQ(ubica(0), std::make_pair(0, 0));
}

TEST_F(SeleccionHoja, ModesOnDailyRows)
{
    diarias(at(2024, 3, 1), 10, {1, 2, 10});
    auto& p = vt::Parametros().ParamGrafica;
    struct Case {
        int desde, hasta;
        qint32 ini, fin;
    };
    // Rows 3 to 9 have a DIAM. Mode 0 takes the numbers asked, 3 and 8; mode 1 the dates, where
    // row 7 at exactly 08:00 is included; mode 2 the first and last measured rows; mode 3 the
    // cursor, row 6. For 5/5, one subgroup forward from 6 ends at 7, and two back from 7 are rows
    // 4 to 7.
    const Case cases[] = {
        {0, 0, 3, 8}, {1, 1, 3, 7}, {2, 2, 3, 9}, {3, 3, 6, 6},
        {5, 5, 4, 7},   // one subgroup of 2 forward from the cursor, two back from there
        {0, 5, 3, 4}, {5, 3, 3, 6}, {3, 2, 6, 9},
    };
    vt::Globales().Caracteristicas[1].TamSubgrupo = 2;
    for (const Case& c : cases) {
        // Set again on each pass, because finding the rows writes dates back into the same
        // settings.
        p.ModoDesde = qint16(c.desde);
        p.ModoHasta = qint16(c.hasta);
        p.MuestraDesde = 3;
        p.MuestraHasta = 8;
        p.FechaDesde = at(2024, 3, 2, 12);
        p.FechaHasta = at(2024, 3, 7, 8);
        p.SubgruposDesde = 2;
        p.SubgruposHasta = 1;
        EXPECT_EQ(ubica(6), std::make_pair(c.ini, c.fin)) << c.desde << "/" << c.hasta;
        // The dates of the rows found are written back, except for mode 1.
        if (c.desde != 1) {
            // Row n is dated n March at 08:00, so the row number serves as the day.
            EXPECT_DOUBLE_EQ(p.FechaDesde, at(2024, 3, c.ini)) << c.desde;
        }
        if (c.hasta != 1) {
            EXPECT_DOUBLE_EQ(p.FechaHasta, at(2024, 3, c.fin)) << c.hasta;
        }
    }
    // Counting back past the first row stops there.
    p.ModoDesde = 5;
    p.ModoHasta = 3;
    p.SubgruposDesde = 10;
    // Ten subgroups of 2 would need 20 samples back from row 6. The answer is row 1 even though it
    // has no DIAM.
    EXPECT_EQ(ubica(6), std::make_pair(1, 6));
    EXPECT_DOUBLE_EQ(p.FechaDesde, at(2024, 3, 1));
    // Counting forward past the last row ends there, and its date bounds
    // the analysis query.
    p.ModoDesde = 3;
    p.ModoHasta = 5;
    p.SubgruposHasta = 10;
    EXPECT_EQ(ubica(6), std::make_pair(6, 10));
    EXPECT_DOUBLE_EQ(p.FechaHasta, at(2024, 3, 10));
    // Nothing after the last number asked.
    p.ModoDesde = 0;
    p.ModoHasta = 0;
    p.MuestraDesde = 11;
    // The sheet ends at row 10, so a start at 11 finds nothing and gives 0.
    EXPECT_EQ(ubica(6).first, 0);
}

TEST_F(SeleccionHoja, CursorSubgroup)
{
    diarias(at(2024, 3, 1), 9);
    auto& p = vt::Parametros().ParamGrafica;
    // Mode 4 takes the subgroup the cursor is in. With subgroups of 5, row 7 falls in the second,
    // which starts at 6.
    p.ModoDesde = 4;
    p.ModoHasta = 4;
    // Subgroup 2 (rows 6 to 10) is incomplete on nine rows: the last sample
    // is the end of subgroup 1.
    EXPECT_EQ(ubica(7), std::make_pair(6, 5));
    // These become rows 10 to 12, and row 10 completes the subgroup. Until then the end came
    // before the start, a pair callers must expect.
    diarias(at(2024, 3, 10), 3);
    EXPECT_EQ(ubica(7), std::make_pair(6, 10));
}

TEST_F(SeleccionHoja, PeriodsAroundTheCursor)
{
    // Row n is n March at 10:00 up to row 31; row 32 is 1 April and row 40 is 9 April.
    diarias(at(2024, 3, 1, 10), 40);   // 1 March to 9 April
    auto& p = vt::Parametros().ParamGrafica;
    p.ModoDesde = 6;
    p.ModoHasta = 6;
    struct Case {
        int unidadD, cantidadD, unidadH, cantidadH;
        qint32 cursor, ini, fin;
    };
    // Unit 2 counts days: from 15 March, two back and one on give rows 13 to 16. Unit 3 with 0 is
    // the cursor's own week, Monday 11 to Sunday 17. In the fourth case the period starts before
    // the first row and ends after the last, so the whole sheet is taken. The last two stay under
    // a day, even with 30 of unit 0, and keep just the cursor's row.
    const Case cases[] = {
        // Wednesday 13 March: the previous week starts Monday 4 March; the
        // month of 15 March ends before 1 April.
        {3, 1, 4, 0, 13, 4, 31},
        {3, 0, 3, 0, 13, 11, 17},
        {2, 2, 2, 1, 15, 13, 16},
        {4, 1, 5, 0, 15, 1, 40},
        {1, 0, 1, 0, 15, 15, 15},
        {0, 0, 0, 30, 15, 15, 15},
    };
    for (const Case& c : cases) {
        p.UnidadDesde = qint16(c.unidadD);
        p.CantidadDesde = qint16(c.cantidadD);
        p.UnidadHasta = qint16(c.unidadH);
        p.CantidadHasta = qint16(c.cantidadH);
        EXPECT_EQ(ubica(c.cursor), std::make_pair(c.ini, c.fin)) << c.unidadD << "," << c.cantidadD;
    }
}

TEST_F(SeleccionHoja, SameValueAsTheCursor)
{
    llena({{at(2024, 3, 1), 1.0, "A"}, {at(2024, 3, 2), 2.0, "O'B"}, {at(2024, 3, 3), 3.0, "B"},
           {at(2024, 3, 4), 4.0, "O'B"}, {at(2024, 3, 5), 5.0, "B"}, {at(2024, 3, 6), 6.0, "O'B"}});
    auto& p = vt::Parametros().ParamGrafica;
    p.ModoDesde = 7;
    p.ModoHasta = 7;
    p.ColumnaDesde = "LOTE";
    p.ColumnaHasta = "LOTE";
    // Row 3 holds B and the last B is row 5. The range runs between the two and so includes row 4,
    // which holds another value.
    EXPECT_EQ(ubica(3), std::make_pair(3, 5));
    EXPECT_EQ(vt::Seleccion().ValorDesde, "B");
    // The apostrophe in O'B must not end the text early in the search: the value is met in rows 2,
    // 4 and 6.
    EXPECT_EQ(ubica(4), std::make_pair(2, 6));
    EXPECT_EQ(vt::Seleccion().ValorHasta, "O'B");
    // Taken as a piece of SQL this value would match every row; taken as a plain text it matches
    // none.
    EXPECT_EQ(vt::GrafRen7(vt::Seleccion().ClonHojaDatos, "LOTE", "' or ''='", "INI"), 0);
}

TEST_F(SeleccionHoja, QueryBoundsByNumberOrDate)
{
    auto& p = vt::Parametros().ParamGrafica;
    auto& s = vt::Seleccion();
    // Set by hand, since no rows are located here: ConsultaAnalisis reads what an earlier
    // UbicaRenglones would have left.
    s.RenglonIni = 3;
    s.RenglonFin = 8;
    p.FechaDesde = at(2024, 3, 2, 12);
    p.FechaHasta = at(2024, 3, 7);
    const QString cols = "N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS,DIAM,LOTE";
    struct Case {
        int desde, hasta;
        const char* range;
    };
    // Modes 0 and 7 bound by row number, modes 1, 2, 5 and 6 by date. Each end follows its own
    // mode, so one query can mix the two.
    const Case cases[] = {
        {0, 7, "((N >= 3) and (N <= 8))"},
        {7, 1, "((N >= 3) and (Fecha <= #2024-03-07 08:00:00#))"},
        {2, 0, "((Fecha >= #2024-03-02 12:00:00#) and (N <= 8))"},
        {6, 5, "((Fecha >= #2024-03-02 12:00:00#) and (Fecha <= #2024-03-07 08:00:00#))"},
    };
    for (const Case& c : cases) {
        p.ModoDesde = qint16(c.desde);
        p.ModoHasta = qint16(c.hasta);
        EXPECT_EQ(vt::ConsultaAnalisis("H", "", cols, "*", 0, 0).sql,
                  "Select " + cols + " from H where " + c.range + " order by Fecha,N");
    }
    // The modes are still 6 and 5 from the last case, so both periods are bounded by date.
    s.SegundoPeriodo = true;
    p.FechaDesde2 = at(2024, 4, 1, 0);
    p.FechaHasta2 = at(2024, 4, 2, 0);
    const vt::ConsultaAnalisisT q = vt::ConsultaAnalisis("H", "LOTE = 'x'", cols, "DIAM", 0, 0);
    // The periods are joined by or inside their own parentheses, so the filter applies to both.
    // Naming DIAM keeps the row's own columns but drops FLAGS and LOTE, and the filter's value
    // leaves the text for a parameter.
    EXPECT_EQ(q.sql, "Select N,FECHA,TURNO,OPERADOR,BITACORA,DIAM from H where (((Fecha >= #2024-03-02 12:00:00#) and "
                     "(Fecha <= #2024-03-07 08:00:00#)) or ((Fecha >= #2024-04-01 00:00:00#) and (Fecha <= "
                     "#2024-04-02 00:00:00#))) and ([LOTE] = ?) order by Fecha,N");
    EXPECT_EQ(q.params, QVariantList({"x"}));
    // A union format on JET with a filter is not ordered.
    vt::Globales().TipoFormato = "U";
    EXPECT_FALSE(vt::ConsultaAnalisis("H", "LOTE = 'x'", cols, "*", 0, 0).sql.contains("order by"));
    // A filter of blanks counts as none, so the order stays.
    EXPECT_TRUE(vt::ConsultaAnalisis("H", " ", cols, "*", 0, 0).sql.endsWith("order by Fecha,N"));
}

TEST_F(SeleccionHoja, IniDataProcOKOpensTheFilteredRows)
{
    llena({{at(2024, 3, 1), 1.0, "A"}, {at(2024, 3, 2), 2.0, "O'B"}, {at(2024, 3, 3), 3.0, "B"},
           {at(2024, 3, 4), 4.0, "O'B"}});
    auto& p = vt::Parametros().ParamGrafica;
    auto& s = vt::Seleccion();
    p.ModoDesde = 0;
    p.ModoHasta = 0;
    s.RenglonIni = 1;
    s.RenglonFin = 4;
    const QString cols = vt::Globales().Caracteristicas[0].ColumnasSelect;
    vt::db::Recordset rs;
    // The doubled quote is SQL for one apostrophe, so the filter looks for O'B and finds rows 2
    // and 4.
    ASSERT_TRUE(vt::IniDataProcOK(cadena, "H", "LOTE = 'O''B'", rs, cols, "*", 0, 0));
    QList<int> ns;
    for (; !rs.Eof(); rs.MoveNext())
        ns << rs.value("N").toInt();
    EXPECT_EQ(ns, QList<int>({2, 4}));
    // Finding no rows returns false as well, and the analysis connection is left closed.
    EXPECT_FALSE(vt::IniDataProcOK(cadena, "H", "LOTE = 'none'", rs, cols, "*", 0, 0));
    EXPECT_FALSE(s.ConAnalisis.isOpen());

    // Refused filters show why and never open the database.
    vt::ui::TestUi ui;
    // A second statement, a comment and a subquery: three things that go beyond a plain condition.
    for (const char* bad : {"DIAM > 0; DELETE FROM H", "DIAM > 0 -- x", "N in (select N from H)"}) {
        ui.answer(vt::ui::Answer::Ok);
        EXPECT_FALSE(vt::IniDataProcOK(cadena, "H", bad, rs, cols, "*", 0, 0)) << bad;
        EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
        EXPECT_FALSE(s.ConAnalisis.isOpen());
    }
    // Still four rows, so the DELETE in the first filter did not run.
    EXPECT_EQ(con.OpenRecordset("Select count(*) AS C from H").value("C").toInt(), 4);

    // An error of the database reports the query.
    ui.answer(vt::ui::Answer::Ok);
    // Table NOHAY does not exist, so the failure comes from running the query and not from the
    // check of the filter.
    EXPECT_FALSE(vt::IniDataProcOK(cadena, "NOHAY", "", rs, cols, "*", 0, 0));
    EXPECT_TRUE(ui.last().text.startsWith("Module1. IniDataProcOK%.\n\n"));
    EXPECT_TRUE(ui.last().text.contains("from NOHAY where"));
}

TEST_F(SeleccionHoja, StackedCharacteristics)
{
    diarias(at(2024, 3, 1), 3);
    auto& p = vt::Parametros().ParamGrafica;
    p.FechaDesde = at(2024, 3, 1, 0);
    p.FechaHasta = at(2024, 3, 31, 0);
    const vt::ConsultaAnalisisT two = vt::ConsultaAnalisis("H", "", "", "", 1, 2);
    // One Select per characteristic, joined by UNION ALL. X tells which one a row came from, and
    // ordering by N and then X puts the values of one sheet row side by side.
    EXPECT_EQ(two.sql, "Select N,1 AS X,FECHA,TURNO,OPERADOR,BITACORA,[DIAM] from H where (Fecha >= #2024-03-01 "
                       "00:00:00#) and (Fecha <= #2024-03-31 00:00:00#) UNION ALL Select N,2 AS "
                       "X,FECHA,TURNO,OPERADOR,BITACORA,[LOTE] from H where (Fecha >= #2024-03-01 00:00:00#) and "
                       "(Fecha <= #2024-03-31 00:00:00#) order by N,X");

    // Three from the last one: without the monitor right the user is told.
    QList<QString> told;
    vt::Globales().MensaBox = [&](const QString& t, vt::ui::Icon, double) { told << t; };
    vt::db::Recordset rs;
    // Starts at characteristic 2, the last of the sheet, so what is asked for beyond it is not
    // there.
    EXPECT_FALSE(vt::IniDataProcOK(cadena, "H", "", rs, "", "", 2, 3));
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(" (3)"));
    EXPECT_TRUE(vt::Seleccion().SaltaRedibujo);
    // With it the query is built from the one that exists.
    vt::Globales().DerechosUsuario = vt::DerechosUsuarioT::DesdeTexto("000000001", 0);
    ASSERT_TRUE(vt::IniDataProcOK(cadena, "H", "", rs, "", "", 2, 3));
    // One characteristic is left, so there is nothing to join: a single Select gives the sheet's
    // three rows, and no second message appears.
    EXPECT_FALSE(rs.Source().contains("UNION"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(told.size(), 1);
}

TEST(SeleccionColumnas, FramedListAndRanges)
{
    vt::ArregloCaracteristicas c(5);
    c[1].ClaveCar = "A";
    c[2].ClaveCar = "B";
    c[3].ClaveCar = "C";
    c[4].ClaveCar = "D";
    // An empty list means all columns. Entry 0 is skipped, and each name stands between _ and ?,
    // so that A cannot be taken for part of a longer name.
    EXPECT_EQ(vt::CamposSeleccion(c, ""), "_A?_B?_C?_D?");
    EXPECT_EQ(vt::CamposSeleccion(c, "1-2,4"), "_A?_B?_D?");
    // The sheet has four columns: 3-9 is cut to 3 and 4, while 7 and 0 name no column and are
    // passed over.
    EXPECT_EQ(vt::CamposSeleccion(c, "3-9, 7,0"), "_C?_D?");
    // The flags count from 0 and the text from 1, so the first three become 1-3. Runs are
    // shortened even when just two long, as 4-5 shows.
    EXPECT_EQ(vt::TextoSeleccion({true, true, true, false, true}), "1-3,5");
    EXPECT_EQ(vt::TextoSeleccion({false, true, false, true, true}), "2,4-5");
    EXPECT_EQ(vt::TextoSeleccion({false, false}), "");
}

} // namespace

// A server kind reads the same query through the ODBC driver manager, the
// filter's values bound there too.
TEST(SeleccionServidor, FilterValuesBoundThroughOdbc)
{
    // This test has no fixture, so it clears the shared state itself, here and at its end.
    vt::Globales().reset();
    vt::Parametros().reset();
    vt::Seleccion().reset();
    QTemporaryDir dir;
    // SQLite stands behind the ODBC driver, while TipoBD below names the server kind whose path
    // through the code is wanted.
    const QString cadena = "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                           dir.filePath("srv.db") + ";Timeout=10000;";
    {
        // The inner block closes this connection before IniDataProcOK opens its own on the same
        // file.
        vt::db::Conexion con;
        con.Open(cadena);
        con.Execute("CREATE TABLE H (N INTEGER, FECHA TEXT, TURNO INTEGER, OPERADOR TEXT, BITACORA TEXT, "
                    "LOTE TEXT)");
        const char* lotes[] = {"A", "O'B", "B", "O'B"};
        // TURNO alternates 2, 1, 2, 1, and the date is built in SQL, so n = 2 gives 2024-03-02.
        for (int n = 1; n <= 4; ++n)
            con.Execute("INSERT INTO H VALUES (?, '2024-03-0' || ?, ?, 'op', NULL, ?)",
                        {n, n, 1 + n % 2, QString::fromLatin1(lotes[n - 1])});
    }
    auto& g = vt::Globales();
    g.TipoBD = vt::tipobd::SqlServer;
    g.Caracteristicas.resize(2);
    g.Caracteristicas[1].ClaveCar = "LOTE";
    g.Caracteristicas[1].TipoAnalisis = "L";
    auto& s = vt::Seleccion();
    s.RenglonIni = 1;
    s.RenglonFin = 4;
    vt::db::Recordset rs;
    // and binds tighter than or: LOTE gives rows 2 and 4, turno = 2 gives 1 and 3, and not n = 1
    // removes row 1, which leaves 2, 3 and 4.
    ASSERT_TRUE(vt::IniDataProcOK(cadena, "H", "[LOTE] = 'O''B' or turno = 2 and not n = 1", rs, "N,LOTE", "*", 0, 0));
    QList<int> ns;
    for (; !rs.Eof(); rs.MoveNext())
        ns << rs.value("N").toInt();
    EXPECT_EQ(ns, QList<int>({2, 3, 4}));
    // Closed before Seleccion() is reset, since that object holds the connection the rows were
    // read through.
    rs.Close();
    s.reset();
    vt::Globales().reset();
}
