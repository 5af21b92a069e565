#pragma once

// What the scope-report benches share: the sample installation with the
// DIMEN sheet of TORNO1 and EJE-100 filled with a given number of rows
// spread over one day, the program state a report reads, the context of a
// report over that day, and the median of the alternated pairs.

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/NuevosCampos.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "reports/ReporteAmbito.h"
#include "tools/mksample/SampleInstallation.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vt::bench {

// Computed on use: the runtime's date base is not ready while statics are
// initialised.
inline double DiaInforme() { return vb::DateSerial(2025, 3, 3); }

inline void SqlInforme(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
    sqlite3_free(err);
}

// The program state a report of the installation in `dir` reads: its
// folders, language and settings, the work database, the JET catalog of
// its Tutorial folder open with the catalog's key widths, boxes never
// waited for. False when
// any of them fails.
inline bool EstadoInforme(const QTemporaryDir& dir)
{
    qputenv("VELTRANO_HOME", dir.path().toUtf8());
    InitProgramFolders();
    if (!InitIdioma().ok() || !GPConfLee())
        return false;
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.CadenaConfig = ConnStr(g.RutaApp + QStringLiteral("Tutorial/Veltrano.MDB"));
    g.CadenaTrabajo = ConnStr(g.RutaApp + QStringLiteral("VLTRWORK.MDB"));
    g.CarpetaJet = g.CarpetaHojas = g.RutaApp + QStringLiteral("Tutorial/");
    g.IdiomaActual = 1;
    g.MensaBox = [](const QString&, ui::Icon, double) {};
    if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
        return false;
    AnchosCampos();
    return true;
}

// The installation in `dir` with the sheet's rows replaced by `filas` rows
// of the day, values around each characteristic's nominal; every 50th row
// has a note and every 97th a diameter out of specification. False when
// the installation could not be made.
inline bool PreparaInforme(const QTemporaryDir& dir, qint64 filas, QString* hoja)
{
    if (!sample::WriteInstallation(dir.path(), QStringLiteral(VT_BINARY_DIR "/OMx"), QStringLiteral("~~")).isEmpty()
        || !EstadoInforme(dir))
        return false;
    const EstadoGlobal& g = Globales();
    *hoja = g.CarpetaHojas + QStringLiteral("DIMEN/TORNO1/EJE-100.mdb");
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(*hoja).constData(), &db) != SQLITE_OK)
        return false;
    SqlInforme(db, "DELETE FROM Datos");
    SqlInforme(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, DIAM, LONG, RUGOS, ACABADO) "
                       "VALUES (?, 1, 'OPER1', ?, 0, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (qint64 i = 0; i < filas; ++i) {
        const double fecha = DiaInforme() + 0.9 * double(i) / double(std::max<qint64>(1, filas));
        const QByteArray f = vb::FormatDate(fecha, QStringLiteral("yyyy-mm-dd hh:nn:ss")).toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        if (i % 50 == 0)
            sqlite3_bind_text(st, 2, "Cambio de inserto", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 2);
        sqlite3_bind_double(st, 3, i % 97 == 0 ? 25.2 : 25.0 + 0.001 * double(i % 7 - 3));
        sqlite3_bind_double(st, 4, 100.0 + 0.01 * double(i % 5 - 2));
        sqlite3_bind_double(st, 5, 0.8 + 0.01 * double(i % 11));
        const QByteArray a = QByteArray::number(25.0 + 0.001 * double(i % 5 - 2), 'f', 3);
        sqlite3_bind_text(st, 6, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    SqlInforme(db, "COMMIT");
    sqlite3_close(db);
    return true;
}

// A report over the sheet's day, of DIMEN, TORNO1 and EJE-100 alone.
inline ContextoReporte ContextoInforme(const QString& titulo)
{
    ContextoReporte c;
    c.ventana = QStringLiteral("Bench");
    c.caption = titulo;
    c.titulo = titulo;
    c.idioma = 1;
    c.desde = DiaInforme();
    c.hasta = DiaInforme() + 1 - 1.0 / 86400;
    c.formatos = {QStringLiteral("DIMEN")};
    c.maquinas = {QStringLiteral("TORNO1")};
    c.productos = {QStringLiteral("EJE-100")};
    c.fuente.FuenteFont = QStringLiteral("Arial");
    c.fuente.FuentePtos = 8;
    return c;
}

// The plain side's query: `columnas` of the sheet's rows of the day in the
// report's order, the sheet opened read-only into `db` (closed by the
// caller with the statement).
inline sqlite3_stmt* FilasDelDia(const QString& hoja, const char* columnas, sqlite3** db)
{
    sqlite3_open_v2(QFile::encodeName(hoja).constData(), db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = QByteArray("SELECT ") + columnas
                           + " FROM Datos WHERE Fecha >= ? AND Fecha <= ? ORDER BY Fecha, N";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(*db, sql.constData(), -1, &st, nullptr);
    if (!st)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(*db));
    sqlite3_bind_text(st, 1, "2025-03-03 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "2025-03-03 23:59:59", -1, SQLITE_STATIC);
    return st;
}

inline double MedianaInforme(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace vt::bench
