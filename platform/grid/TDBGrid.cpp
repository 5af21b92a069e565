/*
 * Shows one model in up to three side-by-side table views that share a selection and scroll
 * together, and runs the grid's events around moving, editing and deleting. A key or click enters
 * through a split, which asks the grid before it opens an editor. Check boxes and drop-down lists
 * write through commitCell, which runs the update events and then writes to the model. The current
 * cell lives in the shared selection, while currentSplit_ tells which split is in use. Split
 * widths follow the columns, so applyColumns has to come before layoutSplits, which also places
 * the filter boxes.
 */
#include "platform/grid/TDBGrid.h"

#include "platform/db/DbTypes.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeadingHeader.h"
#include "platform/grid/GridRowHeader.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/VbError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vt::grid {

namespace {

// Packs the modifiers into bits that add up: Shift with Control gives 3, all three keys give 7.
int shiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

// ---------------------------------------------------------------- GridSplit

GridSplit::GridSplit(TDBGrid* grid, int index) : QTableView(grid), grid_(grid), index_(index)
{
    setVerticalHeader(new GridRowHeader(this));
    setHorizontalHeader(new GridHeadingHeader(this));
    // Row heights are set before the model comes: afterwards the header
    // would resize (and signal) each of a large sheet's rows.
    verticalHeader()->setDefaultSectionSize(vb::TwipsToPixels(285));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setModel(grid->model());
    // A row the header's spare sections took changes no section count, so
    // the view would not learn that its scroll range grew.
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { updateGeometries(); });
    setItemDelegate(new GridDelegate(grid));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setFixedWidth(vb::TwipsToPixels(255));
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setRecordSelectors(false);
    // A record selector chooses its row whole, as a row to delete; Qt's
    // own row selection does nothing while single cells are selected.
    verticalHeader()->setSectionsClickable(true);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        // A press can land on one of the header's spare sections, which has no row in the model.
        if (!grid_ || row >= model()->rowCount())
            return;
        // selectWholeRow clears the selection first, which would lose the other rows chosen in a
        // multi-select grid.
        if (!grid_->multiSelect())
            grid_->selectWholeRow(row);
        if (grid_->SelChange)
            grid_->SelChange();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (grid_->HeadClick)
            grid_->HeadClick(col);
    });
}

void GridSplit::setMask(const QString& mask)
{
    mask_ = mask;
    masked_ = true;
    // Shows or hides the columns at once, but the split's own width waits for the next
    // layoutSplits.
    applyColumns();
}

void GridSplit::setLocked(bool on)
{
    // Refuses edits, check box clicks and row deletion made through this split. The other splits
    // and commitCell do not look at this flag, and an editor already open stays open.
    locked_ = on;
}

void GridSplit::setRecordSelectors(bool on)
{
    recordSelectors_ = on;
    verticalHeader()->setVisible(on);
}

void GridSplit::setLeftCol(int column)
{
    leftCol_ = column;
    // The viewport position already has the scrolling taken off, so the bar's value is added back:
    // a column seen at -40 with the bar at 100 starts at 60. A column out of range is remembered
    // but scrolls nothing.
    if (column >= 0 && column < model()->columnCount())
        horizontalScrollBar()->setValue(columnViewportPosition(column) + horizontalScrollBar()->value());
}

void GridSplit::applyColumns()
{
    const QList<GridColumn>& cols = grid_->model()->columns();
    for (int c = 0; c < cols.size(); ++c) {
        // A column needs both the split's consent and its own visible flag to be shown.
        setColumnHidden(c, !showsColumn(c) || !cols[c].visible);
        setColumnWidth(c, vb::TwipsToPixels(cols[c].widthTwips));
    }
}

int GridSplit::naturalWidth() const
{
    // A frame of 1, a row header of 17 and shown columns of 100 and 60 give 2 + 17 + 160 = 179. No
    // room is added for a vertical scroll bar, because layoutSplits uses this width for the splits
    // that have none.
    int w = 2 * frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

bool GridSplit::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // These calls do not ask for an editor: Qt makes one whenever the current cell changes, for
    // instance. The edit events must not run for them.
    if (trigger == QAbstractItemView::NoEditTriggers || trigger == QAbstractItemView::CurrentChanged)
        return QTableView::edit(index, trigger, event);
    if (locked_ || !(grid_->model()->flags(index) & Qt::ItemIsEditable))
        return false;
    // A check box opens no editor: a click or the space bar turns it.
    if (index.column() < grid_->columnCount()
        && grid_->column(index.column()).presentation == GridColumn::Presentation::CheckBox)
        return false;
    int key = 0;
    if (event && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // The first character typed is passed on as the key: "a" gives 97, while a mouse click or
        // a key without text, such as F2, gives 0.
        key = t.isEmpty() ? 0 : t.at(0).unicode();
    }
    // Asked before Qt makes the editor, so that a handler's refusal leaves none to close.
    if (!grid_->startEdit(index, key))
        return false;
    return QTableView::edit(index, trigger, event);
}

