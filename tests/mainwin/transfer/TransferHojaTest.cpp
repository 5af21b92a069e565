// Export, clipboard and CSV import, import from another installation's
// sheets and the backup, on the sample plant's open sheet, offscreen.

#include "core/kinds/ConexionBD.h"
#include "core/Paralelo.h"
#include "core/TextoBitacora.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/DialRCal.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/db/DbFiles.h"
#include "platform/db/Recordset.h"
#include "platform/files/Cp1252.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "core/selection/Periodos.h"
#include "platform/files/Files.h"
#include "sheet/forms/Export.h"
#include "sheet/GrabaLog.h"
#include "sheet/HojaDatos.h"
#include "sheet/forms/ImpoArch.h"
#include "sheet/ImpoArchivos.h"
#include "sheet/forms/Import.h"
#include "sheet/forms/ImportCSV.h"
#include "sheet/forms/Respaldo.h"
#include "sheet/RespaldoHoja.h"

#include "PythonCsv.h"
#include "common/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <ostream>

using namespace vt;

namespace {

// Runs exports, pastes, CSV imports, imports from another data folder and backups on a sheet
// opened in a window, then reads the outcome back from the sheet's file over separate connections,
// so that stored data is judged and not what a dialog holds. Message boxes and file choosers are
// answered through ui: answers are queued before the call that raises the box, and ui.shown()
// tells afterwards which ones appeared. RespaldoTest and ImpoArchTest extend the same fixture with
// a backup folder and a second data folder. Several tests change global rights, limits or the
// locale before they call the code under test.
class Transfer : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        // A fatal failure in the base SetUp ends that function alone, so without this check the
        // sheet would be opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        abre();
        // Both dates start far beyond the samples, so a test can see an import bring them back to
        // the date of the earliest row it touched.
        Principal().FechaCambioRangos = Principal().FechaCambioEstado = vb::DateSerial(2999, 12, 31);
    }
    // The rows of the open sheet by N: the columns asked for, as text.
    QStringList fila(qint64 n, const QString& columnas = QStringLiteral("DIAM,LONG,RUGOS,FLAGS"))
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM Datos WHERE N = ?"),
                                           db::CursorType::Static, db::LockType::ReadOnly, {n});
        QStringList out;
        // A missing row gives an empty list, while a row with empty cells gives one empty string
        // per column. Callers rely on the difference to tell whether a line made its row.
        if (rs.Eof())
            return out;
        for (int i = 0; i < rs.FieldCount(); ++i)
            out << TextoValor(rs.value(i));
        return out;
    }
    // The open sheet's selected columns exported by the window to `nombre`
    // in `carpeta`, "replace" answered when the file is there and, with
    // `falla`, the box of a failure too. Whether the window closed on it.
    bool exportaArchivo(const QString& carpeta, const QString& nombre, bool falla = false)
    {
        // The export reads its rows from this clone, so it is taken anew from the window's
        // recordset each time, after whatever the test has changed in the sheet.
        Seleccion().ClonHojaDatos = w->Data2.Recordset().Clone();
        Export d(w);
        d.Form_Load(6);
        d.optArchivo->setChecked(true);
        d.ExpFile->setText(nombre);
        ui.answerFile(carpeta);
        // The question about replacing is expected just when the target is already there. Its
        // answer must be queued ahead of the one for a failure, in the order in which the boxes
        // come up.
        if (QFileInfo::exists(carpeta + u'/' + nombre))
            ui.answer(ui::Answer::Yes);
        if (falla)
            ui.answer(ui::Answer::Ok);
        d.Aceptar_Click();
        return d.result() == QDialog::Accepted;
    }
    qint64 cuenta(const QString& tabla = QStringLiteral("Datos"))
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        return c.OpenRecordset(QStringLiteral("SELECT Count(*) FROM ") + tabla).value(0).toLongLong();
    }
    // Gives the date as a serial number of days, the form in which FechaCambioEstado and the
    // DateSerial results can be compared with it.
    double fechaDe(qint64 n)
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        return vb::ToDate(c.OpenRecordset(QStringLiteral("SELECT FECHA FROM Datos WHERE N = ?"), db::CursorType::Static,
                                          db::LockType::ReadOnly, {n})
                              .value(0)
                              .toDateTime());
    }
    // The column is the grid's, counted from 0: N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, then
    // DIAM at 6, LONG at 7 and RUGOS at 8. The row is given by its N, and an N beyond the last one
    // makes new rows.
    DestinoImportacion destino(int col, qint32 n)
    {
        return DestinoImportacion{w->Data2.Recordset(), w->Data2.Connection(), col, n};
    }
    // The row count stands for the last N, which holds while the rows run from 1 without gaps. A
    // test that deletes rows from the start has to add them back to the result.
    qint64 ultimaN() { return cuenta(); }
};

TEST_F(Transfer, RefusedValuesAreCountedLeftEmptyAndTheRowsFlaggedAndDatedBack)
{
    Globales().PoliticaSeguridad.RMaBiCa = 1;
    // Empty cells may be filled whatever the user's right to overwrite, and FLAGS at 0 means that
    // bit 2, looked at below, can come from this import alone.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET DIAM = NULL, LONG = NULL, FLAGS = 0 WHERE N BETWEEN 10 AND 13"));
    // The footer has read the rows around the cursor: the grid reads the
    // file's rows again, as F5 does.
    w->RefrescaTabla2();
    const qint64 logAntes = cuenta(QStringLiteral("Log"));
    ui.answer(ui::Answer::Ok);
    // DIAM and LONG of rows 10 to 13: 30 is above DIAM's capture bound,
    // 90 below LONG's; 25.06 and 100.3 lie outside the specification limits.
    const QString texto = QStringLiteral("25.00\t100.0\r\n30\t100.1\r\n25.06\t90\r\n25.01\t100.3");
    // The text starts at column 6 of row 10, so its two fields per line land in DIAM and LONG of
    // rows 10 to 13. A refused cell does not make the import fail: it still returns true.
    ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(6, 10), texto));
    ASSERT_EQ(ui.shown().size(), 1);
    // Two refused cells out of 4 lines by 2 columns.
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("2 / 8 "))) << ui.last().text.toStdString();
    // The summary names each refused cell: line, column, text and why.
    const auto limites = [](const char* inf, const char* sup) {
        // Rebuilds the reason text from its template. The limits are passed as text because their
        // decimals are part of the message: 24.160 for DIAM, but 95.80 for LONG.
        return LangText(322, 0).replace(QStringLiteral("%1"), QLatin1String(inf)).replace(QStringLiteral("%2"), QLatin1String(sup));
    };
    EXPECT_EQ(ui.last().columns, (QStringList{LangText(21, 25), LangText(22, 25), LangText(23, 25), LangText(24, 25)}));
    EXPECT_EQ(ui.last().rows, (QList<QStringList>{{"2", "DIAM", "30", limites("24.160", "25.840")},
                                                  {"3", "LONG", "90", limites("95.80", "104.20")}}));
    // The values are stored as numbers, so the trailing zeros of 25.00 and 100.0 are gone when
    // they are read back.
    EXPECT_EQ(fila(10).mid(0, 2), (QStringList{"25", "100"}));
    EXPECT_EQ(fila(11)[0], QString()) << "refused: stays empty";
    EXPECT_EQ(fila(11)[1], QStringLiteral("100.1"));
    EXPECT_EQ(fila(12).mid(0, 2), (QStringList{"25.06", ""}));
    const struct {
        qint64 n;
        bool fueraEspec;
    } banderas[] = {{10, false}, {11, false}, {12, true}, {13, true}};
    // Flags follow what was stored. Row 11 lost its 30 and keeps a good 100.1, so it is not
    // flagged; row 12 is flagged for its DIAM of 25.06 although its LONG was refused, and row 13
    // for its LONG of 100.3.
    for (const auto& b : banderas) {
        SCOPED_TRACE(b.n);
        EXPECT_EQ((fila(b.n)[3].toInt() & 2) != 0, b.fueraEspec);
    }
    // Row 10 is the earliest row written, so both dates drop from the year 2999 to its date.
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, fechaDe(10));
    EXPECT_DOUBLE_EQ(Principal().FechaCambioRangos, fechaDe(10));
    EXPECT_EQ(cuenta(QStringLiteral("Log")), logAntes + 2) << "the start and the end of the import are logged";
}

// New rows beyond the sheet's last go in by batches: their refused cells are
// listed as the line-by-line ones are, in the order of the text.
TEST_F(Transfer, ManyNewLinesListEveryRefusedCellInItsLine)
{
    QString texto;
    QList<QStringList> esperado;
    const QString alto = LangText(322, 0).replace(QStringLiteral("%1"), QStringLiteral("24.160")).replace(QStringLiteral("%2"), QStringLiteral("25.840"));
    for (int l = 1; l <= 600; ++l) {
        QString celda = QStringLiteral("25.01");
        if (l % 97 == 0) {
            celda = QStringLiteral("30");
            esperado.append({QString::number(l), QStringLiteral("DIAM"), celda, alto});
        } else if (l == 250) {
            celda = QStringLiteral("2x");
            esperado.append({QString::number(l), QStringLiteral("DIAM"), celda, LangText(320, 0)});
        }
        texto += celda + QStringLiteral("\r\n");
    }
    const qint64 antes = cuenta();
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(6, qint32(ultimaN() + 1)), texto));
    // A line whose single cell is refused still makes its row, so the count grows by the full 600.
    EXPECT_EQ(cuenta(), antes + 600);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QString::number(esperado.size()) + QStringLiteral(" / 600 ")));
    // Compared as a whole list, so the order counts too: a batch that reported its refusals
    // grouped by kind would fail here.
    EXPECT_EQ(ui.last().rows, esperado);
}

