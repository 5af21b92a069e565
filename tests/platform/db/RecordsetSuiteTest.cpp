// One suite of recordset behaviour, run on the JET kind (SQLite) and on
// ODBC through the real driver manager, each with the static cursor and
// with the keyset cursor on pages small enough that the sheet pages; on the
// JET kind also with keys read lazily from both ends.

#include "DbTestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

using namespace vt::db;
using vt::dbtest::Kind;

namespace {

QDateTime at(int hoursAfterStart)
{
    return QDateTime(QDate(2024, 3, 7), QTime(0, 0)).addSecs(qint64(hoursAfterStart) * 3600);
}

class RecordsetSuite : public ::testing::TestWithParam<std::tuple<Kind, CursorType, bool>> {
protected:
    void SetUp() override
    {
        KeysetRows::setPaging(3, 2);
        if (std::get<2>(GetParam()))
            KeysetRows::setLazyKeys(0, 3);
        path = dir.filePath(QStringLiteral("F1.mdb"));
        vt::dbtest::makeSheet(path, 20, kind());
        conn.Open(vt::dbtest::connectionString(kind(), path));
    }
    Recordset open(const QString& sql, LockType lock = LockType::Optimistic)
    {
        Recordset rs;
        rs.Open(sql, conn, std::get<1>(GetParam()), lock);
        return rs;
    }
    void TearDown() override
    {
        KeysetRows::setPaging(256, 8);
        KeysetRows::setLazyKeys(50000, 4096);
    }
    Kind kind() const { return std::get<0>(GetParam()); }
    qint64 expectError(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const DbException& e) {
            return e.number();
        }
        return 0;
    }

    QTemporaryDir dir;
    QString path;
    Conexion conn;
};

TEST_P(RecordsetSuite, FieldsCarryTypesSizesNullsAndAttributes)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    ASSERT_EQ(rs.FieldCount(), 7);
    struct Expect {
        const char* name;
        int type;
        qint64 size;
        bool nullable;
        bool autoinc;
    };
    const bool jet = kind() == Kind::Jet;
    const Expect want[] = {
        {"N", adtype::Integer, 4, false, true},
        {"FECHA", jet ? adtype::Date : adtype::DBTimeStamp, jet ? 8 : 16, false, false},
        {"TURNO", adtype::SmallInt, 2, true, false},
        {"OPERADOR", jet ? adtype::VarWChar : adtype::VarChar, 10, true, false},
        {"VALOR", adtype::Double, 8, true, false},
        {"BITACORA", jet ? adtype::LongVarWChar : adtype::LongVarChar, -1, true, false},
        {"REVI", adtype::Boolean, 2, true, false},
    };
    for (int i = 0; i < 7; ++i) {
        const Field f = rs.field(i);
        EXPECT_EQ(f.Name(), QLatin1String(want[i].name));
        EXPECT_EQ(f.Type(), want[i].type) << want[i].name;
        if (want[i].size >= 0) {
            EXPECT_EQ(f.DefinedSize(), want[i].size) << want[i].name;
        }
        EXPECT_EQ(f.isNullable(), want[i].nullable) << want[i].name;
        EXPECT_EQ(bool(f.Attributes() & adattr::IsNullable), want[i].nullable) << want[i].name;
        EXPECT_EQ(f.Property(QStringLiteral("ISAUTOINCREMENT")).toBool(), want[i].autoinc) << want[i].name;
    }
    EXPECT_EQ(rs.value(QStringLiteral("fecha")).toDateTime(), at(0)) << "names ignore case";
    EXPECT_EQ(rs.value(QStringLiteral("[Operador]")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(rs.value(4).toDouble(), 1.5);
    EXPECT_EQ(rs.value(QStringLiteral("REVI")).toBool(), true);
    rs.Move(3);
    EXPECT_TRUE(rs.value(QStringLiteral("BITACORA")).isNull());
    EXPECT_EQ(expectError([&] { rs.value(QStringLiteral("NOPE")); }), err::FieldNotFound);
    EXPECT_EQ(expectError([&] { rs.value(7); }), err::FieldNotFound);
}

TEST_P(RecordsetSuite, NavigationPositionsAndBookmarks)
{
    Recordset rs = open(QStringLiteral("SELECT N, FECHA FROM Datos ORDER BY FECHA, N"));
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), adpos::BOF);
    EXPECT_EQ(expectError([&] { rs.value(0); }), err::NoCurrentRow);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 20);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 20);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(expectError([&] { rs.MoveNext(); }), err::NoCurrentRow);
    rs.MoveFirst();
    rs.Move(4);
    const QVariant mark = rs.Bookmark();
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    rs.Move(-2);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 3);
    rs.Move(100);
    EXPECT_TRUE(rs.Eof());
    rs.setBookmark(mark);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 5);
    rs.setAbsolutePosition(10);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 10);

    Recordset empty = open(QStringLiteral("SELECT N FROM Datos WHERE N < 0"));
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.RecordCount(), 0);

    Recordset fwd;
    fwd.Open(QStringLiteral("SELECT N FROM Datos"), conn, CursorType::ForwardOnly, LockType::ReadOnly);
    EXPECT_EQ(fwd.RecordCount(), -1);
    int n = 0;
    for (; !fwd.Eof(); fwd.MoveNext())
        ++n;
    EXPECT_EQ(n, 20);
}

