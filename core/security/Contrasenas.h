#pragma once

#include "platform/db/Conexion.h"

#include <QString>

// Stored passwords: USUCONTR holds up to four slots of 60 characters (the
// current password first), each a bcrypt hash, a legacy digit encoding or,
// in old catalogs, plain text.
namespace vt {

constexpr int AnchoSlot = 60;
constexpr int SlotsContra = 4;

// Slot i (1..4) of a stored value, trimmed; empty past the end.
QString SlotContra(const QString& guardado, int i);

enum class FormaSlot { Bcrypt, Legado, Plano };
FormaSlot FormaDeSlot(const QString& slot);

// The legacy digit encoding of a password with key digit k (0..9).
QString CodificaLegado(const QString& contra, int k);

// True when the typed password matches one slot in its own form.
bool SlotCoincide(const QString& contra, const QString& slot);

// One "Y" or "N" per slot compared: slot 1 alone for an empty request, the
// first AMeCoAn slots of the policy for any other.
QString ContraMatch(const QString& contra, const QString& guardado, const QString& pedido = QString());

// The bcrypt hash (work factor 10); empty when hashing fails, after the
// error box.
QString Encrypt(const QString& contra);

// "OK", or the key of the first rule of the policy that the password
// breaks, after showing why (timed box).
QString ValidaContra(const QString& contra);

// The stored value after a change: the new stored form as slot 1, the old
// slots one place down, the oldest dropped.
QString NuevoUSUCONTR(const QString& nuevaForma, const QString& anterior);

// The stored value with slot 1 replaced and the other slots in place.
QString ReemplazaSlot1(const QString& guardado, const QString& nuevaForma);

// Another active user (not `usuario` nor anyone taking him as profile) has
// rights 1 and 11, from his profile when he names one. A user whose profile
// is Null counts: he is an administrator by his own rights.
bool ExisteOtroAdministrador(const db::Conexion& conexion, const QString& usuario);

// How many users take `usuario` as their profile; 0 for an empty key.
int CuentaUsuariosPerfil(const db::Conexion& conexion, const QString& usuario);

// The typed text is the installation's initial password (checked against
// its hash in Globales().ClaveInicial; false when none is set).
bool EsClaveInicial(const QString& contra);

// What the user catalog stores for a new user or a reset: the initial
// password's hash, or empty when the installation has none.
QString ContraInicialGuardada();

} // namespace vt
