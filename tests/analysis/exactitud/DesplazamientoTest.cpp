// The charts and studies on readings far from zero: the same rows with an
// offset added give the same spreads and indices and lines moved by the
// offset; every window's Cp and Cpk are the histogram study's; the
// three-way chart's capability is of single values.

#include "TablasEstadisticasFixture.h"
#include "analysis/HistoUnLimite.h"
#include "analysis/Histograma.h"
#include "analysis/Normalidad.h"
#include "analysis/SumarioCapacidad.h"
#include "charts/CartaColectiva.h"
#include "charts/CartaEWMA.h"
#include "charts/CartaGrupo.h"
#include "charts/CartaMinMax.h"
#include "charts/CartaTresVias.h"
#include "charts/CartaVariables.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vt::test {
namespace {

using Exactitud = StatTables;

const QString kCol = QStringLiteral("DIAM");
constexpr double kDia1 = 46357;  // 1-12-2026

// Readings around 10 whose subgroup means wander a little, on a grid of
// 1/1024: adding 1e3, 1e6 or 1e9 changes no digit of them, so whatever
// moves comes from the arithmetic.
std::vector<double> Lecturas(int cuantas = 240)
{
    std::mt19937 g(17);
    std::normal_distribution<double> normal(0, 1);
    std::vector<double> v;
    for (int i = 0; i < cuantas; ++i)
        v.push_back(std::round((10 + 0.4 * std::sin((i / 5) * 0.7) + normal(g)) * 1024) / 1024);
    return v;
}

// The rows: five a day, so that the period charts group them by day.
FilasCarta Filas(const std::vector<double>& v)
{
    FilasCarta f;
    for (size_t i = 0; i < v.size(); ++i)
        f.agrega(qint32(i + 1), kDia1 + double(i / 5) + 0.01 * double(i % 5 + 1), v[i]);
    return f;
}

// Specification 6 to 14, nominal 10.25, control limits 8.5 to 11.5, all
// moved with the readings.
struct Limites {
    double lsl, nominal, usl, lcl, ucl;
};
Limites LimitesCon(double d)
{
    return {6 + d, 10.25 + d, 14 + d, 8.5 + d, 11.5 + d};
}

// What one chart or study gives: figures that must not move, figures that
// must move by the offset, and classes.
struct Medidas {
    std::vector<std::pair<std::string, double>> fijas, movidas;
    std::vector<std::pair<std::string, int>> clases;
};
using Computo = std::function<Medidas(const std::vector<double>& v, double d)>;

ParametrosCarta Variables(TipoCarta tipo, const FilasCarta& f, const QString& ccpk, double d)
{
    const Limites l = LimitesCon(d);
    ParametrosCarta pc;
    pc.tipo = tipo;
    pc.n = tipo == TipoCarta::IRm ? 1 : 5;
    pc.columna = kCol;
    pc.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    pc.ultimoRenglon = f.N.back();
    pc.param.CCpk = ccpk;
    pc.param.Alrm = QStringLiteral("N");
    pc.param.Bita = QStringLiteral("N");
    pc.lsl = l.lsl;
    pc.usl = l.usl;
    pc.nominalEsp = l.nominal;
    return pc;
}

Computo CartaVariables(TipoCarta tipo, const char* ccpk)
{
    return [=](const std::vector<double>& v, double d) {
        const FilasCarta f = Filas(v);
        const ResultadoCarta r = CalculaCarta(f, Variables(tipo, f, QString::fromLatin1(ccpk), d));
        const EtapaCarta& e = r.etapa.at(1);
        Medidas m;
        m.fijas = {{"sigma", e.est.SigmaCapacidad}, {"mean dispersion", e.est.DispMedia(tipo)},
                   {"lower panel LCL", e.lim.LimInfR}, {"lower panel CL", e.lim.LimCentroR},
                   {"lower panel UCL", e.lim.LimSupR}, {"Cp", r.capacidad.Cp}, {"Cpk", r.capacidad.Cpk}};
        m.movidas = {{"mean", e.est.MediaEtapa}, {"LCL", e.lim.LimInf}, {"CL", e.lim.LimCentro},
                     {"UCL", e.lim.LimSup}};
        return m;
    };
}

Computo Ewma(int n, const char* ccpk)
{
    return [=](const std::vector<double>& v, double d) {
        const Limites l = LimitesCon(d);
        OpcionesEWMA o;
        o.n = n;
        o.ccpk = QString::fromLatin1(ccpk);
        o.nominalEsp = l.nominal;
        o.columna = kCol;
        o.notas = false;
        const CartaEWMA c = CalculaEWMA(Filas(v), o);
        const Capacidad k = CalcCapacidad(c.sigmaCapacidad, c.media, l.lsl, l.usl, QStringLiteral("B"), 3, 0);
        Medidas m;
        m.fijas = {{"sigma", c.sigma},     {"capability sigma", c.sigmaCapacidad}, {"mean range", c.dispMedia},
                   {"range UCL", c.rango[2]}, {"Cp", k.Cp},                       {"Cpk", k.Cpk}};
        m.movidas = {{"mean", c.media}, {"LCL", c.ewma[0]}, {"CL", c.ewma[1]}, {"UCL", c.ewma[2]}};
        return m;
    };
}

Medidas TresVias(const std::vector<double>& v, double d)
{
    const Limites l = LimitesCon(d);
    const FilasCarta f = Filas(v);
    ParametrosTresVias pt;
    pt.n = 5;
    pt.columna = kCol;
    pt.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    pt.ultimoRenglon = f.N.back();
    pt.param.Alrm = QStringLiteral("N");
    pt.param.Bita = QStringLiteral("N");
    pt.lsl = l.lsl;
    pt.usl = l.usl;
    const ResultadoTresVias r = CalculaTresVias(f, pt);
    const EtapaTresVias& e = r.etapa.at(1);
    Medidas m;
    m.fijas = {{"sigma of the means", e.sigma}, {"total sigma", e.sigmaTotal}, {"mean range", e.rangoMedio},
               {"mean moving range", e.rmMedio}, {"range UCL", e.R.UCL},         {"moving range UCL", e.RM.UCL},
               {"Cp", r.capacidad.Cp},           {"Cpk", r.capacidad.Cpk}};
    m.movidas = {{"mean", e.media}, {"LCL", e.X.LCL}, {"UCL", e.X.UCL}};
    return m;
}

Medidas Grupo(const std::vector<double>& v, double)
{
    OpcionesGrupo o;
    o.n = 5;
    o.columna = kCol;
    o.notas = false;
    const CartaGrupo c = CalculaGrupoVertical(Filas(v), o);
    Medidas m;
    m.fijas = {{"mean change", c.cambioMedio}, {"largest change", c.cambioMax}};
    m.movidas = {{"grand mean", c.mediaGeneral}, {"highest", c.maximo}, {"lowest", c.minimo}};
    return m;
}

Medidas MinMax(const std::vector<double>& v, double)
{
    OpcionesMinMax o;
    o.columna = kCol;
    o.notas = false;
    const CartaMinMax c = CalculaMinMax(Filas(v), o);
    Medidas m;
    m.fijas = {{"pooled sigma", c.sigma}};
    m.movidas = {{"grand mean", c.mediaGeneral}, {"mean of the highest", c.mediaMaximos},
                 {"mean of the lowest", c.mediaMinimos}, {"centre", c.centro},
                 {"mean UCL", c.mediaLimSup},           {"mean LCL", c.mediaLimInf}};
    return m;
}

Computo Histograma(const char* kind)
{
    return [=](const std::vector<double>& v, double d) {
        const Limites l = LimitesCon(d);
        AcumuladorHistograma acc(5, l.lsl, l.usl);
        acc.add(v.data(), v.size());
        const CapacidadHisto c = CalculaCapacidad(acc, QString::fromLatin1(kind), 3, l.usl, l.nominal, l.lsl, false);
        Medidas m;
        m.fijas = {{"sigma", c.sigma}, {"index 1", c.index1}, {"index 2", c.index2}, {"skewness", c.skew}};
        m.movidas = {{"mean", c.mean}, {"lower natural limit", c.naturalLower}, {"upper natural limit", c.naturalUpper}};
        return m;
    };
}

Computo Sumario(const char* ccpk)
{
    return [=](const std::vector<double>& v, double d) {
        const Limites l = LimitesCon(d);
        AcumuladorSumario a(kCol, LimitesSumario{5, l.lcl, l.ucl, 0, 10});
        for (double x : v)
            a.agrega(x);
        const ClasificacionT c =
            Clasifica(a, QStringLiteral("B"), l.lsl, l.nominal, l.usl, QString::fromLatin1(ccpk), 2, true);
        Medidas m;
        m.fijas = {{"sigma", a.sigma(QString::fromLatin1(ccpk), l.nominal)}, {"Cp", c.cp}, {"Cpk", c.cpk}};
        m.movidas = {{"mean", a.media()}};
        m.clases = {{"Cp class", c.claseCp}, {"Cpk class", c.claseCpk}, {"flagged", a.marcada() ? 1 : 0}};
        return m;
    };
}

Computo EstudioNormal(int n, const char* kind)
{
    return [=](const std::vector<double>& v, double d) {
        const Limites l = LimitesCon(d);
        AcumuladorHistograma acc(n, -1E300, 1E300);
        acc.add(v.data(), v.size());
        const EstudioNormalidad e =
            CalculaNormalidad(acc, v, QString::fromLatin1(kind), 3, l.nominal, 10, true, 0, 0, 3);
        Medidas m;
        m.fijas = {{"sigma", e.c.sigma}, {"kurtosis", e.c.kurt}, {"Anderson-Darling", e.c.andersonDarling},
                   {"r", e.r}};
        m.movidas = {{"mean", e.c.mean},         {"minimum", e.cuartiles.minimo}, {"Q1", e.cuartiles.q1},
                     {"median", e.cuartiles.mediana}, {"Q3", e.cuartiles.q3},     {"maximum", e.cuartiles.maximo},
                     {"lower natural limit", e.natInf}, {"upper natural limit", e.natSup}};
        return m;
    };
}

} // namespace

