// The text layouts of export and import without a window: the CSV reader,
// the import text reader and the export lines, checked against Python's
// csv module where a second reader or writer says what is right.

#include "sheet/Exportacion.h"
#include "core/Paralelo.h"
#include "sheet/Importacion.h"

#include "PythonCsv.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup in the global namespace, where
// QString lives, so it has to stay outside vt. Failures then show readable quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vt {
namespace {

// A refusal is recorded as a non-fatal failure with its position, and the caller goes on with an
// empty list.
std::vector<QStringList> Lee(const QString& t)
{
    ErrorCSV e;
    const auto r = SeparaCSV(t, &e);
    EXPECT_TRUE(r.has_value()) << e.motivo.toStdString() << " at " << e.linea << ":" << e.columna;
    return r.value_or(std::vector<QStringList>());
}

TEST(SeparaCSV, ReadsRecordsAsRfc4180)
{
    struct Case {
        const char* texto;
        std::vector<QStringList> registros;
    };
    // A closing line end adds no record, yet a blank line between two records is a record of one
    // empty cell. A separator at the very end opens one more empty cell, so a,b, gives three. The
    // empty text gives no record at all. CR, LF and CR LF each end a record, but a CR LF inside
    // quotes stays in the cell.
    const Case cases[] = {
        {"a,\"b,c\",d", {{"a", "b,c", "d"}}},
        {"a,\"say \"\"hi\"\"\",c\r\n", {{"a", "say \"hi\"", "c"}}},
        {"\"\"\"\"", {{"\""}}},
        {"x,\"two\r\nlines\",y\r\nz", {{"x", "two\r\nlines", "y"}, {"z"}}},
        {"a,,\"\"\nb", {{"a", "", ""}, {"b"}}},
        {"1,2\r3,4\n5,6", {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"a,b,", {{"a", "b", ""}}},
        {"", {}},
        {"a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Lee(QString::fromUtf8(c.texto)), c.registros);
    }
}

TEST(SeparaCSV, RefusesMalformedTextWholeAndSaysWhere)
{
    struct Case {
        const char* texto;
        int linea, columna;
    };
    // Lines and columns count from 1. An unclosed quote is reported where it opens, not where the
    // text runs out: in its second line c is column 1, the comma 2 and the quote 3. The other
    // cases give the first character that is out of place.
    const Case cases[] = {
        {"a,b\r\nc,\"never closed\r\nd", 2, 3},
        {"a,b\"c\",d", 1, 4},
        {"ok\r\n\"x\"y,z", 2, 4},
        {"\"a\" ,b", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        ErrorCSV e;
        EXPECT_FALSE(SeparaCSV(QString::fromUtf8(c.texto), &e).has_value());
        EXPECT_EQ(e.linea, c.linea);
        EXPECT_EQ(e.columna, c.columna);
    }
}

TEST(SeparaCSV, ReadsWhatPythonsWriterWrites)
{
    const std::vector<QStringList> filas = {
        {"N", "DIAM", "Bitacora"},
        {"1", "25.01", "plain"},
        {"2", "", "with \"quotes\", commas"},
        {"3", "-0.5", "two\r\nlines and a\nlone feed"},
        {"", "\"", ",,"},
        {"tab\there", "ñandú €", "x"},
    };
    for (bool todo : {false, true}) {
        const QByteArray csv = test::EscribeConPython(filas, todo);
        ASSERT_FALSE(csv.isEmpty());
        EXPECT_EQ(Lee(QString::fromUtf8(csv)), filas) << csv.toStdString();
    }
}

TEST(TextoImportacion, ReadsCellsLinesAndTheLastCell)
{
    struct Case {
        const char* texto;
        std::vector<QStringList> lineas;
    };
    // Tab ends a cell and CR ends a line, but a line feed does not. When only line feeds are left
    // where a new line would begin, no line is made: CR LF alone gives one line with one empty
    // cell, and two line feeds give none.
    const Case cases[] = {
        // The text after the last separator is a cell, also without a line
        // end; the line feed of CR LF stays with the next cell (the writer
        // keeps it only in the log book).
        {"1\t2\r\n3\t4", {{"1", "2"}, {"\n3", "4"}}},
        {"1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
        {"1\t2\r\n", {{"1", "2"}}},
        {"a\t\tc\r", {{"a", "", "c"}}},
        // The line feed after a carriage return belongs to the next cell.
        {"x\r\ny\r\n", {{"x"}, {"\ny"}}},
        // Other control characters are dropped.
        {"a\x01" "b\x1b\tc", {{"ab", "c"}}},
        {"1\t\x02", {{"1", ""}}},
        {"a\x01\nb\r\x03\t\n", {{"a\nb"}, {"", "\n"}}},
        {"\r\n", {{""}}},
        {"", {}},
        {"\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(LeeTextoImportacion(QString::fromLatin1(c.texto)), c.lineas);
    }
}

TEST(TextoImportacion, CsvRecordsBecomeOneLineEachWithTheirBreaksAsFeeds)
{
    const auto r = SeparaCSV(QStringLiteral("1,\"a\r\nb\",\"t\tu\"\r\n2,c,d\r\n"));
    ASSERT_TRUE(r);
    // Here a tab separates cells and a CR ends a line, so neither may remain inside a cell: the
    // quoted CR LF becomes a lone line feed and the quoted tab a blank.
    const QString texto = TextoDesdeCSV(*r);
    EXPECT_EQ(texto, QStringLiteral("1\ta\nb\tt u\r\n2\tc\td\r\n"));
    // The LF that closes the first record comes back at the head of the next cell, before the 2.
    // The LF after the last record has no cell to join and is dropped.
    const std::vector<QStringList> lineas = {{"1", "a\nb", "t u"}, {"\n2", "c", "d"}};
    EXPECT_EQ(LeeTextoImportacion(texto), lineas);
}

// A sheet in memory with six fixed columns, N to FLAGS, followed by one column per characteristic,
// together with the titles and limits printed around it. SetUp gives each test the same four rows;
// a test picks the options and compares the lines made from them, and fila can add rows for a
// longer sheet.
class LineasExportacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace db::adtype;
        rs.AppendField(QStringLiteral("N"), Integer);
        rs.AppendField(QStringLiteral("FECHA"), Date);
        rs.AppendField(QStringLiteral("TURNO"), VarWChar, 10);
        rs.AppendField(QStringLiteral("OPERADOR"), VarWChar, 10);
        rs.AppendField(QStringLiteral("BITACORA"), LongVarWChar);
        rs.AppendField(QStringLiteral("FLAGS"), Integer);
        rs.AppendField(QStringLiteral("DIAM"), Double);
        rs.AppendField(QStringLiteral("ACABADO"), VarWChar, 10);
        rs.OpenFabricated();
        // Characteristics are addressed from 1, as in the column list {1, 2} of the calls, so
        // three elements hold two of them.
        car.resize(3);
        car[1].ClaveCar = QStringLiteral("DIAM");
        car[1].TipoAnalisis = QStringLiteral("V");
        car[1].Etapa = QStringLiteral("C");
        car[1].EspSup = 25.05;
        car[1].EspNom = 25;
        car[1].EspInf = 24.95;
        car[1].LimSupCtl = 25.03;
        car[1].LimInfCtl = 24.97;
        car[1].Unidad = QStringLiteral("mm");
        car[1].Descripciones[1] = QStringLiteral("Diámetro \"exterior\"");
        car[2].ClaveCar = QStringLiteral("ACABADO");
        car[2].TipoAnalisis = QStringLiteral("L");
        car[2].Etapa = QStringLiteral("H");
        car[2].Descripciones[1] = QStringLiteral("Acabado, visual");
        // Row 2 has a null number and a log book with comma, quotes, break and tab; row 3 a null
        // text and a null log book; row 4 a text that is empty but not null and a log book of just
        // two quotes.
        fila(1, 25.01, QStringLiteral("BR"), QStringLiteral("plain"));
        fila(2, QVariant(), QStringLiteral("say \"MA\""), QStringLiteral("a, b\r\nsecond \"line\"\tend"));
        fila(3, -0.5, QVariant(), QVariant());
        fila(4, 24.9, QStringLiteral(""), QStringLiteral("\"\""));
        tx.encabezado = {QStringLiteral("Estación, 1"), QStringLiteral("Torno \"1\""), QStringLiteral("Dimensiones"),
                         QStringLiteral("EJE-100")};
        tx.lblEspSup = QStringLiteral("Esp sup");
        tx.lblEspInf = QStringLiteral("Esp inf");
        tx.lblLimSupCtl = QStringLiteral("LSC");
        tx.lblLimInfCtl = QStringLiteral("LIC");
        tx.lblEspNom = QStringLiteral("Nominal");
        tx.tituloN = QStringLiteral("Muestra");
        tx.tituloFecha = QStringLiteral("Fecha y hora");
        tx.tituloTurno = QStringLiteral("T");
        tx.tituloOperador = QStringLiteral("Operador");
        tx.tituloBitacora = QStringLiteral("Bitácora");
    }
    void fila(int n, const QVariant& diam, const QVariant& acabado, const QVariant& bitacora)
    {
        rs.AddNew();
        rs.setValue(0, n);
        // The product is taken first: row 3 gives 90 % 60 = 30 and row 2 gives 60 % 60 = 0, so odd
        // rows are at 06:30 and even rows at 06:00.
        rs.setValue(1, QDateTime(QDate(2025, 1, 6), QTime(6, 30 * n % 60, 0)));
        rs.setValue(2, QStringLiteral("1"));
        // The blank at the end is expected to be gone in the file and kept on the clipboard.
        rs.setValue(3, QStringLiteral("OPER1 "));
        rs.setValue(4, bitacora);
        rs.setValue(5, n == 4 ? 2 : 0);
        rs.setValue(6, diam);
        rs.setValue(7, acabado);
        rs.Update();
    }
    QString exporta(const OpcionesExportacion& op)
    {
        QString t;
        rs.MoveFirst();
        ArchivoExportacion(op, tx, rs, car, {1, 2}, [&](const QString& l) { t += l + QStringLiteral("\r\n"); });
        return t;
    }
    db::Recordset rs;
    ArregloCaracteristicas car;
    TextosExportacion tx;
};

TEST_F(LineasExportacion, TheFileWithCommasReadsBackCellForCellWithPython)
{
    OpcionesExportacion op;
    op.archivo = true;
    op.separador = QStringLiteral(",");
    const std::vector<QStringList> leido = test::LeeConPython(exporta(op).toUtf8());
    ASSERT_EQ(leido.size(), 4u + 7u + 1u + 4u);
    EXPECT_EQ(leido[0], QStringList{"Estación, 1"});
    EXPECT_EQ(leido[1], QStringList{"Torno \"1\""});
    // Property lines: the lead cells, then one per characteristic, then the
    // cell under the log book; control limits only in stage "C".
    EXPECT_EQ(leido[4], (QStringList{" ", " ", " ", " ", "Diámetro \"exterior\"", "Acabado, visual", " "}));
    EXPECT_EQ(leido[5], (QStringList{" ", " ", " ", " ", "mm", "", " "}));
    EXPECT_EQ(leido[6], (QStringList{" ", " ", "Esp sup", "", "25.05", "0", " "}));
    EXPECT_EQ(leido[7], (QStringList{" ", " ", "LSC", "", "25.03", "", " "}));
    EXPECT_EQ(leido[9], (QStringList{" ", " ", "LIC", "", "24.97", "", " "}));
    EXPECT_EQ(leido[11], (QStringList{"Muestra", "Fecha y hora", "T", "Operador", "DIAM", "ACABADO", "Bitácora"}));
    EXPECT_EQ(leido[12], (QStringList{"1", "06/01/2025 06:30:00", "1", "OPER1", "25.01", "BR", "plain"}));
    // The log book comes without its control characters: the line feed a
    // blank, the carriage return and the tab dropped.
    EXPECT_EQ(leido[13], (QStringList{"2", "06/01/2025 06:00:00", "1", "OPER1", "", "say \"MA\"", "a, b second \"line\"end"}));
    // A null log book adds no cell.
    EXPECT_EQ(leido[14], (QStringList{"3", "06/01/2025 06:30:00", "1", "OPER1", "-0.5", ""}));
    EXPECT_EQ(leido[15], (QStringList{"4", "06/01/2025 06:00:00", "1", "OPER1", "24.9", "", "\"\""}));
}

TEST_F(LineasExportacion, TheClipboardHasTheFlagsColumnAndUnquotedTexts)
{
    OpcionesExportacion op;
    const QStringList lineas = exporta(op).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas[4], QStringLiteral(" \t \t \t \t \tDiámetro \"exterior\"\tAcabado, visual\t "));
    EXPECT_EQ(lineas[6], QStringLiteral(" \t \tEsp sup\t\t\t25.05\t0\t "));
    EXPECT_EQ(lineas[11], QStringLiteral("Muestra\tFecha y hora\tT\tOperador\tFlags\tDIAM\tACABADO\tBitácora"));
    EXPECT_EQ(lineas[12], QStringLiteral("1\t06/01/2025 06:30:00\t1\tOPER1 \t0\t25.01\tBR\t\"plain\""));
    EXPECT_EQ(lineas[13], QStringLiteral("2\t06/01/2025 06:00:00\t1\tOPER1 \t0\t\tsay \"MA\"\t\"a, b second \"\"line\"\"end\""));
    // The log book is quoted on the clipboard too: its two quotes are doubled to four, and the
    // enclosing pair makes six. FLAGS is 2 in this row alone.
    EXPECT_EQ(lineas[15], QStringLiteral("4\t06/01/2025 06:00:00\t1\tOPER1 \t2\t24.9\t\t\"\"\"\"\"\""));
}

TEST_F(LineasExportacion, OptionsAndSeparatorsShapeTheLines)
{
    OpcionesExportacion op;
    op.titulos = op.caraProps = op.numero = op.identi = false;
    op.archivo = true;
    // A null first value still gives the first cell, so values stay under their titles.
    EXPECT_EQ(exporta(op), QStringLiteral("25.01,\"BR\"\r\n\"\",\"say \"\"MA\"\"\"\r\n-0.5,\"\"\r\n24.9,\"\"\r\n").replace(u',', u'\t'));
    op.separador = QStringLiteral("\r\n");
    // Separator "Enter": every cell on a line of its own.
    EXPECT_EQ(exporta(op).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 8);
    op.separador = QStringLiteral(" ");
    op.numero = true;
    EXPECT_TRUE(exporta(op).startsWith(QStringLiteral("1 25.01 \"BR\"\r\n2 \"\" ")));
}

// Lines are made in blocks spread over the cores: a long export must give
// every row's line in row order, the same as the line of that row alone,
// whatever the number of threads.
TEST_F(LineasExportacion, ALongExportGivesEachRowsOwnLineInOrderOnAnyNumberOfThreads)
{
    // With the rows of SetUp this makes 20000. The periods 7, 5 and 3 share no factor, so each mix
    // of null and given cells occurs within 105 rows. Numbers run from 24.95 to 25.05: row 5 gets
    // 25 + (5 - 50) * 0.001 = 24.955.
    for (int n = 5; n <= 20000; ++n)
        fila(n, n % 7 == 0 ? QVariant() : QVariant(25 + (n % 101 - 50) * 0.001),
             n % 5 == 0 ? QVariant() : QVariant(QStringLiteral("T%1\"").arg(n % 13)),
             n % 3 == 0 ? QVariant() : QVariant(QStringLiteral("n,%1\r\n").arg(n)));
    for (const bool archivo : {true, false}) {
        OpcionesExportacion op;
        op.archivo = archivo;
        op.separador = archivo ? QStringLiteral(",") : QStringLiteral("\t");
        QStringList solas;
        // The reference is made one row at a time: LineaDatosExportacion writes the row the
        // recordset stands on.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            solas << LineaDatosExportacion(op, rs, car, {1, 2});
        for (const int hilos : {1, 2, 3, 8}) {
            SCOPED_TRACE(hilos);
            FijaHilosCalculo(hilos);
            QStringList lineas;
            // Each run leaves the recordset past its last row, as checked below, so the next one
            // has to rewind it.
            rs.MoveFirst();
            EXPECT_EQ(FilasExportacion(op, rs, car, {1, 2}, [&](const QString& l) { lineas << l; }), 20000);
            EXPECT_TRUE(rs.Eof());
            EXPECT_EQ(lineas, solas);
        }
        // The thread count is set outside the export call and would otherwise stay at 8 for later
        // tests.
        FijaHilosCalculo(0);
    }
}

// A sheet on disk read through a paging keyset cursor: numbers, texts and
// dates are read where the cursor keeps them, and every kind of cell still
// writes what its value writes.
TEST(LineasExportacionHoja, ASheetOnDiskWritesEachKindOfCellAsItsValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hoja.mdb"));
    db::Conexion::CreateJetDatabase(path);
    db::Conexion con;
    con.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
    con.Execute(QStringLiteral("CREATE TABLE Datos ([N] COUNTER PRIMARY KEY, FECHA DATETIME, TURNO SMALLINT, "
                               "OPERADOR TEXT(20), BITACORA MEMO, FLAGS SMALLINT, C1 DOUBLE, C2 DOUBLE, C3 YESNO)"));
    con.Execute(QStringLiteral("INSERT INTO Datos VALUES (1, #2025-01-06 06:30:00#, 1, 'OPER1', 'nota', 0, 25, 0.1, True)"));
    con.Execute(QStringLiteral("INSERT INTO Datos VALUES (2, #2025-01-07#, 2, 'OPER2', Null, 2, -24.993, Null, False)"));
    // A text where a number belongs, as another program may leave it.
    sqlite3_exec(con.sqliteHandle(), "INSERT INTO Datos VALUES (3, '2025-01-08 00:00:01', 1, NULL, NULL, 0, 1e20, 'a,\"b', 1)",
                 nullptr, nullptr, nullptr);
    // The setting belongs to the class and not to one recordset, so it would outlast this test; it
    // is set again once the rows are read.
    db::KeysetRows::setPaging(2, 2);
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from Datos order by N"), db::CursorType::Keyset,
                                         db::LockType::Optimistic);
    ArregloCaracteristicas car(4);
    for (int i = 1; i <= 3; ++i) {
        car[i].ClaveCar = QStringLiteral("C") + QString::number(i);
        car[i].TipoAnalisis = QStringLiteral("V");
    }
    OpcionesExportacion op;
    op.archivo = true;
    op.separador = QStringLiteral(",");
    QStringList lineas;
    for (; !rs.Eof(); rs.MoveNext())
        lineas << LineaDatosExportacion(op, rs, car, {1, 2, 3});
    db::KeysetRows::setPaging(256, 8);
    // Texts, dates and TURNO are quoted; the other numbers and the yes/no values are not. A date
    // at midnight loses its time, as in row 2. A null C2 or OPERADOR leaves a pair of quotes,
    // which keeps later cells in place, while a null log book at the end adds nothing.
    EXPECT_EQ(lineas, (QStringList{
                          QStringLiteral("1,\"06/01/2025 06:30:00\",\"1\",\"OPER1\",25,0.1,True,\"nota\""),
                          QStringLiteral("2,\"07/01/2025\",\"2\",\"OPER2\",-24.993,\"\",False"),
                          QStringLiteral("3,\"08/01/2025 00:00:01\",\"1\",\"\",1E+20,\"a,\"\"b\",True"),
                      }));
}

} // namespace
} // namespace vt
