// The capture grid over a real sheet on the keyset cursor, offscreen.

#include "../db/DbTestSupport.h"

#include "platform/db/KeysetCursor.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/GridRowHeader.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using vt::grid::TDBGrid;

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::KeysetRows::setPaging(16, 4);
        path = dir.filePath(QStringLiteral("F.mdb"));
        dbtest::makeSheet(path, 2000);
        conn.Open(dbtest::jetConnectionString(path));
        rs.Open(QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, VALOR FROM Datos ORDER BY FECHA, N"), conn,
                db::CursorType::Keyset, db::LockType::Optimistic);
        grid.resize(700, 300);
        grid.setRecordset(rs);
    }
    void TearDown() override { db::KeysetRows::setPaging(256, 8); }

    QTemporaryDir dir;
    QString path;
    db::Conexion conn;
    db::Recordset rs;
    TDBGrid grid;
};

} // namespace

TEST_F(Grid, PaintsTheFirstScreenReadingOnlyItsRowsAndLeavesTheCurrentRow)
{
    ASSERT_EQ(rs.cursorType(), db::CursorType::Keyset);
    rs.setAbsolutePosition(1500);
    grid.show();
    QApplication::processEvents();
    grid.grab();
    EXPECT_EQ(grid.model()->rowCount(), 2000);
    EXPECT_GT(grid.model()->rowsRead(), 0);
    EXPECT_LE(grid.model()->rowsRead(), 128) << "only the segments painted";
    EXPECT_EQ(rs.AbsolutePosition(), 1500) << "painting does not move the current row";
    EXPECT_EQ(grid.model()->text(0, 3), QStringLiteral("Ana"));

    grid.column(4).numberFormat = QStringLiteral("0.00");
    grid.column(1).numberFormat = QStringLiteral("yyyy-mm-dd  hh:mm:ss");
    grid.columnsChanged();
    EXPECT_EQ(grid.model()->text(1, 4), QStringLiteral("3.00"));
    EXPECT_EQ(grid.model()->text(1, 1), QStringLiteral("2024-03-07  01:00:00"));
}

TEST_F(Grid, AnEditWritesOneRowAndSignalsOnlyThatRow)
{
    grid.show();
    grid.grab();
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(grid.commitCell(9, 3, QStringLiteral("Marta")));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 9);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 9);
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=10")).toString(),
              QStringLiteral("Marta"));
    EXPECT_EQ(grid.model()->text(9, 3), QStringLiteral("Marta"));

    // The new-row line adds a row; a refused value is the data error event's.
    grid.setAllowAddNew(true);
    EXPECT_EQ(grid.model()->rowCount(), 2001);
    EXPECT_TRUE(grid.model()->isNewRowLine(2000));
    ui::TestUi answers;
    qint64 seen = 0;
    grid.Error = [&](qint64 e, int& response, const QString&) {
        seen = e;
        response = 0;
    };
    EXPECT_FALSE(grid.commitCell(2000, 3, QStringLiteral("sin fecha"))) << "FECHA may not be Null";
    EXPECT_NE(seen, 0);
    EXPECT_EQ(grid.model()->rowCount(), 2001);
    grid.model()->writeCell(2000, 1, QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    EXPECT_EQ(grid.model()->rowCount(), 2002);
    EXPECT_EQ(grid.model()->dataRows(), 2001);
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM Datos")).toInt(), 2001);
}

