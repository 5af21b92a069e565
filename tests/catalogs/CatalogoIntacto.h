#pragma once

// The sample installation with its catalog as written, for tests that
// change catalog rows: the suite's catalog file is kept aside at the first
// test and put back before each one.

#include "common/InstalacionMuestra.h"

#include <QFile>

namespace vt::test {

class CatalogoIntacto : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        const QString catalogo = Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB");
        const QString copia = catalogo + QStringLiteral(".intacto");
        if (!QFile::exists(copia))
            ASSERT_TRUE(QFile::copy(catalogo, copia));
        else
            ASSERT_TRUE(QFile::remove(catalogo) && QFile::copy(copia, catalogo));
        InstalacionMuestra::SetUp();
        Globales().OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
    }
};

} // namespace vt::test