void GridSplit::keyPressEvent(QKeyEvent* e)
{
    // The handlers see a key before the grid acts on it; one they use up does nothing more here.
    if (grid_->keyDownEvent(e))
        return;
    const QModelIndex at = currentIndex();
    if (!locked_ && !editing() && at.isValid()) {
        const GridColumn::Presentation p = grid_->column(at.column()).presentation;
        if (e->key() == Qt::Key_Space && p == GridColumn::Presentation::CheckBox) {
            grid_->ToggleCheck(at.row(), at.column());
            return;
        }
        // The row chosen whole by its record selector goes, as the grid allows.
        if (e->key() == Qt::Key_Delete && grid_->selectionModel()->isRowSelected(at.row(), QModelIndex())) {
            grid_->DeleteRow();
            return;
        }
        if ((e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)))
            && p == GridColumn::Presentation::ComboBox) {
            // A combo box column opens its own editor, so this case has to come before the
            // drop-down lists below. The key is used up even when the edit is refused.
            edit(at, QAbstractItemView::EditKeyPressed, e);
            return;
        }
    }
    // F4 and Alt+Down open a column's drop-down list.
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        // A column without a list makes openDropDown return false, and the key goes on to Qt.
        if (!locked_ && grid_->openDropDown())
            return;
    }
    QTableView::keyPressEvent(e);
}

bool GridSplit::commitEdit()
{
    QWidget* editor = nullptr;
    if (auto* d = dynamic_cast<GridDelegate*>(itemDelegate()))
        editor = d->lastEditor();
    // An editor the delegate made earlier is not enough: the split must be editing now, or there
    // is nothing to commit.
    if (state() != QAbstractItemView::EditingState || !editor)
        return false;
    commitData(editor);
    // NoHint makes closeEditor close the editor even when its value was refused. The result true
    // therefore says that the edit ended, not that the value was stored.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridSplit::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    auto* d = grid_ ? dynamic_cast<GridDelegate*>(itemDelegate()) : nullptr;
    // Return and Tab keep it; Escape, a click elsewhere or the focus leaving close it.
    const bool keep = d && d->refusedEditor() == editor && currentIndex() == d->refusedIndex()
        && hint != QAbstractItemDelegate::RevertModelCache && hint != QAbstractItemDelegate::NoHint;
    // Cleared whether the editor stays or goes, so that one refusal holds it open for one attempt
    // and the next is judged by its own result.
    if (d)
        d->clearRefused();
    if (keep) {
        // The operator corrects the refused text instead of typing it again.
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Not reached when the editor stays open, so handlers hear of editors that really closed.
    if (grid_ && grid_->EditClosed)
        grid_->EditClosed();
}

void GridSplit::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (!model())
        return;
    const int rows = model()->rowCount();
    // The bottom edge of the last row: one that starts at 180 and is 19 high gives 199, and the
    // filling starts there. Without rows it is 0 and the whole viewport is filled, which covers
    // the lines Qt draws for the spare sections.
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    if (top >= viewport()->height())
        return;
    // Below the last row, as below the rows of any table: no cells, no lines.
    QPainter p(viewport());
    p.fillRect(QRect(0, std::max(0, top), viewport()->width(), viewport()->height() - std::max(0, top)),
               viewport()->palette().brush(viewport()->backgroundRole()));
}

void GridSplit::updateGeometries()
{
    QTableView::updateGeometries();
    if (!model())
        return;
    // Rows scroll one at a time: the range ends where the last row is the
    // bottom one, as it would without the spare sections.
    const int spare = verticalHeader()->count() - model()->rowCount();
    // With 100 rows, 4096 spare sections and room for 20 rows, Qt's maximum of 4176 becomes 80,
    // and row 99 is then at the bottom.
    if (spare > 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setMaximum(std::max(0, bar->maximum() - spare));
    }
    // Comes after the range is corrected, because it compares the bar's value with its maximum.
    alignLastRow();
}

void GridSplit::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Qt has just set the header's offset from the bar, so the end of the range is put right again
    // after it.
    alignLastRow();
}

void GridSplit::alignLastRow()
{
    QHeaderView* header = verticalHeader();
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0 || header->count() <= rows || verticalScrollBar()->value() < verticalScrollBar()->maximum())
        return;
    // At the end of the range Qt lines up the header's last section, which here is a spare one.
    // The offset is worked out from the last real row instead: 100 rows of 19 pixels end at 1900,
    // so a viewport 390 high gets 1510. Rows that all fit give 0.
    const int end = header->sectionPosition(rows - 1) + header->sectionSize(rows - 1);
    const int offset = std::max(0, end - viewport()->height());
    // Without this test every scroll at the end of the range would ask for another repaint.
    if (header->offset() != offset) {
        header->setOffset(offset);
        viewport()->update();
    }
}

