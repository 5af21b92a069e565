#include "sheet/HojaDatos.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"
#include "core/Globales.h"
#include "core/kinds/HojasAntiguas.h"
#include "platform/db/DbFiles.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt {

namespace {


// The six reserved columns; `audit` makes N a plain copy of the number.
QString columnasReservadas(const QString& t, bool audit)
{
    const bool informix = t == tipobd::Informix;
    const bool sybase = t == tipobd::Sybase;
    QString s;
    if (audit)
        s = QStringLiteral(" N INT NOT NULL,");
    else if (sybase)
        s = QStringLiteral(" N INT NOT NULL DEFAULT AUTOINCREMENT PRIMARY KEY CLUSTERED,");
    else if (informix)
        s = QStringLiteral(" N INT NOT NULL IDENTITY PRIMARY KEY,");
    else
        s = QStringLiteral(" N INT NOT NULL IDENTITY PRIMARY KEY CLUSTERED,");
    s += informix ? QStringLiteral(" FECHA DATETIME YEAR TO SECOND NOT NULL,") : QStringLiteral(" FECHA DATETIME NOT NULL,");
    s += QStringLiteral(" TURNO SMALLINT NOT NULL, ");
    s += sybase ? QStringLiteral(" OPERADOR VARCHAR(20) NOT NULL,") : QStringLiteral(" OPERADOR NVARCHAR(20) NOT NULL,");
    s += informix ? QStringLiteral(" BITACORA LVARCHAR,") : sybase ? QStringLiteral(" BITACORA TEXT NULL,")
                                                                 : QStringLiteral(" BITACORA NTEXT NULL,");
    s += informix ? QStringLiteral(" FLAGS SMALLINT )") : QStringLiteral(" FLAGS SMALLINT NULL )");
    return s;
}

// The model file of the program folder, found without regard to case.
QString modelo(const QString& nombre)
{
    const QString& app = Globales().RutaApp;
    for (const QString& f : QDir(app).entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return files::joinPath(app, f);
    return files::joinPath(app, nombre);
}

} // namespace

bool InitNombre()
{
    EstadoGlobal& g = Globales();
    if (!CodigoValidoHoja(g.FormatoActual) || !CodigoValidoHoja(g.MaquinaActual) || !CodigoValidoHoja(g.ProductoActual))
        return false;
    const NombresHoja n = NombresHojaDe(g.FormatoActual, g.MaquinaActual, g.ProductoActual);
    g.BaseHoja = n.base;
    g.TablaDatos = n.datos;
    g.TablaLog = n.log;
    g.TablaAudit = n.audit;
    g.CadenaDatos = n.cadena;
    if (g.TipoBD == tipobd::Jet) {
        const QString carpeta = files::joinPath(files::joinPath(g.CarpetaHojas, vb::Trim(g.FormatoActual)), vb::Trim(g.MaquinaActual));
        if (!QDir().mkpath(carpeta))
            return false;
    }
    return true;
}

QString RutaHojaActual()
{
    const EstadoGlobal& g = Globales();
    return files::joinPath(g.CarpetaHojas, g.BaseHoja);
}

NombresAntiguos HojaDatosAntigua(const QString& formato, const QString& maquina, const QString& producto)
{
    const QString carpeta = files::joinPath(Globales().CarpetaHojas, vb::Trim(formato) + u'/' + vb::Trim(maquina) + u'/');
    const QString cabeza = vb::Trim(vb::Left(producto, 8));
    const QString resto = vb::Trim(vb::Mid(producto, 9));
    return NombresAntiguos{carpeta + cabeza + QStringLiteral(".d") + resto, carpeta + cabeza + QStringLiteral(".b") + resto};
}

QString SentenciaTablaDatos(const QString& tipo, const QString& tabla)
{
    return QStringLiteral("CREATE TABLE ") + tabla + u'(' + columnasReservadas(tipo, false);
}

QString SentenciaIndiceDatos(const QString& tipo, const QString& tabla)
{
    if (tipo == tipobd::Informix)
        return QString();
    return QStringLiteral("CREATE INDEX FECHA_N ON ") + tabla + QStringLiteral(" ( FECHA, N )");
}

QString SentenciaTablaLog(const QString& tipo, const QString& tabla)
{
    const bool informix = tipo == tipobd::Informix;
    const QString texto = tipo == tipobd::Sybase ? QStringLiteral("VARCHAR") : QStringLiteral("NVARCHAR");
    return QStringLiteral("CREATE TABLE ") + tabla + u'('
        + (informix ? QStringLiteral(" FECHA DATETIME YEAR TO SECOND NOT NULL,") : QStringLiteral(" FECHA DATETIME NOT NULL,"))
        + QStringLiteral(" USUARIO ") + texto + QStringLiteral("(20) NOT NULL,") + QStringLiteral(" ACCION ") + texto
        + QStringLiteral("(250) NOT NULL,") + QStringLiteral(" RAZON ") + texto + QStringLiteral("(250) )");
}

QString SentenciaTablaAudit(const QString& tipo, const QString& tabla)
{
    return QStringLiteral("CREATE TABLE ") + tabla + u'(' + columnasReservadas(tipo, true);
}

void CreaTablasBasicasSQLServer(db::Conexion& con)
{
    const EstadoGlobal& g = Globales();
    con.Execute(SentenciaTablaDatos(g.TipoBD, g.TablaDatos));
    con.Execute(SentenciaIndiceDatos(g.TipoBD, g.TablaDatos));
    if (TablaExisteSQL(con, g.TablaLog) == QLatin1String("NO"))
        con.Execute(SentenciaTablaLog(g.TipoBD, g.TablaLog));
    if (TablaExisteSQL(con, g.TablaAudit) == QLatin1String("NO"))
        con.Execute(SentenciaTablaAudit(g.TipoBD, g.TablaAudit));
}

void CreaTablasBasicasSybase(db::Conexion& con)
{
    const EstadoGlobal& g = Globales();
    con.Execute(SentenciaTablaDatos(tipobd::Sybase, g.TablaDatos));
    con.Execute(SentenciaIndiceDatos(tipobd::Sybase, g.TablaDatos));
    con.Execute(SentenciaTablaLog(tipobd::Sybase, g.TablaLog));
    con.Execute(SentenciaTablaAudit(tipobd::Sybase, g.TablaAudit));
}

void CreaTablasBasicasInformix(db::Conexion& con)
{
    const EstadoGlobal& g = Globales();
    con.Execute(SentenciaTablaDatos(tipobd::Informix, g.TablaDatos));
    con.Execute(SentenciaTablaLog(tipobd::Informix, g.TablaLog));
    con.Execute(SentenciaTablaAudit(tipobd::Informix, g.TablaAudit));
}

bool CreaHojaJet(const QString& ruta, const QList<ColumnaHoja>& columnas)
{
    if (!QDir().mkpath(QFileInfo(ruta).absolutePath()))
        return false;
    try {
        db::CopyDatabaseFile(modelo(QStringLiteral("MDBBASICA.MDB")), ruta);
    } catch (const db::DbException&) {
        return false;
    }
    QFile(ruta).setPermissions(QFile(ruta).permissions() | QFileDevice::WriteOwner);
    return VerifyStructOK(ruta, false, true, columnas);
}

bool CreaHojaFaltanteJet(const QList<ColumnaHoja>& columnas)
{
    const EstadoGlobal& g = Globales();
    const QString ruta = RutaHojaActual();
    if (QFileInfo::exists(ruta))
        return true;
    const NombresAntiguos a = HojaDatosAntigua(g.FormatoActual, g.MaquinaActual, g.ProductoActual);
    return VersionActualOK(ruta, a.datos, a.bitacora, columnas);
}

bool CreaHojaServidor(const QList<ColumnaHoja>& columnas)
{
    const EstadoGlobal& g = Globales();
    const bool mssql = g.TipoBD == tipobd::SqlServer || g.TipoBD == tipobd::MsOleDbSql;
    const auto pregunta = [](const QString& que) {
        return ui::MsgBox(que + QStringLiteral("\n\n") + LangText(40, 0), ui::Buttons::OkCancel, ui::Icon::Question)
            == ui::Answer::Ok;
    };
    const auto crea = [&](db::Conexion& con) {
        if (mssql)
            CreaTablasBasicasSQLServer(con);
        else if (g.TipoBD == tipobd::Sybase)
            CreaTablasBasicasSybase(con);
        else
            CreaTablasBasicasInformix(con);
    };
    const QString paso = mssql ? QStringLiteral("CreaTablasBasicasSQLServer")
                         : g.TipoBD == tipobd::Sybase ? QStringLiteral("CreaTablasBasicasSybase")
                                                      : QStringLiteral("CreaTablasBasicasInformix");
    db::Conexion con;
    bool creada = false;
    try {
        if (mssql) {
            db::Conexion master;
            if (!OpenDBOK(ConnStr(QStringLiteral("Master")), master, true))
                return false;
            db::Recordset rs = master.OpenRecordset(QStringLiteral("Select name from sysdatabases where name=?"),
                                                    db::CursorType::Static, db::LockType::ReadOnly, {g.BaseHoja});
            const bool existe = !rs.Eof();
            rs.Close();
            if (!existe) {
                if (!pregunta(g.ServidorBD + u'/' + g.BaseHoja)) {
                    master.Close();
                    return false;
                }
                // The name comes from the installation's settings: quoted, so
                // it stays one name.
                master.Execute(QStringLiteral("CREATE DATABASE ") + NombreSQL(g.TipoBD, g.BaseHoja));
                master.Close();
                if (!OpenDBOK(g.CadenaDatos, con, true))
                    return false;
                crea(con);
                creada = true;
            } else {
                master.Close();
            }
        }
        if (!creada) {
            if (!OpenDBOK(g.CadenaDatos, con, true))
                return false;
            const QString existe = TablaExisteSQL(con, g.TablaDatos);
            if (existe == QLatin1String("NO")) {
                if (!pregunta(g.ServidorBD + u'/' + g.BaseHoja + u'/' + g.TablaDatos)) {
                    con.Close();
                    return false;
                }
                crea(con);
                creada = true;
            } else if (existe != QLatin1String("YESTABLE")) {
                // A union sheet's view: nothing to create or check.
                con.Close();
                return true;
            }
        }
        con.Close();
    } catch (const db::DbException& e) {
        con.Close();
        ReportError(paso + u'.', ToErrorInfo(e));
        return false;
    }
    if (!VerifyStructOK(g.ServidorBD + u'/' + g.BaseHoja + u'/' + g.TablaDatos, !creada, true, columnas))
        return false;
    if (g.TipoBD == tipobd::Informix) {
        // A date literal the server refuses fails here, before any grid
        // is bound to the sheet.
        try {
            if (!OpenDBOK(g.CadenaDatos, con, true))
                return false;
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select Fecha from ") + g.TablaDatos
                                                 + QStringLiteral(" where Fecha >=")
                                                 + FechaSQL(tipobd::Informix, vb::DateSerial(2000, 12, 13), 0.0));
            rs.Close();
            con.Close();
        } catch (const db::DbException& e) {
            con.Close();
            ReportError(QStringLiteral("InitNombre."), ToErrorInfo(e));
            return false;
        }
    }
    return true;
}

} // namespace vt
