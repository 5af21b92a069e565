// Writing one column of many rows found by their key, on the JET kind (one
// statement reading the values handed over) and on ODBC (one UPDATE a row),
// and reading and writing them in one pass.

#include "DbTestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;
using vt::dbtest::Kind;

namespace {

class ColumnByKey : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("F1.mdb"));
        vt::dbtest::makeSheet(path, 20, GetParam());
        conn.Open(vt::dbtest::connectionString(GetParam(), path));
    }
    // Column `field` of every row, by N.
    QVariantList column(int field)
    {
        QVariantList out;
        Recordset rs = conn.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), CursorType::Static);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(field);
        return out;
    }
    QTemporaryDir dir;
    QString path;
    Conexion conn;
};

TEST_P(ColumnByKey, WritesTheNamedRowsOnlyEachValueConvertedAsAnAssignment)
{
    const QVariantList valor = column(4), operador = column(3), fecha = column(1);
    Recordset rs = conn.OpenRecordset(QStringLiteral("SELECT * FROM Datos"), CursorType::ForwardOnly, LockType::ReadOnly);
    const Field fValor = rs.field(4), fOperador = rs.field(3);
    // A number written as a text is stored as the number, as setValue stores it.
    const QVariantList values{fValor.Converted(QStringLiteral("2.25")), QVariant(), fValor.Converted(-4), 7.125};
    EXPECT_EQ(values[0], QVariant(2.25));
    EXPECT_EQ(fOperador.Converted(12), QVariant(QStringLiteral("12")));
    rs.Close();
    // Key 25 names no row: it writes nothing.
    EXPECT_EQ(conn.UpdateColumnByKey(QStringLiteral("Datos"), QStringLiteral("N"), QStringLiteral("VALOR"),
                                     {2, 3, 19, 25}, values),
              3);
    EXPECT_EQ(conn.UpdateColumnByKey(QStringLiteral("Datos"), QStringLiteral("N"), QStringLiteral("OPERADOR"), {1, 20},
                                     {QStringLiteral("Ñandú"), QStringLiteral("x'y")}),
              2);
    EXPECT_EQ(conn.UpdateColumnByKey(QStringLiteral("Datos"), QStringLiteral("N"), QStringLiteral("VALOR"), {}, {}), 0);

    const QVariantList v = column(4), o = column(3);
    ASSERT_EQ(v.size(), 20);
    for (int n = 1; n <= 20; ++n) {
        const int k = n - 1;
        if (n == 2)
            EXPECT_EQ(v[k], QVariant(2.25));
        else if (n == 3)
            EXPECT_TRUE(v[k].isNull());
        else if (n == 19)
            EXPECT_EQ(v[k], QVariant(-4.0));
        else
            EXPECT_EQ(v[k], valor[k]) << n;
        if (n == 1)
            EXPECT_EQ(o[k], QVariant(QStringLiteral("Ñandú")));
        else if (n == 20)
            EXPECT_EQ(o[k], QVariant(QStringLiteral("x'y")));
        else
            EXPECT_EQ(o[k], operador[k]) << n;
    }
    EXPECT_EQ(column(1), fecha) << "other columns untouched";
}

TEST_P(ColumnByKey, ARefusedRowFailsTheCallAndTheTransactionTakesEveryRowBack)
{
    if (GetParam() != Kind::Jet)
        GTEST_SKIP() << "the trigger is written in SQLite's dialect";
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TRIGGER alto BEFORE UPDATE OF VALOR ON Datos WHEN NEW.N = 5 "
                                                 "BEGIN SELECT RAISE(ABORT, 'row 5 is locked'); END")});
    const QVariantList before = column(4);
    const qint64 e = vt::dbtest::errorOf([&] {
        Transaccion t(conn);
        conn.UpdateColumnByKey(QStringLiteral("Datos"), QStringLiteral("N"), QStringLiteral("VALOR"), {1, 4, 5, 6},
                               {1.0, 2.0, 3.0, 4.0});
        t.commit();
    });
    EXPECT_NE(e, 0);
    EXPECT_EQ(column(4), before);
    // Once the trigger is gone the same call writes (the triggers' own
    // statements cannot call the layer's functions, nor can a view).
    vt::dbtest::sqliteExec(path, {QStringLiteral("DROP TRIGGER alto")});
    EXPECT_EQ(conn.UpdateColumnByKey(QStringLiteral("Datos"), QStringLiteral("N"), QStringLiteral("VALOR"), {4, 5},
                                     {2.0, 3.0}),
              2);
    EXPECT_EQ(column(4)[4], QVariant(3.0));
    EXPECT_NE(vt::dbtest::errorOf([&] {
                  conn.Execute(QStringLiteral("CREATE VIEW w AS SELECT __vt_keyed_has(N) AS h FROM Datos"));
                  conn.OpenRecordset(QStringLiteral("SELECT * FROM w"));
              }),
              0);
}

