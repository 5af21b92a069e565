// The rows of MR5: a run replaces the last run's rows whole, an empty index
// is stored as Null; killed at any moment (child hijo/GrabadorMR5.cpp) the
// table holds one run's rows whole or none and the file stays sound.
// VT_MUERTES kills.

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "reports/CumplimientoCliente.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace vt;
using namespace vt::cumplimiento_cliente;

namespace {

// The file read as SQLite itself reads it; the text columns' collation is
// stood in for by a plain one (the one index that uses it, INFORME's, holds
// no row here).
int Compara(void*, int na, const void* a, int nb, const void* b)
{
    const int c = std::memcmp(a, b, std::size_t(std::min(na, nb)));
    return c != 0 ? c : na - nb;
}

QStringList Consulta(const QString& ruta, const char* sql)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot open")};
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, Compara);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        out << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(GrabarMR5, ARunReplacesTheRowsOfTheLastOne)
{
    QTemporaryDir dir;
    const QString trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
    ASSERT_EQ(CreaVltrWork(trabajo), QString());
    Globales().reset();
    Globales().TipoBD = tipobd::Jet;
    Globales().CadenaTrabajo = ConnStr(trabajo);
    FilaMR5 a;
    a.Caracteristica = QStringLiteral("01 Peso");
    a.Datos = 5;
    a.CPK = 1.25;
    FilaMR5 b = a;
    b.Caracteristica = QStringLiteral("02 Humedad");
    ASSERT_TRUE(Grabar({a, b, a}));
    ASSERT_TRUE(Grabar({b, a}));
    EXPECT_EQ(Consulta(trabajo, "SELECT COUNT(*) FROM MR5"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Consulta(trabajo, "SELECT Caracteristica || ' ' || IFNULL(CPK, 'null') || ' ' || IFNULL(PPK, 'null') "
                                "FROM MR5 ORDER BY Caracteristica"),
              (QStringList{QStringLiteral("01 Peso 1.25 null"), QStringLiteral("02 Humedad 1.25 null")}));
    Globales().reset();
}

TEST(GrabarMR5, KilledAtAnyMomentTheTableHoldsOneRunWholeOrNone)
{
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 6;
    for (int m = 0; m < muertes; ++m) {
        QTemporaryDir dir;
        const QString trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(trabajo), QString());
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VT_GRABADOR_MR5), {trabajo});
        ASSERT_TRUE(p.waitForReadyRead(10000));
        QElapsedTimer t;
        t.start();
        const int us = int(QRandomGenerator::global()->bounded(300000));
        while (t.nsecsElapsed() < qint64(us) * 1000 && p.state() != QProcess::NotRunning) {
        }
        p.kill();
        p.waitForFinished(5000);
        EXPECT_EQ(Consulta(trabajo, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")}) << "kill " << m;
        const QStringList n = Consulta(trabajo, "SELECT COUNT(*) || ' ' || COUNT(DISTINCT Datos) FROM MR5");
        EXPECT_TRUE(n == QStringList{QStringLiteral("0 0")} || n == QStringList{QStringLiteral("2000 1")})
            << "kill " << m << ": " << n.join(u',').toStdString();
    }
}
