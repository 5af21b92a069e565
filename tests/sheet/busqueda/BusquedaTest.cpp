/*
 * Runs the search for one characteristic over the fixture's sheets and checks it against results
 * reached another way, such as SQLite's own row counts and the IndicesCapacidad figures. The
 * fixture tests share one path: alcance sets the scope, busca counts and then reads the sheets,
 * and the outcome is read from hojas, Valores, estadisticas, log and the grid texts. Some change
 * the catalog, a sheet or the filter first, or step in through the hooks etiqueta and detener
 * while busca runs. The plain tests check the filter texts, the statistics and the column store
 * without a plant.
 */
#include "BusquedaFixture.h"

#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace {

using vt::BusquedaGeneral;
using vt::ValoresBusqueda;

// Rows of a sheet in the period, counted by SQLite alone.
qint64 cuenta(const QString& path, const char* where = "Fecha >= '2025-01-06 00:00:00' AND Fecha <= '2025-01-08 23:59:59'")
{
    // Opens read only, so the check cannot change the sheet it counts. If opening or preparing
    // fails, st stays null, sqlite3_step gives an error code instead of a row, and the result is
    // -1, which no count can equal.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // The condition is pasted in as SQL, so "1" counts the whole table.
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM Datos WHERE ") + where;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

class Busqueda : public vt::test::BusquedaMuestra {};

TEST_F(Busqueda, GathersTheCharacteristicFromEverySheetOfTheScope)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    QString error;
    ASSERT_TRUE(b.busca(config, &error)) << error.toStdString();

    // DIAM is configured in DIMEN only: the four sheets of that format.
    ASSERT_EQ(b.hojas.size(), 4u);
    qint64 total = 0;
    for (const auto& h : b.hojas) {
        EXPECT_EQ(h.formato, "DIMEN");
        EXPECT_EQ(h.registros, cuenta(h.hoja)) << h.hoja.toStdString();
        EXPECT_TRUE(b.log.contains(h.hoja + ".  " + vt::LangText(47, 68) + " " + QString::number(h.registros)));
        total += h.registros;
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(b.Valores.filas(), total);
    EXPECT_EQ(b.hojasFallidas, 0);

    // Columns: three codes, the six reserved columns, then DIMEN's four.
    ASSERT_EQ(b.Valores.columnas(), 13);
    // Columns count from 1 and this array from 0, hence claves[c - 1]. The codes take columns 1 to
    // 3, the reserved ones 4 to 9 and the characteristics 10 to 13; the tests below lean on 10 for
    // DIAM and 13 for ACABADO.
    const char* claves[] = {"", "", "", "N", "Fecha", "Turno", "Operador", "Bitacora", "Flags", "DIAM", "LONG", "RUGOS", "ACABADO"};
    for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(b.CaracteristicasBusqueda[c].ClaveCar, claves[c - 1]) << c;
    // The key puts the analysis kind before the code, V here, and X for a reserved column, so one
    // code can have several columns.
    EXPECT_EQ(b.CaracteristicasBusqueda[10].ClaveBusqueda, "V.DIAM");
    EXPECT_EQ(b.CaracteristicasBusqueda[4].ClaveBusqueda, "X.N");
    EXPECT_EQ(b.CaracteristicasBusqueda[10].Descripciones[1], "Diámetro");
    EXPECT_EQ(b.CaracteristicasBusqueda[10].Descripciones[2], "Diameter");
    EXPECT_EQ(b.CaracteristicasBusqueda[5].Descripciones[2], "Date Time");
    EXPECT_EQ(b.CaracteristicasBusqueda[10].FormatoValor, "##0.000");
    EXPECT_EQ(b.CaracteristicasBusqueda[10].FormatoMedia, "###0.0000");
    // The lookup ignores case and gives -99 for an unknown code, which is outside the column
    // numbers.
    EXPECT_EQ(b.UbicaCol("diam"), 10);
    EXPECT_EQ(b.UbicaCol("XYZ"), -99);

    // Rows in sheet order, the codes beside each.
    EXPECT_EQ(b.Valores.texto(1, 1), b.hojas[0].producto);
    EXPECT_EQ(b.Valores.texto(1, 2), b.hojas[0].maquina);
    EXPECT_EQ(b.Valores.texto(total, 1), b.hojas.back().producto);
    EXPECT_TRUE(b.Valores.numero(1, 10).has_value());
    EXPECT_EQ(b.Valores.clase(5), ValoresBusqueda::Clase::Fecha);
    EXPECT_GE(b.Valores.valor(1, 5).toDateTime(), vt::vb::FromDate(b.desde));
    {
        // The dates read are the sheet's own, to the second.
        vt::db::Conexion con;
        con.Open(vt::ConnStr(b.hojas[0].hoja));
        vt::db::Recordset rs = con.OpenRecordset("Select Fecha From Datos Where Fecha >= #2025-01-06# Order By N");
        for (qint64 r = 1; r <= 5; ++r, rs.MoveNext())
            EXPECT_EQ(b.Valores.valor(r, 5).toDateTime(), rs.value(0).toDateTime()) << r;
    }

    // At most two statements per sheet on the sheets; on the catalog a
    // fixed number.
    EXPECT_LE(b.sentenciasHojas, 2 * 4);
    EXPECT_LE(b.sentenciasCatalogo, 4);
    EXPECT_EQ(b.estadisticas[10].NDatos, total);
    EXPECT_GT(b.estadisticas[10].CP, 0);
    EXPECT_EQ(b.estadisticas[13].NDatos, total);   // text column: its count only
    EXPECT_EQ(b.estadisticas[13].Media, 0);
}

TEST_F(Busqueda, GridHasHeaderRowsDataAndSummary)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    const int R = int(b.Valores.filas());
    // Ten heading rows, a blank one, R data rows, a separating one, fifteen summary rows and a
    // last blank one: 10 + 1 + R + 1 + 15 + 1 = 28 + R. The label column makes 14 of the 13 value
    // columns.
    ASSERT_EQ(b.filasTabla(), 28 + R);
    EXPECT_EQ(b.columnasTabla(), 14);
    const QStringList labels = {"CC", "NC", "UC", "CN", "TA", "TL", "ES", "EC", "EI", "TS"};
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(b.textoTabla(r, 0), labels[r]);
    EXPECT_EQ(b.textoTabla(1, 1), "Producto");
    EXPECT_EQ(b.textoTabla(1, 2), "Máquina");
    EXPECT_EQ(b.textoTabla(1, 3), "Formato");
    EXPECT_EQ(b.textoTabla(0, 10), "DIAM");
    EXPECT_EQ(b.textoTabla(2, 10), "mm");
    EXPECT_EQ(b.textoTabla(4, 10), "V");
    EXPECT_EQ(b.textoTabla(9, 10), "5");
    EXPECT_EQ(b.textoTabla(10, 0), "");
    EXPECT_EQ(b.textoTabla(11, 0), "1");
    EXPECT_EQ(b.textoTabla(10 + R, 0), QString::number(R));
    EXPECT_EQ(b.textoTabla(11, 10).trimmed().size(), 6);   // "##0.000": 25.012
    // Valores row r stands at grid row 10 + r, and the summary begins after one separating row.
    // With R = 5 the data end at row 15 and N stands at row 17.
    const int s = 12 + R;
    const QStringList summary = {"N", "MIN", "MAX", "AVG", "RP", "SD", "SS", "PP", "PPK", "SR", "CP", "CPK", "FA", "FB", "FI"};
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(b.textoTabla(s + k, 0), summary[k]);
    EXPECT_EQ(b.textoTabla(s, 10), QString::number(R));
    EXPECT_EQ(b.textoTabla(s, 9), "");
    // A text column (ACABADO) is counted only: no minimum, mean or index.
    ASSERT_EQ(b.CaracteristicasBusqueda[13].ClaveCar, "ACABADO");
    EXPECT_EQ(b.textoTabla(s, 13), QString::number(R));
    for (int k = 1; k < 15; ++k)
        EXPECT_EQ(b.textoTabla(s + k, 13), "") << summary[k].toStdString();
    // The names in the second language come from the language table in it.
    EXPECT_EQ(b.textoTabla(3, 5), vt::Globales().TablaIdioma.text(2, 48, 68));
    EXPECT_EQ(b.textoTabla(3, 5), "Date Time");
    EXPECT_EQ(b.textoTabla(27 + R, 0), "");

    // Takes first row, first column, last row and last column. Tabs part the cells and a carriage
    // return parts the rows, with none after the last; row 0 has no text in columns 1 to 3, so
    // only its tabs remain.
    const QString clip = b.textoPortapapeles(0, 0, 1, 3);
    EXPECT_EQ(clip, "CC\t\t\t\rNC\tProducto\tMáquina\tFormato");
}

