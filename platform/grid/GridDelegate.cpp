#include "platform/grid/GridDelegate.h"

#include "platform/grid/TDBGrid.h"


namespace vt::grid {

GridDelegate::GridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    const GridColumn& c = grid_->model()->columns()[index.column()];
    if (c.dataWidth > 0)
        e->setMaxLength(c.dataWidth);
    e->installEventFilter(grid_);
    last_ = e;
    return e;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    clearRefused();
    if (text == index.data(Qt::EditRole).toString())
        return;
    if (!grid_->commitCell(index.row(), index.column(), grid_->model()->storedValue(index.column(), text))
        && grid_->LastCommitCancelled()) {
        refused_ = editor;
        refusedIndex_ = index;
    }
}

} // namespace vt::grid
