#pragma once

// The log-book window: one characteristic's note of one row, with its
// e-signature, shown when a chart raises an alarm on a point and when the
// capture grid records a defect. Nothing is written before a close request
// succeeds.

#include "core/security/Seguridad.h"
#include "platform/db/Recordset.h"

#include <QColor>
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace vt {

// The colour markers "<RGB(r,g,b)>" of an alarm text: the text without
// them, and where each colour starts (it runs to the next marker or the end).
struct TramoColor {
    qsizetype inicio = 0;
    QColor color;
};
struct AlarmaColoreada {
    QString texto;
    QList<TramoColor> tramos;
};
AlarmaColoreada ColoresAlarma(const QString& alarma);

// The typed user may sign: he exists and is active, the password is his
// (a wrong one counts and may lock, as at the log-on), and he has right 13
// or supervises the current machine and product. Each refusal shows its
// text (exclamation icon) and gives false.
bool ChecaUsuario(const QString& clave, const QString& contra);

// Writes into row N = nReg of `rs` the note of `columna` (when `nota` is not
// blank) and, with `firma`, the signature of `usuario` at this moment in
// the language's form. True when the row was written.
bool GrabaAlarmaOK(db::Recordset& rs, qint32 nReg, const QString& columna, const QString& nota, bool firma,
                   const QString& usuario);

// The main window's log-book box. A typed key: 0 when allowed, else the
// item of section 0 that refuses it: 69 without right 6; 70 with right 6
// but not 5 once the row's stored log book is not empty.
int RechazoTeclaBitacora(const DerechosUsuarioT& derechos, bool guardadoVacio);
// The Delete key: on a row whose stored log book is not empty it needs
// right 5 (else 70).
int RechazoSupresionBitacora(const DerechosUsuarioT& derechos, bool guardadoVacio);

// The box's text written into row N = n of `rs` when the box loses the
// focus: trimmed, null when empty; a signature segment stays only as the
// stored text had it for an unchanged note. True when the row was written.
bool GuardaBitacoraPrincipal(db::Recordset& rs, qint32 n, const QString& texto);

// Gives the SGN formula's signatures the same check of the signer as the
// log book's (installed by the program at start).
void InstalaFirmaFormulas();

class Bitacora : public QDialog {
    Q_OBJECT
public:
    explicit Bitacora(QWidget* parent = nullptr);

    // Set by the caller before showing it modally.
    QString Titulo;
    QString Mensaje;
    QString Alarma;
    db::Recordset BDataProc;
    qint32 nReg = 0;
    qint16 ColAbs = 0;
    bool NeedsLog = false;
    bool NeedsPass = false;
    // Opened by a click on a point: a look-up that asks for nothing, but a
    // note written for an alarm whose signature the plant requires still
    // needs the signer, checked as NeedsPass checks him. A click never
    // lowers what the alarm asks.
    bool FirmaAlEscribir = false;
    bool SoloBitacora = false;

    QPlainTextEdit* txtLog;
    QLineEdit* txtClave;
    QLineEdit* txtContra;
    QPlainTextEdit* Text1;
    QTextEdit* rtbAlarm;
    QLabel* lblClave;
    QLabel* lblNota;
    QLabel* lblAyuda;

    void Form_Load();
    // The close request: true when the window may close (after writing).
    bool Form_QueryUnload();
    void txtContra_KeyPress(int tecla);
    void txtLog_MouseDown(Qt::MouseButton boton);

    // The column the window writes, and the note it had at load.
    QString Columna() const;
    const QString& NotaCargada() const { return notaCargada_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void coloca();
    QString firmante_;
    QString notaCargada_;
    bool cargado_ = false;
};

} // namespace vt