TEST_F(Transfer, CellsAreJudgedOneByOneAsTheWindowCountsThem)
{
    // The last row before the test writes anything; the cases below fill the rows that follow it,
    // one each.
    const qint64 n = ultimaN();
    const QString antes = fila(5)[0];
    ASSERT_FALSE(antes.isEmpty());
    struct Case {
        const char* celda;
        int columna;        // grid column
        const char* guardado;   // "" stored empty; nullptr refused
        QString motivo;     // why it was refused
    };
    // Each case pastes one cell into a new row, except the first, which
    // tries a saved cell without right 5.
    const QString noNumero = LangText(320, 0);
    // A comma decimal gets its own reason, which names the expected separator, instead of the
    // general one for text that is no number. 1e400 is written like a number but overflows a
    // double, so it counts as none. 104.3 is a good number above LONG's bound of 104.20. An empty
    // cell is stored empty and is not a refusal.
    const Case cases[] = {
        {"25.02", 6, "25.02", {}},
        {"abc", 6, nullptr, noNumero},
        {"25,02", 6, nullptr, LangText(321, 0).replace(QStringLiteral("%1"), QStringLiteral("."))},
        {"-.5", 8, "-0.5", {}},
        {"", 7, "", {}},
        {"1e400", 7, nullptr, noNumero},
        {"25.0000001", 6, "25", {}},
        {"104.3", 7, nullptr, LangText(322, 0).replace(QStringLiteral("%1"), QStringLiteral("95.80")).replace(QStringLiteral("%2"), QStringLiteral("104.20"))},
    };
    // The right stays off for the cases below as well. They still get their values stored, because
    // the cells of a new row are empty.
    Globales().DerechosUsuario.derecho[5] = false;
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(6, 5), QStringLiteral("25.01")));
    EXPECT_EQ(fila(5)[0], antes) << "a saved value is kept for a user without right 5";
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("1 / 1 ")));
    EXPECT_EQ(ui.last().rows, (QList<QStringList>{{"1", "DIAM", "25.01", LangText(25, 25)}}));
    qint64 nueva = n;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.celda);
        ui.clearShown();
        // Advances for refused cases too: the line makes its row even when its cell is refused, so
        // the next free N moves on either way.
        ++nueva;
        // A box appears for a refusal only, so an answer is queued for those cases alone; the
        // count of boxes is checked further down.
        if (!c.guardado)
            ui.answer(ui::Answer::Ok);
        ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(c.columna, qint32(nueva)),
                                  QString::fromLatin1(c.celda) + QStringLiteral("\r\n")));
        const QStringList f = fila(nueva);
        ASSERT_EQ(f.size(), 4) << "a line makes its row";
        // The default column list of fila starts at DIAM, which is grid column 6, so subtracting 6
        // turns the grid column into an index.
        EXPECT_EQ(f[c.columna - 6], c.guardado ? QString::fromLatin1(c.guardado) : QString());
        EXPECT_EQ(ui.shown().size(), c.guardado ? 0 : 1);
        // Guards the calls to last(): the expectation above does not stop the test when no box was
        // shown.
        if (!c.guardado && !ui.shown().isEmpty()) {
            ASSERT_EQ(ui.last().rows.size(), 1);
            EXPECT_EQ(ui.last().rows[0][2], QString::fromLatin1(c.celda));
            EXPECT_EQ(ui.last().rows[0][3], c.motivo);
        }
    }
    // A new row gets the date, shift and user of the import.
    EXPECT_EQ(fila(nueva, QStringLiteral("OPERADOR"))[0].trimmed(), QStringLiteral("OPER1"));
    // The first column is N: nothing is imported.
    ui.clearShown();
    // Row 1 exists and the text is a plain number, so the refusal is due to the target column
    // alone.
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(0, 1), QStringLiteral("1")));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text, LangText(1, 25));
}

TEST_F(Transfer, LogBookTextsAndTheLastCellOfALastLineWithoutABreak)
{
    const qint64 n = ultimaN();
    // Grid column 4 is the log book, followed by the first characteristic.
    ASSERT_TRUE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(4, qint32(n + 1)),
                              QStringLiteral("  first  \t25.01\r\nsecond\t25.02")));
    EXPECT_EQ(fila(n + 1, QStringLiteral("BITACORA,DIAM")), (QStringList{"  first  ", "25.01"}));
    EXPECT_EQ(fila(n + 2, QStringLiteral("BITACORA,DIAM")), (QStringList{"\r\nsecond", "25.02"}));
}

// A signature comes only from the signing step: a pasted or imported
// note stores none, and a note an import changes loses its own.
TEST_F(Transfer, PastedAndImportedNotesCarryNoSignatureTheyWereNotGiven)
{
    // A signature as it stands in a note: a dollar sign, the column, the signer and the moment of
    // signing. FirmadoPor reads the signer back from this form.
    const QString firma = QStringLiteral(" $DIAM SUPV1 06-ene-2025  06:00:00");
    const QString firmada = QStringLiteral("@DIAM vieja") + firma;
    const qint64 n = ultimaN();
    // Rows 7, 8 and 9 start with a note signed by SUPV1; one is pasted over, one is imported over
    // from CSV and one gets the very same text again.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET BITACORA = '") + firmada
                                         + QStringLiteral("' WHERE N IN (7, 8, 9)"));
    w->RefrescaTabla2();
    const QString csv = dir.filePath(QStringLiteral("notas.csv"));
    enum class Via { Pega, Csv };
    // New rows are used in the order n + 1, n + 2, n + 3, so the cases must stay in this sequence.
    // The last case expects no signer even though the user has the right to sign: pasting is not
    // signing.
    const struct {
        const char* caso;
        Via via;
        qint64 fila;
        QString nota;
        QString firmante;   // who FirmadoPor reads afterwards
        bool firmaNotas = false;  // the importing user may sign notes (right 13)
    } casos[] = {
        {"a forged signature pasted into a new row", Via::Pega, n + 1, QStringLiteral("@DIAM falsa") + firma, QString()},
        {"a forged signature in a CSV file", Via::Csv, n + 2, QStringLiteral("@DIAM falsa") + firma, QString()},
        {"a paste over a signed note", Via::Pega, 7, QStringLiteral("@DIAM nueva") + firma, QString()},
        {"a CSV import over a signed note", Via::Csv, 8, QStringLiteral("@DIAM nueva"), QString()},
        {"the signed note pasted again unchanged keeps its signature", Via::Pega, 9, firmada, QStringLiteral("SUPV1")},
        {"a user who may sign pastes his own signature", Via::Pega, n + 3,
         QStringLiteral("@DIAM propia $DIAM OPER1 06-ene-2025  06:00:00"), QString(), true},
    };
    Globales().DerechosUsuario.derecho[5] = true;   // may write over written cells
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Set in every round, so the right that one case grants does not carry over to another.
        Globales().DerechosUsuario.derecho[int(Derecho::Supervisar)] = c.firmaNotas;
        const QString linea = c.nota + QStringLiteral("\t25.01");
        if (c.via == Via::Pega) {
            Import d(w);
            d.Destino = destino(4, qint32(c.fila));
            d.Form_Load(QString(), linea + QStringLiteral("\r\n"));
            d.Aceptar_Click();
        } else {
            // Python's csv writer produces the file, so any quoting the note needs is done by an
            // independent implementation.
            test::writeAll(csv, test::EscribeConPython({{c.nota, "25.01"}}));
            ImportCSV d(w);
            d.Destino = destino(4, qint32(c.fila));
            d.Form_Load(QString());
            d.txtOrigen->setText(csv);
            d.TraeCSV();
            d.cmdPegar_Click();
        }
        const QString guardada = fila(c.fila, QStringLiteral("BITACORA"))[0];
        // Reads the signer through the same function the program uses; an empty result means
        // unsigned.
        EXPECT_EQ(FirmadoPor(guardada, QStringLiteral("DIAM")), c.firmante) << guardada.toStdString();
        // Looks at the raw text as well, since a damaged signature that FirmadoPor could not read
        // would otherwise pass as removed.
        EXPECT_EQ(guardada.contains(u'$'), !c.firmante.isEmpty()) << guardada.toStdString();
        // The note's own words must arrive unchanged: just the signature may go, not the text in
        // front of it.
        EXPECT_EQ(TextoBitacoraColumna(guardada, QStringLiteral("DIAM")),
                  TextoBitacoraColumna(c.nota, QStringLiteral("DIAM")));
    }
}

