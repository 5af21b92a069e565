// Export, CSV import and backup of a data sheet of 1,000,000 rows with ten
// characteristics, each against a bare SQLite loop doing the same work
// without the system's layers:
// - the file export (selection opened, lines built, Windows-1252 written
//   to a part that is synced and renamed into place) against a loop that
//   reads the same columns and writes them as text;
// - the CSV import into new rows (CSV read into the import text, the text
//   read, cells checked, flags, a savepoint a batch of lines in one
//   transaction, the log line) against a prepared INSERT loop in one
//   transaction, also with every block of work on the calling thread;
// - the backup into a new file against INSERT ... SELECT into an attached
//   empty file.
// Usage: bench_transfer [rows] (default 1000000), plus Google Benchmark flags.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/Paralelo.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/vb/Vb.h"
#include "sheet/Exportacion.h"
#include "sheet/HojaDatos.h"
#include "sheet/Importacion.h"
#include "sheet/RespaldoHoja.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int kCaracteristicas = 10;
int gFilas = 1000000;
QTemporaryDir* gDir = nullptr;
QString gHoja;      // the full sheet
QString gCsv;       // the CSV text of its rows

QString jet(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";");
}

QString ruta(const char* nombre)
{
    return gDir->filePath(QString::fromLatin1(nombre));
}

void falla(const char* que)
{
    std::fprintf(stderr, "%s\n", que);
    std::exit(1);
}

void crudo(sqlite3* db, const std::string& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
        falla(msg ? msg : sql.c_str());
}

// A sheet as the program makes it, empty or with `filas` rows.
void creaHoja(const QString& path, int filas)
{
    QFile::remove(path);
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion con;
    con.Open(jet(path));
    // The layout of a JET sheet: N the automatic key, then the reserved
    // columns and one DOUBLE per characteristic.
    QString datos = QStringLiteral("CREATE TABLE Datos ([N] COUNTER PRIMARY KEY, FECHA DATETIME NOT NULL, TURNO SMALLINT, "
                                   "OPERADOR TEXT(20), BITACORA MEMO, FLAGS SMALLINT");
    QString audit = QStringLiteral("CREATE TABLE Audit ([N] LONG, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT(20), "
                                   "BITACORA MEMO, FLAGS SMALLINT");
    for (int i = 1; i <= kCaracteristicas; ++i) {
        datos += QStringLiteral(", C") + vt::vb::CStr(i) + QStringLiteral(" DOUBLE");
        audit += QStringLiteral(", C") + vt::vb::CStr(i) + QStringLiteral(" DOUBLE");
    }
    con.Execute(datos + u')');
    con.Execute(audit + u')');
    con.Execute(vt::SentenciaIndiceDatos(vt::tipobd::Jet, QStringLiteral("Datos")));
    con.Execute(vt::SentenciaTablaLog(vt::tipobd::Jet, QStringLiteral("Log")));
    if (filas > 0) {
        std::string cols, vals;
        for (int i = 1; i <= kCaracteristicas; ++i) {
            cols += ", C" + std::to_string(i);
            vals += ", round(25 + ((i * " + std::to_string(7 * i) + ") % 100 - 50) * 0.001, 3)";
        }
        crudo(con.sqliteHandle(),
              "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(filas)
                  + ") INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS" + cols
                  + ") SELECT i, datetime('2020-01-01 00:00:00', '+' || (i * 60) || ' seconds'), 1, 'OPER1', "
                    "CASE WHEN i % 1000 = 0 THEN 'nota, \"x\"' END, 0"
                  + vals + " FROM s");
        crudo(con.sqliteHandle(), "INSERT INTO Log VALUES ('2020-01-01 00:00:00', 'OPER1', 'alta', NULL)");
    }
    con.Close();
}

vt::ArregloCaracteristicas caracteristicas()
{
    vt::ArregloCaracteristicas car(kCaracteristicas + 1);
    QString cols = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS");
    for (int i = 1; i <= kCaracteristicas; ++i) {
        vt::RegCaracteristica& c = car[i];
        c.ClaveCar = QStringLiteral("C") + vt::vb::CStr(i);
        c.TipoAnalisis = QStringLiteral("V");
        c.LadosLimite = QStringLiteral("B");
        c.Etapa = QStringLiteral("C");
        c.CapturaMin = 20;
        c.CapturaMax = 30;
        c.FormatoValor = QStringLiteral("####0.000");
        c.Decimales = 3;
        cols += u',' + c.ClaveCar;
    }
    car[0].ColumnasSelect = cols;
    return car;
}

QString consulta()
{
    return QStringLiteral("Select ") + vt::Globales().Caracteristicas[0].ColumnasSelect
        + QStringLiteral(" from Datos where ((N >= 1) and (N <= ") + vt::vb::CStr(gFilas) + QStringLiteral(")) order by Fecha,N");
}

