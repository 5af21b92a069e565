#include "catalogs/CascadaCambioClave.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

const QString F = QStringLiteral("04/03/2025 05:06:07");

// An empty catalog file of the JET kind, open, for a sheet's or the
// catalog's tables.
struct BaseVacia {
    QTemporaryDir dir;
    db::Conexion con;
    BaseVacia()
    {
        Globales().TipoBD = tipobd::Jet;
        const QString ruta = dir.path() + QStringLiteral("/Veltrano.MDB");
        if (CreaCatalogoVacio(ruta).isEmpty())
            con.Open(CadenaModelo(ruta));
    }
    bool abierta() const { return con.isOpen(); }
};

TEST(CascadaCambioClave, TheLogOfTwoRunsReadsByteForByte)
{
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/RenameReport.txt");
    const ClaseCambio m = ClaseCambio::Maquina, c = ClaseCambio::Caracteristica;
    const QString entradas[] = {
        EntradaInicio(m, F, QStringLiteral("TORNO1"), QStringLiteral("TORNO2")),
        EntradaCatalogo(m, F, QStringLiteral("TORNO1"), QStringLiteral("TORNO2")),
        EntradaRouter(m, F, QStringLiteral("C:\\VT\\"), QStringLiteral("TORNO1"), QStringLiteral("TORNO2")),
        EntradaFin(m, F, QStringLiteral("TORNO1"), QStringLiteral("TORNO2")),
        EntradaInicio(c, F, QStringLiteral("DIAM"), QStringLiteral("DIÁM")),
        EntradaHoja(F, QStringLiteral("C:\\Hojas\\F1\\M1\\P1.mdb.Datos")),
        EntradaCatalogo(c, F, QStringLiteral("DIAM"), QStringLiteral("DIÁM")),
        EntradaRouter(c, F, QStringLiteral("C:\\VT\\QARConf.mdb"), QStringLiteral("DIAM"), QStringLiteral("DIÁM")),
        EntradaFin(c, F, QStringLiteral("DIAM"), QStringLiteral("DIÁM")),
    };
    for (const QString& e : entradas)
        ASSERT_TRUE(AgregaBitacora(log, e));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray esperado =
        "04/03/2025 05:06:07\r\nTORNO1 => TORNO2\r\nRename tables. Starting ...\r\n"
        "04/03/2025 05:06:07\r\nTORNO1 => TORNO2\r\nCXFUMAQU, CXPMAQUI, ESPMAQUI, MAQCLAVE, MXEMAQUI, PXMMAQUI Starting ...\r\n"
        "04/03/2025 05:06:07\r\nTORNO1 => TORNO2\r\nCOMCONFI.MAQUI, DDECONFI.MAQUI, HTMCONFI.MAQUI, SQLCONFI.MAQUI, "
        "XLSCONFI.MAQUI Starting ...\r\n"
        "04/03/2025 05:06:07\r\nTORNO1 => TORNO2\r\n... Done\r\n"
        "\r\n04/03/2025 05:06:07\r\nDIAM => DI\xC1M Rename fields. Starting ...\r\n"
        "04/03/2025 05:06:07 C:\\Hojas\\F1\\M1\\P1.mdb.Datos\r\n"
        "\r\n04/03/2025 05:06:07\r\nDIAM => DI\xC1M\r\nCARCLAVE, CXFCARAC, CXFUCARA, CXPCARAC, ESPCARAC Starting ...\r\n"
        "\r\n04/03/2025 05:06:07\r\nC:\\VT\\QARConf.mdb\r\nDIAM => DI\xC1M\r\nCOMCONFI.CARAC, DDECONFI.CARAC, "
        "HTMCONFI.CARAC, SQLCONFI.CARAC, XLSCONFI.CARAC Starting ...\r\n"
        "\r\n04/03/2025 05:06:07\r\nDIAM => DI\xC1M\r\n... Done\r\n";
    EXPECT_EQ(f.readAll(), esperado);
    // A log that cannot be written says so.
    EXPECT_FALSE(AgregaBitacora(dir.path() + QStringLiteral("/no/such/folder/RenameReport.txt"), entradas[0]));
}

