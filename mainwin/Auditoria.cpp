#include "mainwin/Auditoria.h"

#include "core/ConexionBD.h"
#include "core/Globales.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/GrabaLog.h"

namespace vt {

namespace {

bool esSqlServer(const QString& tipo)
{
    return tipo == tipobd::SqlServer || tipo == tipobd::MsOleDbSql;
}

} // namespace

QString CaptionAuditoria()
{
    const EstadoGlobal& g = Globales();
    QString lugar;
    if (g.TipoBD == tipobd::Jet)
        lugar = g.CarpetaHojas + g.BaseHoja;
    else if (esSqlServer(g.TipoBD))
        lugar = g.ServidorBD + u'/' + g.CatalogoBD;
    else if (g.TipoBD == tipobd::Informix)
        lugar = g.CatalogoBD + u'@' + g.ServidorBD;
    else if (g.TipoBD == tipobd::Sybase)
        lugar = g.ServidorBD + u'.' + g.CatalogoBD;
    return LangText(0, 67) + QStringLiteral("  ") + lugar;
}

QString OrdenLogInicial()
{
    return QStringLiteral(" order by FECHA DESC");
}

QString ConsultaLog(const QString& orden)
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet)
        return QStringLiteral("Select CSTR(FECHA) as sFECHA, * from ") + g.TablaLog + orden;
    return QStringLiteral("Select CONVERT(VARCHAR, FECHA, 113) AS sFECHA, * from ") + g.TablaLog + orden;
}

QString ConsultaAudit()
{
    const EstadoGlobal& g = Globales();
    // Rows copied without a date are listed with an empty one: reading the
    // trail never writes a date into it.
    if (g.TipoBD == tipobd::Jet)
        return QStringLiteral("Select IIf(FECHA Is Null, '', CSTR(FECHA)) as sFecha, * from ") + g.TablaAudit
               + QStringLiteral(" order by N");
    return QStringLiteral("Select CONVERT(VARCHAR, FECHA, 113) AS sFecha, * from ") + g.TablaAudit
           + QStringLiteral(" order by N");
}

QString OrdenLogClic(const QString& orden, const QString& columna)
{
    QString c = vb::Trim(columna);
    if (vb::UCase(c) == QLatin1String("SFECHA"))
        c = QStringLiteral("FECHA");
    const QString clausula = QStringLiteral(" order by ") + c;
    if (vb::UCase(orden).startsWith(vb::UCase(clausula + u' ')))
        return clausula + (vb::UCase(orden).endsWith(QLatin1String("ASC")) ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return clausula + QStringLiteral(" ASC");
}

QString FiltroGrid(QList<CeldaFiltro>& celdas)
{
    QStringList condiciones;
    for (CeldaFiltro& c : celdas) {
        const QString t = c.texto;
        if (vb::Trim(t).isEmpty() || t == QLatin1String("%"))
            continue;
        switch (c.tipo) {
        case CeldaFiltro::Tipo::Numero:
            condiciones << c.columna + QStringLiteral(" = ") + t;
            break;
        case CeldaFiltro::Tipo::Fecha:
            break;
        case CeldaFiltro::Tipo::Texto:
            if (t.size() == 1)
                c.texto = t + u'%';
            condiciones << c.columna + QStringLiteral(" LIKE '") + t + QStringLiteral("%'");
            break;
        }
    }
    return condiciones.join(QStringLiteral(" AND "));
}

QString ArchivoExportacion(bool audit, double ahora)
{
    return Globales().RutaApp + (audit ? QStringLiteral("RA_Audit_") : QStringLiteral("RA_Log_"))
           + vb::FormatDate(ahora, QStringLiteral("yymmdd_hhnnss")) + QStringLiteral(".xls");
}

QString TextoExportacion(const QStringList& encabezados, const QList<QStringList>& filas)
{
    const auto linea = [](const QStringList& campos) {
        QStringList l;
        for (const QString& c : campos)
            l << u' ' + c;
        return l.join(u'\t') + QStringLiteral("\r\n");
    };
    QString out = linea(encabezados);
    for (const QStringList& f : filas)
        out += linea(f);
    return out;
}

QString AccionRazonDe(const QString& fecha, const QString& usuario, const QString& accion)
{
    return LangText(13, 67) + u' ' + vb::Trim(fecha) + u' ' + vb::Trim(usuario) + QStringLiteral(": ") + accion;
}

void GuardaRazonEntrada(const QString& fecha, const QString& usuario, const QString& accion, const QString& razon)
{
    if (vb::Trim(razon).isEmpty())
        return;
    GrabaLogConRazon(AccionRazonDe(fecha, usuario, accion), razon);
}

} // namespace vt
