#include "platform/grid/GridHeadingHeader.h"

#include <QEvent>

namespace vt::grid {

GridHeadingHeader::GridHeadingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As the header a table view makes for itself.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GridHeadingHeader::setModel(QAbstractItemModel* m)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QHeaderView::setModel(m);
    forgetSizeHint();
    if (!m)
        return;
    const auto forget = [this] { forgetSizeHint(); };
    connect(m, &QAbstractItemModel::headerDataChanged, this, forget);
    connect(m, &QAbstractItemModel::columnsInserted, this, forget);
    connect(m, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(m, &QAbstractItemModel::columnsMoved, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
    connect(m, &QAbstractItemModel::layoutChanged, this, forget);
}

QSize GridHeadingHeader::sizeHint() const
{
    if (!hint_.isValid())
        hint_ = QHeaderView::sizeHint();
    return hint_;
}

bool GridHeadingHeader::event(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::PolishRequest
        || e->type() == QEvent::Polish)
        forgetSizeHint();
    return QHeaderView::event(e);
}

} // namespace vt::grid
