#pragma once

// The editor of a grid cell: a line box that accepts no more than the
// column's entry length, or for a value list shown as a drop-down the list
// of its shown texts; its keys pass the grid's key events first, and its
// value is written through the grid's before- and after-update events
// only when it changed.

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace vt::grid {

class TDBGrid;

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The editor made last; null once it is gone.
    QWidget* lastEditor() const { return last_; }
    // The editor whose text the grid's events refused last, and its cell,
    // until the view has decided whether it stays open.
    QWidget* refusedEditor() const { return refused_; }
    QPersistentModelIndex refusedIndex() const { return refusedIndex_; }
    void clearRefused() const
    {
        refused_ = nullptr;
        refusedIndex_ = QPersistentModelIndex();
    }

private:
    TDBGrid* grid_;
    mutable QPointer<QWidget> last_;
    mutable QPointer<QWidget> refused_;
    mutable QPersistentModelIndex refusedIndex_;
};

} // namespace vt::grid
