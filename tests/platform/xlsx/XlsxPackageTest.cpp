#include "XlsxTestSupport.h"
#include "common/TestSupport.h"
#include "office/Office.h"
#include "platform/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using vt::xlsx::CellValue;
using vt::xlsx::Workbook;

namespace {

const QByteArray SheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// Every kind of cell a reader meets, some rows and cells unnumbered.
const QByteArray CellsSheet = SheetHead +
    "<dimension ref=\"A1:H4\"/><sheetData>"
    "<row r=\"1\" spans=\"1:8\">"
    "<c r=\"A1\"><v>1.5</v></c>"
    "<c r=\"B1\" t=\"s\"><v>0</v></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><b/></rPr><t>line</t></r></is></c>"
    "<c r=\"D1\" t=\"b\"><v>1</v></c>"
    "<c r=\"E1\" s=\"1\"><f>A1*2</f><v>3</v></c>"
    "<c r=\"F1\" t=\"str\"><f>\"ca\"&amp;\"lc\"</f><v>calc</v></c>"
    "<c r=\"G1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
    "<c r=\"H1\" s=\"1\"/>"
    "</row>"
    "<row><c><v>-2E-3</v></c><c t=\"s\"><v>1</v></c></row>"
    "<row r=\"4\"><c r=\"C4\" t=\"s\"><v>2</v></c></row>"
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

const QByteArray CellsStrings =
    "<si><t>uno</t></si>"
    "<si><r><t>rich </t></r><r><t>text</t></r><rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
    "<si><t>a_x000D_b</t></si>";

class XlsxPackage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString cellsWorkbook()
    {
        const QString p = path("cells.xlsx");
        vt::test::writeZip(p, vt::test::minimalWorkbook(
                                  CellsSheet, CellsStrings,
                                  "<x:definedNames><x:definedName name=\"DOS\">Hoja1!$A$2</x:definedName>"
                                  "<x:definedName name=\"LOCAL\" localSheetId=\"0\" hidden=\"1\">Hoja1!$B$1:$C$2</x:definedName>"
                                  "</x:definedNames>"));
        return p;
    }
};

std::string show(const CellValue& v)
{
    switch (v.kind) {
    case CellValue::Kind::Empty: return "empty";
    case CellValue::Kind::Number: return "n:" + QString::number(v.number, 'g', 17).toStdString();
    case CellValue::Kind::Text: return "t:" + v.text.toStdString();
    case CellValue::Kind::Boolean: return v.number != 0 ? "b:1" : "b:0";
    case CellValue::Kind::Error: return "e:" + v.text.toStdString();
    }
    return "?";
}

