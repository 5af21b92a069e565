// The general search over many sheets against a bare SQLite loop that opens
// the same files and reads the same rows with the same condition, the
// statements the search issues, and the memory of its numeric columns.
//
//   bench_busqueda [sheets [rows]]   (default 200 sheets of 10000 rows)

#include "core/kinds/ConexionBD.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"
#include "sheet/Busqueda.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int gHojas = 200;
int gFilas = 10000;
QString gCarpeta;
QStringList gArchivos;
QString gCatalogo;
double gBare = 0, gSearch = 0;
vt::BusquedaGeneral gUltima;

const QList<vt::ColumnaHoja> kCols = {{QStringLiteral("DIAM"), QStringLiteral("V"), 9},
                                      {QStringLiteral("LONG"), QStringLiteral("V"), 9},
                                      {QStringLiteral("RUGOS"), QStringLiteral("V"), 9},
                                      {QStringLiteral("ACABADO"), QStringLiteral("T"), 14}};

// Rows of the search period: the middle half of each sheet's rows.
const char* kDesde = "2025-01-03 12:00:00";
const char* kHasta = "2025-01-10 12:00:00";

// One pass of the bare loop: the seconds it took, the rows it read.
double BarePass(qint64* filas)
{
    QElapsedTimer t;
    t.start();
    *filas = 0;
    double suma = 0;
    for (const QString& f : gArchivos) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(f).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Datos WHERE (Fecha>=?) AND (Fecha<=?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, kDesde, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kHasta, -1, SQLITE_STATIC);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++*filas;
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: suma += double(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: suma += sqlite3_column_double(st, i); break;
                case SQLITE_TEXT: suma += sqlite3_column_bytes(st, i); break;
                default: break;
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    benchmark::DoNotOptimize(suma);
    const double s = t.nsecsElapsed() / 1e9;
    // A read-only connection cannot remove the write-ahead log and shared
    // index a WAL file's reader makes, and the next pass would find them
    // made: the sheets go back to how a closed sheet lies on disk, as the
    // search's own connections leave them, so that both sides open the
    // same files in the same state.
    for (const QString& f : gArchivos) {
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
    }
    return s;
}

double SearchPass(vt::BusquedaGeneral* out)
{
    QElapsedTimer t;
    t.start();
    vt::db::Conexion config;
    config.Open(vt::ConnStr(gCatalogo));
    vt::BusquedaGeneral b;
    b.clave = QStringLiteral("DIAM");
    b.formatos = {QStringLiteral("DIMEN")};
    for (int m = 0; m < gHojas / 4; ++m)
        b.maquinas << QStringLiteral("M%1").arg(m, 3, 10, QLatin1Char('0'));
    b.productos = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")};
    b.desde = vt::vb::DateSerial(2025, 1, 3) + vt::vb::TimeSerial(12, 0, 0);
    b.hasta = vt::vb::DateSerial(2025, 1, 10) + vt::vb::TimeSerial(12, 0, 0);
    b.busca(config, nullptr);
    const double s = t.nsecsElapsed() / 1e9;
    *out = std::move(b);
    return s;
}

std::vector<double> gBares, gSearches;

// The two sides alternate, each iteration one bare pass then one search,
// so that both meet the same load of the shared machine; the figure is the
// median of the iterations' ratios (the best of each side, taken at
// different moments, is printed too).
void BM_Alternadas(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 filas = 0;
        const double bare = BarePass(&filas);
        vt::BusquedaGeneral b;
        const double search = SearchPass(&b);
        gBares.push_back(bare);
        gSearches.push_back(search);
        gBare = gBare > 0 ? std::min(gBare, bare) : bare;
        gSearch = gSearch > 0 ? std::min(gSearch, search) : search;
        state.SetIterationTime(search);
        state.counters["rows"] = double(b.Valores.filas());
        state.counters["bare rows"] = double(filas);
        state.counters["bare ms"] = bare * 1e3;
        gUltima = std::move(b);
    }
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        gHojas = std::max(4, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    if (argc > 1 && argv[1][0] != '-') {
        gFilas = std::max(10, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    QTemporaryDir dir;
    auto& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.IdiomaActual = 1;
    g.OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
    g.RutaApp = dir.path() + u'/';
    // The normal distribution's tables of the build's configuration folder.
    g.RutaConf = QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx/");
    g.CarpetaHojas = dir.path() + QStringLiteral("/Hojas/");
    g.TablaDatos = QStringLiteral("Datos");
    g.TablaAudit = QStringLiteral("Audit");

    // The catalog: one format of four characteristics on every machine
    // and product of the bench.
    gCatalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
    {
        vt::db::Conexion::CreateJetDatabase(gCatalogo);
        vt::db::Conexion c;
        c.Open(vt::ConnStr(gCatalogo));
        c.Execute(QStringLiteral("CREATE TABLE CXF (CXFFORMA TEXT(8), CXFCARAC TEXT(8), CXFPOSIC SHORT)"));
        c.Execute(QStringLiteral("CREATE TABLE FXP (FXPFORMA TEXT(8), FXPPRODU TEXT(16))"));
        c.Execute(QStringLiteral("CREATE TABLE PXM (PXMMAQUI TEXT(8), PXMPRODU TEXT(16))"));
        c.Execute(QStringLiteral("CREATE TABLE CXP (CXPMAQUI TEXT(8), CXPPRODU TEXT(16), CXPCARAC TEXT(8), CXPANALI TEXT(1), "
                                 "CXPLIMIT TEXT(1), CXPETAPA TEXT(1), CXPLSUPE DOUBLE, CXPLMEDE DOUBLE, CXPLINFE DOUBLE, "
                                 "CXPLSUPN DOUBLE, CXPMEDIA DOUBLE, CXPLINFN DOUBLE, CXPTSUBG SHORT, CXPDECIM SHORT)"));
        c.Execute(QStringLiteral("CREATE TABLE CAR (CARCLAVE TEXT(8), CARDESC1 TEXT(40), CARDESC2 TEXT(40), CARUNIDM TEXT(10))"));
        int pos = 1;
        for (const auto& col : kCols) {
            c.Execute(QStringLiteral("INSERT INTO CXF VALUES ('DIMEN', ?, ?)"), {col.nombre, pos++});
            c.Execute(QStringLiteral("INSERT INTO CAR VALUES (?, ?, ?, 'mm')"), {col.nombre, col.nombre, col.nombre});
            c.Execute(QStringLiteral("INSERT INTO CXP VALUES ('***', '***', ?, ?, 'B', ' ', 25.05, 25, 24.95, 25.03, 25, 24.97, 5, 3)"),
                      {col.nombre, col.tipo});
        }
        c.BeginTrans();
        for (int p = 1; p <= 4; ++p) {
            c.Execute(QStringLiteral("INSERT INTO FXP VALUES ('DIMEN', ?)"), {QStringLiteral("P%1").arg(p)});
            for (int m = 0; m < gHojas / 4; ++m)
                c.Execute(QStringLiteral("INSERT INTO PXM VALUES (?, ?)"),
                          {QStringLiteral("M%1").arg(m, 3, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(p)});
        }
        c.CommitTrans();
    }

    // One sheet, copied to every machine and product.
    const QString modelo = dir.filePath(QStringLiteral("modelo.mdb"));
    if (!vt::CreaMDBBasica(modelo).isEmpty() || !vt::CreaMDBVacia(g.RutaApp + QStringLiteral("MDBVACIA.MDB")).isEmpty())
        return 1;
    g.CadenaDatos = vt::ConnStr(modelo);
    if (!vt::VerifyStructOK(modelo, false, false, kCols))
        return 1;
    {
        vt::db::Conexion c;
        c.Open(g.CadenaDatos);
        c.BeginTrans();
        const QDateTime inicio(QDate(2025, 1, 1), QTime(0, 0));
        const double paso = 14.0 * 86400 / gFilas;
        for (int i = 0; i < gFilas; ++i)
            c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS, ACABADO) "
                                     "VALUES (?, 1, 'OPER1', 0, ?, ?, ?, 'BR')"),
                      {inicio.addSecs(qint64(i * paso)), 25.0 + (i % 17 - 8) * 1e-3, 100.0 + (i % 7) * 1e-2, 0.8 + (i % 5) * 0.01});
        c.CommitTrans();
    }
    for (int m = 0; m < gHojas / 4; ++m) {
        for (int p = 1; p <= 4; ++p) {
            const QString folder = g.CarpetaHojas + QStringLiteral("DIMEN/M%1/").arg(m, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            const QString f = folder + QStringLiteral("P%1.MDB").arg(p);
            QFile::copy(modelo, f);
            gArchivos << f;
        }
    }
    std::printf("%lld sheets of %d rows\n", static_cast<long long>(gArchivos.size()), gFilas);

    benchmark::RegisterBenchmark("BusquedaGeneral::busca alternated with the bare SQLite loop", BM_Alternadas)
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const vt::BusquedaGeneral& b = gUltima;
    const double hojas = double(b.hojas.size());
    int numericas = 0;
    for (int c = 1; c <= b.Valores.columnas(); ++c)
        if (b.Valores.clase(c) != vt::ValoresBusqueda::Clase::Texto)
            ++numericas;
    const double celdas = double(b.Valores.filas()) * numericas * 8;
    std::vector<double> razones;
    for (std::size_t i = 0; i < gBares.size(); ++i)
        if (gBares[i] > 0)
            razones.push_back(gSearches[i] / gBares[i]);
    std::printf("search: best %.0f ms, median %.0f ms; bare loop: best %.0f ms, median %.0f ms; best / best %.2f\n",
                gSearch * 1e3, Mediana(gSearches) * 1e3, gBare * 1e3, Mediana(gBares) * 1e3,
                gBare > 0 ? gSearch / gBare : 0);
    std::printf("search over %d sheets / bare SQLite loop over the same rows, median of %d alternated runs: %.2f (target <= 2)\n",
                int(hojas), int(razones.size()), Mediana(razones));
    std::printf("statements on the sheets per sheet: %.2f (target <= 2)\n", hojas > 0 ? b.sentenciasHojas / hojas : 0);
    std::printf("statements on the catalog beyond one per sheet: %.0f (target <= 10)\n",
                std::max(0.0, b.sentenciasCatalogo - hojas));
    std::printf("statements on the catalog: %d for %d sheets\n", b.sentenciasCatalogo, int(hojas));
    std::printf("numeric columns' memory / (rows x numeric columns x 8 bytes): %.2f (target <= 2)\n",
                celdas > 0 ? double(b.Valores.bytesNumericos()) / celdas : 0);
    return 0;
}
