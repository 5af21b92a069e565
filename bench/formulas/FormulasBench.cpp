// Speed of the computed columns: one column whose formula names ten other
// columns, recalculated over every row of a 100,000-row sheet. The formula
// is compiled once; each row is evaluated from its parsed form, against the
// same work done by writing the row's values into the text and reading it
// again. Prints rows per second for both.
// Usage: bench_formulas [rows] (default 100000), plus Google Benchmark flags.

#include "core/formulas/CompilaFormula.h"
#include "core/formulas/Formulas.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Vb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace vt;

namespace {

int gRows = 100000;
FormulaContext gCtx;
QString gCompiled;

const char* kFormula = "(@C1+@C2+@C3+@C4+@C5)/5 - (@C6*@C7 - @C8)^2 + Abs(@C9) * @C10";

void Setup()
{
    db::Recordset rs;
    rs.AppendField(QStringLiteral("N"), db::adtype::Integer);
    rs.AppendField(QStringLiteral("FECHA"), db::adtype::Date);
    rs.AppendField(QStringLiteral("TURNO"), db::adtype::VarWChar, 1);
    rs.AppendField(QStringLiteral("OPERADOR"), db::adtype::VarWChar, 8);
    rs.AppendField(QStringLiteral("BITACORA"), db::adtype::VarWChar, 100);
    rs.AppendField(QStringLiteral("FLAGS"), db::adtype::VarWChar, 5);
    for (int c = 1; c <= 11; ++c) {
        rs.AppendField(QStringLiteral("C") + vb::CStr(qint64(c)), db::adtype::Double);
        FormulaCharacteristic fc;
        fc.Clave = QStringLiteral("C") + vb::CStr(qint64(c));
        fc.TipoAnalisis = QStringLiteral("V");
        gCtx.Caracteristicas.push_back(fc);
    }
    rs.OpenFabricated();
    std::mt19937 gen(7);
    std::normal_distribution<double> dist(10, 3);
    for (int n = 1; n <= gRows; ++n) {
        rs.AddNew();
        rs.setValue(0, n);
        for (int c = 1; c <= 10; ++c) rs.setValue(5 + c, vb::Round(dist(gen) - (c == 9 ? 10 : 0), 3));
        rs.Update();
    }
    gCtx.Datos = rs;
    gCompiled = CompilaFormula(gCtx, QString::fromLatin1(kFormula));
    gCtx.Caracteristicas[10].Formula = QString::fromLatin1(kFormula);
}

void BM_RecalcParsedOnce(benchmark::State& state)
{
    double check = 0;
    for (auto _ : state) {
        for (gCtx.Datos.MoveFirst(); !gCtx.Datos.Eof(); gCtx.Datos.MoveNext()) {
            double number = 0;
            QString text;
            ComputeColumn(gCtx, 11, gCompiled, 0, number, text);
            check += number;
        }
    }
    benchmark::DoNotOptimize(check);
    state.counters["rows_per_second"] = benchmark::Counter(double(gRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RecalcThroughText(benchmark::State& state)
{
    double check = 0;
    for (auto _ : state) {
        for (gCtx.Datos.MoveFirst(); !gCtx.Datos.Eof(); gCtx.Datos.MoveNext()) {
            double number = 0;
            QString text, substituted;
            bool any = false;
            SustituyeReferencias(gCtx, gCompiled, substituted, any);
            CalcResult(gCtx, gCompiled, substituted, number, text);
            check += number;
        }
    }
    benchmark::DoNotOptimize(check);
    state.counters["rows_per_second"] = benchmark::Counter(double(gRows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RecalcParsedOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecalcThroughText)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-') {
        gRows = std::atoi(argv[1]);
        --argc;
        ++argv;
    }
    Setup();
    std::printf("formula: %s\ncompiled: %s\nrows: %d\n", kFormula, gCompiled.toUtf8().constData(), gRows);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
