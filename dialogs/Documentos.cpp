/*
 * Hands a path or address to an opener that can be replaced at run time, falling back to the Qt
 * desktop services when none is set. AbreDocumento works out the folder, picks the opener and
 * returns its answer; ViewDocumento adds the message for a refusal. The opener sits in one
 * function-local static, so a change made by SetAbridorDocumentos holds for later calls across the
 * program.
 */
#include "dialogs/Documentos.h"

#include "core/Globales.h"
#include "platform/ui/Ui.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace vt {

namespace {

// An address with a scheme of two letters or more ("http:", "mailto:");
// "C:" is a drive.
bool esDireccion(const QString& ruta)
{
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return esquema.match(ruta).hasMatch();
}

bool abreEnEscritorio(const QString& ruta, const QString& parametros, const QString& carpeta)
{
    if (esDireccion(ruta))
        return QDesktopServices::openUrl(QUrl(ruta));
    QString local = ruta;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo::exists(local))
        return false;
    // With parameters the file is started as a program of its own, detached, in the folder given.
    if (!parametros.isEmpty()) {
        QString dir = carpeta;
        dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QProcess::startDetached(local, QProcess::splitCommand(parametros), dir);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()));
}

AbridorDocumentos& abridor()
{
    static AbridorDocumentos a;
    return a;
}

} // namespace

void SetAbridorDocumentos(AbridorDocumentos a)
{
    abridor() = std::move(a);
}

QString CarpetaTrabajoDocumento(const QString& ruta)
{
    // A missing separator gives -1, so the maximum is the last one present: "C:\docs\a.pdf" gives
    // "C:\docs\", "C:a.pdf" gives "C:", and "a.pdf" stays at -1 and gives an empty folder.
    const qsizetype p = std::max({ruta.lastIndexOf(QLatin1Char(':')), ruta.lastIndexOf(QLatin1Char('\\')),
                                  ruta.lastIndexOf(QLatin1Char('/'))});
    return p < 0 ? QString() : ruta.left(p + 1);
}

bool AbreDocumento(const QString& ruta, const QString& parametros, int mostrar)
{
    (void)mostrar;
    const QString carpeta = CarpetaTrabajoDocumento(ruta);
    return abridor() ? abridor()(ruta, parametros, carpeta) : abreEnEscritorio(ruta, parametros, carpeta);
}

void ViewDocumento(const QString& ruta)
{
    if (AbreDocumento(ruta))
        return;
    ui::MsgBox(ruta + QStringLiteral("\n\n") + LangText(6, 5) + u'\n' + LangText(10, 5), ui::Buttons::Ok,
               ui::Icon::Exclamation);
}

} // namespace vt
