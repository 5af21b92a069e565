#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The row range of a recalculation: from and to row N, and whether every
// computed column is recalculated or only the grid's current one. Closing
// it any way but its button leaves both rows 0 (cancelled).
namespace vt {

class DialRCal : public QDialog {
    Q_OBJECT
public:
    // `n`: N of the grid's current row, empty when it stands on none;
    // `columnaActual`: the characteristic of the grid's current column.
    DialRCal(const QString& n, int columnaActual, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QCheckBox* chkAllCols;
    QPushButton* Command2;

    void Form_Load();
    // Sets Seleccion().RenglonIni (at least 1) and RenglonFin from the
    // boxes and ColumnasSel ("1-" and the last characteristic, or the
    // current one), then unloads.
    void Command2_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString n_;
    int columnaActual_;
};

} // namespace vt