// Every line end a program puts on the clipboard ends a line: "2", LF,
// "5" is two readings, never the one reading 25.
TEST_F(Transfer, ClipboardTextsWithLfCrLfOrCrLineEndsGiveTheSameRows)
{
    const struct {
        const char* caso;
        QString texto;
    } casos[] = {
        {"LF", QStringLiteral("25.02\n25.05\n")},
        {"CR LF", QStringLiteral("25.02\r\n25.05\r\n")},
        {"CR", QStringLiteral("25.02\r25.05\r")},
        {"LF, no last line end", QStringLiteral("25.02\n25.05")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Taken inside the loop, because each case appends its two rows after those of the case
        // before.
        const qint64 n = ultimaN();
        Import d(w);
        d.Destino = destino(6, qint32(n + 1));
        d.Form_Load(QStringLiteral("DIAM"), c.texto);
        d.Aceptar_Click();
        ASSERT_TRUE(d.FinalOK);
        // If a line end were not recognised, the two readings would run together and the count
        // would grow by fewer than two rows.
        EXPECT_EQ(cuenta(), n + 2);
        EXPECT_EQ(fila(n + 1, QStringLiteral("DIAM"))[0], QStringLiteral("25.02"));
        EXPECT_EQ(fila(n + 2, QStringLiteral("DIAM"))[0], QStringLiteral("25.05"));
    }
}

// A spreadsheet's UTF-8 file, with its byte-order mark or without, imports
// its first value and every accent; a Windows-1252 file still reads as one.
TEST_F(Transfer, UtfEightCsvFilesWithOrWithoutAMarkImportTheirFirstValueAndAccents)
{
    const QString ruta = dir.filePath(QStringLiteral("acentos.csv"));
    // The accents and the euro sign have different bytes in UTF-8 and Windows-1252, so a file read
    // in the wrong encoding cannot give this note back.
    const QString nota = QStringLiteral("revisión año ñandú €");
    const QString linea = nota + QStringLiteral(",25.01\r\n");
    // The three byte marks at the front must not become part of the first cell. Without them the
    // encoding has to be told from the bytes: in Windows-1252 the accented letters of this note
    // are single bytes that do not form valid UTF-8.
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + linea.toUtf8()},
        {"UTF-8 without a mark", linea.toUtf8()},
        {"Windows-1252", cp1252::encode(linea)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 n = ultimaN();
        test::writeAll(ruta, c.bytes);
        ImportCSV d(w);
        // The log book first, then DIAM.
        d.Destino = destino(4, qint32(n + 1));
        d.Form_Load(QString());
        d.txtOrigen->setText(ruta);
        d.TraeCSV();
        // TraeCSV enables the paste button when it has read the file; pressing on without this
        // would hide a failed reading behind a missing row.
        ASSERT_TRUE(d.cmdPegar->isEnabled());
        d.cmdPegar_Click();
        ASSERT_EQ(cuenta(), n + 1);
        EXPECT_EQ(fila(n + 1, QStringLiteral("BITACORA,DIAM")), (QStringList{nota, "25.01"}));
    }
}

TEST_F(Transfer, ADatabaseErrorEndsTheImportAtItsLineWithNothingOfThatLine)
{
    const qint64 n = ultimaN();
    // The trigger makes the database itself refuse a row with LONG = 99.99, a value within the
    // capture bounds. The failure therefore comes while writing and not from the check of the
    // cell.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("CREATE TRIGGER no_mas BEFORE INSERT ON Datos WHEN NEW.LONG = 99.99 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused by the plant'); END"));
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    // An error of the database, unlike a refused cell, ends the import and makes it return false.
    EXPECT_FALSE(ImportaEnHoja(QStringLiteral("Import"), 25, destino(6, qint32(n + 1)),
                               QStringLiteral("25.01\t100.01\r\n25.02\t99.99\r\n25.03\t100.03\r\n")));
    EXPECT_EQ(cuenta(), n + 1) << "the first line stays, the second and third are not written";
    EXPECT_EQ(fila(n + 1).mid(0, 2), (QStringList{"25.01", "100.01"}));
    ASSERT_EQ(ui.shown().size(), 1);
    const QString m = ui.last().text;
    EXPECT_TRUE(m.startsWith(QStringLiteral("Import. Aceptar_Click.\n\n"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("refused by the plant"))) << m.toStdString();
    // The message names the place: the second line of the text and the column LONG. DIAM of that
    // line was good and is not stored either, because the row is refused as a whole.
    EXPECT_TRUE(m.contains(QStringLiteral("Doing Actualiza\nLine 2, LONG"))) << m.toStdString();
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
}

TEST_F(Transfer, TheClipboardMenuItemPastesFromTheCurrentCellAndRefreshesTheGrid)
{
    Globales().DerechosUsuario.derecho[3] = true;
    const qint64 n = ultimaN();
    QGuiApplication::clipboard()->setText(QStringLiteral("25.01\t100.02\r\n25.03\t100.04\r\n"));
    // Grid rows count from 0, so the number of data rows is the index of the line after the last
    // one, where new rows are entered.
    w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
    bool visto = false;
    // The handler has to be in place before the menu item is triggered, since the call does not
    // come back until the dialog is closed. An assertion that fails in here leaves the handler
    // alone, which is why visto is checked outside.
    test::OnModal([&](QWidget* v) {
        auto* d = qobject_cast<Import*>(v);
        ASSERT_NE(d, nullptr);
        visto = true;
        // The title ends with the column the paste will start at, taken from the grid's current
        // cell.
        EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(" @DIAM"))) << d->windowTitle().toStdString();
        EXPECT_TRUE(d->Aceptar->isEnabled());
        d->Aceptar->click();
    });
    w->items[QStringLiteral("MImpPorta")]->trigger();
    EXPECT_TRUE(visto);
    EXPECT_EQ(cuenta(), n + 2);
    EXPECT_EQ(fila(n + 2).mid(0, 2), (QStringList{"25.03", "100.04"}));
    EXPECT_EQ(w->Table2->model()->dataRows(), n + 2) << "the grid shows the new rows";
}

TEST_F(Transfer, AnEditStillOpenInTheGridIsStoredBeforeTheImportWritesItsRows)
{
    Globales().DerechosUsuario.derecho[3] = true;
    // An empty cell of a saved row: the operator may fill it, the import
    // (without right 5) only while it is still empty.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET RUGOS = NULL WHERE N = 3"));
    w->RefrescaTabla2();
    // Characteristic 3 is RUGOS. With bounds of 0 to 100 both 4.5 and 7.25 are acceptable values,
    // so the refusal below can be due to nothing but the cell being filled.
    Globales().Caracteristicas[3].CapturaMin = 0;
    Globales().Caracteristicas[3].CapturaMax = 100;
    // Grid row 2 is N = 3, and column 8 is RUGOS.
    w->Table2->setCurrentCell(2, 8);
    grid::GridSplit* s = w->Table2->split(w->Table2->currentSplit());
    // The key presses go to the grid split, which needs an active window and the focus first.
    QApplication::setActiveWindow(w);
    s->setFocus();
    // The first key both opens the editor and becomes its first character; the rest is typed into
    // the editor, giving 4.5.
    QTest::keyClick(s, Qt::Key_4);
    QLineEdit* editor = nullptr;
    // The viewport may hold editors that are not in use, so the visible one is picked.
    for (QLineEdit* e : s->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "typing opened the cell's editor";
    QTest::keyClicks(editor, QStringLiteral(".5"));
    ASSERT_EQ(editor->text(), QStringLiteral("4.5"));

    QGuiApplication::clipboard()->setText(QStringLiteral("7.25\r\n"));
    test::OnModal([](QWidget* v) {
        auto* d = qobject_cast<Import*>(v);
        ASSERT_NE(d, nullptr);
        d->Aceptar->click();
    });
    ui.answer(ui::Answer::Ok);
    // The edit is still open at this point. Starting the import has to store 4.5 first; the pasted
    // 7.25 then meets a filled cell and is the one refusal out of one value.
    w->items[QStringLiteral("MImpPorta")]->trigger();
    EXPECT_EQ(fila(3, QStringLiteral("RUGOS")), QStringList{QStringLiteral("4.5")}) << "the typed value, not lost";
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("1 / 1 "))) << ui.last().text.toStdString();
}

TEST_F(Transfer, AfterAnImportComputedColumnsAreRecalculatedOverTheRangeChosen)
{
    Globales().DerechosUsuario.derecho[3] = true;
    // Characteristic 2 is LONG. The reference stays in use to the end of the test, where the
    // column is turned back into one that is typed in.
    RegCaracteristica& l = Globales().Caracteristicas[2];
    l.ModoCaptura = QStringLiteral("C");
    // Four times the first characteristic: a DIAM of 25.01 gives a LONG of 100.04.
    l.FormulaCompilada = QStringLiteral("@001*4");
    l.CapturaMin = 0;
    l.CapturaMax = 1000;
    int preguntas = 0;
    // Takes the place of the user in the recalculation dialog: a range from row 1 to far beyond
    // the last one, all columns, then the accepting button. The counter shows how often the
    // question was asked.
    w->PreguntaRecalculo = [&](DialRCal& d) {
        ++preguntas;
        d.Text1->setText(QStringLiteral("1"));
        d.Text2->setText(QStringLiteral("999999"));
        d.chkAllCols->setChecked(true);
        d.Command2->click();
    };
    const qint64 n = ultimaN();
    auto pega = [&](const QString& texto) {
        QGuiApplication::clipboard()->setText(texto);
        // Worked out on every call, because the first paste makes the sheet one row longer.
        w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
        test::OnModal([](QWidget* v) { qobject_cast<Import*>(v)->Aceptar->click(); });
        w->items[QStringLiteral("MImpPorta")]->trigger();
    };
    pega(QStringLiteral("25.01\r\n"));
    EXPECT_EQ(preguntas, 1);
    // The pasted text held DIAM alone, so LONG can only come from the recalculation.
    EXPECT_EQ(fila(n + 1, QStringLiteral("DIAM,LONG")), (QStringList{"25.01", "100.04"}));

    // Without a computed column nothing is asked.
    l.ModoCaptura = QStringLiteral("M");
    // The same paste again: LONG stays empty and the counter stays at 1.
    pega(QStringLiteral("25.02\r\n"));
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(fila(n + 2, QStringLiteral("DIAM,LONG")), (QStringList{"25.02", ""}));
}

