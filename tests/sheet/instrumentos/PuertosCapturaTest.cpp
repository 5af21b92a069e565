/*
 * Checks how instrument ports open, cut their input into frames and answer back, over real
 * pseudo-terminals and local TCP sockets. The test plays the instrument on the far end, and frames
 * travel through the event loop to the Trama callback, which Recogidas files by port number. Since
 * delivery depends on that loop, the tests wait with Espera: with a condition until something
 * arrives, or with one that is never true to let a fixed time pass and show that nothing more
 * comes. Answers for the boxes are queued before the step that raises them.
 */
#include "sheet/PuertosCaptura.h"

#include "platform/ui/TestUi.h"
#include "sheet/instrumentos/ParPty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace vt {
namespace {

using test::Espera;
using test::ParPty;

// Ends frames at a carriage return unless told otherwise; pass 10 for instruments that end them
// with a line feed.
RegCaracteristica Serie(int puerto, int terminador = 13)
{
    RegCaracteristica c;
    c.Puerto = qint16(puerto);
    c.Equipo = QStringLiteral("GENERICO");
    c.TipoCom = QStringLiteral("RS-232");
    c.ParametrosCom = QStringLiteral("9600,N,8,1");
    c.FinTrama = qint16(terminador);
    c.InicioTrama = 1;
    c.ModoCaptura = QStringLiteral("A");
    return c;
}

struct Recogidas {
    // One slot more than there are ports, so a port number is the index without shifting.
    std::array<QStringList, PuertosInstrumento::kPuertos + 1> tramas;
    // The callback keeps the address of this object, which must stay in place for as long as p can
    // deliver frames.
    void conecta(PuertosInstrumento& p)
    {
        p.Trama = [this](int puerto, const QString& t) {
            tramas[puerto] << t;
            return true;
        };
    }
};

// Every port number leads to the same end of the pair, so a test may choose any number but should
// have one port open at a time.
class PuertosSerie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(par.ok()) << "socat did not give a pseudo-terminal pair";
        puertos.RutaDispositivo = [this](int) { return par.a; };
        r.conecta(puertos);
    }
    ParPty par;
    PuertosInstrumento puertos;
    Recogidas r;
    ui::TestUi dialogos;
};

TEST_F(PuertosSerie, FramesAreCutAtTheTerminatorAcrossEventsWithTabsAndCarriageReturns)
{
    RegCaracteristica c = Serie(3, 10);
    c.ComandoInicio = QStringLiteral("INIT\r");
    ASSERT_TRUE(puertos.ComAbre(3, c));
    EXPECT_EQ(par.recibe(5), QByteArray("INIT\r"));
    EXPECT_TRUE(puertos.isOpen(3));
    EXPECT_EQ(puertos.tag(3), QStringLiteral("GENERICO"));

    // Half a frame, a pause long enough for its own event, then the rest.
    par.envia("12.3");
    // The condition is never true, so this just runs the event loop for 150 ms and makes the first
    // half arrive as an event of its own.
    Espera([] { return false; }, 150);
    EXPECT_TRUE(r.tramas[3].isEmpty());
    // Completes "12.34 mm": the tab turns into a blank, and the carriage return before each line
    // feed is dropped. "sin fin" has no terminator and has to wait in the buffer.
    par.envia("4\tmm\r\n9.87\r\nsin fin");
    ASSERT_TRUE(Espera([&] { return r.tramas[3].size() >= 2; }));
    // Time for a wrong third frame to show up before the exact comparison.
    Espera([] { return false; }, 100);
    EXPECT_EQ(r.tramas[3], (QStringList{QStringLiteral("12.34 mm"), QStringLiteral("9.87")}));
    EXPECT_EQ(puertos.Estado(3).Buffer, QStringLiteral("sin fin"));

    // An open port is taken as it is: no second initialisation command.
    ASSERT_TRUE(puertos.ComAbre(3, c));
    // Waits up to 300 ms for a single byte; an empty result means the INIT command was not
    // repeated.
    EXPECT_EQ(par.recibe(1, 300), QByteArray());

    // The replies of the capture path reach the instrument; a DTR pulse,
    // which a pseudo-terminal refuses, says nothing.
    puertos.write(3, QByteArrayLiteral("St82\r"));
    EXPECT_EQ(par.recibe(5), QByteArray("St82\r"));
    puertos.pulseDTR(3);
    Espera([] { return false; }, 300);
    EXPECT_TRUE(dialogos.messages().isEmpty());

    puertos.closeAll();
    EXPECT_FALSE(puertos.isOpen(3));
}

