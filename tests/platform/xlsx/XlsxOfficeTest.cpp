// Templates made by the independent writers (openpyxl, LibreOffice's xlsx
// export), filled by the layer, and read back by both. LibreOffice starts
// are slow, so the suite makes and reads every file in as few starts as it
// can, once for all its tests.

#include "XlsxTestSupport.h"
#include "common/TestSupport.h"
#include "office/Office.h"
#include "platform/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using vt::xlsx::Workbook;

namespace {

const char* MakeTemplate = R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
from openpyxl.workbook.defined_name import DefinedName
from PIL import Image as PImage
out, png = sys.argv[1], sys.argv[2]
PImage.new('RGB', (20, 10), (0, 0, 255)).save(png)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Hoja1'
ws2 = wb.create_sheet('Datos de línea')
ws['A1'] = 'Título'
ws['A1'].font = Font(bold=True)
ws['B2'].fill = PatternFill('solid', fgColor='FFFF00')
ws['B2'].number_format = '0.000'
ws['B2'].font = Font(italic=True)
ws['B3'] = 'to be replaced'
ws.merge_cells('D1:F1')
ws['D1'] = 'merged'
ws['C5'] = '=SUM(B2:B4)'
ws['A3'].comment = Comment('nota', 'qa')
dv = DataValidation(type='list', formula1='"a,b"')
ws.add_data_validation(dv)
dv.add('E5')
for i in range(1, 5):
    ws2.cell(row=i, column=1, value=i * 10)
ch = BarChart()
ch.add_data(Reference(ws2, min_col=1, min_row=1, max_row=4))
ws2.add_chart(ch, 'D2')
ws.add_image(Image(png), 'H20')
for name, text in [('VALOR', 'Hoja1!$B$2'), ('TEXTO', 'Hoja1!$B$3'), ('BLOQUE', 'Hoja1!$H$2:$J$8'),
                   ('ENTERO', "'Datos de línea'!$B$1"), ('MULTI', 'Hoja1!$G$1,Hoja1!$G$3'), ('ROTO', '#REF!')]:
    wb.defined_names.append(DefinedName(name, attr_text=text))
wb.defined_names.append(DefinedName('LOCAL', localSheetId=1, attr_text="'Datos de línea'!$B$2"))
wb.save(out)
)";

const char* ReadBack = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws, ws2 = wb['Hoja1'], wb['Datos de línea']
def anchors(s):
    return [[i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row, i.anchor.editAs]
            for i in s._images if hasattr(i.anchor, 'to')]
print(json.dumps({
  'B2': ws['B2'].value, 'B2fill': ws['B2'].fill.fgColor.rgb, 'B2fmt': ws['B2'].number_format,
  'B2italic': ws['B2'].font.i, 'B3': ws['B3'].value, 'A1bold': ws['A1'].font.b, 'C5': ws['C5'].value,
  'G1': ws['G1'].value, 'G3': ws['G3'].value,
  'ENTERO': ws2['B1'].value, 'LOCAL': ws2['B2'].value, 'merged': [str(r) for r in ws.merged_cells.ranges],
  'comment': ws['A3'].comment.text if ws['A3'].comment else None,
  'validations': len(ws.data_validations.dataValidation), 'charts': len(ws2._charts),
  'images1': anchors(ws), 'images2': anchors(ws2), 'images1count': len(ws._images),
  'names': sorted(n.name for n in wb.defined_names.definedName),
  'protected': [s.protection.sheet for s in wb.worksheets],
  'objects': ws.protection.objects, 'scenarios': ws.protection.scenarios,
  'hyperlinks': ws.protection.insertHyperlinks}))
)";

