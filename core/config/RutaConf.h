#pragma once

#include "core/Errores.h"

#include <QString>
#include <QStringList>

#include <functional>

// The configuration folder RutaConf and the users' private copies of its
// files in RutaConf + <user code> + "/".
namespace vt {

// The file to read: the logged-on user's copy when it exists, else the
// shared file (which need not exist).
QString RutaConfLee(const QString& nombre);

// The file to write for the user's own save: the shared file with nobody
// logged on; otherwise the user's copy, creating the user folder. A user's
// first save of "COLORESV.OMX" or "VLTRHEAD.RTF" starts from a copy of the
// shared file. Empty when the user code cannot be a folder name.
QString RutaConfGuarda(const QString& nombre);

// Creates the folder (and any missing parents) unless a directory of that
// name exists, then lets pending events run. A failure shows the system's
// message with the folder; the result tells whether the folder exists.
bool CreaDir(const QString& carpeta);

// The folder trimmed of blanks, with "/" appended unless it ends in ":" or a
// separator; "\" becomes "/".
QString RutaConDiagonal(const QString& carpeta);

// The part after the last "/" or "\" (all of it when there is none).
QString NombreArchivo(const QString& ruta);

// The part up to and including the last "/" or "\" (empty when there is none).
QString CarpetaArchivo(const QString& ruta);

// A writer of one configuration file at the path it is given; number 0 in
// the result means written.
using ConfigWriter = std::function<ErrorInfo(const QString& path)>;

// Writes configuration file `nombre` with the save scope the user chose
// (DialConf's Opcion): 0 and 1 the user's own file; 2 the user's file, then
// copied over the shared one; 3 the shared file, then copied into every
// subfolder of RutaConf. Failures show `where` (the writer's "Module. Proc.")
// with the error, exclamation icon; a scope-3 copy that fails does not stop
// the others, and the folders that failed are listed in one message.
bool GuardaConfiguracion(const QString& nombre, int opcion, const ConfigWriter& writer, const QString& where);

// The same for a Windows-1252 text file of lines (CR LF).
bool GuardaLineasConfiguracion(const QString& nombre, int opcion, const QStringList& lines, const QString& where);

} // namespace vt
