#pragma once

// Opening a document or an address with the application the desktop
// associates with it, as every report, viewer and document link does.

#include <QString>

#include <functional>

namespace vt {

// What hands a document to the desktop: the path or address, the
// parameters (empty: none) and the working folder; true when the desktop
// took it. The program's own uses QDesktopServices (or starts a program
// with parameters); tests put theirs in place. Empty: back to the program's.
using AbridorDocumentos = std::function<bool(const QString& ruta, const QString& parametros, const QString& carpeta)>;
void SetAbridorDocumentos(AbridorDocumentos abridor);

// The working folder of a path: everything up to and including its last
// ":", "\" or "/"; empty for a bare file name.
QString CarpetaTrabajoDocumento(const QString& ruta);

// Asks the desktop to open the file or address with its default
// application. A missing local file is not accepted. `mostrar` (the show
// command) has no meaning on this desktop and is accepted for the callers'
// sake. Reports nothing.
bool AbreDocumento(const QString& ruta, const QString& parametros = QString(), int mostrar = 1);

// Opens the document; when the desktop does not take it, says so under
// the path (language texts 6 and 10 of section 5, exclamation icon).
void ViewDocumento(const QString& ruta);

} // namespace vt
