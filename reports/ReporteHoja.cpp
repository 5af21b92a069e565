#include "reports/ReporteHoja.h"

#include "core/Globales.h"
#include "core/config/Etiquetas.h"
#include "core/kinds/CamposHoja.h"
#include "core/stats/ConstantesCartas.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteBitacora.h"
#include "reports/ReporteHTML.h"

#include <cmath>

namespace vt {

namespace {

const QString kIndice = QStringLiteral("##0.000");

QString Texto(int idioma, int item, int seccion) { return Globales().TablaIdioma.text(idioma, item, seccion); }

// The four leading cells of the head rows A, C and D.
const QString kVacias4 = QStringLiteral("<td></td><td width=500></td><td></td><td></td>");

QString Lados(const RegCaracteristica& r) { return vb::UCase(vb::Trim(r.LadosLimite)); }

// The report's limits of one characteristic at the selection's end.
struct Limites {
    double usl = 0, t = 0, lsl = 0;
};

class Escritor {
public:
    Escritor(const ArregloCaracteristicas& car, const QList<int>& lista, const OpcionesHoja& op, int idioma,
             EscritorHTML& salida)
        : car_(car), lista_(lista), op_(op), idioma_(idioma), salida_(salida)
    {
    }

    void Cabeza(char fila)
    {
        QString s = QStringLiteral("<tr>");
        if (fila == 'B')
            s += CeldaHTML(Texto(idioma_, 44, 0), QStringLiteral("width=220"))
                 + CeldaHTML(Texto(idioma_, 45, 0), QStringLiteral("width=500"))
                 + CeldaHTML(Texto(idioma_, 47, 0), QStringLiteral("width=160"))
                 + CeldaHTML(Texto(idioma_, 48, 0), QStringLiteral("width=500"));
        else
            s += kVacias4;
        for (int j : lista_) {
            const RegCaracteristica& r = car_[j];
            switch (fila) {
            case 'A':
                s += CeldaHTML(r.Descripciones[size_t(std::clamp(idioma_, 1, 7))], QStringLiteral("width=200"));
                break;
            case 'C':
                s += CeldaHTML(r.Unidad);
                break;
            default:
                s += CeldaHTML(r.ClaveCar, QStringLiteral("width=200"));
            }
        }
        if (op_.bitacora)
            s += fila == 'B' ? CeldaHTML(Texto(idioma_, 2, 34), QStringLiteral("width=400")) : QStringLiteral("<td></td>");
        salida_.Marcado(s + QStringLiteral("</tr>"));
    }

