#include "core/TablasEstadisticasFixture.h"
#include "reports/CumplimientoCliente.h"

#include <boost/math/distributions/normal.hpp>

#include <cmath>

using namespace vt;
using namespace vt::cumplimiento_cliente;

namespace {

LimitesVigentes Limites(double lie, double lse, double lic, double lsc, double nom = 0, double lc = 0)
{
    LimitesVigentes l;
    l.lie = lie, l.nom = nom, l.lse = lse, l.lic = lic, l.lc = lc, l.lsc = lsc;
    return l;
}

std::vector<Corrida> Pasa(QChar tipo, QChar lados, int k, const std::vector<std::pair<double, LimitesVigentes>>& v)
{
    PasadaCaracteristica p(tipo, lados, k);
    for (const auto& [x, l] : v)
        p.Valor(x, QString(), l);
    return p.Termina();
}

double Round2(double z) { return std::floor(100 * z + 0.5) / 100; }

const TextosFila kTextos{QStringLiteral("CALIDAD Calidad Morvel"), QStringLiteral("L1 Línea 1"),
                         QStringLiteral("PAN-A Pan blanco"), QStringLiteral(" Pan blanco "), QStringLiteral("01 Peso")};

class CumplimientoCliente : public test::StatTables {};

} // namespace

// A change of any of the four limits closes the run; the nominal and the
// control centre alone do not.
TEST_F(CumplimientoCliente, RunsSplitOnAChangeOfTheFourLimits)
{
    const LimitesVigentes a = Limites(9, 11, 9.5, 10.5, 10, 10), b = Limites(9, 11, 9.5, 10.5, 10.2, 10.1);
    const LimitesVigentes c = Limites(9, 12, 9.5, 10.5), d = Limites(9, 12, 9.4, 10.5);
    const std::vector<Corrida> r = Pasa(u'V', u'B', 1, {{10, a}, {10.2, b}, {10.4, a}, {11.5, c}, {9.45, d}, {9.6, d}});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].cap.count, 3);
    EXPECT_EQ(r[1].cap.count, 1);
    EXPECT_EQ(r[2].cap.count, 2);
    EXPECT_EQ(r[1].lse, 12);
    EXPECT_EQ(r[2].lic, 9.4);
    EXPECT_NEAR(r[0].cap.mean, 10.2, 1e-12);
    EXPECT_EQ(r[1].fueraEsp, 0);  // 11.5 is within 9 to 12, above the control limit
    EXPECT_EQ(r[1].fueraCtl, 1);
    EXPECT_TRUE(Pasa(u'V', u'B', 1, {}).empty());
}

// Five values worked by hand, single values (k = 1), specification 9.5 to
// 10.5, control 9.9 to 10.2: mean 10.1, overall deviation sqrt(0.26 / 4),
// within deviation 1.5 / 4 / 1.128; Cpk and Ppk on the upper side; three
// values out of control, none out of specification; Cnf against the normal
// distribution at the distances rounded as the table is read.
TEST_F(CumplimientoCliente, ARunWorkedByHand)
{
    const LimitesVigentes l = Limites(9.5, 10.5, 9.9, 10.2);
    std::vector<std::pair<double, LimitesVigentes>> v;
    for (double x : {9.8, 10.1, 10.4, 9.9, 10.3})
        v.push_back({x, l});
    const std::vector<Corrida> r = Pasa(u'V', u'B', 1, v);
    ASSERT_EQ(r.size(), 1u);
    const double so = std::sqrt(0.26 / 4), sw = 1.5 / 4 / 1.128;
    EXPECT_NEAR(r[0].cap.sdN1, so, 1e-9);
    EXPECT_NEAR(r[0].cap.sdR, sw, 1e-9);
    const std::vector<FilaMR5> f = SacaRenglon(r[0], u'V', u'B', kTextos, 1, false);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Datos, 5);
    EXPECT_NEAR(f[0].Media, 10.1, 1e-12);
    EXPECT_NEAR(*f[0].CPK, (10.5 - 10.1) / sw / 3, 1e-9);
    EXPECT_NEAR(*f[0].PPK, (10.5 - 10.1) / so / 3, 1e-9);
    EXPECT_NEAR(f[0].pDC, 40, 1e-9);
    EXPECT_NEAR(f[0].DC, 2, 1e-9);
    EXPECT_NEAR(f[0].pDE_DC, 60, 1e-9);
    EXPECT_NEAR(f[0].DE_DC, 3, 1e-9);
    EXPECT_EQ(f[0].pFE, 0);
    EXPECT_EQ(f[0].FE, 0);
    EXPECT_EQ(f[0].Minimo, 9.8);
    EXPECT_EQ(f[0].Maximo, 10.4);
    const boost::math::normal n;
    const double cnf = 100 * (boost::math::cdf(n, Round2(0.4 / so)) - boost::math::cdf(n, -Round2(0.6 / so)));
    EXPECT_NEAR(f[0].Cnf, cnf, 0.01);
    EXPECT_EQ(f[0].Caracteristica, QStringLiteral("01 Peso"));
    EXPECT_EQ(f[0].Tipo, QStringLiteral("Pan blanco"));
}

