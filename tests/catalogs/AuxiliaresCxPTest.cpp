#include "catalogs/BloquesTexto.h"
#include "catalogs/ConexionesIns.h"
#include "catalogs/ListasValores.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "catalogs/CatalogoIntacto.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

using Auxiliares = vt::test::CatalogoIntacto;

TEST(BloquesTexto, SlicesArePaddedAndTheTextReadsBackWithoutThePadding)
{
    const QStringList diez = RebanadasTexto(QStringLiteral("0123456789"));
    ASSERT_EQ(diez.size(), 7);
    EXPECT_EQ(diez[0], QStringLiteral("0123456789") + QString(188, u' '));
    for (int n = 1; n < 7; ++n)
        EXPECT_EQ(diez[n], QString(198, u' '));
    EXPECT_EQ(TextoDeRebanadas(QVariantList(diez.begin(), diez.end())), QStringLiteral("0123456789"));

    const QString doscientos = QString(198, u'a') + QStringLiteral("bc");
    const QStringList r = RebanadasTexto(doscientos);
    EXPECT_EQ(r[0], QString(198, u'a'));
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("bc ")));
    // A Null slice counts as empty; blanks inside the text stay.
    EXPECT_EQ(TextoDeRebanadas({QStringLiteral("a  "), QVariant(), QStringLiteral(" b   ")}), QStringLiteral("a   b"));
    // What does not fit in a block is cut, a line feed taking two places.
    EXPECT_EQ(CajaRecortada(QString(1385, u'x') + QStringLiteral("\nz")).size(), 1385);
    EXPECT_EQ(TextoGuardado(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(TextoCaja(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
}

TEST_F(Auxiliares, ABlockIsStoredUnderItsBoundKeyAndReadBack)
{
    db::Conexion con;
    con.Open(Globales().CadenaConfig);
    GrabaBloque(con, QStringLiteral("O'B"), QStringLiteral("Nota"));
    EXPECT_EQ(LeeBloque(con, QStringLiteral("O'B")), QStringLiteral("Nota"));
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from TEX where TEXCLAVE='O''B'"), con);
    EXPECT_EQ(rs.value(QStringLiteral("TEXLIN07")).toString(), QString(198, u' '));
    // A second save replaces the text of the same row.
    GrabaBloque(con, QStringLiteral("O'B"), QStringLiteral("Otra"));
    EXPECT_EQ(LeeBloque(con, QStringLiteral("O'B")), QStringLiteral("Otra"));
    EXPECT_EQ(LeeBloque(con, QStringLiteral("NADA")), QString());
}

TEST_F(Auxiliares, KeyChecksStopAtTheFirstWrongCharacterOrDropEachOne)
{
    // Connections: trimmed, upper case, refused at the first wrong character.
    struct Caso {
        const char* tecleada;
        const char* guardada;   // null: refused
        const char* aviso;
    } casos[] = {{"ab-1", "AB-1", ""},
                 {" x_9 ", "X_9", ""},
                 {"A B", nullptr, "[   ] (32) "},
                 {"ÁB", nullptr, "[ Á ] (193) "}};
    for (const Caso& c : casos) {
        QString aviso;
        const auto k = ChequeaClaveIns(QString::fromUtf8(c.tecleada), &aviso);
        SCOPED_TRACE(c.tecleada);
        if (c.guardada) {
            EXPECT_EQ(k.value_or(QStringLiteral("?")), QString::fromUtf8(c.guardada));
        } else {
            EXPECT_FALSE(k);
            EXPECT_TRUE(aviso.startsWith(QString::fromUtf8(c.aviso) + LangText(20, 61))) << aviso.toStdString();
            EXPECT_TRUE(aviso.endsWith(LangText(77, 44) + QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-")));
        }
    }
    // Text-block keys: each character taken in upper case.
    EXPECT_EQ(PrimerRechazado(QStringLiteral("ab_1"), ConjuntoClaveGuion(), true), -1);
    EXPECT_EQ(PrimerRechazado(QStringLiteral("A B"), ConjuntoClaveGuion(), true), 1);

    // Value lists: each refused character dropped with its own box.
    ui::TestUi ui;
    EXPECT_EQ(CompletaElemento({QStringLiteral("lista"), QStringLiteral("a/b"), QStringLiteral("2")}, {}, 1).clave,
              QStringLiteral("A/B"));
    EXPECT_TRUE(ui.shown().isEmpty());
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(CompletaElemento({QStringLiteral("L"), QStringLiteral("A;B"), {}}, {}, 1).clave, QStringLiteral("AB"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("A[;]B\n\n(Unicode 59) ")));
    EXPECT_TRUE(ui.shown()[0].text.contains(LangText(77, 44) + QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#")));
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(CompletaElemento({QStringLiteral("L"), QStringLiteral("AB-1"), {}}, {}, 4).clave, QStringLiteral("AB1"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_FALSE(ui.shown()[0].text.contains(LangText(77, 44)));
    EXPECT_EQ(CompletaElemento({QStringLiteral("L"), QStringLiteral("缺陷"), {}}, {}, 4).clave, QStringLiteral("缺陷"));
    // The completions of an item typed with empty cells.
    const ElementoAXC vacio = CompletaElemento({QStringLiteral(" "), {}, {}}, QStringLiteral("COLOR"), 1);
    EXPECT_EQ(vacio.tabla, QStringLiteral("COLOR"));
    EXPECT_EQ(vacio.clave, QStringLiteral(".."));
    EXPECT_EQ(vacio.valor, QStringLiteral("1"));
}

TEST(ListasValores, TheItemsQueryBindsTheListAndFollowsTheLanguageOrder)
{
    const ConsultaVTC con = ConsultaElementos({2, 1, 3, 4, 5, 6, 7}, QStringLiteral("A' OR '1'='1"));
    EXPECT_EQ(con.sql, QStringLiteral("Select AXCTABLA,AXCCLAVE,AXCDESC2,AXCVALOR,AXCDESC1,AXCDESC3,AXCDESC4,AXCDESC5,"
                                      "AXCDESC6,AXCDESC7 from AXC where AXCTABLA = ? order by AXCCLAVE"));
    EXPECT_EQ(con.parametros, QVariantList{QStringLiteral("A' OR '1'='1")});
    EXPECT_FALSE(ConsultaElementos({1, 2, 3, 4, 5, 6, 7}, std::nullopt).sql.contains(QStringLiteral("where")));
}

} // namespace
