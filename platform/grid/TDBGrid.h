#pragma once

// The capture grid: up to three splits (side-by-side panes over one model,
// with one current cell and one vertical scroll), each showing the columns
// its mask names. The form hooks the grid's events, which carry the
// arguments a handler may change (a cancel flag, a key code it may zero).

#include "platform/grid/GridModel.h"
#include "platform/grid/TDBDropDown.h"

#include <QTableView>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPagedPaintDevice;
class QScrollBar;

namespace vt::grid {

class TDBGrid;

// One pane of the grid.
class GridSplit : public QTableView {
    Q_OBJECT
public:
    GridSplit(TDBGrid* grid, int index);
    // The grid being torn down: an editor closed by the focus leaving must
    // not reach the grid's events any more.
    void detach() { grid_ = nullptr; }

    // "1" shows the column of that position, "0" or a missing character hides it.
    void setMask(const QString& mask);
    QString mask() const { return mask_; }
    // A split whose mask was never set shows every column.
    bool showsColumn(int column) const
    {
        return !masked_ || (column < mask_.size() && mask_[column] == u'1');
    }
    void setLocked(bool on);
    bool locked() const { return locked_; }
    void setRecordSelectors(bool on);
    bool recordSelectors() const { return recordSelectors_; }
    // The first column shown at the pane's left edge.
    void setLeftCol(int column);
    int leftCol() const { return leftCol_; }
    // Every split but the last is exactly as wide as its visible columns.
    int naturalWidth() const;
    void applyColumns();
    // Writes the text of an open cell editor through the grid's events and
    // closes it; false when no edit was open.
    bool commitEdit();
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // A typed key that starts no edit (refused, or a locked column) leaves
    // the cursor where it is: the grid has no search by typing.
    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // The row header's spare sections after the last row (GridRowHeader)
    // are left blank, out of the scroll range and out of the cursor's way.
    void paintEvent(QPaintEvent* e) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // An editor whose text the before-update events refused stays open on
    // its cell with that text after Return or Tab.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TDBGrid;
    // At the end of the scroll range Qt puts the header's last section at
    // the bottom; the model's last row goes there instead.
    void alignLastRow();
    TDBGrid* grid_;
    int index_;
    QString mask_;
    bool masked_ = false;
    bool locked_ = false;
    bool recordSelectors_ = false;
    int leftCol_ = 0;
};

struct CellStyle {
    QColor backColor;
    QColor foreColor;
    QFont font;
};

class TDBGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    GridModel* model() const { return model_; }
    // Binds the grid to a recordset (the data control's).
    void setRecordset(const db::Recordset& rs);
    void Refresh();
    // The column layout follows the recordset's fields again (ClearFields).
    void ResetColumns();

    // Splits: split 0 always exists.
    int splitCount() const { return int(splits_.size()); }
    GridSplit* split(int i) const { return splits_[std::size_t(i)]; }
    GridSplit* addSplit();
    void removeSplit(int i);
    void layoutSplits();

    // The columns (captions, widths in twips, entry lengths, formats).
    GridColumn& column(int c) { return model_->columns()[c]; }
    int columnCount() const { return model_->columnCount(); }
    // Applies changed column settings to every split.
    void columnsChanged();

    // Drop-downs 1 to 16 of the grid's form.
    static constexpr int MaxDropDowns = 16;
    TDBDropDown* dropDown(int k);
    // Opens the drop-down of the current cell's column, if it has one.
    bool openDropDown();

    // The current cell. Row is the 0-based grid row; the new-row line is
    // the row after the data rows.
    int Row() const;
    int Col() const;
    void setRow(int row);
    void setCol(int col);
    void setCurrentCell(int row, int col);
    bool onNewRowLine() const { return model_->isNewRowLine(Row()); }
    // The recordset position of a grid row (its bookmark); -1 for the new-row line.
    qint64 Bookmark(int row) const;
    int currentSplit() const { return currentSplit_; }
    // The cell under a point of a split's viewport.
    int RowContaining(int split, int y) const;
    int ColContaining(int split, int x) const;

    // MultiSelect: a click (or the space bar) on a row adds it to the rows
    // selected or takes it away; moving the current cell keeps them.
    void setMultiSelect(bool on);
    // The row made current and selected whole, as its record selector does.
    void selectWholeRow(int row);
    bool multiSelect() const { return multiSelect_; }
    // The selection shared by the splits (whole rows under MultiSelect).
    QItemSelectionModel* selectionModel() const { return selection_; }

    // Headings of `lines` text lines (1 by default), the caption wrapped.
    void setHeadingLines(int lines);
    int headingLines() const { return headingLines_; }

    // A filter bar above the columns: one box per visible column.
    void setFilterBar(bool on);
    bool filterBar() const { return filterBar_; }
    // The box of a column; null without the bar.
    QLineEdit* filterBox(int column);
    QString filterText(int column) const;
    void setFilterText(int column, const QString& text);
    // "col like 'text*'" conditions of the boxes filled, joined by AND.
    QString filterCriteria() const;

    // AllowAddNew / AllowUpdate / AllowDelete.
    void setAllowAddNew(bool on) { model_->setAllowAddNew(on); }
    void setAllowUpdate(bool on) { model_->setAllowUpdate(on); }
    void setAllowDelete(bool on) { model_->setAllowDelete(on); }
    void setColors(const QColor& back, const QColor& fore) { model_->setColors(back, fore); }

    // Prints every data row of the visible columns of the splits in order,
    // under `header` and above `footer` ("\t" separates the left, centre
    // and right parts; "\p" is the page number). The printer is chosen
    // through the dialogs layer; false when the choice was cancelled. A
    // printer that cannot start raises vb::VbError PrinterError (482).
    bool PrintData(const QString& header, const QString& footer);
    void PrintTo(QPagedPaintDevice* device, const QString& header, const QString& footer);
    // The font of the page header; unset, the header prints as the rows do.
    std::optional<QFont> PageHeaderFont;

