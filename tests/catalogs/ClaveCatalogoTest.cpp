#include "catalogs/ClaveCatalogo.h"

#include "core/Globales.h"
#include "platform/ui/TestUi.h"

#include "common/InstalacionMuestra.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Clave : public vt::test::InstalacionMuestra {};

} // namespace

TEST_F(Clave, GoodClaveCleansOrRefusesEachKindOfCode)
{
    struct Caso {
        int idioma;
        QString codigo;
        QString nivel;
        QString resultado;
        QStringList mensajes;  // the start of each box, in order
    };
    const QString a = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_");
    const Caso casos[] = {
        {1, QStringLiteral("ab-1 c"), QStringLiteral("EXU"), QStringLiteral("AB-1C"),
         {QStringLiteral("AB-1[ ]C\n\n(Unicode 32) ")}},
        {1, QStringLiteral("A:B"), QStringLiteral("MXE"), QStringLiteral("AB"), {QStringLiteral("A[:]B\n\n(Unicode 58) ")}},
        {1, QStringLiteral("A:B"), QStringLiteral("CXF"), QStringLiteral("A:B"), {}},
        {1, QStringLiteral("***"), QStringLiteral("MXE"), QStringLiteral("***"), {}},
        {1, QStringLiteral(" *** "), QStringLiteral("PXM"), QStringLiteral("***"), {}},
        {1, QStringLiteral("***"), QStringLiteral("FXP"), QStringLiteral("***"), {}},
        {1, QStringLiteral("***"), QStringLiteral("EXU"), CancelaClave,
         {QStringLiteral("[*]**"), QStringLiteral("*[*]*"), QStringLiteral("**[*]")}},
        {1, QStringLiteral("***"), QStringLiteral("USU"), CancelaClave,
         {QStringLiteral("[*]**"), QStringLiteral("*[*]*"), QStringLiteral("**[*]")}},
        {1, QStringLiteral("fecha"), QStringLiteral("CXF"), CancelaClave, {LangText(78, 44)}},
        {1, QStringLiteral("FECHA"), QStringLiteral("MXE"), QStringLiteral("FECHA"), {}},
        {1, QStringLiteral("LPT1"), QStringLiteral("FXP"), CancelaClave, {LangText(88, 44)}},
        {1, QStringLiteral("COM10"), QStringLiteral("MXE"), QStringLiteral("COM10"), {}},
        {1, QStringLiteral("LPT1"), QStringLiteral("CXF"), QStringLiteral("LPT1"), {}},
        {1, QStringLiteral("AÑO"), QStringLiteral("PXM"), QStringLiteral("AO"), {QStringLiteral("A[Ñ]O\n\n(Unicode 209) ")}},
        {4, QStringLiteral("部品-1"), QStringLiteral("PXM"), QStringLiteral("部品1"),
         {QStringLiteral("部品[-]1\n\n(Unicode 45) ")}},
        {5, QStringLiteral("ÑANDÚ"), QStringLiteral("EXU"), QStringLiteral("ÑANDÚ"), {}},
        {1, QStringLiteral("   "), QStringLiteral("EXU"), CancelaClave, {}},
    };
    ASSERT_FALSE(LangText(78, 44).isEmpty() || LangText(88, 44).isEmpty() || LangText(66, 44).isEmpty());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString() + " " + c.nivel.toStdString());
        Globales().IdiomaActual = c.idioma;
        ui::TestUi answers;
        for (qsizetype i = 0; i < c.mensajes.size(); ++i)
            answers.answer(ui::Answer::Ok);
        EXPECT_EQ(GoodClave(c.codigo, c.nivel), c.resultado);
        const QStringList shown = answers.messages();
        ASSERT_EQ(shown.size(), c.mensajes.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].startsWith(c.mensajes[i])) << shown[i].toStdString();
            EXPECT_EQ(answers.shown()[i].icon, ui::Icon::Exclamation);
        }
        // A dropped character's box names the code and, with the allowed
        // set, ends in that set with its "-" or ":".
        if (!shown.isEmpty() && shown[0].contains(QStringLiteral("(Unicode"))) {
            const QString codigo = c.codigo.trimmed().toUpper(); // Qt form: the expected text of plain test codes
            EXPECT_TRUE(shown[0].contains(LangText(66, 44) + u' ' + codigo));
            if (IdiomaDBCS(c.idioma))
                EXPECT_FALSE(shown[0].contains(LangText(77, 44)));
            else
                EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\n\n") + LangText(77, 44) + u' ' + a
                                              + (c.nivel == QLatin1String("CXF") ? u':' : u'-')))
                    << shown[0].toStdString();
        }
    }
}
