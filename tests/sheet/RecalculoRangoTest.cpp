// The recalculation of a plain formula over a range of a sheet's rows: the
// rows read and written in one statement per block store exactly what the
// row-by-row write through the recordset stores, and the table's triggers
// see the same writes.

#include "../platform/db/DbTestSupport.h"

#include "core/formulas/CompilaFormula.h"
#include "core/formulas/Formulas.h"
#include "core/Paralelo.h"
#include "platform/LayerError.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sentencias.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/ScriptedUi.h"
#include "sheet/Recalculo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <bit>

using namespace vt;

namespace {

// The recalculation of characteristic `i` of `car` over rows `desde` to
// `hasta` of `tabla`, in one transaction; `sentencias` takes the
// statements it ran.
qint64 Recalcula(const QString& path, const QString& tabla, const FormulaContext& base, const RegCaracteristica& car,
                 int i, qint32 desde, qint32 hasta, quint64* sentencias)
{
    db::Conexion con;
    con.Open(dbtest::jetConnectionString(path));
    FormulaContext ctx = base;
    const quint64 antes = db::StatementCount();
    db::Transaccion t(con);
    const qint64 filas = RecalculaRango(ctx, con, tabla, car, i, desde, hasta);
    t.commit();
    *sentencias = db::StatementCount() - antes;
    return filas;
}

// 45,000 rows (N 30 to 32 missing), so that the range spans three blocks:
// blank references, results beyond the capture bounds, results that the
// column's format rounds, and a computed column partly filled already.
// With `disparador`, a trigger notes every row written.
void EscribeHoja(const QString& path, bool disparador)
{
    QStringList s{QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO TEXT, OPERADOR TEXT, "
                                 "BITACORA TEXT, FLAGS INTEGER, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE)"),
                  QStringLiteral("BEGIN")};
    for (int n = 1; n <= 45000; ++n) {
        if (n >= 30 && n <= 32)
            continue;
        const QString c1 = n % 7 == 0 ? QStringLiteral("NULL") : QString::number(n % 5 == 0 ? 40 : (n % 97) * 0.1234);
        const QString c3 = n % 3 == 0 ? QStringLiteral("NULL") : QStringLiteral("1");
        s << QStringLiteral("INSERT INTO Datos VALUES (%1, '2026-12-01 08:00:00', '1', 'OPER1', NULL, 0, %2, %3, %4)")
                 .arg(n)
                 .arg(c1, n % 7 == 0 ? QStringLiteral("NULL") : QString::number((n % 11) * 0.5), c3);
    }
    s << QStringLiteral("COMMIT") << QStringLiteral("CREATE VIEW VDatos AS SELECT * FROM Datos")
      << QStringLiteral("CREATE TABLE Escritas (N INTEGER, C3 DOUBLE)");
    if (disparador)
        s << QStringLiteral("CREATE TRIGGER anota AFTER UPDATE OF C3 ON Datos BEGIN INSERT INTO Escritas VALUES "
                            "(NEW.N, NEW.C3); END");
    dbtest::sqliteExec(path, s);
}

QList<QVariantList> Filas(const QString& path, const QString& tabla = QStringLiteral("Datos"),
                          const QString& columna = QStringLiteral("C3"))
{
    db::Conexion con;
    con.Open(dbtest::jetConnectionString(path));
    QList<QVariantList> out;
    db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT N, ") + columna + QStringLiteral(" FROM ") + tabla
                                             + QStringLiteral(" ORDER BY N"),
                                         db::CursorType::Static);
    for (; !rs.Eof(); rs.MoveNext())
        out << QVariantList{rs.value(0), rs.value(1)};
    return out;
}

// Characteristics C1 to C`columnas`, all "V", and the computed column
// C`columnas` with its capture bounds and format.
FormulaContext Contexto(int columnas, RegCaracteristica* car, double min, double max, const QString& formato)
{
    FormulaContext ctx;
    for (int c = 1; c <= columnas; ++c) {
        FormulaCharacteristic fc;
        fc.Clave = QStringLiteral("C%1").arg(c);
        fc.TipoAnalisis = QStringLiteral("V");
        ctx.Caracteristicas.push_back(fc);
    }
    car->ClaveCar = QStringLiteral("C%1").arg(columnas);
    car->TipoAnalisis = QStringLiteral("V");
    car->ModoCaptura = QStringLiteral("C");
    car->CapturaMin = min;
    car->CapturaMax = max;
    car->FormatoValor = formato;
    return ctx;
}

class RecalculoRango : public ::testing::TestWithParam<bool> {};

