// Workbooks a user picks as templates: the zip package, and the XML parts
// inside a package that is itself sound.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/xlsx/Workbook.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace vt::fuzz {

namespace {

// Opens, reads everything a report reads, changes a cell, a picture and the
// protection, and saves; the layer's own refusals are expected.
void Exercise(const QString& path)
{
    try {
        xlsx::Workbook wb = xlsx::Workbook::open(path);
        for (const auto& n : wb.names()) {
            (void)n.refersTo();
            const auto areas = n.areas();
            if (!areas)
                continue;
            for (const auto& a : *areas) {
                const int s = wb.sheetIndex(a.sheet);
                if (s < 0)
                    continue;
                (void)wb.cell(s, a.row1, a.col1);
                wb.setNumber(s, a.row1, a.col1, 1.5);
                wb.setText(s, a.row2, a.col2, QStringLiteral("x"));
            }
        }
        for (int s = 0; s < wb.sheetNames().size(); ++s) {
            for (int r = 1; r <= 4; ++r)
                for (int c = 1; c <= 4; ++c)
                    (void)wb.cell(s, r, c);
            (void)wb.pictures(s);
            wb.setInteger(s, 2, 2, 7);
            wb.protectSheet(s, QStringLiteral("p"), {true, 1});
        }
        static const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
        wb.addPicture({wb.sheetNames().value(0), 1, 1, 2, 2}, png);
        wb.save(Scratch() + QStringLiteral("xlsx_out.xlsx"));
        (void)xlsx::Workbook::open(Scratch() + QStringLiteral("xlsx_out.xlsx")).names();
    } catch (const LayerError&) {
    }
}

const char* const PartNames[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                 "xl/_rels/workbook.xml.rels", "xl/worksheets/_rels/sheet1.xml.rels",
                                 "xl/drawings/drawing1.xml"};

} // namespace

// First byte even: the input is the file. Odd: the input is cut into the
// parts above (0x1F between them) and packed with a fixed content list and
// package relationships, so the fuzzer reaches the XML readers.
int Xlsx(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    if ((data[0] & 1) == 0) {
        Exercise(WriteScratch(QStringLiteral("xlsx_in.xlsx"),
                              QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1))));
        return 0;
    }
    const QList<QByteArray> parts = Parts(data + 1, size - 1, 6);
    const QString path = Scratch() + QStringLiteral("xlsx_parts.xlsx");
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return 0;
        auto put = [&](const QString& name, const QByteArray& bytes) {
            QuaZipFile f(&zip);
            if (f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
                f.write(bytes);
            f.close();
        };
        put(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        put(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>");
        for (int i = 0; i < parts.size(); ++i)
            put(QString::fromLatin1(PartNames[i]), parts[i]);
        zip.close();
    }
    Exercise(path);
    return 0;
}

} // namespace vt::fuzz