    // A summary line: three empty cells, the label, one cell per listed
    // characteristic by its place k in the list (empty where `celda` gives
    // nothing), the log book's.
    template <typename F>
    void Linea(const QString& etiqueta, F celda)
    {
        QString s = QStringLiteral("<tr><td></td><td></td><td></td>") + CeldaHTML(etiqueta);
        for (qsizetype k = 0; k < lista_.size(); ++k)
            s += SacaTotal(celda(k).value_or(QString()));
        if (op_.bitacora)
            s += QStringLiteral("<td></td>");
        salida_.Marcado(s + QStringLiteral("</tr>"));
    }

private:
    const ArregloCaracteristicas& car_;
    const QList<int>& lista_;
    const OpcionesHoja& op_;
    int idioma_;
    EscritorHTML& salida_;
};

} // namespace

void CapacidadInicial(const QString& cCpk, OpcionesHoja& o)
{
    const QString c = vb::UCase(vb::Trim(cCpk));
    o.capCp = c == QLatin1String("CP") || c == QLatin1String("1/CP");
    o.capPp = c == QLatin1String("PP") || c == QLatin1String("1/PP");
    o.capCm = c == QLatin1String("CM");
    o.capCpm = c == QLatin1String("CPM");
}

void AcumuladorHoja::Agrega(double x)
{
    ++n;
    sx += x;
    sumas.agrega(x);
    max = std::max(max, x);
    min = std::min(min, x);
    submax = std::max(submax, x);
    submin = std::min(submin, x);
    if (++enSubgrupo < size)
        return;
    enSubgrupo = 0;
    ++k;
    if (size == 1) {
        if (k > 1)
            sR += std::abs(prev - x);
        prev = x;
        return;
    }
    sR += submax - submin;
    submax = -1e38;
    submin = 1e38;
}

double AcumuladorHoja::SigmaR() const
{
    return DivSegura(DivSegura(sR, double(size == 1 ? k - 1 : k)), Stat_d2f(qint16(std::min(size, 32767))));
}

double AcumuladorHoja::SigmaM(double nominal) const
{
    const double s = SigmaR(), d = Media() - nominal;
    return std::sqrt(s * s + d * d);
}

std::optional<double> IndiceCp(const QString& lados, double usl, double lsl, double sigma)
{
    if (vb::UCase(vb::Trim(lados)) != QLatin1String("B"))
        return std::nullopt;
    return DivSegura(usl - lsl, 6 * sigma);
}

std::optional<double> IndiceCpk(const QString& lados, double usl, double lsl, double media, double sigma)
{
    const QString l = vb::UCase(vb::Trim(lados));
    const double zu = DivSegura(usl - media, sigma), zl = DivSegura(media - lsl, sigma);
    if (l == QLatin1String("B"))
        return (std::abs(zl) < std::abs(zu) ? zl : zu) / 3;
    if (l == QLatin1String("I"))
        return zl / 3;
    if (l == QLatin1String("S"))
        return zu / 3;
    return std::nullopt;
}

void VaciaHoja(db::Recordset& rs, const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
               double fechaFin, const QList<int>& lista, const OpcionesHoja& op, int idioma, EscritorHTML& salida)
{
    Escritor e(car, lista, op, idioma, salida);
    QList<AcumuladorHoja> acc;
    QList<bool> numerica;
    QList<Limites> lim;
    for (int j : lista) {
        acc << AcumuladorHoja(car[j].TamSubgrupo);
        numerica << EsNumerica(car[j]);
        lim << Limites{LSupEspEnFecha(hist, j, fechaFin), LMedEspEnFecha(hist, j, fechaFin),
                       LInfEspEnFecha(hist, j, fechaFin)};
    }
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    e.Cabeza('A');
    if (op.datos) {
        e.Cabeza('B');
        e.Cabeza('C');
    }
    const QString mascaraFecha = QStringLiteral("d/mm/yyyy hh:nn:ss");
    qint64 renglon = 0;
    QString s;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (op.datos) {
            s = ++renglon % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>");
            s += CeldaHTML(rs.value(0));
            double fecha = 0;
            s += rs.dateSerial(1, &fecha) ? CeldaHTML(vb::FormatDate(fecha, mascaraFecha)) : CeldaHTML(rs.value(1));
            s += CeldaHTML(rs.value(2)) + CeldaHTML(rs.value(3));
        }
        for (qsizetype k = 0; k < lista.size(); ++k) {
            const int campo = CampoCaracteristica(lista[k]);
            const QVariant v = rs.value(campo);
            if (op.datos)
                s += SacaCampo(v, car[lista[k]], u' ');
            if (v.isNull())
                continue;
            double x = 0;
            if (numerica[k] && NumeroDe(v, &x))
                acc[k].Agrega(x);
            else
                acc[k].Cuenta();
        }
        if (!op.datos)
            continue;
        if (op.bitacora) {
            const QVariant b = rs.value(4);
            s += b.isNull() ? QStringLiteral("<td></td>")
                            : CeldaHTML(AjustaRenglones(vb::Trim(QuitaControles(b.toString())), 50));
        }
        salida.Marcado(s + QStringLiteral("</tr>"));
    }
    e.Cabeza(op.datos ? 'B' : 'D');
    e.Cabeza('C');
    if (!op.resumen)
        return;