TEST_P(RecalculoRango, RowsWrittenInOnePassStoreWhatTheRowByRowWriteStores)
{
    const bool disparador = GetParam();
    QTemporaryDir dir;
    const QString porClave = dir.filePath(QStringLiteral("A.mdb")), porFila = dir.filePath(QStringLiteral("B.mdb"));
    EscribeHoja(porClave, disparador);
    ASSERT_TRUE(QFile::copy(porClave, porFila));
    const QList<QVariantList> antes = Filas(porClave);

    RegCaracteristica car;
    const FormulaContext base = Contexto(3, &car, 0, 100, QStringLiteral("0.00"));
    car.FormulaCompilada = CompilaFormula(base, QStringLiteral("@C1*4+@C2"));

    // The same recalculation through the table (rows by key) and through a
    // view of it (the recordset's row-by-row write into the table).
    const auto recalcula = [&](const QString& path, const QString& tabla, quint64* sentencias) {
        return Recalcula(path, tabla, base, car, 3, 3, 44990, sentencias);
    };
    quint64 sentenciasClave = 0, sentenciasFila = 0;
    EXPECT_EQ(recalcula(porClave, QStringLiteral("Datos"), &sentenciasClave), 44990 - 3 + 1 - 3);
    EXPECT_EQ(recalcula(porFila, QStringLiteral("VDatos"), &sentenciasFila), 44990 - 3 + 1 - 3);
    EXPECT_LT(sentenciasClave, 20u) << "one statement per block";
    EXPECT_GT(sentenciasFila, 40000u);

    const QList<QVariantList> clave = Filas(porClave), fila = Filas(porFila);
    ASSERT_EQ(clave.size(), antes.size());
    ASSERT_EQ(fila.size(), antes.size());
    int nulos = 0, escritas = 0;
    for (qsizetype k = 0; k < antes.size(); ++k) {
        const qint64 n = antes[k][0].toLongLong();
        ASSERT_EQ(clave[k], fila[k]) << "N " << n;
        if (n < 3 || n > 44990) {
            EXPECT_EQ(clave[k], antes[k]) << "N " << n << " lies outside the range";
            continue;
        }
        if (clave[k][1].isNull())
            ++nulos;
        else if (clave[k][1] != antes[k][1])
            ++escritas;
    }
    EXPECT_GT(nulos, 10000) << "blank references and results beyond the bounds";
    EXPECT_GT(escritas, 20000);
    // The trigger saw each written row once, with the value stored, in
    // both ways alike.
    const QList<QVariantList> anotadas = Filas(porClave, QStringLiteral("Escritas"));
    EXPECT_EQ(anotadas, Filas(porFila, QStringLiteral("Escritas")));
    if (disparador)
        EXPECT_GT(anotadas.size(), 30000);
    else
        EXPECT_TRUE(anotadas.isEmpty());
}