void ExportaSistema(benchmark::State& state)
{
    const vt::ArregloCaracteristicas& car = vt::Globales().Caracteristicas;
    std::vector<int> sel;
    for (int i = 1; i <= kCaracteristicas; ++i)
        sel.push_back(i);
    vt::OpcionesExportacion op;
    op.archivo = true;
    op.separador = QStringLiteral(",");
    vt::TextosExportacion tx;
    for (auto _ : state) {
        vt::db::Conexion con;
        con.Open(jet(gHoja));
        vt::db::Recordset rs = con.OpenRecordset(consulta(), vt::db::CursorType::Keyset, vt::db::LockType::Optimistic);
        // As the export window writes it: a part beside the file, synced
        // and renamed over the older export.
        vt::files::WholeFileWriter f;
        if (!f.open(ruta("export.csv")))
            falla("export file refused");
        vt::EscritorExportacion w(f);
        const qint64 n = vt::ArchivoExportacion(op, tx, rs, car, sel, [&](const QString& l) { w.linea(l); });
        if (!w.termina() || n != gFilas)
            state.SkipWithError("export incomplete");
    }
}

void ExportaCrudo(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(gHoja).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        std::string sql = "SELECT N, FECHA, TURNO, OPERADOR, BITACORA";
        for (int i = 1; i <= kCaracteristicas; ++i)
            sql += ", C" + std::to_string(i);
        sql += " FROM Datos WHERE N BETWEEN 1 AND " + std::to_string(gFilas) + " ORDER BY FECHA, N";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        FILE* f = std::fopen(QFile::encodeName(ruta("crudo.csv")).constData(), "wb");
        qint64 n = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                if (c)
                    std::fputc(',', f);
                const unsigned char* t = sqlite3_column_text(st, c);
                if (t)
                    std::fputs(reinterpret_cast<const char*>(t), f);
            }
            std::fputs("\r\n", f);
            ++n;
        }
        std::fclose(f);
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (n != gFilas)
            state.SkipWithError("bare export incomplete");
    }
}

void ImportaSistema(benchmark::State& state)
{
    vt::EstadoGlobal& g = vt::Globales();
    for (auto _ : state) {
        state.PauseTiming();
        const QString destino = ruta("import.mdb");
        creaHoja(destino, 0);
        vt::db::Conexion con;
        con.Open(jet(destino));
        vt::db::Recordset rs = con.OpenRecordset(QStringLiteral("Select ") + g.Caracteristicas[0].ColumnasSelect
                                                     + QStringLiteral(" from Datos order by N"),
                                                 vt::db::CursorType::Keyset, vt::db::LockType::Optimistic);
        state.ResumeTiming();
        const std::optional<QString> texto = vt::TextoImportacionDeCSV(gCsv);
        if (!texto)
            falla("csv refused");
        vt::OpcionesImportacion op;
        op.columnaInicial = 6;
        op.nInicial = 1;
        op.usuario = QStringLiteral("OPER1");
        op.ahora = vt::vb::Now();
        op.caracteristicas = &g.Caracteristicas;
        op.historia = &g.HistEspecificaciones;
        con.BeginTrans();
        const vt::ResultadoImportacion r = vt::ImportaTexto(rs, con, *texto, op);
        if (!r.completa || r.escritas != gFilas * kCaracteristicas) {
            std::fprintf(stderr, "import: complete %d, written %d, refused %d, line %d: %s\n", int(r.completa), r.escritas,
                         r.rechazadas, r.lineaError, r.error.description.toUtf8().constData());
            state.SkipWithError("import incomplete");
        }
        if (con.inTransaction()) {
            con.Execute(QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, ?, ?)"),
                        {QDateTime::currentDateTime(), op.usuario, QStringLiteral("Importación terminada")});
            con.CommitTrans();
        }
    }
}

// The same import with every block of work on the calling thread.
void ImportaSistemaUnHilo(benchmark::State& state)
{
    vt::FijaHilosCalculo(1);
    ImportaSistema(state);
    vt::FijaHilosCalculo(0);
}