TEST_P(RecordsetSuite, FindMatchesAScanInBothDirections)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    struct Case {
        const char* criteria;
        SearchDirection dir;
        int start;   // AbsolutePosition to start from, 0 = BOF/EOF side
        int skip;
        int expectN; // 0 = not found
    } cases[] = {
        {"N=5", SearchDirection::Forward, 1, 0, 5},
        {"N >= 7", SearchDirection::Forward, 1, 0, 7},
        {"N <= 7", SearchDirection::Backward, 20, 0, 7},
        {"N > 19", SearchDirection::Forward, 3, 0, 20},
        {"N < 3", SearchDirection::Backward, 20, 0, 2},
        {"N=5", SearchDirection::Forward, 6, 0, 0},
        {"N=5", SearchDirection::Backward, 4, 0, 0},
        {"N=5", SearchDirection::Forward, 5, 1, 0},
        {"FECHA >= #2024-03-07 05:00:00#", SearchDirection::Forward, 1, 0, 6},
        {"Fecha <= #2024-03-07 05:30:00#", SearchDirection::Backward, 20, 0, 6},
        {"FECHA < #2024-03-07 05:00:00#", SearchDirection::Backward, 20, 0, 5},
        {"FECHA >= #3-7-2024 10:00:00#", SearchDirection::Forward, 1, 0, 11},
        {"[OPERADOR] = 'LUIS  '", SearchDirection::Forward, 1, 0, 2},
        {"OPERADOR like 'an%'", SearchDirection::Forward, 2, 0, 3},
        {"OPERADOR like '%U%'", SearchDirection::Backward, 20, 0, 20},
        {"VALOR >= 4.5", SearchDirection::Forward, 1, 0, 3},
        {"TURNO = 1", SearchDirection::Forward, 1, 1, 3},
    };
    for (const Case& c : cases) {
        if (c.start == 0)
            rs.MoveFirst();
        else
            rs.setAbsolutePosition(c.start);
        rs.Find(QString::fromLatin1(c.criteria), c.skip, c.dir);
        if (c.expectN == 0) {
            EXPECT_TRUE(c.dir == SearchDirection::Forward ? rs.Eof() : rs.Bof()) << c.criteria;
        } else {
            ASSERT_FALSE(rs.Eof() || rs.Bof()) << c.criteria;
            EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), c.expectN) << c.criteria;
        }
    }
    rs.MoveLast();
    rs.Find(QStringLiteral("N <= 3"), 0, SearchDirection::Backward);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 3);
    EXPECT_EQ(expectError([&] { rs.Find(QStringLiteral("N = = 3")); }), 3001);
    EXPECT_EQ(expectError([&] { rs.Find(QStringLiteral("NADA = 3")); }), err::FieldNotFound);
    // A number beyond the range of a Double is a bad literal, not the runtime's overflow.
    EXPECT_EQ(expectError([&] { rs.Find(QStringLiteral("N > 1E999")); }), 3001);
}

