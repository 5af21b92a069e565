// The outbox against the plain ways of doing its work, on a local SMTP sink
// (the tests' aiosmtpd server):
//  - 500 mails through the outbox (written, then sent on one connection)
//    against a bare libcurl loop sending the same 500 messages on one
//    reused handle;
//  - one automatic mail put in the outbox (settings read, template filled,
//    message composed, file written whole) against writing the same
//    message file with a plain loop (temporary file, fdatasync, rename).
//
//   bench_correo [mails]   (default 500)

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "platform/mail/Message.h"
#include "platform/mail/Outbox.h"
#include "reports/Correo.h"
#include "reports/VTMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int gCorreos = 500;
int gPuerto = 0;
QString gConf;
QString gMuestra;       // the folder of the plain loop's files
QByteArray gMensaje;    // one message as the outbox composes it
std::vector<double> gBare, gBuzon, gBuzonEscrito, gPlano, gEncola;

vt::mail::CorreoAuto correo()
{
    vt::mail::CorreoAuto m;
    m.Modo = QStringLiteral("AUTO");
    m.Para = QStringLiteral("sup1@planta.example; sup4@planta.example");
    m.Content = QStringLiteral("<Content3>");
    m.Param1 = QStringLiteral("Torno 1");
    m.Param2 = QStringLiteral("Eje 100");
    m.Param3 = QStringLiteral("Diámetro 25.100 mm");
    return m;
}

struct Lectura {
    const QByteArray* datos;
    qsizetype enviado;
};

size_t lee(char* buffer, size_t size, size_t count, void* userp)
{
    auto* l = static_cast<Lectura*>(userp);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), l->datos->size() - l->enviado);
    memcpy(buffer, l->datos->constData() + l->enviado, size_t(n));
    l->enviado += n;
    return size_t(n);
}

// The bare loop: one easy handle, its connection kept from mail to mail.
double BarePass()
{
    QElapsedTimer t;
    t.start();
    CURL* e = curl_easy_init();
    curl_slist* rcpt = curl_slist_append(nullptr, "<sup1@planta.example>");
    rcpt = curl_slist_append(rcpt, "<sup4@planta.example>");
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(gPuerto);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, "<veltrano@planta.example>");
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &lee);
    for (int i = 0; i < gCorreos; ++i) {
        Lectura l{&gMensaje, 0};
        curl_easy_setopt(e, CURLOPT_READDATA, &l);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(gMensaje.size()));
        if (curl_easy_perform(e) != CURLE_OK)
            std::fprintf(stderr, "bare send failed\n");
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(e);
    return t.nsecsElapsed() / 1e9;
}

// The outbox: the mails put in it (not timed: the second figure measures
// that), then one flush sends them, each file read, sent and removed.
double OutboxPass(double* conEscritura)
{
    vt::mail::Outbox& b = vt::BuzonCorreo();
    QElapsedTimer escritura;
    escritura.start();
    for (int i = 0; i < gCorreos; ++i)
        vt::EncolaCorreoAuto(correo());
    const double escribir = escritura.nsecsElapsed() / 1e9;
    int enviados = 0;
    const auto c = QObject::connect(&b, &vt::mail::Outbox::flushed,
                                    [&enviados](const vt::mail::Outbox::Report& r) { enviados += int(r.sent.size()); });
    QElapsedTimer t;
    t.start();
    b.flush();
    b.waitIdle(600000);
    const double enviar = t.nsecsElapsed() / 1e9;
    QObject::disconnect(c);
    if (enviados != gCorreos)
        std::fprintf(stderr, "outbox sent %d of %d\n", enviados, gCorreos);
    *conEscritura = escribir + enviar;
    return enviar;
}

// The plain loop: the same bytes written whole, as a careful writer of a
// file that must not be lost does it.
double PlainPass(int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        const QByteArray nombre = QFile::encodeName(gMuestra + QStringLiteral("/m%1.eml").arg(i));
        const QByteArray temporal = nombre + ".tmp";
        const int fd = ::open(temporal.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, gMensaje.constData(), size_t(gMensaje.size())) != gMensaje.size() || ::fdatasync(fd) != 0)
            std::fprintf(stderr, "plain write failed\n");
        ::close(fd);
        ::rename(temporal.constData(), nombre.constData());
    }
    return t.nsecsElapsed() / 1e9;
}

