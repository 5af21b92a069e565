#include "core/selection/Periodos.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Vb.h"

#include <QDateTime>

namespace vt {

EstadoSeleccion& Seleccion()
{
    static EstadoSeleccion s;
    return s;
}

namespace {

QString dos(int n)
{
    return vb::Format(n, QStringLiteral("00"));
}

QString hhnn(double fecha)
{
    return dos(vb::Hour(fecha)) + u':' + dos(vb::Minute(fecha));
}

// The day boundary: the label of the first shift, midnight without a table.
QString limiteDia()
{
    const auto& p = Parametros();
    return p.EtiquetasTurno.isEmpty() ? QStringLiteral("00:00") : p.EtiquetasTurno.first();
}

double soloFecha(double fecha)
{
    return vb::DateSerial(vb::Year(fecha), vb::Month(fecha), vb::Day(fecha));
}

// Monday of the date's week (weeks begin on Monday).
double lunesDe(double fecha)
{
    const int desdeLunes = (vb::Weekday(fecha) + 5) % 7;   // Monday 0 ... Sunday 6
    return soloFecha(fecha) - desdeLunes;
}

} // namespace

double ValorFecha(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return vb::ToDate(v.toDateTime());
    case QMetaType::QDate:
        return vb::ToDate(v.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();   // Qt form: a number already, nothing is parsed
    default:
        return vb::CDate(v.toString());
    }
}

QString ClavePeriodo(const db::Recordset& rs, const QString& letra)
{
    const QString l = vb::UCase(vb::Left(letra, 1));
    if (l == u"I")
        return vb::Format(double(rs.value(QStringLiteral("N")).toLongLong()), QStringLiteral("0"));
    if (l != u"M" && l != u"W" && l != u"D" && l != u"T" && l != u"S" && l != u"H")
        return {};
    const double f = ValorFecha(rs.value(QStringLiteral("FECHA")));
    const QString anio = vb::Format(vb::Year(f), QStringLiteral("0000"));
    if (l == u"M")
        return anio + u'/' + dos(vb::Month(f));
    if (l == u"W")
        return anio + u'/' + dos(vb::WeekOfYear(f));
    const QString dia = anio + u'/' + dos(vb::Month(f)) + u'/' + dos(vb::Day(f));
    if (l == u"D")
        return dia;
    if (l == u"H")
        return dia + u' ' + dos(vb::Hour(f));
    const QVariant turno = rs.value(QStringLiteral("TURNO"));
    return dia + (turno.isNull() ? QString() : vb::Trim(turno.toString()));
}

QString ClavePeriodo(const QString& letra)
{
    return ClavePeriodo(Seleccion().RsAnalisis, letra);
}

QString FechaDMA(double fecha)
{
    return vb::FormatDate(fecha, QStringLiteral("d/mm/yyyy"));
}

QString TurnoDeHora(double hora)
{
    const auto& p = Parametros();
    const int hn = vb::Hour(hora) * 100 + vb::Minute(hora);
    for (int i = 0; i < p.FinTurno.size() && i < p.NombresTurno.size(); ++i)
        if (p.FinTurno[i] > hn)
            return p.NombresTurno[i];
    return QStringLiteral(" ");
}

QString InicioPeriodo(double fecha, const QString& letra)
{
    const QString l = vb::UCase(vb::Left(letra, 1));
    const QString L = limiteDia();
    const bool antes = hhnn(fecha) < L;
    const double dia = soloFecha(fecha);
    const QString cola = u' ' + L + QStringLiteral(":00");
    if (l == u"H")
        return FechaDMA(dia) + u' ' + dos(vb::Hour(fecha)) + QStringLiteral(":00:00");
    if (l == u"D")
        return FechaDMA(antes ? dia - 1 : dia) + cola;
    if (l == u"T") {
        // Shift k starts where entry k of the table ends: the first entry is
        // the last shift's tail after midnight, so entry k + 1 is shift k.
        // Before the day boundary the start lies on the day before; a start
        // labelled 24:00 is 00:00 of the following day. A shift name that
        // is no entry number starts at the day boundary.
        const auto& p = Parametros();
        const int k = static_cast<int>(vb::Val(TurnoDeHora(fecha)));
        QString etiqueta = k >= 1 && k <= p.EtiquetasTurno.size() ? p.EtiquetasTurno[k - 1] : L;
        double inicio = antes ? dia - 1 : dia;
        if (etiqueta == QLatin1String("24:00")) {
            etiqueta = QStringLiteral("00:00");
            inicio += 1;
        }
        return FechaDMA(inicio) + u' ' + etiqueta + QStringLiteral(":00");
    }
    if (l == u"S") {
        double lunes = lunesDe(fecha);
        if (lunes == dia && antes)
            lunes -= 7;
        return FechaDMA(lunes) + cola;
    }
    if (l == u"M") {
        int y = vb::Year(fecha), m = vb::Month(fecha);
        if (vb::Day(fecha) == 1 && antes && --m == 0) {
            m = 12;
            --y;
        }
        return QStringLiteral("1/") + dos(m) + u'/' + vb::Format(y, QStringLiteral("0000")) + cola;
    }
    if (l == u"A") {
        int y = vb::Year(fecha);
        if (vb::Month(fecha) == 1 && vb::Day(fecha) == 1 && antes)
            --y;
        return QStringLiteral("1/01/") + vb::Format(y, QStringLiteral("0000")) + cola;
    }
    return {};
}

QString NormalizaAmPm(const QString& texto)
{
    static const char* const buscar[] = {"a.m.", "p.m.", "a. m.", "p. m."};
    static const char* const poner[] = {"am", "pm", "am", "pm"};
    const QString bajo = vb::LCase(texto);
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = bajo.indexOf(QLatin1String(buscar[i]));
        if (at >= 0) {
            QString s = texto;
            return s.replace(at, qsizetype(qstrlen(buscar[i])), QLatin1String(poner[i]));
        }
    }
    return texto;
}