// A sheet wider than one call's arguments, a formula reading a column far
// to the right and one reading none: the pass hands over what they read
// and stores what the row-by-row write stores.
TEST(RecalculoRangoAncho, AFormulaReadingFewColumnsOfAWideSheetStoresWhatTheRowByRowWriteStores)
{
    constexpr int Columnas = 150, Renglones = 3000;
    QTemporaryDir dir;
    const QString origen = dir.filePath(QStringLiteral("A.mdb"));
    QString ddl = QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO TEXT, OPERADOR TEXT, "
                                 "BITACORA TEXT, FLAGS INTEGER");
    for (int c = 1; c <= Columnas; ++c)
        ddl += QStringLiteral(", C%1 DOUBLE").arg(c);
    QStringList s{ddl + u')', QStringLiteral("BEGIN")};
    for (int n = 1; n <= Renglones; ++n) {
        QString fila = QStringLiteral("INSERT INTO Datos VALUES (%1, '2026-12-01 08:00:00', '1', 'OPER1', NULL, 0").arg(n);
        for (int c = 1; c <= Columnas; ++c) {
            const bool nulo = (c == 140 && n % 7 == 0) || (c == Columnas && n % 2 == 0);
            fila += nulo ? QStringLiteral(", NULL") : QStringLiteral(", %1").arg((n * c % 97) * 0.25);
        }
        s << fila + u')';
    }
    s << QStringLiteral("COMMIT") << QStringLiteral("CREATE VIEW VDatos AS SELECT * FROM Datos");
    dbtest::sqliteExec(origen, s);
    const QString objetivo = QStringLiteral("C%1").arg(Columnas);
    const QList<QVariantList> antes = Filas(origen, QStringLiteral("Datos"), objetivo);

    FormulaContext base;
    for (int c = 1; c <= Columnas; ++c) {
        FormulaCharacteristic fc;
        fc.Clave = QStringLiteral("C%1").arg(c);
        fc.TipoAnalisis = QStringLiteral("V");
        base.Caracteristicas.push_back(fc);
    }
    RegCaracteristica car;
    car.ClaveCar = objetivo;
    car.TipoAnalisis = QStringLiteral("V");
    car.ModoCaptura = QStringLiteral("C");
    car.CapturaMin = 0;
    car.CapturaMax = 40;
    car.FormatoValor = QStringLiteral("0.0");
    for (const char* formula : {"@C140*2+@C1", "1+2"}) {
        SCOPED_TRACE(formula);
        car.FormulaCompilada = CompilaFormula(base, QString::fromLatin1(formula));
        const QString porClave = dir.filePath(QStringLiteral("B.mdb")), porFila = dir.filePath(QStringLiteral("C.mdb"));
        QFile::remove(porClave);
        QFile::remove(porFila);
        ASSERT_TRUE(QFile::copy(origen, porClave));
        ASSERT_TRUE(QFile::copy(origen, porFila));
        quint64 sentenciasClave = 0, sentenciasFila = 0;
        EXPECT_EQ(Recalcula(porClave, QStringLiteral("Datos"), base, car, Columnas, 2, Renglones - 1, &sentenciasClave),
                  Renglones - 2);
        EXPECT_EQ(Recalcula(porFila, QStringLiteral("VDatos"), base, car, Columnas, 2, Renglones - 1, &sentenciasFila),
                  Renglones - 2);
        EXPECT_LT(sentenciasClave, 10u) << "one pass";
        const QList<QVariantList> clave = Filas(porClave, QStringLiteral("Datos"), objetivo);
        EXPECT_EQ(clave, Filas(porFila, QStringLiteral("Datos"), objetivo));
        int cambiadas = 0;
        for (qsizetype k = 0; k < clave.size(); ++k)
            cambiadas += clave[k] != antes[k];
        EXPECT_GT(cambiadas, Renglones / 3);
        EXPECT_EQ(clave.front(), antes.front());
        EXPECT_EQ(clave.back(), antes.back());
    }
}

// 50,000 rows in three blocks: Nulls, rows whose references are all
// blank (some over a filled computed cell), negative values, results beyond
// the bounds and rounded by the format; in the middle block only, rows the
// number route cannot settle (a zero divisor, a text in a number column, a
// root of a negative that the evaluator reports). With `sinNulos` the
// computed column refuses Null, row 30002 computes beyond the bounds and
// no row is blank. A trigger notes each write in order.
void EscribeHojaMixta(const QString& path, bool sinNulos)
{
    QStringList s{QStringLiteral("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO TEXT, OPERADOR TEXT, "
                                 "BITACORA TEXT, FLAGS INTEGER, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE, C4 DOUBLE%1)")
                      .arg(sinNulos ? QStringLiteral(" NOT NULL DEFAULT 0") : QString()),
                  QStringLiteral("CREATE TABLE Escritas (Orden INTEGER PRIMARY KEY AUTOINCREMENT, N INTEGER, C4 DOUBLE)"),
                  QStringLiteral("CREATE TRIGGER anota AFTER UPDATE OF C4 ON Datos BEGIN INSERT INTO Escritas (N, C4) "
                                 "VALUES (NEW.N, NEW.C4); END"),
                  QStringLiteral("BEGIN")};
    const auto numero = [](double x) { return QString::number(x, 'g', 17); };
    for (int n = 1; n <= 50000; ++n) {
        const bool medio = n > 20000 && n <= 40000;
        QString c1 = n % 7 == 0 ? QStringLiteral("NULL") : numero((n % 97) * 0.1234 - 3);
        QString c2 = n % 11 == 0 ? QStringLiteral("NULL") : numero((n % 11) * 0.5);
        QString c3 = numero(n % 4 + 1);
        if (!sinNulos && n % 77 == 0)
            c1 = c2 = c3 = QStringLiteral("NULL");
        if (medio && n % 5000 == 0)
            c3 = QStringLiteral("0");
        if (medio && n == 30001)
            c3 = QStringLiteral("'abc'");
        if (medio && n == 25003)
            c2 = QStringLiteral("-4");
        if (sinNulos && n == 30002)
            c1 = QStringLiteral("1000");
        const QString c4 = n % 5 == 0 ? QStringLiteral("99") : sinNulos ? QStringLiteral("0") : QStringLiteral("NULL");
        s << QStringLiteral("INSERT INTO Datos VALUES (%1, '2026-12-01 08:00:00', '1', 'OPER1', NULL, 0, %2, %3, %4, %5)")
                 .arg(QString::number(n), c1, c2, c3, c4);
    }
    s << QStringLiteral("COMMIT");
    dbtest::sqliteExec(path, s);
}

