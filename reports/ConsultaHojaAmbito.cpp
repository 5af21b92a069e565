#include "reports/ConsultaHojaAmbito.h"

#include "core/selection/Filtros.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

namespace vt {

ConsultaHojaT ConsultaHojaAmbito(const ArregloCaracteristicas& caracteristicas, const QString& tabla, double desde,
                                 double hasta, const QString& filtro, const QString& tipo)
{
    return ConsultaHojaAmbito(caracteristicas, tabla, desde, hasta, filtro, tipo, BaseFecha::Fabricacion);
}

ConsultaHojaT ConsultaHojaAmbito(const ArregloCaracteristicas& caracteristicas, const QString& tabla, double desde,
                                 double hasta, const QString& filtro, const QString& tipo, BaseFecha base)
{
    ConsultaHojaT q;
    const QString columnas =
        caracteristicas.isEmpty() || caracteristicas[0].ColumnasSelect.isEmpty() ? ColumnasReservadas
                                                                                 : caracteristicas[0].ColumnasSelect;
    QString sql = QStringLiteral("Select ") + columnas + QStringLiteral(" from ") + tabla;
    if (base == BaseFecha::Caducidad) {
        sql += QStringLiteral(" where (CADUCI >= ?) and (CADUCI <= ?)");
        q.params << vb::FormatDate(desde, QStringLiteral("yymmdd")) << vb::FormatDate(hasta, QStringLiteral("yymmdd"));
    } else {
        sql += QStringLiteral(" where (Fecha >= ?) and (Fecha <= ?)");
        q.params << vb::FromDate(desde) << vb::FromDate(hasta);
    }
    const QString f = vb::Trim(filtro);
    if (!f.isEmpty()) {
        const FiltroSQL a = AnalizaFiltro(f, ColumnasFiltro(caracteristicas), tipo);
        if (!a.valido) {
            q.error = a.error;
            q.params.clear();
            return q;
        }
        if (!a.sql.isEmpty()) {
            sql += QStringLiteral(" and (") + a.sql + QLatin1Char(')');
            q.params << a.params;
        }
    }
    q.sql = sql + QStringLiteral(" order by Fecha,N");
    return q;
}

} // namespace vt