TEST_F(Exactitud, ReadingsFarFromZeroGiveTheSameSpreadsIndicesAndClassesAndLinesMovedByTheOffset)
{
    const struct {
        const char* que;
        Computo computo;
    } casos[] = {
        {"X-R, CP", CartaVariables(TipoCarta::XR, "CP")},
        {"X-R, PP", CartaVariables(TipoCarta::XR, "PP")},
        {"X-R, CPM", CartaVariables(TipoCarta::XR, "CPM")},
        {"X-S, CP", CartaVariables(TipoCarta::XS, "CP")},
        {"X-S, PP", CartaVariables(TipoCarta::XS, "PP")},
        {"X-S, CM", CartaVariables(TipoCarta::XS, "CM")},
        {"I-MR, CP", CartaVariables(TipoCarta::IRm, "CP")},
        {"I-MR, PP", CartaVariables(TipoCarta::IRm, "PP")},
        {"I-MR, CPM", CartaVariables(TipoCarta::IRm, "CPM")},
        {"EWMA of values, PP", Ewma(1, "PP")},
        {"EWMA of means, PP", Ewma(5, "PP")},
        {"EWMA of means, CPM", Ewma(5, "CPM")},
        {"three-way", TresVias},
        {"group", Grupo},
        {"minimum-maximum", MinMax},
        {"histogram, CP", Histograma("CP")},
        {"histogram, PP", Histograma("PP")},
        {"histogram, CPM", Histograma("CPM")},
        {"capability summary, CP", Sumario("CP")},
        {"capability summary, PP", Sumario("PP")},
        {"normality study, PP", EstudioNormal(1, "PP")},
        {"normality study, CP", EstudioNormal(5, "CP")},
    };
    const std::vector<double> base = Lecturas();
    for (const auto& c : casos) {
        const Medidas cero = c.computo(base, 0);
        for (const double d : {1e3, 1e6, 1e9}) {
            std::vector<double> v = base;
            for (double& x : v)
                x += d;
            const Medidas m = c.computo(v, d);
            const double tol = d >= 1e9 ? 1e-6 : 1e-9;
            const std::string donde = std::string(c.que) + " at +" + vb::CStr(d).toStdString() + ": ";
            ASSERT_EQ(m.fijas.size(), cero.fijas.size());
            for (size_t i = 0; i < m.fijas.size(); ++i)
                EXPECT_NEAR(m.fijas[i].second, cero.fijas[i].second, tol * std::fabs(cero.fijas[i].second))
                    << donde << m.fijas[i].first;
            for (size_t i = 0; i < m.movidas.size(); ++i)
                EXPECT_NEAR(m.movidas[i].second - d, cero.movidas[i].second,
                            tol * std::max(1.0, std::fabs(cero.movidas[i].second)))
                    << donde << m.movidas[i].first;
            EXPECT_EQ(m.clases, cero.clases) << donde;
        }
    }
}

