#include "analysis/SumarioCapacidad.h"

#include "charts/NotasBitacora.h"
#include "core/kinds/ConexionBD.h"
#include "core/stats/Estadistica.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/selection/Periodos.h"
#include "core/stats/ConstantesCartas.h"
#include "core/TextoBitacora.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// The last moment of a period's last day.
constexpr double kFinDelDia = 86399.0 / 86400.0;

// 1/1/1900 as a date serial: a period must start after it.
constexpr double kInicioPeriodos = 2;

} // namespace

int ClaseIndice(double v)
{
    if (v >= 1.333) return 1;
    if (v >= 1) return 2;
    if (v >= 0.667) return 3;
    if (v >= 0) return 4;
    return 5;
}

bool NoTieneCAP(const QString& bitacora, const QString& columna)
{
    if (bitacora.isEmpty())
        return true;
    return !NotaBitacoraColumna(bitacora, columna).contains(QLatin1String("CAP"));
}

AcumuladorSumario::AcumuladorSumario(QString columna, LimitesSumario l) : columna_(std::move(columna)), l_(l)
{
    l_.tamSG = std::max(1, l_.tamSG);
}

bool AcumuladorSumario::noCap(const QString* bitacora) const
{
    return !bitacora || NoTieneCAP(*bitacora, columna_);
}

void AcumuladorSumario::agrega(std::optional<double> x, const QString& bitacora)
{
    if (!bitacora.isEmpty() && TieneMarcaEtapa(bitacora, columna_))
        marca_ = false;
    if (x)
        valor(*x, &bitacora);
}

void AcumuladorSumario::agrega(double x)
{
    valor(x, nullptr);
}

void AcumuladorSumario::valor(double x, const QString* bitacora)
{
    ++n_;
    sumas_.agrega(x);
    const auto fuera = [&](double v, double inf, double sup) {
        if ((v > sup || v < inf) && !marca_ && noCap(bitacora))
            marca_ = true;
    };
    if (l_.tamSG == 1) {
        ++subgrupos_;
        fuera(x, l_.lcl, l_.ucl);
        if (n_ > 1) {
            const double r = std::fabs(previo_ - x);
            rangos_ += r;
            fuera(r, l_.lrl, l_.url);
        }
        previo_ = x;
        return;
    }
    sgSuma_ += x;
    sgMin_ = std::min(sgMin_, x);
    sgMax_ = std::max(sgMax_, x);
    if (n_ % l_.tamSG == 0) {
        ++subgrupos_;
        const double r = sgMax_ - sgMin_;
        rangos_ += r;
        fuera(sgSuma_ / l_.tamSG, l_.lcl, l_.ucl);
        fuera(r, l_.lrl, l_.url);
        sgSuma_ = 0;
        sgMin_ = 1E38;
        sgMax_ = -1E38;
    }
}

double AcumuladorSumario::media() const
{
    return sumas_.media();
}

double AcumuladorSumario::sigma(const QString& ccpk, double nominal) const
{
    if (ccpk == QLatin1String("PP") || ccpk == QLatin1String("1/PP") || ccpk == QLatin1String("CM"))
        return sumas_.desviacion();
    if (ccpk != QLatin1String("CP") && ccpk != QLatin1String("1/CP") && ccpk != QLatin1String("CPM"))
        return 0;
    if (subgrupos_ == 0)
        return 0;
    const double rbar = l_.tamSG == 1 ? DivSegura(rangos_, double(subgrupos_ - 1)) : DivSegura(rangos_, double(subgrupos_));
    double s = DivSegura(rbar, Stat_d2f(static_cast<qint16>(std::min(l_.tamSG, 32767))));
    if (ccpk == QLatin1String("CPM")) {
        const double d = media() - nominal;
        s = std::sqrt(s * s + d * d);
    }
    return s;
}