TEST_F(Transfer, ACsvWrittenByPythonImportsWithItsDateAndTimeColumns)
{
    const qint64 n = ultimaN();
    const QString ruta = dir.filePath(QStringLiteral("lecturas.csv"));
    // The time column before the date column joins the date of the line before.
    test::writeAll(ruta, test::EscribeConPython({{"2025-03-01", "07:15:00", "25.02", "100.05"},
                                                 {"2025-03-01", "23:40:10", "25.01", "nota, con coma"}}));
    ImportCSV d(w);
    // The target column applies to the fields that are neither date nor time, so the third field
    // goes to DIAM and the fourth to LONG.
    d.Destino = destino(6, qint32(n + 1));
    d.Form_Load(QStringLiteral("DIAM"));
    d.txtOrigen->setText(ruta);
    // Date and time columns are given by their position in the file, counted from 1.
    d.txtColFec->setText(QStringLiteral("1"));
    d.txtColTime->setText(QStringLiteral("2"));
    d.TraeCSV();
    ASSERT_TRUE(d.cmdPegar->isEnabled());
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    d.cmdPegar_Click();
    ASSERT_EQ(cuenta(), n + 2);
    EXPECT_EQ(fila(n + 1, QStringLiteral("FECHA,DIAM,LONG")), (QStringList{"01/03/2025 07:15:00", "25.02", "100.05"}));
    // A text in a number column is refused and counted.
    EXPECT_EQ(fila(n + 2, QStringLiteral("FECHA,DIAM,LONG")), (QStringList{"01/03/2025 23:40:10", "25.01", ""}));
    ASSERT_EQ(ui.shown().size(), 1);
    // The date and the time are joined into one value, so the two lines of four fields count as 6
    // values, one of them refused.
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("1 / 6 "))) << ui.last().text.toStdString();
    // The shift comes from the time of the reading in the file and not from the moment of the
    // import. The two readings, in the morning and close to midnight, test this at different
    // hours.
    EXPECT_EQ(fila(n + 1, QStringLiteral("TURNO"))[0], TurnoDeHora(vb::DateSerial(2025, 3, 1) + vb::TimeSerial(7, 15, 0)));
    EXPECT_EQ(fila(n + 2, QStringLiteral("TURNO"))[0], TurnoDeHora(vb::DateSerial(2025, 3, 1) + vb::TimeSerial(23, 40, 10)));
}

// A reading belongs to its date: a line dated more than a day ahead of the
// clock stores nothing, pasted or imported from a CSV file (its date column
// alone, or joined with its time column), and its date is listed with the
// reason; today's and tomorrow's dates are taken.
TEST_F(Transfer, ALineDatedMoreThanADayAheadStoresNothingAndSaysWhy)
{
    const double hoy = vb::Today();
    // Writes a serial day as year, month and day, so the cases can follow the clock instead of
    // fixed dates.
    const auto dia = [](double d) { return vb::FormatDate(d, QStringLiteral("yyyy-mm-dd")); };
    const QString ruta = dir.filePath(QStringLiteral("fechas.csv"));
    enum class Via { Pegado, Csv, CsvConHora };
    // The border lies between tomorrow, which is stored, and the day after, which is refused; it
    // is tried through each of the three ways in. An absent guardada marks a refused line.
    const struct {
        const char* caso;
        Via via;
        QString fecha;
        std::optional<double> guardada;  // none: the line is refused
    } casos[] = {
        {"pasted, 2099", Via::Pegado, QStringLiteral("2099-06-01 08:00:00"), std::nullopt},
        {"pasted, the day after tomorrow", Via::Pegado, dia(hoy + 2), std::nullopt},
        {"pasted, today", Via::Pegado, dia(hoy), hoy},
        {"pasted, tomorrow", Via::Pegado, dia(hoy + 1), hoy + 1},
        {"CSV date column, 2099", Via::Csv, QStringLiteral("2099-06-01"), std::nullopt},
        {"CSV date column, tomorrow", Via::Csv, dia(hoy + 1), hoy + 1},
        {"CSV date and time, the day after tomorrow", Via::CsvConHora, dia(hoy + 2), std::nullopt},
        {"CSV date and time, tomorrow", Via::CsvConHora, dia(hoy + 1), hoy + 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 n = ultimaN();
        ui.clearShown();
        // An accepted line must raise no box, so an answer is queued for the refused ones alone.
        if (!c.guardada)
            ui.answer(ui::Answer::Ok);
        if (c.via == Via::Pegado) {
            // From FECHA on: the date, the shift, the operator, the log book, DIAM.
            Import d(w);
            d.Destino = destino(1, qint32(n + 1));
            d.Form_Load(QStringLiteral("FECHA"), c.fecha + u'\t' + TurnoDeHora(vb::Now())
                                                     + QStringLiteral("\tOPER1\tnota\t25.02\r\n"));
            d.Aceptar_Click();
            // A refused line is reported in the list and does not make the import itself fail.
            ASSERT_TRUE(d.FinalOK);
        } else {
            const bool conHora = c.via == Via::CsvConHora;
            // The time is midnight, so the joined date and time equals the whole serial day that
            // the table expects.
            test::writeAll(ruta, (c.fecha + (conHora ? QStringLiteral(",00:00:00") : QString())
                                  + QStringLiteral(",25.02\r\n"))
                                     .toUtf8());
            ImportCSV d(w);
            d.Destino = destino(6, qint32(n + 1));
            d.Form_Load(QStringLiteral("DIAM"));
            d.txtOrigen->setText(ruta);
            d.txtColFec->setText(QStringLiteral("1"));
            // 0 stands for no time column.
            d.txtColTime->setText(conHora ? QStringLiteral("2") : QStringLiteral("0"));
            d.TraeCSV();
            ASSERT_TRUE(d.cmdPegar->isEnabled());
            d.cmdPegar_Click();
        }
        if (!c.guardada) {
            // The DIAM on the line is a good value, yet it may not be stored: without its date it
            // would end up under another one.
            EXPECT_EQ(cuenta(), n) << "no row, no value under another date";
            ASSERT_EQ(ui.shown().size(), 1);
            ASSERT_EQ(ui.last().rows.size(), 1);
            EXPECT_EQ(ui.last().rows[0][1], QStringLiteral("FECHA"));
            // The date may be listed with slashes or just as it was written, so both forms are
            // accepted.
            EXPECT_TRUE(ui.last().rows[0][2].startsWith(c.fecha.left(10).replace(u'-', u'/'))
                        || ui.last().rows[0][2].startsWith(c.fecha))
                << ui.last().rows[0][2].toStdString();
            EXPECT_EQ(ui.last().rows[0][3], LangText(326, 0));
        } else {
            EXPECT_TRUE(ui.shown().isEmpty());
            ASSERT_EQ(cuenta(), n + 1);
            // Half a second, expressed in days, allows for the rounding of a date stored as a
            // fraction of a day.
            EXPECT_NEAR(fechaDe(n + 1), *c.guardada, 0.5 / 86400);
            EXPECT_EQ(fila(n + 1, QStringLiteral("DIAM"))[0], QStringLiteral("25.02"));
        }
    }
}

TEST_F(Transfer, AMalformedOrUnreadableCsvIsRefusedBeforeAnythingIsWritten)
{
    const qint64 n = ultimaN();
    // One window serves all cases, so a failed reading must also leave no text and no enabled
    // button for the file tried next.
    ImportCSV d(w);
    d.Destino = destino(6, qint32(n + 1));
    d.Form_Load(QStringLiteral("DIAM"));
    struct Case {
        const char* nombre;
        const char* contenido;
        int linea, columna;
    };
    // Line and column count from 1 and point at the offending character. In the first case the
    // quote that is never closed is the seventh character, after 25.02 and the comma; in the
    // second a quote stands inside an unquoted field, at 8; in the third an x follows a closing
    // quote, again at 8.
    const Case cases[] = {
        {"abierta.csv", "25.01,1\r\n25.02,\"2\r\n", 2, 7},
        {"comilla.csv", "25.01,1\r\n25.02,2\"x\r\n", 2, 8},
        {"tras.csv", "\"25.01\"x,1\r\n", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QString::fromLatin1(c.nombre));
        test::writeAll(ruta, c.contenido);
        d.txtOrigen->setText(ruta);
        ui.clearShown();
        ui.answer(ui::Answer::Ok);
        d.TraeCSV();
        ASSERT_EQ(ui.shown().size(), 1);
        const QString m = ui.last().text;
        EXPECT_TRUE(m.startsWith(ruta)) << m.toStdString();
        // The words for line and column come from the language texts, so the test holds for any
        // language in use.
        EXPECT_TRUE(m.contains(LangText(4, 81) + u' ' + QString::number(c.linea) + QStringLiteral(", ") + LangText(5, 81)
                               + u' ' + QString::number(c.columna)))
            << m.toStdString();
        EXPECT_FALSE(d.cmdPegar->isEnabled());
        // Nothing of the file may be shown for pasting, not even the good line before the fault.
        EXPECT_TRUE(d.Text1->toPlainText().isEmpty());
    }
    // The folder is missing too, not just the file.
    const QString falta = dir.filePath(QStringLiteral("no/existe.csv"));
    d.txtOrigen->setText(falta);
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    d.TraeCSV();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(falta));
    // A cancelled chooser does nothing.
    ui.clearShown();
    ui.cancelFile();
    // The path typed before must survive a cancelled chooser.
    d.cmdRutaCSV_Click();
    EXPECT_EQ(ui.shown().size(), 1) << "only the chooser was shown";
    EXPECT_EQ(d.txtOrigen->text(), falta);
    EXPECT_EQ(cuenta(), n);
}

