#include "platform/db/Proveedores.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Files.h"

#include <QFileInfo>

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("Microsoft OLE DB Service Components");

enum class Provider { None, SqlServer, Sybase, Informix };

Provider providerOf(const ConnectionString& cs)
{
    const QString p = cs.value(QStringLiteral("Provider"));
    auto is = [&](const char* name) { return p.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("SQLOLEDB.1") || is("SQLOLEDB") || is("MSOLEDBSQL") || is("MSOLEDBSQL19"))
        return Provider::SqlServer;
    if (is("ASAProv.90") || is("ASAProv"))
        return Provider::Sybase;
    if (is("Ifxoledbc.2") || is("Ifxoledbc"))
        return Provider::Informix;
    return Provider::None;
}

QString blankTrimmed(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

// An ODBC attribute value: braced when it holds a character that would end
// or open a value, so that a password or a name from a file cannot add
// attributes of its own.
QString odbcValue(const QString& v)
{
    if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}')
        && blankTrimmed(v) == v)
        return v;
    QString out = v;
    out.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + out + u'}';
}

QString attr(const char* key, const QString& value)
{
    return QLatin1String(key) + u'=' + odbcValue(value) + u';';
}

QString driverAttr(const QString& driver)
{
    return QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
}

[[noreturn]] void noDriver(const QString& provider)
{
    raise(err::ProviderMissing, kSource,
          QStringLiteral("Provider cannot be found. It may not be properly installed. No ODBC driver is set for "
                         "the provider %1 in the installation's driver settings.")
              .arg(provider));
}

} // namespace

ProviderDrivers ReadProviderDrivers(const QString& path)
{
    ProviderDrivers d;
    QStringList lines;
    if (path.isEmpty() || !QFileInfo::exists(vt::files::resolve(path)) || !vt::files::readLines1252(path, &lines).ok)
        return d;
    for (const QString& raw : std::as_const(lines)) {
        const QString line = blankTrimmed(raw);
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq <= 0)
            continue;
        const QString key = blankTrimmed(line.left(eq));
        const QString value = blankTrimmed(line.mid(eq + 1));
        auto is = [&](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("SQLOLEDB.1") || is("MSOLEDBSQL"))
            d.sqlServer = value;
        else if (is("ASAProv.90"))
            d.sybase = value;
        else if (is("Ifxoledbc.2"))
            d.informix = value;
    }
    return d;
}

bool isServerProviderString(const QString& connectionString)
{
    return providerOf(ConnectionString(connectionString)) != Provider::None;
}

QString OdbcConnectionString(const QString& connectionString, const ProviderDrivers& drivers)
{
    const ConnectionString cs(connectionString);
    const QString provider = cs.value(QStringLiteral("Provider"));
    switch (providerOf(cs)) {
    case Provider::None:
        return connectionString;
    case Provider::SqlServer: {
        const QString integrated = cs.value(QStringLiteral("Integrated Security"));
        if (!integrated.isEmpty() || cs.value(QStringLiteral("Trusted_Connection")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            raise(err::LoginFailed, kSource,
                  QStringLiteral("Windows integrated security cannot be used on this system: give a database "
                                 "user (User ID) with its password."));
        if (drivers.sqlServer.isEmpty())
            noDriver(provider);
        // "host,port" is SQL Server's way to name a port; FreeTDS wants it apart.
        QString server = cs.value(QStringLiteral("Data Source"));
        QString port;
        const qsizetype comma = server.lastIndexOf(u',');
        if (comma > 0) {
            port = blankTrimmed(server.mid(comma + 1));
            server = blankTrimmed(server.left(comma));
        }
        QString out = driverAttr(drivers.sqlServer) + attr("SERVER", server);
        if (!port.isEmpty())
            out += attr("PORT", port);
        out += attr("DATABASE", cs.value(QStringLiteral("Initial Catalog")))
            + attr("UID", cs.value(QStringLiteral("User ID"))) + attr("PWD", cs.value(QStringLiteral("Password")));
        return out;
    }
    case Provider::Sybase: {
        if (drivers.sybase.isEmpty())
            noDriver(provider);
        return driverAttr(drivers.sybase) + attr("ENG", cs.value(QStringLiteral("ENG")))
            + attr("DBN", cs.value(QStringLiteral("DBN"))) + attr("UID", cs.value(QStringLiteral("User ID")))
            + attr("PWD", cs.value(QStringLiteral("Password"))) + attr("LINKS", cs.value(QStringLiteral("Links")));
    }
    case Provider::Informix: {
        if (drivers.informix.isEmpty())
            noDriver(provider);
        // "database@server"; a database name never holds "@".
        const QString source = cs.value(QStringLiteral("Data Source"));
        const qsizetype at = source.lastIndexOf(u'@');
        const QString database = at < 0 ? source : source.left(at);
        const QString server = at < 0 ? QString() : source.mid(at + 1);
        // Names go to Informix in double quotes, which it reads as names
        // only with delimited identifiers on.
        return driverAttr(drivers.informix) + attr("DATABASE", database) + attr("SERVER", server)
            + attr("UID", cs.value(QStringLiteral("User ID"))) + attr("PWD", cs.value(QStringLiteral("Password")))
            + QStringLiteral("DELIMIDENT=y;");
    }
    }
    return connectionString;
}

void OpenWithProviders(Conexion& con, const QString& connectionString, const ProviderDrivers& drivers)
{
    const QString odbc = OdbcConnectionString(connectionString, drivers);
    try {
        con.Open(odbc);
    } catch (const DbException& e) {
        if (e.number() != err::ProviderMissing || odbc == connectionString)
            throw;
        const QString driver = ConnectionString(odbc).value(QStringLiteral("DRIVER"));
        DbError named = e.error();
        named.description += QStringLiteral(" The ODBC driver %1 is not installed.").arg(driver);
        raise(named);
    }
}

} // namespace vt::db