TEST_F(Busqueda, WithNoSheetTheGridKeepsTheCodeColumnsAndTheLabels)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    b.desde = vt::vb::DateSerial(2030, 1, 1);
    b.hasta = b.desde + 1;
    // Finding nothing is a success, not an error. The grid then has R = 0, so 28 rows with N at
    // row 12, and its columns are the label and the three codes.
    ASSERT_TRUE(b.busca(config, nullptr));
    EXPECT_TRUE(b.hojas.empty());
    EXPECT_EQ(b.columnasTabla(), 4);
    EXPECT_EQ(b.filasTabla(), 28);
    EXPECT_EQ(b.textoTabla(1, 1), "Producto");
    EXPECT_EQ(b.textoTabla(12, 0), "N");
}

TEST_F(Busqueda, TwoAnalysisKindsOfOneCharacteristicGiveTwoColumns)
{
    // Moves DIAM to kind A on TORNO2 alone, and the insert adds a row of the same kind for
    // EJE-100. TORNO1 keeps V, so the scope holds two kinds of one characteristic.
    config.Execute("UPDATE CXP SET CXPANALI = 'A' WHERE CXPMAQUI = 'TORNO2' AND CXPCARAC = 'DIAM'");
    config.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPTSUBG, CXPDECIM) "
                   "VALUES ('TORNO2', 'EJE-100', 'DIAM', 'A', 'S', 1, 0)");
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    QStringList keys;
    for (int c = 10; c <= b.Valores.columnas(); ++c)
        if (b.CaracteristicasBusqueda[c].ClaveCar == "DIAM")
            keys << b.CaracteristicasBusqueda[c].ClaveBusqueda;
    EXPECT_EQ(keys, (QStringList{"V.DIAM", "A.DIAM"}));
    EXPECT_EQ(b.UbicaCol("DIAM"), 10);
}