TEST_F(XlsxPackage, ReadsEveryKindOfCellAndItsCachedFormulaResult)
{
    const Workbook wb = Workbook::open(cellsWorkbook());
    struct { int row, col; const char* shown; } cases[] = {
        {1, 1, "n:1.5"}, {1, 2, "t:uno"}, {1, 3, "t:inline"}, {1, 4, "b:1"},
        {1, 5, "n:3"}, {1, 6, "t:calc"}, {1, 7, "e:#DIV/0!"}, {1, 8, "empty"},
        {2, 1, "n:-0.002"}, {2, 2, "t:rich text"}, {4, 3, "t:a\rb"}, {3, 1, "empty"}, {9, 9, "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(wb.cell(0, c.row, c.col)), c.shown) << c.row << "," << c.col;
    EXPECT_EQ(show(wb.cell("hoja1", 1, 1)), "n:1.5");

    ASSERT_EQ(wb.names().size(), 2u);
    EXPECT_EQ(wb.names()[0].refersTo(), "=Hoja1!$A$2");
    EXPECT_EQ(wb.names()[1].localSheet, 0);
    EXPECT_TRUE(wb.names()[1].hidden);
    EXPECT_EQ(wb.names()[1].areas()->front(), (vt::xlsx::Area{"Hoja1", 1, 2, 2, 3}));
}

TEST_F(XlsxPackage, WritesKeepStylesDropFormulasAndKeepCellOrder)
{
    Workbook wb = Workbook::open(cellsWorkbook());
    wb.setNumber(0, 1, 5, 0.1);          // formula cell with a style
    wb.setText(0, 1, 8, " <&> \"q\" ");  // empty styled cell
    wb.setInteger(0, 1, 9, -2147483647 - 1);
    wb.setText(0, 3, 2, "new row between");
    wb.setNumber(0, 4, 1, 1e300);        // before the row's only cell
    wb.setText(0, 2, 3, QString("ctl") + QChar(1));
    const QString out = path("out.xlsx");
    wb.save(out);

    const Workbook back = Workbook::open(out);
    EXPECT_EQ(show(back.cell(0, 1, 5)), "n:0.10000000000000001");
    EXPECT_EQ(show(back.cell(0, 1, 8)), "t: <&> \"q\" ");
    EXPECT_EQ(show(back.cell(0, 1, 9)), "n:-2147483648");
    EXPECT_EQ(show(back.cell(0, 3, 2)), "t:new row between");
    EXPECT_EQ(show(back.cell(0, 4, 1)), "n:1.0000000000000001e+300");
    EXPECT_EQ(show(back.cell(0, 4, 3)), "t:a\rb");
    EXPECT_EQ(show(back.cell(0, 2, 3)), std::string("t:ctl\x01"));

    const QString sheet = QString::fromUtf8(vt::test::readZip(out)["xl/worksheets/sheet1.xml"].data);
    EXPECT_TRUE(sheet.contains("<c r=\"E1\" s=\"1\"><v>0.1</v></c>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"H1\" s=\"1\" t=\"inlineStr\">"));
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:I4\"/>"));
    EXPECT_LT(sheet.indexOf("r=\"A4\""), sheet.indexOf("r=\"C4\""));
    EXPECT_LT(sheet.indexOf("<row r=\"2\""), sheet.indexOf("<row r=\"3\""));
    EXPECT_LT(sheet.indexOf("<row r=\"3\""), sheet.indexOf("<row r=\"4\""));
    const QString wbXml = QString::fromUtf8(vt::test::readZip(out)["xl/workbook.xml"].data);
    EXPECT_TRUE(wbXml.contains("<x:calcPr fullCalcOnLoad=\"1\"/>")) << wbXml.toStdString();

    // An independent reader sees the same cells and the style of E1 kept.
    const QString json = vt::test::runPython(
        "import sys, json, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1])['Hoja1']\n"
        "print(json.dumps({'E1': ws['E1'].value, 'E1bold': ws['E1'].font.b, 'E1fmt': ws['E1'].number_format,"
        " 'H1': ws['H1'].value, 'I1': ws['I1'].value, 'B3': ws['B3'].value, 'A4': ws['A4'].value,"
        " 'C4': ws['C4'].value}))\n",
        {out});
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_DOUBLE_EQ(o["E1"].toDouble(), 0.1);
    EXPECT_TRUE(o["E1bold"].toBool());
    EXPECT_EQ(o["E1fmt"].toString(), "0.00");
    EXPECT_EQ(o["H1"].toString(), " <&> \"q\" ");
    EXPECT_EQ(o["I1"].toInt(), -2147483647 - 1);
    EXPECT_EQ(o["B3"].toString(), "new row between");
    EXPECT_DOUBLE_EQ(o["A4"].toDouble(), 1e300);
}

QByteArray goodPng()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

