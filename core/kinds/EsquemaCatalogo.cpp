#include "core/kinds/EsquemaCatalogo.h"

#include "core/kinds/ConexionBD.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"

#include <QDate>

namespace vt {

namespace {

ColumnaBD T(const QString& name, int width)
{
    return {name, TipoColumna::Texto, width, false};
}
ColumnaBD D(const QString& name) { return {name, TipoColumna::Doble, 0, false}; }
ColumnaBD S(const QString& name) { return {name, TipoColumna::Entero, 0, false}; }
ColumnaBD F(const QString& name) { return {name, TipoColumna::Fecha, 0, false}; }

// The seven description columns of a table.
QList<ColumnaBD> descriptions(const QString& prefix)
{
    QList<ColumnaBD> out;
    for (int i = 1; i <= 7; ++i)
        out << T(prefix + QStringLiteral("DESC") + vb::CStr(i), 40);
    return out;
}

TablaBD table(const QString& name, QList<ColumnaBD> cols, const QString& pkName, const QStringList& pk)
{
    for (ColumnaBD& c : cols)
        if (pk.contains(c.nombre))
            c.requerida = true;
    TablaBD t;
    t.nombre = name;
    t.columnas = std::move(cols);
    t.nombrePK = pkName;
    t.clavePK = pk;
    return t;
}

QList<TablaBD> makeCatalog()
{
    QList<TablaBD> out;
    out << table(QStringLiteral("USU"),
                 {T("USUCLAVE", 8), T("USUDESCR", 40), T("USUCONTR", 240), T("USUPROFI", 8), T("USUPODER", 14),
                  T("USUGRAFI", 100), T("USUREPOR", 100), T("USUSSTAT", 1), F("USUBEGIN"), T("USUEMAIL", 100),
                  T("USUESTAC", 8), S("USURCOLI"), S("USURCOLF"), S("USUTWMOD"), F("UsuCreDa"), T("UsuCreBy", 10),
                  T("UsuLstOn", 19), T("UsuLstOf", 19), S("UsuTries"), F("UsuTryTi")},
                 "PK_USU_CLAVE", {"USUCLAVE"});
    out << table(QStringLiteral("EST"),
                 QList<ColumnaBD>{T("ESTCLAVE", 8)} + descriptions("EST") + QList<ColumnaBD>{T("ESTMAPA", 255), T("ESTMAQUI", 8)},
                 "PK_EST_CLAVE", {"ESTCLAVE"});
    out << table(QStringLiteral("MAQ"),
                 QList<ColumnaBD>{T("MAQCLAVE", 8)} + descriptions("MAQ")
                     + QList<ColumnaBD>{T("MAQMAPA", 255), T("MAQPRODU", 16), T("MAQFORMA", 8)},
                 "PK_MAQ_CLAVE", {"MAQCLAVE"});
    out << table(QStringLiteral("PRO"), QList<ColumnaBD>{T("PROCLAVE", 16)} + descriptions("PRO") + QList<ColumnaBD>{T("PROMAPA", 255)},
                 "PK_PRO_CLAVE", {"PROCLAVE"});
    out << table(QStringLiteral("FRM"), QList<ColumnaBD>{T("FRMCLAVE", 8)} + descriptions("FRM") + QList<ColumnaBD>{T("FRMTIPO", 1)},
                 "PK_FRM_CLAVE", {"FRMCLAVE"});
    out << table(QStringLiteral("CAR"), QList<ColumnaBD>{T("CARCLAVE", 8)} + descriptions("CAR") + QList<ColumnaBD>{T("CARUNIDM", 20)},
                 "PK_CAR_CLAVE", {"CARCLAVE"});
    out << table(QStringLiteral("INS"),
                 {T("INSCLAVE", 8), T("INSDESCR", 40), T("INSTIPOC", 10), T("INSBAUDI", 10), T("INSPARID", 1), T("INSBDATO", 1),
                  T("INSBPARO", 3), S("INSHNDSH"), S("INSDTRA"), S("INSRTSA"), S("INSBUFFE"), S("INSRCVTH"), T("INSRMTIP", 50),
                  D("INSTCPPR"), T("INSCINIC", 50), T("INSCDATO", 50), S("INSINICI"), S("INSTERMI"), T("INSTABLA", 50)},
                 "PK_INS_CLAVE", {"INSCLAVE"});
    {
        QList<ColumnaBD> cols{T("TEXCLAVE", 8)};
        for (int i = 1; i <= 7; ++i)
            cols << T(QStringLiteral("TEXLIN0") + vb::CStr(i), 198);
        out << table(QStringLiteral("TEX"), cols, "PK_TEX_CLAVE", {"TEXCLAVE"});
    }
    out << table(QStringLiteral("EXU"), {T("EXUUSUAR", 8), T("EXUESTAC", 8), D("ExUCoorX"), D("ExUCoorY"), S("ExUDispo")},
                 "PK_EXU_USUAR_ESTAC", {"EXUUSUAR", "EXUESTAC"});
    out << table(QStringLiteral("MXE"), {T("MXEESTAC", 8), T("MXEMAQUI", 8), D("MXECoorX"), D("MXECoorY"), S("MxEDispo")},
                 "PK_MXE_ESTAC_MAQUI", {"MXEESTAC", "MXEMAQUI"});
    out << table(QStringLiteral("PXM"),
                 {T("PXMMAQUI", 8), T("PXMPRODU", 16), D("PXMCOORX"), D("PXMCOORY"), S("PXMDISPO"), F("PXMFIMON"), D("PXMMONID"),
                  T("PXMSUPV1", 8), T("PXMSUPV2", 8), T("PXMSUPV3", 8), T("PXMSUPV4", 8), S("PXMREVI1"), S("PXMREVI2"),
                  S("PXMREVI3"), S("PXMREVI4")},
                 "PK_PXM_MAQUI_PRODU", {"PXMMAQUI", "PXMPRODU"});
    out << table(QStringLiteral("FXP"), {T("FXPPRODU", 16), T("FXPFORMA", 8)}, "PK_FXP_PRODU_FORMA", {"FXPPRODU", "FXPFORMA"});
    out << table(QStringLiteral("CXF"),
                 {T("CXFFORMA", 8), T("CXFCARAC", 8), S("CXFPOSIC"), S("CXFANCHO"), T("CXFUFORM", 8), T("CXFUMAQU", 8),
                  T("CXFUPROD", 16), T("CXFUCARA", 8)},
                 "PK_CXF_FORMA_CARAC", {"CXFFORMA", "CXFCARAC"});
    out << table(QStringLiteral("CXP"),
                 {T("CXPMAQUI", 8), T("CXPPRODU", 16), T("CXPCARAC", 8), T("CXPANALI", 1), T("CXPLIMIT", 1), S("CXPDECIM"),
                  D("CXPLINFE"), D("CXPLMEDE"), D("CXPLSUPE"), D("CXPLINFN"), D("CXPMEDIA"), D("CXPLSUPN"), D("CXPLINFC"),
                  D("CXPLSUPC"), S("CXPTSUBG"), T("CXPETAPA", 1), D("CXPCPMIN"), D("CXPNMUES"), T("CXPCAPTU", 1),
                  T("CXPCATAL", 8), T("CXPEQUIP", 8), S("CXPPUERT"), T("CXPCANAL", 3), T("CXPEQOP2", 1), T("CXPEQOP4", 1),
                  T("CXPFORMU", 120), S("CXPCRITI"), D("CXPCOSTO"), T("CXPINFOP", 8), T("CXPAVI01", 8), T("CXPAVI02", 8),
                  T("CXPAVI03", 8), D("CXPCOORX"), D("CXPCOORY"), T("CXPEQOP3", 10), S("CXPDISPO"), S("CXPANCHO"),
                  D("CXPLINEB"), D("CXPLMEEB"), D("CXPLSUEB"), D("CXPLINEC"), D("CXPLMEEC"), D("CXPLSUEC"), T("CXPREQUE", 1)},
                 "PK_CXP_MAQUI_PRODU_CARAC", {"CXPMAQUI", "CXPPRODU", "CXPCARAC"});
    out << table(QStringLiteral("ESP"),
                 {T("ESPMAQUI", 8), T("ESPPRODU", 16), T("ESPCARAC", 8), F("ESPFECHA"), D("ESPLINFE"), D("ESPLMEDE"), D("ESPLSUPE"),
                  D("ESPLINFN"), D("ESPLMEDN"), D("ESPLSUPN"), D("ESPLINEB"), D("ESPLMEEB"), D("ESPLSUEB"), D("ESPLINEC"),
                  D("ESPLMEEC"), D("ESPLSUEC")},
                 "PK_ESP_MAQUI_PRODU_CARAC_FECHA", {"ESPMAQUI", "ESPPRODU", "ESPCARAC", "ESPFECHA"});
    out << table(QStringLiteral("AXC"), QList<ColumnaBD>{T("AXCTABLA", 8), T("AXCCLAVE", 8), D("AXCVALOR")} + descriptions("AXC"),
                 "PK_AXC_TABLA_Clave", {"AXCTABLA", "AXCCLAVE"});
    return out;
}

QList<TablaBD> makeWork()
{
    QList<TablaBD> out;
    out << table(QStringLiteral("INFORME"),
                 {T("TITULO", 50), S("Margen"), S("Rens"), S("Cols"), T("Font", 50), D("Ptos"), S("Negr"), S("Ital")},
                 "PK_INFORME_TITULO", {"TITULO"});
    out << table(QStringLiteral("CERTIFI"), {T("Arch", 255), T("Conc", 100), T("Text", 255)}, QString(), {});
    {
        QList<ColumnaBD> cols{T("Formato", 60), T("Maquina", 60), T("Proceso", 60), T("Tipo", 60), T("Caracteristica", 60)};
        for (const char* n : {"Datos", "DatosP", "Media", "DesvStd", "EspInf", "EspSup", "CtlInf", "CtlSup", "Minimo", "Maximo",
                              "DC", "pDC", "DE_DC", "pDE_DC", "FE", "pFE", "Cnf", "CPK", "PPK"})
            cols << D(QString::fromLatin1(n));
        out << table(QStringLiteral("MR5"), cols, QString(), {});
    }
    // The compliance report's rows of its last run, emptied and filled by
    // each run; the keys as wide as MR5's.
    out << table(QStringLiteral("C"),
                 {T("Area", 10), T("Maquina", 60), T("Proceso", 60), T("Formato", 60), T("Caracteristica", 60),
                  D("nPlan"), D("nReal"), D("nFuera"), D("nBitacora"), D("CP"), D("CPK")},
                 QString(), {});
    // Only ever opened to detach a grid from a sheet; it holds nothing.
    out << table(QStringLiteral("FORMULA"), {T("FORMULA", 120)}, QString(), {});
    return out;
}

QList<TablaBD> makeSheet()
{
    const auto reserved = [](bool counter) {
        return QList<ColumnaBD>{{"N", counter ? TipoColumna::Contador : TipoColumna::Largo, 0, true},
                                {"FECHA", TipoColumna::Fecha, 0, true},
                                {"TURNO", TipoColumna::Entero, 0, true},
                                {"OPERADOR", TipoColumna::Texto, 20, true},
                                {"BITACORA", TipoColumna::Memo, 0, false},
                                {"FLAGS", TipoColumna::Entero, 0, false}};
    };
    QList<TablaBD> out;
    TablaBD datos = table(QStringLiteral("Datos"), reserved(true), QString(), {});
    datos.indiceUnicoN = true;
    datos.indices << qMakePair(QStringLiteral("FECHA_N"), QStringLiteral("FECHA, N"));
    out << datos;
    out << table(QStringLiteral("Log"),
                 {{"FECHA", TipoColumna::Fecha, 0, true},
                  {"USUARIO", TipoColumna::Texto, 20, true},
                  {"ACCION", TipoColumna::Texto, 250, true},
                  {"RAZON", TipoColumna::Texto, 250, false}},
                 QString(), {});
    out << table(QStringLiteral("Audit"), reserved(false), QString(), {});
    return out;
}

bool isSqlServer(const QString& k) { return k == tipobd::SqlServer || k == tipobd::MsOleDbSql; }

} // namespace

const ColumnaBD* TablaBD::columna(const QString& name) const
{
    for (const ColumnaBD& c : columnas)
        if (c.nombre.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<TablaBD>& TablasCatalogo()
{
    static const QList<TablaBD> t = makeCatalog();
    return t;
}

const TablaBD& TablaSEC()
{
    static const TablaBD t = table(QStringLiteral("SEC"), {T("ITEM", 10), T("VALOR", 10)}, QString(), {});
    return t;
}

const QList<TablaBD>& TablasTrabajo()
{
    static const QList<TablaBD> t = makeWork();
    return t;
}

const QList<TablaBD>& TablasHojaBasica()
{
    static const QList<TablaBD> t = makeSheet();
    return t;
}

const TablaBD* BuscaTabla(const QString& name)
{
    for (const QList<TablaBD>* set : {&TablasCatalogo(), &TablasTrabajo(), &TablasHojaBasica()})
        for (const TablaBD& t : *set)
            if (t.nombre.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    if (name.compare(QLatin1String("SEC"), Qt::CaseInsensitive) == 0)
        return &TablaSEC();
    return nullptr;
}

QString TipoColumnaSQL(const QString& k, const ColumnaBD& c)
{
    const bool jet = k == tipobd::Jet;
    const bool mssql = isSqlServer(k);
    const bool sybase = k == tipobd::Sybase;
    const bool informix = k == tipobd::Informix;
    if (!jet && !mssql && !sybase && !informix)
        return QString();
    switch (c.tipo) {
    case TipoColumna::Texto: {
        const QString w = u'(' + vb::CStr(c.ancho) + u')';
        return (jet ? QStringLiteral("TEXT") : sybase ? QStringLiteral("VARCHAR") : QStringLiteral("NVARCHAR")) + w;
    }
    case TipoColumna::Memo:
        return jet ? QStringLiteral("MEMO") : mssql ? QStringLiteral("NTEXT") : sybase ? QStringLiteral("TEXT") : QStringLiteral("LVARCHAR");
    case TipoColumna::Doble:
        return jet || sybase ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    case TipoColumna::Entero:
        return jet ? QStringLiteral("SHORT") : QStringLiteral("SMALLINT");
    case TipoColumna::Largo:
        return jet ? QStringLiteral("LONG") : QStringLiteral("INT");
    case TipoColumna::Fecha:
        return informix ? QStringLiteral("DATETIME YEAR TO SECOND") : QStringLiteral("DATETIME");
    case TipoColumna::Contador:
        return jet ? QStringLiteral("COUNTER") : mssql ? QStringLiteral("INT IDENTITY")
               : sybase                        ? QStringLiteral("INT DEFAULT AUTOINCREMENT")
                                               : QStringLiteral("SERIAL");
    }
    return QString();
}

QStringList CreaTablaSQL(const QString& k, const TablaBD& t)
{
    if (TipoColumnaSQL(k, T("X", 1)).isEmpty())
        return {};
    QStringList defs;
    for (const ColumnaBD& c : t.columnas) {
        QString d = c.nombre + u' ' + TipoColumnaSQL(k, c);
        if (c.requerida)
            d += QStringLiteral(" NOT NULL");
        defs << d;
    }
    const QString key = t.clavePK.join(QStringLiteral(", "));
    if (!t.nombrePK.isEmpty()) {
        if (k == tipobd::Informix)
            defs << QStringLiteral("PRIMARY KEY (") + key + QStringLiteral(") CONSTRAINT ") + t.nombrePK;
        else
            defs << QStringLiteral("CONSTRAINT ") + t.nombrePK + QStringLiteral(" PRIMARY KEY")
                        + (isSqlServer(k) ? QStringLiteral(" CLUSTERED") : QString()) + QStringLiteral(" (") + key + u')';
    }
    QStringList out{QStringLiteral("CREATE TABLE ") + t.nombre + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')'};
    if (t.indiceUnicoN)
        out << QStringLiteral("CREATE UNIQUE INDEX N ON ") + t.nombre + QStringLiteral(" (N)");
    for (const auto& [name, cols] : t.indices)
        if (k != tipobd::Informix)
            out << QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + t.nombre + QStringLiteral(" (") + cols + u')';
    return out;
}

QStringList SentenciasEsquema(const QString& k, const QList<TablaBD>& tablas)
{
    QStringList out;
    for (const TablaBD& t : tablas)
        out << CreaTablaSQL(k, t);
    return out;
}

void CreaTablas(db::Conexion& con, const QString& k, const QList<TablaBD>& tablas)
{
    const QStringList sql = SentenciasEsquema(k, tablas);
    con.BeginTrans();
    try {
        for (const QString& s : sql)
            con.Execute(s);
        con.CommitTrans();
    } catch (...) {
        con.RollbackTrans();
        throw;
    }
}

const QList<QPair<QString, QVariant>>& ValoresNuevoCXP()
{
    static const QList<QPair<QString, QVariant>> v = [] {
        QList<QPair<QString, QVariant>> o;
        const auto add = [&o](const char* n, const QVariant& x) { o << qMakePair(QString::fromLatin1(n), x); };
        const QVariant empty = QString();
        add("CXPANALI", QStringLiteral("V"));
        add("CXPLIMIT", QStringLiteral("B"));
        add("CXPDECIM", 2);
        add("CXPLINFE", -2.0);
        add("CXPLMEDE", 0.0);
        add("CXPLSUPE", 2.0);
        add("CXPLINFN", 0.0);
        add("CXPMEDIA", 0.0);
        add("CXPLSUPN", 0.0);
        add("CXPLINFC", -999999.0);
        add("CXPLSUPC", 999999.0);
        add("CXPTSUBG", 1);
        add("CXPETAPA", QStringLiteral("H"));
        add("CXPCPMIN", -1.0);
        add("CXPNMUES", 30.0);
        add("CXPCAPTU", QStringLiteral("M"));
        add("CXPCATAL", empty);
        add("CXPEQUIP", empty);
        add("CXPPUERT", 1);
        add("CXPCANAL", empty);
        add("CXPEQOP2", empty);
        add("CXPEQOP4", QStringLiteral("D"));
        add("CXPFORMU", empty);
        add("CXPCRITI", 3);
        add("CXPCOSTO", 10.0);
        add("CXPINFOP", empty);
        add("CXPAVI01", empty);
        add("CXPAVI02", empty);
        add("CXPAVI03", empty);
        add("CXPCOORX", 10.0);
        add("CXPCOORY", 10.0);
        add("CXPEQOP3", empty);
        add("CXPDISPO", 0);
        add("CXPANCHO", 1);
        add("CXPLINEB", -3.0);
        add("CXPLMEEB", 0.0);
        add("CXPLSUEB", 3.0);
        add("CXPLINEC", -4.0);
        add("CXPLMEEC", 0.0);
        add("CXPLSUEC", 4.0);
        add("CXPREQUE", QStringLiteral("N"));
        return o;
    }();
    return v;
}

QList<QPair<QString, QVariant>> ValoresNuevoPXM()
{
    return {qMakePair(QStringLiteral("PXMFIMON"), QVariant(QDate(2011, 1, 1))), qMakePair(QStringLiteral("PXMMONID"), QVariant(7.0))};
}

} // namespace vt
