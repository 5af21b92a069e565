/*
 * Writes a small menu file to disk and reads it back through LeeMenuOMX, then turns context values
 * into command-line arguments. ArmaComando joins the context into one string of tagged parts,
 * while PreparaComando splits a menu command into program and argument list and, for mode PATH,
 * appends those parts as separate arguments.
 */
#include "core/config/MenuUsuario.h"
#include "platform/vb/VbError.h"

#include "common/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

TEST(MenuUsuario, SectionsEntriesAndTheEditor)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Menu.OMX");
    test::writeAll(path, "[MAIN]\r\n\"Planta\",\"/opt/planta\",\"\"\r\n[OTRA]\r\nx\r\ny\r\n[GRAPH]\r\n\" \"\r\n"
                         "\"Tendencia\",\"/opt/tend -a\",\"PATH\"\r\n[TOOL]\r\n\"Uno\",\"/bin/uno\",\"PATH\"\r\n"
                         "\"Dos, con coma\",\"/bin/dos\",\"X\"\r\n[RICHTEXT]\r\n\"/usr/bin/editor\"\r\n[REPORT]\r\n");
    const MenusUsuarioOMX m = LeeMenuOMX(path);
    ASSERT_EQ(m.ComandosMain.size(), 1);
    EXPECT_EQ(m.ComandosMain[0].caption, QStringLiteral("Planta"));
    // A blank caption starts no entry: the next item is the caption.
    ASSERT_EQ(m.ComandosGraph.size(), 1);
    EXPECT_EQ(m.ComandosGraph[0].caption, QStringLiteral("Tendencia"));
    EXPECT_EQ(m.ComandosGraph[0].modo, QStringLiteral("PATH"));
    ASSERT_EQ(m.ComandosTool.size(), 2);
    // The comma lies inside the quotes, so it belongs to the caption and does not split the entry.
    EXPECT_EQ(m.ComandosTool[1].caption, QStringLiteral("Dos, con coma"));
    EXPECT_TRUE(m.ComandosReport.isEmpty());
    EXPECT_EQ(m.EditorRichText, QStringLiteral("/usr/bin/editor"));

    EXPECT_THROW(LeeMenuOMX(dir.path() + QStringLiteral("/none.OMX")), vb::VbError);
}

TEST(MenuUsuario, ContextAndArgumentVector)
{
    ContextoComando c;
    c.usuario = QStringLiteral("OPER1");
    c.maquina = QStringLiteral("M1");
    // A station made only of spaces counts as empty: the expected string has no part for it.
    c.estacion = QStringLiteral("  ");
    EXPECT_EQ(ArmaComando(c), QStringLiteral("OPER:OPER1 MAQI:M1"));
    // The quotes keep the space inside the program path and are then dropped; -v stays ahead of
    // the context parts.
    const ComandoUsuario path{QStringLiteral("x"), QStringLiteral("\"/opt/my tool\" -v"), QStringLiteral("PATH")};
    ProgramaUsuario p = PreparaComando(path, c);
    EXPECT_EQ(p.programa, QStringLiteral("/opt/my tool"));
    EXPECT_EQ(p.argumentos, (QStringList{QStringLiteral("-v"), QStringLiteral("OPER:OPER1"), QStringLiteral("MAQI:M1")}));

    // A cell value is one argument whatever it holds.
    c.rejillaVisible = true;
    c.caracteristica = QStringLiteral("DIAM");
    c.valor = QStringLiteral("1; rm -rf / \"x\"");
    EXPECT_EQ(ArmaComando(c), QStringLiteral("OPER:OPER1 MAQI:M1 CARA:DIAM VALO:1; rm -rf / \"x\""));
    p = PreparaComando(path, c);
    EXPECT_EQ(p.argumentos.last(), QStringLiteral("VALO:1; rm -rf / \"x\""));
    // These are -v, OPER, MAQI, CARA and VALO; the spaces inside the value add none.
    EXPECT_EQ(p.argumentos.size(), 5);

    // With an empty mode the context stays out of the arguments, although c is still filled.
    const ComandoUsuario plain{QStringLiteral("x"), QStringLiteral("/bin/tool a b"), QStringLiteral("")};
    p = PreparaComando(plain, c);
    EXPECT_EQ(p.argumentos, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
