#pragma once

// Deletes the rows of a range of row numbers that meet an optional filter,
// after a confirmation, with the copy and the log line the policy asks
// for. Modal; the filter of the last deletion is offered again.

#include <QDialog>
#include <QString>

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

class DialBorr : public QDialog {
    Q_OBJECT
public:
    DialBorr(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1, *Text2, *Filt;
    QCheckBox* chkRenum;
    QPushButton* cmdAceptar;
    // The filter of the last deletion, in the sheet's column names; it
    // survives between uses.
    static QString Filtro;
    bool Renumerar = false;
    std::function<void()> Refresca;

    void Form_Load();
    void Filt_Change();
    void cmdAceptar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    grid::TDBGrid* tabla_;
    grid::DataControl* datos_;
};

} // namespace vt
