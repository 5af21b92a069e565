// Speed of the visual capture window's redraw: 40 entry boxes, 20 of them
// with value lists (read in one statement), on the sample plant's product
// picture, against painting that picture alone on a target of the same
// size.

#include "bench/imagen/VisualBench.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Visual.h"
#include "platform/db/Conexion.h"
#include "platform/draw/Target.h"
#include "tools/mksample/SampleInstallation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vt;

namespace {

constexpr int kCajas = 40;
constexpr int kConLista = 20;

QTemporaryDir* gDir = nullptr;
Visual* gVisual = nullptr;
std::unique_ptr<draw::ImageTarget> gSolo;

void BM_SoloImagen(benchmark::State& state)
{
    const QRectF r = gVisual->RectImagen;
    for (auto _ : state) {
        gSolo->Cls();
        gSolo->PaintPicture(gVisual->G2, r.left(), r.top(), r.width(), r.height());
        benchmark::DoNotOptimize(gSolo->image().constBits());
    }
}

void BM_Redibujo(benchmark::State& state)
{
    for (auto _ : state) {
        gVisual->ImageProc(false);
        benchmark::DoNotOptimize(static_cast<ChartWindow*>(gVisual)->Imagen()->image().constBits());
    }
}

} // namespace

bool vt::bench::RegistraVisual()
{
    gDir = new QTemporaryDir;
    const QString carpeta = gDir->path() + QStringLiteral("/");
    const QString error = sample::WriteInstallation(carpeta, QStringLiteral(VT_OMX_DIR), QStringLiteral("~~"));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    EstadoGlobal& g = Globales();
    // The installation's folder holds the statistical tables as well.
    g.RutaConf = carpeta + QStringLiteral("OMx/");
    g.RutaImagenes = carpeta + QStringLiteral("Tutorial/Image/");
    Principal().MapaProducto = QStringLiteral("Producto_EJE.jpg");

    // The window's font is read from a work database of its own.
    g.TipoBD = tipobd::Jet;
    const QString trabajo = carpeta + QStringLiteral("Trabajo.mdb");
    if (const QString e = CreaVltrWork(trabajo); !e.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return false;
    }
    g.CadenaTrabajo = ConnStr(trabajo);

    // The value lists: five codes in each of twenty lists.
    const QString catalogo = carpeta + QStringLiteral("Listas.mdb");
    db::Conexion::CreateJetDatabase(catalogo);
    g.ConConfig.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + catalogo + QStringLiteral(";"));
    g.ConConfig.Execute(QStringLiteral("CREATE TABLE AXC (AXCTabla TEXT(8), AXCClave TEXT(16))"));
    for (int l = 1; l <= kConLista; ++l)
        for (int k = 1; k <= 5; ++k)
            g.ConConfig.Execute(QStringLiteral("INSERT INTO AXC VALUES (?, ?)"),
                                {QStringLiteral("L%1").arg(l), QString::number(k)});

    g.Caracteristicas = ArregloCaracteristicas(kCajas + 1);
    for (int i = 1; i <= kCajas; ++i) {
        RegCaracteristica& c = g.Caracteristicas[i];
        c.ClaveCar = QStringLiteral("C%1").arg(i);
        c.Posicion = qint16(i);
        c.Descripciones[1] = c.Descripciones[2] = QStringLiteral("Caracteristica %1").arg(i);
        c.TipoAnalisis = i <= kConLista ? QStringLiteral("L") : QStringLiteral("V");
        c.ListaValores = i <= kConLista ? QStringLiteral("L%1").arg(i) : QString();
        c.TipoAncho = 1;
        c.Decimales = 2;
        c.Unidad = QStringLiteral("mm");
        c.CoordX = float(5 + ((i - 1) % 8) * 11);
        c.CoordY = float(5 + ((i - 1) / 8) * 18);
    }
    g.NumCaracteristicas = kCajas;

    gVisual = new Visual(nullptr);
    gVisual->show();
    QApplication::processEvents();
    // Measured at the size the window has maximised on a plant's
    // 1280 x 1024 screen, whatever the size of the screen it runs on.
    gVisual->setWindowState(Qt::WindowNoState);
    gVisual->resize(1272, 970);
    QApplication::processEvents();
    gSolo = std::make_unique<draw::ImageTarget>(gVisual->G1->width(), gVisual->G1->height());
    gSolo->setScale(0, 0, 640, 480);

    benchmark::RegisterBenchmark("visual/picture", BM_SoloImagen)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark("visual/redraw", BM_Redibujo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    return true;
}

void vt::bench::InformaVisual(const Recorder& rec)
{
    const double solo = rec.at("visual/picture/min_time:0.500");
    const double todo = rec.at("visual/redraw/min_time:0.500");
    std::printf("visual redraw, %d boxes (%d with lists, %d list statement), %d x %d pixels: %.2f ms; picture alone "
                "%.2f ms\n",
                kCajas, kConLista, gVisual ? gVisual->ConsultasListas() : 0, gVisual ? gVisual->G1->width() : 0,
                gVisual ? gVisual->G1->height() : 0, todo * 1000, solo * 1000);
    std::printf("visual redraw / picture alone: %.2f (target <= 2)\n", solo > 0 ? todo / solo : 0.0);
    delete gVisual;
    gVisual = nullptr;
    Globales().ConConfig.Close();
    delete gDir;
    gDir = nullptr;
}