TEST_P(RecordsetSuite, FilterNarrowsAndRemovingItSavesThePendingEdit)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    rs.setFilter(QStringLiteral("TURNO = 2 AND OPERADOR like 'a%'"));
    EXPECT_EQ(rs.RecordCount(), 4); // N = 1, 4, 7, ... have TURNO 2; odd N are Ana
    QList<int> ns;
    for (; !rs.Eof(); rs.MoveNext())
        ns << rs.value(QStringLiteral("N")).toInt();
    EXPECT_EQ(ns, (QList<int>{1, 7, 13, 19}));
    rs.setFilter(QStringLiteral("(N = 1 OR N = 2) AND BITACORA IS NOT NULL"));
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Marta"));
    rs.setFilter(QString());
    EXPECT_EQ(rs.editMode(), EditMode::None);
    EXPECT_EQ(rs.RecordCount(), 20);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=1")).toString(),
              QStringLiteral("Marta"));
    EXPECT_EQ(expectError([&] { rs.setFilter(QStringLiteral("TURNO = ")); }), 3001);
    EXPECT_EQ(expectError([&] { rs.setFilter(QStringLiteral("N <> 44e880")); }), 3001);
    EXPECT_TRUE(rs.Filter().isEmpty()) << "a refused filter is cleared";
    EXPECT_EQ(rs.RecordCount(), 20);
}

TEST_P(RecordsetSuite, CloneSharesRowsWithItsOwnPositionAndFilter)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    Recordset clone = rs.Clone();
    clone.setFilter(QStringLiteral("TURNO = 1"));
    rs.MoveLast();
    EXPECT_EQ(clone.value(QStringLiteral("N")).toInt(), 3);
    rs.AddNew();
    rs.setValue(QStringLiteral("FECHA"), at(40));
    rs.setValue(QStringLiteral("TURNO"), 1);
    rs.Update();
    const int newN = rs.value(QStringLiteral("N")).toInt();
    EXPECT_EQ(newN, 21) << "the new N is readable right after Update";
    clone.MoveLast();
    EXPECT_EQ(clone.value(QStringLiteral("N")).toInt(), newN) << "the clone sees the added row";
    clone.MoveFirst();
    clone.setValue(QStringLiteral("VALOR"), 99.25);
    clone.Update();
    rs.MoveFirst();
    rs.Find(QStringLiteral("N = 3"));
    EXPECT_EQ(rs.value(QStringLiteral("VALOR")).toDouble(), 99.25);
    const Recordset same = rs;
    EXPECT_TRUE(same.isSameCursor(rs));
    EXPECT_FALSE(clone.isSameCursor(rs));
}

TEST_P(RecordsetSuite, EditsAreWrittenBackByKey)
{
    Recordset rs = open(QStringLiteral("SELECT N, FECHA, OPERADOR, VALOR, REVI FROM Datos ORDER BY FECHA, N"));
    rs.Find(QStringLiteral("N = 4"));
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("O'Brien"));
    rs.setValue(QStringLiteral("VALOR"), QVariant());
    rs.setValue(QStringLiteral("REVI"), true);
    rs.MoveNext(); // leaving the row saves it
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=4")).toString(),
              QStringLiteral("O'Brien"));
    EXPECT_TRUE(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT VALOR FROM Datos WHERE N=4")).isNull());

    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("nadie"));
    rs.CancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Ana"));

    rs.AddNew();
    rs.setValue(QStringLiteral("FECHA"), at(100));
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Nuevo"));
    rs.CancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 5) << "cancelling an AddNew returns to the row before";

    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 6);
    EXPECT_EQ(rs.RecordCount(), 19);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM Datos WHERE N=5")).toInt(), 0);

    // Reopened, the rows read back as written.
    Recordset again = open(QStringLiteral("SELECT * FROM Datos WHERE N = 4"));
    EXPECT_EQ(again.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(again.value(QStringLiteral("FECHA")).toDateTime(), at(3));
    EXPECT_EQ(again.value(QStringLiteral("REVI")).toBool(), true);
}

// While a row is edited its fields read as they were read, but for those
// given; an AddNew after such an edit reads only what it was given.
TEST_P(RecordsetSuite, AnEditReadsTheRowAsReadAndTheFieldsGiven)
{
    Recordset rs = open(QStringLiteral("SELECT N, FECHA, OPERADOR, VALOR FROM Datos ORDER BY FECHA, N"));
    rs.Find(QStringLiteral("N = 4"));
    const QVariant fecha = rs.value(QStringLiteral("FECHA"));
    const QVariant valor = rs.value(QStringLiteral("VALOR"));
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Otro"));
    EXPECT_EQ(rs.editMode(), EditMode::InProgress);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 4);
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")), fecha);
    EXPECT_EQ(rs.value(QStringLiteral("VALOR")), valor);
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Otro"));
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Otro"));

    rs.setValue(QStringLiteral("VALOR"), 7.5);
    rs.Update();
    rs.AddNew();
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Nuevo"));
    EXPECT_TRUE(rs.value(QStringLiteral("VALOR")).isNull()) << "not the edited row's value";
    EXPECT_TRUE(rs.value(QStringLiteral("FECHA")).isNull());
    rs.CancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("VALOR")).toDouble(), 7.5);
}

