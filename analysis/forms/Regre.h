#pragma once

#include "analysis/Regresion.h"
#include "charts/forms/ChartWindow.h"

#include <QDateTime>
#include <QDialog>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vt {

constexpr int CodigoRegre = 28;

// A column a regression can take is EsNumerica (core/formats/Caracteristicas);
// EsNumerica, and when not, "`eje`column: " and the "not numeric" text
// printed on `t` in place of the chart.
bool EjeNumerico(draw::Target& t, const QString& eje, const RegCaracteristica& r);

// The regression settings: X column, lag, order and chart language. The
// opener sets the members before showing it and reads them back after.
class DialRegr : public QDialog {
    Q_OBJECT
public:
    explicit DialRegr(QWidget* parent = nullptr);

    QString TipGra;      // "RCOL" leaves the X column alone
    QString CaracLista;  // "|" kind "_" name "?" per characteristic
    QString CaracX;      // the X column's name, in and out
    int Retraso = 0;     // in and out
    int Orden = 1;       // in and out

    QLabel* Label2;
    QComboBox* cboCarac;
    QLabel* Label1;
    QLineEdit* txtLagX;
    QLabel* Label3;
    QComboBox* cboOrder;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BConfOk;

    // Fills the controls from the members; exec() calls it.
    void Form_Load();
    void BConfOk_Click();
    int exec() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// A straight line or parabola of the window's column Y on another column
// X of the same rows, X optionally some rows earlier. Each window keeps its
// own X, lag and order: taken from the settings when it opens, changed by
// its own dialog.
class Regre : public ChartWindow {
    Q_OBJECT
public:
    explicit Regre(QWidget* parent = nullptr);

    int ColX = 1;
    int RetrasoX = 0;
    int OrdenRegre = 1;

    // The pairs and the fit of the last reading.
    const ParesRegresion& Pares() const { return pares_; }
    const AjusteRegresion& Ajuste() const { return ajuste_; }

    void RegreProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { RegreProc(leer); }
    bool Opciones() override;

private:
    bool lee(const RegCaracteristica& x, const RegCaracteristica& y);
    void dibuja(const RegCaracteristica& x, const RegCaracteristica& y);

    bool hayPares_ = false;
    CeldasRegresion celdasX_, celdasY_;  // of the last reading; the pairs may read them in place
    ParesRegresion pares_;
    AjusteRegresion ajuste_;
    QPair<double, double> fechas_{0, 0};  // of the first and last row read
};

// Kind 28 opens a regression window.
void RegistraRegre();

} // namespace vt
