#pragma once

// VLTRPASS.OMX, the installation's database password: one line holding the
// password in the suite's scrambled form between two framing quotes. Every
// program of the suite reads it the same way; the installation tools write
// it, readable by its owner only.

#include <QString>

#include <functional>

namespace vt {

// Called for a stored character outside 33 to 126; the reading goes on.
using CaracterNoAdmitido = std::function<void(QChar)>;

// True when every character of the password is one the file can hold
// (codes 33 to 126: no blanks, no accents).
bool ClaveAdmitida(const QString& clave);

// The scrambled form (characters 33 to 126, same length), without frame.
QString CifraClave(const QString& clave);
// Back again; a character outside 33 to 126 is reported and skipped.
QString DescifraClave(const QString& cifrada, const CaracterNoAdmitido& noAdmitido = {});

// The password of the file: its first line without its first and last
// characters, unscrambled. Empty when the file does not exist.
QString LeeVltrPass(const QString& path, const CaracterNoAdmitido& noAdmitido = {});

// Writes the file (Windows-1252, CR LF) with mode 0600, replacing any old
// one in one step. False with the reason in `error` when the password holds
// a character the file cannot hold or the file cannot be written.
bool EscribeVltrPass(const QString& path, const QString& clave, QString* error = nullptr);

} // namespace vt
