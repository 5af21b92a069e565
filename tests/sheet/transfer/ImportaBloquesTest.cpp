// The import of a CSV text read by blocks on several threads, rows added
// many at a time, against the line-by-line path of a cursor that adds its
// rows one at a time over the text read in one piece: the same rows stored,
// bit for bit, and the same summary, whatever the number of threads.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/Paralelo.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"
#include "sheet/Importacion.h"
#include "sheet/TextoImportacion.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

// Imports the same generated CSV by two paths into freshly made databases and compares the
// outcomes as strings: Resumen for the returned summary and Filas for the stored cells. A second
// test compares the one-pass CSV reader alone with SeparaCSV, on small texts and with several
// block sizes. The number of threads is a shared setting, fixed before each run and put back to 0
// at the end of each test. This printer stands outside the namespace, beside QString's own, so
// that GoogleTest finds it and shows failed strings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vt {
namespace {

ArregloCaracteristicas Caracteristicas()
{
    // Entry 0 holds the list of columns and 1 to 3 the characteristics, which is why there are
    // four and the first mask is empty.
    ArregloCaracteristicas car(4);
    // Six fixed columns come first, so counting from 0 the characteristics begin at column 6; the
    // cases below give their starting column in this numbering.
    QString cols = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS");
    // A plain mask read quickly, a plain mask of two decimals, and a mask
    // with groups that only the full check reads.
    const char* mascaras[] = {"", "####0.000", "0.00", "#,##0.00"};
    for (int i = 1; i <= 3; ++i) {
        RegCaracteristica& c = car[i];
        c.ClaveCar = QStringLiteral("C%1").arg(i);
        c.TipoAnalisis = QStringLiteral("V");
        c.LadosLimite = QStringLiteral("B");
        c.Etapa = QStringLiteral("C");
        // Only the first characteristic has narrow bounds: the 35.5 that Csv puts in falls outside
        // 20 to 30.
        c.CapturaMin = i == 1 ? 20 : 0;
        c.CapturaMax = i == 1 ? 30 : 1000;
        c.FormatoValor = QString::fromLatin1(mascaras[i]);
        c.Decimales = 3;
        cols += u',' + c.ClaveCar;
    }
    car[0].ColumnasSelect = cols;
    return car;
}

// Quoted cells, quoted breaks, values outside the capture bounds, letters,
// empty cells, zeros, a decimal comma, cells past the last characteristic.
QString Csv(int lineas)
{
    QString t;
    for (int j = 1; j <= lineas; ++j) {
        // Ordinary values run from 24.900 to 25.099, within the bounds.
        QString c1 = QString::number(25 + (j % 200 - 100) * 0.001, 'f', 3);
        if (j % 97 == 0)
            c1 = QStringLiteral("35.5");
        else if (j % 101 == 0)
            c1 = QStringLiteral("abc");
        else if (j % 89 == 0)
            c1.clear();
        else if (j % 7 == 0)
            c1 = u'"' + c1 + u'"';
        else if (j % 211 == 0)
            c1 = QStringLiteral("\"25,5\"");
        QString c2 = j % 53 == 0 ? QStringLiteral("0") : QString::number((j % 1000) * 0.25, 'f', 2);
        if (j % 300 == 0)
            c2 = QStringLiteral("\"1\r\n2\"");
        // Every fifth line has a thousands comma, which needs both the quotes and the mask with
        // groups.
        const QString c3 = j % 5 == 0 ? QStringLiteral("\"1,234.5\"") : QString::number(j % 17) + QStringLiteral(".5");
        t += c1 + u',' + c2 + u',' + c3 + (j % 11 == 0 ? QStringLiteral(",9,\"x\"\"y\"") : QString()) + QStringLiteral("\r\n");
    }
    return t;
}

// The connection is declared before the recordset, so the recordset is destroyed first, while its
// connection still exists.
struct Hoja {
    QString ruta;
    db::Conexion con;
    db::Recordset rs;
};

// A sheet as the program makes it, `previas` rows in it of which the last
// `borradas` were deleted (the counter then runs ahead of the rows' N), and
// optionally a trigger that refuses one value.
void Abre(Hoja& h, const QString& ruta, bool disparador, int previas, int borradas, db::CursorType cursor)
{
    // The cases reuse the same file names in one directory, so the previous case's database has to
    // go first.
    QFile::remove(ruta);
    db::Conexion::CreateJetDatabase(ruta);
    h.ruta = ruta;
    h.con.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ruta + u';');
    h.con.Execute(QStringLiteral("CREATE TABLE Datos ([N] COUNTER PRIMARY KEY, FECHA DATETIME NOT NULL, TURNO SMALLINT, "
                                 "OPERADOR TEXT(20), BITACORA MEMO, FLAGS SMALLINT, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE)"));
    for (int k = 1; k <= previas; ++k)
        h.con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, FLAGS, C1) VALUES (#2026-01-01#, 0, 25)"));
    // With 10 rows and 3 deleted, N 8 to 10 go: the last row is 7, but the counter has already
    // reached 10.
    if (borradas > 0)
        h.con.Execute(QStringLiteral("DELETE FROM Datos WHERE N > ?"), {previas - borradas});
    // Added after the earlier rows, straight on the SQLite handle. 247.5 is exact in binary, so
    // the equality can be relied on; ABORT makes that one insert fail.
    if (disparador)
        sqlite3_exec(h.con.sqliteHandle(),
                     "CREATE TRIGGER no_mas BEFORE INSERT ON Datos WHEN NEW.C2 = 247.5 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the plant'); END",
                     nullptr, nullptr, nullptr);
    h.rs = h.con.OpenRecordset(QStringLiteral("Select N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS,C1,C2,C3 from Datos order by N"),
                               cursor, db::LockType::Optimistic);
}

