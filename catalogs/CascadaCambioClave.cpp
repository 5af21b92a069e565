#include "catalogs/CascadaCambioClave.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/Errores.h"
#include "platform/LayerError.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/vb/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vt {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Puntos = QStringLiteral("...");

QStringList Lista(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromLatin1(s);
    return out;
}

// The columns' names without their tables, joined for the log.
QString Nombres(const QStringList& columnas)
{
    QStringList out;
    for (const QString& c : columnas)
        out << c.mid(c.indexOf(u'.') + 1);
    return out.join(QStringLiteral(", "));
}

QString Codigos(const QString& viejo, const QString& nuevo)
{
    return viejo + QStringLiteral(" => ") + nuevo;
}

// A text inside a T-SQL Unicode literal.
QString Literal(const QString& texto)
{
    return u'N' + TextoSQL(texto);
}

QString Corchetes(const QString& nombre)
{
    return NombreSQL(tipobd::SqlServer, nombre);
}

} // namespace

const DatosClaseCambio& DatosClase(ClaseCambio c)
{
    static const DatosClaseCambio clases[] = {
        {ClaseCambio::Maquina, "PopMaqRename", 12, "PXM", "MAQ", "MAQCLAVE", 13,
         Lista({"CXF.CXFUMAQU", "CXP.CXPMAQUI", "ESP.ESPMAQUI", "MAQ.MAQCLAVE", "MXE.MXEMAQUI", "PXM.PXMMAQUI"}), "MAQUI"},
        {ClaseCambio::Producto, "PopProRename", 8, "PXM", "PRO", "PROCLAVE", 9,
         Lista({"CXF.CXFUPROD", "CXP.CXPPRODU", "ESP.ESPPRODU", "FXP.FXPPRODU", "MAQ.MAQPRODU", "PRO.PROCLAVE",
                "PXM.PXMPRODU"}),
         "PRODU"},
        {ClaseCambio::Formato, "PopFrmRename", 15, "FXP", "FRM", "FRMCLAVE", 16,
         Lista({"CXF.CXFFORMA", "CXF.CXFUFORM", "FRM.FRMCLAVE", "FXP.FXPFORMA", "MAQ.MAQFORMA"}), "FORMA"},
        {ClaseCambio::Caracteristica, "PopCarRename", 15, "CXF", "CAR", "CARCLAVE", 16,
         Lista({"CAR.CARCLAVE", "CXF.CXFCARAC", "CXF.CXFUCARA", "CXP.CXPCARAC", "ESP.ESPCARAC"}), "CARAC"},
    };
    return clases[int(c)];
}

QStringList TablasRouter()
{
    return Lista({"COMCONFI", "DDECONFI", "HTMCONFI", "SQLCONFI", "XLSCONFI"});
}

namespace {

// The trimmed codes of one relation query, "***" left out.
QStringList Relacionados(db::Conexion& con, const char* tabla, const char* hijo, const char* padre, const QString& codigo)
{
    const QString sql = QStringLiteral("Select %1 from %2 where %3=? and %1 <> '***' order by %1")
                            .arg(QLatin1String(hijo), QLatin1String(tabla), QLatin1String(padre));
    db::Recordset rs;
    rs.Open(sql, con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {codigo});
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        out << db::trimBlanks(rs.value(0).toString());
    return out;
}

} // namespace

