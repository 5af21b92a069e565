#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QTableWidget;

// The class table of a histogram: class number, centre, count, percent,
// cumulative count and cumulative percent. Modal and read-only.
namespace vt {

class FrecTabla : public QDialog {
    Q_OBJECT
public:
    explicit FrecTabla(QWidget* parent = nullptr);

    QString Titulo;
    QString Cabeza;          // six headers of 10 characters each
    double Min = 0, Max = 0; // centres of the first and the last class
    QString FDec;            // number format of the centres
    std::vector<double> Frecuencias;

    // Fills the grid from the members; exec() calls it.
    void Form_Load();
    int exec() override;

    QTableWidget* FlexGrid1;
};

} // namespace vt
