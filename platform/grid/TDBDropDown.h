#pragma once

// A drop-down list of a grid column: a small grid over its own recordset
// (the rows of a value list) that opens under the cell being edited and
// gives back the chosen row's value of its data field.

#include "platform/db/Recordset.h"
#include "platform/grid/GridModel.h"

#include <QFrame>

#include <functional>

class QTableView;

namespace vt::grid {

class TDBDropDown : public QFrame {
    Q_OBJECT
public:
    explicit TDBDropDown(QWidget* parent = nullptr);

    void setRecordset(const db::Recordset& rs);
    GridModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    // The field whose value a choice gives (its first field unless set).
    void setDataField(int field) { dataField_ = field; }
    // Width and height in twips, as the form sets them.
    void setSizeTwips(int width, int height);
    int widthTwips() const { return widthTwips_; }
    int heightTwips() const { return heightTwips_; }

    // Opens below `anchor` (global coordinates), the row holding `current`
    // selected; `chosen` gets the value of the row the operator picks.
    void popup(const QRect& anchor, const QVariant& current, std::function<void(const QVariant&)> chosen);
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridModel* model_;
    QTableView* view_;
    int dataField_ = 0;
    int widthTwips_ = 4935;
    int heightTwips_ = 3240;
    std::function<void(const QVariant&)> chosen_;
};

} // namespace vt::grid
