#include "reports/Defectos.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"

#include <algorithm>
#include <vector>

namespace vt {

namespace {

// Of the reserved columns only the date is read: the other cells would be
// fetched and converted for every row of every sheet.
const QString kReservadasLeidas = QStringLiteral("Fecha");
constexpr int kReservadas = 1;
const QString kTabla = QStringLiteral("<table border=1 cellspacing=1 cellpadding=5>");

QString Texto(const ContextoReporte& c, int item) { return Globales().TablaIdioma.text(std::clamp(c.idioma, 1, 7), item, 38); }

QString Cuenta(double n) { return n <= 0 ? QStringLiteral(".") : vb::Format(n, QStringLiteral("##########0")); }

QString Apertura(qint64 renglon) { return renglon % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>"); }

// Table 2 or 3: the defective values of each characteristic by the columns' keys.
void TablaPorCaracteristica(const ContextoReporte& c, const ArregloCaracteristicas& car, int primera,
                            const QStringList& claves, const QList<QList<qint64>>& cuentas, EscritorHTML& salida)
{
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Marcado(kTabla);
    QString s = QStringLiteral("<tr>") + CeldaHTML(Texto(c, primera)) + QStringLiteral("<td></td>");
    for (const QString& k : claves)
        s += CeldaHTML(k);
    salida.Marcado(s + CeldaHTML(Texto(c, 6)) + QStringLiteral("</tr>"));
    const int n = int(claves.size());
    QList<qint64> porColumna(n, 0);
    qint64 total = 0, renglon = 0;
    for (int ch = 1; ch < car.size(); ++ch) {
        qint64 suma = 0;
        for (int j = 0; j < n; ++j)
            suma += cuentas[j].value(ch);
        if (suma < 1)
            continue;
        s = Apertura(++renglon)
            + CeldaHTML(vb::Format(ch, QStringLiteral("0")) + u' ' + car[ch].Descripciones[size_t(std::clamp(c.idioma, 1, 7))],
                        QStringLiteral("class=left"))
            + QStringLiteral("<td></td>");
        for (int j = 0; j < n; ++j) {
            s += CeldaHTML(vb::CStr(cuentas[j].value(ch)));
            porColumna[j] += cuentas[j].value(ch);
        }
        total += suma;
        salida.Marcado(s + CeldaHTML(vb::CStr(suma)) + QStringLiteral("</tr>"));
    }
    s = QStringLiteral("<tr><td></td>") + CeldaHTML(Texto(c, 6), QStringLiteral("class=right"));
    for (qint64 v : porColumna)
        s += CeldaHTML(vb::CStr(v));
    salida.Marcado(s + CeldaHTML(vb::CStr(total)) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("</table>"));
}

// One sheet of the format: counted when it can be read and has rows in the period.
void CuentaHoja(const ContextoReporte& c, HojaAmbito& h, int p, ConteoDefectos& conteo)
{
    db::Conexion con;
    db::Recordset rs;
    QList<int> l;
    const ArregloCaracteristicas& car = h.caracteristicas;
    // What no value can make defective is not read: its cells would be
    // fetched for every row only to count nothing. The rows are counted
    // all the same.
    QList<int> juzgables = CaracteristicasListadas(c, car);
    juzgables.removeIf([&](int ch) { return !JuicioDefecto::Juzgable(car[ch]); });
    if (!AbreFilasHoja(c, h, juzgables, con, rs, l, db::CursorType::ForwardOnly, kReservadasLeidas))
        return;
    if (!rs.Eof())
        CuentaDefectos(rs, car, h.hist, l, p, conteo.Maquina(h.maquina), conteo);
    rs.Close();
    con.Close();
}

} // namespace

bool ValorDefectuoso(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice,
                     const QVariant& valor, double fecha)
{
    return JuicioDefecto(car, hist, indice)(valor, fecha);
}

JuicioDefecto::Regla JuicioDefecto::ReglaDe(const RegCaracteristica& car)
{
    const QString tipo = vb::UCase(vb::Trim(car.TipoAnalisis));
    const QString lados = vb::UCase(vb::Trim(car.LadosLimite));
    if (tipo == QLatin1String("D"))
        return Regla::Rechazo;
    if (tipo == QLatin1String("L"))
        return Regla::Nunca;
    if (lados == QLatin1String("B"))
        return Regla::Ambos;
    if (lados == QLatin1String("S"))
        return Regla::Superior;
    if (lados == QLatin1String("I"))
        return Regla::Inferior;
    return Regla::Nunca;
}

bool JuicioDefecto::Juzgable(const RegCaracteristica& car) { return ReglaDe(car) != Regla::Nunca; }

JuicioDefecto::JuicioDefecto(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice)
    : limites_(hist, indice), regla_(ReglaDe(car))
{
}

bool JuicioDefecto::Numero(double v, double fecha) const
{
    switch (regla_) {
    case Regla::Ambos: {
        const LimitesVigentes& l = limites_.en(fecha);
        return v < l.lie || v > l.lse;
    }
    case Regla::Superior:
        return v > limites_.en(fecha).lse;
    case Regla::Inferior:
        return v < limites_.en(fecha).lie;
    default:
        return false;
    }
}

bool JuicioDefecto::operator()(const QVariant& valor, double fecha) const
{
    if (valor.isNull() || regla_ == Regla::Nunca)
        return false;
    if (regla_ == Regla::Rechazo)
        return vb::UCase(vb::Left(vb::Trim(valor.toString()), 1)) == QLatin1String("R");
    double v = 0;
    return NumeroDe(valor, &v) && Numero(v, fecha);
}

bool JuicioDefecto::Celda(const db::Recordset& rs, int campo, double fecha) const
{
    double v = 0;
    return rs.number(campo, &v) ? Numero(v, fecha) : (*this)(rs.value(campo), fecha);
}

void ConteoDefectos::Reinicia(int numCaracteristicas)
{
    *this = ConteoDefectos();
    caracteristicas = numCaracteristicas;
}

int ConteoDefectos::AgregaProducto(const QString& clave, const QString& etiqueta)
{
    productos << clave;
    etiquetas << etiqueta;
    filas.append(QList<std::array<double, 2>>(maquinas.size(), {0, 0}));
    porProducto.append(QList<qint64>(caracteristicas + 1, 0));
    return int(productos.size()) - 1;
}

int ConteoDefectos::Maquina(const QString& clave)
{
    const qsizetype i = maquinas.indexOf(clave);
    if (i >= 0)
        return int(i);
    maquinas << clave;
    for (auto& f : filas)
        f.append({0, 0});
    porMaquina.append(QList<qint64>(caracteristicas + 1, 0));
    return int(maquinas.size()) - 1;
}

void CuentaDefectos(db::Recordset& rs, const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
                    const QList<int>& lista, int p, int m, ConteoDefectos& conteo)
{
    std::array<double, 2>& f = conteo.filas[p][m];
    std::vector<JuicioDefecto> juicios;
    for (int ch : lista)
        juicios.emplace_back(car[ch], hist, ch);
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        rs.dateSerial(0, &fecha);
        bool defectuoso = false;
        for (qsizetype k = 0; k < lista.size(); ++k) {
            const int ch = lista[k];
            if (!juicios[size_t(k)].Celda(rs, int(kReservadas + k), fecha))
                continue;
            defectuoso = true;
            ++conteo.porProducto[p][ch];
            ++conteo.porMaquina[m][ch];
        }
        f[0] += 1;
        if (defectuoso)
            f[1] += 1;
    }
}

void EscribeTablasDefectos(const ContextoReporte& c, const ConteoDefectos& conteo, const ArregloCaracteristicas& car,
                           EscritorHTML& salida)
{
    const int nm = int(conteo.maquinas.size());
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Marcado(kTabla);
    QString s = QStringLiteral("<tr><td></td>") + CeldaHTML(Texto(c, 5));
    for (const QString& m : conteo.maquinas)
        s += CeldaHTML(m, QStringLiteral("colspan=2"));
    salida.Marcado(s + CeldaHTML(Texto(c, 6), QStringLiteral("colspan=2")) + QStringLiteral("</tr>"));
    const QString cabezas = CeldaHTML(Texto(c, 3)) + CeldaHTML(Texto(c, 7));
    s = QStringLiteral("<tr>") + CeldaHTML(Texto(c, 4)) + QStringLiteral("<td></td>");
    for (int j = 0; j <= nm; ++j)
        s += cabezas;
    salida.Marcado(s + QStringLiteral("</tr>"));
    QList<std::array<double, 2>> porMaquina(nm, {0, 0});
    double filas = 0, malas = 0;
    for (qsizetype p = 0; p < conteo.productos.size(); ++p) {
        s = Apertura(p + 1) + CeldaHTML(conteo.etiquetas[p], QStringLiteral("class=left")) + QStringLiteral("<td></td>");
        double f = 0, d = 0;
        for (int j = 0; j < nm; ++j) {
            const std::array<double, 2> v = conteo.filas[p].value(j, {0, 0});
            s += CeldaHTML(Cuenta(v[0])) + CeldaHTML(Cuenta(v[1]));
            f += v[0];
            d += v[1];
            porMaquina[j][0] += v[0];
            porMaquina[j][1] += v[1];
        }
        filas += f;
        malas += d;
        salida.Marcado(s + CeldaHTML(vb::CStr(f)) + CeldaHTML(vb::CStr(d)) + QStringLiteral("</tr>"));
    }
    s = QStringLiteral("<tr>") + CeldaHTML(Texto(c, 6), QStringLiteral("class=right")) + QStringLiteral("<td></td>");
    for (const auto& v : porMaquina)
        s += CeldaHTML(vb::CStr(v[0])) + CeldaHTML(vb::CStr(v[1]));
    salida.Marcado(s + CeldaHTML(vb::CStr(filas)) + CeldaHTML(vb::CStr(malas)) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("</table>"));
    if (malas <= 0)
        return;
    TablaPorCaracteristica(c, car, 1, conteo.productos, conteo.porProducto, salida);
    TablaPorCaracteristica(c, car, 2, conteo.maquinas, conteo.porMaquina, salida);
}

void DefectProcDeta(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida)
{
    try {
        salida.Marcado(QStringLiteral("<p><br/></p>"));
        salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
        salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(formato + u' ' + descripcion) + QStringLiteral("</tr>"));
        if (!vb::Trim(c.filtro).isEmpty())
            salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(vb::Trim(c.filtro)) + QStringLiteral("</tr>"));
        salida.Marcado(QStringLiteral("</table>"));
        const EstadoGlobal& g = Globales();
        ConteoDefectos conteo;
        conteo.Reinicia(int(caracteristicas.size()) - 1);
        MemoRecorrido memo;
        for (const QString& p : ProductosDelFormato(formato, c.productos)) {
            const QString etiqueta =
                vb::Left(p + u' ' + memo.Descripcion(QStringLiteral("PRO"), p, c.idioma), g.AnchoClavePro + g.AnchoDescPro + 1);
            const int lugar = conteo.AgregaProducto(p, etiqueta);
            const QStringList maquinas = MaquinasDelProducto(p, c.maquinas);
            memo.Producto(p, maquinas, caracteristicas);
            for (const QString& m : maquinas) {
                if (c.progreso)
                    c.progreso(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(formato) + u'\\' + m + u'\\' + p);
                HojaAmbito h = PreparaHoja(formato, m, p, caracteristicas, c.idioma, false, &memo);
                CuentaHoja(c, h, lugar, conteo);
            }
            if (c.progreso)
                c.progreso(QString());
        }
        EscribeTablasDefectos(c, conteo, caracteristicas, salida);
    } catch (const LayerError& e) {
        if (c.progreso)
            c.progreso(QString());
        ReportError(c.ventana + QStringLiteral(". DefectProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

ResultadoReporte DefectProc(const ContextoReporte& c)
{
    return EscribeReporteAmbito(c, QStringLiteral("DefectProc"), false, DefectProcDeta);
}

} // namespace vt
