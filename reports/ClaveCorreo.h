#pragma once

#include <QString>

#include <optional>

// The SMTP password of VTMail.xml is never written in clear: it is sealed
// with AES-256-GCM under a key of the installation, kept in the key file of
// the configuration folder, readable and writable by the installation's
// owner only. Every copy of the settings file (the shared one and those in
// the users' folders) opens with the same key. The protected value is the
// mark followed by the base64 of the sealed bytes; a value without the mark
// (a file written before, or by hand) is the password itself.
namespace vt {

// The mark in front of a protected password.
extern const QString MarcaClaveCorreo;
// The key file's name in the configuration folder.
extern const QString ArchivoClaveCorreo;

// Writes a new random key into the folder's key file, which only its owner
// may read; the reason when it cannot (empty when written).
QString EscribeClaveCorreo(const QString& rutaConf);

// The password in its protected form; the empty text stays empty. A folder
// without a key file gets one first. Nothing, with the reason, when the key
// cannot be read or made.
std::optional<QString> ProtegeClaveCorreo(const QString& rutaConf, const QString& clara, QString* error = nullptr);

// The password from its stored form. Nothing, with the reason, when a
// protected value cannot be opened (no key, another installation's key, a
// damaged value).
std::optional<QString> DesprotegeClaveCorreo(const QString& rutaConf, const QString& guardada, QString* error = nullptr);

} // namespace vt