// One statement reading and writing each row: the row handed over is the
// row a forward pass over the same query reads, field for field and type
// for type; only the rows given a value are written, and triggers fire for
// those alone; what the callback raises reaches the caller with the
// statement's writes undone.
TEST_P(ColumnByKey, APassHandsEachRowOverAsReadAndWritesOnlyTheRowsGivenAValue)
{
    if (GetParam() != Kind::Jet) {
        Recordset row;
        const QVariantList before = column(4);
        EXPECT_EQ(conn.UpdateColumnInPass(QStringLiteral("Datos"), QStringLiteral("N"), 4, 2, 19, &row, {},
                                          [](QVariant*) -> bool { ADD_FAILURE() << "no pass on ODBC"; return true; }),
                  -1);
        EXPECT_EQ(column(4), before);
        return;
    }
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE Escritas (N INTEGER, VIEJO DOUBLE, NUEVO DOUBLE)"),
                                  QStringLiteral("CREATE TRIGGER anota AFTER UPDATE OF VALOR ON Datos BEGIN INSERT INTO "
                                                 "Escritas VALUES (NEW.N, OLD.VALOR, NEW.VALOR); END")});
    QList<QVariantList> read;
    Recordset fwd = conn.OpenRecordset(QStringLiteral("Select * from Datos where N between ? and ? order by N"),
                                       CursorType::ForwardOnly, LockType::ReadOnly, {2, 19});
    for (; !fwd.Eof(); fwd.MoveNext()) {
        QVariantList r;
        for (int f = 0; f < fwd.FieldCount(); ++f)
            r << fwd.value(f);
        read << r;
    }
    fwd.Close();
    const QVariantList before = column(4);

    Recordset row;
    QList<QVariantList> seen;
    const qint64 n = conn.UpdateColumnInPass(QStringLiteral("Datos"), QStringLiteral("N"), 4, 2, 19, &row, {}, [&](QVariant* v) {
        QVariantList r;
        for (int f = 0; f < row.FieldCount(); ++f)
            r << row.value(f);
        seen << r;
        if (row.value(0).toInt() % 3 != 0)
            return false;
        *v = row.field(4).Converted(row.value(0).toInt() == 9 ? QVariant() : QVariant(QStringLiteral("%1.25").arg(row.value(0).toInt())));
        return true;
    });
    EXPECT_EQ(n, 18);
    ASSERT_EQ(seen.size(), read.size());
    for (qsizetype k = 0; k < read.size(); ++k)
        for (qsizetype f = 0; f < read[k].size(); ++f) {
            EXPECT_EQ(seen[k][f], read[k][f]) << "row " << k << " field " << f;
            EXPECT_EQ(seen[k][f].typeId(), read[k][f].typeId()) << "row " << k << " field " << f;
        }
    EXPECT_FALSE(row.isOpen()) << "the row is let go with the pass";
    const QVariantList after = column(4);
    for (int k = 0; k < 20; ++k) {
        const int key = k + 1;
        if (key >= 2 && key <= 19 && key % 3 == 0)
            EXPECT_EQ(after[k], key == 9 ? QVariant() : QVariant(key + 0.25)) << key;
        else
            EXPECT_EQ(after[k], before[k]) << key;
    }
    Recordset fired = conn.OpenRecordset(QStringLiteral("SELECT N FROM Escritas ORDER BY N"), CursorType::Static);
    QList<int> keys;
    for (; !fired.Eof(); fired.MoveNext())
        keys << fired.value(0).toInt();
    EXPECT_EQ(keys, (QList<int>{3, 6, 9, 12, 15, 18}));

    // Raised at N 10, after rows 3, 6 and 9 were given values: nothing of
    // the pass stays, and the error is the callback's own.
    struct Parada {};
    const QVariantList held = column(4);
    EXPECT_THROW(conn.UpdateColumnInPass(QStringLiteral("Datos"), QStringLiteral("N"), 4, 1, 20, &row, {},
                                         [&](QVariant* v) {
                                             if (row.value(0).toInt() == 10)
                                                 throw Parada{};
                                             *v = 1.0;
                                             return true;
                                         }),
                 Parada);
    EXPECT_EQ(column(4), held);
    // A view is no table to write in one pass: the caller reads and writes apart.
    conn.Execute(QStringLiteral("CREATE VIEW VDatos AS SELECT * FROM Datos"));
    EXPECT_EQ(conn.UpdateColumnInPass(QStringLiteral("VDatos"), QStringLiteral("N"), 4, 1, 20, &row, {},
                                      [](QVariant*) -> bool { ADD_FAILURE() << "no pass over a view"; return true; }),
              -1);
}