TEST_F(PuertosSerie, CodePageAndBinaryKeys)
{
    RegCaracteristica c = Serie(1);
    ASSERT_TRUE(puertos.ComAbre(1, c));
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    par.envia("\xb0" "C 5\r");
    ASSERT_TRUE(Espera([&] { return !r.tramas[1].isEmpty(); }));
    EXPECT_EQ(r.tramas[1].first(), QStringLiteral("°C 5"));
    puertos.closeAll();

    // A binary frame is every byte that came before a pause, terminator
    // and controls included, each as the character of its own value.
    c.Equipo = QStringLiteral("TLOAD");
    // The port was closed first because an open one is taken as it is and would not pick up the
    // new Equipo.
    ASSERT_TRUE(puertos.ComAbre(1, c));
    // The length is given because the first byte is zero and would end a plain string.
    const QByteArray binario("\x00\x0d\x80\xff\x1b", 5);
    par.envia(binario.left(2));
    // 40 ms is too short a pause to end a binary frame, so both parts must come out as one.
    Espera([] { return false; }, 40);
    par.envia(binario.mid(2));
    // Two, because the text frame from the first half of the test is still in the list.
    ASSERT_TRUE(Espera([&] { return r.tramas[1].size() == 2; }));
    // Bytes keep their values here, unlike the text frame above: 0x80 must stay character 128.
    EXPECT_EQ(r.tramas[1][1], QString::fromLatin1(binario));
}

TEST_F(PuertosSerie, ARunWithoutTerminatorPastTheCapIsDroppedWithOneBox)
{
    ASSERT_TRUE(puertos.ComAbre(2, Serie(2)));
    dialogos.answer(ui::Answer::Ok);
    par.envia(QByteArray(PuertosInstrumento::kLimiteBuffer + 5000, 'x'));
    ASSERT_TRUE(Espera([&] { return dialogos.messages().size() == 1; }));
    // These 3000 bytes still belong to the dropped run, which ends at the first carriage return.
    // "7.5" is therefore the first frame delivered, and no second box appears.
    par.envia(QByteArray(3000, 'x') + "\r7.5\r");
    ASSERT_TRUE(Espera([&] { return !r.tramas[2].isEmpty(); }));
    EXPECT_EQ(r.tramas[2], QStringList{QStringLiteral("7.5")});
    EXPECT_EQ(dialogos.messages(), QStringList{QStringLiteral("RS-232:COM 2. 1008:Buffer Desbordado.")});
}

TEST(PuertosAbre, MissingDeviceShowsTheBoxAndTheFooterNote)
{
    ui::TestUi dialogos;
    PuertosInstrumento puertos;
    puertos.RutaDispositivo = [](int) { return QStringLiteral("/dev/no-existe-veltrano"); };
    QStringList pie;
    puertos.AvisoPie = [&](const QString& t) { pie << t; };
    dialogos.answer(ui::Answer::Ok);
    EXPECT_FALSE(puertos.ComAbre(4, Serie(4)));
    ASSERT_EQ(dialogos.messages().size(), 1);
    // Only the heading and the number 68 are compared; the text after them is left open.
    EXPECT_TRUE(dialogos.messages()[0].startsWith(QStringLiteral("VLTRMain. ComAbre(4).\n\nMSComm\n68.- ")))
        << dialogos.messages()[0].toStdString();
    EXPECT_EQ(pie.size(), 1);
    EXPECT_FALSE(puertos.isOpen(4));
}