TEST_F(Transfer, AnExportWithCommasReadsBackWithPythonAndImportsIntoAnEmptySheet)
{
    EstadoSeleccion& s = Seleccion();
    s.ClonHojaDatos = w->Data2.Recordset().Clone();
    // The sample sheets hold the codes of the list columns, which the
    // capture path (numbers only) refuses: the numeric columns travel.
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    // The selected characteristics are kept as one string with each key between an underscore and
    // a question mark, in the order in which they are exported.
    s.CaractSelec = u'_' + car[1].ClaveCar + QStringLiteral("?_") + car[2].ClaveCar + QStringLiteral("?_") + car[3].ClaveCar
        + u'?';
    const QString carpeta = dir.filePath(QStringLiteral("export"));
    QDir().mkpath(carpeta);
    // Texts that a file could break on, in the log book of row 3.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET BITACORA = 'dice \"alto\", luego' || char(13,10) || "
                                              "'sigue' || char(9) || 'fin' WHERE N = 3"));
    // The same export with all headings and identification columns, or with none, so that a single
    // routine makes both the file for reading and the one for importing.
    const auto exporta = [&](bool completo) {
        Export d(w);
        d.Form_Load(6);
        for (QCheckBox* c : {d.chkTitulos, d.chkCaraProps, d.chkNumero, d.chkIdenti})
            c->setChecked(completo);
        // Separator 1 is the comma; 0 is the tab.
        d.Separar[1]->setChecked(true);
        d.optArchivo->setChecked(true);
        EXPECT_TRUE(d.ExpFile->isEnabled());
        d.ExpFile->setText(completo ? QStringLiteral("todo.csv") : QStringLiteral("valores.csv"));
        ui.answerFile(carpeta);
        d.Aceptar_Click();
        EXPECT_EQ(ui.last().file.title, QString::fromUtf8("Elija la carpeta de destino de ") + d.ExpFile->text());
        return carpeta + u'/' + d.ExpFile->text();
    };
    const QString todo = exporta(true);
    // The file is in Windows-1252, while the Python reader is given UTF-8, so the bytes are
    // converted in between.
    const std::vector<QStringList> leido = test::LeeConPython(cp1252::decode(test::readAll(todo)).toUtf8());
    ASSERT_GT(leido.size(), 12u);
    // Twelve records come before the data. The last of them, at index 11, holds the column names:
    // four identification columns, the three characteristics and the log book.
    EXPECT_EQ(leido[11], (QStringList{LangText(44, 0), LangText(45, 0), LangText(47, 0), LangText(48, 0), "DIAM", "LONG",
                                      "RUGOS", LangText(16, 21)}));
    int comparadas = 0;
    for (std::size_t k = 12; k < leido.size(); ++k) {
        const QStringList& l = leido[k];
        ASSERT_GE(l.size(), 7);
        // The first field is N, which finds the row to compare with; fields 4 to 6 are the three
        // characteristics.
        const QStringList db = fila(l[0].toLongLong(), QStringLiteral("DIAM,LONG,RUGOS"));
        EXPECT_EQ(l.mid(4, 3), db) << "row " << l[0].toStdString();
        if (l[0] == QLatin1String("3")) {
            // The line break inside the note comes out as one space and the tab is dropped, while
            // quotes and commas are kept through quoting.
            EXPECT_EQ(l.value(7), QStringLiteral("dice \"alto\", luego siguefin"));
        }
        ++comparadas;
    }
    // Without this count, a file that lost rows would pass, since the loop looks at no more than
    // the rows it finds.
    EXPECT_EQ(comparadas, int(s.RsAnalisis.RecordCount()));

    // Without headings and identification, into an emptied sheet at the
    // first characteristic: the same values.
    const QString valores = exporta(false);
    // Read before the sheet is emptied, as this file becomes the single record of the values.
    const std::vector<QStringList> esperado = test::LeeConPython(test::readAll(valores));
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("DELETE FROM Datos"));
    // The rows were deleted behind the window's back; its recordset and grid must be read again
    // before the import takes its target from them.
    w->Data2.Refresh();
    w->Table2->setRecordset(w->Data2.Recordset());
    ImportCSV d(w);
    d.Destino = destino(6, 1);
    d.Form_Load(QStringLiteral("DIAM"));
    d.txtOrigen->setText(valores);
    d.TraeCSV();
    ui.clearShown();
    d.cmdPegar_Click();
    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT DIAM,LONG,RUGOS FROM Datos ORDER BY N"));
    std::vector<QStringList> importado;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList l;
        for (int i = 0; i < 3; ++i)
            l << TextoValor(rs.value(i));
        importado.push_back(l);
    }
    // Compared row by row in the order of N, so a line that landed in the wrong row fails as well
    // as a changed value.
    EXPECT_EQ(importado, esperado);
}

// With a comma decimal, every number holding the separator is quoted: a
// comma export and a tab export read back cell for cell, through Python's
// csv module and through the project's own imports.
TEST_F(Transfer, ACommaDecimalExportReadsBackCellForCellWithCommasOrTabs)
{
    vb::Locale coma = vb::Locale::Default();
    // Decimal and grouping are changed together so that the two separators stay different.
    coma.decimal = u',';
    coma.grouping = u'.';
    // The locale applies to the whole process and is put back at the end of the test.
    vb::SetLocale(coma);
    EstadoSeleccion& s = Seleccion();
    s.ClonHojaDatos = w->Data2.Recordset().Clone();
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    s.CaractSelec = u'_' + car[1].ClaveCar + QStringLiteral("?_") + car[2].ClaveCar + QStringLiteral("?_") + car[3].ClaveCar
        + u'?';
    const QString carpeta = dir.filePath(QStringLiteral("export"));
    QDir().mkpath(carpeta);
    const auto hoja = [&] {
        std::vector<QStringList> out;
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        for (db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT DIAM,LONG,RUGOS FROM Datos ORDER BY N")); !rs.Eof();
             rs.MoveNext())
            out.push_back({TextoValor(rs.value(0)), TextoValor(rs.value(1)), TextoValor(rs.value(2))});
        return out;
    };
    // Read after the locale was set, so the texts carry the comma decimal as the exported ones do.
    const std::vector<QStringList> antes = hoja();
    ASSERT_TRUE(antes.front()[0].contains(u',')) << "the numbers carry a comma decimal";
    const struct {
        const char* caso;
        int separador;
        char python;
    } casos[] = {{"commas", 1, ','}, {"tabs", 0, '\t'}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removes what the round before imported, so that each separator starts from the same rows
        // and the new ones begin right after them.
        test::SqlCrudo(RutaHojaActual(), QStringLiteral("DELETE FROM Datos WHERE N > 300"));
        w->RefrescaTabla2();
        s.ClonHojaDatos = w->Data2.Recordset().Clone();
        Export d(w);
        d.Form_Load(6);
        // No headings and no identification columns: the file then holds the three values per row
        // and can be compared directly with the sheet.
        for (QCheckBox* k : {d.chkTitulos, d.chkCaraProps, d.chkNumero, d.chkIdenti})
            k->setChecked(false);
        d.Separar[std::size_t(c.separador)]->setChecked(true);
        d.optArchivo->setChecked(true);
        d.ExpFile->setText(QStringLiteral("coma-%1.csv").arg(c.separador));
        ui.answerFile(carpeta);
        d.Aceptar_Click();
        const QByteArray archivo = test::readAll(carpeta + u'/' + d.ExpFile->text());
        // Python must be told the delimiter. Had a number like 25,01 been left unquoted in the
        // comma file, it would be read as two cells.
        EXPECT_EQ(test::LeeConPython(cp1252::decode(archivo).toUtf8(), c.python), antes);
        // Into rows after the sheet's own, through the import that reads
        // such a file: the CSV import for commas, the clipboard's for tabs.
        const qint64 n = ultimaN();
        if (c.separador == 1) {
            const QString ruta = carpeta + u'/' + d.ExpFile->text();
            ImportCSV i(w);
            i.Destino = destino(6, qint32(n + 1));
            i.Form_Load(QStringLiteral("DIAM"));
            i.txtOrigen->setText(ruta);
            i.TraeCSV();
            i.cmdPegar_Click();
        } else {
            Import i(w);
            i.Destino = destino(6, qint32(n + 1));
            i.Form_Load(QStringLiteral("DIAM"), cp1252::decode(archivo));
            i.Aceptar_Click();
        }
        std::vector<QStringList> importado = hoja();
        // Asserted because the line below cuts off as many rows as the sheet had before; what
        // remains must be the imported half.
        ASSERT_EQ(importado.size(), 2 * antes.size());
        importado.erase(importado.begin(), importado.begin() + qsizetype(antes.size()));
        EXPECT_EQ(importado, antes);
    }
    vb::ResetLocale();
}

