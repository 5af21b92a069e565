#pragma once

#include <QString>

// The installation's security settings, kept in "VTSeguridad.OMX" in the
// configuration folder (Windows-1252 lines of quoted, comma-separated
// values):
//   "ClaveInicial","<bcrypt hash of the initial password>"
//   "Politica","ESTRICTA"        (or "ESTANDAR": which defaults the policy starts from)
// The initial password itself is never stored.
namespace vt {

extern const char* const ArchivoSeguridad;  // "VTSeguridad.OMX"

struct SeguridadInstalacion {
    QString ClaveInicial;   // the hash; empty when the file names none
    bool Estricta = false;
};

// Reads the file in `rutaConf` (found without regard to case); a missing
// file or line leaves the defaults (no initial password, standard policy).
SeguridadInstalacion LeeSeguridadInstalacion(const QString& rutaConf);

// Reads it from Globales().RutaConf into Globales().ClaveInicial and returns
// whether the installation asks for the strict defaults.
bool InitSeguridadInstalacion();

// For installation tools: writes the file with the hash of `claveInicial`
// (a fresh salt each time). The empty text, or what failed.
QString EscribeSeguridadInstalacion(const QString& rutaConf, const QString& claveInicial, bool estricta);

} // namespace vt
