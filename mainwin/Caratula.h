#pragma once
// The cover window: shown while the start-up reads the installation, then
// closed by its timer, a key or a click, when the main window opens.
#include "core/config/Arranque.h"
#include "core/security/Login.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QTimer;

namespace vt {

class VLTRMain;

class Caratula : public QDialog {
    Q_OBJECT
public:
    explicit Caratula(QWidget* parent = nullptr);

    // How the questions are answered: the shared dialogs by default; tests
    // put their own answers here.
    std::function<QString(const QString& titulo, const QString& lista, double altura)> MenuBD;
    std::function<QString(const QString& prompt, const QString& titulo)> ClaveConfig;
    std::function<PideContra(const db::Conexion&)> Contrasena;
    // Called with the main window once it is shown.
    std::function<void(VLTRMain*)> AlAbrirPrincipal;

    QLabel* Image1;
    QTimer* Timer1;

    // Runs the start-up on the program's arguments. False when the program
    // must end; `estado` is then its exit status.
    bool Form_Load(const QStringList& argumentos, int* estado);
    void Timer1_Timer();
    VLTRMain* principal() const { return principal_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CargaImagen();
    int Configuracion();
    // The report of the command line's keyword, run unattended; the
    // program's exit status.
    int ReporteAutomatico(PalabraClave palabra, const QString& linea);
    void AbrePrincipal();

    VLTRMain* principal_ = nullptr;
};

} // namespace vt
