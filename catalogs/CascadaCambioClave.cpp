#include "catalogs/CascadaCambioClave.h"

#include "catalogs/NivelesVTC.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/NombresHoja.h"
#include "core/Globales.h"
#include "core/Errores.h"
#include "platform/LayerError.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>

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

QString EntradaRouter(ClaseCambio c, const QString& fecha, const QString& rutaQAR, const QString& viejo,
                      const QString& nuevo)
{
    QStringList tablas;
    for (const QString& t : TablasRouter())
        tablas << t + u'.' + QLatin1String(DatosClase(c).columnaRouter);
    const QString lista = tablas.join(QStringLiteral(", ")) + QStringLiteral(" Starting ") + Puntos;
    if (c == ClaseCambio::Caracteristica)
        return CrLf + fecha + CrLf + rutaQAR + CrLf + Codigos(viejo, nuevo) + CrLf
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

namespace {

// An error entry of the log: the date, the error in the system's form with
// CR LF between its parts, then `cola` (the statement, the sheet).
QString EntradaError(const QString& fecha, const QString& donde, const ErrorInfo& info, const QString& cola)
{
    // A log is no place for a password a connection string might carry.
    return MaskPasswords(fecha + CrLf + QStringLiteral("VTC. ") + donde + u'.' + CrLf + info.source + CrLf
                         + NumberText(info.number) + QStringLiteral(".- ") + info.description + CrLf + cola);
}

} // namespace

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
            entradas << EntradaError(fecha, QStringLiteral("CambioClaveVLTR"), ToErrorInfo(e), sql)
                     << QStringLiteral("Action: Resume Next") + CrLf;
        }
    }
    rs.Close();
    return entradas;
}

namespace {

constexpr char16_t SeparadorDiario = u'\t';
// Lines of the journal other than moves begin with a mark a path never
// begins with.
const QString MarcaColumna = QStringLiteral("*Column");
const QString MarcaConfirma = QStringLiteral("*Commit");
const QString MarcaCancela = QStringLiteral("*Cancel");

QString Campos(const QStringList& campos)
{
    return campos.join(SeparadorDiario);
}

// A sheet's column renamed back on JET, when the rename was made.
bool DevuelveColumna(const QString& hoja, const QString& tabla, const QString& viejo, const QString& nuevo)
{
    if (!QFileInfo::exists(hoja))
        return false;
    db::Conexion con;
    con.Open(ConnStr(hoja));
    if (!ExisteCampo(con, tabla, nuevo).startsWith(QStringLiteral("Si"))
        || ExisteCampo(con, tabla, viejo).startsWith(QStringLiteral("Si")))
        return false;
    con.Execute(RenombraColumnaJet(tabla, nuevo, viejo));
    return true;
}

} // namespace

bool DiarioCambio::Escribe(const QString& linea, QString* error)
{
    QFile diario(ruta_);
    if (!diario.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = ruta_ + QStringLiteral(": ") + diario.errorString();
        return false;
    }
    const QByteArray bytes = (linea + QStringLiteral("\r\n")).toUtf8();
    if (diario.write(bytes) != bytes.size() || !diario.flush() || ::fsync(diario.handle()) != 0) {
        *error = ruta_ + QStringLiteral(": ") + diario.errorString();
        return false;
    }
    return true;
}

QStringList DiarioCambio::Lineas() const
{
    QFile diario(ruta_);
    QStringList lineas;
    if (diario.open(QIODevice::ReadOnly))
        for (const QByteArray& l : diario.readAll().split('\n')) {
            QString linea = QString::fromUtf8(l);
            if (linea.endsWith(u'\r'))
                linea.chop(1);
            // A line cut by a stop ends without its CR: it was never acted on.
            else
                continue;
            if (linea.contains(SeparadorDiario) || linea == MarcaCancela)
                lineas << linea;
        }
    return lineas;
}

bool DiarioCambio::Mueve(const QString& desde, const QString& hacia, QString* error)
{
    if (!QFileInfo::exists(desde) || QFileInfo::exists(hacia)) {
        *error = QFileInfo::exists(hacia) ? hacia + QStringLiteral(" exists") : desde + QStringLiteral(" is missing");
        return false;
    }
    return Escribe(desde + SeparadorDiario + hacia, error) && Renombra(desde, hacia, error);
}

