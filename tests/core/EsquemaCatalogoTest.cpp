#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

db::Conexion openModel(const QString& path, const QString& password = {})
{
    db::Conexion con;
    con.Open(CadenaModelo(path, password));
    return con;
}

bool tableExists(db::Conexion& con, const QString& name)
{
    try {
        con.OpenRecordset("Select Top 1 * from " + name);
        return true;
    } catch (const db::DbException&) {
        return false;
    }
}

} // namespace

TEST(EsquemaCatalogo, NewCatalogHasEveryTableColumnAndWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VeltranoVacia.MDB");
    ASSERT_EQ(CreaCatalogoVacio(path), QString());
    db::Conexion con = openModel(path);
    for (const TablaBD& t : TablasCatalogo()) {
        db::Recordset rs = con.OpenRecordset("Select Top 1 * from " + t.nombre);
        ASSERT_EQ(rs.FieldCount(), t.columnas.size()) << t.nombre.toStdString();
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const ColumnaBD& c = t.columnas[i];
            EXPECT_EQ(rs.field(i).Name().toUpper(), c.nombre.toUpper());
            if (c.tipo == TipoColumna::Texto)
                EXPECT_EQ(rs.field(i).DefinedSize(), c.ancho) << c.nombre.toStdString();
            else
                EXPECT_TRUE(db::isNumericType(rs.field(i).Type()) || rs.field(i).Type() == db::adtype::Date)
                    << c.nombre.toStdString();
        }
    }
    // The widths the rest of the system relies on.
    EXPECT_EQ(con.OpenRecordset("Select Top 1 * from PRO").field("PROCLAVE").DefinedSize(), 16);
    EXPECT_EQ(con.OpenRecordset("Select Top 1 * from USU").field("USUCONTR").DefinedSize(), 240);
    EXPECT_EQ(con.OpenRecordset("Select Top 1 * from CXP").field("CXPFORMU").DefinedSize(), 120);
    // SEC is left to the security panel's first save.
    EXPECT_FALSE(tableExists(con, "SEC"));
}

TEST(EsquemaCatalogo, PrimaryKeysRefuseADuplicateAndANewCxpRowGetsItsDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.mdb");
    ASSERT_EQ(CreaCatalogoVacio(path), QString());
    db::Conexion con = openModel(path);
    con.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ADMIN', 'E1')");
    con.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ADMIN', 'E2')");
    try {
        con.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ADMIN', 'E1')");
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.number(), db::err::DuplicateKey);
    }

    db::Recordset rs = con.OpenRecordset("Select * from CXP", db::CursorType::Keyset, db::LockType::Optimistic);
    rs.AddNew();
    rs.setValue("CXPMAQUI", "***");
    rs.setValue("CXPPRODU", "P1");
    rs.setValue("CXPCARAC", "DIAM");
    for (const auto& [col, value] : ValoresNuevoCXP())
        rs.setValue(col, value);
    rs.Update();
    rs = con.OpenRecordset("Select * from CXP where CXPCARAC='DIAM'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value("CXPANALI").toString(), "V");
    EXPECT_EQ(rs.value("CXPLINFC").toDouble(), -999999.0);
    EXPECT_EQ(rs.value("CXPLINEC").toDouble(), -4.0);
    EXPECT_EQ(rs.value("CXPREQUE").toString(), "N");
    EXPECT_EQ(rs.value("CXPCRITI").toInt(), 3);
    // Every column but the key gets a value, and only columns of CXP.
    const TablaBD* cxp = BuscaTabla("cxp");
    ASSERT_NE(cxp, nullptr);
    EXPECT_EQ(ValoresNuevoCXP().size() + 3, cxp->columnas.size());
}

