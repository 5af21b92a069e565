// The readings of the series windows' instruments, without a window.

#include "sheet/SerieInstrumento.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

// Feeds the text one character at a time, as Recibe takes it, and gives the last event that was
// not Nada. When a text holds several frames, the earlier events are lost to the caller, who has
// to look at n instead.
SerieIndicador::Evento Envia(SerieIndicador& s, const QString& texto)
{
    SerieIndicador::Evento ultimo = SerieIndicador::Evento::Nada;
    for (const QChar c : texto) {
        const SerieIndicador::Evento e = s.Recibe(c);
        if (e != SerieIndicador::Evento::Nada)
            ultimo = e;
    }
    return ultimo;
}

TEST(SerieIndicador, AnMX8CSeriesOfTwentyOneFramesUsesTheLastTwenty)
{
    SerieIndicador s;
    s.Mux = QStringLiteral("MX8C");
    s.Canal = 1;
    s.Inicia();
    // The first reading may be what the multiplexer held from before.
    EXPECT_EQ(Envia(s, QStringLiteral("CH01A+0099.000\r")), SerieIndicador::Evento::Lectura);
    // Twenty readings from 10.01 to 10.20, zero-filled to eight characters: k = 1 sends
    // CH01A+0010.010.
    for (int k = 1; k <= 20; ++k)
        Envia(s, QStringLiteral("CH01A+%1\r").arg(10.0 + k * 0.01, 8, 'f', 3, QLatin1Char('0')));
    // n counts the 99.000 as well, but the figures below leave it out; otherwise Max would be 99.
    EXPECT_EQ(s.n, 21);
    EXPECT_DOUBLE_EQ(s.Min, 10.01);
    EXPECT_DOUBLE_EQ(s.Max, 10.20);
    // 10.20 - 10.01 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(s.Rng, 0.19, 1e-9);
    EXPECT_DOUBLE_EQ(s.Dato, 10.20);
    // The stop key of the instrument ends the series, not a reading.
    EXPECT_EQ(Envia(s, QStringLiteral("  F\r")), SerieIndicador::Evento::Parar);
    EXPECT_EQ(s.n, 21);
}

TEST(SerieIndicador, FramesWithoutTheirLabelStayAndGrow)
{
    SerieIndicador s;
    s.Mux = QStringLiteral("MX8C");
    s.Canal = 3;
    s.Inicia();
    // Too short: collected, not read.
    EXPECT_EQ(Envia(s, QStringLiteral("3A+1\r")), SerieIndicador::Evento::Nada);
    EXPECT_EQ(s.n, 0);
    // The text stays without its carriage return, ready for more characters to join it.
    EXPECT_EQ(s.Recibido, QStringLiteral("3A+1"));
    s.Inicia();
    // Another channel's frame stays; a frame split over two events is read
    // once its carriage return arrives.
    EXPECT_EQ(Envia(s, QStringLiteral("CH02A+0012.000\r")), SerieIndicador::Evento::Nada);
    EXPECT_EQ(Envia(s, QStringLiteral("CH03A+001")), SerieIndicador::Evento::Nada);
    EXPECT_EQ(Envia(s, QStringLiteral("2.500\r")), SerieIndicador::Evento::Lectura);
    EXPECT_EQ(s.n, 1);
    // A reading empties the buffer, including the frame of channel 2 that was waiting in front.
    EXPECT_TRUE(s.Recibido.isEmpty());
    // With both frames in one text the label decides: 12.5 from CH03A, not the 12 that comes
    // first.
    EXPECT_EQ(LecturaIndicador(s.Mux, 3, QStringLiteral("CH02A+0012.000CH03A+0012.500")), 12.5);
}

