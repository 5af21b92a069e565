// Speed of the statistics core:
// - IndicesCapacidad over a 1,000,000-row static recordset and over an
//   array of the same values (one pass each), in values per second and as
//   the ratio of the two;
// - OrdenaRapido of 1,000,000 doubles (random, sorted, reversed, all
//   equal) against std::sort on the same data, with the deepest stack of
//   pending ranges it used.
// Usage: bench_stats [rows] (default 1000000), plus Google Benchmark flags.

#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "bench/common/TablaNormal.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace vt;

namespace {

// Makes its data once in main, runs the capability calculation and the two sorts on it, and prints
// speeds and ratios. The same gRows values go into gValues and into a table, so the array and
// recordset passes differ only in where they read from. The sort inputs are kept by name in
// gSortInputs, and the benchmarks copy them and leave them as they were. Recorder collects the
// times while the benchmarks run, and main looks them up by name afterwards, together with the
// depths in gDepth.
int gRows = 1000000;
std::vector<std::optional<double>> gValues;
db::Conexion gCon;
std::map<std::string, std::vector<double>> gSortInputs;
std::map<std::string, int> gDepth;

void BM_CapabilityArray(benchmark::State& state)
{
    for (auto _ : state) {
        IndicesCap out;
        IndicesCapacidad(gValues, QStringLiteral("B"), 13, 10, 7, 5, out);
        benchmark::DoNotOptimize(out.Cpk);
    }
}

void BM_CapabilityRecordset(benchmark::State& state)
{
    // Opened once, ahead of the loop, so the opening is not timed and every pass goes over the
    // same recordset.
    db::Recordset rs = gCon.OpenRecordset(QStringLiteral("SELECT N, V FROM Datos"), db::CursorType::Static);
    for (auto _ : state) {
        IndicesCap out;
        IndicesCapacidad(rs, QStringLiteral("V"), QStringLiteral("B"), 13, 10, 7, 5, out);
        benchmark::DoNotOptimize(out.Cpk);
    }
}

void BM_StdSort(benchmark::State& state, const std::string& input)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting works in place, so each pass needs a new copy; without it the second pass would
        // get sorted data whatever the input. The clock is stopped while the copy is made.
        std::vector<double> v = gSortInputs[input];
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_OrdenaRapido(benchmark::State& state, const std::string& input)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> v = gSortInputs[input];
        state.ResumeTiming();
        // The bounds are the first and the last index, 0 and 999,999 for 1,000,000 values, hence
        // the - 1.
        OrdenaRapido(v, 0, static_cast<qint64>(v.size()) - 1);
        benchmark::DoNotOptimize(v.data());
        // The depth is asked for without naming a sort, so it is read right after the call. The
        // largest of the passes is kept, starting from the 0 that a new map entry holds.
        gDepth[input] = std::max(gDepth[input], ProfundidadOrdenaRapido());
    }
}

// Keeps each benchmark's time per iteration, for the ratios.
class Recorder : public benchmark::ConsoleReporter {
public:
    // In seconds, whatever unit a benchmark prints in, since the accumulated time is not
    // converted; rows divided by it are therefore values per second.
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0) perIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Matches by prefix because Google Benchmark adds the fixed iteration count to the name:
// "sort/std/random" finds "sort/std/random/iterations:5". Returns 0 when nothing matches, which
// main takes as not run.
double timeOf(const Recorder& r, const std::string& prefix)
{
    for (const auto& [name, t] : r.perIteration)
        if (name.rfind(prefix, 0) == 0) return t;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-') {
        gRows = std::atoi(argv[1]);
        // Moves the later arguments down over the row count, so "bench 5000 --flag" becomes "bench
        // --flag" for Initialize.
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    QTemporaryDir dir;
    if (!bench::ConfiguracionConTablaNormal(dir))
        return 1;

    std::printf("making %d values...\n", gRows);
    // The fixed seed gives the same data on every run with the same library. The sort inputs draw
    // on from this generator, so they are not the values in gValues.
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal(10, 1);
    gValues.resize(gRows);
    for (auto& v : gValues) v = normal(rng);
    const QString path = dir.filePath(QStringLiteral("Datos.mdb"));
    db::Conexion::CreateJetDatabase(path);
    gCon.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";"));
    gCon.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER, V DOUBLE)"));
    // One transaction for all the rows, so that each insert is not committed by itself.
    gCon.BeginTrans();
    for (int i = 0; i < gRows; ++i)
        gCon.Execute(QStringLiteral("INSERT INTO Datos (N, V) VALUES (?, ?)"), {i + 1, *gValues[i]});
    gCon.CommitTrans();

    std::vector<double> random(gRows);
    for (double& v : random) v = normal(rng);
    std::vector<double> sorted = random;
    std::sort(sorted.begin(), sorted.end());
    gSortInputs["random"] = random;
    gSortInputs["sorted"] = sorted;
    gSortInputs["reversed"] = std::vector<double>(sorted.rbegin(), sorted.rend());
    gSortInputs["equal"] = std::vector<double>(gRows, 10.0);
    const char* inputs[] = {"random", "sorted", "reversed", "equal"};

    benchmark::RegisterBenchmark("capability/array", BM_CapabilityArray)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("capability/recordset", BM_CapabilityRecordset)->Unit(benchmark::kMillisecond)->Iterations(5);
    for (const char* in : inputs) {
        const std::string name(in);
        benchmark::RegisterBenchmark(("sort/std/" + name).c_str(), BM_StdSort, name)->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark(("sort/OrdenaRapido/" + name).c_str(), BM_OrdenaRapido, name)->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);

    const double arr = timeOf(rec, "capability/array"), rs = timeOf(rec, "capability/recordset");
    std::printf("\nFigures (%d values):\n", gRows);
    // Both times are needed: a benchmark left out by a filter gives 0, which would end up as a
    // divisor.
    if (arr > 0 && rs > 0) {
        std::printf("  IndicesCapacidad, array:     %.0f values/s\n", gRows / arr);
        std::printf("  IndicesCapacidad, recordset: %.0f values/s\n", gRows / rs);
        std::printf("  recordset time / array time: %.2f\n", rs / arr);
    }
    // A yardstick for the stack depth: log2 of 1,000,000 is about 19.93, rounded up to 20.
    const int logn = static_cast<int>(std::ceil(std::log2(double(gRows))));
    for (const char* in : inputs) {
        const double s = timeOf(rec, std::string("sort/std/") + in);
        const double o = timeOf(rec, std::string("sort/OrdenaRapido/") + in);
        if (s > 0 && o > 0)
            std::printf("  OrdenaRapido / std::sort, %-8s %.2f (target <= 2), deepest stack %d (log2 n = %d)\n", in,
                        o / s, gDepth[in], logn);
    }
    return 0;
}