TEST_F(Exactitud, EveryWindowsCpAndCpkAreTheHistogramStudysOnTheSameRowsAndSettings)
{
    // The histogram's Cp = T / (2 k sigma) and Cpk = Zmin / k, one-sided
    // z / k, with k the multiplier Sigm: the variables and EWMA charts and
    // the collective panels give the same on the same rows, at the usual
    // k of 3 and at 4. (X-S estimates the within sigma by s-bar / c4, the
    // histogram by R-bar / d2: they meet on the overall sigma only.)
    const std::vector<double> v = Lecturas();
    const FilasCarta f = Filas(v);
    const Limites l = LimitesCon(0);
    for (const double k : {3.0, 4.0})
        for (const char* kind : {"CP", "PP", "CPM"}) {
            const QString ccpk = QString::fromLatin1(kind);
            for (const int n : {1, 5}) {
                AcumuladorHistograma acc(n, l.lsl, l.usl);
                acc.add(v.data(), v.size());
                const CapacidadHisto h = CalculaCapacidad(acc, ccpk, k, l.usl, l.nominal, l.lsl, false);
                const std::string que = std::string(kind) + ", n " + std::to_string(n) + ", k " + std::to_string(k);
                std::vector<TipoCarta> tipos = {n == 1 ? TipoCarta::IRm : TipoCarta::XR};
                if (n == 5 && ccpk == QLatin1String("PP"))
                    tipos.push_back(TipoCarta::XS);
                for (const TipoCarta t : tipos) {
                    ParametrosCarta pc = Variables(t, f, ccpk, 0);
                    pc.param.Sigm = k;
                    const ResultadoCarta r = CalculaCarta(f, pc);
                    EXPECT_NEAR(r.capacidad.Cp, h.index1, 1e-12 * h.index1) << que;
                    EXPECT_NEAR(r.capacidad.Cpk, h.index2, 1e-12 * h.index2) << que;
                    const EtapaCarta& e = r.etapa.at(1);
                    EXPECT_EQ(TextoCapacidadPanel(e.est.SigmaCapacidad, e.est.MediaEtapa, l.lsl, l.usl,
                                                  QStringLiteral("B"), ccpk, k)
                                  .mid(ccpk == QLatin1String("CPM") ? 6 : 5),
                              vb::Format(h.index2, QStringLiteral("#0.00")))
                        << que;
                    for (const bool superior : {false, true}) {
                        ParametrosCarta uno = pc;
                        uno.lados = superior ? QStringLiteral("S") : QStringLiteral("I");
                        const CapacidadUnLimite u = CalculaCapacidadUnLimite(
                            acc, ccpk, k, LimiteReflejado(superior, superior ? l.usl : l.lsl, l.nominal, false),
                            false);
                        EXPECT_NEAR(CalculaCarta(f, uno).capacidad.Cpk, u.indice, 1e-12 * std::fabs(u.indice))
                            << que << (superior ? ", upper limit only" : ", lower limit only");
                    }
                }
                OpcionesEWMA o;
                o.n = n;
                o.ccpk = ccpk;
                o.nominalEsp = l.nominal;
                o.columna = kCol;
                o.notas = false;
                const CartaEWMA c = CalculaEWMA(f, o);
                const Capacidad e = CalcCapacidad(c.sigmaCapacidad, c.media, l.lsl, l.usl, QStringLiteral("B"), k, 0);
                EXPECT_NEAR(e.Cp, h.index1, 1e-12 * h.index1) << "EWMA, " << que;
                EXPECT_NEAR(e.Cpk, h.index2, 1e-12 * h.index2) << "EWMA, " << que;
            }
        }
}