// A pass that names the fields it reads: the key and those fields are the
// row as a forward read gives it, the others Null; a field past the row's
// hands the whole row over.
TEST_P(ColumnByKey, APassHandsOverTheKeyAndTheFieldsNamedOnly)
{
    if (GetParam() != Kind::Jet)
        GTEST_SKIP() << "no pass on ODBC (the test above)";
    const auto forward = [&] {
        QList<QVariantList> out;
        Recordset fwd = conn.OpenRecordset(QStringLiteral("Select * from Datos order by N"), CursorType::ForwardOnly,
                                           LockType::ReadOnly);
        for (; !fwd.Eof(); fwd.MoveNext()) {
            QVariantList r;
            for (int f = 0; f < fwd.FieldCount(); ++f)
                r << fwd.value(f);
            out << r;
        }
        return out;
    };
    const QList<QVariantList> read = forward();
    const auto pass = [&](const std::vector<int>& fields) {
        Recordset row;
        QList<QVariantList> seen;
        EXPECT_EQ(conn.UpdateColumnInPass(QStringLiteral("Datos"), QStringLiteral("N"), 4, 1, 20, &row, fields,
                                          [&](QVariant* v) {
                                              QVariantList r;
                                              for (int f = 0; f < row.FieldCount(); ++f)
                                                  r << row.value(f);
                                              seen << r;
                                              *v = row.field(4).Converted(row.value(3).toString().size());
                                              return true;
                                          }),
                  20);
        return seen;
    };
    const QList<QVariantList> named = pass({3, 3});
    ASSERT_EQ(named.size(), read.size());
    for (qsizetype k = 0; k < read.size(); ++k) {
        ASSERT_EQ(named[k].size(), read[k].size());
        for (qsizetype f = 0; f < read[k].size(); ++f) {
            if (f == 0 || f == 3) {
                EXPECT_EQ(named[k][f], read[k][f]) << "row " << k << " field " << f;
                EXPECT_EQ(named[k][f].typeId(), read[k][f].typeId()) << "row " << k << " field " << f;
            } else {
                EXPECT_TRUE(named[k][f].isNull()) << "row " << k << " field " << f;
            }
        }
    }
    const QVariantList valor = column(4);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(valor[k], QVariant(k % 2 ? 4.0 : 3.0)) << "N " << k + 1;
    // The values written are those already stored: the row read now is
    // the row the next pass sees.
    const QList<QVariantList> whole = forward();
    EXPECT_TRUE(pass({3, 40}) == whole) << "a field past the row's: the whole row";
}

// The plain read a pass computes from on several threads: each cell as a
// recordset reads it (a stored number its value, a Null, anything else
// marked for the recordset to read), the rows in key order; ODBC has none.
TEST_P(ColumnByKey, APlainReadGivesEachCellAsTheRecordsetReadsIt)
{
    std::vector<qint64> keys{99};
    std::vector<double> numbers{99};
    std::vector<NumberCell> cells{NumberCell::Other};
    const QStringList columns{QStringLiteral("VALOR"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR"),
                              QStringLiteral("BITACORA")};
    if (GetParam() != Kind::Jet) {
        EXPECT_EQ(conn.ReadNumbersByKey(QStringLiteral("Datos"), QStringLiteral("N"), columns, 3, 9, &keys, &numbers,
                                        &cells),
                  -1);
        EXPECT_TRUE(keys.empty() && numbers.empty() && cells.empty());
        return;
    }
    conn.Execute(QStringLiteral("UPDATE Datos SET VALOR = NULL WHERE N = 5"));
    vt::dbtest::sqliteExec(path, {QStringLiteral("UPDATE Datos SET VALOR = 'x' WHERE N = 6")});
    ASSERT_EQ(conn.ReadNumbersByKey(QStringLiteral("Datos"), QStringLiteral("N"), columns, 3, 9, &keys, &numbers,
                                    &cells),
              7);
    Recordset rs = conn.OpenRecordset(QStringLiteral("SELECT N, VALOR, TURNO, OPERADOR, BITACORA FROM Datos WHERE N "
                                                     "BETWEEN 3 AND 9 ORDER BY N"),
                                      CursorType::ForwardOnly, LockType::ReadOnly);
    ASSERT_EQ(numbers.size(), 7 * columns.size());
    for (std::size_t r = 0; r < 7; ++r, rs.MoveNext()) {
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(keys[r], rs.value(0).toLongLong());
        for (int j = 0; j < int(columns.size()); ++j) {
            const std::size_t k = r * columns.size() + std::size_t(j);
            const QVariant v = rs.value(j + 1);
            const int type = v.typeId();
            if (v.isNull()) {
                EXPECT_EQ(cells[k], NumberCell::Null) << "N " << keys[r] << " column " << j;
            } else if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) {
                EXPECT_EQ(cells[k], NumberCell::Number) << "N " << keys[r] << " column " << j;
                EXPECT_EQ(numbers[k], v.toDouble());
            } else {
                EXPECT_EQ(cells[k], NumberCell::Other) << "N " << keys[r] << " column " << j;
            }
        }
    }
    EXPECT_EQ(cells[2 * columns.size()], NumberCell::Null) << "VALOR of N 5";
    EXPECT_EQ(cells[3 * columns.size()], NumberCell::Other) << "VALOR of N 6";
    EXPECT_EQ(cells[1], NumberCell::Number) << "a small integer";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ColumnByKey, ::testing::Values(Kind::Jet, Kind::Odbc),
                         [](const auto& info) { return info.param == Kind::Jet ? "Jet" : "Odbc"; });

} // namespace