TEST(PuertosAbre, TemplateOfThirteenCharactersKeepsTheGrammar)
{
    ui::TestUi dialogos;
    PuertosInstrumento puertos;
    RegCaracteristica c = Serie(5);
    // This kind of port opens without a device, so the template can be tested with no
    // pseudo-terminal.
    c.TipoCom = QStringLiteral("GComm");
    // Thirteen characters once the blanks around them are cut, seventeen with them. Such a
    // template gives mode N, the quoted one below mode S.
    c.TablaTramas = QStringLiteral("  1234567890123  ");
    EXPECT_TRUE(puertos.ComAbre(5, c));
    EXPECT_EQ(puertos.Estado(5).Modo, QStringLiteral("N"));
    c.TablaTramas = QStringLiteral("\"Peso\",\"W:\",3,6,1,FIN");
    // Opening again with no close between takes up the new template.
    EXPECT_TRUE(puertos.ComAbre(5, c));
    EXPECT_EQ(puertos.Estado(5).Modo, QStringLiteral("S"));
}

TEST(AjustesPuerto, SettingsStrings)
{
    // Parity is accepted in lower case and 1.5 stop bits are valid; an unknown parity, nine data
    // bits, a speed that is no number or a missing part are refused. The speed is compared only
    // where the text is accepted.
    struct Caso {
        const char* texto;
        bool ok;
        qint32 baudios;
    } casos[] = {{"9600,N,8,1", true, 9600}, {"19200,e,7,2", true, 19200}, {"2400,O,8,1.5", true, 2400},
                 {"9600,X,8,1", false, 0}, {"9600,N,9,1", false, 0}, {"abc,N,8,1", false, 0}, {"9600,N,8", false, 0},
                 {"", false, 0}};
    for (const Caso& c : casos) {
        AjustesSerie a;
        EXPECT_EQ(LeeAjustesSerie(QString::fromLatin1(c.texto), a), c.ok) << c.texto;
        if (c.ok) {
            EXPECT_EQ(a.baudios, c.baudios) << c.texto;
        }
    }
    QString host;
    quint16 p = 0;
    // The blank after the comma is tolerated.
    EXPECT_TRUE(LeeAjustesTcp(QStringLiteral("127.0.0.1, 4001"), host, p));
    EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p, 4001);
    // 70000 does not fit in 16 bits; cut down it would pass as port 4464, so it has to be refused.
    EXPECT_FALSE(LeeAjustesTcp(QStringLiteral("127.0.0.1,70000"), host, p));
    EXPECT_FALSE(LeeAjustesTcp(QStringLiteral(",4001"), host, p));
}

class PuertosTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free one, which is why ParametrosCom is filled in only
        // after listening.
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        // par stays null until the event loop handles the connection, so tests wait for it before
        // use. The server owns the socket.
        QObject::connect(&servidor, &QTcpServer::newConnection, [this] { par = servidor.nextPendingConnection(); });
        r.conecta(puertos);
        c.Puerto = 6;
        c.Equipo = QStringLiteral("GENERICO");
        c.TipoCom = QStringLiteral("TCP/IP");
        c.ParametrosCom = QStringLiteral("127.0.0.1,%1").arg(servidor.serverPort());
        c.FinTrama = 13;
        c.ComandoInicio = QStringLiteral("HOLA\r");
        c.ComandoDato = QStringLiteral("?\r");
    }
    // Flushing and then running the loop for 60 ms keeps successive writes from being joined, so
    // each one tends to arrive as its own segment.
    void envia(const QByteArray& b)
    {
        par->write(b);
        par->flush();
        Espera([] { return false; }, 60);
    }
    QTcpServer servidor;
    QTcpSocket* par = nullptr;
    PuertosInstrumento puertos;
    RegCaracteristica c;
    Recogidas r;
    ui::TestUi dialogos;
};

