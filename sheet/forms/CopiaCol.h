#pragma once

// The copy of the grid's current characteristic column, over a range of
// row numbers, into a column of another sheet (or of the same one). Modal;
// closes only after a copy.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

namespace grid {
class TDBGrid;
}

class CopiaCol : public QDialog {
    Q_OBJECT
public:
    explicit CopiaCol(grid::TDBGrid* tabla, QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit *RenIni, *RenFin, *Formato, *Maquina, *Producto, *Caracteristica;
    QGroupBox* Frame1;
    QPushButton* Aceptar;

    // The fresh initial values of each showing.
    void Form_Load();
    void Aceptar_Click();

private:
    grid::TDBGrid* tabla_;
    int colActual_ = 0;
};

} // namespace vt
