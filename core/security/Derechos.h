#pragma once

#include "core/security/Seguridad.h"

#include <QString>

// The menus of the main window that follow the logged-on user's rights.
namespace vt {

struct MenusUsuario {
    bool MDataBase = false;
    bool MDirectorios = false;
    bool MImpre = false;
    bool MMapa = false;
    bool MTurnos = false;
    bool MColorCode = false;
    bool MIdioma = false;
    bool MConfig = false;   // any of the seven above
    bool MVarios = false;
};

MenusUsuario MenusDeDerechos(const DerechosUsuarioT& d);

// The user's photo: RutaImagenes + key + ".jpg" when it exists, else the
// generic "User.jpg" of the same folder.
QString FotoUsuario(const QString& rutaImagenes, const QString& clave);

} // namespace vt
