// Speed of the collective histograms and of the capability summary.
//
// "HCOL": the 25 cells of 25 characteristics over 1,000,000 rows, computed
// from the arrays the one statement read, against 25 single histogram
// computations over the same arrays; both sides timed in turn, the figure
// the median of the pairs.
//
// The summary: a plant of 200 sheets of 10,000 rows (each a table of one
// database) summarised over three periods, one data statement per sheet,
// against the bare data statements of the same sheets run in one loop;
// and 200 sheets against 20.

#include "analysis/HistogramaColectivo.h"
#include "analysis/SumarioCapacidad.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sentencias.h"
#include "platform/vb/Dates.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace vt;

namespace {

// Times two workloads on data that is built once and kept in function-local statics, so filling it
// stays outside the timed loops. The histogram half makes two passes over the same columns, one
// through the cell computation and one through the single histogram's steps, and registers them as
// a pair. The summary half writes a database of sheets, then runs the summary and a bare read of
// its queries on it. The macros register the single runs before main starts, RegistraColectivos
// adds the pair, and InformaColectivos reads the results by name once the runs have ended.
constexpr int kColumnas = 25;
constexpr int kFilas = 1000000;

// Filled on the first call and kept until exit, so passes may hold a reference to it. It takes
// about 200 MB (25 x 1,000,000 doubles). One generator with a fixed seed runs on through the
// columns, so they differ from each other but repeat from run to run.
const std::vector<std::vector<double>>& Columnas()
{
    static const std::vector<std::vector<double>> v = [] {
        std::vector<std::vector<double>> out(kColumnas);
        std::mt19937 gen(11);
        for (int c = 0; c < kColumnas; ++c) {
            std::normal_distribution<double> normal(10 + c, 0.3);
            out[size_t(c)].reserve(kFilas);
            for (int i = 0; i < kFilas; ++i)
                out[size_t(c)].push_back(normal(gen));
        }
        return out;
    }();
    return v;
}

void Tablas()
{
    bench::TablasEstadisticas();
}

// The limits follow the column's mean: column 0 is centred on 10 with limits 7 and 13, column 24
// on 34 with 31 and 37. Both passes take their settings from here, which keeps the two sides
// comparable.
ParamCelda Celda(int c)
{
    ParamCelda p;
    p.tamSG = 5;
    p.lsl = 7 + c, p.nominal = 10 + c, p.usl = 13 + c;
    p.inte = 10;
    p.decimales = 3;
    return p;
}

// The tables and columns are made ready here, before the lambda is returned, so a timed call holds
// only the 25 cell computations.
bench::Pasada PasadaCeldas()
{
    Tablas();
    const auto& cols = Columnas();
    return [&cols] {
        for (int c = 0; c < kColumnas; ++c) {
            const CeldaHisto r = CalculaCeldaHisto(cols[size_t(c)], Celda(c));
            benchmark::DoNotOptimize(r.cap.index2);
        }
    };
}

// Gives the cells a row of their own in the benchmark output; the printed HCOL figure comes from
// the pair instead.
void BM_HcolCeldas(benchmark::State& state)
{
    bench::Corre(state, PasadaCeldas());
}
BENCHMARK(BM_HcolCeldas)->Unit(benchmark::kMillisecond);

// The full histogram's computation of one column: the pass, the indices,
// the automatic scale and the class counts.
bench::Pasada PasadaSueltos()
{
    Tablas();
    const auto& cols = Columnas();
    return [&cols] {
        for (int c = 0; c < kColumnas; ++c) {
            const ParamCelda p = Celda(c);
            AcumuladorHistograma acc(p.tamSG, p.lsl, p.usl);
            // The foreseen classes are set before the values are added. The final classes are
            // known only after the pass, from the automatic extremes, and CuentaClases then gets
            // both them and this accumulator.
            acc.countClasses(ClasesPrevistas(p.inte, true, p.lsl, p.usl, p.decimales, 0, 0));
            acc.add(cols[size_t(c)].data(), cols[size_t(c)].size());
            const CapacidadHisto k = CalculaCapacidad(acc, p.ccpk, p.sigm, p.usl, p.nominal, p.lsl, false);
            double lo = 0, hi = 0, inf = 0, sup = 0;
            ExtremosAutomaticos(k, lo, hi);
            const ClasesHisto clases = ClasesYEscala(p.inte, true, lo, hi, p.decimales, inf, sup);
            std::vector<double> f = CuentaClases(clases, cols[size_t(c)], acc);
            benchmark::DoNotOptimize(f.data());
            benchmark::DoNotOptimize(k.index2);
        }
    };
}

void BM_HcolHistosSueltos(benchmark::State& state)
{
    bench::Corre(state, PasadaSueltos());
}
BENCHMARK(BM_HcolHistosSueltos)->Unit(benchmark::kMillisecond);

// The plant: one database with a table of 10,000 rows per sheet, written
// through SQLite directly so that building it takes seconds.
constexpr int kHojas = 200;
constexpr int kFilasHoja = 10000;
constexpr int kCaracteristicasHoja = 5;

// The temporary directory is deleted with this object, so it must live as long as any connection
// to ruta.
struct Planta {
    QTemporaryDir dir;
    QString ruta;
    QList<HojaSumario> hojas;
    ParamSumario param;
};

Planta& LaPlanta()
{
    static Planta p = [] {
        Planta pl;
        pl.ruta = pl.dir.filePath(QStringLiteral("planta.mdb"));
        db::Conexion::CreateJetDatabase(pl.ruta);
        sqlite3* db = nullptr;
        sqlite3_open(pl.ruta.toUtf8().constData(), &db);
        // One transaction without journal or disk syncs holds all 2,000,000 inserts. A crash could
        // leave the file unusable, which is acceptable for a temporary database rebuilt on each
        // run.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        std::mt19937 gen(3);
        std::normal_distribution<double> normal(0, 0.3);
        const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0));
        for (int h = 1; h <= kHojas; ++h) {
            QString crea = QStringLiteral("CREATE TABLE Datos_%1 (N INTEGER PRIMARY KEY, FECHA DATETIME, BITACORA MEMO").arg(h);
            for (int c = 1; c <= kCaracteristicasHoja; ++c)
                crea += QStringLiteral(", C%1 REAL").arg(c);
            crea += QLatin1Char(')');
            sqlite3_exec(db, crea.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            // The eight placeholders are N, FECHA, BITACORA and the five characteristics; a change
            // to kCaracteristicasHoja must change them too.
            const QString ins = QStringLiteral("INSERT INTO Datos_%1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(h);
            sqlite3_prepare_v2(db, ins.toUtf8().constData(), -1, &st, nullptr);
            for (int i = 1; i <= kFilasHoja; ++i) {
                // Rows are 50 minutes apart: row 10,000 falls 30,000,000 seconds, about 347 days,
                // after the start, in mid-December 2026. The rows thus reach into all three
                // periods.
                const QByteArray fecha =
                    t0.addSecs(qint64(i) * 3000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
                sqlite3_bind_int(st, 1, i);
                sqlite3_bind_text(st, 2, fecha.constData(), -1, SQLITE_TRANSIENT);
                // Rows 97, 194 and so on, 103 per sheet, carry a note. sqlite3_reset keeps the
                // bindings, so the other rows must bind null or row 98 would repeat the note of
                // row 97.
                if (i % 97 == 0)
                    sqlite3_bind_text(st, 3, "@C1 (CAP)", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_null(st, 3);
                for (int c = 1; c <= kCaracteristicasHoja; ++c)
                    sqlite3_bind_double(st, 3 + c, 10 + c + normal(gen));
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        for (int h = 1; h <= kHojas; ++h) {
            HojaSumario s;
            s.formato = QStringLiteral("F"), s.maquina = QStringLiteral("M"), s.producto = QString::number(h);
            // One element more than the characteristics, because they are indexed from 1.
            s.caracteristicas = ArregloCaracteristicas(kCaracteristicasHoja + 1);
            s.hist.reset(kCaracteristicasHoja);
            for (int c = 1; c <= kCaracteristicasHoja; ++c) {
                RegCaracteristica& r = s.caracteristicas[c];
                r.ClaveCar = QStringLiteral("C%1").arg(c);
                r.TipoAnalisis = QStringLiteral("V");
                r.LadosLimite = QStringLiteral("B");
                r.TamSubgrupo = 5;
                r.LimSupRango = 2;
                RegEspecificacion e;
                // A date serial far earlier than the first row, so the one specification is
                // already in force for the whole sheet.
                e.FechaVigor = 1;
                // Centred on the mean the rows were drawn with: C1 has mean 11, outer limits 10
                // and 12 and inner limits 10.6 and 11.4. With a deviation of 0.3, some values pass
                // the inner limits and very few the outer ones.
                e.InfE = c + 9, e.MedE = c + 10, e.SupE = c + 11;
                e.InfN = c + 9.6, e.MedN = c + 10, e.SupN = c + 10.4;
                s.hist.agrega(c, e);
                s.elegidas << c;
            }
            s.cadena = ConnStr(pl.ruta);
            s.tabla = QStringLiteral("Datos_%1").arg(h);
            pl.hojas << s;
        }
        // Three periods of a third of the year each.
        pl.param.periodos = {PeriodoSumario{vb::ToDate(QDate(2026, 1, 1)), vb::ToDate(QDate(2026, 4, 30))},
                             PeriodoSumario{vb::ToDate(QDate(2026, 5, 1)), vb::ToDate(QDate(2026, 8, 31))},
                             PeriodoSumario{vb::ToDate(QDate(2026, 9, 1)), vb::ToDate(QDate(2026, 12, 31))}};
        pl.param.marcaFuera = true;
        return pl;
    }();
    return p;
}

// Statements issued by the 200-sheet run, kept for InformaColectivos; it stays 0 when that run is
// filtered out.
quint64 gSentencias = 0;

void BM_SumarioPlanta(benchmark::State& state)
{
    Globales().TipoBD = tipobd::Jet;
    Planta& p = LaPlanta();
    const int hojas = int(state.range(0));
    db::Conexion con;
    con.Open(ConnStr(p.ruta));
    for (auto _ : state) {
        // Fresh tables in each iteration, so no totals carry over from an earlier one.
        TablasSumario t;
        const quint64 antes = db::StatementCount();
        for (int h = 0; h < hojas; ++h)
            SumaHoja(con, p.hojas[h], p.param, QString(), t);
        // A difference of two readings, so statements issued before the loop are not counted. The
        // 20-sheet run must not overwrite the figure.
        if (hojas == kHojas)
            gSentencias = db::StatementCount() - antes;
        t.Totaliza();
        benchmark::DoNotOptimize(t.cuentas[0][0][1]);
    }
    con.Close();
}
// A single iteration is fixed because one pass already reads up to 2,000,000 rows. It also adds
// "/iterations:1" to the run's name, which InformaColectivos looks up.
BENCHMARK(BM_SumarioPlanta)->Arg(20)->Arg(kHojas)->Unit(benchmark::kMillisecond)->Iterations(1);

// The lower bound for the summary: the SQL built for each sheet and period list is run and its
// five values per row, fields 3 to 7, are only added up. Using the sum keeps the reads from being
// optimised away.
void BM_SumarioConsultas(benchmark::State& state)
{
    Globales().TipoBD = tipobd::Jet;
    Planta& p = LaPlanta();
    db::Conexion con;
    con.Open(ConnStr(p.ruta));
    for (auto _ : state) {
        double suma = 0;
        for (const HojaSumario& h : p.hojas) {
            const ConsultaSumarioT q = ConsultaHojaSumario(h, p.param.periodos, QString());
            db::Recordset rs;
            rs.Open(q.sql, con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
            for (; !rs.Eof(); rs.MoveNext())
                for (int c = 0; c < kCaracteristicasHoja; ++c) {
                    double x = 0;
                    if (rs.number(3 + c, &x))
                        suma += x;
                }
            rs.Close();
        }
        benchmark::DoNotOptimize(suma);
    }
    con.Close();
}
BENCHMARK(BM_SumarioConsultas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

void vt::bench::RegistraColectivos()
{
    // The cells come first because the figure is printed as cells over single histograms.
    RegistraPar("Hcol", [] { return std::pair{PasadaCeldas(), PasadaSueltos()}; });
}

void vt::bench::InformaColectivos(const Recorder& rec)
{
    // Both sides timed in turn: other work on the machine moves single runs.
    std::printf("HCOL 25 cells over 1,000,000 rows / 25 single histograms on the same arrays: %.2f (target <= 1.2)\n",
                MedianaPar("Hcol"));
    // These keys spell out the sheet count and the iteration count, so they must change together
    // with kHojas or Iterations. The times are in seconds.
    const double s200 = rec.at("BM_SumarioPlanta/200/iterations:1"), s20 = rec.at("BM_SumarioPlanta/20/iterations:1");
    const double bare = rec.at("BM_SumarioConsultas/iterations:1");
    std::printf("summary of 200 sheets x 10,000 rows, three periods: statements issued: %llu (target <= 200)\n",
                static_cast<unsigned long long>(gSentencias));
    std::printf("summary of 200 sheets x 10,000 rows, three periods: time: %.0f ms\n", s200 * 1000);
    std::printf("summary of 200 sheets / the bare data queries of the same sheets: %.2f (target <= 2)\n",
                bare > 0 ? s200 / bare : 0.0);
    // Ten times the sheets should take about ten times as long; the target of 11 leaves a tenth
    // for growth beyond that. A missing 20-sheet run prints 0 instead of dividing by zero.
    std::printf("summary of 200 sheets / of 20 sheets: %.2f (target <= 11)\n", s20 > 0 ? s200 / s20 : 0.0);
}