// A run of equal values: no index (empty, not 0) and a conformity of 100
// inside the limits the sides use, 0 outside; a midway mean with limits
// that meet takes the upper side; z far beyond 6 counts as 6.
TEST_F(CumplimientoCliente, EqualValuesMidwayMeansAndFarDistances)
{
    const struct {
        QChar lados;
        double x, lie, lse, cnf;
    } casos[] = {{u'B', 10, 9, 11, 100}, {u'B', 12, 9, 11, 0}, {u'I', 12, 9, 11, 100}, {u'I', 8, 9, 11, 0},
                 {u'S', 8, 9, 11, 100}, {u'S', 12, 9, 11, 0}};
    for (const auto& c : casos) {
        const LimitesVigentes l = Limites(c.lie, c.lse, c.lie, c.lse);
        const std::vector<Corrida> r = Pasa(u'V', c.lados, 1, {{c.x, l}, {c.x, l}, {c.x, l}});
        ASSERT_EQ(r.size(), 1u);
        const Capacidad k = SacaB(r[0], c.lados);
        EXPECT_FALSE(k.Cpk.has_value());
        EXPECT_FALSE(k.Ppk.has_value());
        EXPECT_EQ(k.Cnf, c.cnf) << QString(c.lados).toStdString() << c.x;
    }
    const LimitesVigentes juntos = Limites(10, 10, 9, 12);
    const std::vector<Corrida> m = Pasa(u'V', u'B', 1, {{10.5, juntos}, {11.5, juntos}});
    EXPECT_NEAR(*SacaB(m[0], u'B').Cpk, (10 - 11) / (1 / 1.128) / 3, 1e-9);
    const LimitesVigentes ancho = Limites(-1000, 1000, -1000, 1000);
    const std::vector<Corrida> lejos = Pasa(u'V', u'B', 1, {{0, ancho}, {0.1, ancho}, {-0.1, ancho}});
    EXPECT_NEAR(SacaB(lejos[0], u'B').Cnf, 100, 1e-6);
}

// Kind D judges its text and counts its number, DatosP 0; a trailing
// incomplete subgroup adds no range, and one value of k = 1 has no within
// deviation.
TEST_F(CumplimientoCliente, DefectTextsAndSubgroups)
{
    const LimitesVigentes l = Limites(0, 100, 0, 100);
    PasadaCaracteristica d(u'D', u'B', 1);
    for (const char* t : {"10", "3", "7"})
        d.Valor(std::atof(t), QLatin1String(t), l);
    const std::vector<Corrida> r = d.Termina();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].fueraEsp, 1);
    EXPECT_EQ(r[0].fueraCtl, 2);
    const std::vector<FilaMR5> f = SacaRenglon(r[0], u'D', u'B', kTextos, 1, false);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].DatosP, 0);
    EXPECT_NEAR(f[0].Media, 20.0 / 3, 1e-12);
    const std::vector<Corrida> k2 = Pasa(u'V', u'B', 2, {{1, l}, {3, l}, {2, l}});
    EXPECT_NEAR(k2[0].cap.sdR, 2 / 1.128, 1e-9);
    const std::vector<Corrida> uno = Pasa(u'V', u'B', 1, {{5, l}});
    EXPECT_EQ(uno[0].cap.sdR, 0);
    EXPECT_FALSE(SacaB(uno[0], u'B').Cpk.has_value());
}

// The rows by limit sides: -999.9 where a figure does not apply, no index
// for "N", nothing for another letter or below the minimum; the total by
// type repeats the numbers; texts cut to 60 characters and trimmed.
TEST_F(CumplimientoCliente, RowsByLimitSides)
{
    const LimitesVigentes l = Limites(9, 11, 9.5, 10.5);
    const std::vector<Corrida> r = Pasa(u'V', u'B', 1, {{9.8, l}, {10.1, l}, {10.3, l}});
    const struct {
        QChar lados;
        double espInf, espSup, ctlInf;
        bool indices;
    } casos[] = {{u'B', 9, 11, 9.5, true}, {u'I', 9, -999.9, 9.5, true}, {u'S', -999.9, 11, 9.5, true},
                 {u'N', -999.9, -999.9, -999.9, false}};
    for (const auto& c : casos) {
        const std::vector<FilaMR5> f = SacaRenglon(r[0], u'V', c.lados, kTextos, 1, true);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].EspInf, c.espInf);
        EXPECT_EQ(f[0].EspSup, c.espSup);
        EXPECT_EQ(f[0].CtlInf, c.ctlInf);
        EXPECT_EQ(f[0].CPK.has_value(), c.indices);
        EXPECT_EQ(f[0].Datos, 3);
        if (c.lados == u'N') {
            for (double x : {f[0].CtlSup, f[0].Minimo, f[0].Maximo, f[0].DC, f[0].pDC, f[0].DE_DC, f[0].pDE_DC,
                             f[0].FE, f[0].pFE, f[0].Cnf})
                EXPECT_EQ(x, -999.9);
        }
        EXPECT_EQ(f[1].Maquina, QStringLiteral("TODAS LAS MAQUINAS"));
        EXPECT_EQ(f[1].Proceso, QString(QChar(0xB7)) + QStringLiteral("TOTAL  Pan blanco"));
        EXPECT_EQ(f[1].Media, f[0].Media);
    }
    EXPECT_TRUE(SacaRenglon(r[0], u'V', u'X', kTextos, 1, true).empty());
    EXPECT_EQ(SacaRenglon(r[0], u'V', u'B', kTextos, 1, false).size(), 1u);
    EXPECT_TRUE(SacaRenglon(r[0], u'V', u'B', kTextos, 4, true).empty());
    TextosFila largo = kTextos;
    largo.formato = QString(58, u'F') + QStringLiteral("  sobra");
    EXPECT_EQ(SacaRenglon(r[0], u'V', u'B', largo, 1, false)[0].Formato, QString(58, u'F'));
    const struct {
        const char* texto;
        double minimo;
    } minimos[] = {{"3", 3}, {"0", 1}, {"-2", 1}, {"", 1}, {"abc", 1}, {" 12 ", 12}};
    for (const auto& m : minimos)
        EXPECT_EQ(MinimoDatos(QLatin1String(m.texto)), m.minimo) << m.texto;
}