// A file export that meets a full disk (here the file-size limit) says so
// and leaves no part of the file, nor takes the place of an older one.
TEST_F(Transfer, AnExportMeetingAFullDiskSaysSoAndLeavesNoPartialFile)
{
    // Enough rows that the file outgrows the limit by far.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS) "
                                              "SELECT FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS FROM Datos;"
                                              "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS) "
                                              "SELECT FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS FROM Datos;"
                                              "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS) "
                                              "SELECT FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS FROM Datos"));
    // Each of the three statements copies every row there is, so the sheet ends up with eight
    // times its rows.
    w->RefrescaTabla2();
    EstadoSeleccion& s = Seleccion();
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    s.CaractSelec = u'_' + car[1].ClaveCar + QStringLiteral("?_") + car[2].ClaveCar + u'?';
    const QString carpeta = dir.filePath(QStringLiteral("lleno"));
    QDir().mkpath(carpeta);
    const QString ruta = carpeta + QStringLiteral("/grande.xls");
    const auto exporta = [&](bool falla) { exportaArchivo(carpeta, QStringLiteral("grande.xls"), falla); };
    exporta(false);
    // The size of a complete export, from which the limit is derived; the check that follows makes
    // sure the file is large enough for the limit to bite.
    const qint64 entero = QFileInfo(ruta).size();
    ASSERT_GT(entero, 100000);
    const QByteArray viejo = QByteArray("an older export\r\n");
    // Once with nothing in place, once over an older export that has to survive.
    for (bool habia : {false, true}) {
        SCOPED_TRACE(habia ? "over an older file" : "a new file");
        QFile::remove(ruta);
        if (habia)
            test::writeAll(ruta, viejo);
        ui.clearShown();
        // Writes past half the file fail as on a full disk (EFBIG), for
        // this process only and for this export only.
        struct rlimit antes = {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
        // By default this signal ends the process. With it ignored, the write that crosses the
        // limit returns an error, which is what the export has to handle.
        const auto senal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tope = antes;
        // Just the soft limit is lowered; the hard one is left as it was, so the process may raise
        // the soft limit again.
        tope.rlim_cur = rlim_t(entero / 2);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tope), 0);
        exporta(true);
        // Limit and signal are put back before any check, since a failing assertion would
        // otherwise leave the tests that follow under the limit.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
        ASSERT_FALSE(ui.shown().isEmpty());
        const QString m = ui.last().text;
        EXPECT_TRUE(m.startsWith(QStringLiteral("Export. ExportArchivo.\n\n"))) << m.toStdString();
        // 61 is Visual Basic's error number for a full disk.
        EXPECT_TRUE(m.contains(QStringLiteral("\n61.- "))) << m.toStdString();
        if (habia)
            EXPECT_EQ(test::readAll(ruta), viejo);
        else
            EXPECT_FALSE(QFileInfo::exists(ruta));
        // Hidden files are counted as well, so a temporary part left behind would show. The one
        // file allowed is the older export.
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden).size(), habia ? 1 : 0)
            << QDir(carpeta).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    }
}

