/*
 * Writes the installation's security file, reads it back and checks that the initial password
 * reaches the file and Globales() as a hash and not as text. A hand-written file then shows what
 * the reader refuses.
 */
#include "core/Globales.h"
#include "core/security/SeguridadInstalacion.h"
#include "platform/files/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

TEST(SeguridadInstalacion, TheInitialPasswordIsKeptOnlyAsItsHash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = dir.path() + QStringLiteral("/");
    // An empty result means success; a text would be the error.
    EXPECT_TRUE(EscribeSeguridadInstalacion(conf, QStringLiteral("~~"), true).isEmpty());
    QStringList lines;
    ASSERT_TRUE(files::readLines1252(conf + QStringLiteral("VTSeguridad.OMX"), &lines).ok);
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("~~")));

    Globales().reset();
    Globales().RutaConf = conf;
    EXPECT_TRUE(InitSeguridadInstalacion());
    // The mark of a bcrypt hash with cost 10.
    EXPECT_TRUE(Globales().ClaveInicial.startsWith(QStringLiteral("$2a$10$")));

    // A value written in the clear is not taken as the initial password;
    // the file is found whatever the case of its name.
    ASSERT_TRUE(QFile::remove(conf + QStringLiteral("VTSeguridad.OMX")));
    ASSERT_TRUE(files::writeLines1252(conf + QStringLiteral("vtseguridad.omx"),
                                      {QStringLiteral("\"ClaveInicial\",\"~~\""), QStringLiteral("\"Politica\",\"ESTANDAR\"")})
                    .ok);
    const SeguridadInstalacion s = LeeSeguridadInstalacion(conf);
    EXPECT_TRUE(s.ClaveInicial.isEmpty());
    EXPECT_FALSE(s.Estricta);
    // A folder that does not exist reads as not strict.
    EXPECT_FALSE(LeeSeguridadInstalacion(dir.path() + QStringLiteral("/nada/")).Estricta);
    Globales().reset();
}
