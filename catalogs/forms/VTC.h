#pragma once

// The configuration window: the catalog as a tree of users, stations,
// machines, products, formats and characteristics. A row of breadcrumb
// boxes holds the element chosen at each level; entering a box switches
// to its level. At each level below the users the left grid lists the
// level's whole catalog and the right grid the relation rows of the
// element chosen above; the user level shows the user table alone.
//
// The caller sets Comando (the preselection: "OPER:" and the user's code,
// "ESTA:" and the station's ... each code padded to its width; empty for
// no preselection and full rights) and the description members, then
// shows the window modally:
//
//   VTC w;
//   w.Comando = ArmaComando(codigos);
//   w.DescEstac = ...;
//   w.exec();

#include "catalogs/NivelesVTC.h"
#include "platform/db/Conexion.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

#include <QDialog>
#include <QHash>
#include <QRectF>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vt {

class ModiCXP;
struct SentenciaRelacion;
class VTCCxP;
class VTCRep;
class VTCUsu;

class VTC : public QDialog {
    Q_OBJECT
public:
    explicit VTC(QWidget* parent = nullptr);
    ~VTC() override;

    // Set by the caller before showing.
    QString Comando;
    QString DescEstac;
    QString DescMaqui;
    QString DescProdu;
    QString DescForma;
    QString DescCarac;

    // The current level's tag ("USU" ... "CXF"); empty before the first.
    QString NivelActual;
    // Whether the user level may be entered: true for an empty Comando,
    // else the logged-on user's right to the security policy.
    bool AdministraUsuarios = false;

    // The breadcrumbs: code and description box of each level.
    QLineEdit* txtOpera;
    QLineEdit* txtOperaD;
    QLineEdit* txtEstac;
    QLineEdit* txtEstacD;
    QLineEdit* txtMaqui;
    QLineEdit* txtMaquiD;
    QLineEdit* txtProdu;
    QLineEdit* txtProduD;
    QLineEdit* txtForma;
    QLineEdit* txtFormaD;
    QLineEdit* txtCarac;
    QLineEdit* txtCaracD;
    QPushButton* cmdOpera;
    QPushButton* cmdCXP;
    // 0 to 3 the caption labels of stations to formats, 4 and 5 the search
    // labels, 6 the add-and-link label.
    std::array<QLabel*, 7> Label1{};
    QLabel* lblD1;
    QLabel* lblD2;
    QLineEdit* txtBuscar1;
    QLineEdit* txtBuscar2;
    QPushButton* cmdRepo1;
    QPushButton* cmdRepo2;
    QPushButton* cmdRepo3;
    QPushButton* cmdOptMaq;
    QPushButton* cmdOptPro;
    QPushButton* cmdOptFrm;
    QPushButton* cmdOptCar;
    QMenu* PopMaq;
    QMenu* PopPro;
    QMenu* PopFrm;
    QMenu* PopCar;
    QAction* PopMaqAllProducts;
    QAction* PopMaqCopyAll;
    QAction* PopMaqRename;
    QAction* PopProAllMachines;
    QAction* PopProRename;
    QAction* PopFrmRename;
    QAction* PopCarModify;
    QAction* PopCarRename;
    grid::TDBGrid* DBGrid1;   // right: the parent's relation rows
    grid::TDBGrid* DBGrid2;   // left: the level's catalog
    grid::DataControl Data1;
    grid::DataControl Data2;

    // The window's own connection to the catalog, opened at load.
    db::Conexion& Conexion() { return con_; }

    // Captions, preselection, sort clauses, connection, design size.
    void Form_Load();
    // Visibility, tab order and tool tips of the current level.
    void Prender(bool dosGrids);
    // The level procedures, run when the focus enters a level's box.
    void OperaGotFocus();
    void EstacGotFocus();
    void MaquiGotFocus();
    void ProduGotFocus();
    void FormaGotFocus();
    void CaracGotFocus();
    // Lays the right / left grid out for NivelActual with column `col` current.
    void FormatoGrid1(int col);
    void FormatoGrid2(int col);
    // A click on a heading: sort by that column, a second click reverses.
    void DBGrid1_HeadClick(int col);
    void DBGrid2_HeadClick(int col);
    void DBGrid1_RowColChange();
    void DBGrid2_RowColChange();
    void DBGrid2_FilterChange();
    // The left grid's row editing: a new row's defaults, the code cell of a
    // stored row refused, the code check and completions before a store,
    // the deletion rules, the data errors.
    void DBGrid2_OnAddNew();
    void DBGrid2_BeforeColEdit(int col, bool& cancel);
    void DBGrid2_BeforeUpdate(bool& cancel);
    void DBGrid2_BeforeDelete(bool& cancel);
    void DBGrid2_Error(qint64 dataError, int& response);
    void txtBuscar1_Change();
    void txtBuscar2_Change();
    // The listing of button 1 to 3 at the current level (VTCRep).
    void cmdRepo_Click(int boton);
    QString ListadoBoton(int boton) const;
    void cmdCXP_Click();
    // The user accounts window for the user of txtOpera, when the user grid
    // holds no edit in progress.
    void cmdOpera_Click();
    // After an account is written: the user grid reads the users again
    // (its layout kept) and stands on user `clave`.
    void ReleeUsuarios(const QString& clave);
    VTCUsu* Cuentas() const { return usu_; }
    void Form_Resize();