ClasificacionT Clasifica(const AcumuladorSumario& a, const QString& lados, double lsl, double nominal, double usl,
                         const QString& ccpk, int datosMinimo, bool marcaFuera)
{
    ClasificacionT c;
    const bool B = lados == QLatin1String("B"), S = lados == QLatin1String("S"), I = lados == QLatin1String("I");
    if (!B && !S && !I)
        return c;
    const auto clase = [&](int k) {
        c.claseCp = B ? k : 0;
        c.claseCpk = k;
    };
    if (a.n() < datosMinimo) {
        clase(6);
        return c;
    }
    if (marcaFuera && a.marcada()) {
        clase(7);
        return c;
    }
    const double sigma = a.sigma(ccpk, nominal);
    // Without a spread the indices say nothing: such a characteristic cannot be judged.
    if (!(sigma > 0)) {
        clase(6);
        return c;
    }
    const double mean = a.media();
    const double zU = DivSegura(usl - mean, sigma), zL = DivSegura(mean - lsl, sigma);
    if (B) {
        c.cp = DivSegura(usl - lsl, 6 * sigma);
        c.cpk = DivSegura(std::fabs(zU) < std::fabs(zL) ? zU : zL, 3);
    } else {
        c.cpk = DivSegura(I ? zL : zU, 3);
    }
    c.conIndices = true;
    c.claseCp = B ? ClaseIndice(c.cp) : 0;
    c.claseCpk = ClaseIndice(c.cpk);
    return c;
}

void TablasSumario::Totaliza()
{
    for (auto& grafica : cuentas)
        for (int k = 1; k <= kPeriodosSumario; ++k) {
            double s = 0;
            for (int c = 1; c <= kClasesSumario; ++c)
                s += grafica[size_t(c)][size_t(k)];
            grafica[0][size_t(k)] = s;
        }
}

bool TablasSumario::vacia() const
{
    for (const auto& grafica : cuentas)
        for (int c = 1; c <= kClasesSumario; ++c)
            for (int k = 1; k <= kPeriodosSumario; ++k)
                if (grafica[size_t(c)][size_t(k)] > 0)
                    return false;
    return true;
}

bool PeriodoSumario::usado() const
{
    return ini > kInicioPeriodos;
}

ConsultaSumarioT ConsultaHojaSumario(const HojaSumario& h, const std::array<PeriodoSumario, kPeriodosSumario>& p,
                                     const QString& filtro)
{
    ConsultaSumarioT q;
    double desde = 0, hasta = 0;
    bool alguno = false;
    for (const PeriodoSumario& k : p) {
        if (!k.usado())
            continue;
        desde = alguno ? std::min(desde, std::floor(k.ini)) : std::floor(k.ini);
        hasta = alguno ? std::max(hasta, std::floor(k.fin) + kFinDelDia) : std::floor(k.fin) + kFinDelDia;
        alguno = true;
    }
    if (!alguno)
        return q;
    QString columnas = QStringLiteral("N,Fecha,Bitacora");
    for (int i : h.elegidas)
        columnas += QLatin1Char(',') + CampoSQL(h.caracteristicas[i].ClaveCar);
    q.sql = QStringLiteral("Select ") + columnas + QStringLiteral(" from ") + h.tabla
            + QStringLiteral(" where (Fecha >= ?) and (Fecha <= ?)");
    q.params << vb::FromDate(desde) << vb::FromDate(hasta);
    if (!vb::Trim(filtro).isEmpty()) {
        const FiltroSQL f = AnalizaFiltro(vb::Trim(filtro), ColumnasFiltro(h.caracteristicas), Globales().TipoBD);
        if (!f.valido) {
            q.error = f.error;
            q.sql.clear();
            q.params.clear();
            return q;
        }
        q.sql += QStringLiteral(" and (") + f.sql + QLatin1Char(')');
        q.params << f.params;
    }
    q.sql += QStringLiteral(" order by Fecha, N");
    return q;
}