QList<UnidadCambio> UnidadesCambio(db::Conexion& con, ClaseCambio c, const QString& viejo)
{
    QList<UnidadCambio> out;
    switch (c) {
    case ClaseCambio::Maquina:
        for (const QString& p : Relacionados(con, "PXM", "PXMPRODU", "PXMMAQUI", viejo))
            for (const QString& f : Relacionados(con, "FXP", "FXPFORMA", "FXPPRODU", p))
                out << UnidadCambio{f, viejo, p};
        break;
    case ClaseCambio::Producto: {
        const QStringList maquinas = Relacionados(con, "PXM", "PXMMAQUI", "PXMPRODU", viejo);
        for (const QString& f : Relacionados(con, "FXP", "FXPFORMA", "FXPPRODU", viejo))
            for (const QString& m : maquinas)
                out << UnidadCambio{f, m, viejo};
        break;
    }
    case ClaseCambio::Formato:
        for (const QString& p : Relacionados(con, "FXP", "FXPPRODU", "FXPFORMA", viejo))
            for (const QString& m : Relacionados(con, "PXM", "PXMMAQUI", "PXMPRODU", p))
                out << UnidadCambio{viejo, m, p};
        break;
    case ClaseCambio::Caracteristica:
        for (const QString& f : Relacionados(con, "CXF", "CXFFORMA", "CXFCARAC", viejo))
            for (const QString& p : Relacionados(con, "FXP", "FXPPRODU", "FXPFORMA", f))
                for (const QString& m : Relacionados(con, "PXM", "PXMMAQUI", "PXMPRODU", p))
                    out << UnidadCambio{f, m, p};
        break;
    }
    return out;
}

QString RenombraColumnaJet(const QString& tabla, const QString& viejo, const QString& nuevo)
{
    const QString tipo = Globales().TipoBD;
    return QStringLiteral("ALTER TABLE ") + NombreSQL(tipo, tabla) + QStringLiteral(" RENAME COLUMN ")
           + NombreSQL(tipo, viejo) + QStringLiteral(" TO ") + NombreSQL(tipo, nuevo);
}

QString SpRenameTabla(const QString& viejo, const QString& nuevo)
{
    return QStringLiteral("EXEC sp_rename ") + Literal(Corchetes(viejo)) + QStringLiteral(", ") + Literal(nuevo);
}

QString SpRenameColumna(const QString& tabla, const QString& viejo, const QString& nuevo)
{
    return QStringLiteral("EXEC sp_rename ") + Literal(Corchetes(tabla) + u'.' + Corchetes(viejo)) + QStringLiteral(", ")
           + Literal(nuevo) + QStringLiteral(", N'COLUMN'");
}

QString TablaServidor(const QString& prefijo, const QString& f, const QString& m, const QString& p)
{
    return prefijo + f + u'_' + m + u'_' + p;
}

QString EntradaInicio(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo)
{
    if (c == ClaseCambio::Caracteristica)
        return CrLf + fecha + CrLf + Codigos(viejo, nuevo) + QStringLiteral(" Rename fields. Starting ") + Puntos;
    return fecha + CrLf + Codigos(viejo, nuevo) + CrLf + QStringLiteral("Rename tables. Starting ") + Puntos;
}

QString EntradaCatalogo(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo)
{
    const QString t = fecha + CrLf + Codigos(viejo, nuevo) + CrLf + Nombres(DatosClase(c).columnas)
                      + QStringLiteral(" Starting ") + Puntos;
    return c == ClaseCambio::Caracteristica ? CrLf + t : t;
}

QString EntradaRouter(ClaseCambio c, const QString& fecha, const QString& rutaApp, const QString& viejo,
                      const QString& nuevo)
{
    QStringList tablas;
    for (const QString& t : TablasRouter())
        tablas << t + u'.' + QLatin1String(DatosClase(c).columnaRouter);
    const QString lista = tablas.join(QStringLiteral(", ")) + QStringLiteral(" Starting ") + Puntos;
    if (c == ClaseCambio::Caracteristica)
        return CrLf + fecha + CrLf + rutaApp + QStringLiteral("QARConf.mdb") + CrLf + Codigos(viejo, nuevo) + CrLf
               + lista;
    return fecha + CrLf + Codigos(viejo, nuevo) + CrLf + lista;
}

QString EntradaFin(ClaseCambio c, const QString& fecha, const QString& viejo, const QString& nuevo)
{
    const QString t = fecha + CrLf + Codigos(viejo, nuevo) + CrLf + Puntos + QStringLiteral(" Done");
    return c == ClaseCambio::Caracteristica ? CrLf + t : t;
}

QString EntradaHoja(const QString& fecha, const QString& hoja)
{
    return fecha + u' ' + hoja;
}