TEST_F(Grid, SplitsShareOneCurrentCellAndOneVerticalScroll)
{
    grid.split(0)->setMask(QStringLiteral("11"));
    grid.split(0)->setRecordSelectors(true);
    grid.split(0)->setLocked(true);
    auto* s1 = grid.addSplit();
    s1->setMask(QStringLiteral("0011"));
    auto* s2 = grid.addSplit();
    s2->setMask(QStringLiteral("00001"));
    EXPECT_EQ(grid.addSplit(), nullptr) << "three splits at most";
    grid.layoutSplits();
    grid.show();
    QApplication::processEvents();
    // Splits made before and after the rows came have the grid's row height.
    for (vt::grid::GridSplit* s : {grid.split(0), s1, s2})
        EXPECT_EQ(s->rowHeight(5), vt::vb::TwipsToPixels(285));
    EXPECT_TRUE(s1->isColumnHidden(0));
    EXPECT_FALSE(s1->isColumnHidden(3));
    EXPECT_TRUE(s2->isColumnHidden(5 - 1 - 0 - 3)) << "column 1 is not in the third mask";
    EXPECT_EQ(grid.split(0)->width(), grid.split(0)->naturalWidth()) << "all but the last are as wide as their columns";
    EXPECT_GT(s2->width(), s2->naturalWidth() - 1);

    int changes = 0, lastRow = -9;
    grid.RowColChange = [&](int row, int) {
        ++changes;
        lastRow = row;
    };
    grid.setCurrentCell(5, 4);
    EXPECT_EQ(grid.currentSplit(), 2);
    EXPECT_EQ(s1->currentIndex().row(), 5) << "one current cell";
    grid.setCurrentCell(6, 4);
    EXPECT_EQ(lastRow, 5);
    bool refuse = true;
    grid.BeforeRowColChange = [&](bool& cancel) { cancel = refuse; };
    grid.setCurrentCell(7, 4);
    EXPECT_EQ(grid.Row(), 6) << "a cancelled move stays";
    refuse = false;
    s2->verticalScrollBar()->setValue(300);
    EXPECT_EQ(grid.split(0)->verticalScrollBar()->value(), 300);
    EXPECT_EQ(s1->verticalScrollBar()->value(), 300);

    // Editing: a locked split refuses, BeforeColEdit may cancel, KeyPress may eat a key.
    bool cancelEdit = true;
    grid.BeforeColEdit = [&](int, bool& cancel) { cancel = cancelEdit; };
    grid.setCurrentCell(2, 3);
    s1->setFocus();
    QTest::keyClick(s1, Qt::Key_F2);
    EXPECT_EQ(s1->findChild<QLineEdit*>(), nullptr);
    cancelEdit = false;
    grid.KeyPress = [](int& key) {
        if (key == 'x')
            key = 0;
    };
    QTest::keyClick(s1, Qt::Key_F2);
    auto* editor = s1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("axb"));
    EXPECT_EQ(editor->text(), QStringLiteral("ab")) << "the key the handler zeroed";
    grid.setCurrentCell(2, 0);
    QTest::keyClick(grid.split(0), Qt::Key_F2);
    EXPECT_EQ(grid.split(0)->findChild<QLineEdit*>(), nullptr) << "the locked split";
}

TEST_F(Grid, ADropDownGivesItsKeyToTheCell)
{
    dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE AXC (AXCClave TEXT(10), AXCDesc TEXT(40), AXCValor DOUBLE)"),
                              QStringLiteral("INSERT INTO AXC VALUES ('Ana', 'Ana Ruiz', 1), ('Rosa', 'Rosa Gil', 2)")});
    db::Recordset list;
    list.Open(QStringLiteral("SELECT * FROM AXC ORDER BY AXCClave"), conn, db::CursorType::Static);
    auto* d = grid.dropDown(1);
    d->setRecordset(list);
    EXPECT_EQ(grid.dropDown(17), nullptr);
    grid.column(3).dropDown = 1;
    grid.show();
    grid.setCurrentCell(0, 3);
    ASSERT_TRUE(grid.openDropDown());
    EXPECT_TRUE(d->isVisible());
    d->choose(1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=1")).toString(),
              QStringLiteral("Rosa"));
    grid.setCurrentCell(0, 4);
    EXPECT_FALSE(grid.openDropDown()) << "a column without a list";
}

TEST_F(Grid, PrintsEverySplitWithHeaderFooterAndPageNumbers)
{
    rs.Close();
    rs.Open(QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, VALOR FROM Datos WHERE N <= 90 ORDER BY FECHA, N"),
            conn, db::CursorType::Keyset, db::LockType::Optimistic);
    grid.setRecordset(rs);
    grid.split(0)->setMask(QStringLiteral("1"));
    grid.addSplit()->setMask(QStringLiteral("00001"));
    grid.column(0).caption = QStringLiteral("Muestra");
    grid.column(4).caption = QStringLiteral("Diametro");
    grid.column(4).numberFormat = QStringLiteral("0.000");
    grid.columnsChanged();
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    {
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        grid.PrintTo(&w, QStringLiteral("Planta Norte\tHoja F1\tturno 1"), QStringLiteral("\tPagina \\p"));
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QLatin1String("Planta Norte"))) << text.left(500).toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Hoja F1")));
    EXPECT_TRUE(text.contains(QLatin1String("Muestra")));
    EXPECT_TRUE(text.contains(QLatin1String("Diametro")));
    EXPECT_TRUE(text.contains(QLatin1String("135.000"))) << "the last row's value, split 1";
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b90\\b")))) << "the last row's N, split 0";
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 1")));
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 2"))) << "90 rows take two pages";
    EXPECT_FALSE(text.contains(QLatin1String("Ana"))) << "columns no split shows are not printed";
}