// The faults of the search: each row a way a sheet or a filter goes wrong
// and what the log and the result say of it.
TEST_F(Busqueda, FiltersAreCheckedAndFailedSheetsAreSaid)
{
    // A filter that does not parse is refused before any sheet is read.
    {
        BusquedaGeneral b;
        alcance(b, "DIAM");
        b.filtro = "DIAM > 25 and (";
        QString error;
        EXPECT_FALSE(b.busca(config, &error));
        // The filter is 15 characters long, so 16 is the place just after the open bracket, where
        // the text ends too early.
        EXPECT_TRUE(error.contains("16")) << error.toStdString();
        EXPECT_TRUE(b.hojas.empty());
        EXPECT_EQ(b.sentenciasHojas, 0);
    }
    // A statement hidden in the filter goes nowhere.
    {
        BusquedaGeneral b;
        alcance(b, "DIAM");
        b.filtro = "DIAM > 0); DELETE FROM Datos; --";
        EXPECT_FALSE(b.busca(config, nullptr));
        EXPECT_EQ(cuenta(hoja("DIMEN", "TORNO1", "EJE-100"), "1"), 300);
    }
    // The search text is one literal whatever quotes it holds.
    {
        BusquedaGeneral b;
        alcance(b, "ACABADO");
        b.filtro = vt::FiltroBuscar("ACABADO", "B'R");
        // The quote is doubled, so it stays inside the literal and the search is for B'R. No cell
        // holds it, which leaves hojas empty without any sheet counting as failed.
        EXPECT_EQ(b.filtro, "(ACABADO like '%B''R%')");
        ASSERT_TRUE(b.busca(config, nullptr));
        EXPECT_EQ(b.hojasFallidas, 0);
        EXPECT_TRUE(b.hojas.empty());
        // The same object searches again, so busca has to drop the earlier result first.
        b.filtro = vt::FiltroBuscar("ACABADO", "BR");
        ASSERT_TRUE(b.busca(config, nullptr));
        ASSERT_FALSE(b.hojas.empty());
        for (qint64 r = 1; r <= b.Valores.filas(); ++r)
            ASSERT_EQ(b.Valores.texto(r, 13), "BR");
    }
    // A column of another format: the format's sheets say so.
    {
        BusquedaGeneral b;
        alcance(b, "DIAM");
        // [SHIFT] is a known word that becomes TURNO, so RAYAS alone makes the sheets refuse the
        // filter. The four log lines are the four DIMEN sheets.
        b.filtro = "[SHIFT] = '1' and RAYAS > 0";
        ASSERT_TRUE(b.busca(config, nullptr));
        EXPECT_TRUE(b.hojas.empty());
        ASSERT_EQ(b.log.size(), 4);
        for (const QString& line : b.log)
            EXPECT_TRUE(line.contains("RAYAS") && !line.contains("Registros")) << line.toStdString();
    }
    // A damaged sheet: its line gives the error, the closing line counts it.
    {
        // Overwrites a sheet with bytes that are no database. This block stays last, since the
        // folder is shared by the whole test and the sheet is lost to any block after it.
        vt::test::writeAll(hoja("DIMEN", "TORNO2", "BUJE-20"), QByteArray(4096, 'x'));
        BusquedaGeneral b;
        alcance(b, "DIAM");
        ASSERT_TRUE(b.busca(config, nullptr));
        EXPECT_EQ(b.hojas.size(), 3u);
        EXPECT_EQ(b.hojasFallidas, 1);
        const QString bad = QDir::cleanPath(hoja("DIMEN", "TORNO2", "BUJE-20"));
        bool said = false;
        for (const QString& line : b.log)
            if (line.startsWith(bad) && !line.contains("Registros"))
                said = true;
        EXPECT_TRUE(said) << b.log.join("\n").toStdString();
        EXPECT_TRUE(b.log.last().endsWith(" 1")) << b.log.last().toStdString();
    }
}

