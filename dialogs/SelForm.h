#pragma once

// The multi-selection picker over one catalog table (formats, machines
// with their stations, products or characteristics), with a filter bar;
// the keys chosen replace the program's multi-selection of that kind.

#include "platform/db/Recordset.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vt::grid {
class TDBGrid;
}

namespace vt {

struct SeleccionMultiple;

class SelForm : public QDialog {
    Q_OBJECT
public:
    explicit SelForm(QWidget* parent = nullptr);

    // "FORMA", "MAQUI", "PRODU" or "CARAC".
    QString Tipo;
    // "ALL" or "AUTO": select every row and accept at once.
    QString Modo;

    grid::TDBGrid* Table1;   // filter bar on, several rows selectable
    db::Recordset Data1;
    QLabel* Label1;
    QLabel* BMCount;
    QPushButton* BTodo;
    QPushButton* cmdAceptar;

    void Form_Activate();
    void BTodo_Click();
    void cmdAceptar_Click();
    void Table1_FilterChange();
    void Table1_SelChange();

    // The query of the picker's kind for language number `idioma`.
    static QString Consulta(const QString& tipo, int idioma);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A selected row: its bookmark (keys repeat, a machine in two stations)
    // and its key.
    struct Elegida {
        QVariant marca;
        QString clave;
    };
    SeleccionMultiple* seleccion();
    void muestraCuenta();
    // The bookmark and key of grid row `r` under the current filter.
    Elegida fila(int r);
    // Selects the grid rows of the rows picked, after the rows changed.
    void marcaElegidas();
    void quitaFiltros();

    QList<Elegida> orden_;    // selected rows, in the order they were picked
    bool llenando_ = false;
};

// The scope buttons of the report and summary windows. EligeAmbito shows the
// picker of `tipo` ("FORMA", "MAQUI" or "PRODU") over the program's
// selection of that kind, an empty selection starting as the current key;
// `modo` is the picker's (AUTO selects every row and accepts).
// RotulosAmbito captions the three buttons with their kind and count of keys.
void EligeAmbito(QWidget* parent, const QString& tipo, const QString& modo = QString());
void RotulosAmbito(QPushButton* formato, QPushButton* maquina, QPushButton* proceso);
// One scope button's caption: text `item` of section 26, " (", the count of
// keys of `sel` and ")".
QString RotuloAmbito(int item, const SeleccionMultiple& sel);

} // namespace vt
