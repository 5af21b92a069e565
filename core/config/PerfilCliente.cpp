#include "core/config/PerfilCliente.h"

#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

namespace vt {

namespace {

// "Morvel", "Carvelle1" or "Carvelle 2" in any case; anything else names
// no customer, so a mistyped profile switches nothing on.
ClientePerfil ClienteDeTexto(const QString& valor)
{
    // A file with LF line ends keeps the LF in the value: any blank goes.
    const QString v = vb::UCase(valor.simplified().remove(u' '));
    if (v == QLatin1String("MORVEL"))
        return ClientePerfil::Morvel;
    if (v == QLatin1String("CARVELLE1"))
        return ClientePerfil::CarvellePlanta1;
    if (v == QLatin1String("CARVELLE2"))
        return ClientePerfil::CarvellePlanta2;
    return ClientePerfil::Ninguno;
}

} // namespace

PerfilClienteT LeePerfilCliente(const QString& rutaConf)
{
    PerfilClienteT p;
    const QString ruta = rutaConf + QStringLiteral("VTPerfil.OMX");
    if (!QFileInfo(files::resolve(ruta)).isFile())
        return p;
    try {
        vb::VbFile f;
        f.Open(ruta, vb::OpenMode::Input);
        while (!f.Eof()) {
            const QString linea = vb::Trim(f.LineInput());
            const qsizetype igual = linea.indexOf(u'=');
            if (igual < 0)
                continue;
            const QString clave = vb::Trim(linea.left(igual)).toUpper();
            const QString valor = linea.mid(igual + 1);
            const bool si = vb::Val(valor) != 0;
            if (clave == QLatin1String("ECOVALOR"))
                p.EcoValor = si;
            else if (clave == QLatin1String("FONDOTSTV"))
                p.FondoTSTV = si;
            else if (clave == QLatin1String("PESOPROMEDIO"))
                p.PesoPromedio = si;
            else if (clave == QLatin1String("CLIENTE"))
                p.Cliente = ClienteDeTexto(valor);
        }
    } catch (const vb::VbError&) {
        // An unreadable profile is no profile: every switch stays off.
        return PerfilClienteT();
    }
    return p;
}

} // namespace vt