QModelIndex GridSplit::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // A page down from near the end points into the spare sections: the
    // last row, as at the end of any table.
    const int rows = model() ? model()->rowCount() : 0;
    if (!to.isValid() && action == MovePageDown && rows > 0 && currentIndex().isValid())
        return model()->index(rows - 1, currentIndex().column());
    return to;
}

void GridSplit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Runs before Qt's own handling, which may open an editor on the cell. A double click beside
    // the cells raises no event.
    if (grid_->DblClick && indexAt(e->position().toPoint()).isValid())
        grid_->DblClick();
    QTableView::mouseDoubleClickEvent(e);
}

void GridSplit::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const QModelIndex at = indexAt(p);
    // The handler runs while the earlier cell is still current. It gets the button as 1 or 2, the
    // place in twips, and -1 for row and column outside the cells.
    if (grid_->MouseDown)
        grid_->MouseDown(e->button() == Qt::RightButton ? 2 : 1, shiftState(e->modifiers()),
                         vb::PixelsToTwips(p.x()), vb::PixelsToTwips(p.y()), at.isValid() ? at.row() : -1,
                         at.isValid() ? at.column() : -1);
    // Set before Qt moves the current cell, since the events of that move may read it.
    grid_->currentSplit_ = index_;
    // The current cell moves here, and a BeforeRowColChange handler may send it back. The check
    // below compares it with the clicked cell, so a refused move turns no check box.
    QTableView::mousePressEvent(e);
    // A click on a check box turns it, once the cell is current.
    if (e->button() == Qt::LeftButton && at.isValid() && !locked_ && currentIndex() == at
        && grid_->column(at.column()).presentation == GridColumn::Presentation::CheckBox)
        grid_->ToggleCheck(at.row(), at.column());
}

// ---------------------------------------------------------------- TDBGrid

TDBGrid::~TDBGrid()
{
    // Hiding a dying grid moves the focus, which closes a pane's open editor
    // after this object is no longer a grid.
    for (GridSplit* s : splits_)
        s->detach();
    // Removed splits are still children of the grid and can be called while it is destroyed, so
    // they let go of it too.
    for (GridSplit* s : spare_)
        s->detach();
}

TDBGrid::TDBGrid(QWidget* parent) : QWidget(parent)
{
    model_ = new GridModel(this);
    selection_ = new QItemSelectionModel(model_, this);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    filterRow_ = new QWidget(this);
    filterRow_->setFixedHeight(vb::TwipsToPixels(300));
    filterRow_->hide();
    outer->addWidget(filterRow_);
    panes_ = new QHBoxLayout();
    panes_->setContentsMargins(0, 0, 0, 0);
    panes_->setSpacing(2);
    outer->addLayout(panes_, 1);
    // The first split takes the model, the selection and the pane layout, so all of them must
    // exist by now. It stays for the grid's whole life: removeSplit refuses index 0.
    addSplit();
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The scroll position kept while hidden belonged to the rows before the reset.
        hiddenTop_ = -1;
        columnsChanged();
    });
    // The style events colour each painted cell: the row's style first,
    // then the cell's own.
    model_->cellStyle = [this](int row, int col, QColor* back, QColor* fore, QFont* font) {
        if (!FetchRowStyle && !FetchCellStyle)
            return;
        // Starts from the colours and font the model passes in, so a handler that sets nothing
        // changes nothing. The cell's handler receives what the row's handler left.
        CellStyle s{*back, *fore, *font};
        if (FetchRowStyle)
            FetchRowStyle(currentSplit_, row, s);
        if (FetchCellStyle)
            FetchCellStyle(currentSplit_, row, col, s);
        *back = s.backColor;
        *fore = s.foreColor;
        *font = s.font;
    };
}

void TDBGrid::setRecordset(const db::Recordset& rs)
{
    model_->setRecordset(rs);
    columnsChanged();
}

void TDBGrid::Refresh()
{
    // Read before the refresh, which may lose the current cell.
    const int row = Row(), col = Col();
    model_->refresh();
    // When 10 rows are left, row 14 becomes row 9. Without a current row the -1 finds no cell, and
    // setCurrentCell does nothing.
    if (model_->rowCount() > 0)
        setCurrentCell(std::min(row, model_->rowCount() - 1), std::max(col, 0));
}

void TDBGrid::ResetColumns()
{
    model_->resetColumns();
    columnsChanged();
}

