#include "reports/ReporteBitacora.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/Etiquetas.h"
#include "core/selection/LecturaFilas.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "reports/ConsultaHojaAmbito.h"
#include "reports/ReporteHTML.h"

#include <algorithm>

namespace vt {

namespace {

constexpr int kReservadas = 6;  // N, Fecha, Turno, Operador, Bitacora, Flags

QString TextoReporte(const ContextoReporte& c, int item, int seccion)
{
    return Globales().TablaIdioma.text(std::clamp(c.idioma, 1, 7), item, seccion);
}

QString Limite(const RegCaracteristica& car, double valor) { return vb::Format(valor, car.FormatoValor); }

// Row 1 of the head, also the table's closing row.
QString FilaTitulos(const ContextoReporte& c, const ArregloCaracteristicas& car, const QList<int>& l)
{
    QString s = QStringLiteral("<tr>") + CeldaHTML(TextoReporte(c, 44, 0), QStringLiteral("width=240"))
                + CeldaHTML(TextoReporte(c, 45, 0), QStringLiteral("width=450"))
                + CeldaHTML(TextoReporte(c, 47, 0), QStringLiteral("width=160"))
                + CeldaHTML(TextoReporte(c, 48, 0), QStringLiteral("width=400"));
    for (int i : l)
        s += CeldaHTML(vb::Trim(car[i].ClaveCar), QStringLiteral("width=200"));
    return s + CeldaHTML(TextoReporte(c, 2, 34), QStringLiteral("width=400")) + QStringLiteral("</tr>");
}

void EscribeCabeza(const ContextoReporte& c, const HojaAmbito& h, const QList<int>& l, EscritorHTML& salida)
{
    const ArregloCaracteristicas& car = h.caracteristicas;
    const QString vacias4 = QStringLiteral("<td></td><td></td><td></td><td></td>");
    const QString vacias3 = QStringLiteral("<td></td><td></td><td></td>");
    salida.Marcado(FilaTitulos(c, car, l));
    QString s = QStringLiteral("<tr>") + vacias4;
    for (int i : l)
        s += CeldaHTML(car[i].Descripciones[size_t(std::clamp(c.idioma, 1, 7))], QStringLiteral("width=200"));
    salida.Marcado(s + QStringLiteral("<td></td></tr>"));
    s = QStringLiteral("<tr>") + vacias4;
    for (int i : l)
        s += CeldaHTML(car[i].Unidad);
    salida.Marcado(s + QStringLiteral("<td></td></tr>"));
    // A level outside 1 to 3 gets an empty cell, so that the row keeps its columns.
    s = QStringLiteral("<tr>") + vacias3 + CeldaHTML(TextoReporte(c, 45, 44));
    for (int i : l) {
        const int nivel = car[i].Criticidad;
        s += nivel >= 1 && nivel <= 3 ? CeldaHTML(TextoReporte(c, 49 - nivel, 44)) : QStringLiteral("<td></td>");
    }
    salida.Marcado(s + QStringLiteral("<td></td></tr>"));
    const auto filaLimite = [&](int texto, auto&& tiene, auto&& limite) {
        QString f = QStringLiteral("<tr>") + vacias3 + CeldaHTML(TextoReporte(c, texto, 34));
        for (int i : l)
            f += SacaTotal(EsNumerica(car[i]) && tiene(vb::UCase(vb::Trim(car[i].LadosLimite)))
                               ? Limite(car[i], limite(i))
                               : QString());
        salida.Marcado(f + QStringLiteral("<td></td></tr>"));
    };
    filaLimite(11, [](const QString& lados) { return lados == QLatin1String("B") || lados == QLatin1String("S"); },
               [&](int i) { return LSupEspEnFecha(h.hist, i, c.hasta); });
    filaLimite(17, [](const QString&) { return true; }, [&](int i) { return LMedEspEnFecha(h.hist, i, c.hasta); });
    filaLimite(12, [](const QString& lados) { return lados == QLatin1String("B") || lados == QLatin1String("I"); },
               [&](int i) { return LInfEspEnFecha(h.hist, i, c.hasta); });
}

// The data rows of one sheet's query, each written when the options list it.
void EscribeRenglones(const ContextoReporte& c, const HojaAmbito& h, const QList<int>& l, db::Recordset& rs,
                      EscritorHTML& salida)
{
    const ArregloCaracteristicas& car = h.caracteristicas;
    qint64 listados = 0;
    QList<QChar> banderas(l.size());
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        rs.dateSerial(1, &fecha);
        MarcasRenglon m;
        const QVariant bitacora = rs.value(4);
        m.bitacora = !bitacora.isNull() && !vb::Trim(bitacora.toString()).isEmpty();
        for (qsizetype k = 0; k < l.size(); ++k) {
            const QVariant v = rs.value(int(kReservadas + k));
            if (v.isNull())
                m.faltante = true;
            banderas[k] = BanderaBitacora(car[l[k]], h.hist, l[k], v, fecha);
            if (banderas[k] != u' ')
                m.marcado = true;
        }
        if (!ListaRenglon(c.incluir, m))
            continue;
        ++listados;
        QString s = listados % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>");
        s += CeldaHTML(rs.value(0));
        s += rs.value(1).isNull() ? CeldaHTML(QVariant())
                                  : CeldaHTML(vb::FormatDate(fecha, QStringLiteral("d/mm/yyyy hh:nn:ss")));
        s += CeldaHTML(rs.value(2)) + CeldaHTML(rs.value(3));
        for (qsizetype k = 0; k < l.size(); ++k)
            s += SacaCampo(rs.value(int(kReservadas + k)), car[l[k]], banderas[k]);
        s += bitacora.isNull() ? QStringLiteral("<td></td>")
                               : CeldaHTML(AjustaRenglones(vb::Trim(QuitaControles(bitacora.toString())), 50));
        salida.Marcado(s + QStringLiteral("</tr>"));
    }
}

// One sheet: nothing when it cannot be read or has no rows in the period.
void ReporteHoja(const ContextoReporte& c, HojaAmbito& h, EscritorHTML& salida)
{
    db::Conexion con;
    db::Recordset rs;
    QList<int> l;
    if (!AbreFilasHoja(c, h, CaracteristicasListadas(c, h.caracteristicas), con, rs, l))
        return;
    const ArregloCaracteristicas& car = h.caracteristicas;
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(h.maquina + QStringLiteral("  ") + h.descMaquina)
                   + CeldaHTML(h.producto + QStringLiteral("  ") + h.descProducto) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("</table>"));
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    EscribeCabeza(c, h, l, salida);
    EscribeRenglones(c, h, l, rs, salida);
    salida.Marcado(FilaTitulos(c, car, l));
    salida.Marcado(QStringLiteral("</table>"));
    rs.Close();
    con.Close();
}

} // namespace

