#pragma once

// The search of a text anywhere in the open sheet: up to 300 hits (row and
// column), stepped through with "<<", "<", ">" and ">>". Modeless; keeps
// its text between showings and its hits until the next search.

#include "sheet/HerramientasHoja.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

namespace grid {
class DataControl;
class TDBGrid;
}

class DialBuscAll : public QDialog {
    Q_OBJECT
public:
    DialBuscAll(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent = nullptr);

    QLineEdit* Text1;
    QPushButton* bGo;
    std::array<QPushButton*, 4> bFind{};   // "<<", "<", ">", ">>"
    QLabel* lblCount;
    // Whether the grid shows the audit columns (the main window's MAuditoria).
    std::function<bool()> Auditoria;

    static int CuentaBarras(const QString& texto) { return vt::CuentaBarras(texto); }
    void BotonesON(bool estado);
    void Form_Load();
    void bGo_Click();
    void bFind_Click(int index);

    const QList<Acierto>& aciertos() const { return aciertos_; }
    int actual() const { return actual_; }

private:
    grid::TDBGrid* tabla_;
    grid::DataControl* datos_;
    QList<Acierto> aciertos_;
    int actual_ = 0;   // 1-based; 0 before a search
};

} // namespace vt