TEST_F(Grid, TypingInTheFilterBarShowsTheMatchingRowsAndClearingItShowsAllAgain)
{
    // The form's handler, as a sheet window wires it.
    grid.FilterChange = [this] {
        rs.setFilter(grid.filterCriteria());
        grid.Refresh();
    };
    grid.setFilterBar(true);
    grid.show();
    QApplication::processEvents();
    QList<QLineEdit*> boxes;
    for (QLineEdit* e : grid.findChildren<QLineEdit*>())
        if (e->parentWidget() && e->parentWidget()->parentWidget() == &grid)
            boxes << e;
    ASSERT_EQ(boxes.size(), grid.columnCount());
    ASSERT_TRUE(boxes[3]->isVisible()) << "the operator's column has its box";

    boxes[3]->setFocus();
    QTest::keyClicks(boxes[3], QStringLiteral("lu"));
    EXPECT_EQ(grid.filterText(3), QStringLiteral("lu"));
    EXPECT_EQ(grid.filterCriteria(), QStringLiteral("[OPERADOR] like 'lu*'"));
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    grid.grab();
    for (int r : {0, 1, 500, 999})
        EXPECT_EQ(grid.model()->text(r, 3), QStringLiteral("luis")) << r;

    // A quote typed stays text, and a condition nothing matches leaves no row.
    QTest::keyClicks(boxes[3], QStringLiteral("'x"));
    EXPECT_EQ(grid.filterCriteria(), QStringLiteral("[OPERADOR] like 'lu''x*'"));
    EXPECT_EQ(grid.model()->rowCount(), 0);

    boxes[3]->selectAll();
    QTest::keyClick(boxes[3], Qt::Key_Backspace);
    EXPECT_EQ(grid.filterCriteria(), QString());
    EXPECT_EQ(grid.model()->rowCount(), 2000);
    grid.grab();
    EXPECT_EQ(grid.model()->text(0, 3), QStringLiteral("Ana"));
    EXPECT_EQ(grid.model()->text(1, 3), QStringLiteral("luis"));

    // The boxes follow the grid's width: a column a wider grid brings into
    // view gets its box at once.
    grid.resize(200, 300);
    QApplication::processEvents();
    EXPECT_FALSE(boxes[4]->isVisible());
    grid.resize(700, 300);
    QApplication::processEvents();
    EXPECT_TRUE(boxes[4]->isVisible());
}

