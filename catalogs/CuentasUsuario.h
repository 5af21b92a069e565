#pragma once

// One user account of the catalog as the user window edits it, without the
// window: the rights strings read into boxes and written back, the status
// list, what loading locks, and the accept's rules (monitor mode, the last
// administrator, profiles, the password reset) before the row is written.

#include "platform/db/Conexion.h"

#include <QString>

#include <array>

namespace vt {

constexpr int CajasGraficas = 30;   // USUGRAFI positions with boxes, of 40 written
constexpr int CajasReportes = 10;   // USUREPOR, of 20
constexpr int CajasDerechos = 18;   // USUPODER, of 20
constexpr int LargoGraficas = 40;
constexpr int LargoReportes = 20;
constexpr int LargoDerechos = 20;

// Box i is checked when position i+1 of the string is "1"; positions past
// its end read as "0".
template <std::size_t N>
std::array<bool, N> LeeDerechos(const QString& guardado)
{
    std::array<bool, N> cajas{};
    for (std::size_t i = 0; i < N; ++i)
        cajas[i] = qsizetype(i) < guardado.size() && guardado[qsizetype(i)] == u'1';
    return cajas;
}
// `largo` characters of "0", with "1" at each checked box: positions
// without a box are written as "0".
template <std::size_t N>
QString EscribeDerechos(const std::array<bool, N>& cajas, int largo)
{
    QString s(largo, u'0');
    for (std::size_t i = 0; i < N && qsizetype(i) < s.size(); ++i)
        if (cajas[i])
            s[qsizetype(i)] = u'1';
    return s;
}

// The entry of the status list for a stored status: "0", "1", "2" give 0 to
// 2; anything else (empty included) shows as blocked (1).
int IndiceEstado(const QString& estado);

// The user as the window shows him.
struct CuentaUsuario {
    QString clave;          // as stored (lblClave)
    QString descr;
    QString profi;
    QString email;
    int estado = 1;         // entry of the status list
    std::array<bool, CajasGraficas> graficas{};
    std::array<bool, CajasReportes> reportes{};
    std::array<bool, CajasDerechos> derechos{};  // right k is derechos[k - 1]
    QString twmod, rcoli, rcolf;
    bool reinicia = false;  // reset to the initial password
};

// What loading locks.
struct BloqueosCuenta {
    bool descr = false;        // INoCaNo 1 and a description that is not ".."
    bool estado = false;       // the last administrator, or a final suspension
    bool derecho11 = false;    // the last administrator keeps right 11
};

// Reads user `codigo` (its first key-width characters, bound) on `con`:
// false when there is no such row.
bool CargaCuenta(const db::Conexion& con, const QString& codigo, CuentaUsuario& c, BloqueosCuenta& b);

enum class Aceptacion {
    Escrita,    // the row written
    Detenida,   // a rule refused it with its box: nothing written, the window stays
    SinFila,    // the user is gone ("USU. NoMatch."): nothing written, the window closes
};
// The accept: monitor mode holds at most 6 chart kinds and never kind 19;
// the last administrator keeps rights 11 and 1 and takes no profile, nor
// does a user others take as profile or one naming himself; a profile must
// be a user; a reset needs the initial password set. Then the row is
// written with every value bound. `c` shows what the rules changed. An
// error of the database is the caller's (the row is left as it was).
Aceptacion AceptaCuenta(db::Conexion& con, CuentaUsuario& c);

} // namespace vt
