// mklang <output VTLang.OMX> <source.txt>...: merges the language sources
// into the UTF-16 language file. Any malformed or duplicate line fails the
// build with its file and line.
#include "core/config/Idioma.h"
#include "tools/mklang/LangSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mklang <VTLang.OMX> <source.txt>...\n");
        return 2;
    }
    vt::lang::Source source;
    for (qsizetype i = 2; i < args.size(); ++i)
        source.addFile(args[i]);
    source.check();
    if (!source.errors().isEmpty()) {
        for (const QString& e : source.errors())
            std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
        return 1;
    }
    const QString out = args[1];
    QDir().mkpath(QFileInfo(out).absolutePath());
    QSaveFile f(out);
    bool ok = f.open(QIODevice::WriteOnly) && f.write("\xFF\xFE", 2) == 2;
    for (const QString& line : source.fileLines()) {
        if (ok)
            ok = vt::LineOutputUnicode(f, line);
    }
    if (!ok || !f.commit()) {
        std::fprintf(stderr, "%s: %s\n", out.toLocal8Bit().constData(), f.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
