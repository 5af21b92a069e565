#include "platform/grid/GridModel.h"

#include "platform/db/DbTypes.h"
#include "platform/db/RowStore.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <utility>

namespace vt::grid {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setRecordset(const db::Recordset& rs)
{
    beginResetModel();
    rs_ = rs;
    cache_.invalidate();
    pendingRow_ = -1;
    pendingNewLine_ = false;
    pending_.clear();
    columns_.clear();
    fieldNames_.clear();
    fieldTypes_.clear();
    if (rs_.isOpen()) {
        for (int i = 0; i < rs_.FieldCount(); ++i) {
            const db::Field f = rs_.field(i);
            GridColumn c;
            c.caption = f.Name();
            columns_ << c;
            fieldNames_ << f.Name();
            fieldTypes_ << f.Type();
        }
    }
    rows_ = rs_.isOpen() ? std::max<qint64>(0, rs_.RecordCount()) : 0;
    endResetModel();
}

void GridModel::resetColumns()
{
    if (!rs_.isOpen() || rs_.FieldCount() != columns_.size()) {
        setRecordset(rs_);
        return;
    }
    for (int i = 0; i < columns_.size(); ++i) {
        GridColumn c;
        c.caption = fieldNames_[i];
        columns_[i] = c;
    }
    columnsChanged();
}

void GridModel::refresh()
{
    beginResetModel();
    cache_.invalidate();
    rows_ = rs_.isOpen() ? std::max<qint64>(0, rs_.RecordCount()) : 0;
    endResetModel();
}

void GridModel::setAllowAddNew(bool on)
{
    if (on == allowAddNew_)
        return;
    if (on) {
        beginInsertRows({}, int(rows_), int(rows_));
        allowAddNew_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, int(rows_), int(rows_));
        allowAddNew_ = false;
        endRemoveRows();
    }
}

