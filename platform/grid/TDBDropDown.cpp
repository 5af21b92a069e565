/*
 * Shows a list of rows in a popup and hands one field of the chosen row to a callback. The grid
 * calls popup with the cell's place and value; a click, Return or Enter then goes through choose,
 * which closes the list and runs the callback. Escape closes it without a choice. The callback is
 * kept until the next popup replaces it.
 */
#include "platform/grid/TDBDropDown.h"

#include "platform/db/RowStore.h"
#include "platform/vb/Screen.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace vt::grid {

TDBDropDown::TDBDropDown(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    model_ = new GridModel(this);
    model_->setAllowUpdate(false);
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(vb::TwipsToPixels(240));
    view_->horizontalHeader()->setStretchLastSection(true);
    // The view has the focus while the list is open, so its keys are caught here before Qt's table
    // uses them.
    view_->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });
    setSizeTwips(widthTwips_, heightTwips_);
}

void TDBDropDown::setRecordset(const db::Recordset& rs)
{
    model_->setRecordset(rs);
}

void TDBDropDown::setSizeTwips(int width, int height)
{
    widthTwips_ = width;
    heightTwips_ = height;
    resize(vb::TwipsToPixels(width), vb::TwipsToPixels(height));
    for (int c = 0; c < model_->columns().size(); ++c)
        view_->setColumnWidth(c, vb::TwipsToPixels(model_->columns()[c].widthTwips));
}

void TDBDropDown::popup(const QRect& anchor, const QVariant& current, std::function<void(const QVariant&)> chosen)
{
    chosen_ = std::move(chosen);
    // Widths are read again at each opening, as setRecordset itself sets none.
    for (int c = 0; c < model_->columns().size(); ++c)
        view_->setColumnWidth(c, vb::TwipsToPixels(model_->columns()[c].widthTwips));
    // With no match the first row is selected; of several matches the first one counts.
    int at = 0;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (db::compareValues(model_->value(r, dataField_), current) == 0) {
            at = r;
            break;
        }
    view_->selectRow(at);
    move(anchor.bottomLeft());
    show();
    view_->setFocus();
}

void TDBDropDown::choose(int row)
{
    // Closed first, since the callback may write the cell and show a message.
    hide();
    if (row >= 0 && row < model_->rowCount() && chosen_)
        chosen_(model_->value(row, dataField_));
}

bool TDBDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Without a current row this passes -1, which closes the list and chooses nothing.
            choose(view_->currentIndex().row());
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vt::grid