double EnqueuePass(int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        vt::EncolaCorreoAuto(correo());
    return t.nsecsElapsed() / 1e9;
}

void BM_Envio(benchmark::State& state)
{
    for (auto _ : state) {
        const double bare = BarePass();
        double escrito = 0;
        const double buzon = OutboxPass(&escrito);
        gBare.push_back(bare);
        gBuzon.push_back(buzon);
        gBuzonEscrito.push_back(escrito);
        state.SetIterationTime(buzon);
        state.counters["bare ms"] = bare * 1e3;
    }
}

void BM_Encola(benchmark::State& state)
{
    constexpr int n = 200;
    for (auto _ : state) {
        const double plano = PlainPass(n);
        const double encola = EnqueuePass(n);
        gPlano.push_back(plano / n);
        gEncola.push_back(encola / n);
        state.SetIterationTime(encola / n);
        // The mails queued here are not the flush's to send.
        for (const QString& id : vt::BuzonCorreo().pending())
            vt::BuzonCorreo().discard(id);
    }
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<double> Razones(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            r.push_back(a[i] / b[i]);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        gCorreos = std::max(1, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir dir;
    auto& g = vt::Globales();
    g.RutaApp = dir.path() + u'/';
    g.RutaConf = dir.path() + QStringLiteral("/OMx/");
    QDir().mkpath(g.RutaConf);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx/VTLang.OMX"), g.RutaConf + QStringLiteral("VTLang.OMX"));
    (void)vt::InitIdioma();
    g.IdiomaActual = 1;
    g.MensaBox = [](const QString& t, vt::ui::Icon, double) { std::fprintf(stderr, "%s\n", qPrintable(t)); };
    gMuestra = dir.path() + QStringLiteral("/plano");
    QDir().mkpath(gMuestra);

    // The sink, kept running for the whole run.
    QProcess sink;
    sink.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VT_SINK_SCRIPT), dir.path() + QStringLiteral("/sink")});
    if (!sink.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the SMTP sink did not start: %s\n", sink.readAllStandardError().constData());
        return 1;
    }
    gPuerto = sink.readAllStandardOutput().trimmed().mid(5).toInt();

    vt::DatosVTMail d;
    d.Subject = {QStringLiteral("Reporte"), QStringLiteral("Usuario bloqueado"), QStringLiteral("Valor crítico rechazado")};
    d.Mensaje = {QStringLiteral("%Attach\r\n"), QStringLiteral("%User\r\n"),
                 QStringLiteral("Se rechazó un valor de una característica crítica.\r\nMáquina: %Machine\r\n"
                                "Proceso: %Process\r\n%Data\r\n\r\nEnviado por Veltrano.\r\n")};
    d.Host = QStringLiteral("127.0.0.1");
    d.Port = QString::number(gPuerto);
    d.From = QStringLiteral("veltrano@planta.example");
    vt::Guardar(g.RutaConf + vt::ArchivoVTMail, d);
    // The message both sides send and write: the outbox's own.
    const QString id = vt::EncolaCorreoAuto(correo());
    QFile f(g.RutaConf + vt::CarpetaBuzon + u'/' + id);
    f.open(QIODevice::ReadOnly);
    QString from;
    QStringList to;
    vt::mail::readEnvelopeFile(f.readAll(), &from, &to, &gMensaje);
    f.close();
    vt::BuzonCorreo().discard(id);
    std::printf("%d mails of %lld bytes to 127.0.0.1:%d\n", gCorreos, static_cast<long long>(gMensaje.size()), gPuerto);

    benchmark::RegisterBenchmark("500 mails: the bare libcurl loop alternated with the outbox", BM_Envio)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("one mail: the plain file write alternated with compose and queue", BM_Encola)
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Throughput: the bare loop's time over the outbox's (1 = as fast).
    const double envio = Mediana(Razones(gBare, gBuzon));
    const double encola = Mediana(Razones(gEncola, gPlano));
    std::printf("outbox send of %d mails, throughput vs bare libcurl loop: %.2f (target >= 0.5)\n", gCorreos, envio);
    std::printf("  for information, with each mail first written to the outbox (fdatasync): %.2f\n",
                Mediana(Razones(gBare, gBuzonEscrito)));
    std::printf("one automatic mail into the outbox vs plain file write: %.2f (target <= 2)\n", encola);
    sink.kill();
    sink.waitForFinished(5000);
    curl_global_cleanup();
    return 0;
}
