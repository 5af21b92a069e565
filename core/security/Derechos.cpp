/*
 * Turns the rights text, one character per right, into flags, derives the menu switches from those
 * flags, and picks the photo file to show for a user.
 */
#include "core/security/Derechos.h"

#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QFileInfo>

namespace vt {

DerechosUsuarioT DerechosUsuarioT::DesdeTexto(const QString& poder, double twMod)
{
    DerechosUsuarioT d;
    // Flag i comes from character i, so index 0 is left alone; position 7 is skipped and keeps its
    // default. Characters missing from a short text read as no right.
    for (int i = 1; i <= 14; ++i)
        if (i != 7)
            d.derecho[static_cast<std::size_t>(i)] = vb::Mid(poder, i, 1) == QLatin1String("1");
    d.UsuTWMod = twMod;
    return d;
}

MenusUsuario MenusDeDerechos(const DerechosUsuarioT& d)
{
    MenusUsuario m;
    m.MDataBase = d.tiene(Derecho::Configurar);
    m.MDirectorios = d.tiene(Derecho::Configurar) || d.tiene(Derecho::Varios);
    m.MImpre = d.tiene(Derecho::Imprimir);
    m.MMapa = d.tiene(Derecho::Mapa);
    m.MTurnos = m.MColorCode = m.MIdioma = d.tiene(Derecho::Configurar);
    // MDirectorios also follows Varios, so a user with that right alone still gets MConfig.
    m.MConfig = m.MDataBase || m.MDirectorios || m.MImpre || m.MMapa || m.MTurnos || m.MColorCode || m.MIdioma;
    m.MVarios = d.tiene(Derecho::Varios);
    return m;
}

QString FotoUsuario(const QString& rutaImagenes, const QString& clave)
{
    const QString own = files::resolve(rutaImagenes + vb::Trim(clave) + QStringLiteral(".jpg"));
    if (QFileInfo(own).isFile())
        return own;
    return files::resolve(rutaImagenes + QStringLiteral("User.jpg"));
}

} // namespace vt