// Every cell as its bits, so that two runs compare bit for bit.
QStringList Bits(const QList<QVariantList>& filas)
{
    QStringList out;
    for (const QVariantList& fila : filas) {
        QString t;
        for (const QVariant& v : fila)
            t += v.isNull() ? QStringLiteral("Null;")
                 : v.typeId() == QMetaType::Double
                     ? QString::number(std::bit_cast<quint64>(v.toDouble()), 16) + u';'
                     : v.toString() + u';';
        out << t;
    }
    return out;
}

struct HilosRestaurados {
    ~HilosRestaurados() { FijaHilosCalculo(0); }
};

// The rows of a block are computed on the machine's cores: whatever the
// number of threads, the sheet stores the very same bits, the trigger sees
// the same writes in the same order, the evaluator's messages come in the
// same order, and a failure part-way raises the same error with nothing
// left written.
TEST(RecalculoParalelo, AnyNumberOfThreadsStoresShowsAndRaisesWhatOneThreadDoes)
{
    HilosRestaurados restaura;
    QTemporaryDir dir;
    RegCaracteristica car;
    const FormulaContext base = Contexto(4, &car, 0, 0, QStringLiteral("0.00"));

    struct Caso {
        const char* formula;
        bool sinNulos;
        double min, max;
    };
    for (const Caso& caso : {Caso{"(@C1*4+@C2)/@C3 + Sqr(@C2) - @C1^2", false, -5, 20},
                             Caso{"@C1*4+@C2", true, -100, 100}}) {
        SCOPED_TRACE(caso.formula);
        const QString origen = dir.filePath(QStringLiteral("origen.mdb"));
        QFile::remove(origen);
        EscribeHojaMixta(origen, caso.sinNulos);
        const QStringList antes = Bits(Filas(origen, QStringLiteral("Datos"), QStringLiteral("C4")));
        car.CapturaMin = caso.min;
        car.CapturaMax = caso.max;
        car.FormulaCompilada = CompilaFormula(base, QString::fromLatin1(caso.formula));

        struct Resultado {
            qint64 filas = -1;
            quint64 sentencias = 0;
            QString error;
            QStringList hoja, escritas, mensajes;
        };
        const auto corre = [&](int hilos) {
            FijaHilosCalculo(hilos);
            const QString path = dir.filePath(QStringLiteral("H%1.mdb").arg(hilos));
            QFile::remove(path);
            EXPECT_TRUE(QFile::copy(origen, path));
            Resultado r;
            vt::ui::ScriptedUi ui;
            try {
                r.filas = Recalcula(path, QStringLiteral("Datos"), base, car, 4, 2, 49990, &r.sentencias);
            } catch (const LayerError& e) {
                r.error = QString::number(e.number()) + u' ' + e.description();
            }
            r.mensajes = ui.messages();
            r.hoja = Bits(Filas(path, QStringLiteral("Datos"), QStringLiteral("C4")));
            db::Conexion con;
            con.Open(dbtest::jetConnectionString(path));
            for (db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT Orden, N, C4 FROM Escritas ORDER BY Orden"));
                 !rs.Eof(); rs.MoveNext())
                r.escritas << Bits({{rs.value(0), rs.value(1), rs.value(2)}});
            return r;
        };
        const Resultado uno = corre(1);
        if (caso.sinNulos) {
            EXPECT_FALSE(uno.error.isEmpty());
            EXPECT_EQ(uno.hoja, antes) << "nothing left written";
            EXPECT_TRUE(uno.escritas.isEmpty());
        } else {
            EXPECT_EQ(uno.filas, 49990 - 2 + 1);
            EXPECT_TRUE(uno.error.isEmpty()) << uno.error.toStdString();
            EXPECT_EQ(uno.mensajes.size(), 1) << "the root of a negative";
            EXPECT_GT(uno.escritas.size(), 30000);
        }
        for (int hilos : {2, 3, 8}) {
            SCOPED_TRACE(hilos);
            const Resultado otro = corre(hilos);
            EXPECT_EQ(otro.filas, uno.filas);
            EXPECT_EQ(otro.error, uno.error);
            EXPECT_EQ(otro.mensajes, uno.mensajes);
            EXPECT_EQ(otro.hoja, uno.hoja);
            EXPECT_EQ(otro.escritas, uno.escritas);
            if (!caso.sinNulos) {
                EXPECT_GT(otro.sentencias, uno.sentencias) << "blocks read and written apart around the threads";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ConYSinDisparador, RecalculoRango, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithTrigger" : "WithoutTrigger"; });

} // namespace
