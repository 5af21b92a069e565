#pragma once

// The table model of the capture grid over a recordset of the database
// layer. It answers its row count from the recordset at once and reads only
// the rows a view paints, by position and without moving the recordset's
// current row (formulas and events depend on it). An edit writes one row
// and signals that row alone; the model is reset only when the rows
// themselves change (a requery, a filter, another recordset).

#include "platform/db/Recordset.h"
#include "platform/grid/RowCache.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <functional>

namespace vt::grid {

// The settings of one column of the grid (the grid's Columns collection).
struct GridColumn {
    QString caption;
    int widthTwips = 1440;
    int dataWidth = 0;        // longest entry accepted; 0 unlimited
    QString numberFormat;     // a Format mask for numbers and dates
    bool visible = true;      // hidden in every split
    int dropDown = 0;         // 1 to 16: the drop-down list of the column
    Qt::Alignment alignment;  // none: numbers right, other fields left
    QColor headBackColor;     // the heading's back colour; invalid: the style's
    bool locked = false;      // shown, never edited
    QColor backColor;         // the cells' back colour; invalid: the grid's
    // A value list: each stored value with the text shown for it. A cell
    // shows its value's text (a value not in the list as it is) and an
    // edit of the text stores the value it stands for.
    QList<QPair<QVariant, QString>> valueItems;
    // How a cell offers its value: as text typed into it, as a check box
    // (a click or the space bar turns it), or as a drop-down list of the
    // value list's shown texts.
    enum class Presentation { Normal, CheckBox, ComboBox };
    Presentation presentation = Presentation::Normal;
    // What a check box stores checked and clear: the Yes/No of the
    // original's database (-1 and 0). A cell is shown checked when it holds
    // any value but Null and the clear one.
    QVariant checkedValue = -1;
    QVariant uncheckedValue = 0;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    // Binds to `rs` (shared with its owner, as the data control's
    // recordset is); the columns follow its fields.
    void setRecordset(const db::Recordset& rs);
    const db::Recordset& recordset() const { return rs_; }
    bool hasRecordset() const { return rs_.isOpen(); }
    // The columns take the recordset's fields again with default settings;
    // the rows stay as they are (no reset when the fields are the same).
    void resetColumns();
    // The rows changed under the model: counts and cells are read again.
    void refresh();

    // AllowAddNew, AllowUpdate, AllowDelete of the grid.
    void setAllowAddNew(bool on);
    bool allowAddNew() const { return allowAddNew_; }
    void setAllowUpdate(bool on) { allowUpdate_ = on; }
    bool allowUpdate() const { return allowUpdate_; }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool allowDelete() const { return allowDelete_; }

    // Recordset rows; the new-row line is the row after them.
    qint64 dataRows() const { return rows_; }
    bool isNewRowLine(int row) const { return allowAddNew_ && row == int(rows_); }

    QList<GridColumn>& columns() { return columns_; }
    const QList<GridColumn>& columns() const { return columns_; }
    void columnsChanged();
    // The headings alone changed (their colours): no cell is read again.
    void headingsChanged();

    // The raw value of a cell (Null on the new-row line).
    QVariant value(int row, int column);
    // The text a cell shows: its value through the column's format, or
    // its text in the column's value list.
    QString text(int row, int column);
    // The value a text typed into a column stands for: the stored value of
    // its entry in the column's value list, else the text itself.
    QVariant storedValue(int column, const QString& shown) const;
    // A check-box column's cell is checked; false for other columns.
    bool isChecked(int row, int column);

    // Writes one cell of a row (or of a new row on the new-row line), as
    // the grid does when the operator leaves an edited cell. The recordset
    // ends on the row written. Errors of the layer pass to the caller.
    void writeCell(int row, int column, const QVariant& v);
    // Adds a row with the given fields (column, value) as one update, as
    // the new-row line does when typing starts on it; the new-row line
    // moves on and the new row takes its grid row.
    void addRow(const QList<QPair<int, QVariant>>& values);
    // Deletes data row `row` from the recordset and takes it out of the
    // grid; the rows after it move up. The recordset ends on the row that
    // took its place, or on the last row when it was the last.
    void deleteRow(int row);
    // After a write done elsewhere to row `row`.
    void rowChanged(int row);

    // Cells the next writeCell of `row` stores together with its own cell,
    // in the same update: the date, shift and operator a row of the
    // new-row line starts with, so that no row is stored before its first
    // value, or the date and operator an instrument's reading brings. The
    // grid shows them meanwhile (value() and text() answer them); a later
    // call for the same row adds to them, one for another row replaces
    // them. clearPendingCells drops them unwritten.
    void setPendingCells(int row, const QList<QPair<int, QVariant>>& cells);
    void clearPendingCells();
    // The row pending cells wait for; -1 when there are none. Cells of the
    // new-row line stay with it when a refresh moves it down.
    int pendingRow() const { return pendingNewLine_ ? int(rows_) : pendingRow_; }

    // Colours and font the cells show, cached here rather than read per cell.
    void setColors(const QColor& back, const QColor& fore);
    QColor backColor() const { return back_; }
    QColor foreColor() const { return fore_; }
    // Per painted cell: the grid's cell style events.
    std::function<void(int row, int column, QColor* back, QColor* fore, QFont* font)> cellStyle;

    // Counts every write made through the model.
    quint64 writes() const { return writes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows read from the recordset so far (a benchmark and test figure).
    qint64 rowsRead() const { return rowsRead_; }

private:
    const RowCache::Row* cachedRow(int row);

    db::Recordset rs_;
    QList<GridColumn> columns_;
    QList<QString> fieldNames_;
    QList<int> fieldTypes_;
    RowCache cache_;
    qint64 rows_ = 0;
    bool allowAddNew_ = false;
    bool allowUpdate_ = true;
    bool allowDelete_ = false;
    QColor back_ = Qt::white;
    QColor fore_ = Qt::black;
    quint64 writes_ = 0;
    qint64 rowsRead_ = 0;
    bool isPending(int row) const { return row >= 0 && row == pendingRow(); }
    int pendingRow_ = -1;
    bool pendingNewLine_ = false;
    QList<QPair<int, QVariant>> pending_;
};

} // namespace vt::grid
