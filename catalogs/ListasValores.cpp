#include "catalogs/ListasValores.h"

#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString Desc(int idioma)
{
    return QStringLiteral("AXCDESC") + vb::CStr(double(idioma));
}

} // namespace

QString ConsultaListas()
{
    return QStringLiteral("Select distinct AXCTABLA from AXC order by AXCTABLA");
}

ConsultaVTC ConsultaElementos(const std::array<int, 7>& orden, const std::optional<QString>& lista)
{
    QString sql = QStringLiteral("Select AXCTABLA,AXCCLAVE,") + Desc(orden[0]) + QStringLiteral(",AXCVALOR");
    for (std::size_t i = 1; i < orden.size(); ++i)
        sql += u',' + Desc(orden[i]);
    sql += QStringLiteral(" from AXC");
    if (!lista)
        return {sql, {}};
    return {sql + QStringLiteral(" where AXCTABLA = ? order by AXCCLAVE"), {*lista}};
}

ConjuntoClave ConjuntoClaveLista(int idioma)
{
    if (IdiomaDBCS(idioma))
        return {RechazadosDBCS(), true};
    return {LetrasYDigitos() + QStringLiteral("!#$%&/()={}[]_+-*.:"), false};
}

QString ValidarSBCS(const QString& clave, const QString& permitidos, const QString& extra)
{
    return LimpiaClave(clave, permitidos + extra, true);
}

QString ValidarDBCS(const QString& clave, const QString& rechazados)
{
    return LimpiaClave(clave, rechazados, false);
}

ElementoAXC CompletaElemento(const ElementoAXC& e, const QString& listaActual, int idioma)
{
    ElementoAXC out;
    out.tabla = vb::UCase(vb::Trim(e.tabla));
    if (out.tabla.isEmpty())
        out.tabla = listaActual;
    out.clave = vb::UCase(vb::Trim(e.clave));
    if (out.clave.isEmpty())
        out.clave = QStringLiteral("..");
    out.valor = vb::Trim(e.valor).isEmpty() ? QStringLiteral("1") : e.valor;
    const ConjuntoClave c = ConjuntoClaveLista(idioma);
    for (QString* k : {&out.tabla, &out.clave})
        *k = c.rechazados ? ValidarDBCS(*k, c.caracteres) : ValidarSBCS(*k, c.caracteres, QString());
    return out;
}

} // namespace vt
