#pragma once

// The column heading of a grid split. Qt's header measures its sections'
// contents again for its size hint after every row a view adds (a row of a
// catalog typed in costs as much there as the row's write), though rows
// change nothing in the headings: this header keeps its hint until the
// headings, the columns, the font or the style change.

#include <QHeaderView>

namespace vt::grid {

class GridHeadingHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeadingHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    // For changes the header is not told of (the headings' alignment).
    void forgetSizeHint() { hint_ = QSize(); }

protected:
    bool event(QEvent* e) override;

private:
    mutable QSize hint_;
};

} // namespace vt::grid