TEST(CascadaCambioClave, StorageStatementsQuoteCodesOfAnyCharacters)
{
    Globales().TipoBD = tipobd::Jet;
    EXPECT_EQ(RenombraColumnaJet(QStringLiteral("Datos"), QStringLiteral("1A:#"), QStringLiteral("B$%&]")),
              QStringLiteral("ALTER TABLE [Datos] RENAME COLUMN [1A:#] TO [B$%&]]]"));
    const QString tabla = TablaServidor(QStringLiteral("Datos_"), QStringLiteral("F1"), QStringLiteral("M'1"),
                                        QStringLiteral("P1"));
    EXPECT_EQ(tabla, QStringLiteral("Datos_F1_M'1_P1"));
    EXPECT_EQ(SpRenameTabla(tabla, QStringLiteral("Datos_F1_M2_P1")),
              QStringLiteral("EXEC sp_rename N'[Datos_F1_M''1_P1]', N'Datos_F1_M2_P1'"));
    EXPECT_EQ(SpRenameColumna(QStringLiteral("Audit_F_M_P"), QStringLiteral("A]B"), QStringLiteral("C'D")),
              QStringLiteral("EXEC sp_rename N'[Audit_F_M_P].[A]]B]', N'C''D', N'COLUMN'"));
}

TEST(CascadaCambioClave, AJetColumnRenamedKeepsEveryValue)
{
    BaseVacia base;
    ASSERT_TRUE(base.abierta());
    db::Conexion& con = base.con;
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, [1A:#] DOUBLE, [OTRA] DOUBLE)"));
    con.Execute(QStringLiteral("INSERT INTO Datos ([1A:#], OTRA) VALUES (1.5, 2)"));
    con.Execute(QStringLiteral("INSERT INTO Datos ([1A:#], OTRA) VALUES (NULL, 3)"));
    con.BeginTrans();
    con.Execute(RenombraColumnaJet(QStringLiteral("Datos"), QStringLiteral("1A:#"), QStringLiteral("B$%&")));
    con.CommitTrans();
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT [B$%&], OTRA FROM Datos ORDER BY N"), con);
    EXPECT_EQ(rs.value(0).toDouble(), 1.5);
    rs.MoveNext();
    EXPECT_TRUE(rs.value(0).isNull());
    EXPECT_EQ(rs.value(1).toDouble(), 3);
}

TEST(CascadaCambioClave, ACatalogColumnMovesEveryRowButThoseThatWouldBeDuplicates)
{
    BaseVacia base;
    ASSERT_TRUE(base.abierta());
    db::Conexion& con = base.con;
    // A merge of DIAM into LONG: format F2 already has LONG.
    for (const char* f : {"F1", "F2", "F3"})
        con.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES (?, 'DIAM', 1)"),
                    {QLatin1String(f)});
    con.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F2', 'LONG', 2)"));
    con.BeginTrans();
    const QStringList log = CambioClaveVLTR(con, QStringLiteral("CXF"), QStringLiteral("CXFCARAC"), QStringLiteral("DIAM"),
                                            QStringLiteral("LONG"), F);
    con.CommitTrans();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(F + QStringLiteral("\r\nVTC. CambioClaveVLTR.\r\n")));
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("\r\nSelect * from [CXF] where [CXFCARAC]=?")));
    EXPECT_EQ(log[1], QStringLiteral("Action: Resume Next\r\n"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CXFFORMA, CXFCARAC FROM CXF ORDER BY CXFFORMA, CXFCARAC"), con);
    QStringList filas;
    for (; !rs.Eof(); rs.MoveNext())
        filas << rs.value(0).toString() + u'/' + rs.value(1).toString();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("F1/LONG"), QStringLiteral("F2/DIAM"), QStringLiteral("F2/LONG"),
                                  QStringLiteral("F3/LONG")}));
    // A column without the old code reads and writes nothing.
    EXPECT_TRUE(CambioClaveVLTR(con, QStringLiteral("CAR"), QStringLiteral("CARCLAVE"), QStringLiteral("NADA"),
                                QStringLiteral("X"), F)
                    .isEmpty());
}