TEST_F(Busqueda, AJetSheetIsReadWhenItOrItsLogWasWrittenInThePeriod)
{
    const QString path = hoja("DIMEN", "TORNO1", "EJE-100");
    const QDateTime old(QDate(2024, 12, 1), QTime(8, 0));
    auto age = [](const QString& p, const QDateTime& t) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    // 1 December 2024 lies before the period, so the sheet is passed over by its file time,
    // without a log line, although it holds rows of the period.
    age(path, old);
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    EXPECT_EQ(b.hojas.size(), 3u);
    for (const QString& line : b.log)
        EXPECT_FALSE(line.contains("EJE-100") && line.contains("TORNO1/")) << line.toStdString();

    // SQLite can keep fresh rows in the -wal file for a while without touching the main file, so
    // the main file's time alone could miss a new row. The time is set after writing, because
    // writing sets it to now.
    vt::test::writeAll(path + "-wal", QByteArray());
    age(path + "-wal", QDateTime(QDate(2025, 1, 7), QTime(9, 0)));
    EXPECT_EQ(vt::UltimaEscrituraJet(path), QDateTime(QDate(2025, 1, 7), QTime(9, 0)));
    ASSERT_TRUE(b.busca(config, nullptr));
    EXPECT_EQ(b.hojas.size(), 4u);
}

