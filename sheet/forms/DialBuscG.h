#pragma once

// The general search window: the search's inputs, its log, and the grid of
// results (ten header rows, the rows found, fifteen summary rows), from
// which the clipboard copy and the workbook report take their data.

#include "sheet/Busqueda.h"

#include <QAbstractTableModel>
#include <QDialog>


class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace vt {

// The grid's model over the search results: its rows and columns are the
// grid's from row 2 and column 1 on; rows 0 and 1 (key and description)
// are the column headers and column 0 (the labels) the row headers, so
// that they stay in view as the fixed rows and column did.
class BusquedaModelo : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BusquedaModelo(const BusquedaGeneral* busqueda, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The results changed: the whole grid again.
    void renueva();

private:
    const BusquedaGeneral* b_;
};

class DialBuscG : public QDialog {
    Q_OBJECT
public:
    explicit DialBuscG(QWidget* parent = nullptr);
    ~DialBuscG() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lblName;
    QLineEdit* txtBuscar;
    QComboBox* cboCarac;
    QDateTimeEdit* dtpFecI;
    QDateTimeEdit* dtpFecF;
    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QPushButton* cmdBuscar;
    QPushButton* cmdStop;
    QPushButton* cmdClip;
    QPushButton* cmdReport;
    QLineEdit* txtFilter;
    QPlainTextEdit* txtVLTR;
    QTableView* FlexMemGrid;

    void Form_Load();
    void cmdBuscar_Click();
    void cmdStop_Click();
    void cmdClip_Click();
    void cmdReport_Click();
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();
    void txtBuscar_Change();
    void cboCarac_Click();
    void txtFilter_Change();

    const BusquedaGeneral& busqueda() const { return busqueda_; }
    BusquedaModelo* modelo() const { return modelo_; }
    // The characteristic key of the list's text: its first AnchoClaveCar characters.
    QString claveElegida() const;

private:
    void ambito(const QString& tipo);
    void leyendasAmbito();
    BusquedaGeneral busqueda_;
    BusquedaModelo* modelo_;
    QString stopTag_;
    bool cambiandoFiltro_ = false;
};

} // namespace vt
