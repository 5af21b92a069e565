#include "sheet/RespaldoHoja.h"

#include "platform/LayerError.h"
#include "platform/db/DbFiles.h"
#include "platform/vb/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vt {

namespace {

QString apostrofes(const QString& t)
{
    QString s = t;
    return s.replace(u'\'', QStringLiteral("''"));
}

// A name beside `destino` that nothing holds yet.
QString temporalJunto(const QString& destino)
{
    const QFileInfo fi(destino);
    for (;;) {
        const QString t = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".")
            + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp"); // Qt form: a file name
        if (!QFileInfo::exists(t))
            return t;
    }
}

void borraTemporal(const QString& tmp)
{
    if (!QFileInfo::exists(tmp))
        return;
    try {
        db::DeleteDatabaseFile(tmp);
    } catch (const LayerError&) {
        // Nobody else knows the name; a plain removal is all that is left.
        QFile::remove(tmp);
    }
    db::removeLockFileIfUnused(tmp);
}

} // namespace

QString RutaRespaldo(const QString& carpeta, const QString& formato, const QString& maquina, const QString& producto)
{
    QString c = vb::Trim(carpeta);
    c.replace(u'\\', u'/');
    if (!c.endsWith(u'/'))
        c += u'/';
    return c + vb::Trim(formato) + u'/' + vb::Trim(maquina) + u'/' + vb::Trim(producto) + QStringLiteral(".mdb");
}

QStringList SentenciasRespaldo(const QString& destino, const QString& tablaDatos, const QString& tablaLog,
                               const QString& tablaAudit, qint32 ini, qint32 fin)
{
    const QString en = QStringLiteral(" in '") + apostrofes(destino) + QStringLiteral("' from ");
    return {QStringLiteral("Select * into ") + tablaDatos + en + tablaDatos + QStringLiteral(" where N between ")
                + NumberText(ini) + QStringLiteral(" and ") + NumberText(fin) + QStringLiteral(" order by Fecha, N"),
            QStringLiteral("Select * into ") + tablaLog + en + tablaLog,
            QStringLiteral("Select * into ") + tablaAudit + en + tablaAudit};
}

bool RespaldaHoja(db::Conexion& hoja, const QString& destino, const QString& tablaDatos, const QString& tablaLog,
                  const QString& tablaAudit, qint32 ini, qint32 fin, const QString& clave, ErrorInfo* error,
                  QString* paso)
{
    const QString tmp = temporalJunto(destino);
    QString etapa = QStringLiteral("Crear");
    try {
        db::Conexion::CreateJetDatabase(tmp, clave);
        etapa = QStringLiteral("Copiar");
        for (const QString& sql : SentenciasRespaldo(tmp, tablaDatos, tablaLog, tablaAudit, ini, fin))
            hoja.Execute(sql);
        etapa = QStringLiteral("Reemplazar");
        // rename() replaces the old backup in one step: there is never a
        // moment without a whole file under the target's name.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destino).constData()) != 0)
            throw LayerError(75, QStringLiteral("Respaldo"),
                             QStringLiteral("Path/File access error: ") + QString::fromLocal8Bit(std::strerror(errno)));
        db::removeLockFileIfUnused(tmp);
        return true;
    } catch (const LayerError& e) {
        borraTemporal(tmp);
        if (error)
            *error = ToErrorInfo(e);
        if (paso)
            *paso = etapa;
        return false;
    }
}

} // namespace vt
