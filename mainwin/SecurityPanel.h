#pragma once

#include "core/security/Seguridad.h"
#include "platform/db/Conexion.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

// The window that shows and edits the security policy; it writes only with
// write access (right 11), otherwise every control is disabled.
class SecurityPanel : public QDialog {
    Q_OBJECT
public:
    explicit SecurityPanel(QWidget* parent = nullptr);

    bool RW = false;
    db::Conexion Conexion;  // closed: the configuration connection
    QString TipoBD;   // empty: Globales().TipoBD

    QGroupBox* FrameA;
    QGroupBox* FrameI;
    QGroupBox* FrameR;
    QFrame* FrameLockA;
    QFrame* FrameLockI;
    QFrame* FrameLockR;
    QLineEdit* txtA[7];         // 1..6
    QLabel* lblIzq[7];          // the text before each box
    QLabel* lblDer[7];          // the text after it
    QCheckBox* chkA[7];         // 1..6
    QCheckBox* chkI[5];         // 1..4
    QCheckBox* chkR[5];         // 1..4
    QPushButton* bAceptar;
    QPushButton* bCancelar;

    // The item each box stands for, in box order 1..6.
    static QString ItemDeCaja(int index);

    void Form_Load();
    void txtA_GotFocus(int index);
    void txtA_LostFocus(int index);
    void chkR1_Click();
    void chkR2_Click();
    void chkR3_Click();
    void chkA6_Click();
    void bAceptar_Click();
    void bCancelar_Click();

    // The first box (1..6) whose text is empty or out of its item's
    // range; 0 when all are within.
    int CajaFueraDeRango() const;

    // The policy as the controls hold it.
    PoliticaSeguridadT PoliticaDeControles() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool cargado_ = false;
};

} // namespace vt