GridSplit* TDBGrid::addSplit()
{
    if (splits_.size() >= 3)
        return nullptr;
    // A split removed before comes back: a new view over a sheet of a
    // million rows would lay out all its row headers again.
    if (!spare_.empty()) {
        GridSplit* s = spare_.back();
        spare_.pop_back();
        s->setMask(QString());
        s->masked_ = false;
        // The split may come back at another place than the one it had. Its signal connections
        // were not undone when it was removed, so none are made here.
        s->index_ = int(splits_.size());
        s->setLocked(false);
        s->setRecordSelectors(false);
        splits_.push_back(s);
        panes_->addWidget(s);
        s->show();
        layoutSplits();
        return s;
    }
    auto* s = new GridSplit(this, int(splits_.size()));
    // Replaces the selection model Qt gave the view along with its model. Sharing one gives every
    // split the same current cell and selected rows.
    s->setSelectionModel(selection_);
    if (multiSelect_) {
        s->setSelectionBehavior(QAbstractItemView::SelectRows);
        s->setSelectionMode(QAbstractItemView::MultiSelection);
    }
    if (!splits_.empty()) {
        // One vertical scroll for every split: only the last shows its bar.
        GridSplit* first = splits_.front();
        // The links run both ways and still come to rest, because a scroll bar signals only when
        // its value really changes.
        connect(s->verticalScrollBar(), &QScrollBar::valueChanged, first->verticalScrollBar(), &QScrollBar::setValue);
        connect(first->verticalScrollBar(), &QScrollBar::valueChanged, s->verticalScrollBar(), &QScrollBar::setValue);
        // New splits are made only when no removed one is waiting, so splits_ holds all the others
        // here and each pair gets linked.
        for (GridSplit* o : splits_)
            if (o != first) {
                connect(s->verticalScrollBar(), &QScrollBar::valueChanged, o->verticalScrollBar(),
                        &QScrollBar::setValue);
                connect(o->verticalScrollBar(), &QScrollBar::valueChanged, s->verticalScrollBar(),
                        &QScrollBar::setValue);
            }
    }
    connect(selection_, &QItemSelectionModel::currentChanged, s,
            [this, s](const QModelIndex& now, const QModelIndex& before) { splitCurrentChanged(s, now, before); });
    connect(s->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFilterBoxes(); });
    // A wider or narrower pane shows other columns: their boxes follow.
    connect(s->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeFilterBoxes(); });
    // A column dragged wider or narrower moves the boxes of the columns after it.
    connect(s->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFilterBoxes(); });
    splits_.push_back(s);
    panes_->addWidget(s);
    if (headingLines_ > 1)
        applyHeadingLines(s);
    layoutSplits();
    return s;
}

void TDBGrid::removeSplit(int i)
{
    // Index 0 is refused along with those out of range: other methods use the first split without
    // asking whether there is one.
    if (i <= 0 || i >= int(splits_.size()))
        return;
    GridSplit* s = splits_[std::size_t(i)];
    splits_.erase(splits_.begin() + i);
    panes_->removeWidget(s);
    // Taking a widget out of a layout neither hides nor deletes it; it would stay drawn where it
    // was.
    s->hide();
    // Kept for addSplit to use again, still linked to the other scroll bars.
    spare_.push_back(s);
    layoutSplits();
}

void TDBGrid::layoutSplits()
{
    // A split's scroll bar policy lays the split out again even when it is
    // set to the one it has (a requery and a rebinding come here each
    // time): only a change is set.
    const auto politica = [](GridSplit* s, Qt::ScrollBarPolicy vertical) {
        if (s->verticalScrollBarPolicy() != vertical)
            s->setVerticalScrollBarPolicy(vertical);
        // A split without a horizontal bar would stop short of the others:
        // all splits keep the bar's room so their rows line up.
        if (s->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
            s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    };
    for (std::size_t i = 0; i < splits_.size(); ++i) {
        GridSplit* s = splits_[i];
        const bool last = i + 1 == splits_.size();
        politica(s, last ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (last) {
            // Undoes the fixed width this split was given if another split used to follow it.
            s->setMinimumWidth(0);
            s->setMaximumWidth(QWIDGETSIZE_MAX);
            panes_->setStretchFactor(s, 1);
        } else {
            // Just wide enough for the columns it shows; the last split takes the width that is
            // left.
            s->setFixedWidth(s->naturalWidth());
            panes_->setStretchFactor(s, 0);
        }
    }
    placeFilterBoxes();
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed in a watched text or combo box go through the same handlers as keys typed in a
    // split. A true result keeps the key from the box.
    if (event->type() == QEvent::KeyPress && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched)))
        return keyDownEvent(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void TDBGrid::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // removeSplit leaves currentSplit_ as it is, so the index may lie past the last split and is
    // brought back into range.
    if (!splits_.empty())
        splits_[std::size_t(std::clamp(currentSplit_, 0, splitCount() - 1))]->setFocus(e->reason());
}

void TDBGrid::setVisible(bool visible)
{
    // Read before the grid is hidden, and only when it was visible, so that hiding it twice does
    // not replace the kept position.
    if (!visible && isVisible() && !splits_.empty())
        hiddenTop_ = splits_.front()->verticalScrollBar()->value();
    QWidget::setVisible(visible);
    if (!visible || hiddenTop_ < 0)
        return;
    // Once the splits are laid out again, which the show only asks for.
    QTimer::singleShot(0, this, [this] {
        // A model reset between the show and this call sets hiddenTop_ to -1, and the new rows are
        // then left where they are.
        if (hiddenTop_ >= 0 && isVisible())
            for (GridSplit* s : splits_)
                s->verticalScrollBar()->setValue(hiddenTop_);
        hiddenTop_ = -1;
    });
}

void TDBGrid::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Frames and headers have their style's sizes only once shown.
    layoutSplits();
}

