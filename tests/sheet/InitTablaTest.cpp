// The capture grid's layout for a sheet: masks, drop-downs from AXC, the
// freeze mark, the audit view and the customer profile's hidden columns.

#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "sheet/InitTabla.h"

#include "platform/db/DbTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

// Checks how a capture grid is divided into splits, sized, given drop-downs and locked, first
// through helper functions called on their own and then through InitTabla on a real sheet. The
// Layout fixture writes two temporary databases, one with value lists and one with the sheet, and
// binds the grid to the sheet's recordset. A test calls sheet() first, then adjusts car and the
// options, then runs InitTabla. In a mask, character i stands for grid column i: columns 0 to 5
// are the sheet's fixed fields, so characteristic i sits in column 5 + i.
TEST(InitTabla, SplitMasksOfTheFourViews)
{
    // Freezing adds a third mask. With 2 of 4 frozen, "000000110" shows columns 6 and 7 in the
    // middle split and "0000000011" leaves 8 and 9 to the last one. The audit view keeps only
    // column 0 in the first split.
    struct Case {
        int num;
        bool fijar;
        int fijas;
        bool auditoria;
        QStringList want;
    } cases[] = {
        {4, false, 1, false, {"111100", "0000001111"}},
        {4, true, 2, false, {"111100", "00000011" "0", "00000000" "11"}},
        {4, false, 1, true, {"1", "011100" "1111"}},
        {4, true, 2, true, {"1", "01110011" "0", "00000000" "11"}},
        {3, true, 1, false, {"111100", "0000001" "0", "0000000" "11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MascarasSplits(c.num, c.fijar, c.fijas, c.auditoria), c.want) << c.num << c.fijas << c.auditoria;
}

TEST(InitTabla, SizesOfColumnsAndDropDowns)
{
    // These heights fit 240 a row over a base of 840: 3 rows give 720 + 840 = 1560, and 10 rows
    // give 2400 + 840 = 3240.
    EXPECT_EQ(AltoDropDown(3), 1560);
    EXPECT_EQ(AltoDropDown(9), 2999 + 1);
    EXPECT_EQ(AltoDropDown(10), 3240);
    // Widths go up in steps, not in proportion: going from 9 to 14 adds 690, while 14 to 15 alone
    // adds 1380.
    EXPECT_EQ(AnchoColumnaCaracteristica(9), 1380);
    EXPECT_EQ(AnchoColumnaCaracteristica(14), 2070);
    EXPECT_EQ(AnchoColumnaCaracteristica(15), 3450);
    EXPECT_EQ(FormatoFechaRejilla(2), QStringLiteral("d-mmm-yyyy  hh:mm:ss"));
    EXPECT_EQ(FormatoFechaRejilla(4), QStringLiteral("yyyy-mm-dd  hh:mm:ss"));
}

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().IdiomaActual = 2;
        cfg = dir.filePath(QStringLiteral("cfg.mdb"));
        QStringList sql{QStringLiteral("CREATE TABLE AXC (AXCTabla TEXT(10), AXCClave TEXT(10), AXCDesc1 TEXT(40), "
                                       "AXCDesc2 TEXT(40), AXCValor DOUBLE)")};
        // L1 gets ten rows and L2 to L17 three each, so the height of a drop-down tells L1 from
        // the others.
        for (int l = 1; l <= 17; ++l)
            for (int r = 0; r < (l == 1 ? 10 : 3); ++r)
                sql << QStringLiteral("INSERT INTO AXC VALUES ('L%1', 'K%2', 'd', 'desc %2', %2)").arg(l).arg(r);
        dbtest::sqliteExec(cfg, sql);
        config.Open(dbtest::jetConnectionString(cfg));
    }
    // A sheet of `n` characteristics; `listas` of them with a value list
    // (the list "L<i>", or "VACIA" for list 0, which has no rows).
    void sheet(int n, const QList<int>& listas)
    {
        // The file is named after n, so a second call with the same n in one test would meet a
        // Datos table that already exists.
        const QString path = dir.filePath(QStringLiteral("F%1.mdb").arg(n));
        QString create = QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(1), "
                                        "OPERADOR TEXT(8), BITACORA MEMO, FLAGS TEXT(5)");
        // Entry 0 is a filler that makes the array 1-based: car[i] describes field Ci.
        car = {RegCaracteristica()};
        for (int i = 1; i <= n; ++i) {
            create += QStringLiteral(", C%1 TEXT(20)").arg(i);
            RegCaracteristica c;
            c.ClaveCar = QStringLiteral("C%1").arg(i);
            c.Descripciones[2] = QStringLiteral("Col %1").arg(i);
            c.AnchoColumna = 8;
            c.TipoAnalisis = QStringLiteral("V");
            c.FormatoValor = QStringLiteral("0.00   ");
            c.EspSup = 10;
            c.EspInf = 1;
            car << c;
        }
        for (int l : listas) {
            car[l].TipoAnalisis = QStringLiteral("L");
            car[l].ModoCaptura = QStringLiteral("M");
            // The trailing blank differs from the key stored in AXC, so a lookup must ignore it to
            // find the rows.
            car[l].ListaValores = l == 0 ? QStringLiteral("VACIA") : QStringLiteral("L%1 ").arg(l);
        }
        dbtest::sqliteExec(path, {create + u')', QStringLiteral("INSERT INTO Datos (N, FECHA) VALUES (1, '2024-01-01')")});
        hoja.Open(dbtest::jetConnectionString(path));
        rs.Open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"), hoja, db::CursorType::Keyset,
                db::LockType::Optimistic);
        grid.setRecordset(rs);
    }

    // Declared first, hence destroyed last: the connections and the recordset are gone before the
    // directory holding their files is removed.
    QTemporaryDir dir;
    QString cfg;
    db::Conexion config, hoja;
    db::Recordset rs;
    ArregloCaracteristicas car;
    grid::TDBGrid grid;
    ui::TestUi answers;
};

} // namespace