// A pass over many rows reads numbers and texts where they are kept: each
// such read agrees with value(), and every cell it cannot give (Null, a
// date, a Yes/No field, a row being edited) is left to value().
TEST_P(RecordsetSuite, CellsReadInPlaceAgreeWithValues)
{
    Recordset rs = open(QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, VALOR, BITACORA, REVI FROM Datos ORDER BY FECHA, N"));
    int numbers = 0, texts = 0, rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.value(i);
            double d = -12345;
            if (rs.number(i, &d)) {
                ++numbers;
                EXPECT_TRUE(isNumberVariant(v)) << i;
                EXPECT_EQ(d, v.toDouble()) << i;
            } else {
                EXPECT_TRUE(v.isNull() || !isNumberVariant(v) || v.typeId() == QMetaType::Bool) << i;
            }
            if (const QString* t = rs.text(i)) {
                ++texts;
                EXPECT_EQ(v.typeId(), QMetaType::QString) << i;
                EXPECT_EQ(*t, v.toString()) << i;
            } else {
                EXPECT_TRUE(v.isNull() || v.typeId() != QMetaType::QString) << i;
            }
        }
        double d;
        EXPECT_FALSE(rs.number(6, &d)) << "Yes/No reads as a truth value";
        EXPECT_FALSE(rs.number(1, &d)) << "a date is no stored number";
    }
    EXPECT_EQ(rows, 20);
    // N, TURNO, VALOR in every row; OPERADOR in every row, BITACORA in 15.
    EXPECT_EQ(numbers, 60);
    EXPECT_EQ(texts, 35);

    // While the row is edited the buffer holds its values.
    rs.MoveFirst();
    rs.setValue(4, 99.5);
    double d = 0;
    EXPECT_FALSE(rs.number(4, &d));
    EXPECT_EQ(rs.value(4).toDouble(), 99.5);
    rs.CancelUpdate();
    ASSERT_TRUE(rs.number(4, &d));
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(expectError([&] { rs.number(7, &d); }), err::FieldNotFound);
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(expectError([&] { rs.text(3); }), err::NoCurrentRow);
}

TEST_P(RecordsetSuite, ARowChangedElsewhereIsNotOverwritten)
{
    Recordset a = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    Conexion other;
    other.Open(vt::dbtest::connectionString(kind(), path));
    Recordset b;
    b.Open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"), other, CursorType::Static, LockType::Optimistic);
    a.setValue(QStringLiteral("VALOR"), 10.0);
    a.Update();
    b.setValue(QStringLiteral("VALOR"), 20.0);
    EXPECT_EQ(expectError([&] { b.Update(); }), err::RowChanged);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT VALOR FROM Datos WHERE N=1")).toDouble(), 10.0);
    b.CancelUpdate();
    b.Requery();
    EXPECT_EQ(b.value(QStringLiteral("VALOR")).toDouble(), 10.0);
    b.Delete();
    EXPECT_EQ(expectError([&] { a.Delete(); }), err::RowChanged) << "a row deleted elsewhere";
}

TEST_P(RecordsetSuite, AssignmentsAreCheckedAgainstTheFieldType)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    EXPECT_EQ(expectError([&] { rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("12345678901")); }),
              err::MultipleStep);
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("1234567890"));
    EXPECT_EQ(expectError([&] { rs.setValue(QStringLiteral("VALOR"), QStringLiteral("abc")); }), err::TypeMismatch);
    EXPECT_EQ(expectError([&] { rs.setValue(QStringLiteral("TURNO"), 70000); }), err::MultipleStep);
    rs.setValue(QStringLiteral("TURNO"), QStringLiteral("2"));
    rs.setValue(QStringLiteral("FECHA"), QStringLiteral("2024-05-01 08:30:00"));
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("TURNO")).toInt(), 2);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT FECHA FROM Datos WHERE N=1")).toString(),
              QStringLiteral("2024-05-01 08:30:00"));
    // Other texts are read in the regional day/month order.
    rs.MoveNext();
    rs.setValue(QStringLiteral("FECHA"), QStringLiteral("07/03/2024 10:15"));
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")).toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(10, 15)));
    EXPECT_EQ(expectError([&] { rs.setValue(QStringLiteral("FECHA"), QStringLiteral("ayer")); }), err::TypeMismatch);
    rs.Update();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT FECHA FROM Datos WHERE N=2")).toString(),
              QStringLiteral("2024-03-07 10:15:00"));
    Recordset ro = open(QStringLiteral("SELECT * FROM Datos"), LockType::ReadOnly);
    EXPECT_EQ(expectError([&] { ro.setValue(QStringLiteral("TURNO"), 1); }), 3251);
}

