/*
 * Gives each sheet test a fresh database in a temporary folder and points the global program state
 * at it. SetUp resets the state, fills the characteristics and creates the tables for the engine
 * in the test parameter; a derived SetUp calls it before anything that needs CadenaDatos. The
 * helpers then fill and query that database, mostly over short-lived connections of their own.
 * TearDown closes the shared connection and clears the state for the next test.
 */
#pragma once

// A small open sheet in the program state, on a JET file or on a server
// kind reached through the ODBC driver manager (SQL Server's sysobjects
// answered from SQLite's own schema): DIAM ("V", two decimals), ACABADO
// ("D"), ORDEN and DECISION ("L") beside the reserved columns.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a QString as readable text in failure messages. It stands outside the
// namespace because the lookup goes by the namespace of QString, which is the global one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vt::test {

enum class Motor { Jet, Odbc };

// Supplies the suffix of each parameterised test name. GoogleTest requires these to be unique and
// limited to letters, digits and underscores.
inline std::string nombreMotor(const ::testing::TestParamInfo<Motor>& i)
{
    return i.param == Motor::Jet ? "Jet" : "Odbc";
}

// One row for llena(). Fields left unset in the last line stay null variants and are stored as
// NULL; N is absent because the database numbers the rows.
struct FilaPrueba {
    QDateTime fecha;
    int turno = 1;
    QString operador = QStringLiteral("OP");
    int flags = 0;
    QVariant diam, acabado, orden, decision;
};

