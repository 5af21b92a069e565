// Speed of the chart-side log-book readers and of the chart heading:
// - TextoBitacoraColumna and NotaBitacoraColumna over 1,000,000 log texts
//   of 40 to 200 characters (a third with several columns, signatures and
//   stage marks), each against a plain QString::indexOf of the tag over
//   the same texts, both sides timed in turn and the figure the median of
//   the pairs;
// - EncabezadoGrafica drawn 100 times from one template file: a later
//   drawing against the first (which reads and parses the file).
// Part of bench_charts.
#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "charts/NotasBitacora.h"
#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace vt;

namespace {

const QString kColumna = QStringLiteral("DIAM");

QStringList gTextos;

void LlenaTextos()
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> largo(40, 200);
    const QString palabras[] = {QStringLiteral("burr"), QStringLiteral("ok"), QStringLiteral("reworked"),
                                QStringLiteral("tool change"), QStringLiteral("(bump)"), QStringLiteral("checked")};
    gTextos.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        const int n = largo(rng);
        QString t;
        if (i % 3 == 0)
            t = QStringLiteral("shift start @DIA 3 (x) @DIAM 12 (bump) $DIAM OPER1 26-dic-2026  10:15:00 *DIAM @PESO ");
        else
            t = QStringLiteral("@DIAM ");
        while (t.size() < n)
            t += palabras[rng() % 6] + QLatin1Char(' ');
        t.truncate(n);
        gTextos.append(t);
    }
}

bench::Pasada PasadaIndexOf()
{
    return [tag = QLatin1Char('@') + kColumna] {
        qsizetype s = 0;
        for (const QString& t : std::as_const(gTextos))
            s += t.indexOf(tag, 0, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(s);
    };
}

bench::Pasada PasadaTexto()
{
    return [] {
        qsizetype s = 0;
        for (const QString& t : std::as_const(gTextos))
            s += TextoBitacoraColumna(t, kColumna).size();
        benchmark::DoNotOptimize(s);
    };
}

bench::Pasada PasadaNota()
{
    return [] {
        qsizetype s = 0;
        for (const QString& t : std::as_const(gTextos))
            s += NotaBitacoraColumna(t, kColumna).size();
        benchmark::DoNotOptimize(s);
    };
}

void BM_IndexOf(benchmark::State& state)
{
    bench::Corre(state, PasadaIndexOf());
}

void BM_Texto(benchmark::State& state)
{
    bench::Corre(state, PasadaTexto());
}

void BM_Nota(benchmark::State& state)
{
    bench::Corre(state, PasadaNota());
}

// The first drawing and the median of the 99 later ones, in seconds.
std::pair<double, double> Encabezados()
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("VLTRHEAD.RTF"));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return {0, 0};
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
            "{\\colortbl ;\\red255\\green255\\blue160;\\red160\\green224\\blue255;}\r\n");
    for (int i = 0; i < 40; ++i)
        f.write("\\pard\\tx3000\\tx6000\\plain\\f0\\fs16\\cf2 Estaci\\'f3n: @ESTAC\\tab M\\'e1quina: @MAQUI\\tab "
                "Producto: @PRODU {\\*\\bkmark x} \\b0\\i0\\ul0\\ulnone\\par\r\n");
    f.write("\\pard\\plain\\f1\\fs22\\b\\cf1 @TITUL\\par\r\n}\r\n");
    f.close();
    draw::ImageTarget picture(1280, 960);
    Graficas().DestinoGrafico = &picture;
    const QList<QPair<QString, QString>> campos{{QStringLiteral("@TITUL"), QStringLiteral("X-R")},
                                               {QStringLiteral("@MAQUI"), QStringLiteral("Prensa 4")}};
    std::vector<double> tiempos;
    for (int i = 0; i < 100; ++i) {
        PreparePicture(picture);
        QElapsedTimer t;
        t.start();
        EncabezadoGrafica(ruta, campos);
        tiempos.push_back(double(t.nsecsElapsed()) * 1e-9);
    }
    Graficas().DestinoGrafico = nullptr;
    std::vector<double> despues(tiempos.begin() + 1, tiempos.end());
    std::nth_element(despues.begin(), despues.begin() + despues.size() / 2, despues.end());
    return {tiempos.front(), despues[despues.size() / 2]};
}

} // namespace

namespace {
double gPrimero = 0;
double gDespues = 0;
} // namespace

void vt::bench::RegistraNotas()
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    const auto [primero, despues] = Encabezados();
    gPrimero = primero;
    gDespues = despues;
    LlenaTextos();
    benchmark::RegisterBenchmark("indexOf", BM_IndexOf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TextoBitacoraColumna", BM_Texto)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NotaBitacoraColumna", BM_Nota)->Unit(benchmark::kMillisecond);
    // The figures against indexOf, both sides in turn.
    RegistraPar("TextoBitacoraColumna", [] { return std::pair{PasadaTexto(), PasadaIndexOf()}; });
    RegistraPar("NotaBitacoraColumna", [] { return std::pair{PasadaNota(), PasadaIndexOf()}; });
}

void vt::bench::InformaNotas(const Recorder&)
{
    std::printf("TextoBitacoraColumna / indexOf over 1000000 texts: %.2f (target <= 3)\n",
                MedianaPar("TextoBitacoraColumna"));
    std::printf("NotaBitacoraColumna / indexOf over 1000000 texts: %.2f (target <= 3)\n",
                MedianaPar("NotaBitacoraColumna"));
    std::printf("EncabezadoGrafica later drawing / first drawing: %.3f (target <= 0.3)\n",
                gPrimero > 0 ? gDespues / gPrimero : 0);
}
