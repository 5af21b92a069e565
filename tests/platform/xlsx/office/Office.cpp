#include "office/Office.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vt::test {

QString runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    // The Debian interpreter, whose packages (openpyxl, PIL) the tests use,
    // whatever other Python the PATH finds first.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "python3 did not finish";
        p.kill();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed:\n" << p.readAllStandardError().toStdString();
        return {};
    }
    return out;
}

QString convertedPath(const QString& source, const QString& format, const QString& outDir)
{
    // "csv:Text - txt - csv (StarCalc):44,34,76" names the filter and its options.
    return outDir + u'/' + QFileInfo(source).completeBaseName() + u'.' + format.section(u':', 0, 0);
}

bool libreOfficeConvert(const QStringList& files, const QString& format, const QString& outDir,
                        const QString& profileDir)
{
    QDir().mkpath(outDir);
    QProcess p;
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir};
    args += files;
    p.start(QStringLiteral("soffice"), args);
    if (!p.waitForFinished(240000)) {
        ADD_FAILURE() << "soffice did not finish";
        p.kill();
        return false;
    }
    bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    for (const QString& f : files) {
        if (!QFileInfo::exists(convertedPath(f, format, outDir))) {
            ADD_FAILURE() << "LibreOffice did not convert " << f.toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            ok = false;
        }
    }
    return ok;
}

} // namespace vt::test
