#pragma once

// The value lists window: the names of the lists on the left, the items of
// the chosen list on the right, where items are added, edited and deleted.
// Typing another list's name into an item moves it there; a new name makes
// a new list, which the left grid shows and makes current after a wait. A
// double click on a name hands it to the set-up window's list box.

#include "catalogs/forms/EleccionCxP.h"
#include "catalogs/forms/VentanaCatalogo.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

class QLabel;
class QPushButton;

namespace vt {

class VTCRep;

class VTCCat : public VentanaCatalogo {
    Q_OBJECT
public:
    explicit VTCCat(QWidget* parent = nullptr);
    ~VTCCat() override;

    EleccionCxP Destino;

    grid::TDBGrid* DBGrid1;   // the lists
    grid::TDBGrid* DBGrid2;   // the items of the current list
    grid::DataControl Data1;
    grid::DataControl Data2;
    QLabel* Label1;
    QPushButton* cmdRepo;

    // The list an item has just been moved to or created in; empty: none.
    QString ListaPendiente;
    // The seconds the window waits before it shows a new list (4).
    double EsperaLista = 4;

    void Form_Load() override;
    void FormateaGrid1();
    void FormateaGrid2();
    void DBGrid1_RowColChange();
    void DBGrid2_BeforeColEdit(int col);
    void DBGrid2_BeforeUpdate(bool& cancel);
    void DBGrid2_AfterUpdate();
    void DBGrid1_Error(qint64 dataError, int& response);
    void DBGrid2_Error(qint64 dataError, int& response);
    void DBGrid1_DblClick();
    void cmdRepo_Click();
    // The list of the left grid's current row; none when it is on no row.
    std::optional<QString> ListaActual() const;
    // After the wait: the left grid anew, on the pending list.
    void MuestraListaPendiente();

private:
    int filaLista_ = -2;
    VTCRep* rep_ = nullptr;
};

} // namespace vt
