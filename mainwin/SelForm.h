#pragma once

// The multi-selection picker over one catalog table (formats, machines
// with their stations, products or characteristics), with a filter bar;
// the keys chosen replace the program's multi-selection of that kind.

#include "platform/db/Recordset.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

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

    QTableWidget* Table1;
    QList<QLineEdit*> filtros;   // the filter bar, one cell per column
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
    SeleccionMultiple* seleccion();
    void muestraCuenta();
    void SeleccionaFila(int r);

    QList<int> orden_;        // selected rows, in the order they were picked
    QList<int> tipos_;        // the field type of each column
    bool llenando_ = false;
};

} // namespace vt
