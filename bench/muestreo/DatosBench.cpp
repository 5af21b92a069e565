// The variables drawing's pass over the sheet: the window's query over the
// selected rows and its first n values (ValoresMuestreo), over a sheet of
// 1,000,000 rows against one of 10,000, so that a plan's picture does not
// grow with the sheet it samples.

#include "MuestreoBench.h"

#include "analysis/forms/Muestreo.h"
#include "analysis/forms/MuesVariables.h"
#include "bench/common/HojaBench.h"
#include "bench/common/Pares.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ModelosMDB.h"
#include "core/selection/EstadoSeleccion.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace vt::bench {

namespace {

// A sheet of `filas` rows, with its DIAM column, in `dir`.
QString Hoja(const QTemporaryDir& dir, qint64 filas)
{
    const QString ruta = dir.filePath(QStringLiteral("hoja%1.mdb").arg(filas)); // Qt form: a bench file name
    if (!CreaMDBBasica(ruta, Globales().ClaveBD).isEmpty())
        std::abort();
    db::Conexion c;
    c.Open(ConnStr(ruta));
    for (const char* t : {"Datos", "Audit"})
        for (const char* col : {"DIAM DOUBLE", "LONG DOUBLE", "LOTE TEXT(14)"})
            c.Execute(QStringLiteral("ALTER TABLE %1 ADD %2").arg(QLatin1String(t), QLatin1String(col))); // Qt form: bench DDL
    LlenaHojaBench(c, filas, [](int i) { return qint64(i); });
    // A sheet's rows are dated in the order they were written: the copies
    // the filling doubled take a minute each after the one before.
    c.Execute(QStringLiteral("UPDATE Datos SET FECHA = strftime('%Y-%m-%d %H:%M:%S', '2025-01-01', '+' || N || ' minutes')"));
    return ruta;
}

// One pass: the window's query on the sheet and its first `n` values. The
// analysis connection stays open from one drawing of a window to the next:
// each side keeps its own.
Pasada Pasa(MuesVariables& w, const RegCaracteristica& car, const QString& ruta, std::size_t n)
{
    db::Conexion con;
    con.Open(ConnStr(ruta));
    return [&w, &car, ruta, n, con] {
        Seleccion().ConAnalisis = con;
        w.Contexto.CadenaVentana = ConnStr(ruta);
        w.Contexto.TablaVentana = QStringLiteral("Datos");
        std::vector<QVariant> valores;
        if (!ValoresMuestreo(w, car, valores, n) || valores.size() != n)
            std::abort();
    };
}

} // namespace

void FiguraDatosMuestreo(int pares)
{
    QTemporaryDir dir;
    EstadoGlobal& g = EstadoHojaBench(dir);
    g.Caracteristicas.resize(2);
    RegCaracteristica& car = g.Caracteristicas[1];
    car.ClaveCar = QStringLiteral("DIAM");
    car.Indice = 1;
    car.TipoAnalisis = QStringLiteral("V");
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.ModoDesde = ModoSeleccion::Fecha;
    p.ModoHasta = ModoSeleccion::Fecha;
    p.FechaDesde = 0;
    p.FechaHasta = 99999;
    const QString grande = Hoja(dir, 1000000), chica = Hoja(dir, 10000);
    Mues414 w;
    // A plan's sample: letter M of MIL-STD-414 takes 50 values.
    const std::size_t n = 50;
    RegistraPar(QStringLiteral("datos").toStdString(),
                [&] { return Lados{{}, Pasa(w, car, grande, n), {}, Pasa(w, car, chica, n)}; }, pares, true);
    int argc = 1;
    char nombre[] = "bench_muestreo";
    char* argv[] = {nombre, nullptr};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("variables drawing's pass over the sheet (query and first %zu values), 1,000,000 rows / 10,000 rows, "
                "median of %d alternated pairs: %.2f (target <= 1.5)\n",
                n, pares, MedianaPar("datos"));
    Seleccion().ConAnalisis.Close();
}

} // namespace vt::bench