QChar BanderaBitacora(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice,
                      const QVariant& valor, double fecha)
{
    if (valor.isNull())
        return u' ';
    const QString tipo = vb::UCase(vb::Trim(car.TipoAnalisis));
    if (tipo == QLatin1String("L"))
        return u' ';
    if (tipo == QLatin1String("D"))
        return vb::UCase(vb::Left(vb::Trim(valor.toString()), 1)) == QLatin1String("R") ? u'!' : u' ';
    double v = 0;
    if (!NumeroDe(valor, &v))
        return u' ';
    QChar b = u' ';
    if (vb::UCase(vb::Trim(car.Etapa)) == QLatin1String("C")
        && (v < LInfCtlEnFecha(hist, indice, fecha) || v > LSupCtlEnFecha(hist, indice, fecha)))
        b = u'*';
    const QString lados = vb::UCase(vb::Trim(car.LadosLimite));
    bool fuera = false;
    if (lados == QLatin1String("B"))
        fuera = v < LInfEspEnFecha(hist, indice, fecha) || v > LSupEspEnFecha(hist, indice, fecha);
    else if (lados == QLatin1String("S"))
        fuera = v > LSupEspEnFecha(hist, indice, fecha);
    else if (lados == QLatin1String("I"))
        fuera = v < LInfEspEnFecha(hist, indice, fecha);
    return fuera ? u'!' : b;
}

bool ListaRenglon(const IncluyeBitacora& incluir, const MarcasRenglon& m)
{
    return (incluir.bitacora && m.bitacora) || (incluir.malos && m.marcado) || (incluir.buenos && !m.marcado)
           || (incluir.faltantes && m.faltante);
}

QString SacaCampo(const QVariant& valor, const RegCaracteristica& car, QChar bandera)
{
    QString texto;
    if (!valor.isNull()) {
        double v = 0;
        texto = EsNumerica(car) && NumeroDe(valor, &v) ? vb::Format(v, car.FormatoValor) : valor.toString();
        if (bandera != u' ')
            texto += bandera;
    }
    const QString clase = bandera == u'!'   ? QStringLiteral("class=rojo")
                          : bandera == u'*' ? QStringLiteral("class=amarillo")
                                            : QString();
    return CeldaHTML(vb::Trim(texto), clase);
}

QString SacaTotal(const QString& texto) { return CeldaHTML(texto); }

void BitacoProcDeta(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida)
{
    try {
        EscribeTablaFormato(c, formato, descripcion, salida);
        RecorreHojas(c, formato, caracteristicas, [&](HojaAmbito& h) { ReporteHoja(c, h, salida); });
    } catch (const LayerError& e) {
        if (c.progreso)
            c.progreso(QString());
        ReportError(c.ventana + QStringLiteral(". BitacoProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

ResultadoReporte BitacoProc(const ContextoReporte& c)
{
    return EscribeReporteAmbito(c, QStringLiteral("BitacoProc"), true, BitacoProcDeta);
}

} // namespace vt