TEST(SerieIndicador, PressureIndicatorsAndTheirSign)
{
    struct Caso {
        const char* mux;
        const char* trama;
        double valor;
    } casos[] = {
        {"DXDC", "#01PS=+12.3456\n", 12.3456},
        {"DXDC", "#01PS=-12.3456\n", -12.3456},
        {"YP200C", "\x02NW:+0001.25\x03", 1.25},
        {"MUX10C", "CH04A+0003.250\r", 3.25},
    };
    for (const Caso& c : casos) {
        SerieIndicador s;
        s.Mux = QString::fromLatin1(c.mux);
        // Matches the CH04A frame of the MUX10C. The DXDC frames say 01 and are read all the same,
        // so their number is not compared with the channel.
        s.Canal = 4;
        s.Inicia();
        Envia(s, QString::fromLatin1(c.trama));
        // Sent twice, so n == 2 shows that the first frame counts and that nothing left over from
        // it spoils the second.
        Envia(s, QString::fromLatin1(c.trama));
        EXPECT_EQ(s.n, 2) << c.mux;
        EXPECT_DOUBLE_EQ(s.Dato, c.valor) << c.mux;
    }
    // A number beyond the runtime's range is no reading, and no fault.
    EXPECT_FALSE(LecturaIndicador(QStringLiteral("DXDC"), 1, QStringLiteral("PS=-1.D501\n")));
    EXPECT_FALSE(LecturaIndicador(QStringLiteral("MX8C"), 1, QStringLiteral("CH01A+1.D501  \r")));
    EXPECT_EQ(ValoresTableta(QStringLiteral("HRD=9D9999 DIA= 10.05")).size(), 1u);
    // DXDC2 reads psi below the atmosphere and gives inches of mercury.
    const std::optional<double> v = LecturaIndicador(QStringLiteral("DXDC2"), 1, QStringLiteral("PS=+5.0000\n"));
    ASSERT_TRUE(v);
    // 5 psi is about 10.18 inches of mercury, and the sign turns because the reading lies below
    // the atmosphere. Rounded to hundredths so the check does not hang on further decimals of the
    // factor.
    EXPECT_DOUBLE_EQ(std::round(*v * 100) / 100, -10.18);
}

TEST(SerieIndicador, ARunWithoutTerminatorIsDroppedOnceUpToItsEnd)
{
    SerieIndicador s;
    s.Mux = QStringLiteral("DXDC");
    s.Canal = 1;
    s.Inicia();
    int desbordes = 0;
    // Three times the limit: the overflow must be announced when it happens and not again for the
    // rest of the same run.
    for (qsizetype k = 0; k < 3 * kLimiteSerie; ++k)
        desbordes += s.Recibe(QLatin1Char('x')) == SerieIndicador::Evento::Desborde;
    EXPECT_EQ(desbordes, 1);
    EXPECT_LE(s.Recibido.size(), kLimiteSerie);
    // The first line feed closes the dropped run and takes PS=+1.0 with it, so only PS=+2.0 is
    // counted.
    Envia(s, QStringLiteral("PS=+1.0\nPS=+2.0\n"));
    EXPECT_EQ(s.n, 1) << "the dropped run ends at its line feed; the next frame counts";
}

TEST(SerieIndicador, RequestsOfEachKind)
{
    EXPECT_EQ(PeticionIndicador(QStringLiteral("MUX10C"), 3), QByteArray("3\r"));
    // The channel goes out as two digits here, but as a bare digit for the MUX10C above.
    EXPECT_EQ(PeticionIndicador(QStringLiteral("DXDC2"), 3), QByteArray("#03PS\r"));
    // The request is the same whatever the channel. The literal is split because B would be read
    // as part of the escape.
    EXPECT_EQ(PeticionIndicador(QStringLiteral("YP200C"), 3), QByteArray("\x02" "B\x03"));
    // An MX8C is not asked for readings; it has a start and an end command instead.
    EXPECT_TRUE(PeticionIndicador(QStringLiteral("MX8C"), 3).isEmpty());
    // The length is given because the fourth byte is zero. That byte alone separates the start
    // command from the end one, where it is FF.
    EXPECT_EQ(ComandoInicioMX8C(2), QByteArray("E2d\0\r", 5));
    EXPECT_EQ(ComandoFinMX8C(2), QByteArray("E2d\xff\r", 5));
}

