#pragma once

// The bulk change of set-ups: the sample size and the specification sets A,
// B and C, each box written only where its check box is ticked, over every
// set-up of the machines, products and characteristics chosen with the
// scope buttons (the program's selections, which outlive the window).

#include "catalogs/ModificacionCxP.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

class SelForm;

class ModiCXP : public QDialog {
    Q_OBJECT
public:
    explicit ModiCXP(QWidget* parent = nullptr);

    // Check1 to Check10 and their boxes, in the order of CamposModiCxP.
    std::array<QCheckBox*, NumCamposModiCxP> Check{};
    std::array<QLineEdit*, NumCamposModiCxP> Caja{};
    QGroupBox* Frame1;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QPushButton* bCarac;
    QPushButton* bModificar;
    QLabel* Label3;

    void Form_Load();
    void bMaquina_Click();
    void bProceso_Click();
    void bCarac_Click();
    void bModificar_Click();
    // The bulk change over the program's selections (ConConfig).
    void ModiCxPProc();
    // The scope buttons' captions with the counts of their selections.
    void Rotulos();

    // Shows the picker a scope button prepared (tests answer it; by default
    // it is shown modally).
    std::function<void(SelForm&)> AbreSelForm;

private:
    void Elige(const QString& tipo);
};

} // namespace vt