void GridModel::columnsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, int(columns_.size()) - 1));
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::headingsChanged()
{
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

void GridModel::setColors(const QColor& back, const QColor& fore)
{
    back_ = back;
    fore_ = fore;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

const RowCache::Row* GridModel::cachedRow(int row)
{
    if (row < 0 || row >= rows_ || !rs_.isOpen())
        return nullptr;
    if (const RowCache::Row* r = cache_.row(row))
        return r;
    // The whole segment is read at once: a view paints neighbouring rows.
    const quint64 gen = cache_.generation();
    const qint64 first = cache_.segmentStart(row);
    const qint64 last = std::min<qint64>(rows_, first + cache_.segmentRows());
    const int fields = int(fieldNames_.size());
    std::vector<RowCache::Row> rows;
    rows.reserve(std::size_t(last - first));
    for (qint64 r = first; r < last; ++r) {
        RowCache::Row values(static_cast<std::size_t>(fields));
        for (int f = 0; f < fields; ++f)
            values[std::size_t(f)] = rs_.valueAt(r + 1, f);
        rows.push_back(std::move(values));
    }
    rowsRead_ += last - first;
    cache_.store(gen, first, std::move(rows));
    return cache_.row(row);
}

QVariant GridModel::value(int row, int column)
{
    if (isPending(row))
        for (const auto& [c, v] : pending_)
            if (c == column)
                return v;
    const RowCache::Row* r = cachedRow(row);
    if (!r || column < 0 || column >= int(r->size()))
        return QVariant();
    return (*r)[std::size_t(column)];
}

QString GridModel::text(int row, int column)
{
    const QVariant v = value(row, column);
    if (v.isNull() || !v.isValid())
        return QString();
    if (column >= 0 && column < columns_.size() && !columns_[column].valueItems.isEmpty()) {
        const QString stored = db::trimBlanks(v.toString());
        for (const auto& [value, shown] : columns_[column].valueItems)
            if (db::trimBlanks(value.toString()) == stored)
                return shown;
    }
    const QString mask = column < columns_.size() ? columns_[column].numberFormat : QString();
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return vb::FormatDate(vb::ToDate(dt), mask);
    }
    if (db::isNumberVariant(v) && v.typeId() != QMetaType::Bool) {
        const double d = v.value<double>();
        return mask.isEmpty() ? vb::CStr(d) : vb::Format(d, mask);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QVariant GridModel::storedValue(int column, const QString& shown) const
{
    if (column >= 0 && column < columns_.size())
        for (const auto& [value, text] : columns_[column].valueItems)
            if (text == shown)
                return value;
    return shown;
}

bool GridModel::isChecked(int row, int column)
{
    if (column < 0 || column >= columns_.size() || columns_[column].presentation != GridColumn::Presentation::CheckBox)
        return false;
    const QVariant v = value(row, column);
    return !v.isNull() && v.isValid() && db::compareValues(v, columns_[column].uncheckedValue) != 0;
}

void GridModel::writeCell(int row, int column, const QVariant& v)
{
    // The cells waiting for this row go with it, then the cell itself.
    QList<QPair<int, QVariant>> cells;
    const bool pending = isPending(row);
    if (pending)
        cells = pending_;
    cells.append({column, v});
    if (isNewRowLine(row)) {
        rs_.AddNew();
        try {
            for (const auto& [c, value] : cells)
                rs_.setValue(c, value);
            rs_.Update();
        } catch (...) {
            rs_.CancelUpdate();
            throw;
        }
        ++writes_;
        clearPendingCells();
        // The new-row line itself becomes the row, as addRow does: the cell
        // just written stays the current one; a new new-row line follows.
        const int at = int(rows_) + 1;
        beginInsertRows({}, at, at);
        ++rows_;
        cache_.dropRow(rows_ - 1);
        endInsertRows();
        emit dataChanged(index(int(rows_) - 1, 0), index(int(rows_) - 1, columnCount() - 1));
        return;
    }
    rs_.setAbsolutePosition(row + 1);
    for (const auto& [c, value] : cells)
        rs_.setValue(c, value);
    rs_.Update();
    ++writes_;
    if (pending)
        clearPendingCells();
    rowChanged(row);
}

void GridModel::setPendingCells(int row, const QList<QPair<int, QVariant>>& cells)
{
    if (!isPending(row))
        clearPendingCells();
    pendingNewLine_ = isNewRowLine(row);
    pendingRow_ = row;
    for (const auto& cell : cells) {
        auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == cell.first; });
        if (it != pending_.end())
            it->second = cell.second;
        else
            pending_.append(cell);
    }
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::clearPendingCells()
{
    const int row = pendingRow();
    pendingRow_ = -1;
    pendingNewLine_ = false;
    pending_.clear();
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::addRow(const QList<QPair<int, QVariant>>& values)
{
    rs_.AddNew();
    for (const auto& [column, v] : values)
        rs_.setValue(column, v);
    rs_.Update();
    ++writes_;
    // The new-row line itself becomes the row (an edit open on it stays on
    // it); a new new-row line follows.
    const int at = int(rows_) + (allowAddNew_ ? 1 : 0);
    beginInsertRows({}, at, at);
    ++rows_;
    cache_.dropRow(rows_ - 1);
    endInsertRows();
    emit dataChanged(index(int(rows_) - 1, 0), index(int(rows_) - 1, columnCount() - 1));
}

void GridModel::deleteRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    rs_.setAbsolutePosition(row + 1);
    rs_.Delete();
    ++writes_;
    beginRemoveRows({}, row, row);
    --rows_;
    cache_.invalidate();
    endRemoveRows();
    // The deleted row would stay current, and reading it is an error.
    if (rows_ > 0)
        rs_.setAbsolutePosition(std::min<qint64>(row + 1, rows_));
}

void GridModel::rowChanged(int row)
{
    cache_.dropRow(row);
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(rows_) + (allowAddNew_ ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    auto* self = const_cast<GridModel*>(this); // reading fills the row cache
    const int row = index.row(), col = index.column();
    const bool check = col < columns_.size() && columns_[col].presentation == GridColumn::Presentation::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // A check box shows no text beside it.
        return check ? QVariant() : QVariant(self->text(row, col));
    case Qt::CheckStateRole:
        if (!check)
            return QVariant();
        return int(self->isChecked(row, col) ? Qt::Checked : Qt::Unchecked);
    case Qt::EditRole: {
        const QVariant v = self->value(row, col);
        if (v.typeId() == QMetaType::QDateTime || db::isNumberVariant(v)
            || (col < columns_.size() && !columns_[col].valueItems.isEmpty()))
            return self->text(row, col);
        return v;
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        QColor back = col < columns_.size() && columns_[col].backColor.isValid() ? columns_[col].backColor : back_;
        QColor fore = fore_;
        QFont font;
        if (cellStyle)
            cellStyle(row, col, &back, &fore, &font);
        if (role == Qt::BackgroundRole)
            return back;
        if (role == Qt::ForegroundRole)
            return fore;
        return font;
    }
    case Qt::TextAlignmentRole: {
        if (col < columns_.size() && columns_[col].alignment)
            return int(columns_[col].alignment | Qt::AlignVCenter);
        const int t = col < fieldTypes_.size() ? fieldTypes_[col] : 0;
        return db::isNumericType(t) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && db::trimBlanks(v.toString()).isEmpty())
        v = QVariant();
    writeCell(index.row(), index.column(), v);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid())
        return f;
    if (index.column() < columns_.size() && columns_[index.column()].locked)
        return f;
    if (isNewRowLine(index.row()) || allowUpdate_)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return columns_[section].caption;
        if (role == Qt::BackgroundRole && columns_[section].headBackColor.isValid())
            return columns_[section].headBackColor;
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return isNewRowLine(section) ? QStringLiteral("*") : QString();
    return QVariant();
}

} // namespace vt::grid
