#include "core/formats/ParamInstrumentos.h"

#include "core/formats/Caracteristicas.h"
#include "tests/core/CatalogoCaracteristicasFixture.h"

#include "platform/ui/TestUi.h"
#include "platform/vb/VbError.h"

namespace vt {
namespace {

using test::CatalogoCaracteristicas;

TEST(ParamInstrumentos, ChannelAndEscapes)
{
    EXPECT_EQ(DecodificaEscapes(SustituyeCanal(QStringLiteral("Q%ch/013"), QStringLiteral("7  "))),
              QStringLiteral("Q7\r"));
    EXPECT_EQ(SustituyeCanal(QStringLiteral("A%CHB%CH"), QStringLiteral(" 12")), QStringLiteral("A12B%CH"));
    EXPECT_EQ(SustituyeCanal(QStringLiteral("SIN"), QStringLiteral("1")), QStringLiteral("SIN"));
    const struct {
        const char* in;
        QString out;
    } casos[] = {
        {"/300", QStringLiteral("/300")},   {"/01", QStringLiteral("/01")},   {"A/0", QStringLiteral("A/0")},
        {"/", QStringLiteral("/")},         {"/0651", QStringLiteral("A1")},  {"//065", QStringLiteral("/A")},
        {"/13/010", QStringLiteral("/13\n")}, {"/255", QString(QChar(0xFF))}, {"/0x9", QStringLiteral("/0x9")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DecodificaEscapes(QString::fromLatin1(c.in)), c.out) << c.in;
    EXPECT_THROW(DecodificaEscapes(QStringLiteral("/256")), vb::VbError);
}

class ParamInstrumentosDb : public CatalogoCaracteristicas {};

TEST_F(ParamInstrumentosDb, SettingsByKindOfConnection)
{
    Inserta(QStringLiteral("INS"),
            {{QStringLiteral("INSCLAVE"), QStringLiteral("SER")}, {QStringLiteral("INSTIPOC"), QStringLiteral(" RS-232 ")},
             {QStringLiteral("INSBAUDI"), QStringLiteral("9600 ")}, {QStringLiteral("INSPARID"), QStringLiteral("N")},
             {QStringLiteral("INSBDATO"), QStringLiteral("8")}, {QStringLiteral("INSBPARO"), QStringLiteral("1")},
             {QStringLiteral("INSHNDSH"), 2}, {QStringLiteral("INSDTRA"), false}, {QStringLiteral("INSRTSA"), true},
             {QStringLiteral("INSBUFFE"), 512}, {QStringLiteral("INSRCVTH"), 3},
             {QStringLiteral("INSRMTIP"), QStringLiteral("10.0.0.1")}, {QStringLiteral("INSTCPPR"), 4000},
             {QStringLiteral("INSCINIC"), QStringLiteral("   ")}, {QStringLiteral("INSCDATO"), QStringLiteral(" Q%ch/013 ")},
             {QStringLiteral("INSINICI"), 2}, {QStringLiteral("INSTERMI"), 13},
             {QStringLiteral("INSTABLA"), QStringLiteral("T1")}});
    Inserta(QStringLiteral("INS"),
            {{QStringLiteral("INSCLAVE"), QStringLiteral("RED")}, {QStringLiteral("INSTIPOC"), QStringLiteral("TCP/IP")},
             {QStringLiteral("INSHNDSH"), 2}, {QStringLiteral("INSBUFFE"), 512},
             {QStringLiteral("INSRMTIP"), QStringLiteral("127.0.0.1")}, {QStringLiteral("INSTCPPR"), 5025},
             {QStringLiteral("INSCDATO"), QStringLiteral("MEAS/013/010")}});
    Inserta(QStringLiteral("INS"),
            {{QStringLiteral("INSCLAVE"), QStringLiteral("USB")}, {QStringLiteral("INSTIPOC"), QStringLiteral("GComm")},
             {QStringLiteral("INSCDATO"), QStringLiteral("G1")}});

    RegCaracteristica s;
    s.CanalEquipo = QStringLiteral("7  ");
    InitComParameters(QStringLiteral(" SER "), s);
    EXPECT_EQ(s.TipoCom, QStringLiteral("RS-232"));
    EXPECT_EQ(s.ParametrosCom, QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(s.Handshake, 2);
    EXPECT_FALSE(s.DTRActivo);
    EXPECT_TRUE(s.RTSActivo);
    EXPECT_EQ(s.TamBuffer, 512);
    EXPECT_EQ(s.UmbralRecepcion, 3);
    EXPECT_EQ(s.HostRemoto, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.PuertoRemoto, 1007);
    EXPECT_EQ(s.ComandoInicio, QStringLiteral("   ")); // blank command kept as stored
    EXPECT_EQ(s.ComandoDato, QStringLiteral("Q7\r"));
    EXPECT_EQ(s.InicioTrama, 2);
    EXPECT_EQ(s.FinTrama, 13);
    EXPECT_EQ(s.TablaTramas, QStringLiteral("T1"));

    RegCaracteristica t;
    InitComParameters(QStringLiteral("RED"), t);
    EXPECT_EQ(t.ParametrosCom, QStringLiteral("127.0.0.1,5025"));
    EXPECT_EQ(t.Handshake, 1);
    EXPECT_EQ(t.TamBuffer, 1024);
    EXPECT_TRUE(t.DTRActivo);
    EXPECT_EQ(t.ComandoDato, QStringLiteral("MEAS\r\n"));

    RegCaracteristica u;
    InitComParameters(QStringLiteral("USB"), u);
    EXPECT_EQ(u.TipoCom, QStringLiteral("GComm"));
    EXPECT_EQ(u.ParametrosCom, QStringLiteral("G1"));
    EXPECT_EQ(u.UmbralRecepcion, 1);

    // An unknown instrument: reported, and only kind and settings emptied.
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    InitComParameters(QStringLiteral("NADA "), s);
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("NADA. ")));
    EXPECT_TRUE(s.TipoCom.isEmpty());
    EXPECT_TRUE(s.ParametrosCom.isEmpty());
    EXPECT_EQ(s.TamBuffer, 512);
}

TEST_F(ParamInstrumentosDb, CodeAboveACharacterStopsTheFilling)
{
    Inserta(QStringLiteral("INS"),
            {{QStringLiteral("INSCLAVE"), QStringLiteral("MAL")}, {QStringLiteral("INSTIPOC"), QStringLiteral("TCP/IP")},
             {QStringLiteral("INSRMTIP"), QStringLiteral("127.0.0.1")}, {QStringLiteral("INSTCPPR"), 7000},
             {QStringLiteral("INSCDATO"), QStringLiteral("X/299")}, {QStringLiteral("INSINICI"), 2}});
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    RegCaracteristica r;
    InitComParameters(QStringLiteral("MAL"), r);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Module1. InitComParameters.\n\n")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_EQ(r.ParametrosCom, QStringLiteral("127.0.0.1,7000")); // the steps before it stand
    EXPECT_EQ(r.InicioTrama, 0);                                 // the later ones are not run
}

TEST_F(ParamInstrumentosDb, AutomaticColumnsOfAFormatGetTheirInstrument)
{
    Inserta(QStringLiteral("INS"),
            {{QStringLiteral("INSCLAVE"), QStringLiteral("RED")}, {QStringLiteral("INSTIPOC"), QStringLiteral("TCP/IP")},
             {QStringLiteral("INSRMTIP"), QStringLiteral("127.0.0.1")}, {QStringLiteral("INSTCPPR"), 5025},
             {QStringLiteral("INSCDATO"), QStringLiteral("R%CH/013")}});
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A1"), 1);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A2"), 2);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("M1"), 3);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("A3"), 4);
    for (const char* c : {"A1", "A2"})
        Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QString::fromLatin1(c),
            {{QStringLiteral("CXPCAPTU"), QStringLiteral("A")}, {QStringLiteral("CXPEQUIP"), QStringLiteral("RED")},
             {QStringLiteral("CXPCANAL"), QString::fromLatin1(c).right(1)}});
    Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("M1"),
        {{QStringLiteral("CXPEQUIP"), QStringLiteral("RED")}});
    Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("A3"),
        {{QStringLiteral("CXPCAPTU"), QStringLiteral("A")}, {QStringLiteral("CXPEQUIP"), QStringLiteral("OTRO")}});
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok); // the unknown instrument of A3
    EstadoGlobal& g = Globales();
    LeeColumnasFormato(QStringLiteral("F1"), g.Caracteristicas);
    LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("M1"), QStringLiteral("P1"), false);
    CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("P1"), QStringLiteral("M1"));
    EXPECT_EQ(g.Caracteristicas[1].ComandoDato, QStringLiteral("R1\r"));
    EXPECT_EQ(g.Caracteristicas[2].ComandoDato, QStringLiteral("R2\r"));
    EXPECT_EQ(g.Caracteristicas[2].ParametrosCom, QStringLiteral("127.0.0.1,5025"));
    EXPECT_TRUE(g.Caracteristicas[3].TipoCom.isEmpty()); // typed column: no instrument read
    EXPECT_TRUE(g.Caracteristicas[4].TipoCom.isEmpty());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("OTRO. ")));
}

} // namespace
} // namespace vt
