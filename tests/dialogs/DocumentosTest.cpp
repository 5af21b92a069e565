#include "dialogs/Documentos.h"

#include "core/Globales.h"
#include "platform/ui/TestUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

TEST(Documentos, WorkingFolderOfAPath)
{
    const struct { const char* ruta; const char* carpeta; } cases[] = {
        {"plano.pdf", ""},
        {"C:\\Docs\\Planos\\plano.pdf", "C:\\Docs\\Planos\\"},
        {"C:plano.pdf", "C:"},
        {"/srv/docs/plano.pdf", "/srv/docs/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarpetaTrabajoDocumento(QString::fromLatin1(c.ruta)), QString::fromLatin1(c.carpeta)) << c.ruta;
}

TEST(Documentos, TheDesktopGetsThePathAndAFailureIsToldUnderIt)
{
    Globales().reset();
    Globales().IdiomaActual = 1;
    Globales().TablaIdioma.resize(1, 10, 5);
    Globales().TablaIdioma.set(1, 6, 5, QStringLiteral("No file."));
    Globales().TablaIdioma.set(1, 10, 5, QStringLiteral("No program."));
    QStringList vistos;
    bool acepta = true;
    SetAbridorDocumentos([&](const QString& r, const QString& p, const QString& c) {
        vistos << r + u'|' + p + u'|' + c;
        return acepta;
    });
    ui::TestUi ui;
    ViewDocumento(QStringLiteral("/srv/a.pdf"));
    acepta = false;
    ui.answer(ui::Answer::Ok);
    ViewDocumento(QStringLiteral("b.xyz"));
    EXPECT_EQ(vistos, QStringList({QStringLiteral("/srv/a.pdf||/srv/"), QStringLiteral("b.xyz||")}));
    EXPECT_EQ(ui.last().text, QStringLiteral("b.xyz\n\nNo file.\nNo program."));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    SetAbridorDocumentos({});
    Globales().reset();
}

TEST(Documentos, AMissingFileIsNotHandedToTheDesktop)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AbreDocumento(dir.filePath(QStringLiteral("missing.pdf"))));
}

} // namespace