    // k-th listed characteristic's pieces.
    const auto valor = [&](qsizetype k, double x, bool largo) -> std::optional<QString> {
        if (!numerica[k])
            return std::nullopt;
        const RegCaracteristica& r = car[lista[k]];
        return vb::Format(x, largo ? r.FormatoMedia : r.FormatoValor);
    };
    const auto t = [&](int item) { return Texto(idioma, item, 34); };
    e.Linea(t(7), [&](qsizetype k) -> std::optional<QString> {
                return vb::Format(acc[k].n, QStringLiteral("######0"));
            });
    if (op.sumas)
        e.Linea(t(8), [&](qsizetype k) { return valor(k, acc[k].sx, false); });
    e.Linea(t(11), [&](qsizetype k) -> std::optional<QString> {
                const QString l = Lados(car[lista[k]]);
                if (l != QLatin1String("B") && l != QLatin1String("S"))
                    return std::nullopt;
                return valor(k, lim[k].usl, false);
            });
    e.Linea(t(13), [&](qsizetype k) -> std::optional<QString> {
                return acc[k].min <= acc[k].max ? valor(k, acc[k].max, false) : std::nullopt;
            });
    e.Linea(t(9), [&](qsizetype k) { return valor(k, acc[k].Media(), true); });
    e.Linea(t(17), [&](qsizetype k) { return valor(k, lim[k].t, false); });
    e.Linea(t(14), [&](qsizetype k) -> std::optional<QString> {
                return acc[k].min <= acc[k].max ? valor(k, acc[k].min, false) : std::nullopt;
            });
    e.Linea(t(12), [&](qsizetype k) -> std::optional<QString> {
                const QString l = Lados(car[lista[k]]);
                if (l != QLatin1String("B") && l != QLatin1String("I"))
                    return std::nullopt;
                return valor(k, lim[k].lsl, false);
            });

    // One block of three capability lines: the sigma, Cp and Cpk by it.
    const auto bloque = [&](const QString& s1, const QString& s2, auto sigma, bool conSubgrupo) {
        const auto sig = [&](qsizetype k) { return numerica[k] && (!conSubgrupo || acc[k].k >= 1) ? sigma(k) : 0.0; };
        e.Linea(t(10) + s1, [&](qsizetype k) -> std::optional<QString> {
                    if (!numerica[k] || (conSubgrupo && acc[k].k < 1))
                        return std::nullopt;
                    return valor(k, sigma(k), true);
                });
        const auto formato = [](std::optional<double> v) -> std::optional<QString> {
            return v ? std::optional<QString>(vb::Format(*v, kIndice)) : std::nullopt;
        };
        e.Linea(t(4) + s1, [&](qsizetype k) {
                    return formato(IndiceCp(car[lista[k]].LadosLimite, lim[k].usl, lim[k].lsl, sig(k)));
                });
        e.Linea(t(5) + s2, [&](qsizetype k) {
                    return formato(
                        IndiceCpk(car[lista[k]].LadosLimite, lim[k].usl, lim[k].lsl, acc[k].Media(), sig(k)));
                });
    };
    if (op.capCp)
        bloque(QStringLiteral(" (Cp) :"), QStringLiteral(" (Cpk) :"), [&](qsizetype k) { return acc[k].SigmaR(); },
               true);
    const QString p1 = op.capCm ? QStringLiteral(" (Cm) :") : op.capPp ? QStringLiteral(" (Pp) :") : QString();
    const QString p2 = op.capCm ? QStringLiteral(" (Cmk) :") : op.capPp ? QStringLiteral(" (Ppk) :") : QString();
    bloque(p1, p2, [&](qsizetype k) { return acc[k].SigmaP(); }, false);
    if (op.capCpm)
        bloque(QStringLiteral(" (Cpm) :"), QStringLiteral(" (Cpmk) :"),
               [&](qsizetype k) { return acc[k].SigmaM(lim[k].t); }, true);
    e.Cabeza('D');
}

void FormulasHoja(const ArregloCaracteristicas& car, const QList<int>& lista, EscritorHTML& salida)
{
    salida.Marcado(QStringLiteral("<style>"));
    salida.Marcado(QStringLiteral(" .indented {padding-left: 60pt;}"));
    salida.Marcado(QStringLiteral("</style>"));
    for (int j : lista) {
        const QString f = vb::Trim(car[j].Formula);
        if (f.isEmpty())
            continue;
        salida.Marcado(QStringLiteral("<p class=") + EntreComillas(QStringLiteral("indented")) + u'>'
                       + EscapaHTML(car[j].ClaveCar + QStringLiteral(" = ") + f) + QStringLiteral("</p>"));
    }
}

} // namespace vt
