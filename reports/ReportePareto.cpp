#include "reports/ReportePareto.h"

#include "core/Globales.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"
#include "reports/ReporteXSR.h"

#include <algorithm>
#include <numeric>

namespace vt {

namespace {

constexpr int kMedida = 5;   // M follows N, FECHA, TURNO, OPERADOR, BITACORA

// The reserved key columns and their fields.
int CampoReservado(const QString& clave)
{
    static const QStringList reservadas{QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR"),
                                        QStringLiteral("BITACORA")};
    return int(reservadas.indexOf(clave)) + 1;
}

QString Porcentaje(double v) { return vb::Format(v, QStringLiteral("####0.00%")); }
QString Ppm(double v) { return vb::Format(v * 1000000, QStringLiteral("####,##0.0")); }

} // namespace

int CampoClavePareto(const ColumnasPareto& c) { return c.claveCar > 0 ? kMedida + 1 : CampoReservado(c.clave); }

int CampoTamanoPareto(const ColumnasPareto& c)
{
    if (c.tamano <= 0)
        return -1;
    return c.claveCar > 0 ? kMedida + 2 : kMedida + 1;
}

QString ClaveFechaPareto(double fecha, int desde, int hasta)
{
    return vb::Mid(vb::FormatDate(fecha, QStringLiteral("yyyy-mm-dd")), desde, hasta - desde + 1);
}

namespace {

// Characters a to b of the trimmed text followed by 20 blanks, without
// building the padded text for every row.
QString Recorta(const QString& trimmed, int desde, int hasta)
{
    const qsizetype inicio = std::max(desde, 1) - 1;
    const qsizetype largo = std::max(hasta - desde + 1, 0);
    const qsizetype n = std::min<qsizetype>(largo, std::max<qsizetype>(0, trimmed.size() + 20 - inicio));
    QString r = inicio < trimmed.size() ? trimmed.mid(inicio, n) : QString();
    r.resize(n, u' ');
    return r;
}

} // namespace

QString ClavePareto(const QVariant& valor, int desde, int hasta)
{
    double numero = 0;
    const QString texto =
        valor.typeId() != QMetaType::QString && NumeroDe(valor, &numero) ? vb::CStr(numero) : valor.toString();
    return Recorta(vb::Trim(texto), desde, hasta);
}

void SumasPareto::Agrega(const QString& clave, double medida)
{
    auto it = indice.constFind(clave);
    if (it == indice.constEnd()) {
        it = indice.insert(clave, entradas.size());
        entradas.append(EntradaPareto{clave, QStringLiteral("."), 0});
    }
    entradas[*it].total += medida;
    totalMedida += medida;
}

QList<EntradaPareto> SumasPareto::Ordenadas() const
{
    QList<EntradaPareto> l = entradas;
    std::stable_sort(l.begin(), l.end(), [](const EntradaPareto& a, const EntradaPareto& b) { return a.total > b.total; });
    return l;
}

SumasPareto SumaPareto(db::Recordset& rs, const ArregloCaracteristicas& car, const ColumnasPareto& c)
{
    SumasPareto s;
    const int campoClave = CampoClavePareto(c), campoTamano = CampoTamanoPareto(c);
    const bool esFecha = c.claveCar == 0 && campoClave == 1;
    const bool numerica = EsNumerica(car[c.medida]);
    for (; !rs.Eof(); rs.MoveNext()) {
        // Stored numbers and texts are read in place; other cells as values.
        double medida = 1;
        const bool numero = rs.number(kMedida, &medida);
        QVariant m;
        if (!numero) {
            m = rs.value(kMedida);
            if (m.isNull())
                continue;
        }
        const QString* textoClave = rs.text(campoClave);
        QVariant k;
        if (!textoClave) {
            k = rs.value(campoClave);
            if (k.isNull())
                continue;
        }
        double x = 0;
        if (campoTamano >= 0 && (rs.number(campoTamano, &x) || NumeroDe(rs.value(campoTamano), &x)))
            s.totalTamano += x;
        if (!numerica)
            medida = 1;
        else if (!numero && !NumeroDe(m, &medida))
            medida = 0;
        double fecha = 0;
        if (esFecha && rs.dateSerial(1, &fecha))
            s.Agrega(ClaveFechaPareto(fecha, c.desde, c.hasta), medida);
        else
            s.Agrega(textoClave ? Recorta(vb::Trim(*textoClave), c.desde, c.hasta) : ClavePareto(k, c.desde, c.hasta),
                     medida);
    }
    return s;
}

QHash<QString, QString> DescripcionesLista(const QString& lista, int idioma)
{
    QHash<QString, QString> d;
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from AXC where AXCTABLA=?"), Globales().ConConfig, db::CursorType::ForwardOnly,
            db::LockType::ReadOnly, {lista});
    const QString campo = QStringLiteral("AXCDESC") + vb::CStr(std::clamp(idioma, 1, 7));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString clave = vb::Trim(rs.value(QStringLiteral("AXCCLAVE")).toString());
        if (!d.contains(clave))
            d.insert(clave, rs.value(campo).toString());
    }
    rs.Close();
    return d;
}

