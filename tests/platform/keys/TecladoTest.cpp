// Typing into another program's window, on an Xvfb server of the test's own.

#include "platform/keys/Teclado.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::keys {
namespace {

class XvfbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is missing";
        // -displayfd: the server picks a free display and prints its number.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("640x480x24")});
        ASSERT_TRUE(xvfb_.waitForStarted(5000));
        QDeadlineTimer deadline(15000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired()) {
            xvfb_.waitForReadyRead(200);
            out += xvfb_.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n')) << "Xvfb gave no display number";
        display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        file_ = dir_.filePath(QStringLiteral("received.txt"));
    }

    void TearDown() override
    {
        for (QProcess* p : {&receptor_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    void startReceptor(const QString& title)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        receptor_.setProcessEnvironment(env);
        receptor_.start(QStringLiteral(VT_KEYS_RECEPTOR), {title, file_});
        ASSERT_TRUE(receptor_.waitForStarted(5000));
    }

    // Waits until the file holds `expected` (or the time runs out).
    QString received(const QString& expected)
    {
        QDeadlineTimer deadline(10000);
        QString text;
        do {
            QFile f(file_);
            if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
            if (text == expected) break;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return text;
    }

    QTemporaryDir dir_;
    QProcess xvfb_, receptor_;
    QString display_, file_;
};

TEST_F(XvfbFixture, TypesTheTextLiterallyIntoTheWindowFoundByTitle)
{
    const QString title = QStringLiteral("Registro de pesos - Linea 2");
    startReceptor(title);
    Teclado k(display_);
    ASSERT_TRUE(k.disponible());
    EXPECT_FALSE(k.avisoPendiente());
    QDeadlineTimer deadline(10000);
    while (!k.buscaVentana(title) && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_NE(k.buscaVentana(title), 0ul);
    EXPECT_NE(k.buscaVentana(QStringLiteral("Registro")), 0ul) << "a title that begins with the text";
    EXPECT_EQ(k.buscaVentana(QStringLiteral("pesos")), 0ul) << "only the beginning of a title counts";
    EXPECT_FALSE(k.activaVentana(QStringLiteral("Hoja de calculo")));

    ASSERT_TRUE(k.activaVentana(QStringLiteral("Registro de pesos")));
    // The characters the keystroke language of other systems reads as
    // commands, a character outside the keyboard map and a named key.
    const QString value = QStringLiteral("{12.5}+^%~(3) A_z \u00b5\u20ac");
    ASSERT_TRUE(k.escribe(value));
    ASSERT_TRUE(k.pulsa(TeclaPorNombre(QStringLiteral("down"))));
    EXPECT_EQ(received(value + QStringLiteral("{Down}")), value + QStringLiteral("{Down}"));
}

TEST(Teclado, WithoutAnX11DisplayItSaysSoOnce)
{
    Teclado k(QStringLiteral(":9999"));
    EXPECT_FALSE(k.disponible());
    EXPECT_FALSE(k.activaVentana(QStringLiteral("Veltrano")));
    EXPECT_FALSE(k.escribe(QStringLiteral("1")));
    EXPECT_TRUE(k.avisoPendiente());
    EXPECT_FALSE(k.avisoPendiente());
    // The tests run offscreen: the program's own keyboard is not available.
    EXPECT_FALSE(Teclado::DelPrograma().disponible());
}

TEST(Teclado, KeyNames)
{
    EXPECT_EQ(TeclaPorNombre(QStringLiteral("DOWN")), Tecla::Abajo);
    EXPECT_EQ(TeclaPorNombre(QStringLiteral("ENTER")), Tecla::Enter);
    EXPECT_EQ(TeclaPorNombre(QStringLiteral("TAB")), Tecla::Tab);
    EXPECT_EQ(TeclaPorNombre(QStringLiteral("LEFT")), Tecla::Izquierda);
    EXPECT_EQ(TeclaPorNombre(QStringLiteral("NO")), Tecla::Ninguna);
    EXPECT_EQ(TeclaPorNombre(QString()), Tecla::Ninguna);
}

} // namespace
} // namespace vt::keys