// Lists 1 to 16 take the drop-downs in column order. The 17th finds none left, so its column keeps
// 0 and one message names C17; the answer to that message is queued before InitTabla runs.
TEST_F(Layout, SeventeenValueListsGiveSixteenDropDownsAndOneBox)
{
    QList<int> all;
    for (int i = 1; i <= 17; ++i)
        all << i;
    sheet(17, all);
    answers.answer(ui::Answer::Ok);
    OpcionesTabla op;
    op.idioma = 2;
    InitTabla(grid, car, op, config, QStringLiteral("VLTRMain"));
    EXPECT_EQ(grid.column(5 + 1).dropDown, 1);
    EXPECT_EQ(grid.column(5 + 16).dropDown, 16);
    EXPECT_EQ(grid.column(5 + 17).dropDown, 0);
    EXPECT_EQ(grid.dropDown(1)->heightTwips(), 3240) << "ten rows";
    EXPECT_EQ(grid.dropDown(2)->heightTwips(), 1560) << "three rows";
    // AXCDesc1 holds 'd' in each row, so reading the wrong language's column would show here.
    EXPECT_EQ(grid.dropDown(2)->model()->text(1, 1), QStringLiteral("desc 1")) << "the language's description";
    EXPECT_EQ(grid.column(5 + 1).caption, QStringLiteral("Col 1"));
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("C17. Only 16 DataDrops allowed.")});
}

// A list without rows must not use up a drop-down number: column 6 gets 0 and column 7 gets 1.
// InitTabla also writes to the options it is given, as op.fijar shows after the second call.
TEST_F(Layout, AnEmptyListUsesNoPairAndFreezingAllClearsTheMark)
{
    sheet(4, {1, 2, 3});
    car[1].ListaValores = QStringLiteral("VACIA");
    OpcionesTabla op;
    op.idioma = 2;
    op.fijar = true;
    op.fijas = 2;
    InitTabla(grid, car, op, config, QStringLiteral("VLTRMain"));
    EXPECT_EQ(grid.column(6).dropDown, 0);
    EXPECT_EQ(grid.column(7).dropDown, 1) << "the pair the empty list gave back";
    ASSERT_EQ(grid.splitCount(), 3);
    EXPECT_TRUE(grid.split(1)->showsColumn(6) && grid.split(1)->showsColumn(7));
    EXPECT_FALSE(grid.split(1)->showsColumn(8));
    EXPECT_TRUE(grid.split(2)->showsColumn(8) && grid.split(2)->showsColumn(9));
    EXPECT_TRUE(grid.split(0)->locked());
    EXPECT_FALSE(grid.split(1)->locked());
    EXPECT_TRUE(op.fijar);

    op.fijas = 4;
    InitTabla(grid, car, op, config, QStringLiteral("VLTRMain"));
    EXPECT_FALSE(op.fijar) << "freezing 4 of 4 clears the mark";
    EXPECT_EQ(grid.splitCount(), 2);

    // The audit view: split 1 scrolls FECHA to OPERADOR with the values, read-only.
    op.auditoria = true;
    // op.fijar is still false from the call before, so the audit view comes out with two splits
    // and the second mask is "0111001111".
    InitTabla(grid, car, op, config, QStringLiteral("VLTRMain"));
    EXPECT_EQ(grid.split(0)->mask(), QStringLiteral("1"));
    EXPECT_TRUE(grid.split(1)->showsColumn(1) && grid.split(1)->showsColumn(9));
    EXPECT_TRUE(grid.split(1)->locked());
}

TEST_F(Layout, AUnionSheetRefusesEditsAndThePesoPromedioProfileHidesUnmeasuredColumns)
{
    sheet(3, {});
    // Limits of 1 and -1 hide column 7, while column 6 keeps the 10 and 1 set by sheet(). Column 8
    // has both limits at 0 and stays because of its key, given here in lower case.
    car[2].EspSup = 1;
    car[2].EspInf = -1;
    car[3].EspSup = 0;
    car[3].EspInf = 0;
    car[3].ClaveCar = QStringLiteral("pedido");
    OpcionesTabla op;
    op.esUnion = true;
    op.pesoPromedio = true;
    InitTabla(grid, car, op, config, QStringLiteral("VLTRMain"));
    EXPECT_FALSE(grid.model()->allowAddNew());
    EXPECT_FALSE(grid.model()->allowUpdate());
    EXPECT_TRUE(grid.split(1)->locked());
    EXPECT_TRUE(grid.column(6).visible);
    EXPECT_FALSE(grid.column(7).visible);
    EXPECT_TRUE(grid.column(8).visible) << "PEDIDO stays";
}