class HojaPrueba : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both state objects live as long as the process, so values of an earlier test have to go
        // before new ones are set.
        Globales().reset();
        Principal().reset();
        EstadoGlobal& g = Globales();
        g.UsuarioActual = QStringLiteral("OPER1");
        g.RutaApp = dir.path() + u'/';
        g.RutaConf = dir.path() + u'/';
        g.PoliticaSeguridad.RMaBiCa = 1;
        g.PoliticaSeguridad.RMaCoEl = 1;
        g.PoliticaSeguridad.RSoMoCa = 0;
        caracteristicas();
        if (GetParam() == Motor::Jet) {
            g.TipoBD = tipobd::Jet;
            const QString ruta = dir.filePath(QStringLiteral("P1.mdb"));
            // The call returns an error text, so an empty result means the file was created.
            ASSERT_TRUE(CreaMDBBasica(ruta, QString()).isEmpty());
            g.CadenaDatos = ConnStr(ruta);
            g.TablaDatos = QStringLiteral("Datos");
            g.TablaLog = QStringLiteral("Log");
            g.TablaAudit = QStringLiteral("Audit");
            db::Conexion c = abre();
            // The basic file lacks the sheet's own columns. Audit needs them as well as Datos,
            // because deleted rows are copied there.
            for (const char* t : {"Datos", "Audit"})
                for (const char* col : {"DIAM DOUBLE", "ACABADO TEXT(14)", "ORDEN TEXT(14)", "DECISION TEXT(14)"})
                    c.Execute(QStringLiteral("ALTER TABLE ") + QLatin1String(t) + QStringLiteral(" ADD ") + QLatin1String(col));
        } else {
            g.TipoBD = tipobd::SqlServer;
            // Timeout lets a connection wait for a lock held by another one, which matters because
            // the helpers open several on the same file.
            g.CadenaDatos = QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=")
                + dir.filePath(QStringLiteral("srv.db")) + QStringLiteral(";Timeout=10000;");
            g.TablaDatos = QStringLiteral("[Datos_F_M_P]");
            g.TablaLog = QStringLiteral("[Log_F_M_P]");
            g.TablaAudit = QStringLiteral("[Audit_F_M_P]");
            db::Conexion c = abre();
            c.Execute(QStringLiteral("CREATE VIEW sysobjects AS SELECT name, CASE type WHEN 'table' THEN 'U' ELSE 'V' END "
                                     "AS Type FROM sqlite_master WHERE type IN ('table', 'view')"));
            // Only the data table is created for this engine, so tests must expect Log and Audit
            // to be absent at first. AUTOINCREMENT numbers rows from 1 and does not reuse the N of
            // a deleted row, which the tests rely on.
            c.Execute(QStringLiteral("CREATE TABLE [Datos_F_M_P] (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, "
                                     "TURNO SMALLINT NOT NULL, OPERADOR NVARCHAR(20) NOT NULL, BITACORA NTEXT NULL, "
                                     "FLAGS SMALLINT NULL, DIAM FLOAT, ACABADO NVARCHAR(14), ORDEN NVARCHAR(14), "
                                     "DECISION NVARCHAR(14))"));
        }
    }
    void TearDown() override
    {
        // Closed before the state is reset and before the temporary folder is removed along with
        // the fixture, since it may still have the database open.
        Globales().ConDatos.Close();
        Globales().reset();
        Principal().reset();
    }

    // Fills entries 1 to 4; entry 0 carries the select list for the whole sheet instead of a
    // characteristic.
    void caracteristicas()
    {
        ArregloCaracteristicas& car = Globales().Caracteristicas;
        car.resize(5);
        const char* nombres[] = {"DIAM", "ACABADO", "ORDEN", "DECISION"};
        const char* tipos[] = {"V", "D", "L", "L"};
        for (int i = 1; i <= 4; ++i) {
            car[i].ClaveCar = QLatin1String(nombres[i - 1]);
            car[i].TipoAnalisis = QLatin1String(tipos[i - 1]);
            car[i].Indice = qint16(i);
            car[i].Posicion = qint16(i);
        }
        car[1].FormatoValor = QStringLiteral("###0.00");
        // Six reserved columns come first, then the characteristics in the order of nombres, so
        // DIAM is field 6 counting from 0.
        car[0].ColumnasSelect = QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,[DIAM],[ACABADO],[ORDEN],[DECISION]");
        Globales().NumCaracteristicas = 4;
    }

    // A new connection on each call; CadenaDatos must already be set.
    db::Conexion abre()
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        return c;
    }

    // The values are bound, so dates need no engine-specific literal and null variants arrive as
    // NULL. The table name cannot be bound and is joined into the text.
    void llena(const QList<FilaPrueba>& filas)
    {
        db::Conexion c = abre();
        for (const FilaPrueba& f : filas)
            c.Execute(QStringLiteral("INSERT INTO ") + Globales().TablaDatos
                          + QStringLiteral(" (FECHA, TURNO, OPERADOR, FLAGS, DIAM, ACABADO, ORDEN, DECISION) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {f.fecha, f.turno, f.operador, f.flags, f.diam, f.acabado, f.orden, f.decision});
    }

    // n rows, an hour apart from 2026-03-01 08:00, shifts 1, 2, 1, 2, ...
    void llenaSerie(int n)
    {
        QList<FilaPrueba> filas;
        for (int i = 0; i < n; ++i) {
            FilaPrueba f;
            // Row 3, for example, has i = 2: 10:00, shift 1 and DIAM 10.3.
            f.fecha = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(3600 * i);
            f.turno = 1 + i % 2;
            f.diam = 10.0 + (i + 1) / 10.0;
            filas << f;
        }
        llena(filas);
    }

    db::Recordset filas(const QString& sql, const QVariantList& p = {})
    {
        db::Conexion c = abre();
        db::Recordset rs = c.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, p);
        // The connection ends with this function. Disconnecting first keeps the static result
        // readable for the caller.
        rs.Disconnect();
        return rs;
    }
    qint64 cuenta(const QString& tabla)
    {
        return filas(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).value(0).toLongLong();
    }
    // The grid's recordset: every row in FECHA, N order.
    db::Recordset rejilla(db::Conexion& c)
    {
        // Uses the caller's connection because this recordset stays attached to it for edits; the
        // connection must remain open as long as the recordset is used.
        return c.OpenRecordset(QStringLiteral("Select ") + Globales().Caracteristicas[0].ColumnasSelect + QStringLiteral(" from ")
                                   + Globales().TablaDatos + QStringLiteral(" order by Fecha, N"),
                               db::CursorType::Keyset, db::LockType::Optimistic);
    }

    QTemporaryDir dir;
};

} // namespace vt::test