void EscribePareto(const SumasPareto& sumas, const QHash<QString, QString>* descripciones, const QString& clave,
                   const QString& codigoMedida, const QString& codigoTamano, int idioma, EscritorHTML& salida)
{
    const auto& t = Globales().TablaIdioma;
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Parrafo(t.text(idioma, 1, 49) + QStringLiteral(" (") + codigoTamano + QStringLiteral("): ")
                   + vb::CStr(sumas.totalTamano));
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    const QString titulos = t.text(idioma, 2, 49);
    const auto titulo = [&](int j) { return TituloColumna(titulos, j, 12); };
    QString s = QStringLiteral("<tr>") + CeldaHTML(titulo(1), QStringLiteral("width=150"))
                + CeldaHTML(vb::Trim(titulo(2)) + QStringLiteral(" (") + clave + u')', QStringLiteral("width=600"))
                + CeldaHTML(vb::Trim(titulo(3)) + QStringLiteral(" (") + codigoMedida + u')', QStringLiteral("width=300"));
    for (int j = 4; j <= 7; ++j)
        s += CeldaHTML(titulo(j), QStringLiteral("width=300"));
    salida.Marcado(s + QStringLiteral("</tr>"));
    const double tamano = sumas.totalTamano, medida = sumas.totalMedida;
    double corrido = 0, acumulado = 0;
    qint64 r = 0;
    for (const EntradaPareto& e : sumas.Ordenadas()) {
        if (e.total <= 0)
            break;
        ++r;
        corrido += e.total;
        acumulado += DivSegura(e.total, medida);
        QString descripcion = QStringLiteral(".");
        if (descripciones) {
            const auto d = descripciones->constFind(vb::Trim(e.clave));
            if (d != descripciones->constEnd())
                descripcion = *d;
        }
        QString f = r % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>");
        f += CeldaHTML(vb::CStr(r)) + CeldaHTML(e.clave + u' ' + descripcion, QStringLiteral("class=left"));
        f += CeldaHTML(vb::Format(e.total, QStringLiteral("#,##0")));
        f += CeldaHTML(Porcentaje(DivSegura(e.total, tamano))) + CeldaHTML(Ppm(DivSegura(e.total, tamano)));
        f += CeldaHTML(Porcentaje(DivSegura(e.total, medida))) + CeldaHTML(Porcentaje(acumulado));
        salida.Marcado(f + QStringLiteral("</tr>"));
    }
    salida.Marcado(QStringLiteral("<tr></tr><tr><td></td><td></td>")
                   + CeldaHTML(vb::Format(corrido, QStringLiteral("######,##0")))
                   + CeldaHTML(Porcentaje(DivSegura(corrido, tamano))) + CeldaHTML(Ppm(DivSegura(corrido, tamano)))
                   + QStringLiteral("<td></td><td></td></tr>"));
}

void VaciaPareto(db::Recordset& rs, const ArregloCaracteristicas& car, const ColumnasPareto& c, int idioma,
                 EscritorHTML& salida)
{
    const SumasPareto sumas = SumaPareto(rs, car, c);
    QHash<QString, QString> descripciones;
    if (c.claveCar > 0)
        descripciones = DescripcionesLista(car[c.claveCar].ListaValores, idioma);
    EscribePareto(sumas, c.claveCar > 0 ? &descripciones : nullptr, c.clave, car[c.medida].ClaveCar,
                  c.tamano > 0 ? car[c.tamano].ClaveCar : QString(), idioma, salida);
}

} // namespace vt
