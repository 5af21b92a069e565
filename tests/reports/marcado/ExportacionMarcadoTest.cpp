// What the text-report viewer writes: the two exports, the printed PDF and
// the page settings in INFORME; each write killed at random moments leaves
// the earlier file or the whole new one and nothing beside it.

#include "reports/MarcadoPreview.h"

#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "office/Office.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/draw/PrintJob.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/VbError.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

int Muertes(int porOmision)
{
    const int n = qEnvironmentVariableIntValue("VT_MUERTES");
    return n > 0 ? n : porOmision;
}

void Escribe(const QString& ruta, const QStringList& lineas)
{
    QByteArray b;
    for (const QString& l : lineas)
        b += cp1252::encode(l) + "\r\n";
    test::writeAll(ruta, b);
}

// Stops at 1, 6 and 17 under a heading, a command and a page break.
QStringList Lineas()
{
    return {QStringLiteral("[FONTBOLD=0]"), QStringLiteral("!    !          !"), QStringLiteral("@ClaveNombre     Valor"),
            QStringLiteral("007  Añejo 1-2  12.5"), QStringLiteral("&")};
}

// A certificate-like report of `paginas` pages of 60 lines.
QStringList Reporte(int paginas)
{
    QStringList l{QStringLiteral("[FONTNAME=Courier New]"), QStringLiteral("@~CERTIFICADO DE CALIDAD"),
                  QStringLiteral("!---------- !------- !-----.---")};
    for (int p = 1; p <= paginas; ++p) {
        for (int r = 1; r <= 58; ++r)
            l << QStringLiteral("Lote%1-%2").arg(p).arg(r).leftJustified(12) + QStringLiteral("Ñandú").leftJustified(9)
                     + QStringLiteral("%1.%2").arg(r).arg(p % 1000, 3, 10, QLatin1Char('0'));
        l << QStringLiteral("&");
    }
    return l;
}

// The files beside `destino` that are neither it nor the markup.
QStringList Restos(const QDir& dir, const QStringList& conocidos)
{
    QStringList out;
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!conocidos.contains(f))
            out << f;
    return out;
}

class ExportaMarcado : public ::testing::Test {
protected:
    void SetUp() override { marcado = dir.filePath(QStringLiteral("cert.txt")); }
    QTemporaryDir dir;
    QString marcado;
};

} // namespace

TEST_F(ExportaMarcado, TheTextExportIsTheTabLinesInTheCodePageAndTheWorkbookOneCellPerField)
{
    Escribe(marcado, Lineas());
    const QString txt = dir.filePath(QStringLiteral("salida.TXT"));
    ExportaTexto(marcado, txt);
    EXPECT_EQ(test::readAll(txt), QByteArray("Clave\tNombre     \tValor\r\n"
                                             "007  \tA\xf1" "ejo 1-2  \t12.5\r\n"));
    const QString libro = dir.filePath(QStringLiteral("salida.xlsx"));
    ExportaLibro(marcado, libro);
    // An independent reader sees codes and dates-looking texts as texts
    // and the plain number as a number.
    const QString leido = test::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    print("|".join("%s:%r" % (type(c.value).__name__, c.value) for c in row))
)"),
                                          {libro});
    EXPECT_EQ(leido, QStringLiteral("str:'Clave'|str:'Nombre'|str:'Valor'\n"
                                    "str:'007'|str:'Añejo 1-2'|float:12.5\n"));
    EXPECT_EQ(Restos(QDir(dir.path()), {"cert.txt", "salida.TXT", "salida.xlsx"}), QStringList());
}

TEST_F(ExportaMarcado, AMissingMarkupOrAnUnwritableTargetRaisesAndLeavesNothing)
{
    try {
        ExportaTexto(marcado, dir.filePath(QStringLiteral("x.TXT")));
        ADD_FAILURE();
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::err::FileNotFound);
        EXPECT_TRUE(e.description().contains(marcado));
    }
    Escribe(marcado, Lineas());
    try {
        ExportaLibro(marcado, dir.filePath(QStringLiteral("no/hay/x.xlsx")));
        ADD_FAILURE();
    } catch (const LayerError&) {
    }
    EXPECT_EQ(Restos(QDir(dir.path()), {"cert.txt"}), QStringList());
}

