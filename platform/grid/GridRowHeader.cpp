#include "platform/grid/GridRowHeader.h"

namespace vt::grid {

GridRowHeader::GridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the header a table view makes for itself.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GridRowHeader::setModel(QAbstractItemModel* m)
{
    if (model())
        disconnect(model(), &QAbstractItemModel::rowsInserted, this, &GridRowHeader::rowsAdded);
    QHeaderView::setModel(m);
    if (!m)
        return;
    // Rows added reach the header through rowsAdded instead of Qt's own
    // slot (connected by name or by pointer, depending on the Qt release).
    disconnect(m, SIGNAL(rowsInserted(QModelIndex,int,int)), this, SLOT(sectionsInserted(QModelIndex,int,int)));
    disconnect(m, &QAbstractItemModel::rowsInserted, this, &GridRowHeader::sectionsInserted);
    connect(m, &QAbstractItemModel::rowsInserted, this, &GridRowHeader::rowsAdded);
}

int GridRowHeader::spareSections() const
{
    return model() ? std::max(0, count() - model()->rowCount()) : 0;
}

void GridRowHeader::rowsAdded(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !model())
        return;
    // A hidden or moved section belongs to its own row: Qt's bookkeeping
    // must then shift it. Otherwise all sections are alike.
    if (!uniform()) {
        sectionsInserted(parent, first, last);
        return;
    }
    growToModel();
    // A spare section that became a row keeps no count change to repaint
    // it: the new-row line's "*" would stay drawn beside the row just made.
    viewport()->update();
}

void GridRowHeader::growToModel()
{
    const int rows = model()->rowCount();
    if (count() < rows)
        sectionsInserted(QModelIndex(), count(), rows - 1 + kSpareBlock);
}

void GridRowHeader::doItemsLayout()
{
    // Rows taken away reach the header through Qt's own slots, so the
    // layout only has to make up for rows the header has not seen yet.
    if (model() && uniform() && model()->rowCount() > 0) {
        growToModel();
        QAbstractItemView::doItemsLayout();
        return;
    }
    QHeaderView::doItemsLayout();
}

QSize GridRowHeader::sizeHint() const
{
    if (minimumWidth() == maximumWidth())
        return QSize(maximumWidth(), defaultSectionSize());
    return QHeaderView::sizeHint();
}

void GridRowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (model() && logicalIndex >= model()->rowCount())
        return;
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

} // namespace vt::grid
