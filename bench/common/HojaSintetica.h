#pragma once

// The synthetic JET sheet of the report and certificate benches: a Datos
// table of `filas` rows (N, a date one second apart from 1-1-2025, shift 1
// to 3, an operator, then C1 ... Cn of values around 25), read once into a
// static recordset, with n characteristics of kind V on both sides and one
// specification row each (24.9, 25.05, 25.2 in force since 1-1-2024).

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>

namespace vt::bench {

struct HojaSintetica {
    QTemporaryDir dir;
    db::Conexion con;
    db::Recordset rs;
    ArregloCaracteristicas car;
    HistEspecificacionesT hist;
};

struct FormaHojaSintetica {
    int caracteristicas = 5;
    qint64 filas = 1000000;
    // The OPERADOR of row x, an SQL expression of x.
    QString operador = QStringLiteral("'OPER1'");
    // BITACORA (Null) and FLAGS (0) after OPERADOR, as a data sheet has them.
    bool bitacora = false;
    QString orden = QStringLiteral("N");
};

// Makes the sheet in `h.dir` and sets up its characteristics; a failure of
// the engine ends the bench.
inline void LlenaHojaSintetica(HojaSintetica& h, const FormaHojaSintetica& f)
{
    Globales().TipoBD = tipobd::Jet;
    const QString ruta = h.dir.filePath(QStringLiteral("hoja.mdb"));
    db::Conexion::CreateJetDatabase(ruta);
    h.con.Open(ConnStr(ruta));
    QString cols, sel;
    for (int c = 1; c <= f.caracteristicas; ++c) {
        cols += QStringLiteral(", C%1 DOUBLE").arg(c);
        sel += QStringLiteral(", 25 + ((x * %1) % 1000) / 10000.0").arg(7 + c);
    }
    const QString reservadas = f.bitacora ? QStringLiteral(", BITACORA TEXT, FLAGS INTEGER") : QString();
    h.con.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO INTEGER, OPERADOR TEXT")
                  + reservadas + cols + u')');
    const QByteArray llena =
        (QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < %1) "
                        "INSERT INTO Datos SELECT x, datetime('2025-01-01', '+' || x || ' seconds'), 1 + x % 3, ")
             .arg(f.filas)
         + f.operador + (f.bitacora ? QStringLiteral(", NULL, 0") : QString()) + sel + QStringLiteral(" FROM s"))
            .toUtf8();
    if (sqlite3_exec(h.con.sqliteHandle(), llena.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    h.rs = h.con.OpenRecordset(QStringLiteral("Select * from Datos order by ") + f.orden, db::CursorType::Static,
                               db::LockType::ReadOnly);
    h.car.resize(f.caracteristicas + 1);
    h.hist.reset(f.caracteristicas);
    for (int c = 1; c <= f.caracteristicas; ++c) {
        RegCaracteristica& r = h.car[c];
        r.ClaveCar = QStringLiteral("C%1").arg(c);
        r.TipoAnalisis = QStringLiteral("V");
        r.LadosLimite = QStringLiteral("B");
        r.TamSubgrupo = 5;
        r.FormatoValor = QStringLiteral("###0.000");
        RegEspecificacion e;
        e.FechaVigor = vb::DateSerial(2024, 1, 1);
        e.InfE = 24.9, e.MedE = 25.05, e.SupE = 25.2;
        h.hist.agrega(c, e);
    }
}

} // namespace vt::bench