TEST_F(Grid, RowsAddedTakeSpareHeaderSectionsThatStayBlankAndOutOfReach)
{
    grid.setAllowAddNew(true);
    vt::grid::GridSplit* s = grid.split(0);
    auto* header = qobject_cast<vt::grid::GridRowHeader*>(s->verticalHeader());
    ASSERT_NE(header, nullptr);
    grid.show();
    QApplication::processEvents();
    auto add = [&](int hour) {
        grid.model()->writeCell(grid.model()->rowCount() - 1, 1, QDateTime(QDate(2025, 1, 1), QTime(hour, 0)));
    };
    add(8);
    const int sections = header->count();
    EXPECT_EQ(sections, grid.model()->rowCount() + header->spareSections());
    EXPECT_GT(header->spareSections(), 0);
    add(9);
    add(10);
    EXPECT_EQ(grid.model()->rowCount(), 2004);
    EXPECT_EQ(header->count(), sections) << "the rows took spare sections: the header did not grow";

    // Scrolled to the end, the new-row line is the bottom row, as without spare sections.
    s->scrollToBottom();
    QApplication::processEvents();
    const int last = grid.model()->rowCount() - 1;
    const int bottom = s->rowViewportPosition(last) + s->rowHeight(last);
    EXPECT_LE(bottom, s->viewport()->height());
    EXPECT_GT(bottom, s->viewport()->height() - s->rowHeight(last));
    grid.setCurrentCell(last - 1, 3);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_PageDown);
    EXPECT_EQ(grid.Row(), last) << "a page down at the end stops on the last row";

    // The section a row took is repainted: the new-row line's "*" drawn
    // there before would stay beside the row just made.
    struct Pinturas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } pinturas;
    s->setRecordSelectors(true);
    header->viewport()->installEventFilter(&pinturas);
    QApplication::processEvents();
    pinturas.n = 0;
    add(12);
    QApplication::processEvents();
    EXPECT_GT(pinturas.n, 0);
    header->viewport()->removeEventFilter(&pinturas);
    s->setRecordSelectors(false);

    // A short sheet: nothing to scroll, nothing under the last row.
    db::Recordset corto;
    corto.Open(QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, VALOR FROM Datos WHERE N <= 3 ORDER BY FECHA, N"), conn,
               db::CursorType::Keyset, db::LockType::Optimistic);
    grid.setRecordset(corto);
    add(11);
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), 5);
    EXPECT_GT(header->spareSections(), 0);
    EXPECT_EQ(s->verticalScrollBar()->maximum(), 0);
    const int below = s->rowViewportPosition(4) + s->rowHeight(4) + 5;
    ASSERT_LT(below, s->viewport()->height());
    EXPECT_EQ(grid.RowContaining(0, vt::vb::PixelsToTwips(below)), -1);
    const QImage shot = s->viewport()->grab().toImage();
    const QColor blank = shot.pixelColor(shot.width() / 2, shot.height() - 2);
    for (int x = 0; x < shot.width(); ++x)
        ASSERT_EQ(shot.pixelColor(x, below), blank) << "a line or cell painted below the last row at x " << x;
    grid.setCurrentCell(0, 3);
    QTest::keyClick(s, Qt::Key_PageDown);
    EXPECT_EQ(grid.Row(), 4);
}

namespace {

// A person's double click on a cell of the first split.
void GridSplitDoble(TDBGrid& grid, const QModelIndex& i)
{
    QWidget* vp = grid.split(0)->viewport();
    const QPoint p = grid.split(0)->visualRect(i).center();
    QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
}

} // namespace

TEST_F(Grid, LockedColumnsValueListsOwnColoursAndTwoLineHeadingsHoldOverTheirCells)
{
    grid.setAllowUpdate(true);
    grid.column(2).locked = true;
    grid.column(2).backColor = QColor(0xFF, 0xFF, 0xC0);
    grid.column(3).valueItems = {{QStringLiteral("Ana"), QStringLiteral("Ana (turno 1)")},
                                 {QStringLiteral("Luis"), QStringLiteral("Luis (turno 2)")}};
    grid.columnsChanged();
    grid.setHeadingLines(2);
    grid.show();
    QApplication::processEvents();
    const QModelIndex turno = grid.model()->index(0, 2), operador = grid.model()->index(0, 3);
    EXPECT_FALSE(grid.model()->flags(turno) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(operador) & Qt::ItemIsEditable);
    EXPECT_EQ(turno.data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(operador.data(Qt::BackgroundRole).value<QColor>(), grid.model()->backColor());
    // The list's text shows for its value; a value out of the list as it is.
    EXPECT_EQ(grid.model()->text(0, 3), QStringLiteral("Ana (turno 1)"));
    EXPECT_EQ(operador.data(Qt::EditRole).toString(), QStringLiteral("Ana (turno 1)"));
    ASSERT_TRUE(grid.commitCell(1, 3, grid.model()->storedValue(3, QStringLiteral("Luis (turno 2)"))));
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=2")).toString(),
              QStringLiteral("Luis"));
    ASSERT_TRUE(grid.commitCell(1, 3, grid.model()->storedValue(3, QStringLiteral("Marta"))));
    EXPECT_EQ(grid.model()->text(1, 3), QStringLiteral("Marta"));
    // A locked cell opens no editor, even by typing.
    grid.setCurrentCell(0, 2);
    grid.split(0)->setFocus();
    QTest::keyClick(grid.split(0), Qt::Key_X);
    EXPECT_FALSE(grid.Editing());
    const QHeaderView* h = grid.split(0)->horizontalHeader();
    EXPECT_GE(h->height(), 2 * h->fontMetrics().lineSpacing());

    // A double click on a cell is the grid's event, its cell current; one
    // below the last row is none.
    int dobles = 0;
    grid.DblClick = [&] { ++dobles; };
    GridSplitDoble(grid, grid.model()->index(3, 1));
    EXPECT_EQ(dobles, 1);
    EXPECT_EQ(grid.Row(), 3);
}