TEST_F(Busqueda, RowsGainedOrLostBetweenThePassesAreReadAsTheyAre)
{
    const QString first = hoja("DIMEN", "TORNO1", "EJE-100");
    const QString second = hoja("DIMEN", "TORNO1", "EJE-150");
    struct Case {
        const char* what;
        const char* sql;
        const QString* sheet;
        int change;
    } cases[] = {
        {"gained", nullptr,
         &first, +2},
        {"lost", "DELETE FROM Datos WHERE N IN (SELECT N FROM Datos WHERE Fecha >= '2025-01-06' ORDER BY N LIMIT 3)", &second, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusquedaGeneral b;
        alcance(b, "DIAM");
        bool done = false;
        b.etiqueta = [&](const QString& text) {
            // Acts once, at the first progress text that opens with this phrase. The change has to
            // land after the counting and before the changed sheet is read, or the totals checked
            // below would not differ.
            if (done || !text.startsWith(vt::LangText(41, 68) + " "))
                return;
            done = true;
            if (!c.sql) {
                // Two copies of a row of the period, under new numbers.
                vt::db::Conexion con;
                con.Open(vt::ConnStr(*c.sheet));
                vt::db::Recordset rs = con.OpenRecordset("Select * From Datos Where Fecha >= #2025-01-07#");
                QStringList names, marks;
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    names << "[" + rs.field(i).Name() + "]";
                    marks << "?";
                }
                for (int k = 1; k <= 2; ++k) {
                    QVariantList values;
                    // Field 0 is N, which takes 100001 and then 100002. The other fields repeat
                    // the record rs stands on, so both copies share its date and its place in the
                    // period.
                    for (int i = 0; i < rs.FieldCount(); ++i)
                        values << (i == 0 ? QVariant(100000 + k) : rs.value(i));
                    con.Execute("INSERT INTO Datos (" + names.join(",") + ") VALUES (" + marks.join(",") + ")", values);
                }
                return;
            }
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(*c.sheet).constData(), &db);
            char* msg = nullptr;
            EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
            sqlite3_free(msg);
            sqlite3_close(db);
        };
        qint64 counted = 0;
        ASSERT_TRUE(b.busca(config, nullptr));
        for (const auto& h : b.hojas)
            counted += h.registros;
        // registros keeps the count made before the change, so the table holds counted + 2 when
        // rows are gained and counted - 3 when they are lost. The loop below catches leftover
        // blank rows, which would have no code in column 1.
        EXPECT_EQ(b.Valores.filas(), counted + c.change);
        for (qint64 r = 1; r <= b.Valores.filas(); ++r)
            ASSERT_FALSE(b.Valores.vacio(r, 1)) << "empty row " << r;
    }
}

TEST_F(Busqueda, StopDuringTheFirstPassReadsTheSheetsListedSoFar)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    int calls = 0;
    // Answers yes only on its second call, so the search has to remember the stop rather than ask
    // again and go on.
    b.detener = [&] { return ++calls == 2; };
    ASSERT_TRUE(b.busca(config, nullptr));
    EXPECT_TRUE(b.detenida);
    EXPECT_EQ(b.hojas.size(), 2u);
    EXPECT_TRUE(b.log.first().endsWith(" " + vt::LangText(45, 68))) << b.log.first().toStdString();
    // Stopping ends the listing, not the reading: the two sheets already listed are read in full.
    EXPECT_EQ(b.Valores.filas(), b.hojas[0].registros + b.hojas[1].registros);
}