TEST_P(RecordsetSuite, TransactionsCoverRecordsetWrites)
{
    Recordset rs = open(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    conn.BeginTrans();
    EXPECT_TRUE(conn.inTransaction());
    rs.AddNew();
    rs.setValue(QStringLiteral("FECHA"), at(50));
    rs.Update();
    rs.MoveFirst();
    rs.Delete();
    conn.RollbackTrans();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM Datos")).toInt(), 20);
    conn.BeginTrans();
    EXPECT_EQ(conn.Execute(QStringLiteral("UPDATE Datos SET TURNO = ? WHERE N <= ?"), {QVariant(3), QVariant(5)}), 5);
    conn.CommitTrans();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM Datos WHERE TURNO=3")).toInt(), 10);
}

TEST_P(RecordsetSuite, JoinsAreUpdatableTableByTable)
{
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE CFG (PUERT INTEGER PRIMARY KEY, NOMBRE TEXT(20))"),
                                  QStringLiteral("CREATE TABLE CAN (PUERT INTEGER, CANAL INTEGER, CAMPO TEXT(20), "
                                                 "PRIMARY KEY (PUERT, CANAL))"),
                                  QStringLiteral("INSERT INTO CFG VALUES (1, 'uno'), (2, 'dos')"),
                                  QStringLiteral("INSERT INTO CAN VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')")});
    Recordset rs = open(QStringLiteral(
        "SELECT CFG.PUERT, CFG.NOMBRE, CAN.CANAL, CAN.CAMPO FROM CFG INNER JOIN CAN ON CFG.PUERT = CAN.PUERT "
        "ORDER BY CFG.PUERT, CAN.CANAL"));
    rs.Find(QStringLiteral("CANAL = 2"));
    rs.setValue(QStringLiteral("CAMPO"), QStringLiteral("bb"));
    rs.setValue(QStringLiteral("NOMBRE"), QStringLiteral("UNO"));
    rs.Update();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT CAMPO FROM CAN WHERE PUERT=1 AND CANAL=2")).toString(),
              QStringLiteral("bb"));
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT CAMPO FROM CAN WHERE PUERT=1 AND CANAL=1")).toString(),
              QStringLiteral("a"));
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT NOMBRE FROM CFG WHERE PUERT=1")).toString(),
              QStringLiteral("UNO"));

    // A left join's missing side: the values given there make its row.
    vt::dbtest::sqliteExec(path, {QStringLiteral("INSERT INTO CFG VALUES (3, 'tres')")});
    Recordset left = open(QStringLiteral("SELECT CFG.PUERT, CFG.NOMBRE, CAN.PUERT, CAN.CANAL, CAN.CAMPO FROM CFG "
                                         "LEFT JOIN CAN ON CFG.PUERT = CAN.PUERT ORDER BY CFG.PUERT, CAN.CANAL"));
    left.MoveLast();
    if (kind() == Kind::Jet) {
        EXPECT_EQ(left.field(0).Name(), QStringLiteral("CFG.PUERT")) << "a name two tables give is qualified";
        EXPECT_EQ(left.field(2).Name(), QStringLiteral("CAN.PUERT"));
    }
    ASSERT_EQ(left.value(QStringLiteral("CFG.PUERT")).toInt(), 3);
    EXPECT_TRUE(left.value(QStringLiteral("CANAL")).isNull());
    left.setValue(QStringLiteral("CAN.PUERT"), 3); // the second PUERT, by its table
    left.setValue(QStringLiteral("CANAL"), 1);
    left.setValue(QStringLiteral("CAMPO"), QStringLiteral("nuevo"));
    left.Update();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT CAMPO FROM CAN WHERE PUERT=3 AND CANAL=1")).toString(),
              QStringLiteral("nuevo"));
    left.setValue(QStringLiteral("CAMPO"), QStringLiteral("otra vez"));
    left.Update();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT count(*) FROM CAN WHERE PUERT=3")).toInt(), 1);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT CAMPO FROM CAN WHERE PUERT=3")).toString(),
              QStringLiteral("otra vez"));
}

