#include "core/security/SeguridadInstalacion.h"

#include "core/Globales.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QFileInfo>
#include <QStringList>

namespace vt {

const char* const ArchivoSeguridad = "VTSeguridad.OMX";

namespace {

QString unquote(const QString& field)
{
    QString f = vb::Trim(field);
    if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
        f = f.mid(1, f.size() - 2);
    return f;
}

QString quote(const QString& v)
{
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

SeguridadInstalacion LeeSeguridadInstalacion(const QString& rutaConf)
{
    SeguridadInstalacion s;
    const QString path = files::resolve(files::joinPath(rutaConf, QLatin1String(ArchivoSeguridad)));
    if (!QFileInfo::exists(path))
        return s;
    QStringList lines;
    if (!files::readLines1252(path, &lines).ok)
        return s;
    for (const QString& line : lines) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString key = unquote(line.left(comma));
        const QString value = unquote(line.mid(comma + 1));
        if (key.compare(QLatin1String("ClaveInicial"), Qt::CaseInsensitive) == 0) {
            // Only a hash is taken: a value in the clear is never a password.
            s.ClaveInicial = crypto::IsBcryptHash(value) ? value : QString();
        } else if (key.compare(QLatin1String("Politica"), Qt::CaseInsensitive) == 0) {
            s.Estricta = vb::UCase(value) == QLatin1String("ESTRICTA");
        }
    }
    return s;
}

bool InitSeguridadInstalacion()
{
    const SeguridadInstalacion s = LeeSeguridadInstalacion(Globales().RutaConf);
    Globales().ClaveInicial = s.ClaveInicial;
    return s.Estricta;
}

QString EscribeSeguridadInstalacion(const QString& rutaConf, const QString& claveInicial, bool estricta)
{
    const QString hash = crypto::BcryptHash(claveInicial);
    if (hash.isEmpty())
        return QStringLiteral("The initial password could not be hashed");
    const QStringList lines = {
        quote(QStringLiteral("ClaveInicial")) + QLatin1Char(',') + quote(hash),
        quote(QStringLiteral("Politica")) + QLatin1Char(',') + quote(estricta ? QStringLiteral("ESTRICTA") : QStringLiteral("ESTANDAR")),
    };
    const files::TextResult r = files::writeLines1252(files::joinPath(rutaConf, QLatin1String(ArchivoSeguridad)), lines);
    return r.ok ? QString() : r.error;
}

} // namespace vt