TEST_F(XlsxPackage, NewWorkbookTakesNamesPicturesAndProtection)
{
    Workbook wb = Workbook::create({"Uno", "Dos y tres"});
    wb.addName({"CELDA", -1, "Uno!$B$2", false});
    wb.addName({"LOCAL", 1, "'Dos y tres'!$A$1:$B$3", false});
    wb.setText(0, 2, 2, "hola");
    wb.addPicture({"Dos y tres", 2, 2, 4, 3}, goodPng(), "chart");
    wb.addPicture({"Dos y tres", 6, 1, 6, 1}, goodPng());
    wb.protectSheet(0, "secreto", {true, 1000});
    const QString out = path("new.xlsx");
    wb.save(out);

    const Workbook back = Workbook::open(out);
    EXPECT_EQ(back.sheetNames(), (QStringList{"Uno", "Dos y tres"}));
    ASSERT_EQ(back.names().size(), 2u);
    EXPECT_EQ(back.names()[1].localSheet, 1);
    EXPECT_EQ(back.pictures(1), (std::vector<vt::xlsx::Area>{{"Dos y tres", 2, 2, 4, 3}, {"Dos y tres", 6, 1, 6, 1}}));
    EXPECT_TRUE(back.isProtected(0));
    EXPECT_FALSE(back.isProtected(1));

    const QString json = vt::test::runPython(
        "import sys, json, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Dos y tres']\n"
        "p = wb['Uno'].protection\n"
        "a = [(i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row, i.anchor.editAs) for i in ws._images]\n"
        "print(json.dumps({'names': sorted(n.name for n in wb.defined_names.definedName),"
        " 'local': wb['Dos y tres'].defined_names['LOCAL'].attr_text if hasattr(ws, 'defined_names') else"
        " [n.attr_text for n in wb.defined_names.definedName if n.name == 'LOCAL'][0],"
        " 'anchors': a, 'sheet': p.sheet, 'objects': p.objects, 'scenarios': p.scenarios,"
        " 'hyperlinks': p.insertHyperlinks, 'cells': p.formatCells, 'algo': p.algorithmName,"
        " 'spin': p.spinCount, 'B2': wb['Uno']['B2'].value}))\n",
        {out});
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(o["B2"].toString(), "hola");
    EXPECT_EQ(o["local"].toString(), "'Dos y tres'!$A$1:$B$3");
    EXPECT_EQ(QJsonDocument(o["anchors"].toArray()).toJson(QJsonDocument::Compact),
              "[[1,1,3,4,\"twoCell\"],[0,5,1,6,\"twoCell\"]]");
    EXPECT_TRUE(o["sheet"].toBool());
    EXPECT_TRUE(o["objects"].toBool());
    EXPECT_TRUE(o["scenarios"].toBool());
    EXPECT_FALSE(o["hyperlinks"].toBool());
    EXPECT_TRUE(o["cells"].toBool());
    EXPECT_EQ(o["algo"].toString(), "SHA-512");
    EXPECT_EQ(o["spin"].toInt(), 1000);
}

TEST(XlsxProtection, HashIsSaltedAndSpun)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString h = vt::xlsx::protectionHash("clave", salt, 10);
    EXPECT_EQ(QByteArray::fromBase64(h.toLatin1()).size(), 64);
    EXPECT_EQ(h, vt::xlsx::protectionHash("clave", salt, 10));
    EXPECT_NE(h, vt::xlsx::protectionHash("clave", salt, 11));
    EXPECT_NE(h, vt::xlsx::protectionHash("Clave", salt, 10));
    EXPECT_NE(h, vt::xlsx::protectionHash("clave", QByteArray(16, 'x'), 10));
}