// A flat OpenDocument spreadsheet that LibreOffice exports to xlsx: a
// template as a LibreOffice user makes it, named ranges included.
const char* Fods = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Informe">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Media</text:p></table:table-cell>
    <table:table-cell table:style-name="ce1"/><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>Clave</text:p></table:table-cell><table:table-cell/></table:table-row>
  </table:table>
  <table:named-expressions>
   <table:named-range table:name="AV_DIAM" table:base-cell-address="$Informe.$B$1" table:cell-range-address="$Informe.$B$1"/>
   <table:named-range table:name="CC_DIAM" table:base-cell-address="$Informe.$B$2" table:cell-range-address="$Informe.$B$2"/>
  </table:named-expressions>
 </office:spreadsheet></office:body>
</office:document>
)";

QByteArray pngOf(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

class XlsxOffice : public ::testing::Test {
protected:
    static inline QTemporaryDir* dir = nullptr;
    static QString path(const QString& name) { return dir->filePath(name); }
    static inline bool madeOk = false;

    static void fill(const QString& from, const QString& to)
    {
        Workbook wb = Workbook::open(from);
        for (const auto& n : wb.names()) {
            const auto areas = n.areas();
            if (!areas)
                continue;
            for (const auto& a : *areas) {
                const int s = wb.sheetIndex(a.sheet);
                if (n.name == "BLOQUE") {
                    wb.addPicture(a, pngOf(60, 40, Qt::green), n.name);
                    continue;
                }
                for (int r = a.row1; r <= a.row2; ++r)
                    for (int c = a.col1; c <= a.col2; ++c) {
                        if (n.name == "VALOR" || n.name == "AV_DIAM")
                            wb.setNumber(s, r, c, 3.25);
                        else if (n.name == "ENTERO")
                            wb.setInteger(s, r, c, 42);
                        else
                            wb.setText(s, r, c, n.name.toLower() + " <&>");
                    }
            }
        }
        const int s2 = wb.sheetIndex("Datos de línea");
        if (s2 >= 0)   // a picture on a sheet whose drawing already holds a chart
            wb.addPicture({"Datos de línea", 10, 1, 12, 2}, pngOf(30, 30, Qt::red));
        for (int i = 0; i < wb.sheetNames().size(); ++i)
            wb.protectSheet(i, "clave123", {true, 1000});
        wb.save(to);
    }

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        vt::test::runPython(MakeTemplate, {path("openpyxl.xlsx"), path("logo.png")});
        vt::test::writeAll(path("lo.fods"), Fods);
        if (!vt::test::libreOfficeConvert({path("lo.fods")}, "xlsx", path("lo"), path("profile")))
            return;
        fill(path("openpyxl.xlsx"), path("filled.xlsx"));
        fill(path("lo/lo.xlsx"), path("lofilled.xlsx"));
        madeOk = vt::test::libreOfficeConvert({path("filled.xlsx"), path("lofilled.xlsx")}, "csv:Text - txt - csv (StarCalc):44,34,76", path("csv"),
                                              path("profile")) &&
                 vt::test::libreOfficeConvert({path("filled.xlsx")}, "pdf", path("pdf"), path("profile"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(madeOk) << "the templates could not be made or converted"; }
};

// One test, so that LibreOffice starts once per run of the suite for each
// conversion: the parts kept, then what each reader sees.
TEST_F(XlsxOffice, TemplatesOfBothWritersFilledAndReadBackByBoth)
{
    SCOPED_TRACE("untouched parts stay byte for byte");
    const auto before = vt::test::readZip(path("openpyxl.xlsx"));
    const auto after = vt::test::readZip(path("filled.xlsx"));
    const QStringList changed = {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                                 "xl/worksheets/sheet2.xml", "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml",
                                 "xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/drawing2.xml.rels"};
    int compared = 0;
    for (const auto& [name, part] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        if (changed.contains(name))
            continue;
        const auto& now = after.at(name);
        EXPECT_EQ(now.data, part.data) << name.toStdString();
        EXPECT_EQ(now.crc, part.crc) << name.toStdString();
        EXPECT_EQ(now.compressedSize, part.compressedSize) << name.toStdString();
        ++compared;
    }
    // Styles, the chart, the comments and their drawing, the theme.
    for (const char* kept : {"xl/styles.xml", "xl/charts/chart1.xml", "xl/comments/comment1.xml",
                             "xl/theme/theme1.xml"})
        EXPECT_TRUE(before.count(kept)) << kept;
    EXPECT_GE(compared, 8);

    SCOPED_TRACE("openpyxl reads values, styles, names, pictures and protection");
    const QJsonObject o = QJsonDocument::fromJson(vt::test::runPython(ReadBack, {path("filled.xlsx")}).toUtf8()).object();
    EXPECT_DOUBLE_EQ(o["B2"].toDouble(), 3.25);
    EXPECT_EQ(o["B2fill"].toString(), "00FFFF00");
    EXPECT_EQ(o["B2fmt"].toString(), "0.000");
    EXPECT_TRUE(o["B2italic"].toBool());
    EXPECT_TRUE(o["A1bold"].toBool());
    EXPECT_EQ(o["B3"].toString(), "texto <&>");
    EXPECT_EQ(o["G1"].toString(), "multi <&>");
    EXPECT_EQ(o["G3"].toString(), "multi <&>");
    EXPECT_EQ(o["C5"].toString(), "=SUM(B2:B4)");
    EXPECT_EQ(o["ENTERO"].toInt(), 42);
    EXPECT_EQ(o["LOCAL"].toString(), "local <&>");
    EXPECT_EQ(o["merged"].toArray().at(0).toString(), "D1:F1");
    EXPECT_EQ(o["comment"].toString().trimmed().isEmpty(), false);
    EXPECT_EQ(o["validations"].toInt(), 1);
    EXPECT_EQ(o["charts"].toInt(), 1);
    // The template's own picture and the new one fitted to H2:J8.
    EXPECT_EQ(o["images1count"].toInt(), 2);
    EXPECT_TRUE(o["images1"].toArray().contains(QJsonArray{7, 1, 10, 8, "twoCell"}))
        << QJsonDocument(o["images1"].toArray()).toJson().toStdString();
    EXPECT_TRUE(o["images2"].toArray().contains(QJsonArray{0, 9, 2, 12, "twoCell"}));
    EXPECT_EQ(o["names"].toArray().size(), 7);
    EXPECT_EQ(o["protected"].toArray(), (QJsonArray{true, true}));
    EXPECT_TRUE(o["objects"].toBool());
    EXPECT_TRUE(o["scenarios"].toBool());
    EXPECT_FALSE(o["hyperlinks"].toBool());

    SCOPED_TRACE("LibreOffice reads the filled workbooks");
    const QString csv = QString::fromUtf8(vt::test::readAll(vt::test::convertedPath(path("filled.xlsx"), "csv", path("csv"))));
    EXPECT_TRUE(csv.contains("\n,3.250,")) << csv.toStdString();   // the cell's own number format
    EXPECT_TRUE(csv.contains("\n,,3.25")) << "the sum over the written cell is recomputed";
    EXPECT_TRUE(csv.contains("texto <&>"));
    EXPECT_TRUE(csv.contains("multi <&>"));
    EXPECT_TRUE(csv.contains("Título"));

    // The LibreOffice template: its names resolved, its bold style kept.
    const Workbook lo = Workbook::open(path("lofilled.xlsx"));
    EXPECT_EQ(lo.cell("Informe", 1, 2).number, 3.25);
    const QString locsv = QString::fromUtf8(vt::test::readAll(vt::test::convertedPath(path("lofilled.xlsx"), "csv", path("csv"))));
    EXPECT_TRUE(locsv.startsWith("Media,3.25,7")) << locsv.toStdString();
    EXPECT_TRUE(locsv.contains("Clave,cc_diam <&>"));

    QProcess text;
    text.start("pdftotext", {vt::test::convertedPath(path("filled.xlsx"), "pdf", path("pdf")), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains("texto <&>")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("3.25"));
}

} // namespace
