#include "reports/ReporteXSR.h"

#include "core/Globales.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"

#include <cmath>

namespace vt {

namespace {

constexpr int kValor = 5;   // the field after N, FECHA, TURNO, OPERADOR, BITACORA
const QString kFecha = QStringLiteral("d/mm/yyyy hh:nn:ss");
const QString kVacia = QStringLiteral("<td></td>");

QString Fecha(double serial) { return vb::FormatDate(serial, kFecha); }

QString Vacias(int n) { return kVacia.repeated(n); }

QString Apertura(double renglon) { return std::fmod(renglon, 2) == 1 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>"); }

// The head row: `cuantas` titles of the text, the first with the size.
void Cabeza(EscritorHTML& salida, const QString& titulos, int cuantas, int c, const QString& atributos)
{
    QString s = QStringLiteral("<tr>");
    for (int j = 1; j <= cuantas; ++j) {
        QString t = TituloColumna(titulos, j);
        if (j == 1)
            t += QStringLiteral(" (n = ") + vb::CStr(double(c)) + u')';
        s += CeldaHTML(t, atributos);
    }
    salida.Marcado(s + QStringLiteral("</tr>"));
}

void Individuales(db::Recordset& rs, const RegCaracteristica& car, int idioma, EscritorHTML& salida)
{
    const auto& t = Globales().TablaIdioma;
    Cabeza(salida, t.text(idioma, 3, 35), 6, 1, QStringLiteral("width=400"));
    double i = 0, smr = 0, previo = 0;
    SumasDesplazadas x;
    for (; !rs.Eof(); rs.MoveNext()) {
        double v = 0;
        if (!NumeroDe(rs.value(kValor), &v))
            continue;
        ++i;
        x.agrega(v);
        const double mr = i >= 2 ? std::abs(previo - v) : 0;
        smr += mr;
        previo = v;
        double fecha = 0;
        QString s = Apertura(i) + CeldaHTML(vb::CStr(i));
        s += rs.dateSerial(1, &fecha) ? CeldaHTML(Fecha(fecha)) : kVacia;
        s += CeldaHTML(rs.value(2)) + CeldaHTML(rs.value(3)) + CeldaHTML(vb::Format(v, car.FormatoValor));
        s += i >= 2 ? CeldaHTML(vb::Format(mr, car.FormatoValor)) : kVacia;
        salida.Marcado(s + QStringLiteral("</tr>"));
    }
    if (i <= 1)
        return;
    const QString& m = car.FormatoMedia;
    salida.Marcado(QStringLiteral("<tr>") + Vacias(3) + CeldaHTML(t.text(idioma, 1, 35))
                   + CeldaHTML(vb::Format(x.media(), m)) + CeldaHTML(vb::Format(smr / (i - 1), m))
                   + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("<tr>") + Vacias(3) + CeldaHTML(t.text(idioma, 2, 35))
                   + CeldaHTML(vb::Format(x.desviacion(), m)) + kVacia + QStringLiteral("</tr>"));
}

void Subgrupos(db::Recordset& rs, const RegCaracteristica& car, int c, int idioma, EscritorHTML& salida)
{
    const auto& t = Globales().TablaIdioma;
    Cabeza(salida, t.text(idioma, 4, 35), 12, c, QString());
    const QString& corto = car.FormatoValor;
    const QString& largo = car.FormatoMedia;
    double k = 0, i = 0, mediaPrevia = 0, smr = 0, inicio = 0;
    double min = 1e38, max = -1e38;
    SumasDesplazadas grupo, medias, sigmas, rangos;
    for (; !rs.Eof(); rs.MoveNext()) {
        double v = 0;
        if (!NumeroDe(rs.value(kValor), &v))
            continue;
        ++k;
        grupo.agrega(v);
        min = std::min(min, v);
        max = std::max(max, v);
        double fecha = 0;
        rs.dateSerial(1, &fecha);
        if (std::fmod(k, c) == 1)
            inicio = fecha;
        if (std::fmod(k, c) != 0)
            continue;
        ++i;
        const double media = grupo.media(), s = grupo.desviacion(), r = max - min;
        const double mr = i >= 2 ? std::abs(media - mediaPrevia) : 0;
        medias.agrega(media);
        sigmas.agrega(s);
        rangos.agrega(r);
        smr += mr;
        QString f = Apertura(i) + CeldaHTML(vb::CStr(i)) + CeldaHTML(Fecha(inicio)) + CeldaHTML(Fecha(fecha));
        f += CeldaHTML(vb::Format(std::round((fecha - inicio) * 86400), QStringLiteral("###,##0")));
        f += CeldaHTML(rs.value(2)) + CeldaHTML(rs.value(3));
        f += CeldaHTML(vb::Format(media, largo)) + CeldaHTML(vb::Format(s, largo));
        f += CeldaHTML(vb::Format(min, corto)) + CeldaHTML(vb::Format(max, corto)) + CeldaHTML(vb::Format(r, corto));
        f += i >= 2 ? CeldaHTML(vb::Format(mr, largo)) : kVacia;
        salida.Marcado(f + QStringLiteral("</tr>"));
        grupo = SumasDesplazadas();
        min = 1e38;
        max = -1e38;
        mediaPrevia = media;
    }
    if (i <= 1)
        return;
    salida.Marcado(QStringLiteral("<tr>") + Vacias(5) + CeldaHTML(t.text(idioma, 1, 35))
                   + CeldaHTML(vb::Format(medias.media(), largo)) + CeldaHTML(vb::Format(sigmas.media(), largo))
                   + Vacias(2) + CeldaHTML(vb::Format(rangos.media(), largo))
                   + CeldaHTML(vb::Format(smr / (i - 1), largo)) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("<tr>") + Vacias(5) + CeldaHTML(t.text(idioma, 2, 35))
                   + CeldaHTML(vb::Format(medias.desviacion(), largo))
                   + CeldaHTML(vb::Format(sigmas.desviacion(), largo)) + Vacias(2)
                   + CeldaHTML(vb::Format(rangos.desviacion(), largo)) + kVacia + QStringLiteral("</tr>"));
}

} // namespace

QString TituloColumna(const QString& titulos, int j, int ancho) { return titulos.mid((j - 1) * ancho, ancho); }

void VaciaXSR(db::Recordset& rs, const RegCaracteristica& car, int idioma, EscritorHTML& salida)
{
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    const int c = std::max<int>(car.TamSubgrupo, 1);
    if (c < 2)
        Individuales(rs, car, idioma, salida);
    else
        Subgrupos(rs, car, c, idioma, salida);
}

} // namespace vt
