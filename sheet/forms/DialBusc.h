#pragma once

// The search within one column of the capture grid: a condition of the
// grid's recordset, and the first, previous or next row that meets it.
// Modeless; keeps its condition between showings.

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace vt {

namespace grid {
class DataControl;
class TDBGrid;
}

class DialBusc : public QDialog {
    Q_OBJECT
public:
    DialBusc(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent = nullptr);

    QLineEdit* Text1;
    std::array<QPushButton*, 3> bFind{};   // first, previous, next

    void Form_Load();
    // Prefills an empty condition for the grid's current column.
    void Form_Activate();
    void bFind_Click(int index);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    grid::TDBGrid* tabla_;
    grid::DataControl* datos_;
};

} // namespace vt
