/*
 * Checks how a sheet gets its names and its tables. The NombresHoja tests compare the table names,
 * legacy file paths and CREATE statements for each server kind as plain text, without opening a
 * database. The CreaHoja test makes a real JET sheet from the model file and reads its columns
 * back from the catalogue. Names come from the codes and settings in Globales(), which each test
 * that uses it resets first, so that no earlier value slips in.
 */
#include "sheet/HojaDatos.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Catalogo.h"
#include "platform/ui/TestUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// One server kind and the table names expected for it. The database name and connection string are
// left out because their checks are the same for every case.
struct NombreCaso {
    QString tipo;
    QString datos, log, audit;
};

TEST(NombresHoja, TablesOfEachServerKind)
{
    // The first three kinds share bracketed names in the case of the codes; Informix wants them in
    // lower case between double quotes.
    const QList<NombreCaso> casos = {
        {tipobd::SqlServer, "[Datos_FRM1_M1_P1]", "[Log_FRM1_M1_P1]", "[Audit_FRM1_M1_P1]"},
        {tipobd::MsOleDbSql, "[Datos_FRM1_M1_P1]", "[Log_FRM1_M1_P1]", "[Audit_FRM1_M1_P1]"},
        {tipobd::Sybase, "[Datos_FRM1_M1_P1]", "[Log_FRM1_M1_P1]", "[Audit_FRM1_M1_P1]"},
        {tipobd::Informix, "\"datos_frm1_m1_p1\"", "\"log_frm1_m1_p1\"", "\"audit_frm1_m1_p1\""},
    };
    for (const NombreCaso& c : casos) {
        Globales().reset();
        Globales().TipoBD = c.tipo;
        Globales().CatalogoBD = QStringLiteral("PLANTA");
        // Two codes carry a trailing blank on purpose: it has to be trimmed, or it would end up
        // inside the table name.
        const NombresHoja n = NombresHojaDe(QStringLiteral("FRM1 "), QStringLiteral("M1"), QStringLiteral("P1 "));
        // The database name is the catalogue name with DATA added: PLANTA gives PLANTADATA.
        EXPECT_EQ(n.base, QStringLiteral("PLANTADATA")) << c.tipo.toStdString();
        EXPECT_EQ(n.datos, c.datos);
        EXPECT_EQ(n.log, c.log);
        EXPECT_EQ(n.audit, c.audit);
        EXPECT_TRUE(n.cadena.contains(QStringLiteral("PLANTADATA")));
    }
    Globales().reset();
}

TEST(NombresHoja, CodesThatCannotNameAFileAreRefused)
{
    // These are empty or blank, would change a folder path, or hold a character that could end a
    // quoted name or a statement in SQL.
    for (const char* bad : {"", "  ", "..", "A/B", "A\\B", "X]Y", "O'K", "a;b"})
        EXPECT_FALSE(CodigoValidoHoja(QString::fromUtf8(bad))) << bad;
    // A trailing blank, a blank inside and an accented letter are all accepted. fromUtf8 is needed
    // for the accent.
    for (const char* good : {"FRM1", "P-01 ", "Línea 2"})
        EXPECT_TRUE(CodigoValidoHoja(QString::fromUtf8(good))) << good;
}

