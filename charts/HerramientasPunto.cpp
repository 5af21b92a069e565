/*
 * Links a chart's points with the rows behind them. Two functions turn a page x into a point
 * number, with 0 for none, one for charts laid out in stages and one for equal slots.
 * FilasDelPunto walks the selection to the rows of a point; NumerosDelPunto and FilaDeMarca build
 * on it. The remaining functions rewrite a filter, toggle a stage marker in a recordset row and
 * read the limits of the last stage from a computed chart. Nothing is kept between calls.
 */
#include "charts/HerramientasPunto.h"

#include "core/stats/Estadistica.h"
#include "core/TextoBitacora.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QStringList>

#include <cmath>

namespace vt {

namespace {

constexpr double kFactorIndividuos = 2.66;  // 3 / d2 of a moving range of two

} // namespace

qint32 PuntoEnEtapas(const TablaEtapas& t, double x)
{
    const int m = t.NumEtapas;
    // The stage tables are read from index 1, so stage m needs at least m + 1 entries.
    if (m < 1 || size_t(m) >= t.XFinEtapa.size())
        return 0;
    if (x < t.XIniEtapa[1] || x > t.XFinEtapa[size_t(m)])
        return 0;
    int e = 1;
    for (int i = 1; i <= m; ++i) {
        if (t.XFinEtapa[size_t(i)] >= x) {
            e = i;
            break;
        }
    }
    const double xl = t.XIniEtapa[size_t(e)], xr = t.XFinEtapa[size_t(e)];
    const qint32 p1 = t.PuntoIniEtapa[size_t(e)], p2 = t.PuntoFinEtapa[size_t(e)];
    // Width of one slot: the stage's points and its empty slots share the stage's width. With x
    // from 100 to 200, points 11 to 18 and 2 empty slots there are 10 slots of width 10, and x =
    // 125 gives 11 + 2.5 - 0.5 = point 13.
    const double w = DivSegura(xr - xl, double(p2) + t.HolguraEtapa[size_t(e)] - p1 + 1);
    if (w == 0)
        return 0;
    // Halves go to the even point, as the runtime's conversion does.
    const double p = std::nearbyint(p1 + (x - xl) / w - 0.5);
    // A click on an empty slot gives a number past p2: in the example above x = 185 gives 19, so
    // no point.
    if (p < p1 || p > p2)
        return 0;
    return qint32(p);
}

qint32 PuntoEnRanuras(const RanurasGrafica& r, double x)
{
    if (x < r.desde || x > r.hasta || r.derecha <= r.izquierda)
        return 0;
    // With 10 slots between 0 and 100, x = 25 gives 0.5 + 2.5 = point 3.
    const double p =
        std::round(0.5 + double(r.puntosPorGrafica + r.extra) * (x - r.izquierda) / (r.derecha - r.izquierda));
    if (p < 1 || p > r.ultimoPunto)
        return 0;
    return qint32(p);
}

std::vector<qsizetype> PosicionesConValor(const FilasCarta& f)
{
    std::vector<qsizetype> out;
    out.reserve(f.N.size());
    for (qsizetype i = 0; i < f.size(); ++i)
        if (!f.nulo[size_t(i)])
            out.push_back(i);
    return out;
}

std::vector<qsizetype> FilasDelPunto(const FilasCarta& f, int n, qint32 k)
{
    std::vector<qsizetype> out;
    if (k < 1 || f.size() == 0)
        return out;
    n = std::max(1, n);
    // The k-th subgroup's first value; point 1 starts at the selection's first row.
    qint64 buscado = (qint64(k) - 1) * n + 1;
    qint64 vistos = 0;
    qsizetype i = 0;
    // For n = 5 and k = 3 the search stops on the 11th value. Point 1 of a subgroup skips it and
    // starts at position 0; the collecting loop passes over the nulls there.
    if (k > 1 || n == 1) {
        for (; i < f.size(); ++i)
            if (!f.nulo[size_t(i)] && ++vistos == buscado)
                break;
        if (i >= f.size())
            return out;
    }
    for (; i < f.size() && qsizetype(out.size()) < n; ++i)
        if (!f.nulo[size_t(i)])
            out.push_back(i);
    return out;
}

QList<qint32> NumerosDelPunto(const FilasCarta& f, int n, qint32 k)
{
    QList<qint32> out;
    for (qsizetype i : FilasDelPunto(f, n, k))
        out.append(f.N[size_t(i)]);
    return out;
}

qint32 FilaDeMarca(const FilasCarta& f, int n, qint32 k)
{
    // The first row counts here even when its value is null, which NumerosDelPunto would pass
    // over.
    if (n > 1 && k == 1 && f.size() > 0)
        return f.N.front();
    const QList<qint32> filas = NumerosDelPunto(f, n, k);
    return filas.isEmpty() ? 0 : filas.front();
}

QString FiltroSinFilas(const QString& filtro, const QList<qint32>& n)
{
    QStringList l;
    for (qint32 v : n)
        l << vb::CStr(int(v));
    const QString lista = l.join(QLatin1Char(','));
    const QString marca = QStringLiteral("N not in(");
    if (vb::Trim(filtro).isEmpty())
        return marca + lista + QLatin1Char(')');
    const qsizetype p = filtro.indexOf(marca, 0, Qt::CaseInsensitive);
    // The old numbers and the closing parenthesis are kept as they stand: "N not in(3,4)" with row
    // 7 becomes "N not in(7,3,4)".
    if (p >= 0)
        return filtro.left(p) + marca + lista + QLatin1Char(',') + filtro.mid(p + marca.size());
    const QString t = vb::Trim(filtro);
    const QString base =
        t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')) ? filtro : QLatin1Char('(') + filtro + QLatin1Char(')');
    return base + QStringLiteral(" and (") + marca + lista + QStringLiteral("))");
}

QString AlternaMarcaEtapa(const QString& texto, const QString& columna)
{
    const QString marca = QLatin1Char('*') + vb::Trim(columna);
    if (texto.isEmpty())
        return marca;
    const qsizetype p = BuscaEtiquetaColumna(texto, QLatin1Char('*'), columna);
    if (p >= 0)
        return texto.left(p) + texto.mid(p + marca.size());
    return vb::Trim(texto) + QLatin1Char(' ') + marca;
}

bool BitaGrabaML(db::Recordset& rs, qint32 n, const QString& columna)
{
    if (!rs.isOpen())
        return false;
    // The search starts at the first record, so it does not depend on where the recordset stood,
    // and it leaves the row current for the write below.
    rs.Find(QStringLiteral("N=") + vb::CStr(n), 0, db::SearchDirection::Forward, db::adbookmark::First);
    if (rs.Eof())
        return false;
    const QString nuevo = AlternaMarcaEtapa(TextoDeBitacora(rs.value(QStringLiteral("BITACORA"))), columna);
    // A log book left blank is no log book.
    rs.setValue(QStringLiteral("BITACORA"), vb::Trim(nuevo).isEmpty() ? QVariant() : QVariant(nuevo));
    rs.Update();
    return true;
}

std::optional<LimitesAFijar> LimitesParaFijar(const ResultadoCarta& r, TipoCarta tipo)
{
    const int e = r.etapas.NumEtapas;
    if (e < 1 || size_t(e) >= r.etapa.size() || !r.etapa[size_t(e)].dibujable)
        return std::nullopt;
    const EtapaCarta& u = r.etapa[size_t(e)];
    LimitesAFijar out;
    out.primeraFila = r.etapas.RenIniEtapa[size_t(e)];
    if (tipo == TipoCarta::IRm) {
        // The spread comes from the mean moving range: mean 10 and mean range 0.5 give 10 -/+
        // 1.33, so 8.67 and 11.33.
        const double media = u.est.MediaEtapa, amplitud = kFactorIndividuos * u.est.RangoMedio;
        out.limites = {media - amplitud, media, media + amplitud};
    } else {
        out.limites = {u.lim.LimInf, u.lim.LimCentro, u.lim.LimSup};
    }
    return out;
}

} // namespace vt