QStringList CambioClaveVLTR(db::Conexion& con, const QString& tabla, const QString& columna, const QString& viejo,
                            const QString& nuevo, const QString& fecha)
{
    const QString tipo = Globales().TipoBD;
    // Every field, so that each row is written by its own key.
    const QString sql = QStringLiteral("Select * from ") + NombreSQL(tipo, tabla) + QStringLiteral(" where ")
                        + NombreSQL(tipo, columna) + QStringLiteral("=?");
    db::Recordset rs;
    rs.Open(sql, con, db::CursorType::Keyset, db::LockType::Optimistic, {viejo});
    QStringList entradas;
    for (; !rs.Eof(); rs.MoveNext()) {
        rs.setValue(columna, nuevo);
        try {
            rs.Update();
        } catch (const db::DbException& e) {
            if (e.number() != db::err::DuplicateKey)
                throw;
            // The row keeps the old code: the new key exists already.
            rs.CancelUpdate();
            const ErrorInfo info = ToErrorInfo(e);
            entradas << fecha + CrLf + QStringLiteral("VTC. CambioClaveVLTR.") + CrLf + info.source + CrLf
                            + NumberText(info.number) + QStringLiteral(".- ") + info.description + CrLf + sql
                     << QStringLiteral("Action: Resume Next") + CrLf;
        }
    }
    rs.Close();
    return entradas;
}

namespace {

constexpr char16_t SeparadorDiario = u'\t';

} // namespace

bool DiarioCambio::Mueve(const QString& desde, const QString& hacia, QString* error)
{
    if (!QFileInfo::exists(desde) || QFileInfo::exists(hacia)) {
        *error = QFileInfo::exists(hacia) ? hacia + QStringLiteral(" exists") : desde + QStringLiteral(" is missing");
        return false;
    }
    QFile diario(ruta_);
    if (!diario.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = ruta_ + QStringLiteral(": ") + diario.errorString();
        return false;
    }
    const QByteArray linea = (desde + SeparadorDiario + hacia + QStringLiteral("\r\n")).toUtf8();
    if (diario.write(linea) != linea.size() || !diario.flush() || ::fsync(diario.handle()) != 0) {
        *error = ruta_ + QStringLiteral(": ") + diario.errorString();
        return false;
    }
    diario.close();
    if (!QDir().rename(desde, hacia)) {
        *error = desde + QStringLiteral(" cannot be renamed");
        return false;
    }
    return true;
}

QStringList DiarioCambio::Deshace()
{
    QFile diario(ruta_);
    QStringList movidas;
    if (diario.open(QIODevice::ReadOnly))
        for (const QByteArray& l : diario.readAll().split('\n')) {
            QString linea = QString::fromUtf8(l);
            if (linea.endsWith(u'\r'))
                linea.chop(1);
            if (linea.contains(SeparadorDiario))
                movidas << linea;
        }
    diario.close();
    QStringList hechas;
    for (auto it = movidas.crbegin(); it != movidas.crend(); ++it) {
        const QString desde = it->section(SeparadorDiario, 0, 0), hacia = it->section(SeparadorDiario, 1);
        if (QFileInfo::exists(hacia) && !QFileInfo::exists(desde) && QDir().rename(hacia, desde))
            hechas << QStringLiteral("Undo: Name ") + hacia + QStringLiteral(" as ") + desde;
    }
    QFile::remove(ruta_);
    return hechas;
}

void DiarioCambio::Termina()
{
    QFile::remove(ruta_);
}

bool DiarioCambio::Pendiente() const
{
    return QFileInfo::exists(ruta_);
}

bool AgregaBitacora(const QString& ruta, const QString& entrada)
{
    try {
        vb::VbFile f;
        f.Open(ruta, vb::OpenMode::Append);
        f.Print(entrada);
        f.Close();
    } catch (const LayerError&) {
        // The caller names what blocks the rename: the log is not writable.
        return false;
    }
    return true;
}

} // namespace vt