TEST(NombresHoja, LegacyFilePair)
{
    Globales().reset();
    Globales().CarpetaHojas = QStringLiteral("/h/");
    // A product code is split after eight characters and the rest follows the d or b of the
    // extension: ABCDEFGHIJ gives ABCDEFGH.dIJ. A code of eight or fewer, such as AB, leaves the
    // extension as the single letter.
    NombresAntiguos a = HojaDatosAntigua(QStringLiteral("F "), QStringLiteral("M"), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(a.datos, QStringLiteral("/h/F/M/ABCDEFGH.dIJ"));
    EXPECT_EQ(a.bitacora, QStringLiteral("/h/F/M/ABCDEFGH.bIJ"));
    a = HojaDatosAntigua(QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("AB"));
    EXPECT_EQ(a.datos, QStringLiteral("/h/F/M/AB.d"));
    EXPECT_EQ(a.bitacora, QStringLiteral("/h/F/M/AB.b"));
    Globales().reset();
}

TEST(NombresHoja, ServerStatementTexts)
{
    // The whole text is compared, so even the double blank before OPERADOR counts. Column types
    // and the way N numbers itself differ by kind.
    EXPECT_EQ(SentenciaTablaDatos(tipobd::SqlServer, QStringLiteral("[Datos_F_M_P]")),
              QStringLiteral("CREATE TABLE [Datos_F_M_P]( N INT NOT NULL IDENTITY PRIMARY KEY CLUSTERED, FECHA DATETIME NOT NULL,"
                             " TURNO SMALLINT NOT NULL,  OPERADOR NVARCHAR(20) NOT NULL, BITACORA NTEXT NULL, FLAGS SMALLINT NULL )"));
    EXPECT_EQ(SentenciaTablaDatos(tipobd::Sybase, QStringLiteral("Datos_F_M_P")),
              QStringLiteral("CREATE TABLE Datos_F_M_P( N INT NOT NULL DEFAULT AUTOINCREMENT PRIMARY KEY CLUSTERED, FECHA DATETIME NOT NULL,"
                             " TURNO SMALLINT NOT NULL,  OPERADOR VARCHAR(20) NOT NULL, BITACORA TEXT NULL, FLAGS SMALLINT NULL )"));
    EXPECT_EQ(SentenciaTablaDatos(tipobd::Informix, QStringLiteral("datos_f_m_p")),
              QStringLiteral("CREATE TABLE datos_f_m_p( N INT NOT NULL IDENTITY PRIMARY KEY, FECHA DATETIME YEAR TO SECOND NOT NULL,"
                             " TURNO SMALLINT NOT NULL,  OPERADOR NVARCHAR(20) NOT NULL, BITACORA LVARCHAR, FLAGS SMALLINT )"));
    // N is a plain INT here, since an audit row keeps the number it had in the data table.
    EXPECT_TRUE(SentenciaTablaAudit(tipobd::SqlServer, QStringLiteral("[Audit_F_M_P]"))
                    .startsWith(QStringLiteral("CREATE TABLE [Audit_F_M_P]( N INT NOT NULL, FECHA")));
    EXPECT_EQ(SentenciaIndiceDatos(tipobd::SqlServer, QStringLiteral("[Datos_F_M_P]")),
              QStringLiteral("CREATE INDEX FECHA_N ON [Datos_F_M_P] ( FECHA, N )"));
    // An empty text means that this kind has no index statement to run.
    EXPECT_TRUE(SentenciaIndiceDatos(tipobd::Informix, QStringLiteral("datos_f_m_p")).isEmpty());
    EXPECT_EQ(SentenciaTablaLog(tipobd::Sybase, QStringLiteral("Log_F_M_P")),
              QStringLiteral("CREATE TABLE Log_F_M_P( FECHA DATETIME NOT NULL, USUARIO VARCHAR(20) NOT NULL, ACCION VARCHAR(250) NOT NULL,"
                             " RAZON VARCHAR(250) )"));
    EXPECT_EQ(SentenciaTablaLog(tipobd::Informix, QStringLiteral("log_f_m_p")),
              QStringLiteral("CREATE TABLE log_f_m_p( FECHA DATETIME YEAR TO SECOND NOT NULL, USUARIO NVARCHAR(20) NOT NULL,"
                             " ACCION NVARCHAR(250) NOT NULL, RAZON NVARCHAR(250) )"));
}

TEST(CreaHoja, JetSheetFromTheModelWithOneColumnPerCharacteristic)
{
    QTemporaryDir dir;
    Globales().reset();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = QStringLiteral("clave");
    g.RutaApp = dir.path() + u'/';
    g.CarpetaHojas = dir.path() + QStringLiteral("/Hojas/");
    // The model must be in RutaApp before a sheet is created from it. It is made without a
    // password, unlike the sheet that comes out.
    ASSERT_TRUE(CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB")).isEmpty());
    g.FormatoActual = QStringLiteral("FRM1 ");
    g.MaquinaActual = QStringLiteral("M1");
    g.ProductoActual = QStringLiteral("P1");
    // InitNombre turns the three current codes into BaseHoja, the table names and CadenaDatos, and
    // also creates the folder. The blank after FRM1 is gone from the path.
    ASSERT_TRUE(InitNombre());
    EXPECT_EQ(g.BaseHoja, QStringLiteral("FRM1/M1/P1.mdb"));
    EXPECT_EQ(g.TablaDatos, QStringLiteral("Datos"));
    EXPECT_TRUE(QDir(g.CarpetaHojas + QStringLiteral("FRM1/M1")).exists());
    const QString ruta = RutaHojaActual();
    EXPECT_EQ(g.CadenaDatos, ConnStr(ruta));

    ui::TestUi ui;
    // Each entry gives name, kind and size. A V column becomes a Double whatever its size, while a
    // T column keeps its size, here 30.
    ASSERT_TRUE(CreaHojaJet(ruta, {{QStringLiteral("DIAM"), QStringLiteral("V"), 9}, {QStringLiteral("COLOR"), QStringLiteral("T"), 30}}));
    db::Conexion c;
    c.Open(g.CadenaDatos);  // the sheet now carries the installation's password
    db::Catalogo cat(c);
    const QList<db::CatalogColumn> cols = cat.Columns(QStringLiteral("Datos"));
    QStringList nombres;
    for (const db::CatalogColumn& k : cols)
        nombres << k.name.toUpper();
    // The six fixed columns come first and the characteristics follow in the order given, so DIAM
    // is cols[6] and COLOR cols[7]. Audit has the same eight.
    EXPECT_EQ(nombres, (QStringList{"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS", "DIAM", "COLOR"}));
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_EQ(cols[6].type, db::adtype::Double);
    EXPECT_EQ(cols[7].definedSize, 30);
    EXPECT_EQ(cat.Columns(QStringLiteral("Audit")).size(), 8);
    EXPECT_EQ(cat.TableType(QStringLiteral("Log")), QStringLiteral("TABLE"));

    // An existing sheet is left as it is; a missing one asks first.
    EXPECT_TRUE(CreaHojaFaltanteJet({}));
    // InitNombre has to run again after a change of product, because the path comes from what it
    // stored.
    g.ProductoActual = QStringLiteral("P2");
    ASSERT_TRUE(InitNombre());
    ui.answer(ui::Answer::Cancel);
    EXPECT_FALSE(CreaHojaFaltanteJet({}));
    EXPECT_FALSE(QFile::exists(RutaHojaActual()));

    // This code would climb out of the sheets folder, so InitNombre refuses it and returns false.
    g.ProductoActual = QStringLiteral("../x");
    EXPECT_FALSE(InitNombre());
    Globales().reset();
}

} // namespace