double TextoAFecha(const QString& texto)
{
    const QString t = NormalizaAmPm(texto);
    return vb::IsDate(t) ? vb::CDate(t) : vb::Now();
}

double Futuro(double fecha, const QString& intervalo, double cantidad)
{
    try {
        return vb::DateAdd(intervalo, cantidad, fecha);
    } catch (const vb::VbError& e) {
        ReportError(QStringLiteral("Module1. Futuro."), ToErrorInfo(e),
                    QStringLiteral("\n\n"));
        return 0;
    }
}

bool NombreColumnaValido(const QString& nombre)
{
    if (nombre.isEmpty())
        return false;
    for (QChar ch : nombre)
        if (!ch.isLetterOrNumber() && ch != u'_')
            return false;
    return true;
}

QString ExprEstrato()
{
    const auto& p = Parametros().ParamGrafica;
    const QString& tipo = Globales().TipoBD;
    const bool fecha = vb::UCase(vb::Trim(p.CStrat)) == u"FECHA";
    const QString c = p.CStrat;
    // The column comes from the parameter file: only a plain name may
    // become part of the query.
    if (!NombreColumnaValido(c))
        return {};
    QString prefijo;
    if (tipo == tipobd::Jet)
        prefijo = fecha ? QStringLiteral("mid(Year(FECHA) & '-' & right('0' & Month(FECHA),2) & "
                                         "'-' & right('0' & Day(FECHA),2) & ' ' & right('0' & Hour(FECHA),2)")
                        : QStringLiteral("mid(") + CampoSQL(c);
    else if (tipo == tipobd::SqlServer || tipo == tipobd::MsOleDbSql)
        prefijo = fecha ? QStringLiteral("substring(convert(nchar,FECHA,120)")
                        : QStringLiteral("substring(convert(nchar,") + CampoSQL(c) + u')';
    else if (tipo == tipobd::Sybase)
        prefijo = fecha ? QStringLiteral("substring(convert(char,FECHA,120)")
                        : QStringLiteral("substring(convert(char,") + CampoSQL(c) + u')';
    else if (tipo == tipobd::Informix)
        prefijo = fecha ? QStringLiteral("substr(TO_CHAR(FECHA)") : QStringLiteral("substr(") + CampoSQL(c);
    else
        return {};
    const int a = p.NGruDesde, b = p.NGruHasta;
    return prefijo + u',' + vb::CStr(a) + u',' + vb::CStr(b - a + 1) + u')';
}

ConsultaEstratosT ConsultaEstratos(const QString& tabla, qint32 ini, qint32 fin, const QString& filtro,
                                   const QString& columnaExtremos)
{
    ConsultaEstratosT c;
    const FiltroSQL f = AnalizaFiltro(filtro, ColumnasFiltro(Globales().Caracteristicas), Globales().TipoBD);
    if (!f.valido) {
        c.error = f.error;
        return c;
    }
    const QString e = ExprEstrato();
    if (e.isEmpty())
        return c;
    c.sql = QStringLiteral("Select Max(") + e + QStringLiteral(") as ESTRATO, Count(") + e +
            QStringLiteral(") as CUENTA") +
            (columnaExtremos.isEmpty() ? QString()
                                       : QStringLiteral(", Max(") + CampoSQL(columnaExtremos) + QStringLiteral(") as MAXI, Min(") +
                                             CampoSQL(columnaExtremos) + QStringLiteral(") as MINI")) +
            QStringLiteral(" from ") + tabla + QStringLiteral(" where (N between ") + vb::CStr(ini) +
            QStringLiteral(" and ") + vb::CStr(fin) + QStringLiteral(") and (") +
            CampoSQL(Parametros().ParamGrafica.CStrat) + QStringLiteral(" is not null)");
    if (!f.sql.isEmpty())
        c.sql += QStringLiteral(" and (") + f.sql + u')';
    c.sql += QStringLiteral(" group by ") + e + QStringLiteral(" order by ") + e;
    c.params = f.params;
    return c;
}

namespace {

void iniciaSel(SeleccionMultiple& sel, int n, const QString& actual)
{
    if (sel.Cuenta > n)
        return;
    sel.asigna({actual});
}

} // namespace

void IniciaSelMaquinas(int n)
{
    iniciaSel(Seleccion().SelMaquinas, n, Globales().MaquinaActual);
}
void IniciaSelProductos(int n)
{
    iniciaSel(Seleccion().SelProductos, n, Globales().ProductoActual);
}
void IniciaSelFormatos(int n)
{
    iniciaSel(Seleccion().SelFormatos, n, Globales().FormatoActual);
}
void IniciaSelCaract(int n)
{
    iniciaSel(Seleccion().SelCaract, n, QString());
}

} // namespace vt
