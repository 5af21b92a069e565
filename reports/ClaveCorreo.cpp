#include "reports/ClaveCorreo.h"

#include "platform/crypto/Aead.h"
#include "platform/files/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vt {

const QString MarcaClaveCorreo = QStringLiteral("{AES256GCM}");
const QString ArchivoClaveCorreo = QStringLiteral("VTCorreo.OMX");

namespace {

QString rutaClave(const QString& rutaConf)
{
    return files::resolve(files::joinPath(rutaConf, ArchivoClaveCorreo));
}

std::optional<QByteArray> leeClave(const QString& rutaConf, QString* error)
{
    const QString ruta = rutaClave(rutaConf);
    QStringList lineas;
    const files::TextResult r = files::readLines1252(ruta, &lineas);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    const QByteArray clave = lineas.isEmpty() ? QByteArray() : QByteArray::fromBase64(lineas.first().toLatin1());
    if (clave.size() != crypto::AeadKeyBytes) {
        if (error)
            *error = ruta + QStringLiteral(": not a key");
        return std::nullopt;
    }
    return clave;
}

} // namespace

QString EscribeClaveCorreo(const QString& rutaConf)
{
    const QByteArray clave = crypto::AeadNewKey();
    if (clave.isEmpty())
        return QStringLiteral("No random key could be made");
    const QString ruta = files::joinPath(rutaConf, ArchivoClaveCorreo);
    // Written whole through a temporary file that is private before the
    // key is in it, and renamed over the old one.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return ruta + QStringLiteral(": ") + f.errorString();
    const QByteArray linea = clave.toBase64() + "\r\n";
    if (f.write(linea) != linea.size() || !f.commit())
        return ruta + QStringLiteral(": ") + f.errorString();
    if ((QFileInfo(ruta).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)) != 0)
        return ruta + QStringLiteral(": cannot restrict its permissions");
    return {};
}

std::optional<QString> ProtegeClaveCorreo(const QString& rutaConf, const QString& clara, QString* error)
{
    if (clara.isEmpty())
        return QString();
    if (!QFileInfo::exists(rutaClave(rutaConf))) {
        const QString e = EscribeClaveCorreo(rutaConf);
        if (!e.isEmpty()) {
            if (error)
                *error = e;
            return std::nullopt;
        }
    }
    const std::optional<QByteArray> clave = leeClave(rutaConf, error);
    if (!clave)
        return std::nullopt;
    const QByteArray sellada = crypto::AeadSeal(*clave, clara.toUtf8());
    if (sellada.isEmpty()) {
        if (error)
            *error = QStringLiteral("The password could not be protected");
        return std::nullopt;
    }
    return MarcaClaveCorreo + QString::fromLatin1(sellada.toBase64());
}

std::optional<QString> DesprotegeClaveCorreo(const QString& rutaConf, const QString& guardada, QString* error)
{
    if (!guardada.startsWith(MarcaClaveCorreo))
        return guardada;
    const std::optional<QByteArray> clave = leeClave(rutaConf, error);
    if (!clave)
        return std::nullopt;
    const std::optional<QByteArray> clara =
        crypto::AeadOpen(*clave, QByteArray::fromBase64(guardada.mid(MarcaClaveCorreo.size()).toLatin1()));
    if (!clara) {
        if (error)
            *error = rutaClave(rutaConf) + QStringLiteral(": the key does not open the stored password");
        return std::nullopt;
    }
    return QString::fromUtf8(*clara);
}

} // namespace vt