bool DiarioCambio::Renombra(const QString& desde, const QString& hacia, QString* error)
{
    if (QFileInfo::exists(hacia)) {
        *error = hacia + QStringLiteral(" exists");
        return false;
    }
    if (!QDir().rename(desde, hacia)) {
        *error = desde + QStringLiteral(" cannot be renamed");
        return false;
    }
    return true;
}

bool DiarioCambio::Anuncia(const QList<std::pair<QString, QString>>& movidas, const QList<Columna>& columnas)
{
    QStringList lineas;
    for (const auto& [desde, hacia] : movidas)
        lineas << desde + SeparadorDiario + hacia;
    for (const Columna& c : columnas)
        lineas << Campos({MarcaColumna, c.hoja, c.tabla, c.viejo, c.nuevo});
    QString error;
    return lineas.isEmpty() || Escribe(lineas.join(QStringLiteral("\r\n")), &error);
}

bool DiarioCambio::Confirma(const PeticionCambio& p)
{
    QString error;
    return Escribe(Campos({MarcaConfirma, vb::CStr(int(p.clase)), p.viejo, p.nuevo,
                           p.fusion ? QStringLiteral("1") : QStringLiteral("0")}),
                   &error);
}

bool DiarioCambio::Cancela()
{
    QString error;
    return Escribe(MarcaCancela, &error);
}

bool DiarioCambio::Confirmado(PeticionCambio* p) const
{
    bool hay = false;
    for (const QString& l : Lineas()) {
        const QStringList c = l.split(SeparadorDiario);
        if (c[0] == MarcaCancela)
            hay = false;
        else if (c[0] == MarcaConfirma && c.size() == 5) {
            hay = true;
            p->clase = ClaseCambio(qBound(0, int(vb::Val(c[1])), 3));
            p->viejo = c[2];
            p->nuevo = c[3];
            p->fusion = c[4] == QLatin1String("1");
        }
    }
    return hay;
}

QStringList DiarioCambio::Deshace()
{
    const QStringList lineas = Lineas();
    QStringList hechas;
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it) {
        const QStringList c = it->split(SeparadorDiario);
        if (c[0] == MarcaColumna && c.size() == 5) {
            try {
                if (DevuelveColumna(c[1], c[2], c[3], c[4]))
                    hechas << QStringLiteral("Undo: Name ") + c[1] + u'.' + c[2] + u'.' + c[4] + QStringLiteral(" as ")
                                  + c[3];
            } catch (const LayerError& e) {
                // The sheet cannot be opened now: the journal stays, so that
                // the next opening of the window tries again.
                hechas << QStringLiteral("Undo failed: ") + c[1] + QStringLiteral(": ") + e.description();
                return hechas;
            }
        } else if (c.size() == 2) {
            const QString& desde = c[0];
            const QString& hacia = c[1];
            if (QFileInfo::exists(hacia) && !QFileInfo::exists(desde) && QDir().rename(hacia, desde))
                hechas << QStringLiteral("Undo: Name ") + hacia + QStringLiteral(" as ") + desde;
        }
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

QList<qint64> CambioClaveQAR(db::Conexion& con, const QString& tabla, const QString& columna, const QString& viejo,
                             const QString& nuevo)
{
    const QString t = NombreSQL(tipobd::Jet, tabla), c = NombreSQL(tipobd::Jet, columna);
    QList<qint64> filas;
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select rowid from ") + t + QStringLiteral(" where ") + c
                                             + QStringLiteral("=?"),
                                         db::CursorType::ForwardOnly, db::LockType::ReadOnly, {viejo});
    for (; !rs.Eof(); rs.MoveNext())
        filas << rs.value(0).toLongLong();
    rs.Close();
    con.Execute(QStringLiteral("Update ") + t + QStringLiteral(" set ") + c + QStringLiteral("=? where ") + c
                    + QStringLiteral("=?"),
                {nuevo, viejo});
    return filas;
}

QString RutaQARConf()
{
    try {
        vb::VbFile f;
        f.Open(Globales().RutaConf + QStringLiteral("QARDirec.OMX"), vb::OpenMode::Input);
        const QString ruta = f.Eof() ? QString() : f.InputItem();
        f.Close();
        return ruta.isEmpty() ? ruta : files::resolve(ruta);
    } catch (const LayerError&) {
        // No locator: the installation has no routers configured.
        return {};
    }
}

QString RutaBitacoraCambio()
{
    return Globales().RutaApp + QStringLiteral("RenameReport.txt");
}

