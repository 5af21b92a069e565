// The server providers' strings mapped to ODBC, and opened through the real
// driver manager (the SQLite ODBC driver standing in for a server's, and
// FreeTDS itself).

#include "DbTestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Proveedores.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace vt::db;

namespace {

using vt::dbtest::failureOf;

ProviderDrivers drivers()
{
    ProviderDrivers d;
    d.sybase = QStringLiteral("SQL Anywhere 17");
    d.informix = QStringLiteral("SQLite3");
    return d;
}

} // namespace

TEST(Proveedores, OleDbStringsBecomeOdbcStrings)
{
    struct Case {
        const char* oledb;
        const char* odbc;
    };
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=PLANTA01;User ID=vt;Password=s3c;Initial Catalog=Veltrano;",
         "DRIVER={FreeTDS};SERVER=PLANTA01;DATABASE=Veltrano;UID=vt;PWD=s3c;"},
        {"Provider=MSOLEDBSQL;Persist Security Info=False;Data Source=10.0.0.5,1433;Initial Catalog=Veltrano;User ID=vt;Password=s3c;",
         "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=Veltrano;UID=vt;PWD=s3c;"},
        {"Provider=ASAProv.90;ENG=PLANTA01;User ID=vt;Password=s3c;DBN=Veltrano;Links=TCPIP(Host=PLANTA01);",
         "DRIVER={SQL Anywhere 17};ENG=PLANTA01;DBN=Veltrano;UID=vt;PWD=s3c;LINKS=TCPIP(Host=PLANTA01);"},
        {"Provider=Ifxoledbc.2;Data Source=Veltrano@ol_planta;User ID=vt;Password=s3c;",
         "DRIVER={SQLite3};DATABASE=Veltrano;SERVER=ol_planta;UID=vt;PWD=s3c;DELIMIDENT=y;"},
        // A value that would end the attribute is braced, so it cannot add one.
        {"Provider=Ifxoledbc.2;Data Source=Veltrano@srv;User ID=vt;Password=\"a;DRIVER={x}\";",
         "DRIVER={SQLite3};DATABASE=Veltrano;SERVER=srv;UID=vt;PWD={a;DRIVER={x}}};DELIMIDENT=y;"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/Veltrano.MDB;Jet OLEDB:Database Password=x;",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/Veltrano.MDB;Jet OLEDB:Database Password=x;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OdbcConnectionString(QString::fromUtf8(c.oledb), drivers()).toStdString(), c.odbc);
}

TEST(Proveedores, IntegratedSecurityAndUnsetDriversAreRefused)
{
    const DbError sspi = failureOf([] {
        OdbcConnectionString("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=SRV;Integrated Security=SSPI;"
                             "Initial Catalog=Veltrano;",
                             drivers());
    });
    EXPECT_EQ(sspi.number, err::LoginFailed);
    EXPECT_TRUE(sspi.description.contains("integrated security")) << sspi.description.toStdString();

    const DbError unset = failureOf([] {
        OdbcConnectionString("Provider=ASAProv.90;ENG=S;User ID=u;Password=p;DBN=D;Links=TCPIP(Host=S);", ProviderDrivers());
    });
    EXPECT_EQ(unset.number, err::ProviderMissing);
    EXPECT_TRUE(unset.description.contains("ASAProv.90"));
}

TEST(Proveedores, DriverNamesFromTheInstallationSetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VTODBC.OMX");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# drivers of this plant\r\nASAProv.90 = SQL Anywhere 17\r\nifxoledbc.2=IBM INFORMIX ODBC DRIVER\r\n\r\n"
            "SQLOLEDB.1=FreeTDS 1.3\r\n");
    f.close();
    const ProviderDrivers d = ReadProviderDrivers(path);
    EXPECT_EQ(d.sybase, "SQL Anywhere 17");
    EXPECT_EQ(d.informix, "IBM INFORMIX ODBC DRIVER");
    EXPECT_EQ(d.sqlServer, "FreeTDS 1.3");
    const ProviderDrivers none = ReadProviderDrivers(dir.filePath("missing.OMX"));
    EXPECT_EQ(none.sqlServer, "FreeTDS");
    EXPECT_TRUE(none.sybase.isEmpty());
}

TEST(Proveedores, OpenedThroughTheDriverManager)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("Veltrano.db");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE usu (c TEXT); INSERT INTO usu VALUES ('ADMIN');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);

    Conexion c;
    OpenWithProviders(c, "Provider=Ifxoledbc.2;Data Source=" + db + "@ol_planta;User ID=vt;Password=s3c;", drivers());
    ASSERT_TRUE(c.isOpen());
    EXPECT_FALSE(c.isJet());
    EXPECT_EQ(c.OpenRecordset("SELECT c FROM usu").value(0).toString(), "ADMIN");
    c.Close();

    ProviderDrivers missing = drivers();
    missing.informix = QStringLiteral("Informix Not Installed");
    const DbError e = failureOf([&] { OpenWithProviders(c, "Provider=Ifxoledbc.2;Data Source=x@y;User ID=u;Password=p;", missing); });
    EXPECT_EQ(e.number, err::ProviderMissing);
    EXPECT_TRUE(e.description.contains("Informix Not Installed")) << e.description.toStdString();
    EXPECT_FALSE(c.isOpen());

    // FreeTDS is there: a server that does not answer is a failed log-on,
    // not a missing provider.
    const DbError tds = failureOf([&] {
        OpenWithProviders(c, "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=127.0.0.1,1;User ID=vt;"
                             "Password=p;Initial Catalog=Veltrano;",
                          ProviderDrivers());
    });
    EXPECT_NE(tds.number, 0);
    EXPECT_NE(tds.number, err::ProviderMissing) << tds.description.toStdString();
    EXPECT_FALSE(c.isOpen());
}