TEST(DataControl, BindsItsParametersToTheRecordSource)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.mdb"));
    dbtest::makeSheet(path, 20);
    grid::DataControl data;
    data.ConnectionString = dbtest::jetConnectionString(path);
    data.RecordSource = QStringLiteral("SELECT N FROM Datos WHERE OPERADOR = ? AND N > ?");
    data.CursorType = db::CursorType::Static;
    data.Parameters = {QStringLiteral("x' OR '1'='1"), 0};
    data.Refresh();
    EXPECT_EQ(data.Recordset().RecordCount(), 0);
    data.Parameters = {QStringLiteral("Ana"), 0};
    data.Refresh();
    EXPECT_GT(data.Recordset().RecordCount(), 0);
}

namespace {

// A small catalog table of the kind the configuration windows edit: a key,
// a Yes/No column and a one-letter code with a value list.
class Catalogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("C.mdb"));
        dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE INS (CLAVE TEXT(8) PRIMARY KEY, DTR SMALLINT, PARI TEXT(1))"),
                                  QStringLiteral("INSERT INTO INS VALUES ('A', -1, 'N'), ('B', 0, 'E'), ('C', NULL, 'X')")});
        data.ConnectionString = dbtest::jetConnectionString(path);
        data.RecordSource = QStringLiteral("SELECT * FROM INS ORDER BY CLAVE");
        data.CursorType = db::CursorType::Static;
        data.Refresh();
        grid.resize(600, 300);
        grid.setRecordset(data.Recordset());
        grid.column(1).presentation = grid::GridColumn::Presentation::CheckBox;
        grid.column(2).presentation = grid::GridColumn::Presentation::ComboBox;
        grid.column(2).valueItems = {{QStringLiteral("N"), QStringLiteral("None")},
                                     {QStringLiteral("E"), QStringLiteral("Even")},
                                     {QStringLiteral("O"), QStringLiteral("Odd")}};
        grid.columnsChanged();
        grid.show();
        QApplication::processEvents();
    }
    QVariant stored(const QString& column, const QString& clave)
    {
        return dbtest::sqliteValue(path, QStringLiteral("SELECT %1 FROM INS WHERE CLAVE='%2'").arg(column, clave));
    }
    // The drop-down list open in the grid's pane.
    QComboBox* openBox()
    {
        for (QComboBox* b : grid.split(0)->findChildren<QComboBox*>())
            if (b->isVisible())
                return b;
        return nullptr;
    }
    void click(int row, int col)
    {
        QWidget* vp = grid.split(0)->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, grid.split(0)->visualRect(grid.model()->index(row, col)).center());
    }

    QTemporaryDir dir;
    QString path;
    grid::DataControl data;
    TDBGrid grid;
};

} // namespace