QString RutaDiarioCambio()
{
    return Globales().RutaApp + QStringLiteral("RenameJournal.txt");
}

namespace {

const QString Si = QStringLiteral("Si");

// A step of the run failed: what the log and the message tell.
struct FalloCambio {
    ErrorInfo info;
    QString sentencia;
};

// What the checks found to do, before anything changes.
struct PlanCambio {
    QList<std::pair<QString, QString>> movidas; // JET folders and files: from, to
    struct Hoja {
        QString ruta;
        QStringList tablas; // "Datos", "Audit": those whose column moves
    };
    QList<Hoja> hojas;                                  // JET sheets of a characteristic
    QList<std::pair<QString, QString>> sentencias;      // server: the log's sheet entry (or empty), the statement
    QString rutaQAR;                                    // empty: no routers configured
    QList<std::pair<QString, QString>> columnasRouter;  // table, column
    QStringList avisos;                                 // what the run passes over, for the log
};

bool EsJet()
{
    return Globales().TipoBD == tipobd::Jet;
}

QString CarpetaHojas()
{
    return Globales().CarpetaHojas;
}

QString Hoja(const QString& f, const QString& m, const QString& p)
{
    return files::joinPath(CarpetaHojas(), f + u'/' + m + u'/' + p + QStringLiteral(".mdb"));
}

bool TieneColumna(db::Conexion& con, const QString& tabla, const QString& columna)
{
    return ExisteCampo(con, tabla, columna).startsWith(Si);
}

// The column of the code in Datos and Audit of `con`'s sheet: the tables
// whose column moves, or the refusal when a table already holds the new
// column outside a merge (a merge keeps both columns there).
QStringList TablasColumna(db::Conexion& con, const QString& hoja, const QStringList& tablas, const PeticionCambio& p,
                          QString* rechazo)
{
    QStringList out;
    for (const QString& t : tablas) {
        if (TablaExisteSQL(con, t) == QLatin1String("NO") || !TieneColumna(con, t, p.viejo))
            continue;
        if (TieneColumna(con, t, p.nuevo)) {
            if (!p.fusion && rechazo->isEmpty())
                *rechazo = hoja + u'.' + t + u'.' + p.nuevo + QStringLiteral(" exists");
            continue;
        }
        out << t;
    }
    return out;
}

// The sheets' storage: every target checked absent, every sheet opened.
QString PlanJet(const PeticionCambio& p, const QList<UnidadCambio>& unidades, PlanCambio* plan)
{
    QSet<QString> vistas;
    auto mueve = [&](const QString& desde, const QString& hacia) -> QString {
        if (vistas.contains(desde))
            return {};
        vistas.insert(desde);
        if (!QFileInfo::exists(desde))
            return {};
        if (QFileInfo::exists(hacia))
            return hacia + QStringLiteral(" exists");
        plan->movidas.append({desde, hacia});
        return {};
    };
    QString rechazo;
    switch (p.clase) {
    case ClaseCambio::Formato:
        // The folder moves once, whether or not a sheet lies in it.
        rechazo = mueve(files::joinPath(CarpetaHojas(), p.viejo), files::joinPath(CarpetaHojas(), p.nuevo));
        break;
    case ClaseCambio::Maquina:
        for (const UnidadCambio& u : unidades)
            if (rechazo.isEmpty())
                rechazo = mueve(files::joinPath(CarpetaHojas(), u.forma + u'/' + p.viejo),
                                files::joinPath(CarpetaHojas(), u.forma + u'/' + p.nuevo));
        break;
    case ClaseCambio::Producto:
        for (const UnidadCambio& u : unidades) {
            const QString desde = Hoja(u.forma, u.maquina, p.viejo);
            // A sheet whose write-ahead log is still beside it would part
            // from it under a new name: opening and closing it folds the log
            // in; one that keeps it is open elsewhere.
            const QString wal = desde + QStringLiteral("-wal");
            if (rechazo.isEmpty() && QFileInfo::exists(wal)) {
                db::Conexion con;
                if (!OpenDBOK(ConnStr(desde), con, true))
                    return desde + QStringLiteral(" cannot be opened");
                con.Close();
                if (QFileInfo::exists(wal))
                    rechazo = desde + QStringLiteral(" is in use");
            }
            if (rechazo.isEmpty())
                rechazo = mueve(desde, Hoja(u.forma, u.maquina, p.nuevo));
        }
        break;
    case ClaseCambio::Caracteristica:
        for (const UnidadCambio& u : unidades) {
            const QString hoja = Hoja(u.forma, u.maquina, u.producto);
            if (!rechazo.isEmpty() || !QFileInfo::exists(hoja))
                continue;
            db::Conexion con;
            if (!OpenDBOK(ConnStr(hoja), con, true))
                return hoja + QStringLiteral(" cannot be opened");
            const QStringList tablas =
                TablasColumna(con, hoja, {QStringLiteral("Datos"), QStringLiteral("Audit")}, p, &rechazo);
            if (!tablas.isEmpty())
                plan->hojas.append({hoja, tablas});
        }
        break;
    }
    return rechazo;
}

QString PlanServidor(const PeticionCambio& p, const QList<UnidadCambio>& unidades, db::Conexion& datos,
                     PlanCambio* plan)
{
    if (unidades.isEmpty())
        return {};
    if (!OpenDBOK(ConnStr(SQLFileDat(Globales().CatalogoBD)), datos, true))
        return SQLFileDat(Globales().CatalogoBD) + QStringLiteral(" cannot be opened");
    auto existe = [&](const QString& t) { return TablaExisteSQL(datos, t).startsWith(QStringLiteral("YES")); };
    QString rechazo;
    for (const UnidadCambio& u : unidades) {
        if (p.clase == ClaseCambio::Caracteristica) {
            for (const char* prefijo : {"Datos_", "Audit_"}) {
                const QString t = TablaServidor(QLatin1String(prefijo), u.forma, u.maquina, u.producto);
                if (existe(t) && !TablasColumna(datos, t, {t}, p, &rechazo).isEmpty())
                    plan->sentencias.append({t, SpRenameColumna(t, p.viejo, p.nuevo)});
            }
            continue;
        }
        auto con = [&](const QString& codigo) {
            UnidadCambio v = u;
            (p.clase == ClaseCambio::Maquina ? v.maquina : p.clase == ClaseCambio::Producto ? v.producto : v.forma) =
                codigo;
            return v;
        };
        const UnidadCambio a = con(p.viejo), b = con(p.nuevo);
        for (const char* prefijo : {"Datos_", "Log_", "Audit_"}) {
            const QString viejo = TablaServidor(QLatin1String(prefijo), a.forma, a.maquina, a.producto);
            const QString nuevo = TablaServidor(QLatin1String(prefijo), b.forma, b.maquina, b.producto);
            if (!existe(viejo))
                continue;
            if (existe(nuevo))
                rechazo = nuevo + QStringLiteral(" exists");
            plan->sentencias.append({QString(), SpRenameTabla(viejo, nuevo)});
        }
    }
    return rechazo;
}

// The routers' configuration: opened with the installation's database
// password; a table or column an older configuration lacks is passed over.
QString PlanRouter(const PeticionCambio& p, db::Conexion& qar, PlanCambio* plan)
{
    plan->rutaQAR = RutaQARConf();
    if (plan->rutaQAR.isEmpty()) {
        plan->avisos << QStringLiteral("QARDirec.OMX names no router configuration: router tables skipped");
        return {};
    }
    // The start-up reset names the program folder's file even where no
    // router was ever set up: a file that is not there holds no channel.
    if (!QFileInfo::exists(plan->rutaQAR)) {
        plan->avisos << plan->rutaQAR + QStringLiteral(" missing: router tables skipped");
        plan->rutaQAR.clear();
        return {};
    }
    if (!OpenDBOK(CadenaFuente(tipobd::Jet, plan->rutaQAR, QString(), QString(), Globales().ClaveBD), qar, true))
        return plan->rutaQAR + QStringLiteral(" cannot be opened");
    const QString columna = QLatin1String(DatosClase(p.clase).columnaRouter);
    for (const QString& t : TablasRouter()) {
        if (db::Catalogo(qar).TableType(t).isEmpty()) {
            plan->avisos << plan->rutaQAR + u'.' + t + QStringLiteral(" missing: skipped");
            continue;
        }
        QStringList columnas{columna};
        // The serial router's additional characteristics hold the code too.
        if (p.clase == ClaseCambio::Caracteristica && t == QLatin1String("COMCONFI"))
            columnas << QStringLiteral("EAdic1") << QStringLiteral("EAdic2") << QStringLiteral("EAdic3");
        for (const QString& c : columnas) {
            if (TieneColumna(qar, t, c))
                plan->columnasRouter.append({t, c});
            else
                plan->avisos << plan->rutaQAR + u'.' + t + u'.' + c + QStringLiteral(" missing: skipped");
        }
    }
    return {};
}

// One run: the connections it opened, what it changed so far, and how each
// step is taken (the seam, the log, the retry of a locked database).
class Corrida {
public:
    Corrida(db::Conexion& catalogo, const PeticionCambio& p, const AntesDePaso& antes)
        : cat_(catalogo), p_(p), antes_(antes), diario_(RutaDiarioCambio()),
          donde_(QLatin1String(DatosClase(p.clase).menu))
    {
    }
    ResultadoCambio Corre();
    // The catalog's and the routers' columns on open transactions.
    void Columnas(PlanCambio& plan);

