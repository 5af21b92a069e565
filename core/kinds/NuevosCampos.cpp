#include "core/kinds/NuevosCampos.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

std::function<void(const QString&)>& testHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

bool isSqlServer(const QString& k) { return k == tipobd::SqlServer || k == tipobd::MsOleDbSql; }

ErrorInfo info(const db::DbException& e)
{
    return ToErrorInfo(e);
}

qint64 definedSize(const QString& table, const QString& column)
{
    db::Recordset rs = Globales().ConConfig.OpenRecordset(QStringLiteral("Select Top 1 * from ") + table);
    return rs.field(column).DefinedSize();
}

// Runs one table's statements as one transaction.
void runForTable(const QString& table, const QStringList& statements)
{
    db::Conexion& con = Globales().ConConfig;
    con.BeginTrans();
    try {
        for (const QString& s : statements)
            con.Execute(s);
        if (testHook())
            testHook()(table);
        con.CommitTrans();
    } catch (...) {
        if (con.inTransaction())
            con.RollbackTrans();
        throw;
    }
}

// Widens when the column is narrower than `width`; any failure is shown
// under `where` with a line feed after the description.
void widen(const QString& where, const QString& table, const QString& column, int width, const QStringList& statements)
{
    try {
        if (definedSize(table, column) >= width)
            return;
        if (statements.isEmpty())
            return;
        vb::SetMousePointer(vb::pointer::Hourglass);
        runForTable(table, statements);
        vb::SetMousePointer(vb::pointer::Default);
    } catch (const db::DbException& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(where, info(e), QStringLiteral("\n"), ui::Icon::Exclamation);
    }
}

struct Width {
    const char* table;
    const char* key;
    const char* desc;
    qint16 EstadoGlobal::*keyWidth;
    qint16 EstadoGlobal::*descWidth;
};

const Width kWidths[] = {
    {"USU", "USUCLAVE", "USUDESCR", &EstadoGlobal::AnchoClaveUsu, &EstadoGlobal::AnchoDescUsu},
    {"EST", "ESTCLAVE", "ESTDESC1", &EstadoGlobal::AnchoClaveEst, &EstadoGlobal::AnchoDescEst},
    {"MAQ", "MAQCLAVE", "MAQDESC1", &EstadoGlobal::AnchoClaveMaq, &EstadoGlobal::AnchoDescMaq},
    {"PRO", "PROCLAVE", "PRODESC1", &EstadoGlobal::AnchoClavePro, &EstadoGlobal::AnchoDescPro},
    {"FRM", "FRMCLAVE", "FRMDESC1", &EstadoGlobal::AnchoClaveFrm, &EstadoGlobal::AnchoDescFrm},
    {"CAR", "CARCLAVE", "CARDESC1", &EstadoGlobal::AnchoClaveCar, &EstadoGlobal::AnchoDescCar},
    {"INS", "INSCLAVE", "INSDESCR", &EstadoGlobal::AnchoClaveIns, &EstadoGlobal::AnchoDescIns},
};

void defaultWidths()
{
    EstadoGlobal& g = Globales();
    const EstadoGlobal fresh;
    for (const Width& w : kWidths) {
        g.*w.keyWidth = fresh.*w.keyWidth;
        g.*w.descWidth = fresh.*w.descWidth;
    }
}

void readWidths()
{
    EstadoGlobal& g = Globales();
    for (const Width& w : kWidths) {
        db::Recordset rs = g.ConConfig.OpenRecordset(QStringLiteral("Select Top 1 * from ") + QLatin1String(w.table));
        g.*w.keyWidth = static_cast<qint16>(rs.field(QLatin1String(w.key)).DefinedSize());
        g.*w.descWidth = static_cast<qint16>(rs.field(QLatin1String(w.desc)).DefinedSize());
    }
}

enum Code { User, Station, Machine, Product, Format, Characteristic };

