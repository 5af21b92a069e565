#pragma once

#include "core/security/Login.h"
#include "platform/db/Conexion.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

// The password dialog of a log-on. The typed password is checked only on
// Accept, where every failure counts; a forced change opens the boxes of
// the new password and cannot be refused.
class Contra : public QDialog {
    Q_OBJECT
public:
    explicit Contra(QWidget* parent = nullptr);

    // In: the user key, the stored slots, the password's date and the
    // configuration connection. Out: Cancelar.
    QString ClaveUsu;
    QString Hash;
    double Begin = 0;
    bool Cancelar = false;
    db::Conexion Conexion;

    QLineEdit* txtContra;
    QLabel* Label1[3];
    QCheckBox* chkCambiar;
    QLineEdit* txtNew;
    QLineEdit* txtRepeat;
    QPushButton* bAceptar;
    QPushButton* bCancelar;

    bool CambioObligado() const { return forzado_; }
    const SesionContra& Sesion() const { return s_; }

    void Form_Load();
    void txtContra_Change();
    void chkCambiar_Click();
    void bAceptar_Click();
    void bCancelar_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void muestraNuevas();

    SesionContra s_;
    bool forzado_ = false;
    bool cargado_ = false;
};

// The password step of EligeUsuario through this dialog, placed over
// `parent` (the main window).
PideContra PideContraDialogo(QWidget* parent, const db::Conexion& conexion);

// Puts the timed message box in place of the dialog layer's box for the
// core's messages.
void InstalaMensaBox();

} // namespace vt
