#pragma once

// The instrument connections window: every connection in one grid, where
// rows are added, edited and deleted; a heading sorts, the filter bar
// filters; a double click hands the connection to the set-up window, which
// then captures from the instrument.

#include "catalogs/forms/EleccionCxP.h"
#include "catalogs/forms/VentanaCatalogo.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

class QPushButton;

namespace vt {

class VTCRep;

class VTCCnx : public VentanaCatalogo {
    Q_OBJECT
public:
    explicit VTCCnx(QWidget* parent = nullptr);
    ~VTCCnx() override;

    EleccionCxP Destino;

    grid::TDBGrid* DBGrid1;
    grid::DataControl Data1;
    QPushButton* cmdRepo;
    // The order clause, kept while the window is loaded.
    QString Orden;

    void Form_Load() override;
    // Every activation: the grid anew with column 0 current, filters empty.
    void Form_Activate() override;
    // Reloads and lays the grid out, then makes column `col` current.
    void FormatoGrid(int col);
    void DBGrid1_HeadClick(int col);
    void DBGrid1_FilterChange();
    void DBGrid1_OnAddNew();
    void DBGrid1_BeforeUpdate(bool& cancel);
    void DBGrid1_Error(qint64 dataError, int& response);
    void DBGrid1_DblClick();
    void cmdRepo_Click();
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The columns laid out over the rows read.
    void ColumnasGrid();
    bool filtrando_ = false;
    VTCRep* rep_ = nullptr;
};

} // namespace vt
