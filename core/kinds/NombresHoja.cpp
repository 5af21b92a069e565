#include "core/kinds/NombresHoja.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString claveTabla(const QString& prefijo, const QString& f, const QString& m, const QString& p)
{
    return TablaSQL(prefijo + vb::Trim(f) + u'_' + vb::Trim(m) + u'_' + vb::Trim(p));
}

} // namespace

bool CodigoValidoHoja(const QString& codigo)
{
    const QString t = vb::Trim(codigo);
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(".."))
        return false;
    for (const QChar c : codigo)
        if (c.unicode() < 32 || QStringLiteral("/\\[]'\";:*?<>|`").contains(c))
            return false;
    return true;
}

NombresHoja NombresHojaDe(const QString& formato, const QString& maquina, const QString& producto)
{
    const EstadoGlobal& g = Globales();
    NombresHoja n;
    if (g.TipoBD == tipobd::Jet) {
        n.base = vb::Trim(formato) + u'/' + vb::Trim(maquina) + u'/' + producto + QStringLiteral(".mdb");
        n.datos = QStringLiteral("Datos");
        n.log = QStringLiteral("Log");
        n.audit = QStringLiteral("Audit");
        n.cadena = ConnStr(files::joinPath(g.CarpetaHojas, n.base));
    } else if (EsTipoBD(g.TipoBD)) {
        n.base = SQLFileDat(g.CatalogoBD);
        n.datos = claveTabla(QStringLiteral("Datos_"), formato, maquina, producto);
        n.log = claveTabla(QStringLiteral("Log_"), formato, maquina, producto);
        n.audit = claveTabla(QStringLiteral("Audit_"), formato, maquina, producto);
        n.cadena = ConnStr(n.base);
    }
    return n;
}

} // namespace vt
