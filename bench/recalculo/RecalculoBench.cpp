// Speed of the recalculation of a computed column over a range of rows:
// one column whose formula names ten other columns, recalculated over every
// row of a 1,000,000-row sheet in one transaction (each row read, computed
// through the evaluator, checked against the column's bounds and written),
// printed beside the evaluator's own rate on the same parsed formula over
// the same values held in memory. The rows are computed on the machine's
// cores (VELTRANO_THREADS limits them); the same run on the calling thread
// alone is printed beside it.
// Usage: bench_recalculo [rows] (default 1000000), plus Google Benchmark flags.

#include "core/formulas/CompilaFormula.h"
#include "core/formulas/Formulas.h"
#include "core/Paralelo.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Transaccion.h"
#include "platform/vb/Vb.h"
#include "sheet/Recalculo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace vt;

namespace {

int gRows = 1000000;
QString gPath;
FormulaContext gCtx;
QString gCompiled;
RegCaracteristica gCar;
double gRateSheet = 0, gRateSheetOneThread = 0, gRateMemory = 0;

const char* kFormula = "(@C1+@C2+@C3+@C4+@C5)/5 - (@C6*@C7 - @C8)^2 + Abs(@C9) * @C10";

// The sheet written directly, as a plant's sheet would stand on disk.
void WriteSheet()
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gPath).constData(), &db);
    QString ddl = QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO TEXT, OPERADOR TEXT, "
                                 "BITACORA TEXT, FLAGS INTEGER");
    for (int c = 1; c <= 11; ++c)
        ddl += QStringLiteral(", C%1 DOUBLE").arg(c);
    ddl += u')';
    sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Datos VALUES (?, '2026-12-01 08:00:00', '1', 'OPER1', NULL, 0, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, NULL)",
                       -1, &st, nullptr);
    std::mt19937 gen(7);
    std::normal_distribution<double> dist(10, 3);
    for (int n = 1; n <= gRows; ++n) {
        sqlite3_bind_int(st, 1, n);
        for (int c = 1; c <= 10; ++c)
            sqlite3_bind_double(st, 1 + c, vb::Round(dist(gen) - (c == 9 ? 10 : 0), 3));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void Setup()
{
    for (int c = 1; c <= 11; ++c) {
        RegCaracteristica r;
        r.ClaveCar = QStringLiteral("C") + vb::CStr(qint64(c));
        r.TipoAnalisis = QStringLiteral("V");
        r.CapturaMin = -1e9;
        r.CapturaMax = 1e9;
        r.FormatoValor = QStringLiteral("0.000");
        if (c == 11) {
            r.ModoCaptura = QStringLiteral("C");
            gCar = r;
        }
        FormulaCharacteristic fc;
        fc.Clave = r.ClaveCar;
        fc.TipoAnalisis = r.TipoAnalisis;
        gCtx.Caracteristicas.push_back(fc);
    }
    gCompiled = CompilaFormula(gCtx, QString::fromLatin1(kFormula));
    gCar.Formula = QString::fromLatin1(kFormula);
    gCar.FormulaCompilada = gCompiled;
    WriteSheet();
    QFile::copy(gPath, gPath + QStringLiteral(".inicial"));
}

QString Cadena()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + gPath + QStringLiteral(";");
}

// The recalculation's own path: the range's rows read in blocks, one
// transaction, each row computed, checked and written.
void BM_MRecalc(benchmark::State& state)
{
    for (auto _ : state) {
        db::Conexion con;
        con.Open(Cadena());
        db::Transaccion t(con);
        FormulaContext ctx = gCtx;
        const qint64 filas = RecalculaRango(ctx, con, QStringLiteral("Datos"), gCar, 11, 1, gRows);
        t.commit();
        benchmark::DoNotOptimize(filas);
    }
    state.counters["rows_per_second"] = benchmark::Counter(double(gRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// The same on the calling thread alone, for the note beside the figure,
// over the sheet as it was before the first run: a column filled already
// is written faster than one growing from Null.
void BM_MRecalcUnHilo(benchmark::State& state)
{
    QFile::remove(gPath);
    QFile::copy(gPath + QStringLiteral(".inicial"), gPath);
    FijaHilosCalculo(1);
    BM_MRecalc(state);
    FijaHilosCalculo(0);
}

// The evaluator alone: the same parsed formula over the same values in memory.
void BM_Evaluador(benchmark::State& state)
{
    db::Conexion con;
    con.Open(Cadena());
    db::Recordset disco = con.OpenRecordset(QStringLiteral("Select * from Datos order by N"), db::CursorType::Static);
    db::Recordset rs;
    for (int f = 0; f < disco.FieldCount(); ++f)
        rs.AppendField(disco.field(f).Name(), f >= 6 ? db::adtype::Double : db::adtype::VarWChar, f >= 6 ? 0 : 100);
    rs.OpenFabricated();
    for (; !disco.Eof(); disco.MoveNext()) {
        rs.AddNew();
        for (int f = 0; f < disco.FieldCount(); ++f)
            rs.setValue(f, disco.value(f));
        rs.Update();
    }
    FormulaContext ctx = gCtx;
    ctx.Datos = rs;
    double check = 0;
    for (auto _ : state) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            double number = 0;
            QString text;
            ComputeColumn(ctx, 11, gCompiled, 0, number, text);
            check += number;
        }
    }
    benchmark::DoNotOptimize(check);
    state.counters["rows_per_second"] = benchmark::Counter(double(gRows) * state.iterations(), benchmark::Counter::kIsRate);
}

class Figuras : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("rows_per_second");
            if (it == r.counters.end())
                continue;
            if (r.benchmark_name().find("MRecalcUnHilo") != std::string::npos)
                gRateSheetOneThread = it->second.value;
            else if (r.benchmark_name().find("MRecalc") != std::string::npos)
                gRateSheet = it->second.value;
            else
                gRateMemory = it->second.value;
        }
    }
};

} // namespace

BENCHMARK(BM_MRecalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MRecalcUnHilo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Evaluador)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        gRows = std::atoi(argv[1]);
        --argc;
        ++argv;
    }
    QTemporaryDir dir;
    gPath = dir.filePath(QStringLiteral("recalculo.mdb"));
    Setup();
    std::printf("formula: %s\nrows: %d\n", kFormula, gRows);
    benchmark::Initialize(&argc, argv);
    Figuras reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("recalculation rows per second: %.0f\n", gRateSheet);
    std::printf("evaluator rows per second in memory: %.0f\n", gRateMemory);
    std::printf("recalculation rows per second on one thread: %.0f\n", gRateSheetOneThread);
    if (gRateMemory > 0) {
        std::printf("recalculation / evaluator: %.2f (target >= 0.5)\n", gRateSheet / gRateMemory);
        std::printf("recalculation on one thread / evaluator: %.2f\n", gRateSheetOneThread / gRateMemory);
    }
    return 0;
}
