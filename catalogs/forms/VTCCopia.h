#pragma once

// Confirms a paste of the copied set-up (CopiaCxPOrigen) onto the set-up on
// screen (CopiaCxPDestino), or with chkTodas every characteristic of the
// copied machine and product onto the same characteristics of the target
// machine and product, and makes the copy.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vt {

class VTCCopia : public QDialog {
    Q_OBJECT
public:
    explicit VTCCopia(QWidget* parent = nullptr);

    QCheckBox* chkTodas;
    QLabel* lblOri;
    QLabel* lblDes;
    QPushButton* bCopiar;

    void Form_Load();
    // The two lines: the copied set-up and the target, ".*" for every
    // characteristic when chkTodas is checked.
    void Lineas();
    void bCopiar_Click();
};

} // namespace vt
