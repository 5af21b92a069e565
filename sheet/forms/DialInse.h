#pragma once

// Inserts empty rows right after the grid's current row. Modal.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

namespace grid {
class DataControl;
class TDBGrid;
}

class DialInse : public QDialog {
    Q_OBJECT
public:
    DialInse(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text1;
    QCheckBox* chkRenum;
    QPushButton* Command2;
    // Set when rows were inserted and the box asked for renumbering.
    bool Renumerar = false;
    // Binds the grid to the sheet's rows again (the main window's refresh).
    std::function<void()> Refresca;

    void Form_Load();
    void Command2_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    grid::TDBGrid* tabla_;
    grid::DataControl* datos_;
};

} // namespace vt
