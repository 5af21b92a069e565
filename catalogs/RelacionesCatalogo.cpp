#include "catalogs/RelacionesCatalogo.h"

#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Strings.h"

#include <QDateTime>
#include <QStringList>

namespace vt {

namespace {

QString L1(const char* s) { return QLatin1String(s); }

// The text of section 44 that says a level's relation exists.
int TextoExiste(NivelVTC n)
{
    switch (n) {
    case NivelVTC::EXU: return 58;
    case NivelVTC::MXE: return 59;
    case NivelVTC::PXM: return 60;
    case NivelVTC::FXP: return 61;
    case NivelVTC::CXF: return 63;
    case NivelVTC::USU: break;
    }
    return 0;
}

// The map coordinates' columns of a level ("" for none).
std::pair<const char*, const char*> ColumnasMapa(NivelVTC n)
{
    switch (n) {
    case NivelVTC::EXU: return {"ExUCoorX", "ExUCoorY"};
    case NivelVTC::MXE: return {"MXECoorX", "MXECoorY"};
    case NivelVTC::PXM: return {"PXMCoorX", "PXMCoorY"};
    default: return {"", ""};
    }
}

QString WhereRelacion(const DatosNivelVTC& d)
{
    return QStringLiteral(" where ") + L1(d.padre) + QStringLiteral("=? and ") + L1(d.hijo) + QStringLiteral("=?");
}

// "Insert into T (a, b, ...) Select ?, o.b, ... from T o where o.key=? and
// not exists (the same row of the target)": the first column takes the
// target's code, the others are copied from the source's row.
SentenciaRelacion CopiaFilas(const QString& tabla, const QStringList& columnas, const QStringList& claves,
                             const QString& origen, const QString& destino)
{
    QStringList seleccion{QStringLiteral("?")};
    for (qsizetype i = 1; i < columnas.size(); ++i)
        seleccion << QStringLiteral("o.") + columnas[i];
    QString igual;
    for (const QString& c : claves)
        igual += QStringLiteral(" and d.") + c + QStringLiteral("=o.") + c;
    const QString sql = QStringLiteral("Insert into ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", "))
        + QStringLiteral(") Select ") + seleccion.join(QStringLiteral(", ")) + QStringLiteral(" from ") + tabla
        + QStringLiteral(" o where o.") + columnas[0] + QStringLiteral("=? and not exists (Select d.") + columnas[0]
        + QStringLiteral(" from ") + tabla + QStringLiteral(" d where d.") + columnas[0] + QStringLiteral("=?") + igual
        + u')';
    return {sql, {destino, origen, destino}};
}

QStringList Columnas(std::initializer_list<const char*> nombres)
{
    QStringList out;
    for (const char* n : nombres)
        out << L1(n);
    return out;
}

} // namespace

int CoordenadaY(double azar)
{
    return 9 + int(80.0 * azar + 1.0);
}

int SiguientePosicion(db::Conexion& con, const QString& forma)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select Max(CXFPOSIC) as MAXPOS from CXF where CXFFORMA=?"),
                                         db::CursorType::Static, db::LockType::ReadOnly, {vb::Trim(forma)});
    const QVariant v = rs.Eof() ? QVariant() : rs.value(0);
    return v.isNull() ? 10 : v.toInt() + 10; // Qt form: an Integer column's value, no text is read
}

QList<QPair<QString, QVariant>> OtrasColumnasRelacion(NivelVTC n, double azar, int posicion)
{
    QList<QPair<QString, QVariant>> out;
    if (const auto [x, y] = ColumnasMapa(n); *x) {
        out.append({L1(x), 10});
        out.append({L1(y), CoordenadaY(azar)});
    }
    if (n == NivelVTC::PXM) {
        out.append({QStringLiteral("PXMFIMON"), QDateTime(QDate(2011, 1, 1), QTime(0, 0))});
        out.append({QStringLiteral("PXMMONID"), 7});
        for (const char* c : {"PXMREVI1", "PXMREVI2", "PXMREVI3", "PXMREVI4"})
            out.append({L1(c), 0});
    }
    if (n == NivelVTC::CXF) {
        out.append({QStringLiteral("CXFPOSIC"), posicion});
        out.append({QStringLiteral("CXFANCHO"), 1});
    }
    return out;
}

ParRelacion ParDeNivel(NivelVTC n, const QString& padre, const QString& hijo)
{
    if (n == NivelVTC::CXF)
        return {vb::Trim(padre), vb::Trim(hijo)};
    return {padre, hijo};
}

