#include "platform/grid/GridDelegate.h"

#include "platform/grid/TDBGrid.h"

#include <QComboBox>
#include <QTimer>


namespace vt::grid {

GridDelegate::GridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const GridColumn& c = grid_->model()->columns()[index.column()];
    if (c.presentation == GridColumn::Presentation::ComboBox && !c.valueItems.isEmpty()) {
        auto* box = new QComboBox(parent);
        for (const auto& [value, shown] : c.valueItems)
            box->addItem(shown, value);
        box->installEventFilter(grid_);
        // A choice is the edit: written and closed as Return would.
        connect(box, &QComboBox::activated, this, [this, box] {
            auto* self = const_cast<GridDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
        });
        // The list opens at once: the operator came to choose from it.
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->showPopup();
        });
        last_ = box;
        return box;
    }
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (c.dataWidth > 0)
        e->setMaxLength(c.dataWidth);
    e->installEventFilter(grid_);
    last_ = e;
    return e;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A value outside the list selects nothing: the operator chooses.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (box && box->currentIndex() < 0)
        return;
    const QString text = box ? box->currentText() : static_cast<QLineEdit*>(editor)->text();
    clearRefused();
    if (text == index.data(Qt::EditRole).toString())
        return;
    const QVariant value = box ? box->currentData() : grid_->model()->storedValue(index.column(), text);
    if (!grid_->commitCell(index.row(), index.column(), value)
        && grid_->LastCommitCancelled()) {
        refused_ = editor;
        refusedIndex_ = index;
    }
}

} // namespace vt::grid