TEST(ConfPaginaPreview, SettingsAreKeptPerTitleBoundAndWithinTheViewersRanges)
{
    Globales().reset();
    QTemporaryDir dir;
    Globales().TipoBD = tipobd::Jet;
    const QString work = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
    ASSERT_EQ(CreaVltrWork(work), QString());
    Globales().CadenaTrabajo = ConnStr(work);

    const QString titulo = QStringLiteral("Certificado \"A\" de O'Brien");
    EXPECT_EQ(LeeConfPagina(titulo, 66, 90), (ConfPagina{3, 66, 90}));
    ASSERT_TRUE(GuardaConfPagina(titulo, {5, 50, 115}));
    EXPECT_EQ(LeeConfPagina(titulo, 66, 90), (ConfPagina{5, 50, 115}));
    EXPECT_EQ(LeeConfPagina(QStringLiteral("Certificado"), 66, 90), (ConfPagina{3, 66, 90}));
    // The first 50 characters are the key.
    const QString largo = QString(50, u'x');
    ASSERT_TRUE(GuardaConfPagina(largo + QStringLiteral(" uno"), {7, 30, 60}));
    EXPECT_EQ(LeeConfPagina(largo + QStringLiteral(" dos"), 66, 90), (ConfPagina{7, 30, 60}));
    // A row of the report font alone (Margen 0, Rens 60, Cols 100), and
    // values beyond the boxes' ranges.
    {
        db::Conexion con;
        con.Open(Globales().CadenaTrabajo);
        con.Execute(QStringLiteral("Insert into INFORME (TITULO, Margen, Rens, Cols) values ('Fuera', 150, 10, 900)"));
        con.Execute(QStringLiteral("Insert into INFORME (TITULO, Font) values ('Vacia', 'Arial')"));
    }
    EXPECT_EQ(LeeConfPagina(QStringLiteral("Fuera"), 66, 90), (ConfPagina{99, 25, 500}));
    EXPECT_EQ(LeeConfPagina(QStringLiteral("Vacia"), 66, 90), (ConfPagina{3, 66, 90}));
    Globales().reset();
}

// The settings written on closing, killed at random moments: the work
// database stays whole and the row holds the three values of one write.
TEST(ConfPaginaPreview, StoringTheSettingsKilledAtAnyMomentLeavesOneWholeWrite)
{
    Globales().reset();
    QTemporaryDir dir;
    Globales().TipoBD = tipobd::Jet;
    const QString work = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
    ASSERT_EQ(CreaVltrWork(work), QString());
    Globales().CadenaTrabajo = ConnStr(work);
    const QString titulo = QStringLiteral("Certificado");
    ASSERT_TRUE(GuardaConfPagina(titulo, {0, 25, 50}));
    for (int vez = 0; vez < Muertes(8); ++vez) {
        test::RunKilledAfter(
            [&] {
                for (int k = 1;; k = k % 90 + 1)
                    GuardaConfPagina(titulo, {k, 25 + k, 50 + k});
            },
            QRandomGenerator::global()->bounded(2000, 60000));
        db::Conexion con;
        con.Open(Globales().CadenaTrabajo);
        db::Recordset rs = con.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(rs.value(0).toString(), QStringLiteral("ok"));
        rs.Close();
        con.Close();
        const ConfPagina c = LeeConfPagina(titulo, 66, 90);
        EXPECT_EQ(c.renglones, 25 + c.margen);
        EXPECT_EQ(c.columnas, 50 + c.margen);
    }
    Globales().reset();
}