// Every stored cell as its type and exact value.
QStringList Filas(const Hoja& h)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    // Reads the table itself and not the recordset, so that what is compared is what was stored,
    // not what a cursor remembers.
    sqlite3_prepare_v2(h.con.sqliteHandle(), "SELECT * FROM Datos ORDER BY N", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString fila;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The type is asked before the value, because reading a cell as text may convert it
            // and leave its type undefined.
            const int tipo = sqlite3_column_type(st, c);
            fila += QString::number(tipo) + u':';
            if (tipo == SQLITE_FLOAT) {
                const double x = sqlite3_column_double(st, c);
                quint64 bits;
                // The bit pattern tells apart two doubles that would print alike in a shortened
                // decimal form.
                std::memcpy(&bits, &x, sizeof bits);
                fila += QString::number(bits, 16);
            } else if (tipo != SQLITE_NULL) {
                // A null adds nothing after its type, so it stays different from an empty text.
                fila += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            fila += u'|';
        }
        out << fila;
    }
    sqlite3_finalize(st);
    return out;
}

// The result starts with 1 or 0 for a complete import and a blank, which the test reads with
// left(2). The last three texts go into a single arg call so that a percent sign in one of them is
// not taken for a place to fill.
QString Resumen(const ResultadoImportacion& r)
{
    return QStringLiteral("%1 %2/%3 N=%4 %5 line %6 %7 %8 %9")
        .arg(r.completa)
        .arg(r.escritas)
        .arg(r.rechazadas)
        .arg(r.ultimaN)
        .arg(r.nombreCampoDerecho)
        .arg(r.lineaError)
        .arg(r.campoError, r.paso, r.error.description);
}

