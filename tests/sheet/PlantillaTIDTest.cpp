// Labelled-frame templates: both forms load into a port's tables, read in
// memory exactly as the field reader reads a file, and place the values
// they find in a frame.

#include "core/Utilidades.h"
#include "platform/vb/Locale.h"
#include "sheet/PlantillaTID.h"

#include <gtest/gtest.h>

using namespace vt;
using Tipo = AccionTrama::Tipo;

namespace {

class PlantillaTID : public ::testing::Test {
protected:
    void SetUp() override
    {
        vb::ResetLocale();
        ctx.indice = 1;
        ctx.claves = {QStringLiteral("PESO"), QStringLiteral("LARGO"), QStringLiteral("ANCHO")};
        ctx.canales = {QStringLiteral(""), QStringLiteral("02"), QStringLiteral("3")};
    }

    AccionesTrama load(const QString& plantilla, const QString& frame, int port = 1)
    {
        EXPECT_FALSE(ComInitTablaTID(tablas, port, plantilla).has_value()) << plantilla.toStdString();
        return TablaBusca(tablas, frame, port, ctx);
    }

    EtiquetasTID tablas;
    ContextoTrama ctx;
};

AccionTrama Cell(const QString& v)
{
    AccionTrama a;
    a.valor = v;
    return a;
}

AccionTrama Into(int i, const QString& v)
{
    AccionTrama a;
    a.tipo = Tipo::Caracteristica;
    a.indice = i;
    a.valor = v;
    return a;
}

} // namespace

TEST_F(PlantillaTID, FieldFormWithAndWithoutSeparatorField)
{
    // Without "SEP=" the first field is the title and the groups follow.
    EXPECT_EQ(load(QStringLiteral("Balanza,W:,2,5,LARGO,FIN"), QStringLiteral("W: 12.50 kg")),
              AccionesTrama{Into(2, "12.50")});
    EXPECT_EQ(tablas.puertos[1].separador, -99);
    // With it, the title is the second field; the code is case-blind.
    EXPECT_EQ(load(QStringLiteral("sep=44,Balanza,W:,2,5,LARGO"), QStringLiteral("W: 12.50 kg")),
              AccionesTrama{Into(2, "12.50")});
    EXPECT_EQ(tablas.puertos[1].separador, 44);
    ASSERT_EQ(tablas.puertos[1].entradas.size(), 1u);
    // Line ends separate like commas, quotes enclose commas, "FIN" trimmed
    // ends the template, and a trailing group cut short is not an entry.
    load(QStringLiteral("\"Title, with comma\"\r\n\"A,B\",1,3,PESO\r\n C:,1,2,ANCHO\r\n FIN \r\nX:,1,2,LARGO"),
         QString());
    ASSERT_EQ(tablas.puertos[1].entradas.size(), 2u);
    EXPECT_EQ(tablas.puertos[1].entradas[0].texto, QStringLiteral("A,B"));
    EXPECT_EQ(tablas.puertos[1].entradas[1].texto, QStringLiteral("C:"));
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("A,B123 C:45"), 1, ctx),
              (AccionesTrama{Into(1, "123"), Into(3, "45")}));
    load(QStringLiteral("T,A:,1,2,PESO,B:,1"), QString());
    EXPECT_EQ(tablas.puertos[1].entradas.size(), 1u);
}

TEST_F(PlantillaTID, TabSeparatedFieldsBecomeFifteenCharacterColumns)
{
    ASSERT_FALSE(ComInitTablaTID(tablas, 3, QStringLiteral("SEP=9,Tabs,,1,7,,,16,7,,FIN")).has_value());
    EXPECT_EQ(tablas.puertos[3].separador, 9);
    const QString frame = ExpandeSeparador(QStringLiteral("12.5\t13.75"), tablas.puertos[3].separador);
    EXPECT_EQ(TablaBusca(tablas, frame, 3, ctx), (AccionesTrama{Cell("12.5   "), Cell("13.75")}));
}