TEST_F(ExportaMarcado, PrintingEveryPageGivesOnePdfPageAPageWithTheTextsInTheirColumns)
{
    QStringList l = Reporte(3);
    l << QString(100, u' ') + QStringLiteral("SEGUNDA HOJA");   // a horizontal page B on page 4
    Escribe(marcado, l);
    const IndiceMarcado ix = IndiceMarcado::Lee(marcado, 66, 90);
    ASSERT_EQ(ix.paginas(), 4);
    const QString pdf = dir.filePath(QStringLiteral("cert.pdf"));
    draw::PrintJob job;
    job.Begin(QString(), pdf, false, 1, QStringLiteral("Certificado"));
    SalidaMarcado s;
    EXPECT_EQ(ImprimeMarcado(ix, *job.paper(), s, true, 1, 1), 5);
    ASSERT_TRUE(job.End());
    EXPECT_EQ(test::PdfPages(pdf), 5);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    ASSERT_GE(paginas.size(), 5);
    const QStringList renglones = paginas[1].split(u'\n');
    ASSERT_GE(renglones.size(), 3);
    EXPECT_TRUE(renglones[0].contains(QStringLiteral("CERTIFICADO DE CALIDAD")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("P.2A")));
    // The three fields of a line at their stops, the decimal points one
    // under the other.
    const auto renglon = [&](const char* inicio) {
        for (const QString& r : renglones)
            if (r.startsWith(QString::fromUtf8(inicio)))
                return r;
        return QString();
    };
    const QString uno = renglon("Lote2-1 "), diez = renglon("Lote2-10 ");
    const qsizetype b = uno.indexOf(QStringLiteral("Ñandú")), c = uno.indexOf(QStringLiteral(".002"));
    ASSERT_TRUE(b > 8 && c > b) << paginas[1].toStdString();
    EXPECT_EQ(diez.indexOf(QStringLiteral("Ñandú")), b) << diez.toStdString();
    EXPECT_EQ(diez.indexOf(QStringLiteral(".002")), c) << diez.toStdString();
    EXPECT_TRUE(paginas[4].contains(QStringLiteral("SEGUNDA HOJA")));
    EXPECT_TRUE(paginas[4].contains(QStringLiteral("P.4B")));
    EXPECT_EQ(Restos(QDir(dir.path()), {"cert.txt", "cert.pdf"}), QStringList());
}

// The three writes of the viewer, each in a child killed at a random moment
// of its run: the target holds the earlier file or the whole new one, at
// most the one partial file stands beside it, and the next whole run leaves
// nothing beside it.
TEST_F(ExportaMarcado, AnExportOrPrintKilledAtAnyMomentLeavesTheOldFileOrTheWholeNewOne)
{
    Escribe(marcado, Reporte(60));
    struct Escritura {
        const char* nombre;
        std::function<void(const QString&)> escribe;
        std::function<bool(const QString&)> entera;
    };
    const IndiceMarcado ix = IndiceMarcado::Lee(marcado, 66, 90);
    QByteArray textoEntero;
    const Escritura escrituras[] = {
        {"salida.TXT", [&](const QString& d) { ExportaTexto(marcado, d); },
         [&](const QString& d) { return test::readAll(d) == textoEntero; }},
        {"salida.xlsx", [&](const QString& d) { ExportaLibro(marcado, d); },
         [&](const QString& d) {
             const xlsx::Workbook wb = xlsx::Workbook::open(d);
             const xlsx::CellValue c = wb.cell(0, 1 + 60 * 58, 3);
             return c.kind == xlsx::CellValue::Kind::Number && c.number == 58.06;
         }},
        {"salida.pdf",
         [&](const QString& d) {
             draw::PrintJob job;
             job.Begin(QString(), d, false, 1);
             ImprimeMarcado(ix, *job.paper(), SalidaMarcado{}, true, 1, 1);
             job.End();
         },
         [&](const QString& d) { return test::PdfPages(d) == 60; }},
    };
    {
        const QString ref = dir.filePath(QStringLiteral("ref.TXT"));
        ExportaTexto(marcado, ref);
        textoEntero = test::readAll(ref);
        QFile::remove(ref);
    }
    for (const Escritura& w : escrituras) {
        SCOPED_TRACE(w.nombre);
        const QString destino = dir.filePath(QString::fromLatin1(w.nombre));
        test::writeAll(destino, "anterior");
        QElapsedTimer t;
        t.start();
        w.escribe(destino);
        const qint64 entera = t.nsecsElapsed() / 1000;
        ASSERT_TRUE(w.entera(destino));
        test::writeAll(destino, "anterior");
        int vieja = 0, nueva = 0;
        for (int vez = 0; vez < Muertes(8); ++vez) {
            const qint64 a = QRandomGenerator::global()->bounded(qint64(1000), std::max<qint64>(2000, entera));
            test::RunKilledAfter([&] { w.escribe(destino); }, a);
            if (test::readAll(destino) == "anterior") {
                ++vieja;
            } else {
                ASSERT_TRUE(w.entera(destino)) << "killed after " << a << " us";
                ++nueva;
                test::writeAll(destino, "anterior");
            }
            EXPECT_LE(Restos(QDir(dir.path()), {"cert.txt", QString::fromLatin1(w.nombre)}).size(), 2);
        }
        EXPECT_GT(vieja, 0) << "no kill came before the end";
        w.escribe(destino);
        EXPECT_TRUE(w.entera(destino));
        EXPECT_EQ(Restos(QDir(dir.path()), {"cert.txt", QString::fromLatin1(w.nombre)}), QStringList());
        QFile::remove(destino);
    }
}