void ImportaCrudo(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString destino = ruta("crudo.mdb");
        creaHoja(destino, 0);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(destino).constData(), &db);
        state.ResumeTiming();
        std::string sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS";
        std::string marcas = "?, ?, ?, ?";
        for (int i = 1; i <= kCaracteristicas; ++i) {
            sql += ", C" + std::to_string(i);
            marcas += ", ?";
        }
        sql += ") VALUES (" + marcas + ")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        crudo(db, "BEGIN");
        for (int r = 1; r <= gFilas; ++r) {
            sqlite3_bind_text(st, 1, "2026-12-26 23:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, 1);
            sqlite3_bind_text(st, 3, "OPER1", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 4, 0);
            for (int i = 1; i <= kCaracteristicas; ++i)
                sqlite3_bind_double(st, 4 + i, 25 + ((r * 7 * i) % 100 - 50) * 0.001);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        crudo(db, "COMMIT");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

void RespaldoSistema(benchmark::State& state)
{
    for (auto _ : state) {
        vt::db::Conexion con;
        con.Open(jet(gHoja));
        vt::ErrorInfo e;
        if (!vt::RespaldaHoja(con, ruta("respaldo.mdb"), QStringLiteral("Datos"), QStringLiteral("Log"),
                              QStringLiteral("Audit"), 1, gFilas, QString(), &e))
            state.SkipWithError(e.description.toUtf8().constData());
    }
}

void RespaldoCrudo(benchmark::State& state)
{
    for (auto _ : state) {
        const QString destino = ruta("respaldo_crudo.mdb");
        QFile::remove(destino);
        sqlite3* db = nullptr;
        // An attached file opens with the main one's flags: CREATE lets it be made.
        sqlite3_open_v2(QFile::encodeName(gHoja).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The sheet's text columns name the layer's collation; a byte order
        // stands in for it, the rows are copied, not compared.
        sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr,
                                 [](void*, int la, const void* a, int lb, const void* b) {
                                     const int c = std::memcmp(a, b, std::size_t(std::min(la, lb)));
                                     return c != 0 ? c : la - lb;
                                 });
        crudo(db, "ATTACH DATABASE '" + destino.toStdString() + "' AS r");
        std::string cols = "N INTEGER PRIMARY KEY, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT, BITACORA TEXT, FLAGS SMALLINT";
        for (int i = 1; i <= kCaracteristicas; ++i)
            cols += ", C" + std::to_string(i) + " DOUBLE";
        crudo(db, "CREATE TABLE r.Datos (" + cols + ")");
        crudo(db, "INSERT INTO r.Datos SELECT * FROM main.Datos WHERE N BETWEEN 1 AND " + std::to_string(gFilas)
                      + " ORDER BY FECHA, N");
        crudo(db, "CREATE TABLE r.Log AS SELECT * FROM main.Log");
        crudo(db, "CREATE TABLE r.Audit AS SELECT * FROM main.Audit");
        crudo(db, "DETACH DATABASE r");
        sqlite3_close(db);
    }
}

class Tiempos : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> t;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            t[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        gFilas = std::atoi(argv[1]);
        --argc;
        ++argv;
    }
    QTemporaryDir dir;
    gDir = &dir;
    vt::EstadoGlobal& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.Caracteristicas = caracteristicas();
    gHoja = ruta("hoja.mdb");
    creaHoja(gHoja, gFilas);
    {
        // The rows' values as a file of the CSV import.
        QString t;
        t.reserve(gFilas * 80);
        for (int r = 1; r <= gFilas; ++r) {
            for (int i = 1; i <= kCaracteristicas; ++i) {
                if (i > 1)
                    t += u',';
                t += vt::vb::CStr(vt::vb::Round(25 + ((r * 7 * i) % 100 - 50) * 0.001, 3));
            }
            t += QStringLiteral("\r\n");
        }
        gCsv = t;
    }
    const auto unaVez = [](const char* nombre, void (*f)(benchmark::State&)) {
        benchmark::RegisterBenchmark(nombre, f)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    unaVez("ExportaSistema", ExportaSistema);
    unaVez("ExportaCrudo", ExportaCrudo);
    unaVez("ImportaSistema", ImportaSistema);
    unaVez("ImportaCrudo", ImportaCrudo);
    unaVez("ImportaSistemaUnHilo", ImportaSistemaUnHilo);
    unaVez("RespaldoSistema", RespaldoSistema);
    unaVez("RespaldoCrudo", RespaldoCrudo);
    benchmark::Initialize(&argc, argv);
    Tiempos rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const auto par = [&](const char* a, const char* b) -> std::pair<double, double> {
        const std::string ka = std::string(a) + "/iterations:1/real_time", kb = std::string(b) + "/iterations:1/real_time";
        if (!rep.t.count(ka) || !rep.t.count(kb))
            return {0, 0};
        return {rep.t[ka], rep.t[kb]};
    };
    if (auto [s, c] = par("ExportaSistema", "ExportaCrudo"); s > 0)
        std::printf("file export of %d rows x %d characteristics, rows per second against the bare loop: %.2f (target >= 0.5)\n",
                    gFilas, kCaracteristicas, c / s);
    if (auto [s, c] = par("ImportaSistema", "ImportaCrudo"); s > 0)
        std::printf("CSV import of %d rows into new rows, rows per second against the bare INSERT loop: %.3f (target >= 0.5)\n",
                    gFilas, c / s);
    if (auto [s, c] = par("ImportaSistemaUnHilo", "ImportaCrudo"); s > 0)
        std::printf("CSV import of %d rows on one thread, rows per second against the bare INSERT loop: %.3f\n", gFilas,
                    c / s);
    if (auto [s, c] = par("RespaldoSistema", "RespaldoCrudo"); s > 0)
        std::printf("backup of %d rows, time against the bare INSERT ... SELECT: %.2f (target <= 2)\n", gFilas, s / c);
    return 0;
}
