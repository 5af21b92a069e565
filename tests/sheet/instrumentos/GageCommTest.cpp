/*
 * Exercises the gauge-library calls and the readings built on them with no instrument attached. A
 * small test library plays the gauge: the tests set its answer and its failing call through their
 * own handle, and the code under test meets that same state because both load one path. Readings
 * come back through the Trama callback, collected as "port:text", while errors appear as boxes
 * that TestUi answers and records. The TP844 tests replace the external reader with a shell script
 * in a temporary folder, so each one decides what the result file holds.
 */
#include "sheet/GageComm.h"
#include "sheet/PuertosCaptura.h"

#include "platform/ui/TestUi.h"
#include "sheet/instrumentos/ParPty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vt {
namespace {

const QString kGage = QStringLiteral(VT_GAGE_PRUEBA);

// The test's own view of the library the suite loads.
struct Gage {
    // Holding a handle for the whole test keeps the library loaded, so its static answer and
    // counters survive the code under test loading and unloading it.
    Gage() : h(dlopen(VT_GAGE_PRUEBA, RTLD_NOW)) {}
    ~Gage() { dlclose(h); }
    // cual picks the call that fails: 1 open, 2 send, 3 get, 4 close, 0 none; estado is what that
    // call returns. The setting lasts until the next ajusta, which does not reset the count of
    // open interfaces.
    void ajusta(const char* respuesta, int cual = 0, int estado = 0)
    {
        reinterpret_cast<void (*)(const char*, int, int)>(dlsym(h, "GagePruebaAjusta"))(respuesta, cual, estado);
    }
    // A send that is set to fail returns before copying, so this still gives the command before
    // it.
    QString ultimo() { return QString::fromLatin1(reinterpret_cast<const char* (*)()>(dlsym(h, "GagePruebaUltimo"))()); }
    int abiertos() { return reinterpret_cast<int (*)()>(dlsym(h, "GagePruebaAbiertos"))(); }
    void* h;
};

TEST(cCallFunc, ErrorsAndPointerSizedArguments)
{
    cCallFunc c;
    // A marker: a refused call must leave it at 7.
    qint32 r = 7;
    // "openusb" differs from the exported OpenUSB in case alone, so names must match exactly.
    // Seventeen arguments are one more than the sixteen accepted below.
    struct Caso {
        QString modulo, funcion;
        int argumentos;
        qint64 error;
        const char* descripcion;
    } casos[] = {
        {QString(), QStringLiteral("OpenUSB"), 0, cCallFunc::kModuloNoCargado, "Module not loaded"},
        {QStringLiteral("/no/existe.so"), QStringLiteral("OpenUSB"), 0, cCallFunc::kModuloNoCargado, "Module not loaded"},
        {kGage, QStringLiteral("#1"), 0, cCallFunc::kFuncionNoEncontrada, "Function not found"},
        {kGage, QStringLiteral("openusb"), 0, cCallFunc::kFuncionNoEncontrada, "Function not found"},
        {kGage, QStringLiteral("Suma16"), 17, cCallFunc::kDemasiadosParametros, "Too many parameters"},
    };
    for (const Caso& k : casos) {
        const auto e = c.CallFunc(k.modulo, k.funcion, QList<std::intptr_t>(k.argumentos, 1), r);
        ASSERT_TRUE(e.has_value()) << k.funcion.toStdString();
        EXPECT_EQ(e->number, k.error) << k.funcion.toStdString();
        EXPECT_EQ(e->source, QStringLiteral("cCallFunc"));
        EXPECT_EQ(e->description, QLatin1String(k.descripcion));
        EXPECT_EQ(r, 7) << "nothing was called";
    }
    // Pinned because users see the number: the box text in the PideDato test spells it out.
    EXPECT_EQ(cCallFunc::kModuloNoCargado, -2147221504);
    QList<std::intptr_t> dieciseis;
    for (int i = 1; i <= 16; ++i)
        dieciseis << i;
    // 1 + 2 + ... + 16 = 16 * 17 / 2 = 136, so a lost or cut argument changes the sum.
    ASSERT_FALSE(c.CallFunc(kGage, QStringLiteral("Suma16"), dieciseis, r).has_value());
    EXPECT_EQ(r, 136);
    EXPECT_EQ(c.LastError(), 0);
}

TEST(EchoComando, AnswerAndFailedCalls)
{
    ui::TestUi dialogos;
    Gage g;
    cCallFunc c;
    g.ajusta("12.345\n");
    // The answer keeps its line feed here. The accented letter must reach the library as the
    // single byte E9, since ultimo reads the command back as Latin-1.
    EXPECT_EQ(EchoComando(c, kGage, QStringLiteral("D\xe9")), QStringLiteral("12.345\n"));
    EXPECT_EQ(g.ultimo(), QStringLiteral("D\xe9"));
    EXPECT_EQ(g.abiertos(), 0) << "closed after the exchange";

    g.ajusta("x", 2, -1003);
    dialogos.answer(ui::Answer::Ok);
    // The status takes the place of the answer, as text; the "x" set above is never fetched.
    EXPECT_EQ(EchoComando(c, kGage, QStringLiteral("D")), QStringLiteral("-1003"));
    EXPECT_EQ(dialogos.messages().last(),
              QStringLiteral("EchoComando. SendCommandToGage\nResultado\nr = -1003 GAGECOMM_ERROR_USBSEND"));
    EXPECT_EQ(g.abiertos(), 1) << "a broken exchange leaves the interface open";
    EXPECT_EQ(NombreEstadoGage(-1006), QStringLiteral("GAGECOMM_ERROR_NOGAGERESPONSE"));
    // A status without a name of its own falls back to the general one.
    EXPECT_EQ(NombreEstadoGage(-7), QStringLiteral("GAGECOMM_ERROR_OTROS"));
}

RegCaracteristica Gauge()
{
    RegCaracteristica c;
    c.Puerto = 2;
    c.Equipo = QStringLiteral("GENERICO");
    c.TipoCom = QStringLiteral("GComm");
    c.ComandoDato = QStringLiteral("D");
    c.FinTrama = 13;
    return c;
}

TEST(PideDato, AGaugeAnswerIsOneFrameAndAMissingLibraryIsReported)
{
    ui::TestUi dialogos;
    Gage g;
    PuertosInstrumento p;
    QStringList tramas;
    p.Trama = [&](int puerto, const QString& t) {
        tramas << QString::number(puerto) + QLatin1Char(':') + t;
        return true;
    };
    p.RutaGage = [] { return kGage; };
    ASSERT_TRUE(p.ComAbre(2, Gauge()));
    g.ajusta("12.345\n");
    // An answer is waiting in the library, so an empty list shows that column 0 asks for nothing.
    p.requestReading(0);  // no column: nothing asked
    EXPECT_TRUE(tramas.isEmpty());
    // The frame is delivered before the call returns, so no event loop is needed. The line feed is
    // gone although FinTrama is 13.
    p.ComPideAutoDato(Gauge());
    EXPECT_EQ(tramas, QStringList{QStringLiteral("2:12.345")});

    PuertosInstrumento sin;
    sin.RutaGage = [] { return QString(); };
    dialogos.answer(ui::Answer::Ok);
    sin.ComPideAutoDato(Gauge());
    EXPECT_EQ(dialogos.messages().last(),
              QStringLiteral("VLTRMain. ComPideAutoDato.\n\ncCallFunc\n-2147221504.- Module not loaded\n"));
}

// The TP844 reader is a script here that writes what the test asks.
class LectorTP844 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The script writes pcl844w.dat by a relative name, so the reader has to run with this
        // folder as its working directory.
        p.CarpetaLector = dir.path();
        p.Trama = [this](int puerto, const QString& t) {
            tramas << QString::number(puerto) + QLatin1Char(':') + t;
            return true;
        };
        escribe(QStringLiteral("pcl844w.tme"), "0.3,\r\n");
    }
    void escribe(const QString& nombre, const QByteArray& texto)
    {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // The result becomes the format of a shell printf, which turns the escapes into control
    // characters; a percent sign or a single quote in it would break the script.
    void lector(const QByteArray& resultado)
    {
        escribe(QStringLiteral("pcl844w.exe"),
                resultado.isEmpty() ? QByteArray("#!/bin/sh\nexit 1\n")
                                    : "#!/bin/sh\nprintf '" + resultado + "' > pcl844w.dat\n");
        // The owner keeps write access so that a later lector call can replace the script.
        QFile::setPermissions(dir.filePath(QStringLiteral("pcl844w.exe")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RegCaracteristica tp844()
    {
        RegCaracteristica c;
        c.Equipo = QStringLiteral("TP844");
        return c;
    }
    QTemporaryDir dir;
    PuertosInstrumento p;
    QStringList tramas;
    ui::TestUi dialogos;
};

TEST_F(LectorTP844, AReadingAZeroAndAFailedRun)
{
    lector("3\\r\\n 12,345  \\r\\n");
    EXPECT_EQ(p.ComPideAutoDato(tp844()), 3);
    // Port 0, then the 3 as two digits, then the second line with its comma as a point: "03" and
    // "12.345  ". The leading blank goes, the trailing ones stay.
    EXPECT_EQ(tramas, QStringList{QStringLiteral("0:0312.345  ")});

    lector("0\\r\\n\\r\\n");
    EXPECT_EQ(p.ComPideAutoDato(tp844()), 0);
    // A first line of 0 adds no frame, so the count stays at one.
    EXPECT_EQ(tramas.size(), 1);

    // The previous run's file is still there: a run that writes nothing
    // is no reading, not the old one again.
    lector("5\\r\\n 99,000  \\r\\n");
    EXPECT_EQ(p.ComPideAutoDato(tp844()), 5);
    lector(QByteArray());
    EXPECT_EQ(p.ComPideAutoDato(tp844()), 0);
    EXPECT_EQ(tramas, (QStringList{QStringLiteral("0:0312.345  "), QStringLiteral("0:0599.000  ")}));
}

TEST_F(LectorTP844, AMissingReaderIsReported)
{
    dialogos.answer(ui::Answer::Ok);
    // lector was not called, so the folder has no program to run. The result is 0, as for an empty
    // reading, and only the box tells them apart.
    EXPECT_EQ(p.ComPideAutoDato(tp844()), 0);
    ASSERT_EQ(dialogos.messages().size(), 1);
    EXPECT_TRUE(dialogos.messages()[0].startsWith(QStringLiteral("VLTRMain. ComPideAutoDato.\n\n")));
    EXPECT_TRUE(tramas.isEmpty());
}

} // namespace
} // namespace vt