TEST(BusquedaTexto, FilterWordsAndSelections)
{
    vt::ArregloCaracteristicas sin(2), conLog(2);
    conLog[1].ClaveCar = "log";
    // [LOG] becomes BITACORA only when no characteristic bears that code; with conLog it stays.
    // The word match ignores case, and an unclosed bracket is left as it is.
    struct { const char* in; const vt::ArregloCaracteristicas* cars; const char* out; } cases[] = {
        {"[DateTime] > #2025-01-01# and [shift]='1'", &sin, "FECHA > #2025-01-01# and TURNO='1'"},
        {"[OPERATOR] like 'A%' or [Log] like '%x%' or [LOG] is null", &sin, "OPERADOR like 'A%' or BITACORA like '%x%' or BITACORA is null"},
        {"[LOG] = 'x' and [SHIFT] = 2", &conLog, "[LOG] = 'x' and TURNO = 2"},
        {"[DATETIME", &sin, "[DATETIME"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vt::TraduceFiltro(c.in, *c.cars), c.out) << c.in;
    EXPECT_EQ(vt::Reemplaza("a[x][X]b", "X", "y"), "ayyb");
    // Entry 0 is passed over, so the list counts from 1, and unlike the filter words the match
    // minds case.
    const QStringList lista = {"ignored", "DIMEN", "INSPEC"};
    EXPECT_TRUE(vt::Selected("INSPEC", lista));
    EXPECT_FALSE(vt::Selected("ignored", lista));
    EXPECT_FALSE(vt::Selected("dimen", lista));
}

// StatCalc is IndicesCapacidad over the column's numeric cells, whatever
// else the column holds.
TEST(BusquedaEstadistica, StatCalcIsIndicesCapacidadOverTheNumericCells)
{
    vt::Globales().reset();
    vt::Globales().RutaConf = vt::test::buildPath("OMx/");   // the normal tables
    // Twenty cells: two nulls, one empty text, "abc" and 16 numeric ones, since the text "25.01"
    // is also taken as a number.
    const QVariant cells[] = {25.01, QVariant(), 24.98, "abc", 25.03, 25.00, "", 24.97, 25.02, QVariant(), 24.99,
                              25.04, 25.00, 24.96, "25.01", 25.02, 24.98, 25.00, 25.03, 24.99};
    ValoresBusqueda v;
    v.reinicia(std::size(cells));
    v.agregaColumna(ValoresBusqueda::Clase::Numero);
    std::vector<std::optional<double>> numbers;
    for (qint64 r = 1; r <= v.filas(); ++r) {
        v.pon(r, 1, cells[r - 1]);
        const QVariant& c = cells[r - 1];
        if (c.typeId() == QMetaType::Double)
            numbers.push_back(c.toDouble());
        else if (c.toString() == "25.01")
            numbers.push_back(25.01);
    }
    // Equality comes first so that two equal infinities pass, whose difference would be no number.
    // Otherwise the tolerance is relative to the larger value.
    auto near = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); };
    for (qint16 n : {1, 3, 5}) {
        for (const char* sides : {"B", "S", "I"}) {
            vt::IndicesCap ref;
            vt::IndicesCapacidad(numbers, sides, 25.05, 25.0, 24.95, n, ref);
            vt::EstadisticaColumna e;
            qint16 t = n;
            // The argument order differs: StatCalc takes 25.05, 24.95, 25.0 and IndicesCapacidad
            // takes 25.05, 25.0, 24.95. A copy of n is passed because StatCalc can change the
            // subgroup size it is given.
            vt::StatCalc(sides, 25.05, 24.95, 25.0, t, v, 1, e);
            const std::pair<double, double> fields[] = {
                {e.NDatos, ref.count}, {e.Min, ref.min},   {e.Max, ref.max},     {e.Media, ref.mean},
                {e.RangoP, ref.meanRange}, {e.SDRMC, ref.sdN}, {e.SDSSD, ref.sdN1}, {e.SDRD2, ref.sdR},
                {e.SDRG, ref.sdT},   {e.PP, ref.Pp},     {e.PPK, ref.Ppk},     {e.CP, ref.Cp},
                {e.CPK, ref.Cpk},    {e.CPM, ref.Cpm},   {e.CPMK, ref.Cpmk},   {e.acn, ref.inside},
                {e.acni, ref.below}, {e.acns, ref.above}};
            for (size_t i = 0; i < std::size(fields); ++i)
                EXPECT_TRUE(near(fields[i].first, fields[i].second))
                    << "n=" << n << " sides=" << sides << " field " << i << ": " << fields[i].first << " vs " << fields[i].second;
            EXPECT_EQ(e.NDatos, 16);
        }
    }
    // Subgroups of one: the mean of the n - 1 moving ranges; size 0 is 1.
    ValoresBusqueda w;
    w.reinicia(3);
    w.agregaColumna(ValoresBusqueda::Clase::Numero);
    w.pon(1, 1, 1.0);
    w.pon(2, 1, 3.0);
    w.pon(3, 1, 2.0);
    vt::EstadisticaColumna e;
    qint16 t = 0;
    vt::StatCalc("B", 4, 0, 2, t, w, 1, e);
    EXPECT_EQ(t, 1);
    // The ranges are |3 - 1| = 2 and |2 - 3| = 1, so their mean is 3 / 2 = 1.5.
    EXPECT_DOUBLE_EQ(e.RangoP, 1.5);
    qint32 n = 0;
    // That is 20 cells less two nulls and the empty text; unlike StatCalc, this count takes in
    // "abc".
    vt::StatCalcAlfa(v, 1, n);
    EXPECT_EQ(n, 17);   // nulls and the empty text are not counted
}