void TDBGrid::columnsChanged()
{
    // Goes first because layoutSplits fits the panes to the column widths and hidden columns set
    // here.
    for (GridSplit* s : splits_)
        s->applyColumns();
    model_->columnsChanged();
    layoutSplits();
}

TDBDropDown* TDBGrid::dropDown(int k)
{
    // Lists are numbered from 1, as 0 in a column means that it has none.
    if (k < 1 || k > MaxDropDowns)
        return nullptr;
    if (dropDowns_.empty())
        dropDowns_.assign(MaxDropDowns, nullptr);
    TDBDropDown*& d = dropDowns_[std::size_t(k - 1)];
    // Made at its first use, with the grid as its parent, and kept from then on.
    if (!d)
        d = new TDBDropDown(this);
    return d;
}

bool TDBGrid::openDropDown()
{
    const int row = Row(), col = Col();
    // Row and column come from one index, so a column of 0 or more means there is a row as well.
    if (col < 0 || col >= columnCount() || column(col).dropDown == 0)
        return false;
    TDBDropDown* d = dropDown(column(col).dropDown);
    GridSplit* s = splits_[std::size_t(std::clamp(currentSplit_, 0, splitCount() - 1))];
    // The cell's rectangle is relative to the viewport, but the popup is placed on the screen.
    const QRect cell = s->visualRect(model_->index(row, col));
    const QRect global(s->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    // Row and column are copied, so the choice goes into the cell the list was opened for even if
    // another has become current.
    d->popup(global, model_->value(row, col), [this, row, col](const QVariant& v) {
        commitCell(row, col, v);
        // The handlers of the update may have left fewer rows than before.
        setCurrentCell(std::min(row, model_->rowCount() - 1), col);
    });
    return true;
}

int TDBGrid::Row() const
{
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TDBGrid::Col() const
{
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// With no current cell the missing half counts as 0: setRow(5) then goes to column 0.
void TDBGrid::setRow(int row) { setCurrentCell(row, std::max(0, Col())); }
void TDBGrid::setCol(int col) { setCurrentCell(std::max(0, Row()), col); }

void TDBGrid::setCurrentCell(int row, int col)
{
    const QModelIndex i = model_->index(row, col);
    // A row or column outside the model leaves the current cell alone.
    if (!i.isValid())
        return;
    // The split that shows the column gets the cell.
    for (std::size_t k = 0; k < splits_.size(); ++k)
        if (splits_[k]->showsColumn(col)) {
            // The first split showing the column wins. It is noted before the cell moves, so that
            // the events raised by the move find the right split.
            currentSplit_ = int(k);
            break;
        }
    // In a multi-select grid moving the current cell must not touch the rows already chosen.
    selection_->setCurrentIndex(i, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    splits_[std::size_t(currentSplit_)]->scrollTo(i);
}

void TDBGrid::selectWholeRow(int row)
{
    setCurrentCell(row, std::max(0, Col()));
    // A BeforeRowColChange handler may have refused the move. The row is then not selected, so
    // Delete cannot act on a row the operator never reached.
    if (Row() == row)
        selection_->select(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDBGrid::setMultiSelect(bool on)
{
    multiSelect_ = on;
    for (GridSplit* s : splits_) {
        s->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        s->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    }
    // The current cell stays; just the chosen rows are given up.
    if (!on)
        selection_->clearSelection();
}

qint64 TDBGrid::Bookmark(int row) const
{
    // Counts from 1, so row 4 has bookmark 5. Rows past the data, such as the new-row line, have
    // none.
    return row >= 0 && row < model_->dataRows() ? qint64(row) + 1 : -1;
}

int TDBGrid::RowContaining(int split, int y) const
{
    if (split < 0 || split >= splitCount())
        return -1;
    const int row = splits_[std::size_t(split)]->rowAt(vb::TwipsToPixels(y));
    // The view knows the header's spare sections as rows too; a point on one of them counts as no
    // row.
    return row < model_->rowCount() ? row : -1;
}

int TDBGrid::ColContaining(int split, int x) const
{
    if (split < 0 || split >= splitCount())
        return -1;
    return splits_[std::size_t(split)]->columnAt(vb::TwipsToPixels(x));
}

void TDBGrid::splitCurrentChanged(GridSplit* s, const QModelIndex& now, const QModelIndex& before)
{
    // Every split hears the change; the events run once.
    if (s != splits_.front() || reverting_)
        return;
    if (before.isValid() && now.isValid() && BeforeRowColChange) {
        bool cancel = false;
        // Holds the row being left just while the handler runs; -1 means no row is being left.
        leavingRow_ = before.row();
        BeforeRowColChange(cancel);
        leavingRow_ = -1;
        if (cancel) {
            // Qt reports the move after making it, so a cancel has to move back. The flag keeps
            // that second move from running the events again.
            reverting_ = true;
            selection_->setCurrentIndex(before, QItemSelectionModel::ClearAndSelect);
            reverting_ = false;
            return;
        }
    }
    // Handlers get the cell that was left, with -1 for none; the new one can be read from Row and
    // Col. A cancelled move does not come this far.
    if (RowColChange)
        RowColChange(before.isValid() ? before.row() : -1, before.isValid() ? before.column() : -1);
}

bool TDBGrid::keyDownEvent(QKeyEvent* e)
{
    if (KeyDown) {
        int code = e->key();
        KeyDown(code, shiftState(e->modifiers()));
        // Only 0 has an effect, and it uses the key up. Another value set by the handler is not
        // put back into the event.
        if (code == 0)
            return true;
    }
    // Characters below 8 are not reported: Control+C gives 3 and is passed over, while Backspace
    // (8) and Return (13) are reported.
    if (KeyPress && !e->text().isEmpty() && e->text().at(0).unicode() >= 8) {
        int ascii = e->text().at(0).unicode();
        KeyPress(ascii);
        if (ascii == 0)
            return true;
    }
    return false;
}

void TDBGrid::commitPendingEdit()
{
    for (GridSplit* s : splits_)
        s->commitEdit();
}

bool TDBGrid::Editing() const
{
    return std::any_of(splits_.begin(), splits_.end(), [](const GridSplit* s) { return s->editing(); });
}

bool TDBGrid::commitCell(int row, int col, const QVariant& value)
{
    QVariant v = value;
    // Text of nothing but blanks is stored as a null value.
    if (v.typeId() == QMetaType::QString && db::trimBlanks(v.toString()).isEmpty())
        v = QVariant();
    bool cancel = false;
    // The value waits here while the handlers run and is read back after them, so what they leave
    // in pending_ is what gets written.
    pending_ = v;
    pendingRow_ = row;
    pendingCol_ = col;
    if (BeforeColUpdate)
        BeforeColUpdate(col, model_->value(row, col), cancel);
    // Not asked when the column's own handler has already refused.
    if (!cancel && BeforeUpdate)
        BeforeUpdate(cancel);
    v = pending_;
    pending_ = QVariant();
    pendingRow_ = -1;
    pendingCol_ = -1;
    // Tells a handler's refusal from an error in the data: when the write below fails, this stays
    // false although commitCell returns false as well.
    lastCancelled_ = cancel;
    if (cancel)
        return false;
    try {
        model_->writeCell(row, col, v);
    } catch (const db::DbException& e) {
        dataError(e);
        // The refused value is dropped: the cell shows what the row holds.
        db::Recordset rs = model_->recordset();
        // Without this the recordset would stay in the middle of the failed edit.
        if (rs.isOpen() && rs.editMode() != db::EditMode::None)
            rs.CancelUpdate();
        model_->rowChanged(row);
        return false;
    }
    // The two events after the update run only when the value was written.
    if (AfterColUpdate)
        AfterColUpdate(col);
    if (AfterUpdate)
        AfterUpdate();
    return true;
}

void TDBGrid::dataError(const db::DbException& e)
{
    // The data error event decides whether the grid shows the layer's
    // message (response 1) or the handler has said it already (0).
    int response = 1;
    // The handler sets response through a reference; without a handler it stays 1 and the message
    // is shown.
    if (Error)
        Error(e.number(), response, e.description());
    if (response != 0)
        ui::MsgBox(e.description(), ui::Buttons::Ok, ui::Icon::Exclamation);
}

bool TDBGrid::startEdit(const QModelIndex& index, int key)
{
    bool cancel = false;
    // Can be read just while BeforeColEdit runs, so a later edit does not find an old key.
    editKey_ = key;
    if (BeforeColEdit)
        BeforeColEdit(index.column(), cancel);
    editKey_ = 0;
    if (cancel)
        return false;
    // Once cells are pending in the new row, editing another of its cells does not raise the event
    // again.
    if (OnAddNew && model_->isNewRowLine(index.row()) && model_->pendingRow() != index.row())
        OnAddNew();
    return true;
}

void TDBGrid::SetNewRowValues(const QList<QPair<int, QVariant>>& cells)
{
    // Rows count from 0, so with 5 rows of data the new one is row 5.
    if (model_->allowAddNew())
        model_->setPendingCells(int(model_->dataRows()), cells);
}

bool TDBGrid::ToggleCheck(int row, int col)
{
    const QModelIndex i = model_->index(row, col);
    if (!i.isValid() || !(model_->flags(i) & Qt::ItemIsEditable)
        || column(col).presentation != GridColumn::Presentation::CheckBox)
        return false;
    // A click is reported as the space bar too, so BeforeColEdit sees the same key for both ways
    // of turning the box.
    if (!startEdit(i, u' '))
        return false;
    const GridColumn& c = column(col);
    // Writes the opposite of what the cell holds now, through the same events as any other edit.
    return commitCell(row, col, model_->isChecked(row, col) ? c.uncheckedValue : c.checkedValue);
}

bool TDBGrid::DeleteRow()
{
    const int row = Row();
    // The new-row line lies past the data and cannot be deleted.
    if (!model_->allowDelete() || row < 0 || row >= model_->dataRows())
        return false;
    bool cancel = false;
    if (BeforeDelete)
        BeforeDelete(cancel);
    if (cancel)
        return false;
    try {
        model_->deleteRow(row);
    } catch (const db::DbException& e) {
        dataError(e);
        return false;
    }
    // The row that took its place becomes current (the last, when it was).
    const int last = int(model_->dataRows()) - 1;
    if (last >= 0)
        setCurrentCell(std::min(row, last), std::max(0, Col()));
    return true;
}

void TDBGrid::setHeadingLines(int lines)
{
    headingLines_ = std::max(1, lines);
    for (GridSplit* s : splits_)
        applyHeadingLines(s);
}

void TDBGrid::applyHeadingLines(GridSplit* s)
{
    QHeaderView* h = s->horizontalHeader();
    h->setDefaultAlignment(headingLines_ > 1 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap) : Qt::Alignment(Qt::AlignCenter));
    if (auto* g = qobject_cast<GridHeadingHeader*>(h))
        g->forgetSizeHint();
    const int line = h->fontMetrics().lineSpacing();
    if (headingLines_ > 1) {
        // Three lines of 14 pixels give 3 * 14 + 8 = 50.
        h->setFixedHeight(line * headingLines_ + 8);
    } else {
        // Takes back the fixed height of an earlier heading with several lines, so that the header
        // finds its own height again.
        h->setMinimumHeight(0);
        h->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TDBGrid::setFilterBar(bool on)
{
    filterBar_ = on;
    filterRow_->setVisible(on);
    placeFilterBoxes();
}

QLineEdit* TDBGrid::filterBox(int column)
{
    // Makes boxes for columns added since the last call, so that the index is tested against the
    // present columns.
    placeFilterBoxes();
    return filterBar_ && column >= 0 && column < filterBoxes_.size() ? filterBoxes_[column] : nullptr;
}

QString TDBGrid::filterText(int column) const
{
    return column >= 0 && column < filterBoxes_.size() ? filterBoxes_[column]->text() : QString();
}

void TDBGrid::setFilterText(int column, const QString& text)
{
    placeFilterBoxes();
    // Qt's textEdited signal comes from typing alone, so text set here does not raise
    // FilterChange.
    if (column >= 0 && column < filterBoxes_.size())
        filterBoxes_[column]->setText(text);
}

QString TDBGrid::filterCriteria() const
{
    QStringList parts;
    const db::Recordset& rs = model_->recordset();
    for (int c = 0; c < filterBoxes_.size(); ++c) {
        const QString t = db::trimBlanks(filterBoxes_[c]->text());
        if (t.isEmpty() || !rs.isOpen())
            continue;
        QString quoted = t;
        // A quote inside the text is doubled so that it does not end the literal: O'B in a column
        // Name gives [Name] like 'O''B*', which matches what begins with that text.
        quoted.replace(u'\'', QLatin1String("''"));
        parts << u'[' + rs.field(c).Name() + QLatin1String("] like '") + quoted + QLatin1String("*'");
    }
    return parts.join(QLatin1String(" AND "));
}

void TDBGrid::placeFilterBoxes()
{
    if (!filterBar_)
        return;
    // Boxes are added but not taken away; those past the last column stay hidden, as nothing marks
    // them as shown.
    while (filterBoxes_.size() < columnCount()) {
        auto* e = new QLineEdit(filterRow_);
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (FilterChange)
                FilterChange();
        });
        filterBoxes_ << e;
    }
    // Boxes that stay are never hidden in passing: a hidden box would lose
    // the focus of the operator typing into it.
    QList<bool> shown(filterBoxes_.size(), false);
    for (GridSplit* s : splits_) {
        // The filter row and the panes begin at the same left edge, so a pane's own x serves here.
        // Frame and row header are added because column positions count from the viewport.
        const int x0 = s->geometry().x() + s->frameWidth()
            + (s->verticalHeader()->isVisible() ? s->verticalHeader()->width() : 0);
        for (int c = 0; c < columnCount(); ++c) {
            if (s->isColumnHidden(c))
                continue;
            const int x = s->columnViewportPosition(c);
            // The column is scrolled wholly out of its pane. One that is partly in view keeps a
            // box of its full width.
            if (x + s->columnWidth(c) <= 0 || x >= s->viewport()->width())
                continue;
            // When several splits show the column, the box ends up over the last of them.
            filterBoxes_[c]->setGeometry(x0 + x, 0, s->columnWidth(c), filterRow_->height());
            shown[c] = true;
        }
    }
    // While the grid itself is not shown no box is visible, so isHidden is asked as well: it tells
    // whether a box would come up together with the grid.
    for (int c = 0; c < filterBoxes_.size(); ++c)
        if (filterBoxes_[c]->isVisible() != shown[c] || filterBoxes_[c]->isHidden() == shown[c])
            filterBoxes_[c]->setVisible(shown[c]);
}

// ---------------------------------------------------------------- printing

namespace {

// "left\tcentre\tright" with "\p" the page number.
void drawBand(QPainter& p, const QRect& band, const QString& text, int page)
{
    QString t = text;
    t.replace(QLatin1String("\\p"), vb::CStr(double(page)));
    // Parts past the third are not drawn. An empty middle part leaves the centre free and still
    // sends the next one to the right.
    const QStringList parts = t.split(u'\t');
    const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < parts.size() && i < 3; ++i)
        p.drawText(band, int(align[i] | Qt::AlignVCenter), parts[i]);
}

} // namespace

void TDBGrid::PrintTo(QPagedPaintDevice* device, const QString& header, const QString& footer)
{
    // The columns of every split, in split order, each once.
    QList<int> cols;
    for (GridSplit* s : splits_)
        for (int c = 0; c < columnCount(); ++c)
            if (!s->isColumnHidden(c) && !cols.contains(c))
                cols << c;
    QPainter p;
    // No printer to start (none installed, or one that refuses the job):
    // the caller says so instead of the rows vanishing without a word.
    if (!p.begin(device))
        throw vb::VbError(vb::err::PrinterError, QString(), QStringLiteral("TDBGrid"));
    QFont f = font();
    f.setPointSizeF(8);
    p.setFont(f);
    const QRect page = p.viewport();
    const int line = p.fontMetrics().height() + 4;
    const QRect headBand(page.left(), page.top(), page.width(), line);
    const QRect footBand(page.left(), page.bottom() - line, page.width(), line);
    // Widths in twips, scaled down together when the page is too narrow.
    double total = 0;
    for (int c : cols)
        total += column(c).widthTwips;
    // A twip is 1/1440 inch, so the second value prints at true size and columns are never
    // enlarged beyond it. For 14400 twips on a page 4800 wide at 600 dpi, the page allows 0.333
    // and true size asks for 0.417, so 0.333 is used.
    const double scale = total > 0 ? std::min(double(page.width()) / total, double(device->logicalDpiX()) / 1440.0) : 1;
    auto drawRow = [&](int y, const std::function<QString(int)>& text) {
        double x = page.left();
        for (int c : cols) {
            // The rounded width is also the step to the next column, so neighbouring boxes meet
            // without a gap.
            const int w = int(column(c).widthTwips * scale);
            p.drawText(QRect(int(x) + 2, y, w - 4, line), Qt::AlignLeft | Qt::AlignVCenter, text(c));
            p.drawRect(QRect(int(x), y, w, line));
            x += w;
        }
    };
    // The new-row line is not printed.
    const int rows = int(model_->dataRows());
    int row = 0, pageNo = 1;
    // The test comes last so that a grid without rows still prints one page with its headings.
    do {
        // Starting the painter has already opened the first page.
        if (pageNo > 1)
            device->newPage();
        if (PageHeaderFont) {
            p.setFont(*PageHeaderFont);
            drawBand(p, headBand, header, pageNo);
            // The rows go back to the font that the line height was measured with.
            p.setFont(f);
        } else {
            drawBand(p, headBand, header, pageNo);
        }
        int y = headBand.bottom() + line / 2;
        drawRow(y, [&](int c) { return column(c).caption; });
        y += line;
        // A row must end above the footer; the rest go to the next page, where row carries on.
        while (row < rows && y + line < footBand.top()) {
            drawRow(y, [&](int c) { return model_->text(row, c); });
            y += line;
            ++row;
        }
        drawBand(p, footBand, footer, pageNo);
        ++pageNo;
    } while (row < rows);
}

bool TDBGrid::PrintData(const QString& header, const QString& footer)
{
    const std::optional<ui::PrinterChoice> choice = ui::current().choosePrinter({});
    // Nothing is printed when no printer is chosen, and the caller is told so with false.
    if (!choice)
        return false;
    QPrinter printer;
    // An output file takes precedence over a printer name and is written as PDF. With neither,
    // Qt's default printer is used.
    if (!choice->outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice->outputFile);
    } else if (!choice->printerName.isEmpty()) {
        printer.setPrinterName(choice->printerName);
    }
    // Orientation and copies are set before PrintTo starts the print job, which measures the page
    // when it begins.
    printer.setPageOrientation(choice->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(choice->copies);
    // A printer that cannot start leaves through the exception thrown there, so true is not
    // returned for it.
    PrintTo(&printer, header, footer);
    return true;
}

} // namespace vt::grid
