#include "sheet/RespaldoHoja.h"

#include "core/kinds/ConexionBD.h"
#include "platform/LayerError.h"
#include "platform/db/DbFiles.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

namespace vt {

namespace {

QString apostrofes(const QString& t)
{
    QString s = t;
    return s.replace(u'\'', QStringLiteral("''"));
}

// The hidden copies a backup into `destino` builds beside it:
// "." + file name + "." + a random number + ".tmp".
QString prefijoTemporal(const QString& destino)
{
    return QStringLiteral(".") + QFileInfo(destino).fileName() + QStringLiteral(".");
}

// A name beside `destino` that nothing holds yet.
QString temporalJunto(const QString& destino)
{
    const QFileInfo fi(destino);
    for (;;) {
        const QString t = fi.absolutePath() + u'/' + prefijoTemporal(destino)
            + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp"); // Qt form: a file name
        if (!QFileInfo::exists(t))
            return t;
    }
}

void borraTemporal(const QString& tmp)
{
    if (QFileInfo::exists(tmp)) {
        try {
            db::DeleteDatabaseFile(tmp);
        } catch (const LayerError&) {
            // Nobody else knows the name; a plain removal is all that is left.
            QFile::remove(tmp);
        }
    }
    for (const char* cola : {"-wal", "-shm", "-journal"})
        QFile::remove(tmp + QLatin1String(cola));
    db::removeLockFileIfUnused(tmp);
}

// What earlier backups into `destino` that were killed half way left
// beside it (the copy, its companions and its lock file, tens of MB for a
// big sheet): removed unless a backup still running holds its copy.
void borraSobrantes(const QString& destino)
{
    const QFileInfo fi(destino);
    const QString prefijo = prefijoTemporal(destino);
    QSet<QString> copias;
    const QDir carpeta(fi.absolutePath());
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nombre.startsWith(prefijo))
            continue;
        const qsizetype fin = nombre.indexOf(u'.', prefijo.size());
        if (fin < 0)
            continue;
        const QString cola = nombre.mid(fin);
        if (cola == QLatin1String(".tmp") || cola == QLatin1String(".tmp-wal") || cola == QLatin1String(".tmp-shm")
            || cola == QLatin1String(".tmp-journal") || cola == QLatin1String(".LDB"))
            copias.insert(carpeta.filePath(nombre.left(fin) + QStringLiteral(".tmp")));
    }
    for (const QString& tmp : copias)
        if (db::lockHolders(tmp).isEmpty())
            borraTemporal(tmp);
}

} // namespace

QString CarpetaRespaldoInicial(const QString& rutaApp)
{
    const QFileInfo app(rutaApp);
    if (!rutaApp.isEmpty() && app.isDir() && app.isWritable())
        return files::joinPath(app.absoluteFilePath(), QStringLiteral("Respaldos")) + u'/';
    return QDir::homePath() + u'/';
}

std::pair<qint32, qint32> RangoFilasHoja(db::Conexion& hoja, const QString& tablaDatos)
{
    db::Recordset rs = hoja.OpenRecordset(QStringLiteral("Select Min(N), Max(N) from ") + tablaDatos,
                                          db::CursorType::Static, db::LockType::ReadOnly);
    if (rs.Eof())
        return {0, 0};
    return {qint32(NuloACero(rs.value(0))), qint32(NuloACero(rs.value(1)))};
}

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
    borraSobrantes(destino);
    const QString tmp = temporalJunto(destino);
    QString etapa = QStringLiteral("Crear");
    try {
        {
            // Another backup into the same folder leaves this copy alone.
            const db::LockHolder propia(tmp);
            db::Conexion::CreateJetDatabase(tmp, clave);
            etapa = QStringLiteral("Copiar");
            for (const QString& sql : SentenciasRespaldo(tmp, tablaDatos, tablaLog, tablaAudit, ini, fin))
                hoja.Execute(sql);
        }
        etapa = QStringLiteral("Reemplazar");
        // The old backup is replaced in one step, never while another
        // program has it open, and without a dead writer's -wal that would
        // be applied to the new file: there is never a moment without a
        // whole file under the target's name.
        db::ReplaceDatabaseFile(tmp, destino);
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