TEST_P(RecordsetSuite, DisconnectedRecordsetsKeepTheirRowsAndEdits)
{
    Recordset rs = open(QStringLiteral("SELECT N, OPERADOR FROM Datos ORDER BY N"), LockType::BatchOptimistic);
    rs.Disconnect();
    conn.Close();
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("local"));
    rs.Update();
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 20);
    rs.MoveFirst();
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("local"));
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT OPERADOR FROM Datos WHERE N=1")).toString(),
              QStringLiteral("Ana"));

    // Still attached when its connection closes: a change cannot be saved.
    Conexion again;
    again.Open(vt::dbtest::connectionString(kind(), path));
    Recordset attached;
    attached.Open(QStringLiteral("SELECT N, OPERADOR FROM Datos ORDER BY N"), again, CursorType::Static,
                  LockType::Optimistic);
    again.Close();
    EXPECT_EQ(attached.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Ana")) << "its rows stay readable";
    attached.setValue(QStringLiteral("OPERADOR"), QStringLiteral("perdido"));
    EXPECT_EQ(expectError([&] { attached.Update(); }), 3704);
}

TEST_P(RecordsetSuite, CellsOfOneFieldReadInBlocksAgreeWithValueAt)
{
    Recordset rs = open(QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, VALOR, BITACORA, REVI FROM Datos ORDER BY FECHA, N"));
    // Every field, in blocks that do not meet the pages, over all rows and
    // over a filter that leaves rows out between those it keeps.
    for (const QString& filter : {QString(), QStringLiteral("TURNO <> 2")}) {
        SCOPED_TRACE(filter.toStdString());
        rs.setFilter(filter);
        rs.Move(4);
        const QVariant current = rs.value(0);
        const qint64 rows = rs.RecordCount();
        for (int f = 0; f < rs.FieldCount(); ++f) {
            SCOPED_TRACE(f);
            qint64 p = 1;
            while (true) {
                double numbers[4];
                bool stored[4];
                const std::size_t got = rs.numbersAt(p, f, 4, numbers, stored);
                const QString* texts[4];
                ASSERT_EQ(rs.textsAt(p, f, 4, texts), got);
                // Text pointers are read before the next call.
                for (std::size_t i = 0; i < got; ++i) {
                    const QVariant v = rs.valueAt(p + qint64(i), f);
                    if (stored[i]) {
                        EXPECT_TRUE(isNumberVariant(v) && v.typeId() != QMetaType::Bool);
                        EXPECT_EQ(numbers[i], v.toDouble());
                    } else {
                        EXPECT_TRUE(v.isNull() || !isNumberVariant(v) || v.typeId() == QMetaType::Bool);
                    }
                    if (texts[i])
                        EXPECT_EQ(*texts[i], v.toString());
                    else
                        EXPECT_TRUE(v.isNull() || v.typeId() != QMetaType::QString);
                }
                if (got == 0)
                    break;
                p += qint64(got);
            }
            EXPECT_EQ(p, rows + 1);
        }
        EXPECT_EQ(rs.value(0), current) << "the current row stays";
    }
    double d;
    bool stored;
    EXPECT_EQ(rs.numbersAt(21, 0, 4, &d, &stored), 0u);
    EXPECT_EQ(expectError([&] { rs.numbersAt(1, 7, 1, &d, &stored); }), err::FieldNotFound);
    EXPECT_EQ(expectError([&] { rs.numbersAt(0, 0, 1, &d, &stored); }), 3001);
}

INSTANTIATE_TEST_SUITE_P(Cursors, RecordsetSuite,
                         ::testing::Values(std::make_tuple(Kind::Jet, CursorType::Static, false),
                                           std::make_tuple(Kind::Jet, CursorType::Keyset, false),
                                           std::make_tuple(Kind::Jet, CursorType::Keyset, true),
                                           std::make_tuple(Kind::Odbc, CursorType::Static, false),
                                           std::make_tuple(Kind::Odbc, CursorType::Keyset, false)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Kind::Jet ? "Jet" : "Odbc")
                                 + (std::get<1>(info.param) == CursorType::Keyset ? "Keyset" : "Static")
                                 + (std::get<2>(info.param) ? "LazyKeys" : "");
                         });

} // namespace
