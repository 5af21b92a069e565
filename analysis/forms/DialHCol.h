#pragma once

#include "core/formats/Caracteristicas.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The settings of the histogram-like charts: intervals, sigma multiplier,
// scale, capability kind, fitted distribution, chart language and the
// stratification, with the opener's subgroup size. There is no cancel:
// the dialog closes through its accept button only.
namespace vt {

class DialHCol : public QDialog {
    Q_OBJECT
public:
    explicit DialHCol(QWidget* parent = nullptr);

    QString TipGra;      // "HBIL", "HUNI", "HNOR", "HCON", "HCOL", "HEST", "WBCOL", "WBEST"
    int TamSG = 1;       // in and out
    QString CaracLista;  // "|kind_name?" per column (stratified kinds)

    QGroupBox *Frame1, *Frame2, *Frame3, *fraEsca, *fraDist, *fraStrat;
    QLabel* Label9;
    QLineEdit *STam, *Sigm, *Inte, *EscalaManInf, *EscalaManSup, *txtNivAgr;
    QRadioButton *CapaCp, *CapaPp, *CapaCm, *CapaCpm, *EscalaAut, *EscalaMan, *DistNor, *DistPea;
    QCheckBox *chkCapaInve, *Check1;
    QListWidget* lstIdioma;
    QComboBox* cboCarac;
    QPushButton* bAceptar;

    void Form_Load();
    // Stores the settings and closes; a multiplier out of (0, 6] or a manual
    // bound that is not a number is refused with a message, the box goes
    // back to its stored value and nothing is stored.
    bool bAceptar_Click();
    int exec() override;

protected:
    void reject() override {}

private:
    void capaInversa();
};

// The histogram settings dialog of a collective window of kind `tipGra`
// for characteristic `idx` (the first charted one when the window has no
// current column): its subgroup size goes in and comes back into the
// record. False when there is no characteristic to set.
bool OpcionesColectivas(QWidget* parent, const QString& tipGra, ArregloCaracteristicas& caracteristicas, int idx,
                        const QList<int>& graficadas);

} // namespace vt
