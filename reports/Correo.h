#pragma once

#include "platform/mail/CorreoAuto.h"
#include "platform/mail/Message.h"
#include "platform/mail/Outbox.h"
#include "platform/mail/Smtp.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Sending mail: what the mail window computes (its load, its placeholders,
// its send), apart from the window, so that the unattended mails of the
// log-on and of the capture run the same steps without showing it. SMTP is
// the only transport here: the other methods of the settings file drive
// desktop mail programs this system does not run with.
namespace vt {

using mail::CorreoAuto;

// The texts of the mail window's messages (section 66).
namespace textos_correo {
constexpr int Enviado = 7;        // sent, the information box
constexpr int SinPara = 8;        // no To address
constexpr int SinMetodo = 9;      // no transport chosen
constexpr int NoEnviado = 10;     // "could not be sent", before the subject
constexpr int SaltoLinea = 11;    // a line break in an address or the subject
constexpr int SinTls = 12;        // a log-in due and the server offers no TLS
constexpr int EnBandeja = 13;     // the mail waits in the outbox
constexpr int SinRemitente = 14;  // no sender in the settings
constexpr int SinClave = 15;      // the protected password cannot be opened
constexpr int AyudaSmtp = 16;     // tool tip of the progress label
constexpr int SinAdjunto = 17;    // the attachment cannot be read
constexpr int SinServidor = 18;   // no SMTP host in the settings
constexpr int Rechazados = 19;    // recipients the server refused
} // namespace textos_correo

constexpr int SeccionCorreo = 66;

// The settings file's name in the configuration folder.
extern const QString ArchivoVTMail;
// The outbox folder's name in the configuration folder.
extern const QString CarpetaBuzon;

// What the mail window shows after its load.
struct CorreoCargado {
    QString Ruta;                 // the settings file read (RutaConfLee)
    bool Existe = false;          // false: the file was not found, nothing else is set
    QString Asunto = QStringLiteral("Veltrano");
    QString Mensaje;              // the template's body, placeholders filled
    QString Metodo;               // the transport chosen: "SMTP" or empty
};

// Load steps 4 to 6 for the members the caller set.
CorreoCargado CargaCorreo(const CorreoAuto& m);

// The placeholders of template `content`, each replaced at its first
// occurrence, in the body only: "%Attach" by the attachment's file name
// (<Content1>), "%User" by Param1 (<Content2>), "%Machine", "%Process" and
// "%Data" by Param1 to Param3 (<Content3>).
QString LlenaPlantilla(const CorreoAuto& m, const QString& cuerpo);

// The addresses of a To or CC text: split at ";", blanks around each piece
// dropped, empty pieces adding none.
QStringList Destinatarios(const QString& texto);

// The SMTP server of the settings, port 465 meaning TLS from the start.
// Nothing, with the reason already worded for the user, when it cannot
// serve (no file, no host, a password that will not open).
std::optional<mail::SmtpServer> ServidorCorreo(const QString& rutaVTMail, QString* porque);

// The send of the mail window (its steps 1 to 4) made into a message: the
// subject is the date and time in the general format, a blank and the
// subject box. What stops it is worded for the user in `error` (the
// message) or `errorServidor` (the server); method
// lines of the file that are not SMTP are listed in `avisos` (the path, the
// line and "El método no es SMTP"), and the send goes on.
struct EnvioCorreo {
    QString error;                // the message cannot be made: nothing goes
    QString errorServidor;        // the server cannot be reached as set: an unattended mail waits
    QStringList avisos;
    mail::Composed mensaje;
    mail::SmtpServer servidor;
    QString asunto;               // the subject as sent
    bool ok() const { return error.isEmpty() && errorServidor.isEmpty(); }
};
EnvioCorreo PreparaEnvio(const QString& rutaVTMail, const QString& asunto, const QString& adjunto, const QString& para,
                         const QString& copia, const QString& cuerpo, const QDateTime& ahora);

// The failure of a send, worded: the method, a line feed, text 10, a blank
// and the subject, a line feed and the server's reply (or what failed).
QString TextoFalloEnvio(const QString& asunto, const mail::SmtpResult& r);

// The program's outbox, in the configuration folder's "Correo" folder, its
// server read from the settings at each flush; a flush that leaves mails
// waiting says so in the timed message box (standard error where no window
// can show).
mail::Outbox& BuzonCorreo();

// The unattended mail window ("AUTO"): loaded, filled, composed, put in the
// outbox and sent from the event loop; it returns at once and nothing waits
// for a user. What stops it goes to the timed message box.
void EnviaCorreoAuto(const CorreoAuto& m);
// Its first half: the mail composed and put in the outbox, not yet sent;
// the mail's id in the outbox, or empty when it was not put there.
QString EncolaCorreoAuto(const CorreoAuto& m);

// Sends what waits in the outbox (at start-up).
void VaciaBuzonCorreo();

// Before the program ends: runs the event loop until the outbox is idle or
// `ms` passed. Mails still unsent stay in the outbox for the next start.
bool EsperaBuzonCorreo(int ms);

} // namespace vt