    db::Conexion datos, qar;
    std::map<QString, QList<qint64>> filasRouter; // "table.column": the rows moved

private:
    QString Fecha() const { return vb::GeneralDate(vb::Now()); }
    // Takes step `que`: the seam first; a locked database asks Retry or
    // Cancel; any other error fails the run.
    void Paso(const QString& sentencia, const std::function<void()>& que);
    void Anota(const QString& entrada);
    void Almacen(const PlanCambio& plan);
    void Confirma();
    ResultadoCambio Deshaz(const FalloCambio& f);

    db::Conexion& cat_;
    PeticionCambio p_;
    AntesDePaso antes_;
    DiarioCambio diario_;
    QString donde_;
    int paso_ = 0;
    bool routerConfirmado_ = false;
    QString rutaQAR_;
};

void Corrida::Paso(const QString& sentencia, const std::function<void()>& que)
{
    ++paso_;
    for (;;) {
        try {
            if (antes_)
                antes_(paso_);
            que();
            return;
        } catch (const db::DbException& e) {
            const ErrorInfo info = ToErrorInfo(e);
            const bool bloqueada = e.number() == db::err::Locked || e.number() == db::err::TableInUse;
            if (bloqueada
                && ui::MsgBox(ErrorText(QStringLiteral("VTC. ") + donde_ + u'.', info), ui::Buttons::RetryCancel,
                              ui::Icon::Exclamation)
                       == ui::Answer::Retry)
                continue;
            throw FalloCambio{info, sentencia};
        } catch (const LayerError& e) {
            throw FalloCambio{ToErrorInfo(e), sentencia};
        }
    }
}

void Corrida::Anota(const QString& entrada)
{
    Paso(RutaBitacoraCambio(), [&] {
        if (!AgregaBitacora(RutaBitacoraCambio(), entrada))
            throw LayerError(vb::err::PathFileAccess, QStringLiteral("RenameReport.txt"),
                             RutaBitacoraCambio() + QStringLiteral(" cannot be written"));
    });
}

void Corrida::Almacen(const PlanCambio& plan)
{
    QList<DiarioCambio::Columna> columnas;
    for (const PlanCambio::Hoja& h : plan.hojas)
        for (const QString& t : h.tablas)
            columnas.append({h.ruta, t, p_.viejo, p_.nuevo});
    Paso(diario_.ruta(), [&] {
        if (!diario_.Anuncia(plan.movidas, columnas))
            throw LayerError(vb::err::PathFileAccess, QStringLiteral("VTC"),
                             diario_.ruta() + QStringLiteral(" cannot be written"));
    });
    for (const auto& m : plan.movidas)
        Paso(QStringLiteral("Name ") + m.first + QStringLiteral(" as ") + m.second, [&] {
            QString error;
            if (!DiarioCambio::Renombra(m.first, m.second, &error))
                throw LayerError(vb::err::PathFileAccess, QStringLiteral("VTC"), error);
        });
    for (const PlanCambio::Hoja& h : plan.hojas) {
        for (const QString& t : h.tablas)
            Anota(EntradaHoja(Fecha(), h.ruta + u'.' + t));
        Paso(h.ruta, [&] {
            db::Conexion con;
            con.Open(ConnStr(h.ruta));
            db::Transaccion tr(con);
            for (const QString& t : h.tablas)
                con.Execute(RenombraColumnaJet(t, p_.viejo, p_.nuevo));
            tr.commit();
        });
    }
    if (!plan.sentencias.isEmpty())
        datos.BeginTrans();
    for (const auto& s : plan.sentencias) {
        if (!s.first.isEmpty())
            Anota(EntradaHoja(Fecha(), s.first));
        Paso(s.second, [&] { datos.Execute(s.second); });
    }
}

void Corrida::Columnas(PlanCambio& plan)
{
    for (const QString& tc : DatosClase(p_.clase).columnas) {
        const QString tabla = tc.section(u'.', 0, 0), columna = tc.section(u'.', 1);
        Paso(tc, [&] {
            for (const QString& e : CambioClaveVLTR(cat_, tabla, columna, p_.viejo, p_.nuevo, Fecha()))
                AgregaBitacora(RutaBitacoraCambio(), e);
        });
    }
    for (const auto& tc : plan.columnasRouter)
        Paso(tc.first + u'.' + tc.second, [&] {
            filasRouter[tc.first + u'.' + tc.second] = CambioClaveQAR(qar, tc.first, tc.second, p_.viejo, p_.nuevo);
        });
}

// The commits, last: the data database's, the routers' and the catalog's.
// From the journal's mark on, a stop completes the run instead of taking it
// back.
void Corrida::Confirma()
{
    Paso(diario_.ruta(), [&] {
        if (!diario_.Confirma(p_))
            throw LayerError(vb::err::PathFileAccess, QStringLiteral("VTC"),
                             diario_.ruta() + QStringLiteral(" cannot be written"));
    });
    if (datos.isOpen() && datos.inTransaction())
        Paso(QStringLiteral("CommitTrans"), [&] { datos.CommitTrans(); });
    if (qar.isOpen())
        Paso(QStringLiteral("CommitTrans"), [&] {
            qar.CommitTrans();
            routerConfirmado_ = true;
        });
    Paso(QStringLiteral("CommitTrans"), [&] { cat_.CommitTrans(); });
}

ResultadoCambio Corrida::Deshaz(const FalloCambio& f)
{
    QStringList log{EntradaError(Fecha(), donde_, f.info, f.sentencia)};
    auto atras = [](db::Conexion& con) {
        if (con.isOpen() && con.inTransaction())
            con.RollbackTrans();
    };
    try {
        atras(cat_);
        atras(datos);
        atras(qar);
        if (routerConfirmado_) {
            // The routers committed before the catalog failed to: the rows
            // they moved get the old code back.
            db::Transaccion tr(qar);
            for (const auto& [tc, filas] : filasRouter)
                for (qint64 fila : filas)
                    qar.Execute(QStringLiteral("Update ") + NombreSQL(tipobd::Jet, tc.section(u'.', 0, 0))
                                    + QStringLiteral(" set ") + NombreSQL(tipobd::Jet, tc.section(u'.', 1))
                                    + QStringLiteral("=? where rowid=?"),
                                {p_.viejo, fila});
            tr.commit();
            log << QStringLiteral("Undo: ") + rutaQAR_;
        }
        if (diario_.Pendiente()) {
            diario_.Cancela();
            log << diario_.Deshace();
        }
    } catch (const LayerError& e) {
        log << QStringLiteral("Undo failed: ") + e.description();
    }
    log << QStringLiteral("Action: Undo") + CrLf;
    for (const QString& e : log)
        AgregaBitacora(RutaBitacoraCambio(), e);
    ResultadoCambio r;
    r.estado = EstadoCambio::Deshecho;
    r.mensaje = ErrorText(QStringLiteral("VTC. ") + donde_ + u'.', f.info);
    return r;
}

ResultadoCambio Corrida::Corre()
{
    ResultadoCambio r;
    const QString& tipo = Globales().TipoBD;
    if (tipo == tipobd::Sybase || tipo == tipobd::Informix) {
        r.mensaje = LangText(18, 82);
        return r;
    }
    if (p_.viejo.isEmpty()) {
        r.mensaje = LangText(19, 82);
        return r;
    }
    // A machine, product or format code names folders, files and tables.
    if (p_.clase != ClaseCambio::Caracteristica && !CodigoValidoHoja(p_.nuevo)) {
        r.mensaje = p_.nuevo + QStringLiteral(" cannot name a sheet");
        return r;
    }
    if (diario_.Pendiente()) {
        r.mensaje = diario_.ruta() + QStringLiteral(" is pending");
        return r;
    }
    PlanCambio plan;
    try {
        const QList<UnidadCambio> unidades = UnidadesCambio(cat_, p_.clase, p_.viejo);
        r.mensaje = EsJet() ? PlanJet(p_, unidades, &plan) : PlanServidor(p_, unidades, datos, &plan);
        if (r.mensaje.isEmpty())
            r.mensaje = PlanRouter(p_, qar, &plan);
    } catch (const LayerError& e) {
        r.mensaje = ErrorText(QStringLiteral("VTC. ") + donde_ + u'.', ToErrorInfo(e));
    }
    if (!r.mensaje.isEmpty())
        return r;
    rutaQAR_ = plan.rutaQAR;
    // The start entry is the log's check: nothing has changed yet.
    if (!AgregaBitacora(RutaBitacoraCambio(), EntradaInicio(p_.clase, Fecha(), p_.viejo, p_.nuevo))) {
        r.mensaje = RutaBitacoraCambio() + QStringLiteral(" cannot be written");
        return r;
    }
    try {
        for (const QString& a : plan.avisos)
            Anota(Fecha() + u' ' + a);
        cat_.BeginTrans();
        if (qar.isOpen())
            qar.BeginTrans();
        Almacen(plan);
        Anota(EntradaCatalogo(p_.clase, Fecha(), p_.viejo, p_.nuevo));
        if (!plan.rutaQAR.isEmpty())
            Anota(EntradaRouter(p_.clase, Fecha(), plan.rutaQAR, p_.viejo, p_.nuevo));
        Columnas(plan);
        Anota(EntradaFin(p_.clase, Fecha(), p_.viejo, p_.nuevo));
        Confirma();
    } catch (const FalloCambio& f) {
        return Deshaz(f);
    }
    diario_.Termina();
    r.estado = EstadoCambio::Hecho;
    return r;
}

} // namespace

