#include "catalogs/CaracteresClave.h"

#include "core/Errores.h"
#include "platform/vb/Strings.h"

namespace vt {

QString LetrasYDigitos()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

ConjuntoClave ConjuntoClaveGuion()
{
    return {LetrasYDigitos() + QStringLiteral("_-"), false};
}

qsizetype PrimerRechazado(const QString& clave, const ConjuntoClave& conjunto, bool mayusculas, qsizetype desde)
{
    for (qsizetype i = desde; i < clave.size(); ++i) {
        const QChar c = mayusculas ? vb::UCase(QString(clave[i])).at(0) : clave[i];
        if (!conjunto.permite(c))
            return i;
    }
    return -1;
}

QString AvisoRechazo(QChar c, const QString& texto, const QString& clave)
{
    return QStringLiteral("[ ") + c + QStringLiteral(" ] (") + NumberText(c.unicode()) + QStringLiteral(") ") + texto
           + u' ' + clave;
}

} // namespace vt
