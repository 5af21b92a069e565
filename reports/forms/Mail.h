#pragma once

#include "reports/Correo.h"

#include <QDialog>
#include <QRectF>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vt {

// Where the window's controls stand for a window of W x H twips (its outer
// size, never below 6570 x 4875).
struct DisenoMail {
    std::array<QRectF, 5> Label1;
    QRectF cboPara, cboCC, txtAsunto, txtAdjunto, txtMensaje, cboMetodo, cmdEnviar, lblSMTP;
};
DisenoMail CalculaDisenoMail(double W, double H);

// "Enviar Correo": one mail composed from a template of VTMail.xml and
// sent through SMTP. Interactive, the user edits and sends; with Modo
// "AUTO" it sends what the template gives and closes (the unattended
// callers use EnviaCorreoAuto without the window). The send runs from the
// event loop: the window stays responsive and judges it by the server's
// acceptance.
class Mail : public QDialog {
    Q_OBJECT
public:
    explicit Mail(QWidget* parent = nullptr);

    // Set by the caller before each showing; they keep their values.
    QString Modo;
    QString Para;
    QString Copia;
    QString Content;
    QString Adjuntar;
    QString Param1, Param2, Param3;

    QComboBox* cboPara;
    QComboBox* cboCC;
    QLineEdit* txtAsunto;
    QLineEdit* txtAdjunto;
    QPlainTextEdit* txtMensaje;
    QComboBox* cboMetodo;
    QPushButton* cmdEnviar;
    QLabel* lblSMTP;
    QLineEdit* txtSMTP;      // hidden: the server's last reply
    std::array<QLabel*, 5> Label1;

    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void cmdEnviar_Click();
    void lblSMTP_DblClick();
    // True while a send waits for the server.
    bool Enviando() const { return enviando_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void SendSMTPMail(const QString& asunto, const QString& adjunto, const QString& para, const QString& copia,
                      const QString& cuerpo);
    void Enviado(const QString& asunto, const mail::SmtpResult& r);

    QString ruta_;           // the settings file found at load
    bool enviando_ = false;
    mail::SmtpSession* sesion_ = nullptr;
};

} // namespace vt