TEST_F(Exactitud, TheThreeWayCapabilityIsThatOfSingleValues)
{
    // 1,000 independent normal values in 200 subgroups of 5: no spread
    // between subgroups, so the total sigma is the within one, R-bar / d2,
    // and the chart's Cp that of the X-R chart, less what the means'
    // scatter adds by chance: the between part sigma_m^2 - sigma_w^2 / 5,
    // 0 on average, is taken when positive; its standard error from the
    // moving range of 200 means is about 0.03 sigma^2, so at four standard
    // errors Cp falls at most 1 - 1 / sqrt(1.11) = 5 % below the X-R
    // chart's (6 % allowed), never above it. The histogram's overall s
    // estimates the same sigma: s of 1,000 values is off by about 2.2 %,
    // R-bar / d2 of 200 subgroups by about 2.6 %, so together with the
    // between part within 10 %.
    std::mt19937 g(23);
    std::normal_distribution<double> normal(10, 1);
    std::vector<double> v(1000);
    for (double& x : v)
        x = normal(g);
    const auto tresVias = [](const std::vector<double>& w) {
        const FilasCarta f = Filas(w);
        ParametrosTresVias pt;
        pt.n = 5;
        pt.columna = kCol;
        pt.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
        pt.ultimoRenglon = f.N.back();
        pt.param.Alrm = QStringLiteral("N");
        pt.lsl = 4;
        pt.usl = 16;
        return CalculaTresVias(f, pt);
    };
    const auto xr = [](const std::vector<double>& w) {
        const FilasCarta f = Filas(w);
        ParametrosCarta pc = Variables(TipoCarta::XR, f, QStringLiteral("CP"), 0);
        pc.lsl = 4;
        pc.usl = 16;
        return CalculaCarta(f, pc);
    };
    const ResultadoTresVias t = tresVias(v);
    const ResultadoCarta c = xr(v);
    ASSERT_TRUE(t.conCapacidad);
    const double cp = t.capacidad.Cp, cpXR = c.capacidad.Cp;
    EXPECT_LE(cp, cpXR * (1 + 1e-12));
    EXPECT_GE(cp, 0.94 * cpXR);
    AcumuladorHistograma acc(5, 4, 16);
    acc.add(v.data(), v.size());
    const CapacidadHisto h = CalculaCapacidad(acc, QStringLiteral("PP"), 3, 16, 10, 4, false);
    EXPECT_NEAR(cp / h.index1, 1, 0.10);
    // The means' sigma alone overstated the capability by about sqrt 5.
    EXPECT_GT(20 / (6 * t.etapa[1].sigma) / cp, 2);

    // A shift between subgroups (one sigma's worth, a subgroup at a time)
    // leaves the ranges and so the X-R chart's within Cp as they were,
    // raises the total sigma to about sqrt 2 and lowers Cp by as much.
    std::vector<double> movida = v;
    std::normal_distribution<double> entre(0, 1);
    for (size_t s = 0; s < 200; ++s) {
        const double desvio = entre(g);
        for (size_t i = 0; i < 5; ++i)
            movida[s * 5 + i] += desvio;
    }
    const ResultadoTresVias tm = tresVias(movida);
    EXPECT_NEAR(xr(movida).capacidad.Cp, cpXR, 1e-9);
    EXPECT_GT(tm.etapa[1].sigmaTotal, t.etapa[1].sigmaTotal);
    EXPECT_NEAR(tm.etapa[1].sigmaTotal / t.etapa[1].sigmaTotal, std::sqrt(2.0), 0.15);
    EXPECT_LT(tm.capacidad.Cp, 0.8 * cp);
}

} // namespace vt::test
