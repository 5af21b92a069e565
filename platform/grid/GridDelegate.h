#pragma once

// The editor of a grid cell: a line box that accepts no more than the
// column's entry length, whose keys pass the grid's key events first, and
// whose text is written through the grid's before- and after-update events
// only when it changed.

#include <QLineEdit>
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
    QLineEdit* lastEditor() const { return last_; }

private:
    TDBGrid* grid_;
    mutable QPointer<QLineEdit> last_;
};

} // namespace vt::grid
