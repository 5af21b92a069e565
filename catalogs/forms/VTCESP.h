#pragma once

// The limit history of one characteristic on one machine and product: the
// ESP rows, each dated by the moment from which its specification sets and
// control limits hold, oldest first, in one grid where rows are edited in
// place, added on the new-row line (which starts with the keys and the
// default limits) and deleted with the Delete key after a question.
//
//   VTCESP w;
//   w.Maquina = ...; w.Proceso = ...; w.Caracteristica = ...;
//   w.exec();

#include "catalogs/forms/VentanaCatalogo.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

namespace vt {

class VTCESP : public VentanaCatalogo {
    Q_OBJECT
public:
    explicit VTCESP(QWidget* parent = nullptr);
    ~VTCESP() override;

    QString Maquina;
    QString Proceso;
    QString Caracteristica;

    grid::TDBGrid* DBGrid1;
    grid::DataControl Data1;
    // The rows' order, the same whatever heading is clicked.
    QString Orden;

    void Form_Load() override;
    // The grid bound and laid out with column 0 current.
    void Form_Activate() override;
    // Binds the grid to the rows of the three keys and lays out its columns;
    // column `col` becomes the current one.
    void FormatoGrid(int col);
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void AntesDeEscribir(int col, bool& cancel);
    void FilaNueva();
    void Borra();
    // The columns' widths, captions and lengths by their fields.
    void ColumnasGrid();
};

} // namespace vt