TEST(ImportaEnBloques, StoresWhatTheLineByLinePathStoresOnAnyNumberOfThreads)
{
    QTemporaryDir dir;
    Globales().TipoBD = tipobd::Jet;
    const ArregloCaracteristicas car = Caracteristicas();
    const HistEspecificacionesT hist;
    OpcionesImportacion op;
    op.usuario = QStringLiteral("OPER1");
    // A fixed moment, so that the dates written are the same in every run and can be compared
    // exactly.
    op.ahora = vb::DateSerial(2026, 12, 27) + vb::TimeSerial(10, 30, 0);
    // op keeps only pointers, so car and hist must live as long as it is used.
    op.caracteristicas = &car;
    op.historia = &hist;
    const QString csv = Csv(3000);
    struct Case {
        const char* nombre;
        bool disparador;
        int previas, borradas, columna;
        qint32 nInicial;
    };
    // The last two numbers are the starting column and the first N. In the last case N 31 with 40
    // saved rows puts the first ten lines on rows 31 to 40 and the rest on new ones.
    const Case cases[] = {
        {"into an empty sheet", false, 0, 0, 6, 1},
        {"a trigger refuses line 990", true, 0, 0, 6, 1},
        {"after saved rows, from the second characteristic", false, 40, 0, 7, 41},
        {"a counter running ahead of N", false, 10, 3, 6, 8},
        {"over saved rows into new ones", false, 40, 0, 6, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        op.columnaInicial = c.columna;
        op.nInicial = c.nInicial;
        // The reference: the text read in one piece, a cursor that adds its
        // rows one at a time, one thread.
        FijaHilosCalculo(1);
        Hoja ref;
        Abre(ref, dir.filePath(QStringLiteral("ref.mdb")), c.disparador, c.previas, c.borradas, db::CursorType::Static);
        const auto registros = SeparaCSV(csv);
        ASSERT_TRUE(registros.has_value());
        const QString resumen = Resumen(ImportaLineas(ref.rs, ref.con, LeeTextoImportacion(TextoDesdeCSV(*registros)), op));
        const QStringList filas = Filas(ref);
        // Checks the reference on its own: if both paths failed in the same way, the comparisons
        // below would still agree.
        EXPECT_EQ(resumen.left(2), QString::fromLatin1(c.disparador ? "0 " : "1 ")) << resumen.toStdString();
        // One thread is tried too, because the path by blocks differs from the reference even
        // then.
        for (const int hilos : {1, 2, 3, 8}) {
            SCOPED_TRACE(hilos);
            FijaHilosCalculo(hilos);
            Hoja h;
            Abre(h, dir.filePath(QStringLiteral("h%1.mdb").arg(hilos)), c.disparador, c.previas, c.borradas,
                 db::CursorType::Keyset);
            // The small block size lets the text be divided at many places, among them near the
            // quoted line breaks.
            const std::optional<QString> texto = TextoImportacionDeCSV(csv, nullptr, 97);
            ASSERT_TRUE(texto.has_value());
            EXPECT_EQ(Resumen(ImportaTexto(h.rs, h.con, *texto, op)), resumen);
            EXPECT_EQ(Filas(h), filas);
            EXPECT_EQ(h.rs.RecordCount(), qint64(filas.size())) << "the cursor knows every row added";
        }
    }
    FijaHilosCalculo(0);
    // Undoes the database type set at the start, so later tests do not inherit it.
    Globales().reset();
}

TEST(ImportaEnBloques, TheCsvReadInOnePassIsTheTextOfItsRecordsOrRefusedWhereTheRecordsAre)
{
    // The first three texts and the last two are valid, with doubled quotes, tabs and breaks
    // inside cells, blank lines and no text at all. The others break the quoting: never closed,
    // opened within a cell, or followed by more text.
    const char* textos[] = {
        "a,\"b,c\",d\r\n1,2\r\n",
        "\"x\"\"y\",\"l1\r\nl2\",\"t\tu\"\r\n\r\n,\n\"\"\rlast",
        "one\ttab,\"cr\ronly\",\"lf\nonly\"\r\n\"\"\"\",\r\n",
        "\"never closed\r\n1,2\r\n",
        "1,2\"x\r\n",
        "\"a\"b,1\r\n",
        "1,2\r\n3,\"4\r\n5\",6\r\n7,\"8\"9\r\n",
        "",
        "\r\n\r\n",
    };
    for (const char* t : textos) {
        SCOPED_TRACE(t);
        const QString texto = QString::fromLatin1(t);
        ErrorCSV e;
        const auto registros = SeparaCSV(texto, &e);
        for (const int hilos : {1, 2, 3, 8})
            for (const std::size_t minimo : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(1) << 16}) {
                SCOPED_TRACE(hilos);
                SCOPED_TRACE(minimo);
                FijaHilosCalculo(hilos);
                ErrorCSV eb;
                const auto leido = TextoImportacionDeCSV(texto, &eb, minimo);
                // Must stop on a difference, since the next lines read the value only on the
                // strength of registros.
                ASSERT_EQ(leido.has_value(), registros.has_value());
                if (registros) {
                    EXPECT_EQ(*leido, TextoDesdeCSV(*registros));
                } else {
                    // The place must be counted from the start of the whole text. In the text with
                    // "8"9 the fault comes after a quoted break, where a block counting only its
                    // own lines would give a wrong number.
                    EXPECT_EQ(eb.linea, e.linea);
                    EXPECT_EQ(eb.columna, e.columna);
                    EXPECT_EQ(eb.motivo, e.motivo);
                }
            }
    }
    FijaHilosCalculo(0);
}

} // namespace
} // namespace vt