TEST(EsquemaCatalogo, ServerKindsGetTheirOwnCreateText)
{
    const TablaBD& exu = *BuscaTabla("EXU");
    EXPECT_EQ(CreaTablaSQL(tipobd::SqlServer, exu).join('\n'),
              "CREATE TABLE EXU (EXUUSUAR NVARCHAR(8) NOT NULL, EXUESTAC NVARCHAR(8) NOT NULL, ExUCoorX FLOAT, ExUCoorY FLOAT, "
              "ExUDispo SMALLINT, CONSTRAINT PK_EXU_USUAR_ESTAC PRIMARY KEY CLUSTERED (EXUUSUAR, EXUESTAC))");
    EXPECT_EQ(CreaTablaSQL(tipobd::MsOleDbSql, exu), CreaTablaSQL(tipobd::SqlServer, exu));
    EXPECT_EQ(CreaTablaSQL(tipobd::Sybase, exu).join('\n'),
              "CREATE TABLE EXU (EXUUSUAR VARCHAR(8) NOT NULL, EXUESTAC VARCHAR(8) NOT NULL, ExUCoorX DOUBLE, ExUCoorY DOUBLE, "
              "ExUDispo SMALLINT, CONSTRAINT PK_EXU_USUAR_ESTAC PRIMARY KEY (EXUUSUAR, EXUESTAC))");
    EXPECT_EQ(CreaTablaSQL(tipobd::Informix, exu).join('\n'),
              "CREATE TABLE EXU (EXUUSUAR NVARCHAR(8) NOT NULL, EXUESTAC NVARCHAR(8) NOT NULL, ExUCoorX FLOAT, ExUCoorY FLOAT, "
              "ExUDispo SMALLINT, PRIMARY KEY (EXUUSUAR, EXUESTAC) CONSTRAINT PK_EXU_USUAR_ESTAC)");
    EXPECT_TRUE(CreaTablaSQL("[ORACLE]", exu).isEmpty());

    const TablaBD& datos = *BuscaTabla("Datos");
    const QStringList ms = CreaTablaSQL(tipobd::SqlServer, datos);
    ASSERT_EQ(ms.size(), 3);
    EXPECT_TRUE(ms[0].startsWith("CREATE TABLE Datos (N INT IDENTITY NOT NULL, FECHA DATETIME NOT NULL, TURNO SMALLINT NOT NULL, "
                                 "OPERADOR NVARCHAR(20) NOT NULL, BITACORA NTEXT, FLAGS SMALLINT)"));
    EXPECT_EQ(ms[2], "CREATE INDEX FECHA_N ON Datos (FECHA, N)");
    const QStringList ifx = CreaTablaSQL(tipobd::Informix, datos);
    EXPECT_TRUE(ifx[0].contains("N SERIAL NOT NULL, FECHA DATETIME YEAR TO SECOND NOT NULL"));
    EXPECT_TRUE(ifx[0].contains("BITACORA LVARCHAR"));
    EXPECT_EQ(ifx.size(), 2); // no FECHA_N index on that engine
    EXPECT_TRUE(CreaTablaSQL(tipobd::Sybase, datos)[0].contains("N INT DEFAULT AUTOINCREMENT NOT NULL"));
}

TEST(EsquemaCatalogo, FailedCreationLeavesNoTableBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.mdb");
    db::Conexion::CreateJetDatabase(path);
    db::Conexion con = openModel(path);
    con.Execute("CREATE TABLE CXP (X TEXT(5))");
    EXPECT_THROW(CreaTablas(con, tipobd::Jet, TablasCatalogo()), db::DbException);
    EXPECT_FALSE(tableExists(con, "USU"));
    EXPECT_FALSE(tableExists(con, "CXF"));
}

TEST(ModelosMDB, SheetModelWorkAndEmptyDatabases)
{
    QTemporaryDir dir;
    const QString basica = dir.filePath("MDBBASICA.MDB");
    ASSERT_EQ(CreaMDBBasica(basica, "s3cr3t"), QString());
    {
        EXPECT_THROW(openModel(basica), db::DbException); // carries the password
        db::Conexion con = openModel(basica, "s3cr3t");
        con.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (#2024-03-01 08:00:00#, 1, 'OPER')");
        con.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (#2024-03-01 09:00:00#, 1, 'OPER')");
        db::Recordset rs = con.OpenRecordset("Select * from Datos order by N");
        EXPECT_TRUE(rs.field("N").isAutoIncrement());
        EXPECT_EQ(rs.value("N").toInt(), 1);
        rs.MoveNext();
        EXPECT_EQ(rs.value("N").toInt(), 2);
        EXPECT_EQ(rs.field("OPERADOR").DefinedSize(), 20);
        db::Recordset audit = con.OpenRecordset("Select * from Audit");
        EXPECT_FALSE(audit.field("N").isAutoIncrement());
        EXPECT_EQ(audit.FieldCount(), 6);
        EXPECT_EQ(con.OpenRecordset("Select * from Log").FieldCount(), 4);
        EXPECT_TRUE(tableExists(con, "Log"));
    }
    const QString work = dir.filePath("VLTRWORK.MDB");
    ASSERT_EQ(CreaVltrWork(work), QString());
    {
        db::Conexion con = openModel(work);
        for (const char* t : {"INFORME", "CERTIFI", "MR5", "C", "FORMULA"})
            EXPECT_TRUE(tableExists(con, t)) << t;
        EXPECT_EQ(con.OpenRecordset("Select Top 1 * from INFORME").field("TITULO").DefinedSize(), 50);
        EXPECT_EQ(con.OpenRecordset("Select * from MR5").FieldCount(), 24);
        EXPECT_EQ(con.OpenRecordset("Select * from C").FieldCount(), 11);
    }
    const QString vacia = dir.filePath("MDBVACIA.MDB");
    ASSERT_EQ(CreaMDBVacia(vacia), QString());
    // A second writing replaces the file.
    ASSERT_EQ(CreaMDBVacia(vacia), QString());
    db::Conexion con = openModel(vacia);
    EXPECT_FALSE(tableExists(con, "Datos"));
}