TEST(BusquedaValores, NumericColumnsTakeEightBytesAndABytePerCell)
{
    ValoresBusqueda v;
    v.reinicia(10000);
    for (int c = 0; c < 5; ++c)
        v.agregaColumna(ValoresBusqueda::Clase::Numero);
    v.agregaColumna(ValoresBusqueda::Clase::Texto);
    for (qint64 r = 1; r <= 10000; ++r)
        for (int c = 1; c <= 5; ++c)
            v.pon(r, c, double(r * c));
    // Allows 16 bytes a cell, 2 * 10001 * 5 * 8 = 800080 in all; eight bytes and one more per cell
    // come to about 450000 and fit.
    EXPECT_LE(v.bytesNumericos(), 2u * 10001 * 5 * 8);
    // A numeric column can still keep a text cell: it is given back as text and has no value as a
    // number.
    v.pon(7, 2, "odd text");
    EXPECT_EQ(v.texto(7, 2), "odd text");
    EXPECT_FALSE(v.numero(7, 2).has_value());
    v.ponFilas(5);
    EXPECT_EQ(v.filas(), 5);
    EXPECT_EQ(v.numero(5, 3), 15.0);
}

} // namespace

namespace {

// The same plant on a server kind: the sheets are tables of one data
// database reached through the ODBC driver manager (SQLite's ODBC driver
// stands in for the server, dates stored as the server's literals read).
TEST_F(Busqueda, OnAServerKindTheSheetsAreTablesOfTheDataDatabase)
{
    const QString srv = dir.filePath("srv.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(srv).constData(), &db), SQLITE_OK);
    // The sheets' text columns name the layer's collation; a plain one reads them.
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
    const struct { const char* m; const char* p; } sheets[] = {{"TORNO1", "EJE-100"}, {"TORNO1", "EJE-150"}, {"TORNO2", "EJE-100"}};
    for (const auto& s : sheets) {
        const QString src = hoja("DIMEN", s.m, s.p);
        // Turns 2025-01-06 08:00:00 into 20250106 08:00:00: the hyphens go from the first ten
        // characters, and the rest is added from the 11th, the space, on.
        const QString sql = QString("ATTACH '%1' AS src; CREATE TABLE [Datos_DIMEN_%2_%3] AS SELECT N, "
                                    "replace(substr(Fecha, 1, 10), '-', '') || substr(Fecha, 11) AS Fecha, Turno, Operador, "
                                    "Bitacora, Flags, DIAM, LONG, RUGOS, ACABADO FROM src.Datos; DETACH src;")
                                .arg(src, s.m, s.p);
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }
    sqlite3_close(db);

    // Only the sheets move to the server kind; the catalog is still read through config. Set after
    // SetUp, and undone by the reset in TearDown.
    vt::Globales().TipoBD = vt::tipobd::SqlServer;
    BusquedaGeneral b;
    alcance(b, "DIAM");
    b.cadenaServidor = "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + srv + ";Timeout=10000;";
    b.filtro = "DIAM > 24.99";
    QString error;
    ASSERT_TRUE(b.busca(config, &error)) << error.toStdString();
    // TORNO2/BUJE-20 has no table: skipped without a line, like a JET sheet never made.
    ASSERT_EQ(b.hojas.size(), 3u);
    EXPECT_EQ(b.log.size(), 3);
    EXPECT_EQ(b.hojas[0].hoja, "Datos_DIMEN_TORNO1_EJE-100");
    EXPECT_EQ(b.hojas[0].registros,
              cuenta(hoja("DIMEN", "TORNO1", "EJE-100"),
                     "Fecha >= '2025-01-06 00:00:00' AND Fecha <= '2025-01-08 23:59:59' AND DIAM > 24.99"));
    EXPECT_EQ(b.hojasFallidas, 0);
    for (qint64 r = 1; r <= b.Valores.filas(); ++r)
        ASSERT_GT(*b.Valores.numero(r, 10), 24.99);
    // Two statements for each of the three tables; the absent one costs none.
    EXPECT_EQ(b.sentenciasHojas, 6);
}

} // namespace
