// Building the characteristic records of a format of 200 characteristics
// with 50 history rows each: the time of the whole opening sequence
// (columns, history, set-up rows) and the statements it sends to the
// database, counted by the engine itself.

#include "core/formats/Caracteristicas.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Measures how long it takes to load a format's characteristics from a catalog, and how many SQL
// statements that sends. The benchmark creates a temporary catalog, opens it as the global
// configuration connection and fills it before a trace callback is attached, so that only the
// loading is counted. Each iteration then runs the three loading calls in order over the same
// global arrays. After the loop the sizes of the result are checked and published as counters.
constexpr int kCaracteristicas = 200;
constexpr int kFilasHistoria = 50;

// Global because the SQLite trace callback is a plain function; set back to zero at the start of
// each iteration.
int g_sentencias = 0;

// SQLite calls this for every SQLITE_TRACE_STMT event, as a statement starts to run, so a prepared
// statement executed ten times counts ten. The callback must return 0.
int cuenta(unsigned, void*, void*, void*)
{
    ++g_sentencias;
    return 0;
}

void CreaCatalogo(vt::db::Conexion& c)
{
    c.Execute(QStringLiteral("CREATE TABLE CAR (CARCLAVE TEXT(8), CARDESC1 TEXT(40), CARDESC2 TEXT(40), "
                             "CARDESC3 TEXT(40), CARDESC4 TEXT(40), CARDESC5 TEXT(40), CARDESC6 TEXT(40), "
                             "CARDESC7 TEXT(40), CARUNIDM TEXT(10))"));
    // The rows of CXF and ESP are inserted by position, without column names, so a column added or
    // moved in either table needs the same change in its INSERT.
    c.Execute(QStringLiteral("CREATE TABLE CXF (CXFFORMA TEXT(8), CXFCARAC TEXT(8), CXFPOSIC SHORT, CXFANCHO SHORT)"));
    c.Execute(QStringLiteral(
        "CREATE TABLE CXP (CXPMAQUI TEXT(8), CXPPRODU TEXT(16), CXPCARAC TEXT(8), CXPANALI TEXT(1), "
        "CXPLIMIT TEXT(1), CXPDECIM SHORT, CXPLINFE DOUBLE, CXPLMEDE DOUBLE, CXPLSUPE DOUBLE, "
        "CXPLINFN DOUBLE, CXPMEDIA DOUBLE, CXPLSUPN DOUBLE, CXPLINFC DOUBLE, CXPLSUPC DOUBLE, "
        "CXPTSUBG SHORT, CXPETAPA TEXT(1), CXPCPMIN DOUBLE, CXPNMUES SHORT, CXPCAPTU TEXT(1), "
        "CXPCATAL TEXT(8), CXPEQUIP TEXT(8), CXPPUERT TEXT(5), CXPCANAL TEXT(3), CXPEQOP2 TEXT(1), "
        "CXPEQOP4 TEXT(1), CXPFORMU TEXT(120), CXPCRITI TEXT(2), CXPCOSTO DOUBLE, CXPINFOP TEXT(12), "
        "CXPAVI01 TEXT(12), CXPAVI02 TEXT(12), CXPAVI03 TEXT(12), CXPCOORX SINGLE, CXPCOORY SINGLE, "
        "CXPEQOP3 TEXT(1), CXPDISPO SHORT, CXPANCHO SHORT, CXPLINEB DOUBLE, CXPLMEEB DOUBLE, "
        "CXPLSUEB DOUBLE, CXPLINEC DOUBLE, CXPLMEEC DOUBLE, CXPLSUEC DOUBLE, CXPREQUE TEXT(1))"));
    c.Execute(QStringLiteral(
        "CREATE TABLE ESP (ESPMAQUI TEXT(8), ESPPRODU TEXT(16), ESPCARAC TEXT(8), ESPFECHA DATETIME, "
        "ESPLINFE DOUBLE, ESPLMEDE DOUBLE, ESPLSUPE DOUBLE, ESPLINFN DOUBLE, ESPLMEDN DOUBLE, "
        "ESPLSUPN DOUBLE, ESPLINEB DOUBLE, ESPLMEEB DOUBLE, ESPLSUEB DOUBLE, ESPLINEC DOUBLE, "
        "ESPLMEEC DOUBLE, ESPLSUEC DOUBLE)"));
    // Keeps the history of one machine, product and characteristic together and in date order.
    c.Execute(QStringLiteral("CREATE INDEX ESP_CLAVE ON ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA)"));
    // Stays empty: no row is inserted into it here.
    c.Execute(QStringLiteral("CREATE TABLE INS (INSCLAVE TEXT(8), INSTIPOC TEXT(10))"));
    // One transaction for all 10600 inserts, 53 for each of the 200 characteristics, instead of a
    // commit for each.
    c.BeginTrans();
    for (int i = 1; i <= kCaracteristicas; ++i) {
        // Padded to three digits, C001 to C200, so that the keys sort as text in the same order as
        // their numbers.
        const QString car = QStringLiteral("C") + vt::vb::Format(i, QStringLiteral("000"));
        c.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, 'mm')"),
                  {car, QStringLiteral("CARACTERISTICA ") + car});
        c.Execute(QStringLiteral("INSERT INTO CXF VALUES ('F1', ?, ?, 1)"), {car, i});
        // Half the columns take the generic machine's row.
        c.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPDECIM, "
                                 "CXPTSUBG, CXPCAPTU, CXPCRITI, CXPNMUES) VALUES (?, 'P1', ?, 'V', 'B', 2, 5, 'M', "
                                 "'2', 30)"),
                  {i % 2 ? QStringLiteral("M1") : QStringLiteral("***"), car});
        // Dates run from 2015-01-01 in steps of 30 days, the last (f = 49) falling 1470 days
        // later. Every third characteristic keeps its history under '***'. As the CXP row above
        // alternates by two, all four pairings occur: i = 1 has both rows under M1, 2 only the
        // history, 3 only the CXP row, and 6 neither.
        for (int f = 0; f < kFilasHistoria; ++f)
            c.Execute(QStringLiteral("INSERT INTO ESP VALUES (?, 'P1', ?, ?, -1, 0, 1, -2, 0, 2, -3, 0, 3, -4, 0, 4)"),
                      {i % 3 ? QStringLiteral("M1") : QStringLiteral("***"), car,
                       vt::vb::FromDate(vt::vb::DateSerial(2015, 1, 1) + f * 30)});
    }
    c.CommitTrans();
}