TEST(CascadaCambioClave, TheSheetsACodeReachesFollowTheRelationsWithoutTheGenericCode)
{
    BaseVacia base;
    ASSERT_TRUE(base.abierta());
    db::Conexion& con = base.con;
    const char* filas[] = {"INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P2')",
                           "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P1')",
                           "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', '***')",
                           "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M2', 'P1')",
                           "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')",
                           "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P2', 'F1')",
                           "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', '***')",
                           "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', 'C''1', 1)"};
    for (const char* f : filas)
        con.Execute(QLatin1String(f));
    auto U = [](const char* f, const char* m, const char* p) {
        return UnidadCambio{QLatin1String(f), QLatin1String(m), QLatin1String(p)};
    };
    EXPECT_EQ(UnidadesCambio(con, ClaseCambio::Maquina, QStringLiteral("M1")),
              (QList<UnidadCambio>{U("F1", "M1", "P1"), U("F1", "M1", "P2")}));
    EXPECT_EQ(UnidadesCambio(con, ClaseCambio::Producto, QStringLiteral("P1")),
              (QList<UnidadCambio>{U("F1", "M1", "P1"), U("F1", "M2", "P1")}));
    EXPECT_EQ(UnidadesCambio(con, ClaseCambio::Formato, QStringLiteral("F1")),
              (QList<UnidadCambio>{U("F1", "M1", "P1"), U("F1", "M2", "P1"), U("F1", "M1", "P2")}));
    EXPECT_EQ(UnidadesCambio(con, ClaseCambio::Caracteristica, QStringLiteral("C'1")).size(), 3);
    // A machine without products reaches no sheet.
    EXPECT_TRUE(UnidadesCambio(con, ClaseCambio::Maquina, QStringLiteral("M9")).isEmpty());
}

TEST(CascadaCambioClave, TheJournalTakesBackEveryMoveAfterAFailureOrAStop)
{
    QTemporaryDir dir;
    const QString r = dir.path() + u'/';
    for (const char* d : {"F1/M1", "F1/M2", "F2/M1", "F2/M9"})
        ASSERT_TRUE(QDir().mkpath(r + QLatin1String(d)));
    QFile(r + QStringLiteral("F1/M1/P1.mdb")).open(QIODevice::WriteOnly);
    DiarioCambio diario(r + QStringLiteral("RenameJournal.txt"));
    QString error;
    // A machine M1 renamed M9: F1 moves, F2 already holds M9 and stops the run.
    ASSERT_TRUE(diario.Mueve(r + QStringLiteral("F1/M1"), r + QStringLiteral("F1/M9"), &error)) << error.toStdString();
    EXPECT_TRUE(diario.Pendiente());
    EXPECT_FALSE(diario.Mueve(r + QStringLiteral("F2/M1"), r + QStringLiteral("F2/M9"), &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("F2/M9 exists"))) << error.toStdString();
    const QStringList deshechas = diario.Deshace();
    EXPECT_EQ(deshechas, QStringList{QStringLiteral("Undo: Name ") + r + QStringLiteral("F1/M9 as ") + r
                                     + QStringLiteral("F1/M1")});
    EXPECT_TRUE(QFileInfo::exists(r + QStringLiteral("F1/M1/P1.mdb")));
    EXPECT_FALSE(QFileInfo::exists(r + QStringLiteral("F1/M9")));
    EXPECT_FALSE(diario.Pendiente());

    // Stopped between the journal and the move: the line is passed over.
    {
        QFile j(diario.ruta());
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write((r + QStringLiteral("F1/M2\t") + r + QStringLiteral("F1/M8\r\n")).toUtf8());
    }
    ASSERT_TRUE(diario.Mueve(r + QStringLiteral("F2/M1"), r + QStringLiteral("F2/M7"), &error));
    EXPECT_EQ(diario.Deshace().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(r + QStringLiteral("F1/M2")) && QFileInfo::exists(r + QStringLiteral("F2/M1")));
    // A run that went through leaves no journal.
    ASSERT_TRUE(diario.Mueve(r + QStringLiteral("F1/M2"), r + QStringLiteral("F1/M3"), &error));
    diario.Termina();
    EXPECT_FALSE(diario.Pendiente());
    EXPECT_TRUE(QFileInfo::exists(r + QStringLiteral("F1/M3")));
}

} // namespace