    // The add-and-link actions of the left grid (F4, a double click below
    // the users, a click on Label1(6)): the empty new-row line links
    // nothing; otherwise Conectar.
    void Enlazar();
    // Stores the left grid's row being typed, then relates its code with
    // the parent box's element at the current level; the right grid is
    // read again and stands on it.
    void Conectar();
    // The Delete key in the right grid: its current relation row goes.
    void Desconectar();
    // The "Op" menus: relate the machine with every product, the product
    // with every machine, copy everything of another machine onto this
    // one, the bulk change of set-ups.
    void PopMaqAllProducts_Click();
    void PopProAllMachines_Click();
    void PopMaqCopyAll_Click();
    void PopCarModify_Click();
    // Shows the bulk change window (tests answer it; by default modally).
    std::function<void(ModiCXP&)> AbreModiCXP;

    // Shows the set-up window cmdCXP prepared (tests answer it; by default
    // it is shown modally).
    std::function<void(VTCCxP&)> AbreCxP;

    // The listing window the buttons open (made at the first listing).
    VTCRep* Listados() const { return rep_; }
    // The level of NivelActual (the users before the first level).
    NivelVTC Nivel() const;
    // The code box / description box of a level.
    QLineEdit* CajaCodigo(NivelVTC n) const { return codigo_[size_t(int(n))]; }
    QLineEdit* CajaDesc(NivelVTC n) const { return desc_[size_t(int(n))]; }
    // The stops Tab walks at the current level.
    QList<QWidget*> ParadasTab() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void EntraNivel(NivelVTC n);
    void Coloca(QWidget* w, int left, int top, int width, int height);
    void Busca(GridVTC g, const QString& texto);
    void VaAlCodigo(grid::TDBGrid* grid, grid::DataControl& data, const QString& campo, const QString& codigo);
    bool AbreDatos(grid::DataControl& data, grid::TDBGrid* grid, const ConsultaVTC& q, const QString& donde);
    QString Valor(grid::TDBGrid* grid, const QString& campo) const;
    void CeldasFiltroVacias();
    // The left grid's column of a field (-1 when its query has none).
    int ColumnaIzquierda(const QString& campo) const;
    QWidget* Parada(QWidget* w) const;

    std::array<QLineEdit*, NumNivelesVTC> codigo_{};
    std::array<QLineEdit*, NumNivelesVTC> desc_{};
    std::array<QWidget*, NumNivelesVTC> caption_{};
    OrdenesVTC ordenes_;
    db::Conexion con_;
    QString recordado_;
    bool cargada_ = false;
    bool filtrando_ = false;
    bool llenando_ = false;
    QHash<QWidget*, QRectF> diseno_;
    VTCRep* rep_ = nullptr;
    VTCUsu* usu_ = nullptr;
    bool sinEditar_ = false;
    // The left grid bound to its data control's rows again (queried anew
    // when `consulta`), keeping the columns the window laid out.
    void ReenlazaIzquierda(bool consulta);
    void Reenlaza(grid::TDBGrid* grid, grid::DataControl& data, bool consulta);
    // The right grid queried anew, its layout kept, on the row of `hijo`.
    void RequeryDerecha(const QString& hijo);
    // A question with Yes and No, No the default.
    static bool Pregunta(const QString& texto);
    // Runs a bulk relation's or the machine copy's statements under the
    // hourglass and says "Done"; a failing one is shown with its text.
    void EjecutaRelacion(const char* procedimiento, const QList<SentenciaRelacion>& sentencias);
    // A store of the left grid refused by the database since it was cleared.
    bool errorAlGrabar_ = false;
};

} // namespace vt
