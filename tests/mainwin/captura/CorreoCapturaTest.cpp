// The mail of a rejected critical value, sent for real from the capture
// path to a local SMTP server that takes its time.

#include "common/SmtpSink.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "reports/Correo.h"
#include "reports/VTMail.h"

#include "mainwin/common/HojaMuestra.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace vt;

namespace {

class CorreoCaptura : public test::HojaMuestra {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(BuzonCorreo().waitIdle(30000));
        HojaMuestra::TearDown();
        Principal().reset();
    }
};

} // namespace

TEST_F(CorreoCaptura, ARejectedCriticalValueIsMailedWithoutHoldingTheCaptureForASlowServer)
{
    test::SinkOptions lento;
    lento.delaySeconds = 5;
    test::SmtpSink sink(lento);
    ASSERT_TRUE(sink.start());
    // The sample's settings, pointed at the test's server.
    ConfCorreo c;
    ASSERT_TRUE(LeeArchivoVTMail(Globales().RutaConf + ArchivoVTMail, &c));
    DatosVTMail d;
    for (size_t i = 0; i < 3; ++i) {
        d.Subject[i] = c.Plantillas[i].Subject;
        d.Mensaje[i] = c.Plantillas[i].Body;
    }
    d.Host = QStringLiteral("127.0.0.1");
    d.Port = QString::number(sink.port());
    d.From = c.From;
    ASSERT_EQ(Guardar(Globales().RutaConf + ArchivoVTMail, d).number, 0);
    Globales().Mail = [](const CorreoAuto& m) { EnviaCorreoAuto(m); };

    abre();
    w->show();
    timed.clear();   // the log-on's own notices
    w->EsperaAlarma = 0;
    w->EsperaCorreo = 0;
    RegCaracteristica& car = Globales().Caracteristicas[1];
    car.CapturaMin = 0;
    car.CapturaMax = 100;
    car.Criticidad = 3;
    Principal().CorreoSupervisores = {QString(), QStringLiteral("sup1@planta.example"), QString(), QString(),
                                      QStringLiteral("sup4@planta.example")};
    Principal().DescMaquina[1] = QStringLiteral("Torno 1");
    Principal().DescProducto[1] = QStringLiteral("Eje 100");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.1")));
    EXPECT_LT(t.elapsed(), 2000) << "the capture goes on at once";
    // The program's timers keep their pace while the server takes 5 s.
    qint64 ultimo = t.elapsed(), mayorHueco = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] {
        mayorHueco = std::max(mayorHueco, t.elapsed() - ultimo);
        ultimo = t.elapsed();
    });
    tic.start(50);
    ASSERT_TRUE(sink.waitFor(1, 30000));
    EXPECT_GE(t.elapsed(), 5000);
    // A loop held by the send stands still for the server's 5 s; a loaded
    // machine (or the sanitizer build) delays a tick by a second at times.
    EXPECT_LT(mayorHueco, 2500) << "the event loop stood still";
    const test::ReceivedMail r = sink.received().first();
    EXPECT_EQ(r.rcpt, QStringList({"sup1@planta.example", "sup4@planta.example"}));
    const test::ParsedMail p = test::ParseMail(r.data);
    EXPECT_TRUE(p.subject.endsWith(c.Plantillas[2].Subject)) << p.subject.toStdString();
    EXPECT_TRUE(p.body.contains(QStringLiteral("Máquina: Torno 1\r\n"))) << p.body.toStdString();
    EXPECT_TRUE(p.body.contains(QStringLiteral("Proceso: Eje 100\r\n"))) << p.body.toStdString();
    EXPECT_TRUE(p.body.contains(car.Descripciones[1] + QStringLiteral(" 25.100 ") + car.Unidad)) << p.body.toStdString();
    EXPECT_TRUE(timed.isEmpty()) << timed.join('\n').toStdString();
}