TEST_F(PuertosTcp, SegmentsAreCutAtTheTerminatorLikeSerialInput)
{
    ASSERT_TRUE(puertos.ComAbre(6, c));
    ASSERT_TRUE(Espera([&] { return par != nullptr; }));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 5; }));
    // Reading everything here empties the socket, so the last check sees only what was sent
    // afterwards.
    EXPECT_EQ(par->readAll(), QByteArray("HOLA\r"));

    // One frame in three segments, then three frames in one segment.
    envia("1.");
    envia("23");
    envia("4\r");
    envia("5.1\r5.2\r5.3\r");
    ASSERT_TRUE(Espera([&] { return r.tramas[6].size() >= 4; }));
    EXPECT_EQ(r.tramas[6], (QStringList{QStringLiteral("1.234"), QStringLiteral("5.1"), QStringLiteral("5.2"),
                                        QStringLiteral("5.3")}));

    // The data request goes out on the connected socket; a second opening
    // reuses it and sends nothing.
    puertos.ComPideAutoDato(c);
    ASSERT_TRUE(puertos.ComAbre(6, c));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 2; }));
    // A repeated HOLA would arrive after the request; the extra wait gives it time to show.
    Espera([] { return false; }, 100);
    EXPECT_EQ(par->readAll(), QByteArray("?\r"));
}

TEST_F(PuertosTcp, ASocketThatDoesNotConnectIsNeitherWaitedForeverNorRead)
{
    // A port that was listening a moment ago and is now closed gives an address where nobody
    // answers.
    const quint16 cerrado = servidor.serverPort();
    servidor.close();
    c.ParametrosCom = QStringLiteral("127.0.0.1,%1").arg(cerrado);
    puertos.EsperaConexion = 2;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(puertos.ComAbre(6, c));
    // Half a second of margin over the wait of 2 set above.
    EXPECT_LT(t.elapsed(), 2500);
    puertos.ComLee(6);
    EXPECT_TRUE(r.tramas[6].isEmpty());
    // No request goes to a socket that is not connected.
    puertos.ComPideAutoDato(c);
}

// Eight instruments streaming at once, each as fast as its line takes it:
// every frame reaches its own port once, whole and in order.
TEST(PuertosCarga, EightPairsOfAThousandFramesEach)
{
    ui::TestUi dialogos;
    // Held by pointer because a ParPty contains a QProcess and cannot be copied or moved.
    std::vector<std::unique_ptr<ParPty>> pares;
    for (int i = 0; i < 8; ++i) {
        pares.push_back(std::make_unique<ParPty>());
        ASSERT_TRUE(pares.back()->ok());
    }
    PuertosInstrumento puertos;
    puertos.RutaDispositivo = [&](int p) { return pares[p - 1]->a; };
    Recogidas r;
    r.conecta(puertos);
    // All ports are open before the first writer starts, so the streams overlap from the
    // beginning.
    for (int p = 1; p <= 8; ++p)
        ASSERT_TRUE(puertos.ComAbre(p, Serie(p)));
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (int p = 1; p <= 8; ++p) {
        auto w = std::make_unique<QProcess>();
        // Joined with + rather than arg because the script has percent signs of its own. Writer 3
        // sends P3-0001 to P3-1000, each ended by a carriage return.
        const QString guion = QStringLiteral("i=1; while [ $i -le 1000 ]; do printf 'P") + QString::number(p)
                              + QStringLiteral("-%04d\\r' $i; i=$((i+1)); done > ") + pares[p - 1]->b;
        w->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), guion});
        escritores.push_back(std::move(w));
    }
    ASSERT_TRUE(Espera([&] {
        for (int p = 1; p <= 8; ++p)
            if (r.tramas[p].size() < 1000)
                return false;
        return true;
    }, 60000));
    for (auto& w : escritores)
        w->waitForFinished(5000);
    // The wait above ends as soon as each port has 1000 frames; this pause lets a duplicate
    // arrive, so that the exact count below can catch it.
    Espera([] { return false; }, 100);
    for (int p = 1; p <= 8; ++p) {
        ASSERT_EQ(r.tramas[p].size(), 1000) << "port " << p;
        // The number in each frame is its place in the list plus one, so a lost, swapped or mixed
        // frame fails at its own position.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(r.tramas[p][i], QStringLiteral("P%1-%2").arg(p).arg(i + 1, 4, 10, QLatin1Char('0')))
                << "port " << p;
    }
}

} // namespace
} // namespace vt