bool Conecta(db::Conexion& con, NivelVTC n, const QString& padre, const QString& hijo, double azar)
{
    const DatosNivelVTC& d = DatosNivel(n);
    const ParRelacion p = ParDeNivel(n, padre, hijo);
    const int posicion = n == NivelVTC::CXF ? SiguientePosicion(con, p.padre) : 0;
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from ") + L1(d.relacion) + WhereRelacion(d),
                                         db::CursorType::Dynamic, db::LockType::Optimistic, {p.padre, p.hijo});
    if (!rs.Eof())
        return false;
    rs.AddNew();
    rs.setValue(L1(d.padre), p.padre);
    rs.setValue(L1(d.hijo), p.hijo);
    for (const auto& [campo, valor] : OtrasColumnasRelacion(n, azar, posicion))
        rs.setValue(campo, valor);
    rs.Update();
    return true;
}

QString MensajeRelacionExiste(NivelVTC n, const QString& padre, const QString& hijo)
{
    return vb::Trim(hijo) + QStringLiteral(" => ") + vb::Trim(padre) + u'\n' + LangText(TextoExiste(n), 44);
}

bool Desconecta(db::Conexion& con, NivelVTC n, const QString& padre, const QString& hijo)
{
    const DatosNivelVTC& d = DatosNivel(n);
    const ParRelacion p = ParDeNivel(n, padre, hijo);
    return con.Execute(QStringLiteral("Delete from ") + L1(d.relacion) + WhereRelacion(d), {p.padre, p.hijo}) > 0;
}

QString MensajeSinRelacion(NivelVTC n, const QString& padre, const QString& hijo)
{
    return L1(DatosNivel(n).relacion) + QStringLiteral(". NoMatch.\n") + padre + u' ' + hijo;
}

SentenciaRelacion RelacionaMaquinaConProductos(const QString& maquina)
{
    return {QStringLiteral("Insert into PXM (PXMMAQUI, PXMPRODU) Select ?, PRO.PROCLAVE from PRO where not exists "
                           "(Select PXMMAQUI, PXMPRODU from PXM where PXMPRODU=PROCLAVE and PXMMAQUI=?)"),
            {maquina, maquina}};
}

SentenciaRelacion RelacionaProductoConMaquinas(const QString& producto)
{
    return {QStringLiteral("Insert into PXM (PXMMAQUI, PXMPRODU) Select MAQ.MAQCLAVE, ? from MAQ where not exists "
                           "(Select PXMMAQUI, PXMPRODU from PXM where PXMMAQUI=MAQCLAVE and PXMPRODU=?)"),
            {producto, producto}};
}

QList<SentenciaRelacion> CopiaMaquina(const QString& origen, const QString& destino)
{
    const QStringList cxp = Columnas(
        {"CXPMAQUI", "CXPPRODU", "CXPCARAC", "CXPANALI", "CXPLIMIT", "CXPDECIM", "CXPLINFE", "CXPLMEDE", "CXPLSUPE",
         "CXPLINFN", "CXPMEDIA", "CXPLSUPN", "CXPLINFC", "CXPLSUPC", "CXPTSUBG", "CXPETAPA", "CXPCPMIN", "CXPNMUES",
         "CXPCAPTU", "CXPCATAL", "CXPEQUIP", "CXPPUERT", "CXPCANAL", "CXPEQOP2", "CXPEQOP4", "CXPFORMU", "CXPCRITI",
         "CXPCOSTO", "CXPINFOP", "CXPAVI01", "CXPAVI02", "CXPAVI03", "CXPCOORX", "CXPCOORY", "CXPEQOP3", "CXPDISPO",
         "CXPANCHO", "CXPLINEB", "CXPLMEEB", "CXPLSUEB", "CXPLINEC", "CXPLMEEC", "CXPLSUEC"});
    const QStringList esp = Columnas({"ESPMAQUI", "ESPPRODU", "ESPCARAC", "ESPFECHA", "ESPLINFE", "ESPLMEDE", "ESPLSUPE",
                                      "ESPLINFN", "ESPLMEDN", "ESPLSUPN", "ESPLINEB", "ESPLMEEB", "ESPLSUEB", "ESPLINEC",
                                      "ESPLMEEC", "ESPLSUEC"});
    const QStringList pxm = Columnas({"PXMMAQUI", "PXMPRODU", "PXMCOORX", "PXMCOORY", "PXMFIMON", "PXMMONID", "PXMSUPV1",
                                      "PXMSUPV2", "PXMSUPV3", "PXMSUPV4"});
    return {CopiaFilas(QStringLiteral("CXP"), cxp, Columnas({"CXPPRODU", "CXPCARAC"}), origen, destino),
            CopiaFilas(QStringLiteral("ESP"), esp, Columnas({"ESPPRODU", "ESPCARAC", "ESPFECHA"}), origen, destino),
            CopiaFilas(QStringLiteral("PXM"), pxm, Columnas({"PXMPRODU"}), origen, destino)};
}

} // namespace vt
