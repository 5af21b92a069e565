#pragma once

// What the statistics-report benches that race a plain C++ program share:
// the sample sheet of the command line's row count, the timing of one
// report run, the plain program's one pass over the day's rows through the
// SQLite C API, the pairs timed alternately and their ratios.

#include "bench/common/HojaBench.h"
#include "bench/common/InformeMuestra.h"
#include "reports/ReporteAmbito.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace vt::bench {

// The row count of the command line (`porDefecto` without one, taken off
// the arguments) and the sample installation in `dir` with that many rows
// of the day in the sheet `hoja`. False, said on stderr, when the
// installation could not be made.
inline bool HojaDeArgumentos(int& argc, char**& argv, qint64 porDefecto, const QTemporaryDir& dir, QString* hoja,
                             qint64* filas)
{
    *filas = TotalDeArgumentos(argc, argv, porDefecto);
    if (PreparaInforme(dir, *filas, hoja))
        return true;
    std::fprintf(stderr, "the sample installation could not be made\n");
    return false;
}

// The sample format's fourth column holds list texts: a numeric one,
// RAYAS, joins the format in subgroups of 5 with both limits, its column
// added to the sheet `hoja` and filled.
inline void CuartaCaracteristica(const QString& hoja)
{
    db::Conexion& con = Globales().ConConfig;
    con.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('DIMEN', 'RAYAS', 5, 1)"));
    con.Execute(QStringLiteral("UPDATE CXP SET CXPANALI='V', CXPLIMIT='B', CXPTSUBG=5 "
                               "WHERE CXPPRODU='EJE-100' AND CXPCARAC='RAYAS'"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(hoja).constData(), &db);
    SqlInforme(db, "ALTER TABLE Datos ADD COLUMN RAYAS DOUBLE");
    SqlInforme(db, "ALTER TABLE Audit ADD COLUMN RAYAS DOUBLE");
    SqlInforme(db, "UPDATE Datos SET RAYAS = 1 + 0.25 * (N % 7)");
    sqlite3_close(db);
}

// Milliseconds of one run of `informe` (giving its ResultadoReporte); a
// report not written is said on stderr, as its figure means nothing.
template <class Informe>
double MideInforme(Informe&& informe)
{
    QElapsedTimer t;
    t.start();
    const ResultadoReporte r = std::forward<Informe>(informe)();
    if (!r.escrito)
        std::fprintf(stderr, "the report was not written: %s\n", qPrintable(r.error));
    return double(t.nsecsElapsed()) / 1e6;
}

// Milliseconds of the plain program: the sheet `hoja` opened read-only,
// `fila(st)` on each of the day's rows of `columnas` in the report's
// order, the sheet closed, then `fin()`, whose result is kept from the
// optimiser.
template <class Fila, class Fin>
double MidePlano(const QString& hoja, const char* columnas, Fila&& fila, Fin&& fin)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = FilasDelDia(hoja, columnas, &db);
    while (sqlite3_step(st) == SQLITE_ROW)
        fila(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(fin());
    return double(t.nsecsElapsed()) / 1e6;
}

// Each iteration times `a` then `b` (each giving its milliseconds), kept
// in `ta` and `tb` in step, so that the two sides see the same machine.
template <class A, class B>
void AlternaPares(benchmark::State& state, A&& a, B&& b, std::vector<double>& ta, std::vector<double>& tb)
{
    for (auto _ : state) {
        const double x = a();
        const double y = b();
        ta.push_back(x);
        tb.push_back(y);
        state.SetIterationTime((x + y) / 1000);
    }
}

// The ratios of the pairs, a[i] / b[i].
inline std::vector<double> Razones(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

} // namespace vt::bench