TEST_F(PlantillaTID, TaggedFormEntries)
{
    const QString plantilla = QStringLiteral(
        " <tid> \r\n"
        "<sep_char>59</sep_char>\r\n"
        "<text>ignored before any label</text>\r\n"
        "<label>\r\n"
        "  <TEXT>P=</TEXT>\r\n"
        "<column>PESO</column>\r\n"
        "<label>\r\n"
        "<channel_text>CH2</channel_text>\r\n"
        "<channel_id>2</channel_id>\r\n"
        "<text>V=</text>\r\n"
        "<start>2</start>\r\n"
        "<length>4</length>\r\n"
        "<unknown>x</unknown>\r\n"
        "<label>\r\n"
        "<text>Q=</text>\r\n"
        "</TID>\r\n"
        "<label>\r\n");
    ASSERT_FALSE(ComInitTablaTID(tablas, 0, plantilla).has_value());
    const TablaTID& t = tablas.puertos[0];
    EXPECT_EQ(t.separador, 59);
    ASSERT_EQ(t.entradas.size(), 3u);
    // An entry without start and length reads 7 characters right after its text.
    EXPECT_EQ(t.entradas[2].inicio, 1);
    EXPECT_EQ(t.entradas[2].largo, 7);
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("P=1234567x CH2 V= 5.25x Q=abcdefghij"), 0, ctx),
              (AccionesTrama{Into(1, "1234567"), Into(2, "5.25"), Cell("abcdefg")}));
    // The channel text decides whether the entry applies at all.
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("P=1 V= 5.25"), 0, ctx), (AccionesTrama{Into(1, "1 V= 5.")}));
    ASSERT_FALSE(ComInitTablaTID(tablas, 0, QStringLiteral("<TID>\r\n<label>\r\n<text>A</text>\r\n")).has_value());
    EXPECT_EQ(tablas.puertos[0].separador, -99);
}

TEST_F(PlantillaTID, DestinationsThatDoNotExistPlaceNothing)
{
    // A column naming no characteristic, a channel id no column has, a
    // missing label: nothing; the entries after them still place theirs.
    EXPECT_EQ(load(QStringLiteral("T,A:,1,3,NOEXISTE,B:,1,3,,FIN"), QStringLiteral("A:111 B:222")),
              AccionesTrama{Cell("222")});
    ASSERT_FALSE(ComInitTablaTID(tablas, 2,
                                 QStringLiteral("<TID>\r\n<label>\r\n<channel_id>7</channel_id>\r\n"
                                                "<label>\r\n<channel_id>03</channel_id>\r\n</TID>"))
                     .has_value());
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("9.5"), 2, ctx), AccionesTrama{Into(3, "9.5")});
    EXPECT_TRUE(load(QStringLiteral("T,Z:,1,3,PESO"), QStringLiteral("A:111")).empty());
    // Starts and lengths outside the frame take what exists.
    EXPECT_EQ(load(QStringLiteral("T,A:,-5,8,PESO,A:,1,-2,LARGO,A:,9,3,ANCHO"), QStringLiteral("A:111")),
              (AccionesTrama{Into(1, "A:11"), Into(2, ""), Into(3, "")}));
}

TEST_F(PlantillaTID, LoadErrorsKeepWhatWasRead)
{
    const auto e = ComInitTablaTID(tablas, 4, QStringLiteral("T,A:,1,3,PESO,B:,99999,3,LARGO,C:,1,3,ANCHO"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number, 6);
    EXPECT_EQ(tablas.puertos[4].entradas.size(), 1u);
    EXPECT_EQ(TextoErrorTID(QStringLiteral("VLTRMain"), 4, QStringLiteral("T,B:"), *e),
              QStringLiteral("VLTRMain. ComInitTablaTID(4, T,B:)\n\n") + e->source + "\n6.- " + e->description);
    // A reload starts from an empty table; an empty template leaves it empty.
    ASSERT_FALSE(ComInitTablaTID(tablas, 4, QString()).has_value());
    EXPECT_TRUE(tablas.puertos[4].entradas.empty());
    EXPECT_EQ(tablas.puertos[4].separador, -99);
    for (int port : {-1, 9}) {
        const auto bad = ComInitTablaTID(tablas, port, QStringLiteral("T,A:,1,3,PESO"));
        ASSERT_TRUE(bad.has_value());
        EXPECT_EQ(bad->number, 9);
        EXPECT_TRUE(TablaBusca(tablas, QStringLiteral("A:1"), port, ctx).empty());
    }
}

TEST_F(PlantillaTID, PortsKeepTheirOwnTemplates)
{
    ASSERT_FALSE(ComInitTablaTID(tablas, 1, QStringLiteral("T,A:,1,3,PESO")).has_value());
    ASSERT_FALSE(ComInitTablaTID(tablas, 2, QStringLiteral("T,A:,1,3,LARGO")).has_value());
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("A:123"), 1, ctx), AccionesTrama{Into(1, "123")});
    EXPECT_EQ(TablaBusca(tablas, QStringLiteral("A:123"), 2, ctx), AccionesTrama{Into(2, "123")});
}