qint16 codeWidth(Code c)
{
    const EstadoGlobal& g = Globales();
    switch (c) {
    case User: return g.AnchoClaveUsu;
    case Station: return g.AnchoClaveEst;
    case Machine: return g.AnchoClaveMaq;
    case Product: return g.AnchoClavePro;
    case Format: return g.AnchoClaveFrm;
    case Characteristic: return g.AnchoClaveCar;
    }
    return 0;
}

struct Relation {
    const char* table;
    QList<QPair<const char*, Code>> columns;
};

const QList<Relation>& relations()
{
    static const QList<Relation> r = {
        {"CXF",
         {{"CXFFORMA", Format},
          {"CXFCARAC", Characteristic},
          {"CXFUFORM", Format},
          {"CXFUMAQU", Machine},
          {"CXFUPROD", Product},
          {"CXFUCARA", Characteristic}}},
        {"CXP", {{"CXPMAQUI", Machine}, {"CXPPRODU", Product}, {"CXPCARAC", Characteristic}}},
        {"ESP", {{"ESPMAQUI", Machine}, {"ESPPRODU", Product}, {"ESPCARAC", Characteristic}}},
        {"EST", {{"ESTMAQUI", Machine}}},
        {"EXU", {{"EXUUSUAR", User}, {"EXUESTAC", Station}}},
        {"FXP", {{"FXPPRODU", Product}, {"FXPFORMA", Format}}},
        {"MAQ", {{"MAQPRODU", Product}, {"MAQFORMA", Format}}},
        {"MXE", {{"MXEESTAC", Station}, {"MXEMAQUI", Machine}}},
        {"PXM",
         {{"PXMMAQUI", Machine},
          {"PXMPRODU", Product},
          {"PXMSUPV1", User},
          {"PXMSUPV2", User},
          {"PXMSUPV3", User},
          {"PXMSUPV4", User}}},
        {"USU", {{"USUESTAC", Station}, {"USUPROFI", User}}},
    };
    return r;
}

} // namespace