// A damaged or foreign file is refused with a message that says what is
// wrong, and the save that would follow never happens.
TEST_F(XlsxPackage, RefusesDamagedAndForeignFilesWithAClearMessage)
{
    const QString good = cellsWorkbook();
    const QByteArray bytes = vt::test::readAll(good);
    auto without = [&](const QString& part) {
        auto e = vt::test::minimalWorkbook(CellsSheet, CellsStrings);
        std::erase_if(e, [&](const vt::test::ZipEntry& z) { return z.name == part; });
        return e;
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        qint64 number;
        const char* says;
    } cases[] = {
        {"truncated.xlsx", [&](const QString& p) { vt::test::writeAll(p, bytes.left(bytes.size() / 2)); }, 1004, "damaged"},
        {"badcrc.xlsx",
         [&](const QString& p) {
             QByteArray b = bytes;
             const qsizetype at = b.indexOf("spans=");
             b[at] = 'S';
             vt::test::writeAll(p, b);
         },
         1004, "checksum"},
        {"nosheet.xlsx", [&](const QString& p) { vt::test::writeZip(p, without("xl/worksheets/sheet1.xml")); }, 1004,
         "the part of its sheet \"Hoja1\" is missing"},
        {"noworkbook.xlsx", [&](const QString& p) { vt::test::writeZip(p, without("xl/workbook.xml")); }, 1004,
         "xl/workbook.xml is missing"},
        {"nostrings.xlsx", [&](const QString& p) { vt::test::writeZip(p, without("xl/sharedStrings.xml")); }, 1004,
         "xl/sharedStrings.xml is missing"},
        {"plain.zip", [&](const QString& p) { vt::test::writeZip(p, {{"hello.txt", "hello"}}); }, 1004,
         "is not an Excel workbook"},
        {"text.xlsx", [&](const QString& p) { vt::test::writeAll(p, "Producto;Maquina\n1;2\n"); }, 1004,
         "is not an Excel workbook"},
        {"legacy.xls", [&](const QString& p) { vt::test::writeAll(p, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')); },
         1004, "legacy binary Excel 97-2003"},
        {"badxml.xlsx",
         [&](const QString& p) {
             auto e = vt::test::minimalWorkbook(CellsSheet, CellsStrings);
             e[2].data = "<x:workbook xmlns:x=\"u\"><x:sheets>";
             vt::test::writeZip(p, e);
         },
         1004, "The part xl/workbook.xml of"},
        {"entity.xlsx",
         [&](const QString& p) {
             auto e = vt::test::minimalWorkbook(CellsSheet, CellsStrings);
             e[5].data = "<!DOCTYPE sst [<!ENTITY a \"aaaa\">]><sst>&a;</sst>";
             vt::test::writeZip(p, e);
         },
         1004, "document type"},
        {"missing.xlsx", [](const QString&) {}, 53, "was not found"},
    };
    for (const auto& c : cases) {
        const QString p = path(c.name);
        c.make(p);
        try {
            Workbook::open(p);
            ADD_FAILURE() << c.name << " was opened";
        } catch (const vt::LayerError& e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << c.name << ": " << e.what();
            if (c.number != 53) {
                EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(p))) << c.name;
            }
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kConLimiteDeMemoria = false;   // the sanitizer's shadow memory outgrows any limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kConLimiteDeMemoria = false;
#else
constexpr bool kConLimiteDeMemoria = true;
#endif
#else
constexpr bool kConLimiteDeMemoria = true;
#endif

// Opens `p` in a child whose address space may grow `margen` bytes beyond
// what it holds now: 0 opened, 1 the layer's refusal (its text in `texto`
// when the pipe carries it), 2 any other exception.
int abreConLimite(const QString& p, qint64 margen, QString* texto = nullptr)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return -1;
    const pid_t hijo = fork();
    if (hijo == 0) {
        close(tubo[0]);
        long paginas = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &paginas) != 1)
                paginas = 0;
            std::fclose(f);
        }
        struct rlimit l = {};
        l.rlim_cur = l.rlim_max = rlim_t(paginas * sysconf(_SC_PAGESIZE) + margen);
        setrlimit(RLIMIT_AS, &l);
        int codigo = 0;
        try {
            Workbook::open(p);
        } catch (const vt::LayerError& e) {
            const QByteArray t = e.description().toUtf8();
            (void)!write(tubo[1], t.constData(), size_t(t.size()));
            codigo = 1;
        } catch (...) {
            codigo = 2;
        }
        std::_Exit(codigo);
    }
    close(tubo[1]);
    QByteArray leido;
    char buf[512];
    for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;)
        leido.append(buf, qsizetype(n));
    close(tubo[0]);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    if (texto)
        *texto = QString::fromUtf8(leido);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 100 + WTERMSIG(estado);
}

// A part is read by its size, not by the largest size a part may have: a
// workbook of many parts opens within the memory a small one needs, and a
// part the memory cannot hold is the layer's refusal, no other error.
TEST_F(XlsxPackage, EveryPartIsReadByItsOwnSizeAndMemoryRunningOutIsARefusal)
{
    if (!kConLimiteDeMemoria)
        GTEST_SKIP() << "no address-space limit under the sanitizer";
    auto partes = vt::test::minimalWorkbook(CellsSheet, CellsStrings);
    for (int k = 1; partes.size() < 35; ++k)
        partes.push_back({QStringLiteral("xl/media/image%1.png").arg(k), QByteArray(2000, char(k))});
    vt::test::writeZip(path("muchas.xlsx"), partes);
    EXPECT_EQ(abreConLimite(path("muchas.xlsx"), qint64(1) << 30), 0) << "35 parts within a gigabyte";

    partes.push_back({QStringLiteral("xl/media/grande.bin"), QByteArray(160 << 20, ' ')});
    vt::test::writeZip(path("grande.xlsx"), partes);
    QString texto;
    EXPECT_EQ(abreConLimite(path("grande.xlsx"), qint64(64) << 20, &texto), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("too large to be read"))) << texto.toStdString();
}

TEST_F(XlsxPackage, AFailedSaveLeavesNoFileBehind)
{
    Workbook wb = Workbook::open(cellsWorkbook());
    wb.setNumber(0, 1, 1, 2);
    EXPECT_THROW(wb.save(path("no/such/folder/out.xlsx")), vt::LayerError);
    QDir().mkpath(path("ro"));
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(path("ro")).isWritable()) {   // root writes anywhere
        EXPECT_THROW(wb.save(path("ro/out.xlsx")), vt::LayerError);
        EXPECT_TRUE(QDir(path("ro")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The original stays as it was.
    EXPECT_EQ(show(Workbook::open(path("cells.xlsx")).cell(0, 1, 1)), "n:1.5");
}

} // namespace
