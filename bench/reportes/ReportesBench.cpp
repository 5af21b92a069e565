// bench_reportes: the data-sheet report over 1,000,000 rows of 5
// characteristics against a bare loop reading the same rows through the
// recordset and writing the same cell texts to a QTextStream; the free
// Pareto over 1,000,000 rows with 100,000 distinct keys against a plain loop
// counting the same keys in a std::unordered_map and sorting them. Each
// ratio is the median of pairs timed in turn, so that a loaded machine
// moves both sides alike. The row count may be given as the first argument.

#include "bench/common/HojaBench.h"
#include "bench/common/HojaSintetica.h"
#include "bench/common/Pares.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "reports/ReporteHTML.h"
#include "reports/ReporteHoja.h"
#include "reports/ReportePareto.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

using namespace vt;

constexpr int kCar = 5;
constexpr int kClaves = 100000;
qint64 gFilas = 1000000;

using Datos = bench::HojaSintetica;

Datos& D()
{
    static Datos* d = [] {
        auto* x = new Datos;
        bench::FormaHojaSintetica forma;
        forma.caracteristicas = kCar;
        forma.filas = gFilas;
        forma.operador = QStringLiteral("'K' || ((x * 7919) % %1)").arg(kClaves);
        forma.bitacora = true;
        forma.orden = QStringLiteral("FECHA, N");
        bench::LlenaHojaSintetica(*x, forma);
        for (int c = 1; c <= kCar; ++c)
            x->car[c].FormatoMedia = QStringLiteral("###0.0000");
        return x;
    }();
    return *d;
}

void Hoja()
{
    Datos& d = D();
    EscritorHTML salida;
    if (!salida.Abre(d.dir.filePath(QStringLiteral("hoja.htm"))))
        std::abort();
    d.rs.MoveFirst();
    OpcionesHoja op;
    op.capCp = true;
    VaciaHoja(d.rs, d.car, d.hist, vb::DateSerial(2026, 1, 1), {1, 2, 3, 4, 5}, op, 1, salida);
    if (!salida.Cierra())
        std::abort();
}

// The same rows' cells, as a careful engineer would write them by hand.
void HojaBase()
{
    Datos& d = D();
    QFile f(d.dir.filePath(QStringLiteral("base.htm")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    const QString fecha = QStringLiteral("d/mm/yyyy hh:nn:ss");
    for (d.rs.MoveFirst(); !d.rs.Eof(); d.rs.MoveNext()) {
        double serial = 0;
        d.rs.dateSerial(1, &serial);
        out << "<tr><td>" << d.rs.value(0).toString() << "</td><td>" << vb::FormatDate(serial, fecha) << "</td><td>"
            << d.rs.value(2).toString() << "</td><td>" << d.rs.value(3).toString() << "</td>";
        for (int c = 1; c <= kCar; ++c)
            out << "<td>" << vb::Format(d.rs.value(5 + c).toDouble(), d.car[c].FormatoValor) << "</td>";
        out << "</tr>\r\n";
    }
}

void Pareto()
{
    Datos& d = D();
    EscritorHTML salida;
    if (!salida.Abre(d.dir.filePath(QStringLiteral("pareto.htm"))))
        std::abort();
    ColumnasPareto c;
    c.medida = 1;
    c.clave = QStringLiteral("OPERADOR");
    // The selection of the report: N, FECHA, TURNO, OPERADOR, BITACORA, M.
    db::Recordset rs = d.con.OpenRecordset(QStringLiteral("Select N, FECHA, TURNO, OPERADOR, BITACORA, C1 from Datos "
                                                          "order by FECHA, N"),
                                           db::CursorType::Static, db::LockType::ReadOnly);
    VaciaPareto(rs, d.car, c, 1, salida);
    if (!salida.Cierra())
        std::abort();
}

void ParetoBase()
{
    Datos& d = D();
    db::Recordset rs = d.con.OpenRecordset(QStringLiteral("Select N, FECHA, TURNO, OPERADOR, BITACORA, C1 from Datos "
                                                          "order by FECHA, N"),
                                           db::CursorType::Static, db::LockType::ReadOnly);
    std::unordered_map<QString, double> totales;
    for (; !rs.Eof(); rs.MoveNext())
        totales[rs.value(3).toString()] += rs.value(5).toDouble();
    std::vector<std::pair<QString, double>> v(totales.begin(), totales.end());
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    benchmark::DoNotOptimize(v.data());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gFilas = bench::TotalDeArgumentos(argc, argv, gFilas);
    // The sheet is made when a pair starts, outside its timed passes.
    bench::RegistraPar("hoja", [] { D(); return bench::Lados{{}, Hoja, {}, HojaBase}; }, 5, false);
    bench::RegistraPar("pareto", [] { D(); return bench::Lados{{}, Pareto, {}, ParetoBase}; }, 5, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double carga[3] = {0, 0, 0};
    if (getloadavg(carga, 3) < 1)
        carga[0] = -1;
    std::printf("\ndata-sheet report over %lld rows of %d characteristics / a bare loop writing the same cells: "
                "%.2f (target <= 1.5) (load average %.1f)\n",
                static_cast<long long>(gFilas), kCar, bench::MedianaPar("hoja"), carga[0]);
    std::printf("free Pareto over %lld rows with %d keys / counting in std::unordered_map and sorting: "
                "%.2f (target <= 2) (load average %.1f)\n",
                static_cast<long long>(gFilas), kClaves, bench::MedianaPar("pareto"), carga[0]);
    return 0;
}