// A folder that is gone, or a name that cannot be a file, is the runtime's
// "path not found" with the path and the request to type the name again;
// nothing is written and an older file of that name stays.
TEST_F(Transfer, AnExportToAFolderGoneOrANameThatCannotBeAFileSaysPathNotFound)
{
    Seleccion().ClonHojaDatos = w->Data2.Recordset().Clone();
    const QString carpeta = dir.filePath(QStringLiteral("destino"));
    // The subfolder sub serves as a name that exists but is a folder.
    QDir().mkpath(carpeta + QStringLiteral("/sub"));
    // The system error differs by case: a missing folder gives ENOENT, a folder in place of the
    // file EISDIR. With no name the path is the folder itself with a slash after it.
    const struct {
        const char* caso;
        QString carpeta, nombre;
        int razon;   // the system's text for it, in the user's language
    } casos[] = {
        {"a folder gone", dir.filePath(QStringLiteral("borrada")), QStringLiteral("a.xls"), ENOENT},
        {"a name through a folder that is not there", carpeta, QStringLiteral("falta/a.xls"), ENOENT},
        {"a folder's name", carpeta, QStringLiteral("sub"), EISDIR},
        {"no name", carpeta, QString(), EISDIR},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Export d(w);
        d.Form_Load(6);
        d.optArchivo->setChecked(true);
        d.ExpFile->setText(c.nombre);
        const QString ruta = c.carpeta + u'/' + c.nombre;
        ui.clearShown();
        ui.answerFile(c.carpeta);
        // The paths for sub and for the empty name exist, as folders, so the question about
        // replacing gets its answer first.
        if (QFileInfo::exists(ruta))
            ui.answer(ui::Answer::Yes);
        ui.answer(ui::Answer::Ok);
        d.Aceptar_Click();
        // The number is the same for all four cases, 76, Visual Basic's path not found; the
        // system's own text and the full path tell them apart.
        EXPECT_EQ(ui.last().text, QStringLiteral("Export. ExportArchivo.\n\nVeltrano\n76.- ") + qt_error_string(c.razon)
                                      + QStringLiteral("\n\n") + ruta + u'\n' + LangText(15, 21));
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // Neither a file nor a hidden part may appear beside sub, nor anything inside it.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sub"});
    EXPECT_TRUE(QDir(carpeta + QStringLiteral("/sub")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// An export killed at any moment, over and over, leaves no file, the older
// whole one or the new whole one, and at most its own part beside it; the
// next whole export leaves the export alone in its folder.
TEST_F(Transfer, AnExportKilledAtAnyMomentLeavesAWholeFileAndTheNextExportCleansUp)
{
    EstadoSeleccion& s = Seleccion();
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    s.CaractSelec = u'_' + car[1].ClaveCar + QStringLiteral("?_") + car[2].ClaveCar + QStringLiteral("?_") + car[3].ClaveCar
        + u'?';
    const QString carpeta = dir.filePath(QStringLiteral("muertes"));
    QDir().mkpath(carpeta);
    const QString ruta = carpeta + QStringLiteral("/muestra.xls");
    const auto exporta = [&] { return exportaArchivo(carpeta, QStringLiteral("muestra.xls")); };
    ASSERT_TRUE(exporta());
    // The reference for every round: the sheet is not changed any more, so a whole export must
    // give exactly these bytes.
    const QByteArray nuevo = test::readAll(ruta);
    ASSERT_GT(nuevo.size(), 10000);
    const QByteArray viejo("an older export\r\n");
    // Lists hidden files too, as the unfinished parts have names that start with a dot.
    const auto enCarpeta = [&] { return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); };
    // The child opens its own connection to the sheet: none crosses the fork.
    s.RsAnalisis.Close();
    s.ConAnalisis.Close();
    // A fixed seed gives the same sequence of delays in every run.
    QRandomGenerator azar(61);
    for (int vuelta = 0; vuelta < 24; ++vuelta) {
        SCOPED_TRACE(vuelta);
        // Each third round starts with no file, each third over an older
        // one, the others over the export the last round left.
        const int inicio = vuelta % 3;
        if (inicio == 0)
            QFile::remove(ruta);
        else if (inicio == 1)
            test::writeAll(ruta, viejo);
        // What stood there before the round; empty when there was no file.
        const QByteArray antes = QFileInfo::exists(ruta) ? test::readAll(ruta) : QByteArray();
        test::RunKilledAfter(
            [&] {
                // The pool's threads stayed with the parent.
                FijaHilosCalculo(1);
                // Exports without pause, so the kill can fall at any stage, also between two
                // exports. The loop ends by itself only when an export fails.
                while (exporta()) {
                }
                // Leaves the child at once, without running the exit handlers and destructors
                // inherited from the parent.
                _exit(3);
            },
            1000 + qint64(azar.bounded(60000)));
        const bool hay = QFileInfo::exists(ruta);
        const QByteArray queda = hay ? test::readAll(ruta) : QByteArray();
        // Three outcomes are right: the complete new file, the untouched older one, or no file
        // where there was none before. A file that existed may not vanish, and a shorter one
        // matches neither set of bytes.
        EXPECT_TRUE(queda == nuevo || (hay && queda == antes) || (!hay && antes.isEmpty()))
            << "a file of " << queda.size() << " bytes";
        QStringList partes = enCarpeta();
        partes.removeAll(QStringLiteral("muestra.xls"));
        // Parts are not removed by the test between rounds, so a limit of one also shows that an
        // export clears what a killed one left.
        EXPECT_LE(partes.size(), 1) << partes.join(u' ').toStdString();
        for (const QString& p : partes)
            EXPECT_TRUE(p.startsWith(QStringLiteral(".muestra.xls.~")) && p.endsWith(QStringLiteral(".part")))
                << p.toStdString();
    }
    ASSERT_TRUE(exporta());
    EXPECT_EQ(test::readAll(ruta), nuevo);
    // After one undisturbed export not even the last killed round's part may remain.
    EXPECT_EQ(enCarpeta(), QStringList{QStringLiteral("muestra.xls")});
}

// Adds a backup folder of its own and the steps of the backup window. The folder is created by the
// backup and not by the fixture.
class RespaldoTest : public Transfer {
protected:
    QString carpeta() { return dir.filePath(QStringLiteral("respaldos")); }
    // Follows the current product and machine, so a test that changes those globals also changes
    // the path. This name hides the destino of the base class, which takes a column and a row,
    // throughout these tests.
    QString destino() { return RutaRespaldo(carpeta(), Globales().FormatoActual, Globales().MaquinaActual, Globales().ProductoActual); }
    // Answers have to be queued by the caller: a backup that already exists raises the question
    // about replacing it, and a failure raises one more box.
    void respalda(qint32 ini, qint32 fin)
    {
        Respaldo d(w);
        d.Form_Load();
        d.RenIni->setText(QString::number(ini));
        d.RenFin->setText(QString::number(fin));
        d.RespRuta->setText(carpeta());
        d.Aceptar_Click();
    }
    // Everything below the backup folder that is no .mdb file, hidden files included: temporary
    // copies, -wal and lock files. Empty after a backup that finished properly.
    QStringList sobrantes()
    {
        QStringList out;
        QDirIterator it(carpeta(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith(QLatin1String(".mdb")))
                out << f;
        }
        return out;
    }
};

TEST_F(RespaldoTest, TheCopyHoldsTheRangeAndTheWholeTrailRowByRow)
{
    Globales().PoliticaSeguridad.RMaBiCa = 1;
    // Makes sure that there is at least one entry, so the comparison of the two logs cannot hold
    // merely because both are empty.
    GrabaLog(QStringLiteral("una entrada"));
    respalda(1, 40);
    ASSERT_TRUE(QFileInfo::exists(destino())) << destino().toStdString();
    EXPECT_TRUE(sobrantes().isEmpty()) << sobrantes().join(u' ').toStdString();
    db::Conexion copia, hoja;
    ASSERT_TRUE(OpenDBOK(ConnStr(destino()), copia, true)) << "the copy carries the installation's password";
    hoja.Open(Globales().CadenaDatos);
    // Turns a whole result into text, row by row and column by column, so that the copy and the
    // sheet can be compared with one expectation.
    const auto filas = [](db::Conexion& c, const QString& sql) {
        std::vector<QStringList> out;
        for (db::Recordset rs = c.OpenRecordset(sql); !rs.Eof(); rs.MoveNext()) {
            QStringList l;
            for (int i = 0; i < rs.FieldCount(); ++i)
                l << TextoValor(rs.value(i));
            out.push_back(l);
        }
        return out;
    };
    const auto original = filas(hoja, QStringLiteral("SELECT * FROM Datos WHERE N BETWEEN 1 AND 40 ORDER BY Fecha, N"));
    ASSERT_EQ(original.size(), 40u);
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT * FROM Datos ORDER BY Fecha, N")), original);
    // The range limits Datos alone; Log and Audit are copied whole.
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT * FROM Log")), filas(hoja, QStringLiteral("SELECT * FROM Log")));
    EXPECT_FALSE(filas(copia, QStringLiteral("SELECT * FROM Log")).empty());
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT * FROM Audit")), filas(hoja, QStringLiteral("SELECT * FROM Audit")));
    // Closed before the next backup, which refuses to replace a file that is held open.
    copia.Close();
    // An empty range still makes the three tables.
    ui.answer(ui::Answer::Yes);
    // No row has such a number. Datos must still exist for the count to run, and the 40 rows of
    // the first copy must be gone.
    respalda(900000, 900001);
    ASSERT_TRUE(OpenDBOK(ConnStr(destino()), copia, true));
    EXPECT_EQ(copia.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Datos")).value(0).toInt(), 0);
}

TEST_F(RespaldoTest, NoAndEveryFailureLeaveTheOldBackupByteForByte)
{
    respalda(1, 10);
    const QByteArray viejo = test::readAll(destino());
    ASSERT_FALSE(viejo.isEmpty());
    struct Case {
        const char* que;
        std::function<void()> prepara;
        ui::Answer respuesta;
    };
    // Two of the cases change these globals, so the values are kept and put back at the start of
    // every round.
    const QString tablaLog = Globales().TablaLog;
    const QString producto = Globales().ProductoActual;
    // Failures at different stages: before anything is copied, in the middle when the log table
    // cannot be read, and when the temporary copy is to be created. In the last case the old
    // backup is first copied under the long name, because destino() points there from then on.
    const Case cases[] = {
        {"No to the question", [] {}, ui::Answer::No},
        {"a statement refused", [] { Globales().TablaLog = QStringLiteral("[LogQueNoEsta]"); }, ui::Answer::Yes},
        // The temporary copy's name beside a target of 250 characters is
        // longer than a file name may be: the copy cannot even start.
        {"the copy cannot be created", [&] {
             const QString largo = QString(245, u'P');
             const QString d = RutaRespaldo(carpeta(), Globales().FormatoActual, Globales().MaquinaActual, largo);
             QDir().mkpath(QFileInfo(d).absolutePath());
             QFile::copy(destino(), d);
             Globales().ProductoActual = largo;
         }, ui::Answer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.que);
        Globales().TablaLog = tablaLog;
        Globales().ProductoActual = producto;
        c.prepara();
        ui.clearShown();
        ui.answer(c.respuesta);
        // After a Yes the backup runs and fails, so a second box, the error, has to be answered
        // too.
        if (c.respuesta == ui::Answer::Yes)
            ui.answer(ui::Answer::Ok);
        // A wider range than the old backup's, so a file that was replaced after all could not
        // have the same bytes.
        respalda(1, 200);
        EXPECT_EQ(test::readAll(destino()), viejo);
        EXPECT_TRUE(sobrantes().isEmpty()) << sobrantes().join(u' ').toStdString();
        if (c.respuesta == ui::Answer::Yes) {
            // The question and the error message, in that order.
            ASSERT_EQ(ui.shown().size(), 2);
            EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Respaldo. Aceptar_Click.\n\n")));
            EXPECT_TRUE(ui.last().text.endsWith(LangText(7, 23)));
        }
    }
}

// The previous backup is replaced only when nobody holds it, and what a
// dead writer left in its -wal never reaches the new copy.
TEST_F(RespaldoTest, ABackupInUseIsRefusedAndADeadWritersWalIsNotAppliedToTheNewCopy)
{
    respalda(1, 10);
    ASSERT_TRUE(QFileInfo::exists(destino()));
    const QByteArray viejo = test::readAll(destino());
    {
        // Lives until the end of this block, where its connection is released; the backup further
        // down depends on that.
        db::Conexion otro;   // another program has the old backup open
        ASSERT_TRUE(OpenDBOK(ConnStr(destino()), otro, true));
        ui.clearShown();
        ui.answer(ui::Answer::Yes);
        ui.answer(ui::Answer::Ok);
        respalda(1, 40);
        ASSERT_EQ(ui.shown().size(), 2);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Respaldo. Aceptar_Click.\n\n"))) << ui.last().text.toStdString();
        // 70 is Visual Basic's permission denied.
        EXPECT_TRUE(ui.last().text.contains(QStringLiteral("70.- "))) << ui.last().text.toStdString();
        EXPECT_TRUE(ui.last().text.endsWith(LangText(7, 23)));
        EXPECT_EQ(test::readAll(destino()), viejo);
        // Beside it stand only the other program's own files, no copy.
        for (const QString& f : sobrantes())
            EXPECT_FALSE(QFileInfo(f).fileName().startsWith(u'.')) << f.toStdString();
    }
    // A writer dies with committed rows still in the old backup's -wal.
    const QByteArray ruta = QFile::encodeName(destino());
    const pid_t hijo = fork();
    if (hijo == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(ruta.constData(), &db);
        // Write-ahead logging with automatic checkpoints off keeps the committed rows in the -wal
        // file instead of moving them into the database.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; BEGIN;"
                         "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM) SELECT FECHA, TURNO, 'MUERTO', FLAGS, DIAM FROM Datos;"
                         "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM) SELECT FECHA, TURNO, 'MUERTO', FLAGS, DIAM FROM Datos;"
                         "COMMIT;",
                     nullptr, nullptr, nullptr);
        // Ends without closing the database: closing the last connection would write the -wal back
        // and delete it, and nothing would be left for the test.
        std::_Exit(0);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(QFileInfo(destino() + QStringLiteral("-wal")).size() > 0) << "the dead writer left its -wal";
    ui.clearShown();
    ui.answer(ui::Answer::Yes);
    respalda(1, 40);
    // The question about replacing is the only box; a dead writer does not count as somebody using
    // the file.
    ASSERT_EQ(ui.shown().size(), 1) << ui.last().text.toStdString();
    db::Conexion copia;
    ASSERT_TRUE(OpenDBOK(ConnStr(destino()), copia, true));
    // SQLite applies a -wal it finds beside a database of the same name, so one left from the old
    // file could show up in, or damage, the new copy.
    EXPECT_EQ(copia.OpenRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(copia.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Datos")).value(0).toInt(), 40);
    // The number of rows alone would not tell: the old backup's 10 rows, doubled twice by the dead
    // writer, are 40 as well. His operator name does.
    EXPECT_EQ(copia.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Datos WHERE OPERADOR = 'MUERTO'")).value(0).toInt(), 0);
}

// A backup killed half way leaves its hidden copy beside the target; the
// next backup into that folder removes it, but not the copy of a backup
// that is still running.
TEST_F(RespaldoTest, TheNextBackupRemovesWhatAKilledOneLeftButNotARunningOnesCopy)
{
    respalda(1, 10);
    // Temporary copies stand in the target's own folder, named with a dot, the target's file name
    // and a tag that sets one backup apart from another.
    const QString carpetaDestino = QFileInfo(destino()).absolutePath() + u'/';
    const QString base = QStringLiteral(".") + QFileInfo(destino()).fileName();
    const QString muerta = carpetaDestino + base + QStringLiteral(".5eed.tmp");
    const QString viva = carpetaDestino + base + QStringLiteral(".a11e.tmp");
    // All that a killed backup can leave under its tag here: the copy, its -wal and -shm, and its
    // lock file. The running backup's copy has the same name but for the tag.
    for (const QString& f : {muerta, muerta + QStringLiteral("-wal"), muerta + QStringLiteral("-shm"),
                             carpetaDestino + base + QStringLiteral(".5eed.LDB"), viva})
        test::writeAll(f, QByteArray(4096, 'x'));
    // Files of other names stay whatever they are.
    const QString ajeno = carpetaDestino + QStringLiteral(".otro.mdb.5eed.tmp");
    test::writeAll(ajeno, "x");
    {
        // The lock is what marks this copy as belonging to a backup still at work; it must be held
        // while the other backup runs.
        const db::LockHolder corriendo(viva);
        ui.answer(ui::Answer::Yes);
        respalda(1, 20);
        EXPECT_TRUE(QFileInfo::exists(viva)) << "a running backup's copy stays";
    }
    QStringList quedan = sobrantes();
    // The order in which the folder is listed is not fixed, so the names are sorted; the expected
    // list is written in sorted order.
    quedan.sort();
    EXPECT_EQ(quedan, QStringList({viva, ajeno})) << quedan.join(u' ').toStdString();
}

// The window offers the whole sheet as it stands and the installation's
// own backup folder, which the first backup makes; an installation folder
// that cannot be written leaves the user's home.
TEST_F(RespaldoTest, TheWindowOffersTheWholeSheetAndTheInstallationsBackupFolder)
{
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("DELETE FROM Datos WHERE N <= 3"));
    // ultimaN counts rows, and three are missing at the start, so the last N is three higher than
    // the count.
    const qint64 ultima = ultimaN() + 3;
    // The cursor is put in the middle of the sheet, so an offered range that depended on it would
    // show.
    w->Table2->setCurrentCell(20, 6);
    Respaldo d(w);
    d.Form_Load();
    // The first row that exists, not a fixed 1.
    EXPECT_EQ(d.RenIni->text(), QStringLiteral("4"));
    EXPECT_EQ(d.RenFin->text(), QString::number(ultima)) << "the last row, wherever the cursor stands";
    const QString carpeta = Globales().RutaApp + QStringLiteral("Respaldos/");
    EXPECT_EQ(QDir::cleanPath(d.RespRuta->text()), QDir::cleanPath(carpeta));
    EXPECT_FALSE(QFileInfo::exists(carpeta)) << "made by the first backup, not by the window";
    d.Aceptar_Click();
    const QString copia = RutaRespaldo(carpeta, Globales().FormatoActual, Globales().MaquinaActual, Globales().ProductoActual);
    ASSERT_TRUE(QFileInfo::exists(copia)) << copia.toStdString() << " " << ui.messages().join(u'|').toStdString();
    db::Conexion c;
    ASSERT_TRUE(OpenDBOK(ConnStr(copia), c, true));
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Datos")).value(0).toLongLong(), ultima - 3);
    // A folder that is no folder falls back to the home.
    EXPECT_EQ(CarpetaRespaldoInicial(RutaHojaActual() + u'/'), QDir::homePath() + u'/');
}

TEST_F(RespaldoTest, OnAServerKindTheWindowSaysSoAtOnceAndCreatesNothing)
{
    // Set before the window is made, because the check happens when it loads.
    Globales().TipoBD = tipobd::SqlServer;
    ui.answer(ui::Answer::Ok);
    Respaldo d(w);
    d.Form_Load();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(LangText(9, 23)));
    EXPECT_FALSE(d.Aceptar->isEnabled());
    d.RespRuta->setText(carpeta());
    // Calls the method directly, past the disabled button: the method itself must do nothing
    // either.
    d.Aceptar_Click();
    EXPECT_FALSE(QFileInfo::exists(carpeta()));
    // Put back so that what runs after the test finds the kind of database the fixture was opened
    // with.
    Globales().TipoBD = tipobd::Jet;
}

// Adds a second data folder to import from. A test calls otra() first, which copies the sheets and
// fills hojas with the paths it made.
class ImpoArchTest : public Transfer {
protected:
    // Another installation's data folder: a copy of this one's sheets
    // under names in other letter cases, its rows moved into the period.
    QString otra()
    {
        const QString raiz = dir.filePath(QStringLiteral("OTRA/DATOS"));
        QDirIterator it(Globales().CarpetaHojas, {QStringLiteral("*.mdb"), QStringLiteral("*.MDB")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QString rel = QDir(Globales().CarpetaHojas).relativeFilePath(f);
            // A sheet lies two folders deep, so its relative path has exactly two slashes.
            if (rel.count(u'/') != 2)
                continue;   // the catalog beside the sheets is no sheet
            // Lower case folders and names with an upper case extension: finding the sheets and
            // matching them with this installation's must not depend on the case. The four
            // characters cut off are the old extension.
            rel = rel.toLower();
            rel.chop(4);
            const QString d = raiz + u'/' + rel + QStringLiteral(".MDB");
            QDir().mkpath(QFileInfo(d).absolutePath());
            QFile::copy(f, d);
            hojas << d;
        }
        return raiz;
    }
    QStringList hojas;
};

TEST_F(ImpoArchTest, ScansInAnyCaseAndAppendsThePeriodThroughEachTargetsOwnLimits)
{
    const QString raiz = otra();
    ASSERT_FALSE(hojas.isEmpty());
    // The copy of the sheet that is open in the window, in its lower case path.
    const QString fuente = raiz + QStringLiteral("/dimen/torno1/eje-100.MDB");
    ASSERT_TRUE(QFileInfo::exists(fuente));
    // Three rows in the period, one with a value this installation's
    // capture bounds refuse, one reviewed by supervisor 1; and a column
    // the target lacks.
    test::SqlCrudo(fuente, QStringLiteral("UPDATE Datos SET FECHA = '2026-06-01 08:00:00', FLAGS = 16 WHERE N = 5;"
                                    "UPDATE Datos SET FECHA = '2026-06-01 09:00:00', DIAM = 30 WHERE N = 6;"
                                    "UPDATE Datos SET FECHA = '2026-06-01 10:00:00', DIAM = 25.045, FLAGS = 16 WHERE N = 7;"
                                    "UPDATE Datos SET ACABADO = NULL WHERE N BETWEEN 5 AND 7;"
                                    "ALTER TABLE Datos ADD COLUMN EXTRA DOUBLE"));
    const qint64 n = ultimaN();
    ImpoArch d(w);
    d.Form_Load();
    // The period offered runs over one production day, from 06:00 to one second before 06:00 of
    // the day after.
    EXPECT_EQ(d.FecImpD->dateTime().time(), QTime(6, 0, 0));
    EXPECT_EQ(d.FecImpH->dateTime().time(), QTime(5, 59, 59));
    EXPECT_EQ(d.FecImpD->dateTime().daysTo(d.FecImpH->dateTime()), 1);
    d.Origen->setText(raiz);
    d.Examinar_Click();
    EXPECT_EQ(d.Hojas.size(), hojas.size());
    EXPECT_TRUE(d.Aceptar->isEnabled());
    // A changed folder must be scanned again.
    d.Origen->setText(raiz);
    EXPECT_FALSE(d.Aceptar->isEnabled());
    d.Examinar_Click();
    // The three rows dated 1 June fall inside this period; the samples from January 2025 do not
    // and stay out.
    d.FecImpD->setDateTime(QDateTime(QDate(2026, 6, 1), QTime(6, 0)));
    d.FecImpH->setDateTime(QDateTime(QDate(2026, 6, 2), QTime(5, 59, 59)));
    ui.clearShown();
    // Two boxes are expected: one for the column the target lacks, one for the refused value.
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Ok);
    d.Aceptar_Click();
    const QStringList avisos = ui.messages();
    ASSERT_EQ(avisos.size(), 2) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Los siguientes campos de ")));
    EXPECT_TRUE(avisos[0].endsWith(QStringLiteral("\n\nEXTRA "))) << avisos[0].toStdString();
    // The single refusal is the DIAM of 30 in source row 6. The sheet is named by its path in the
    // source folder.
    EXPECT_TRUE(avisos[1].startsWith(QStringLiteral("dimen/torno1/eje-100.MDB: 1 / 9 "))) << avisos[1].toStdString();
    ASSERT_EQ(cuenta(), n + 3);
    // The appended rows get numbers after the target's last one, in the order of the period; the
    // review flag comes along from the source.
    EXPECT_EQ(fila(n + 1, QStringLiteral("FECHA,FLAGS")), (QStringList{"01/06/2026 08:00:00", "16"}));
    EXPECT_EQ(fila(n + 2, QStringLiteral("DIAM")), QStringList{""}) << "refused by this installation's bounds";
    // Outside this machine's specification (24.96 to 25.04): bit 2, the
    // review bit as it came.
    EXPECT_EQ(fila(n + 3, QStringLiteral("DIAM,FLAGS")), (QStringList{"25.045", "18"}));
    // The earliest of the three appended rows, at 08:00, sets the date.
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, vb::DateSerial(2026, 6, 1) + vb::TimeSerial(8, 0, 0));
}

TEST_F(ImpoArchTest, ThisInstallationsOwnFolderIsRefusedAndAMissingTargetIsSkipped)
{
    ImpoArch d(w);
    d.Form_Load();
    // Turns the folder's name into the other letter case, whichever it has now, so the text
    // differs but the folder meant is the same one.
    d.Origen->setText(Globales().CarpetaJet.toLower() == Globales().CarpetaJet ? Globales().CarpetaJet.toUpper()
                                                                               : Globales().CarpetaJet.toLower());
    d.Examinar_Click();
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    d.Aceptar_Click();
    ASSERT_EQ(ui.shown().size(), 1);
    // The scan may find the sheets; the refusal comes when the import is started.
    EXPECT_TRUE(ui.last().text.endsWith(LangText(5, 22)));
    EXPECT_FALSE(d.Aceptar->isEnabled());

    // A sheet the source has and this installation lacks: the opening's
    // message, and no file is made.
    const QString raiz = otra();
    // A machine that exists in the source alone, holding a copy of a real sheet.
    const QString extra = raiz + QStringLiteral("/dimen/torno9/eje-100.MDB");
    QDir().mkpath(QFileInfo(extra).absolutePath());
    QFile::copy(hojas.first(), extra);
    // One row inside the period, so there is something to import and the sheet is not passed over
    // for being empty.
    test::SqlCrudo(extra, QStringLiteral("UPDATE Datos SET FECHA = '2026-06-01 08:00:00' WHERE N = 1"));
    const QStringList lista{QStringLiteral("dimen/torno9/eje-100.MDB")};
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    ImportaArchivos(raiz, lista, Globales().CarpetaHojas, vb::DateSerial(2026, 6, 1), vb::DateSerial(2026, 6, 2), {},
                    [](const ErrorInfo&, const QString&, const QString&) { return true; });
    EXPECT_EQ(ui.shown().size(), 1);
    // Opening the missing target must not create it, nor the folder of its machine.
    EXPECT_FALSE(QFileInfo::exists(files::resolve(Globales().CarpetaHojas + QStringLiteral("DIMEN/TORNO9"))));
}

} // namespace
