#pragma once

#include "platform/db/Conexion.h"

#include <QString>

#include <functional>

// Logging a user on: the choice in the user list, the password dialog's
// checks (failed tries, lock and unlock, the forced change) and the rights
// it sets. The dialog only shows; every decision is made here.
namespace vt {

// What the password dialog works with: given by the caller, and the try
// count and last-try time read at its load.
struct SesionContra {
    QString ClaveUsu;
    QString Hash;            // the stored slots (USUCONTR)
    double Begin = 0;        // the date the password was set
    bool Cancelar = false;   // out: the login was cancelled or refused
    qint64 Intentos = 0;
    double UltimoIntento = 0;
};

// The date a password was set: USUBEGIN when it reads as a date, else 1-1-2015.
double FechaContra(const QVariant& usuBegin);

// The day the password expires (Begin + ACaObCo), and whether it has.
double FechaExpiracion(double begin);
bool ContraExpirada(double begin);

// A right password must be changed: it is the initial password, it has
// expired, or it is shorter than the policy's minimum.
bool CambioForzado(const QString& contra, double begin);

enum class CargaContra { Abierta, NoEncontrado, Rechazada };
// The dialog's load: reads the tries, restarts the count after AInFaCe
// minutes, unlocks after ADeAuMi minutes or refuses a lock still in force
// (with its box; Cancelar set).
CargaContra ContraFormLoad(const db::Conexion& conexion, SesionContra& s);

enum class Aceptar {
    Sigue,        // wrong password or a new one refused: the dialog stays
    DebeCambiar,  // right password, the change is forced: the boxes open
    Aceptado,     // the login goes on
    Bloqueado,    // the limit of tries was reached: the dialog closes refused
};
// Accept: the only place a typed password is checked. Every failure counts.
// A right slot stored in an old form is replaced by its hash; a change
// stores the new hash and moves the old slots down.
Aceptar ContraAceptar(const db::Conexion& conexion, SesionContra& s, const QString& contra, bool cambiar,
                      const QString& nueva, const QString& repetida);

// Shows the password dialog for a session; returns when it has closed.
using PideContra = std::function<void(SesionContra&)>;

struct ResultadoLogin {
    bool ok = false;
    QString textoLista;   // key, two blanks, description (and " (profile)")
};

// The choice of a user: reads his row, refuses a lock in force, asks for
// the password when he has one, then sets UsuarioActual, DescUsuario,
// CorreoUsuario, EstacionActual, the rights (from his profile when he names
// one) and records the log-on.
ResultadoLogin EligeUsuario(const db::Conexion& conexion, const QString& clave, const QString& descripcion,
                            const PideContra& pide);

// The password check of an e-signature, the same as a log-on's: the user
// must exist and be active (USUSSTAT 0); the try count restarts as at the
// password dialog's load; a wrong password counts in UsuTries/UsuTryTi and
// locks at the policy's limit exactly as a failed log-on does.
enum class ContraFirma { Valida, Inactivo, Incorrecta };
ContraFirma VerificaContraFirma(const db::Conexion& conexion, const QString& clave, const QString& contra);

} // namespace vt