void BM_CaracteristicasDeUnFormato(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Veltrano.MDB"));
    vt::db::Conexion::CreateJetDatabase(path);
    vt::EstadoGlobal& g = vt::Globales();
    // The library may call this function several times while it settles the number of iterations,
    // so each call starts from a clean global state and builds its own catalog.
    g.reset();
    g.ConConfig.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QLatin1Char(';'));
    CreaCatalogo(g.ConConfig);
    sqlite3_trace_v2(g.ConConfig.sqliteHandle(), SQLITE_TRACE_STMT, cuenta, nullptr);
    int sentencias = 0;
    for (auto _ : state) {
        g_sentencias = 0;
        // The columns come first: the two calls below receive the array filled here, and the last
        // one also takes the history read by the second.
        vt::LeeColumnasFormato(QStringLiteral("F1"), g.Caracteristicas);
        vt::LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("M1"), QStringLiteral("P1"),
                          false);
        vt::CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("P1"),
                                 QStringLiteral("M1"));
        sentencias = g_sentencias;
        benchmark::DoNotOptimize(g.Caracteristicas.size());
    }
    // The history is expected to hold 51 rows, the 50 dates and one more. Checking after the last
    // iteration also catches rows piling up from one opening to the next.
    if (g.NumCaracteristicas != kCaracteristicas || g.HistEspecificaciones.filas() != kFilasHistoria + 1)
        state.SkipWithError("the format was not built whole");
    // The count of the last iteration alone, not a sum over all of them.
    state.counters["statements"] = sentencias;
    state.counters["characteristics"] = g.NumCaracteristicas;
    state.counters["history_rows"] = g.HistEspecificaciones.filas();
    // An empty event mask switches the trace off before the connection closes.
    sqlite3_trace_v2(g.ConConfig.sqliteHandle(), 0, nullptr, nullptr);
    g.ConConfig.Close();
    g.reset();
}
BENCHMARK(BM_CaracteristicasDeUnFormato)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
