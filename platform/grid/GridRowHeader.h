#pragma once

// The row header of a grid split. Qt's header works out the position of
// every section again after one is added, which on a sheet of a million
// rows costs about a millisecond for each new row in each split. Every row
// of the grid has the same height, so this header keeps a block of spare
// sections after the model's last row: rows added anywhere take spare ones
// and the positions already worked out stay right; only when the block is
// used up does the header grow (and recount) once. The split neither paints
// the spare sections nor lets the cursor or the scroll bar reach them.

#include <QHeaderView>

namespace vt::grid {

class GridRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridRowHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Qt's layout takes the section count from the model again, which
    // would drop the spare sections each time a row is added.
    void doItemsLayout() override;
    // A header of fixed width needs no measuring: Qt's measures a hundred
    // sections from each end with the style every time a row is added,
    // only for the view to clamp the result to that width.
    QSize sizeHint() const override;

    // Sections after the model's last row.
    int spareSections() const;
    // Sections added at once when the rows outgrow the header.
    static constexpr int kSpareBlock = 4096;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // No section is hidden or moved: all of them are alike.
    bool uniform() const { return hiddenSectionCount() == 0 && !sectionsMoved(); }
    void rowsAdded(const QModelIndex& parent, int first, int last);
    // Sections for rows the header lacks, and a block of spare ones.
    void growToModel();
};

} // namespace vt::grid