    // Events, with the arguments the handlers may change.
    std::function<void(int col, bool& cancel)> BeforeColEdit;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void(bool& cancel)> BeforeRowColChange;
    std::function<void(int lastRow, int lastCol)> RowColChange;
    std::function<void(int col, const QVariant& oldValue, bool& cancel)> BeforeColUpdate;
    std::function<void(int col)> AfterColUpdate;
    std::function<void(bool& cancel)> BeforeUpdate;
    std::function<void()> AfterUpdate;
    std::function<void(qint64 dataError, int& response, const QString& description)> Error;
    std::function<void(int split, int row, int col, CellStyle& style)> FetchCellStyle;
    std::function<void(int split, int row, CellStyle& style)> FetchRowStyle;
    std::function<void(int button, int shift, int x, int y, int row, int col)> MouseDown;
    std::function<void(int col)> HeadClick;
    // A double click on a cell, after the click has made it current; the
    // cell's editor opens after it, where the grid allows editing.
    std::function<void()> DblClick;
    // The cell editor has closed, its text written or dropped (Escape, a
    // click elsewhere); not after a refused Return or Tab, which keep it.
    std::function<void()> EditClosed;
    std::function<void()> FilterChange;
    // An edit starts on the new-row line while no cells wait for it there:
    // the handler gives the new row its starting values
    // (SetNewRowValues), which the row is stored with.
    std::function<void()> OnAddNew;
    // The current row is about to be deleted (Delete with its record
    // selector chosen, or DeleteRow); a handler may cancel it.
    std::function<void(bool& cancel)> BeforeDelete;
    // The operator chose other rows whole (a record selector).
    std::function<void()> SelChange;

    // During OnAddNew: the values the new row starts with, shown on the
    // new-row line until its first cell is stored with them.
    void SetNewRowValues(const QList<QPair<int, QVariant>>& cells);
    // Deletes the current data row through BeforeDelete; a refusal of the
    // database goes to the data error event. False when nothing was deleted.
    bool DeleteRow();
    // Turns the check box of a cell, through the events as a typed edit.
    bool ToggleCheck(int row, int col);

    // The write of one cell as the editor leaves it, through the events.
    bool commitCell(int row, int col, const QVariant& value);
    // Whether the last commitCell was cancelled by BeforeColUpdate or
    // BeforeUpdate (not refused by the database).
    bool LastCommitCancelled() const { return lastCancelled_; }
    // An edit still open in a split is written (through the events) and
    // closed, as before the grid's rows are written or read anew elsewhere.
    void commitPendingEdit();
    // A cell editor is open in one of the splits.
    bool Editing() const;
    // During BeforeColUpdate and BeforeUpdate: the value about to be written
    // (the column's text of the original grid) and its grid row, which the
    // current row need not be when a click elsewhere ended the edit.
    const QVariant& PendingValue() const { return pending_; }
    // A BeforeColUpdate handler may change the value written (the column's
    // text rewritten in its format, an empty text stored as Null).
    void setPendingValue(const QVariant& v) { pending_ = v; }
    // During BeforeColEdit: the character code of the key that starts the
    // edit (0 when the mouse or a double click starts it).
    int EditKey() const { return editKey_; }
    // During BeforeRowColChange: the grid row being left (the current row
    // has already moved); -1 otherwise.
    int LeavingRow() const { return leavingRow_; }
    int PendingRow() const { return pendingRow_; }
    // During BeforeColUpdate and BeforeUpdate: the column being written.
    int PendingCol() const { return pendingCol_; }

    // Hiding the grid (under the enlarged photo) and showing it again keeps
    // the rows it showed: Qt lays a split out without rows while its row
    // header is hidden, which would bring the operator back to row 1.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    // The focus given to the grid goes to the split of the current cell,
    // so that typing after the grid takes the focus reaches the cell.
    void focusInEvent(QFocusEvent* e) override;
    // The keys typed into a cell's editor pass the key events first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridSplit;
    void splitCurrentChanged(GridSplit* s, const QModelIndex& now, const QModelIndex& before);
    // BeforeColEdit for a cell about to be edited (the key that starts it,
    // 0 for none), then OnAddNew on the new-row line; false when cancelled.
    bool startEdit(const QModelIndex& index, int key);
    // A write the database refused: the data error event, then the layer's
    // message unless the handler answered it.
    void dataError(const db::DbException& e);
    bool keyDownEvent(QKeyEvent* e);
    void placeFilterBoxes();

    GridModel* model_;
    QItemSelectionModel* selection_;
    QHBoxLayout* panes_;
    QWidget* filterRow_ = nullptr;
    QList<QLineEdit*> filterBoxes_;
    bool filterBar_ = false;
    int headingLines_ = 1;
    void applyHeadingLines(GridSplit* s);
    bool multiSelect_ = false;
    std::vector<GridSplit*> splits_;
    std::vector<GridSplit*> spare_;
    std::vector<TDBDropDown*> dropDowns_;
    int currentSplit_ = 0;
    bool reverting_ = false;
    QModelIndex lastCurrent_;
    QVariant pending_;
    int pendingRow_ = -1;
    int pendingCol_ = -1;
    bool lastCancelled_ = false;
    int editKey_ = 0;
    int leavingRow_ = -1;
    // The scroll position the grid had when it was hidden; -1 when none is
    // to be restored (never hidden, or other rows since).
    int hiddenTop_ = -1;
};

} // namespace vt::grid
