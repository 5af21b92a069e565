// Speed of the chart window frame: the tests' window over a sheet of
// 100,000 rows, a redraw after a resize (the rows last read are shown
// again) against one after a double click (the rows are read again).

#include "ChartsBench.h"

#include "charts/forms/VentanaPrueba.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/Conexion.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vt;

namespace {

std::unique_ptr<QTemporaryDir> gDir;
test::VentanaPrueba* gVentana = nullptr;

// Built on the first call and reused by both benchmarks. They call it before their timing loop, so
// creating the sheet is not measured.
test::VentanaPrueba& Ventana()
{
    if (gVentana)
        return *gVentana;
    gDir = std::make_unique<QTemporaryDir>();
    Globales().TipoBD = tipobd::Jet;
    const QString hoja = gDir->filePath(QStringLiteral("hoja.mdb"));
    db::Conexion::CreateJetDatabase(hoja);
    db::Conexion con;
    con.Open(ConnStr(hoja));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, DIAM DOUBLE)"));
    // A single transaction spares a commit for each of the 100,000 inserts.
    con.BeginTrans();
    const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
    // Rows are one minute apart, and DIAM cycles through eleven values from 10.0 to 11.0: i = 1
    // gives 37 % 11 = 4, so 10.4, and i = 2 gives 74 % 11 = 8, so 10.8.
    for (int i = 1; i <= 100000; ++i)
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, DIAM) VALUES (?, ?)"),
                    {inicio.addSecs(i * 60), 10 + (i * 37 % 11) / 10.0});
    con.CommitTrans();
    con.Close();
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    gVentana = new test::VentanaPrueba(hoja);
    gVentana->resize(800, 600);
    // This first draw reads the rows, so the resize benchmark has something to show again even
    // when it runs before the double-click one.
    gVentana->Dibuja(Motivo::DobleClic);
    return *gVentana;
}

void BM_Redimension(benchmark::State& state)
{
    test::VentanaPrueba& v = Ventana();
    for (auto _ : state)
        v.Dibuja(Motivo::Redimension);
}

// Goes through the window's double-click handler, whereas the resize case calls Dibuja directly.
void BM_DobleClic(benchmark::State& state)
{
    test::VentanaPrueba& v = Ventana();
    for (auto _ : state)
        v.G1_DblClick();
}

} // namespace

void vt::bench::RegistraVentana()
{
    benchmark::RegisterBenchmark("Ventana/resize", BM_Redimension)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ventana/doubleclick", BM_DobleClic)->Unit(benchmark::kMillisecond);
}

void vt::bench::InformaVentana(const Recorder& rec)
{
    const double redimension = rec.at("Ventana/resize");
    const double dobleClic = rec.at("Ventana/doubleclick");
    std::printf("window over 100000 rows: resize redraw / double-click redraw: %.3f (target <= 0.2)\n",
                dobleClic > 0 ? redimension / dobleClic : 0);
    // The window goes before the temporary folder, whose removal deletes the sheet it was opened
    // on. Clearing the pointer makes a later Ventana() build everything anew.
    delete gVentana;
    gVentana = nullptr;
    gDir.reset();
}