QStringList SentenciasNuevosCampos(const QString& k)
{
    if (k == tipobd::Jet)
        return {QStringLiteral("ALTER TABLE CXP ADD COLUMN CXPREQUE TEXT(1)"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuCreDa DATETIME"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuCreBy TEXT(10)"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuLstOn TEXT(19)"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuLstOf TEXT(19)"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuTries SMALLINT"),
                QStringLiteral("ALTER TABLE USU ADD COLUMN UsuTryTi DATETIME")};
    if (isSqlServer(k) || k == tipobd::Sybase || k == tipobd::Informix)
        return {QStringLiteral("ALTER TABLE CXP ADD CXPREQUE NVARCHAR(1)"),
                QStringLiteral("ALTER TABLE USU ADD UsuCreDa DATETIME"),
                QStringLiteral("ALTER TABLE USU ADD UsuCreBy NVARCHAR(10)"),
                QStringLiteral("ALTER TABLE USU ADD UsuLstOn NVARCHAR(19)"),
                QStringLiteral("ALTER TABLE USU ADD UsuLstOf NVARCHAR(19)"),
                QStringLiteral("ALTER TABLE USU ADD UsuTries SMALLINT"),
                QStringLiteral("ALTER TABLE USU ADD UsuTryTi DATETIME")};
    return {};
}

QString SentenciaPKConstraintDrop(const QString& tabla)
{
    // The table's name is a literal of the built statement and the
    // constraint's name is quoted by the server, so neither can change it.
    return QStringLiteral("DECLARE @SQL NVARCHAR(MAX);\n")
         + QStringLiteral("SET @SQL = ") + TextoSQL(QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral(" DROP CONSTRAINT "))
         + QStringLiteral(" + QUOTENAME((SELECT name FROM sys.key_constraints WHERE type = 'PK' AND parent_object_id = OBJECT_ID(")
         + TextoSQL(tabla) + QStringLiteral(")))") + QStringLiteral(";\n") + QStringLiteral("EXEC (@SQL);");
}

QString SentenciaPKConstraintCreate(const QString& tabla, const QString& nombre, const QString& columnas)
{
    return QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral(" ADD CONSTRAINT ") + nombre
         + QStringLiteral(" PRIMARY KEY CLUSTERED (") + columnas + u')';
}

QStringList SentenciasAmpliarLLave(const QString& k, const QString& tabla, const QString& columna, int ancho,
                                   const QString& nombrePK, const QString& columnasPK)
{
    const QString w = vb::CStr(ancho);
    const QString alter = QStringLiteral("ALTER TABLE ") + tabla;
    if (k == tipobd::Jet)
        return {alter + QStringLiteral(" ALTER COLUMN ") + columna + QStringLiteral(" TEXT(") + w + u')'};
    if (isSqlServer(k))
        return {SentenciaPKConstraintDrop(tabla),
                alter + QStringLiteral(" ALTER COLUMN ") + columna + QStringLiteral(" NVARCHAR(") + w + QStringLiteral(") NOT NULL"),
                SentenciaPKConstraintCreate(tabla, nombrePK, columnasPK)};
    if (k == tipobd::Sybase)
        return {alter + QStringLiteral(" MODIFY ") + columna + QStringLiteral(" VARCHAR(") + w + QStringLiteral(") NOT NULL")};
    if (k == tipobd::Informix)
        return {alter + QStringLiteral(" MODIFY ") + columna + QStringLiteral(" NVARCHAR(") + w + QStringLiteral(") NOT NULL")};
    return {};
}

QStringList SentenciasAmpliarTexto(const QString& k, const QString& tabla, const QString& columna, int ancho)
{
    const QString w = vb::CStr(ancho);
    const QString alter = QStringLiteral("ALTER TABLE ") + tabla;
    if (k == tipobd::Jet)
        return {alter + QStringLiteral(" ALTER COLUMN ") + columna + QStringLiteral(" TEXT(") + w + u')'};
    if (isSqlServer(k))
        return {alter + QStringLiteral(" ALTER COLUMN ") + columna + QStringLiteral(" NVARCHAR(") + w + u')'};
    if (k == tipobd::Informix)
        return {alter + QStringLiteral(" MODIFY ") + columna + QStringLiteral(" NVARCHAR(") + w + u')'};
    if (k == tipobd::Sybase)
        return {alter + QStringLiteral(" MODIFY ") + columna + QStringLiteral(" VARCHAR(") + w + u')'};
    return {};
}

void NuevosCampos()
{
    db::Conexion& con = Globales().ConConfig;
    for (const QString& s : SentenciasNuevosCampos(Globales().TipoBD)) {
        try {
            con.Execute(s);
        } catch (const db::DbException& e) {
            // An existing column: every start after the first meets them.
            if (e.number() == db::err::MultipleStep || e.number() == db::err::Syntax)
                continue;
            ReportError(QStringLiteral("Module1. NuevosCampos."), info(e), QStringLiteral("\n\n") + s, ui::Icon::Exclamation);
        }
    }
}

void AmpliarLLave(const QString& tabla, const QString& columna, int ancho, const QString& nombrePK, const QString& columnasPK)
{
    const QString where = QStringLiteral("Module1. AmpliarLLave(") + tabla + QStringLiteral(", ") + columna + QStringLiteral(", ")
                        + vb::CStr(ancho) + QStringLiteral(", ") + nombrePK + QStringLiteral(", ") + columnasPK + u')';
    widen(where, tabla, columna, ancho, SentenciasAmpliarLLave(Globales().TipoBD, tabla, columna, ancho, nombrePK, columnasPK));
}

void AmpliarTexto(const QString& tabla, const QString& columna, int ancho)
{
    const QString where = QStringLiteral("Module1. AmpliarTexto(") + tabla + QStringLiteral(", ") + columna + QStringLiteral(", ")
                        + vb::CStr(ancho) + u')';
    widen(where, tabla, columna, ancho, SentenciasAmpliarTexto(Globales().TipoBD, tabla, columna, ancho));
}

void PKConstraintDrop(const QString& tabla)
{
    if (isSqlServer(Globales().TipoBD))
        Globales().ConConfig.Execute(SentenciaPKConstraintDrop(tabla));
}

void PKConstraintCreate(const QString& tabla, const QString& nombre, const QString& columnas)
{
    if (isSqlServer(Globales().TipoBD))
        Globales().ConConfig.Execute(SentenciaPKConstraintCreate(tabla, nombre, columnas));
}

QString InformeAnchosRelaciones()
{
    readWidths();
    QString report;
    for (const Relation& r : relations()) {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(QStringLiteral("Select Top 1 * from ") + QLatin1String(r.table));
        for (const auto& [column, code] : r.columns) {
            const qint16 expected = codeWidth(code);
            if (rs.field(QLatin1String(column)).DefinedSize() != expected)
                report += QLatin1String(column) + QStringLiteral(" Defined Size <> ") + vb::CStr(static_cast<int>(expected)) + u'\n';
        }
    }
    return report;
}

void AnchosCampos()
{
    defaultWidths();
    AmpliarLLave(QStringLiteral("EST"), QStringLiteral("ESTCLAVE"), 8, QStringLiteral("PK_EST_CLAVE"), QStringLiteral("ESTCLAVE ASC"));
    AmpliarLLave(QStringLiteral("EXU"), QStringLiteral("EXUESTAC"), 8, QStringLiteral("PK_EXU_USUAR_ESTAC"),
                 QStringLiteral("EXUUSUAR ASC, EXUESTAC ASC"));
    AmpliarLLave(QStringLiteral("MXE"), QStringLiteral("MXEESTAC"), 8, QStringLiteral("PK_MXE_ESTAC_MAQUI"),
                 QStringLiteral("MXEESTAC ASC, MXEMAQUI ASC"));
    AmpliarTexto(QStringLiteral("USU"), QStringLiteral("USUCONTR"), 240);
    AmpliarTexto(QStringLiteral("USU"), QStringLiteral("USUESTAC"), 8);
    AmpliarTexto(QStringLiteral("INS"), QStringLiteral("INSCINIC"), 50);
    AmpliarTexto(QStringLiteral("INS"), QStringLiteral("INSCDATO"), 50);

    const QString report = InformeAnchosRelaciones();
    if (report.isEmpty())
        return;
    db::Conexion& con = Globales().ConConfig;
    const QString cadena = MaskPasswords(con.ConnectionString());
    con.Close();
    ui::MsgBox(QStringLiteral("Module1.AnchosCampos.\n") + cadena + QStringLiteral("\n\n") + report, ui::Buttons::Ok,
               ui::Icon::Critical);
    FinPrograma();
}

void LimpiaCarClave(const QString& clave, QString& columna)
{
    const QString trimmed = vb::Trim(clave);
    const QString upper = vb::UCase(trimmed);
    if (upper == QLatin1String("N"))
        columna = QStringLiteral("NXX   ");
    else if (upper == QLatin1String("FECHA") || upper == QLatin1String("TURNO") || upper == QLatin1String("FLAGS"))
        columna = trimmed + u'X';
    else
        columna = clave;
    columna = ReemplazaCaracter(columna, QStringLiteral("."), QStringLiteral(":"));
    for (const QString& c : {QStringLiteral("!"), QStringLiteral("["), QStringLiteral("]"), QString(QChar(96))})
        columna = ReemplazaCaracter(columna, c, QStringLiteral("_"));
}

QString LimpiaCarClave(const QString& clave)
{
    QString out;
    LimpiaCarClave(clave, out);
    return out;
}

void SetPruebaAmpliacion(std::function<void(const QString& tabla)> hook)
{
    testHook() = std::move(hook);
}

} // namespace vt
