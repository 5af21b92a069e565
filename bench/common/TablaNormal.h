#pragma once

// What the benches of the studies that read the normal table share: a
// configuration folder in their temporary folder holding the table the
// build wrote (VT_OMX_DIR, set by each bench's target), made the program's.

#include "core/Globales.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace vt::bench {

// False, with the reason on stderr, when the build has not written the table.
inline bool ConfiguracionConTablaNormal(const QTemporaryDir& dir)
{
    const QString conf = dir.filePath(QStringLiteral("OMx/"));
    QDir().mkpath(conf);
    if (!QFile::copy(QStringLiteral(VT_OMX_DIR "VTacnt.OMX"), conf + QStringLiteral("VTacnt.OMX"))) {
        std::fprintf(stderr, "the normal table of the build is missing; build the stattables target\n");
        return false;
    }
    Globales().RutaConf = conf;
    return true;
}

} // namespace vt::bench