ResultadoCambio CascadaCambioClave(db::Conexion& catalogo, const PeticionCambio& p, const AntesDePaso& antes)
{
    return Corrida(catalogo, p, antes).Corre();
}

ResultadoCambio RecuperaCambio(db::Conexion& catalogo)
{
    DiarioCambio diario(RutaDiarioCambio());
    const QString fecha = vb::GeneralDate(vb::Now());
    ResultadoCambio r;
    PeticionCambio p;
    QStringList log;
    if (diario.Confirmado(&p)) {
        // The commits had begun: the storage stays moved, the columns follow.
        Corrida c(catalogo, p, {});
        PlanCambio plan;
        try {
            const QString rechazo = PlanRouter(p, c.qar, &plan);
            if (!rechazo.isEmpty())
                throw LayerError(vb::err::PathFileAccess, QStringLiteral("VTC"), rechazo);
            catalogo.BeginTrans();
            if (c.qar.isOpen())
                c.qar.BeginTrans();
            c.Columnas(plan);
            if (c.qar.isOpen())
                c.qar.CommitTrans();
            catalogo.CommitTrans();
        } catch (const FalloCambio& f) {
            r.mensaje = ErrorText(QStringLiteral("VTC. RecuperaCambio."), f.info);
        } catch (const LayerError& e) {
            r.mensaje = ErrorText(QStringLiteral("VTC. RecuperaCambio."), ToErrorInfo(e));
        }
        if (catalogo.inTransaction())
            catalogo.RollbackTrans();
        if (!r.mensaje.isEmpty()) {
            AgregaBitacora(RutaBitacoraCambio(), fecha + CrLf + r.mensaje);
            return r;
        }
        AgregaBitacora(RutaBitacoraCambio(), fecha + CrLf + diario.ruta() + QStringLiteral(": completed"));
        AgregaBitacora(RutaBitacoraCambio(), EntradaFin(p.clase, fecha, p.viejo, p.nuevo));
        diario.Termina();
        r.estado = EstadoCambio::Hecho;
        return r;
    }
    log << fecha + CrLf + diario.ruta() << diario.Deshace();
    const bool queda = diario.Pendiente();
    log << (queda ? QStringLiteral("Action: Exit Sub") : QStringLiteral("Action: Undo")) + CrLf;
    for (const QString& e : log)
        AgregaBitacora(RutaBitacoraCambio(), e);
    r.estado = queda ? EstadoCambio::Rechazado : EstadoCambio::Deshecho;
    if (queda)
        r.mensaje = log.join(CrLf);
    return r;
}

} // namespace vt
