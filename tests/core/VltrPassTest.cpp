// The database password file and the database choice file.

#include "core/kinds/ConexionBD.h"
#include "core/kinds/DirecBD.h"
#include "core/kinds/VltrPass.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vt;

TEST(VltrPass, WrittenOwnerOnlyAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VLTRPASS.OMX");
    for (const QString& clave : {QStringLiteral("aaaa~!Zz09"), QStringLiteral("\"quoted\""), QString()}) {
        ASSERT_TRUE(EscribeVltrPass(path, clave));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith('"') && bytes.endsWith("\"\r\n")) << bytes.constData();
        if (!clave.isEmpty()) {
            EXPECT_FALSE(bytes.contains(clave.toLatin1()));
        }
        for (char c : bytes.mid(1, bytes.size() - 4))
            EXPECT_TRUE(c >= 33 && c <= 126);
        EXPECT_EQ(LeeVltrPass(path), clave);
    }
    // Repeated characters do not show as repeated.
    EXPECT_NE(CifraClave("aaaa").count(CifraClave("a")), 4);
    // Blanks and accents cannot be stored; the old file stays.
    QString why;
    EXPECT_FALSE(EscribeVltrPass(path, QStringLiteral("con blanco"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(EscribeVltrPass(path, QStringLiteral("contraseña")));
    EXPECT_EQ(LeeVltrPass(path), QString());
    EXPECT_EQ(LeeVltrPass(dir.filePath("none.OMX")), QString());
}

TEST(VltrPass, CharacterOutsideTheRangeIsReportedAndSkipped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VLTRPASS.OMX");
    const QString cifrada = CifraClave("abc");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("\"" + cifrada.left(2) + " " + cifrada.mid(2) + "\"\r\n").toLatin1());
    f.close();
    QList<QChar> bad;
    const QString clave = LeeVltrPass(path, [&](QChar c) { bad.append(c); });
    EXPECT_EQ(bad, QList<QChar>{QChar(u' ')});
    EXPECT_EQ(clave, "abc");
}

TEST(DirecBD, ItemsEntriesAndTheDialogsLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VTDIREC.OMX");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[IMAGE]\r\n\"C:\\Veltrano\\Tutorial\\Image\\\"\r\n[SQLSERVER]\r\nSERVER,Veltrano,\" veltrano \"\r\n"
            "[JET4]\r\nC:\\Veltrano\\Tutorial\\\r\n");
    f.close();
    QStringList items;
    ASSERT_TRUE(LeeItemsDirec(path, &items));
    EXPECT_EQ(items, (QStringList{"[IMAGE]", "C:\\Veltrano\\Tutorial\\Image\\", "[SQLSERVER]", "SERVER", "Veltrano", " veltrano ",
                                  "[JET4]", "C:\\Veltrano\\Tutorial\\"}));
    EXPECT_EQ(CuentaEntradasDirec(items), 2);
    const DirecDialogo d = LeeDirecDialogo(items);
    EXPECT_EQ(d.imagenes, "C:\\Veltrano\\Tutorial\\Image\\");
    EXPECT_EQ(d.tipo, "[SQLSERVER]");
    EXPECT_EQ(d.servidor, "SERVER");
    EXPECT_EQ(d.catalogo, "Veltrano");
    EXPECT_EQ(d.usuario, "veltrano"); // as the start-up reads it
    EXPECT_EQ(d.carpetaJet, "C:\\Veltrano\\Tutorial\\");

    const DirecDialogo j = LeeDirecDialogo({"[IMAGE]", "/img/", "[JET4]", "/jet/", "[INFORMIX10]", "srv", "cat", "usr"});
    EXPECT_EQ(j.carpetaJet, "/jet/");
    EXPECT_EQ(j.otroTipo, "[INFORMIX10]");
    EXPECT_EQ(j.usuario, "usr");
    EXPECT_EQ(LeeDirecDialogo({"[IMAGE]"}).tipo, "");

    EXPECT_EQ(LineasDirec("/img/", "[JET4]", "/jet/", "srv", "cat", "usr", "[INFORMIX10]"),
              (QStringList{"[IMAGE]", "\"/img/\"", "[JET4]", "\"/jet/\"", "[INFORMIX10]", "\"srv\"", "\"cat\"", "\"usr\""}));
    EXPECT_EQ(LineasDirec("/img/", "[JET4]", "/jet/", "srv", "cat", "usr", "[JET4]")[4], "[SQLSERVER]");
    EXPECT_EQ(LineasDirec("/img/", "[MSOLEDBSQL]", "/jet/", "srv", "cat", ""),
              (QStringList{"[IMAGE]", "\"/img/\"", "[MSOLEDBSQL]", "\"srv\"", "\"cat\"", "\"\"", "[JET4]", "\"/jet/\""}));
    // What is written reads back as the same items.
    const QStringList lines = LineasDirec("/img/", "[SYBASE9]", "/jet/", "eng", "Veltrano", "vt");
    ASSERT_TRUE(EscribeDirec(path, lines));
    ASSERT_TRUE(LeeItemsDirec(path, &items));
    EXPECT_EQ(items, (QStringList{"[IMAGE]", "/img/", "[SYBASE9]", "eng", "Veltrano", "vt", "[JET4]", "/jet/"}));
    EXPECT_FALSE(LeeItemsDirec(dir.filePath("none.OMX"), &items));
}

