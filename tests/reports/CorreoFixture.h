#pragma once

// An installation for the mail tests: a configuration folder with the
// built language file, a VTMail.xml that names a test sink, and the timed
// message box recorded. Header only: the computing tests and the window
// tests share it.
#include "common/SmtpSink.h"
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "platform/mail/Smtp.h"
#include "reports/ClaveCorreo.h"
#include "reports/Correo.h"
#include "reports/VTMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt::test {

class CorreoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Parametros().reset();
        conf = dir.path() + QStringLiteral("/OMx/");
        QDir().mkpath(conf);
        ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("OMx/VTLang.OMX")), conf + QStringLiteral("VTLang.OMX")));
        Globales().RutaApp = dir.path() + QLatin1Char('/');
        Globales().RutaConf = conf;
        ASSERT_TRUE(InitIdioma().ok());
        Globales().IdiomaActual = 1;
        Globales().MensaBox = [this](const QString& texto, ui::Icon, double segundos) {
            avisos << texto;
            EXPECT_GT(segundos, 0) << "an unattended notice closes by itself";
        };
        mail::setDefaultCaFile(TestCertificate().cert);
    }

    void TearDown() override
    {
        EXPECT_TRUE(BuzonCorreo().waitIdle(30000));
        QCoreApplication::processEvents();
        mail::setDefaultCaFile(QString());
        Globales().reset();
        Parametros().reset();
    }

    // The templates every test starts from; the server at `port`.
    static DatosVTMail plantillas(int port)
    {
        DatosVTMail d;
        d.Subject = {QStringLiteral("Reporte diario"), QStringLiteral("Usuario bloqueado"), QStringLiteral("Valor crítico")};
        d.Mensaje = {QStringLiteral("Se adjunta %Attach (copia de %Attach).\r\nAño de señal.\r\n"),
                     QStringLiteral("Aviso: %User\r\n"),
                     QStringLiteral("Máquina: %Machine\r\nProceso: %Process\r\nDato: %Data\r\n")};
        d.Host = QStringLiteral("localhost");
        d.Port = QString::number(port);
        d.From = QStringLiteral("veltrano@planta.example");
        return d;
    }

    void escribeVTMail(const DatosVTMail& d, const QString& carpeta = QString())
    {
        ASSERT_EQ(Guardar((carpeta.isEmpty() ? conf : carpeta) + ArchivoVTMail, d).number, 0);
    }

    // The mails waiting in the outbox.
    QStringList buzon() const
    {
        return QDir(conf + CarpetaBuzon).entryList({QStringLiteral("*.eml")}, QDir::Files);
    }

    // Lets the outbox finish and its notices show.
    void espera()
    {
        EXPECT_TRUE(BuzonCorreo().waitIdle(30000));
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString conf;
    QStringList avisos;
};

} // namespace vt::test
