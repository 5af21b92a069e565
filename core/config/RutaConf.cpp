#include "core/config/RutaConf.h"

#include "core/Globales.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vt {

namespace {

// Path/File access error: what the original's file statements raised for a
// folder or file that could not be made.
constexpr qint64 PathAccessError = 75;

// A user code becomes a folder name; one that could leave RutaConf never does.
bool safeFolderName(const QString& code)
{
    return !code.isEmpty() && code != QLatin1String(".") && code != QLatin1String("..")
        && !code.contains(QLatin1Char('/')) && !code.contains(QLatin1Char('\\')) && !code.contains(QChar());
}

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString sharedPath(const QString& nombre)
{
    return files::resolve(Globales().RutaConf + nombre);
}

ErrorInfo copyError(const files::TextResult& r)
{
    return ErrorInfo{PathAccessError, Globales().NombreSistema, r.error};
}

} // namespace

QString RutaConfLee(const QString& nombre)
{
    const EstadoGlobal& g = Globales();
    if (safeFolderName(g.UsuarioActual)) {
        const QString own = files::resolve(g.RutaConf + g.UsuarioActual + QLatin1Char('/') + nombre);
        if (QFileInfo(own).isFile())
            return own;
    }
    return sharedPath(nombre);
}

QString RutaConfGuarda(const QString& nombre)
{
    const EstadoGlobal& g = Globales();
    if (g.UsuarioActual.isEmpty())
        return sharedPath(nombre);
    if (!safeFolderName(g.UsuarioActual)) {
        ReportError(QStringLiteral("Module1. RutaConfGuarda."),
                    {52, g.NombreSistema, QStringLiteral("Bad file name or number")},
                    QStringLiteral("\n\n") + g.UsuarioActual + QLatin1Char('\n'));
        return QString();
    }
    const QString folder = files::resolve(g.RutaConf + g.UsuarioActual);
    CreaDir(folder);
    const QString own = files::resolve(folder + QLatin1Char('/') + nombre);
    const QString upper = nombre.toUpper();
    if (!QFileInfo::exists(own) && (upper == QLatin1String("COLORESV.OMX") || upper == QLatin1String("VLTRHEAD.RTF"))) {
        // The colour sets and the heading template are edited a piece at a
        // time, so a user's copy starts from the shared one.
        const QString shared = sharedPath(nombre);
        if (QFileInfo(shared).isFile()) {
            const files::TextResult r = files::copyFile(shared, own);
            if (!r.ok)
                ReportError(QStringLiteral("Module1. RutaConfGuarda."), copyError(r));
        }
    }
    return own;
}

bool CreaDir(const QString& carpeta)
{
    const QString folder = files::normalizeSeparators(carpeta);
    bool ok = QFileInfo(folder).isDir();
    if (!ok) {
        ok = QDir().mkpath(folder) && QFileInfo(folder).isDir();
        if (!ok) {
            const QString why = QFileInfo::exists(folder) ? QStringLiteral("Path/File access error")
                                                          : QStringLiteral("Path not found");
            ReportError(QStringLiteral("Module1. CreaDir."), {PathAccessError, Globales().NombreSistema, why},
                        QStringLiteral("\n\n") + folder + QLatin1Char('\n'));
        }
    }
    QCoreApplication::processEvents();
    return ok;
}

QString RutaConDiagonal(const QString& carpeta)
{
    QString f = files::normalizeSeparators(vb::Trim(carpeta));
    if (!f.endsWith(QLatin1Char(':')) && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString NombreArchivo(const QString& ruta)
{
    return ruta.mid(lastSeparator(ruta) + 1);
}

QString CarpetaArchivo(const QString& ruta)
{
    return ruta.left(lastSeparator(ruta) + 1);
}

bool GuardaConfiguracion(const QString& nombre, int opcion, const ConfigWriter& writer, const QString& where)
{
    const EstadoGlobal& g = Globales();
    const QString target = opcion == 3 ? sharedPath(nombre) : RutaConfGuarda(nombre);
    if (target.isEmpty())
        return false;
    const ErrorInfo written = writer(target);
    if (written.number != 0) {
        ReportError(where, written);
        return false;
    }
    if (opcion == 2) {
        const files::TextResult r = files::copyFile(target, sharedPath(nombre));
        if (!r.ok) {
            ReportError(where, copyError(r));
            return false;
        }
    } else if (opcion == 3) {
        QStringList failed;
        const QStringList subfolders = QDir(g.RutaConf).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString& sub : subfolders) {
            const files::TextResult r = files::copyFile(target, files::resolve(g.RutaConf + sub + QLatin1Char('/') + nombre));
            if (!r.ok)
                failed.append(r.error);
        }
        if (!failed.isEmpty()) {
            ReportError(where,
                        {PathAccessError, g.NombreSistema,
                         NumberText(failed.size()) + QStringLiteral(" of ") + NumberText(subfolders.size())
                             + QStringLiteral(" user copies were not updated")},
                        QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')));
            return false;
        }
    }
    return true;
}

bool GuardaLineasConfiguracion(const QString& nombre, int opcion, const QStringList& lines, const QString& where)
{
    return GuardaConfiguracion(
        nombre, opcion,
        [&lines](const QString& path) {
            const files::TextResult r = files::writeLines1252(path, lines);
            return r.ok ? ErrorInfo() : ErrorInfo{PathAccessError, Globales().NombreSistema, r.error};
        },
        where);
}

} // namespace vt
