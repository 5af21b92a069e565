/*
 * Checks the colour table file and the colour helpers that work on the table in memory. Records
 * are built in memory, written to a file in the fixture's folder, loaded into the shared
 * parameters, changed there and saved, and the file's bytes are then compared. Loading and saving
 * go through those shared parameters, so a test sets the colours before it saves.
 */
#include "ConfFolderFixture.h"
#include "common/TestSupport.h"
#include "core/config/Colores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/ui/TestUi.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vt::test::readAll;
using vt::test::writeAll;

namespace {

class Colores : public vt::test::ConfFolderFixture {};

} // namespace

TEST_F(Colores, RecordLayoutIsFixedWidth)
{
    // The shade and 21 colours make 22 fields of ten characters, right-aligned; with CR LF that is
    // 222 bytes, the step used for offsets below.
    std::array<qint32, 21> c{};
    c[0] = 16777215;
    c[20] = -5;
    const QByteArray bytes = vt::RegistroColorBytes(-100, c);
    ASSERT_EQ(bytes.size(), vt::LargoRegistroColor);
    EXPECT_EQ(bytes.left(20), "      -100  16777215");
    EXPECT_EQ(bytes.right(12), "        -5\r\n");

    qint32 shade = 0;
    std::array<qint32, 21> back{};
    QByteArray wide = bytes;
    wide.replace(0, 10, "       250");  // a shading value out of range is clamped
    vt::LeeRegistroColor(wide, shade, back);
    EXPECT_EQ(shade, 100);
    EXPECT_EQ(back, c);
}

TEST_F(Colores, SavingOneRecordLeavesTheOthersByteForByte)
{
    QByteArray file;
    for (int r = 1; r <= 20; ++r) {
        std::array<qint32, 21> c{};
        // Each record gets its own value, so reading a wrong record shows at once: record 5 holds
        // 5000.
        c.fill(r * 1000);
        file += vt::RegistroColorBytes(r, c);
    }
    writeAll(conf + "ColoresV.OMX", file);

    ASSERT_EQ(vt::ColorLee(5).number, 0);
    vt::EstadoParametros& s = vt::Parametros();
    EXPECT_EQ(s.SombraColor, 5);
    EXPECT_EQ(s.ColoresGrafica[20], 5000);

    s.ColoresGrafica[3] = 255;
    s.SombraColor = -40;
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::ColorGuarda(5, 1));
    const QByteArray after = readAll(conf + "ColoresV.OMX");
    ASSERT_EQ(after.size(), file.size());
    // Record 5 occupies bytes 888 to 1109; everything before and after must be unchanged.
    EXPECT_EQ(after.left(4 * 222), file.left(4 * 222));
    EXPECT_EQ(after.mid(5 * 222), file.mid(5 * 222));
    EXPECT_EQ(after.mid(4 * 222, 222), vt::RegistroColorBytes(-40, s.ColoresGrafica));

    // A user's first save starts from a copy of the shared file.
    vt::Globales().UsuarioActual = "ANA";
    s.ColoresGrafica[0] = 7;
    ASSERT_TRUE(vt::ColorGuarda(18, 1));
    const QByteArray own = readAll(conf + "ANA/ColoresV.OMX");
    EXPECT_EQ(own.left(17 * 222), after.left(17 * 222));
    EXPECT_EQ(readAll(conf + "ColoresV.OMX"), after);

    // Record 0 reads no colours: it succeeds and sets all 21 to zero.
    ASSERT_EQ(vt::ColorLee(0).number, 0);
    EXPECT_EQ(s.ColoresGrafica, (std::array<qint32, 21>{}));
    vt::Globales().UsuarioActual.clear();
    QFile::remove(conf + "ColoresV.OMX");
    // 53 is Visual Basic's "File not found". A failed read must not create the file either.
    EXPECT_EQ(vt::ColorLee(1).number, 53);
    EXPECT_FALSE(QFile::exists(conf + "ColoresV.OMX"));
}

TEST_F(Colores, ChosenColourIsMadeUniqueEvenWhereTheWalkSwings)
{
    std::array<qint32, 21> c{};
    for (int i = 0; i < 21; ++i)
        c[i] = 0x010101 * (i + 1);
    // Free colour: unchanged; taken: nudged one step towards the middle.
    EXPECT_EQ(vt::ColorUnico(0x123456, c), 0x123456);
    // The greys from 0x010101 to 0x151515 are all taken, so the first free one going up is
    // 0x161616.
    EXPECT_EQ(vt::ColorUnico(0x050505, c), 0x161616);

    // 127 steps to 128 and back: both grey levels taken would swing for ever.
    c[0] = 0x7F7F7F;
    c[1] = 0x808080;
    const qint32 u = vt::ColorUnico(0x7F7F7F, c);
    EXPECT_EQ(std::find(c.begin(), c.end(), u), c.end());

    vt::Parametros().ColoresGrafica = c;
    EXPECT_EQ(vt::IndiceColor(0x808080), 1);
    // 0x030303 is still at index 2, since only indexes 0 and 1 were overwritten.
    EXPECT_TRUE(vt::ColorEnTabla(0x030303));
    EXPECT_FALSE(vt::ColorEnTabla(u));
}