TEST_F(Catalogo, ACheckBoxTurnsByClickOrSpaceThroughTheUpdateEvents)
{
    auto state = [&](int row) { return grid.model()->index(row, 1).data(Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(state(0), Qt::Checked);
    EXPECT_EQ(state(1), Qt::Unchecked);
    EXPECT_EQ(state(2), Qt::Unchecked) << "Null is clear";
    EXPECT_TRUE(grid.model()->index(0, 1).data(Qt::DisplayRole).toString().isEmpty()) << "no text beside the box";

    QList<QVariant> seen;
    bool refuse = false;
    grid.BeforeColUpdate = [&](int, const QVariant&, bool& cancel) {
        seen << grid.PendingValue();
        cancel = refuse;
    };
    click(1, 1);
    EXPECT_EQ(stored(QStringLiteral("DTR"), QStringLiteral("B")).toInt(), -1);
    EXPECT_EQ(state(1), Qt::Checked);
    grid.setCurrentCell(0, 1);
    grid.split(0)->setFocus();
    QTest::keyClick(grid.split(0), Qt::Key_Space);
    EXPECT_EQ(stored(QStringLiteral("DTR"), QStringLiteral("A")).toInt(), 0);
    EXPECT_FALSE(grid.Editing()) << "a check box opens no editor";
    refuse = true;
    QTest::keyClick(grid.split(0), Qt::Key_Space);
    EXPECT_EQ(stored(QStringLiteral("DTR"), QStringLiteral("A")).toInt(), 0) << "the refusal keeps the row";
    EXPECT_EQ(seen, (QList<QVariant>{-1, 0, -1}));

    // A locked check box does not turn.
    refuse = false;
    grid.column(1).locked = true;
    click(2, 1);
    EXPECT_TRUE(stored(QStringLiteral("DTR"), QStringLiteral("C")).isNull());
}

TEST_F(Catalogo, AValueListDropDownShowsItsTextsAndStoresTheValueChosen)
{
    EXPECT_EQ(grid.model()->text(0, 2), QStringLiteral("None"));
    EXPECT_EQ(grid.model()->text(2, 2), QStringLiteral("X")) << "a value out of the list as it is";
    grid.setCurrentCell(1, 2);
    grid.split(0)->setFocus();
    QTest::keyClick(grid.split(0), Qt::Key_F4);
    ASSERT_TRUE(grid.Editing());
    QComboBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("Even"));
    box->setCurrentIndex(2);
    emit box->activated(2);
    QApplication::processEvents();
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(stored(QStringLiteral("PARI"), QStringLiteral("B")).toString(), QStringLiteral("O"));
    EXPECT_EQ(grid.model()->text(1, 2), QStringLiteral("Odd"));

    // Escape leaves the value; a value outside the list selects nothing.
    grid.setCurrentCell(2, 2);
    QTest::keyClick(grid.split(0), Qt::Key_F4);
    box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1);
    box->hidePopup();
    QTest::keyClick(box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("PARI"), QStringLiteral("C")).toString(), QStringLiteral("X"));
}

TEST_F(Catalogo, ANewRowStartsWithTheValuesOfOnAddNewAndRowsGoThroughBeforeDelete)
{
    grid.setAllowAddNew(true);
    grid.setAllowDelete(true);
    int nuevas = 0;
    grid.OnAddNew = [&] {
        ++nuevas;
        grid.SetNewRowValues({{1, -1}, {2, QStringLiteral("N")}});
    };
    grid.setCurrentCell(3, 0);
    grid.split(0)->setFocus();
    QTest::keyClicks(grid.split(0), QStringLiteral("D"));
    ASSERT_TRUE(grid.Editing());
    EXPECT_EQ(nuevas, 1);
    EXPECT_EQ(grid.model()->text(3, 2), QStringLiteral("None")) << "the new-row line shows its starting values";
    QTest::keyClick(grid.split(0)->focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("DTR"), QStringLiteral("D")).toInt(), -1);
    EXPECT_EQ(stored(QStringLiteral("PARI"), QStringLiteral("D")).toString(), QStringLiteral("N"));
    EXPECT_EQ(nuevas, 1) << "an edit of a stored row is no new row";

    // Delete takes the row chosen whole by its record selector, after
    // BeforeDelete; a cell alone chosen is no row to delete.
    int preguntas = 0;
    bool refuse = true;
    grid.BeforeDelete = [&](bool& cancel) {
        ++preguntas;
        cancel = refuse;
    };
    grid.split(0)->setRecordSelectors(true);
    QApplication::processEvents();
    grid.setCurrentCell(1, 0);
    grid.split(0)->setFocus();
    QTest::keyClick(grid.split(0), Qt::Key_Delete);
    EXPECT_EQ(preguntas, 0);
    QHeaderView* h = grid.split(0)->verticalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->width() / 2, h->sectionViewportPosition(1) + h->sectionSize(1) / 2));

    ASSERT_TRUE(grid.selectionModel()->isRowSelected(1, QModelIndex()));
    QTest::keyClick(grid.split(0), Qt::Key_Delete);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM INS")).toInt(), 4);
    refuse = false;
    QTest::keyClick(grid.split(0), Qt::Key_Delete);
    EXPECT_EQ(dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM INS WHERE CLAVE='B'")).toInt(), 0);
    EXPECT_EQ(grid.model()->dataRows(), 3);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.model()->text(1, 0), QStringLiteral("C"));
    grid.setAllowDelete(false);
    EXPECT_FALSE(grid.DeleteRow());
    EXPECT_EQ(preguntas, 2);
}
