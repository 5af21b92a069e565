#include "DbTestSupport.h"

#include "platform/db/Catalogo.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;

namespace {

const CatalogColumn* find(const QList<CatalogColumn>& cols, const char* name)
{
    for (const CatalogColumn& c : cols)
        if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

TEST(Catalogo, DescribesAndChangesTablesIndexesAndViews)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F1.mdb"));
    Conexion::CreateJetDatabase(path);
    Conexion c;
    c.Open(vt::dbtest::jetConnectionString(path));
    Catalogo cat(c);
    cat.AppendTable(QStringLiteral("Datos"),
                    {{QStringLiteral("N"), adtype::Integer, 4, false, true, {}, {}, {}},
                     {QStringLiteral("FECHA"), adtype::Date, 8, false, false, {}, {}, {}},
                     {QStringLiteral("OPERADOR"), adtype::VarWChar, 20, true, false, {}, {}, {}},
                     {QStringLiteral("BITACORA"), adtype::LongVarWChar, 0, true, false, {}, {}, {}},
                     {QStringLiteral("X 1"), adtype::Double, 8, true, false, {}, {}, {}}});
    c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, OPERADOR, [X 1]) VALUES (#2024-03-07#, 'ana', 1.5)"));
    cat.AppendIndex(QStringLiteral("Datos"), {QStringLiteral("Fecha_N"), {QStringLiteral("FECHA"), QStringLiteral("N")}, false, false, {}});

    QList<CatalogColumn> cols = cat.Columns(QStringLiteral("datos"));
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(cols[0].name, QStringLiteral("N"));
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[1].type, adtype::Date);
    EXPECT_FALSE(cols[1].nullable);
    EXPECT_EQ(cols[2].type, adtype::VarWChar);
    EXPECT_EQ(cols[2].definedSize, 20);
    EXPECT_EQ(cols[3].type, adtype::LongVarWChar);
    EXPECT_EQ(find(cols, "X 1")->type, adtype::Double);

    QList<CatalogIndex> ix = cat.Indexes(QStringLiteral("Datos"));
    ASSERT_EQ(ix.size(), 2);
    EXPECT_TRUE(ix[0].primaryKey);
    EXPECT_EQ(ix[0].columns, QStringList{QStringLiteral("N")});
    EXPECT_EQ(ix[1].name, QStringLiteral("Fecha_N"));
    EXPECT_EQ(ix[1].columns, (QStringList{QStringLiteral("FECHA"), QStringLiteral("N")}));

    // A column widened by the JET statement keeps its rows and the counter.
    c.Execute(QStringLiteral("ALTER TABLE Datos ALTER COLUMN OPERADOR TEXT(40)"));
    cols = cat.Columns(QStringLiteral("Datos"));
    EXPECT_EQ(find(cols, "OPERADOR")->definedSize, 40);
    EXPECT_TRUE(find(cols, "N")->autoIncrement);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Datos"), c, CursorType::Static, LockType::Optimistic);
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("ana"));
    EXPECT_EQ(rs.field(QStringLiteral("OPERADOR")).DefinedSize(), 40);
    rs.Close();

    cat.RenameColumn(QStringLiteral("Datos"), QStringLiteral("X 1"), QStringLiteral("X2"));
    EXPECT_NE(find(cat.Columns(QStringLiteral("Datos")), "X2"), nullptr);
    cat.DeleteIndex(QStringLiteral("Datos"), QStringLiteral("Fecha_N"));
    EXPECT_EQ(cat.Indexes(QStringLiteral("Datos")).size(), 1);

    cat.AppendView(QStringLiteral("Vista"), QStringLiteral("SELECT N, FECHA FROM Datos"));
    EXPECT_EQ(cat.TableType(QStringLiteral("DATOS")), QStringLiteral("TABLE"));
    EXPECT_EQ(cat.TableType(QStringLiteral("vista")), QStringLiteral("VIEW"));
    EXPECT_EQ(cat.TableType(QStringLiteral("__jet_meta")), QString()) << "the layer's own table stays hidden";
    cat.DeleteView(QStringLiteral("Vista"));
    cat.DeleteTable(QStringLiteral("Datos"));
    EXPECT_TRUE(cat.Tables().isEmpty());
    try {
        cat.DeleteTable(QStringLiteral("Datos"));
        ADD_FAILURE();
    } catch (const DbException& e) {
        EXPECT_EQ(e.number(), err::NoSuchTable);
    }
}

// The catalog is asked many times over one open (a structure check, then
// the reader): every answer reflects the file as it is at that moment,
// whoever changed it and whether the change was kept or rolled back.
TEST(Catalogo, EachAnswerShowsTheFileAsItIsNow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F1.mdb"));
    Conexion::CreateJetDatabase(path);
    Conexion a, b;
    a.Open(vt::dbtest::jetConnectionString(path));
    b.Open(vt::dbtest::jetConnectionString(path));
    a.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, X DOUBLE)"));
    Catalogo cat(a);
    ASSERT_EQ(cat.Columns(QStringLiteral("Datos")).size(), 2);
    ASSERT_EQ(cat.Tables().size(), 1);

    b.Execute(QStringLiteral("ALTER TABLE Datos ADD COLUMN Y TEXT(10)"));
    b.Execute(QStringLiteral("CREATE TABLE Audit (N LONG)"));
    EXPECT_EQ(cat.Columns(QStringLiteral("Datos")).size(), 3) << "another connection's new column";
    EXPECT_EQ(cat.TableType(QStringLiteral("Audit")), QStringLiteral("TABLE")) << "another connection's new table";

    a.BeginTrans();
    a.Execute(QStringLiteral("CREATE TABLE Log (N LONG)"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Log")), QStringLiteral("TABLE"));
    a.RollbackTrans();
    // The next change takes the version number the rolled back one had.
    a.Execute(QStringLiteral("CREATE TABLE Otra (N LONG)"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Otra")), QStringLiteral("TABLE"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Log")), QString()) << "a table rolled back";
    b.Execute(QStringLiteral("DROP TABLE Otra"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Otra")), QString()) << "another connection's dropped table";
    EXPECT_EQ(cat.TableType(QStringLiteral("datos")), QStringLiteral("TABLE"));

    a.Execute(QStringLiteral("DROP TABLE Audit"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Audit")), QString());
    b.Execute(QStringLiteral("ALTER TABLE Datos ADD COLUMN Z DOUBLE"));
    EXPECT_EQ(cat.Columns(QStringLiteral("datos")).size(), 4);
    EXPECT_EQ(cat.Columns(QStringLiteral("Datos")).size(), 4);

    // Another file's table of the same name has its own columns.
    const QString otro = dir.filePath(QStringLiteral("F2.mdb"));
    Conexion::CreateJetDatabase(otro);
    Conexion c;
    c.Open(vt::dbtest::jetConnectionString(otro));
    c.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, X DOUBLE)"));
    EXPECT_EQ(Catalogo(c).Columns(QStringLiteral("Datos")).size(), 2);
    c.Execute(QStringLiteral("ALTER TABLE Datos ADD COLUMN W DOUBLE"));
    EXPECT_EQ(Catalogo(c).Columns(QStringLiteral("Datos")).size(), 3);
    EXPECT_EQ(cat.Columns(QStringLiteral("Datos")).size(), 4);
}