void AnotaPeriodo(const HojaSumario& h, const QList<AcumuladorSumario>& acumuladores, int periodo,
                  const ParamSumario& p, TablasSumario& t)
{
    const double fin = std::floor(p.periodos[size_t(periodo - 1)].fin) + kFinDelDia;
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    for (qsizetype k = 0; k < h.elegidas.size() && k < acumuladores.size(); ++k) {
        const int i = h.elegidas[k];
        const RegCaracteristica& car = h.caracteristicas[i];
        const AcumuladorSumario& a = acumuladores[k];
        const QString lados = vb::UCase(vb::Trim(car.LadosLimite));
        const double lsl = LInfEspEnFecha(h.hist, i, fin), usl = LSupEspEnFecha(h.hist, i, fin);
        const double nominal = LMedEspEnFecha(h.hist, i, fin);
        const ClasificacionT c = Clasifica(a, lados, lsl, nominal, usl, p.ccpk, p.datosMinimo, p.marcaFuera);
        const QString fila = vb::Trim(h.formato) + tab + vb::Trim(h.maquina) + tab + vb::Trim(h.producto) + tab
                             + car.ClaveCar + tab + vb::CStr(double(a.n())) + tab;
        const auto anota = [&](int grafica, int clase, double valor) {
            if (clase < 1)
                return;
            t.cuentas[size_t(grafica)][size_t(clase)][size_t(periodo)] += 1;
            QString& lista = t.listas[size_t(grafica)][size_t(clase)][size_t(periodo)];
            if (c.conIndices)
                lista += fila + vb::Format(valor, QStringLiteral("##0.000")) + crlf;
            else if (clase == 7)
                lista += fila + p.textoFuera + crlf;
            else
                lista += fila + crlf;
        };
        anota(0, c.claseCp, c.cp);
        anota(1, c.claseCpk, c.cpk);
    }
}

int SumaHoja(db::Conexion& con, const HojaSumario& h, const ParamSumario& p, const QString& filtro,
             TablasSumario& t)
{
    const ConsultaSumarioT q = ConsultaHojaSumario(h, p.periodos, filtro);
    if (q.sql.isEmpty())
        return 0;
    // Each used period: its span and its accumulators.
    struct Periodo {
        int numero;
        double desde, hasta;
        bool leyo = false;
        QList<AcumuladorSumario> acc;
    };
    QList<Periodo> periodos;
    for (int k = 1; k <= kPeriodosSumario; ++k) {
        const PeriodoSumario& ps = p.periodos[size_t(k - 1)];
        if (!ps.usado())
            continue;
        Periodo per{k, std::floor(ps.ini), std::floor(ps.fin) + kFinDelDia, false, {}};
        for (int i : h.elegidas) {
            const RegCaracteristica& car = h.caracteristicas[i];
            LimitesSumario l;
            l.tamSG = car.TamSubgrupo;
            l.lcl = LInfCtlEnFecha(h.hist, i, per.hasta);
            l.ucl = LSupCtlEnFecha(h.hist, i, per.hasta);
            l.lrl = car.LimInfRango;
            l.url = car.LimSupRango;
            per.acc << AcumuladorSumario(car.ClaveCar, l);
        }
        periodos << std::move(per);
    }
    db::Recordset rs;
    rs.Open(q.sql, con, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
    const int columnas = int(h.elegidas.size());
    std::vector<std::optional<double>> valores(static_cast<size_t>(columnas));
    std::vector<Periodo*> dentro;
    for (; !rs.Eof(); rs.MoveNext()) {
        double fecha = 0;
        if (!rs.dateSerial(1, &fecha))
            fecha = ValorFecha(rs.value(1));
        dentro.clear();
        for (Periodo& per : periodos)
            if (fecha >= per.desde && fecha <= per.hasta)
                dentro.push_back(&per);
        if (dentro.empty())
            continue;
        // The log book is a text column: a row without one has no note and no mark.
        const QString* log = rs.text(2);
        if (log && log->isEmpty())
            log = nullptr;
        for (int c = 0; c < columnas; ++c) {
            double x = 0;
            if (rs.number(3 + c, &x)) {
                valores[size_t(c)] = x;
            } else {
                const QVariant v = rs.value(3 + c);
                valores[size_t(c)] = v.isNull() ? std::nullopt : std::optional<double>(TextoANumero(v.toString()));
            }
        }
        for (Periodo* per : dentro) {
            for (int c = 0; c < columnas; ++c) {
                AcumuladorSumario& a = per->acc[c];
                const std::optional<double>& x = valores[size_t(c)];
                if (log)
                    a.agrega(x, *log);
                else if (x)
                    a.agrega(*x);
                per->leyo = per->leyo || x.has_value();
            }
        }
    }
    rs.Close();
    for (const Periodo& per : periodos)
        if (per.leyo)
            AnotaPeriodo(h, per.acc, per.numero, p, t);
    return 1;
}

} // namespace vt