TEST(EscrituraIndicador, WhatEachKeyWritesAndWhereTheCursorGoes)
{
    using E = Estadistico;
    // valores is in writing order, which is all that separates MX8C3 from MX8C3A. columnas is one
    // less than the number of values, negated: three values give -2, a single one 0. minimo is the
    // number of readings expected from MinimoLecturas.
    struct Caso {
        const char* equipo;
        std::vector<E> valores;
        int columnas, minimo;
    } casos[] = {
        {"MX8C1", {E::Minimo}, 0, 20},
        {"MX8C2", {E::Maximo}, 0, 20},
        {"MX8C4", {E::Rango}, 0, 20},
        {"MX8C3", {E::Minimo, E::Maximo}, -1, 20},
        {"MX8C3A", {E::Maximo, E::Minimo}, -1, 20},
        {"MX8C5", {E::Minimo, E::Rango}, -1, 20},
        {"MX8C6", {E::Maximo, E::Rango}, -1, 20},
        {"MX8C7", {E::Minimo, E::Maximo, E::Rango}, -2, 20},
        {"MX8C7A", {E::Maximo, E::Minimo, E::Rango}, -2, 20},
        {"MX8C9", {E::Minimo, E::Maximo}, -1, 20},
        {"MUX10C", {E::Minimo, E::Maximo}, -1, 20},
        {"DXDC", {E::Minimo, E::Maximo}, -1, 10},
        {"DXDC2", {E::Minimo, E::Maximo}, -1, 10},
        {"YP200C", {E::Minimo, E::Maximo}, -1, 10},
    };
    for (const Caso& c : casos) {
        const QString k = QString::fromLatin1(c.equipo);
        EXPECT_TRUE(EsEquipoIndicador(k)) << c.equipo;
        const EscrituraSerie e = EscrituraIndicador(k);
        EXPECT_EQ(e.valores, c.valores) << c.equipo;
        EXPECT_EQ(e.columnas, c.columnas) << c.equipo;
        EXPECT_EQ(MinimoLecturas(k), c.minimo) << c.equipo;
    }
    // The key's suffix is cut for the MX8C family, but DXDC2 keeps its digit because it is read
    // and converted differently from DXDC.
    EXPECT_EQ(MuxDeEquipo(QStringLiteral("MX8C7A")), QStringLiteral("MX8C"));
    EXPECT_EQ(MuxDeEquipo(QStringLiteral("DXDC2")), QStringLiteral("DXDC2"));
    EXPECT_FALSE(EsEquipoIndicador(QStringLiteral("SOTAXP")));
    // The two groups are separate: a pre-capture instrument is not an indicator.
    EXPECT_TRUE(EsEquipoPreCaptura(QStringLiteral("SOTAXP")));
    EXPECT_FALSE(EsEquipoIndicador(QStringLiteral("GENERICO")));
}

TEST(PreCapturaLinea, ATabletLineFillsOneValueOfEachColumn)
{
    LineaPreCaptura l;
    std::vector<ValorTableta> v;
    // Values are gathered from whatever Recibe returns at each character, so the test does not
    // depend on which character completes the line.
    for (const QChar c : QStringLiteral("HRD= 12.30 DIA= 10.05 THK=  4.21\r\n"))
        for (const ValorTableta& x : l.Recibe(c))
            v.push_back(x);
    ASSERT_EQ(v.size(), 3u);
    // Columns follow the tag: HRD is 1, DIA 2 and THK 3.
    EXPECT_EQ(v[0].columna, 1);
    EXPECT_DOUBLE_EQ(v[0].valor, 12.30);
    EXPECT_EQ(v[1].columna, 2);
    EXPECT_DOUBLE_EQ(v[1].valor, 10.05);
    EXPECT_EQ(v[2].columna, 3);
    EXPECT_DOUBLE_EQ(v[2].valor, 4.21);
    // A tag without eight characters after it gives nothing.
    EXPECT_TRUE(ValoresTableta(QStringLiteral("xxxxxxHRD=12")).empty());
    // Two hardness values on one line count twice.
    EXPECT_EQ(ValoresTableta(QStringLiteral("HRD=  11.1 HRD=  11.2  ")).size(), 2u);
}

TEST(TextoPieVentana, KeyChannelPortRoutingAndKey)
{
    RegCaracteristica c;
    c.Equipo = QStringLiteral("MX8C7 ");
    c.CanalEquipo = QStringLiteral("2  ");
    c.Puerto = 3;
    c.ParametrosCom = QStringLiteral("9600,N,8,1");
    c.TeclaTras = QStringLiteral("RIGHT");
    // The blank after the key is cut but the two after the channel stay, and with the separator
    // they make three before COM3. RIGHT adds no key text, and without RuteoPorCanal the routing
    // words are left out.
    EXPECT_EQ(TextoPieVentana(c, QStringLiteral("por canal")), QStringLiteral(" MX8C7-2   COM3:9600,N,8,1"));
    // A blank channel drops the dash as well, leaving one space before COM3.
    c.CanalEquipo = QStringLiteral("   ");
    c.RuteoPorCanal = true;
    c.TeclaTras = QStringLiteral("DOWN");
    EXPECT_EQ(TextoPieVentana(c, QStringLiteral("por canal")),
              QStringLiteral(" MX8C7 COM3:9600,N,8,1 por canal {down}"));
}

} // namespace
} // namespace vt
