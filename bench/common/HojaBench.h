#pragma once

// What the bench programs over a bare JET sheet share: the row count they
// are given, the program state around the sheet and its rows.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

namespace vt::bench {

// The row count given as the first argument, taken off the arguments so
// that the benchmark library sees only its own; `porDefecto` without one.
inline qint64 TotalDeArgumentos(int& argc, char**& argv, qint64 porDefecto)
{
    if (argc > 1 && argv[1][0] != '-') {
        porDefecto = std::atoll(argv[1]);
        --argc;
        ++argv;
    }
    return porDefecto;
}

// The program state of a bench over a JET sheet in `dir`: its kind and
// password, the program folder and the sheet's data and audit tables.
inline EstadoGlobal& EstadoHojaBench(const QTemporaryDir& dir)
{
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("bench");
    g.RutaApp = dir.path() + u'/';
    g.TablaDatos = QStringLiteral("Datos");
    g.TablaAudit = QStringLiteral("Audit");
    return g;
}

// 1000 rows of OPER1 in shift 1 (diameter, length, lot), row i `minuto(i)`
// minutes after 1-1-2025, then the table's rows doubled until it holds
// `total` and the rows past it removed.
inline void LlenaHojaBench(db::Conexion& c, qint64 total, const std::function<qint64(int)>& minuto)
{
    c.BeginTrans();
    for (int i = 0; i < 1000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, LOTE) VALUES (?, 1, 'OPER1', 0, ?, ?, 'L1')"),
                  {QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(minuto(i) * 60), 25.0 + i * 1e-4, 100.0});
    c.CommitTrans();
    for (qint64 n = 1000; n < total; n *= 2)
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, LOTE) "
                                 "SELECT FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, LOTE FROM Datos"));
    c.Execute(QStringLiteral("DELETE FROM Datos WHERE N > ?"), {total});
}

} // namespace vt::bench