TEST(DirecBD, TheDialogCountsEntriesAsTheStartUpReadsThem)
{
    // Quoted tags with blanks are entries for the start-up, so the dialog
    // must see a multi-database file here and leave it alone.
    const QStringList items{"[IMAGE]", "/img/", " [JET4]", "/planta1/", "[JET4] ", "/planta2/", "[SQLSERVER]", "srv", "cat", "usr"};
    EXPECT_EQ(CuentaEntradasDirec(items), 3);
    EXPECT_EQ(CuentaEntradasDirec(items), int(EntradasDirec(items).entradas.size()));
    // A tag among a server entry's values is a value, not an entry.
    EXPECT_EQ(CuentaEntradasDirec({"[IMAGE]", "/img/", "[SQLSERVER]", "[JET4]", "cat", "usr", "[JET4]", "/jet/"}), 2);
}

// Quoted items keep their blanks through the file's reader; the dialog must
// still tick the kind the program starts on and show that entry's values.
TEST(DirecBD, TheDialogReadsTheKindAndValuesAsTheStartUpDoes)
{
    struct Caso {
        const char* nombre;
        QByteArray archivo;
        DirecDialogo esperado;
    };
    const QList<Caso> casos{
        {"server tag with blanks", "[IMAGE]\r\n/img/\r\n\" [SQLSERVER] \"\r\n\" srv \"\r\n\"cat \"\r\n\" vt\"\r\n[JET4]\r\n\" /jet/ \"\r\n",
         {"/img/", "[SQLSERVER]", "/jet/", "srv", "cat", "vt", "[JET4]"}},
        {"JET tag with a trailing blank", "[IMAGE]\r\n/img/\r\n\"[JET4] \"\r\n/vt/\r\n[INFORMIX10]\r\nol\r\ncat\r\nusr\r\n",
         {"/img/", "[JET4]", "/vt/", "ol", "cat", "usr", "[INFORMIX10]"}},
        {"lines ended by CR alone", "[IMAGE]\r/img/\r\" [INFORMIX10]\"\r ol \r\"cat\"\rvt  \r[JET4]\r\"/jet/ \"\r",
         {"/img/", "[INFORMIX10]", "/jet/", "ol", "cat", "vt", "[JET4]"}},
        {"an item before the first tag", "[IMAGE]\r\n/img/\r\nviejo\r\n[JET4]\r\n/jet/\r\n",
         {"/img/", "[JET4]", "/jet/", "", "", "", ""}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("VTDIREC.OMX");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.archivo);
        f.close();
        QStringList items;
        ASSERT_TRUE(LeeItemsDirec(path, &items));
        const DirecDialogo d = LeeDirecDialogo(items);
        EXPECT_EQ(d.imagenes, c.esperado.imagenes);
        EXPECT_EQ(d.tipo, c.esperado.tipo);
        EXPECT_EQ(d.carpetaJet, c.esperado.carpetaJet);
        EXPECT_EQ(d.servidor, c.esperado.servidor);
        EXPECT_EQ(d.catalogo, c.esperado.catalogo);
        EXPECT_EQ(d.usuario, c.esperado.usuario);
        EXPECT_EQ(d.otroTipo, c.esperado.otroTipo);
        // The kind the start-up takes is the one ticked.
        EXPECT_EQ(EntradasDirec(items).entradas.value(0).tipo, d.tipo);
    }
}
