#pragma once

#include "platform/mail/CorreoAuto.h"
#include "platform/ui/Ui.h"

#include <QString>

#include <array>
#include <functional>

// The security records of the program: the installation's policy, the
// rights of the logged-on user, and the two outside services the login
// needs (the automatic mail and the timed message box).
namespace vt {

// The security policy: twenty small integers named by their item keys,
// which are also the ITEM values of table SEC. Truth items hold 1 or 0.
struct PoliticaSeguridadT {
    qint16 ALoMiCo = 6;   // minimum password length
    qint16 ACaObCo = 0;   // password expiry, days; 0 never
    qint16 AMeCoAn = 1;   // remembered passwords (slots compared)
    qint16 ACoCoMa = 0;   // needs an upper-case letter
    qint16 ACoCoMi = 0;   // needs a lower-case letter
    qint16 ACoCoNu = 0;   // needs a digit
    qint16 ACoCoSi = 0;   // needs a symbol
    qint16 ABlAcIn = 0;   // failed tries that lock; 0 never
    qint16 ANoBlAd = 0;   // mail lock notices to security users
    qint16 ADeAuMi = 0;   // minutes to the automatic unlock; 0 by hand only
    qint16 AInFaCe = 0;   // minutes after which the try count restarts; 0 never
    qint16 AAlEnCo = 1;   // passwords stored as hashes
    qint16 INoElUs = 0;   // users may not be deleted
    qint16 INoCaNo = 0;   // user names may not be changed
    qint16 ISuUsDe = 0;   // suspension is final
    qint16 ICiAuTu = 1;   // log-off at the end of the shift
    qint16 RMaBiCa = 1;   // log changes and deletions
    qint16 RMaCoEl = 1;   // keep copies of deleted rows
    qint16 RSoMoCa = 0;   // ask for the reason of a change
    qint16 RDeReRe = 0;   // renumbering of rows disabled

    static PoliticaSeguridadT Estandar() { return {}; }
    static PoliticaSeguridadT Estricta();

    // The twenty item keys in record order.
    static const std::array<const char*, 20>& Items();
    // The item named `key` (compared without regard to case); null for
    // anything else.
    qint16* item(const QString& key);
    qint16 valor(const QString& key) const;

    // Copies of deleted rows and the reason of a change are written to the
    // log, so either one turns the log on.
    void AplicaReglaBitacora();

    bool operator==(const PoliticaSeguridadT&) const = default;
};

// The rights by their position in the 14-character rights text USUPODER
// (position 7 is not used).
enum class Derecho {
    Configurar = 1,         // configuration menus, the sheet's configuration button
    Varios = 2,             // the menus "Directorios" and "Varios"
    DatosHoja = 3,          // the menu "Datos" of an open sheet
    Recorrer = 4,           // moving through the saved rows of the grid
    Modificar = 5,          // deleting rows, changing saved values at any time
    Capturar = 6,           // typing in the grid, inserting, pasting, importing
    ConfigurarGrafica = 8,  // the configuration button of the chart windows
    Monitor = 9,            // monitor mode
    Imprimir = 10,          // printing
    Seguridad = 11,         // the security policy; never locked
    Mapa = 12,              // the plant-map menu
    Supervisar = 13,        // signs notes of any product's log book
    SeleccionGrafica = 14,  // the data-selection button of the chart windows
};

// The rights of the logged-on user: positions 1 to 14 of the effective
// rights text (position 7 is never read and stays false) and the minutes a
// user without right 5 may still change a saved value.
struct DerechosUsuarioT {
    std::array<bool, 15> derecho{};   // index 1..14
    double UsuTWMod = 0;

    bool tiene(Derecho d) const
    {
        const int posicion = static_cast<int>(d);
        return posicion >= 1 && posicion <= 14 && derecho[static_cast<std::size_t>(posicion)];
    }
    bool esAdministrador() const { return tiene(Derecho::Configurar) && tiene(Derecho::Seguridad); }

    // "1" at a position grants it; a position past the end does not.
    static DerechosUsuarioT DesdeTexto(const QString& poder, double twMod);
};

using CorreoAuto = mail::CorreoAuto;
using MailHook = std::function<void(const CorreoAuto&)>;

// The timed message box: text, icon and the seconds it stays.
using MensaBoxHook = std::function<void(const QString& texto, ui::Icon icono, double segundos)>;

} // namespace vt
