#include "reports/ReporteBitacora.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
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
#include <vector>

namespace vt {

namespace {

constexpr int kReservadas = 6;  // N, Fecha, Turno, Operador, Bitacora, Flags

QString TextoReporte(const ContextoReporte& c, int item, int seccion)
{
    return Globales().TablaIdioma.text(std::clamp(c.idioma, 1, 7), item, seccion);
}

QString Limite(const RegCaracteristica& car, double valor) { return vb::Format(valor, car.FormatoValor); }

// What the flag of a characteristic's values depends on, read once per
// sheet instead of for every value.
struct ReglaBitacora {
    QString tipo;            // the kind, upper case without blanks
    bool numerica = false;   // kinds V and A
    bool control = false;    // stage C
    QChar lados;             // B, S, I or another letter
    explicit ReglaBitacora(const RegCaracteristica& car)
        : tipo(vb::UCase(vb::Trim(car.TipoAnalisis))),
          numerica(tipo == QLatin1String("V") || tipo == QLatin1String("A")),
          control(vb::UCase(vb::Trim(car.Etapa)) == QLatin1String("C"))
    {
        const QString l = vb::UCase(vb::Trim(car.LadosLimite));
        lados = l.size() == 1 ? l.front() : QChar();
    }
};

// The flag of a value of a kind other than L and D that reads as `v`.
QChar BanderaNumero(const ReglaBitacora& r, const HistEspecificacionesT& hist, int indice, double v, double fecha)
{
    QChar b = u' ';
    if (r.control && (v < LInfCtlEnFecha(hist, indice, fecha) || v > LSupCtlEnFecha(hist, indice, fecha)))
        b = u'*';
    bool fuera = false;
    if (r.lados == u'B')
        fuera = v < LInfEspEnFecha(hist, indice, fecha) || v > LSupEspEnFecha(hist, indice, fecha);
    else if (r.lados == u'S')
        fuera = v > LSupEspEnFecha(hist, indice, fecha);
    else if (r.lados == u'I')
        fuera = v < LInfEspEnFecha(hist, indice, fecha);
    return fuera ? u'!' : b;
}

QChar Bandera(const ReglaBitacora& r, const HistEspecificacionesT& hist, int indice, const QVariant& valor,
              double fecha)
{
    if (valor.isNull())
        return u' ';
    if (r.tipo == QLatin1String("L"))
        return u' ';
    if (r.tipo == QLatin1String("D"))
        return vb::UCase(vb::Left(vb::Trim(valor.toString()), 1)) == QLatin1String("R") ? u'!' : u' ';
    double v = 0;
    if (!NumeroDe(valor, &v))
        return u' ';
    return BanderaNumero(r, hist, indice, v, fecha);
}

// A cell of a text, escaped, added to the line being built.
void AgregaCelda(QString& out, QStringView texto, QStringView abre = u"<td>")
{
    out += abre;
    AgregaEscapado(out, texto);
    out += u"</td>";
}

// The cell CeldaHTML(rs.value(campo)) gives, read without a value where the
// field holds a text.
void AgregaCeldaCampo(QString& out, const db::Recordset& rs, int campo)
{
    if (const QString* t = rs.text(campo))
        AgregaCelda(out, *t);
    else
        AgregaCelda(out, TextoValor(rs.value(campo)));
}

// The opening of a value's cell: its class by the flag.
QStringView AbreCampo(QChar bandera)
{
    return bandera == u'!'   ? QStringView(u"<td class=rojo>")
           : bandera == u'*' ? QStringView(u"<td class=amarillo>")
                             : QStringView(u"<td>");
}

// The cell of SacaCampo of a value whose text is `texto`: the flag after
// it, blanks trimmed.
void AgregaCampo(QString& out, QString texto, QChar bandera)
{
    if (bandera != u' ')
        texto += bandera;
    AgregaCelda(out, vb::Trim(texto), AbreCampo(bandera));
}

void AgregaCampo(QString& out, const QVariant& valor, const RegCaracteristica& car, QChar bandera)
{
    if (valor.isNull()) {
        AgregaCelda(out, QStringView(), AbreCampo(bandera));
        return;
    }
    double v = 0;
    AgregaCampo(out, EsNumerica(car) && NumeroDe(valor, &v) ? vb::Format(v, car.FormatoValor) : valor.toString(),
                bandera);
}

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
// Every row is built in one line kept from row to row, and the values of
// kinds V and A are read as the stored numbers they are: a sheet of a
// hundred thousand rows makes a few cells of each.
void EscribeRenglones(const ContextoReporte& c, const HojaAmbito& h, const QList<int>& l, db::Recordset& rs,
                      EscritorHTML& salida)
{
    const ArregloCaracteristicas& car = h.caracteristicas;
    std::vector<ReglaBitacora> reglas;
    reglas.reserve(size_t(l.size()));
    for (int i : l)
        reglas.emplace_back(car[i]);
    const QString mascaraFecha = QStringLiteral("d/mm/yyyy hh:nn:ss");
    qint64 listados = 0;
    std::vector<QChar> banderas(size_t(l.size()));
    std::vector<double> numeros(size_t(l.size()));
    std::vector<char> esNumero(size_t(l.size()));
    std::vector<QVariant> valores(size_t(l.size()));
    QString s;
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        const bool hayFecha = rs.dateSerial(1, &fecha);
        MarcasRenglon m;
        const QString* t = rs.text(4);
        const bool texto = t != nullptr;
        const QString bitacoraTexto = texto ? *t : QString();
        const QVariant bitacora = texto ? QVariant() : rs.value(4);
        m.bitacora = texto ? !vb::Trim(bitacoraTexto).isEmpty()
                           : !bitacora.isNull() && !vb::Trim(bitacora.toString()).isEmpty();
        for (size_t k = 0; k < reglas.size(); ++k) {
            const int campo = int(kReservadas + qsizetype(k));
            const ReglaBitacora& r = reglas[k];
            double v = 0;
            esNumero[k] = r.numerica && rs.number(campo, &v);
            if (esNumero[k]) {
                numeros[k] = v;
                banderas[k] = BanderaNumero(r, h.hist, l[qsizetype(k)], v, fecha);
            } else {
                valores[k] = rs.value(campo);
                if (valores[k].isNull())
                    m.faltante = true;
                banderas[k] = Bandera(r, h.hist, l[qsizetype(k)], valores[k], fecha);
            }
            if (banderas[k] != u' ')
                m.marcado = true;
        }
        if (!ListaRenglon(c.incluir, m))
            continue;
        ++listados;
        s.truncate(0);
        s += listados % 2 ? QStringView(u"<tr class=alt>") : QStringView(u"<tr>");
        AgregaCeldaCampo(s, rs, 0);
        if (hayFecha)
            AgregaCelda(s, vb::FormatDate(fecha, mascaraFecha));
        else if (rs.value(1).isNull())
            s += u"<td></td>";
        else
            AgregaCelda(s, vb::FormatDate(fecha, mascaraFecha));
        AgregaCeldaCampo(s, rs, 2);
        AgregaCeldaCampo(s, rs, 3);
        for (size_t k = 0; k < reglas.size(); ++k) {
            const RegCaracteristica& ck = car[l[qsizetype(k)]];
            if (esNumero[k])
                AgregaCampo(s, vb::Format(numeros[k], ck.FormatoValor), banderas[k]);
            else
                AgregaCampo(s, valores[k], ck, banderas[k]);
        }
        if (texto)
            AgregaCelda(s, AjustaRenglones(vb::Trim(QuitaControles(bitacoraTexto)), 50));
        else if (bitacora.isNull())
            s += u"<td></td>";
        else
            AgregaCelda(s, AjustaRenglones(vb::Trim(QuitaControles(bitacora.toString())), 50));
        s += u"</tr>";
        salida.Marcado(s);
    }
}

// One sheet: nothing when it cannot be read or has no rows in the period.
void ReporteHoja(const ContextoReporte& c, HojaAmbito& h, EscritorHTML& salida)
{
    db::Conexion con;
    db::Recordset rs;
    QList<int> l;
    if (!AbreFilasHoja(c, h, CaracteristicasListadas(c, h.caracteristicas), con, rs, l, db::CursorType::ForwardOnly))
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
    return Bandera(ReglaBitacora(car), hist, indice, valor, fecha);
}

bool ListaRenglon(const IncluyeBitacora& incluir, const MarcasRenglon& m)
{
    return (incluir.bitacora && m.bitacora) || (incluir.malos && m.marcado) || (incluir.buenos && !m.marcado)
           || (incluir.faltantes && m.faltante);
}

QString SacaCampo(const QVariant& valor, const RegCaracteristica& car, QChar bandera)
{
    QString out;
    AgregaCampo(out, valor, car, bandera);
    return out;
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
