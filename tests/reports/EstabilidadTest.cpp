#include "common/HtmlLeido.h"
#include "core/TablasEstadisticasFixture.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "reports/Estabilidad.h"
#include "reports/ReporteHTML.h"

#include <boost/math/distributions/normal.hpp>

#include <QTemporaryDir>

#include <cmath>
#include <numeric>

using namespace vt;

namespace {

// The published factors the test works with (ASTM table): d2, D3, D4.
struct Factores {
    double d2, d3, d4;
};
constexpr Factores kN1{1.128, 0, 3.267};   // moving ranges of two values
constexpr Factores kN3{1.693, 0, 2.574};
constexpr Factores kN4{2.059, 0, 2.282};

// One history row in force since day 1: specification li..ls, control
// limits lic..lsc.
RegEspecificacion Fila(double desde, double li, double nom, double ls, double lic, double lc, double lsc)
{
    RegEspecificacion r;
    r.FechaVigor = desde;
    r.InfE = li, r.MedE = nom, r.SupE = ls;
    r.InfN = lic, r.MedN = lc, r.SupN = lsc;
    return r;
}

HistEspecificacionesT Historia(std::initializer_list<RegEspecificacion> filas)
{
    HistEspecificacionesT h;
    h.reset(1);
    for (const RegEspecificacion& r : filas)
        h.agrega(1, r);
    return h;
}

std::vector<ValorFechado> Valores(const std::vector<double>& x, double fecha = 10)
{
    std::vector<ValorFechado> v;
    for (double d : x)
        v.push_back({d, fecha});
    return v;
}

double Round2(double z) { return std::floor(100 * z + 0.5) / 100; }

// What the normal distribution gives within the limits, in percent, at the
// distances rounded as the normal table is read.
double DentroNormal(double zi, double zs)
{
    const boost::math::normal n;
    return 100 * (boost::math::cdf(n, Round2(zs)) - boost::math::cdf(n, -Round2(zi)));
}

class Estabilidad : public test::StatTables {};

} // namespace

// Five subgroups of four, worked from the formulas with the published
// factors: every count outside, sigma, the natural and range limits, the
// agreement tolerance, Cp and Cpk, and the expected share within.
TEST_F(Estabilidad, FiveSubgroupsOfFourWorkedByHand)
{
    const std::vector<std::vector<double>> g{{10.0, 10.2, 9.8, 10.1},
                                             {9.9, 10.3, 10.0, 9.7},
                                             {10.5, 10.4, 10.6, 10.2},
                                             {9.4, 10.4, 8.9, 9.6},
                                             {11.2, 10.9, 11.0, 11.1}};
    std::vector<double> todos;
    std::vector<double> medias, rangos;
    for (const auto& s : g) {
        todos.insert(todos.end(), s.begin(), s.end());
        medias.push_back(std::accumulate(s.begin(), s.end(), 0.0) / 4);
        rangos.push_back(*std::max_element(s.begin(), s.end()) - *std::min_element(s.begin(), s.end()));
    }
    const HistEspecificacionesT h = Historia({Fila(1, 9, 10, 11, 9.6, 10.0, 10.4)});
    const EstadisticaEstabilidad e = CalculaEstabilidad(Valores(todos), 4, QStringLiteral("B"), h, 1);

    const double media = std::accumulate(todos.begin(), todos.end(), 0.0) / 20;
    const double rBarra = std::accumulate(rangos.begin(), rangos.end(), 0.0) / 5;
    const double sigma = rBarra / kN4.d2;
    const double s = sigma / 2;
    EXPECT_EQ(e.valores, 20);
    EXPECT_NEAR(e.media, media, 1e-12);
    EXPECT_NEAR(e.rangoMedio, rBarra, 1e-12);
    EXPECT_NEAR(e.sigma, sigma, 1e-3 * sigma);
    EXPECT_EQ(e.bajoEsp, 1);   // 8.9
    EXPECT_EQ(e.sobreEsp, 2);  // 11.2 and 11.1
    const auto cuenta = [](const std::vector<double>& v, auto&& fuera) {
        return double(std::count_if(v.begin(), v.end(), fuera));
    };
    EXPECT_EQ(e.bajoNatural, cuenta(medias, [&](double m) { return m < media - 3 * s; }));
    EXPECT_EQ(e.sobreNatural, cuenta(medias, [&](double m) { return m > media + 3 * s; }));
    EXPECT_EQ(e.bajoNatural + e.sobreNatural, 2);  // 9.575 below, 11.05 above
    EXPECT_EQ(e.bajoControl, 1);                   // 9.575
    EXPECT_EQ(e.sobreControl, 2);                  // 10.425 and 11.05
    EXPECT_EQ(e.sobreRangoDatos, cuenta(rangos, [&](double r) { return r > kN4.d4 * rBarra; }));
    EXPECT_EQ(e.sobreRangoDatos, 1);  // 1.5
    EXPECT_EQ(e.bajoRangoDatos, 0);
    const double rc = (10.4 - 9.6) / 6 * 2 * kN4.d2;
    EXPECT_EQ(e.sobreRangoControl, cuenta(rangos, [&](double r) { return r > kN4.d4 * rc; }));

    const DerivadosEstabilidad d = DerivaEstabilidad(e, 4, QStringLiteral("B"));
    EXPECT_EQ(d.k, 5);
    EXPECT_EQ(d.rangos, 5);
    EXPECT_NEAR(d.natInf, media - 3 * s, 1e-3);
    EXPECT_NEAR(d.natSup, media + 3 * s, 1e-3);
    EXPECT_NEAR(d.rdSup, kN4.d4 * rBarra, 1e-3);
    EXPECT_EQ(d.rdInf, 0);
    EXPECT_NEAR(d.rc, rc, 1e-3);
    EXPECT_TRUE(d.hayControl);
    const double sc = (10.4 - 9.6) / 6;
    const double t = std::sqrt((s * s + sc * sc) / 2);
    EXPECT_NEAR(d.t, t, 1e-3);
    EXPECT_EQ(d.desacuerdo, std::fabs(9.6 - (media - 3 * s)) > t || std::fabs(10.0 - media) > t
                                || std::fabs(10.4 - (media + 3 * s)) > t);
    const double zs = (11 - media) / sigma, zi = (media - 9) / sigma;
    EXPECT_NEAR(d.cp, 2.0 / (6 * sigma), 1e-3);
    EXPECT_NEAR(d.cpk, std::min(zs, zi) / 3, 1e-3);
    EXPECT_NEAR(d.esperado, DentroNormal(zi, zs), 2e-4);

    // A mean beyond the upper limit gives a negative Cpk, its sign kept.
    EstadisticaEstabilidad fuera = e;
    fuera.lse = media - 0.1;
    EXPECT_NEAR(DerivaEstabilidad(fuera, 4, QStringLiteral("B")).cpk, -0.1 / sigma / 3, 1e-9);
}

// Twelve single values: moving ranges of consecutive values, d2 of two,
// one side only.
TEST_F(Estabilidad, TwelveIndividualsWorkedByHand)
{
    const std::vector<double> x{5.0, 5.4, 4.8, 5.1, 5.9, 5.2, 4.9, 5.0, 6.4, 5.3, 5.1, 4.7};
    double sumaMr = 0;
    std::vector<double> mr;
    for (size_t i = 1; i < x.size(); ++i) {
        mr.push_back(std::fabs(x[i] - x[i - 1]));
        sumaMr += mr.back();
    }
    const double media = std::accumulate(x.begin(), x.end(), 0.0) / 12;
    const double mrBarra = sumaMr / 11;
    const double sigma = mrBarra / kN1.d2;
    const HistEspecificacionesT h = Historia({Fila(1, 0, 5, 6.2, 3.5, 5.0, 6.5)});
    const EstadisticaEstabilidad e = CalculaEstabilidad(Valores(x), 1, QStringLiteral("S"), h, 1);
    EXPECT_EQ(e.valores, 12);
    EXPECT_NEAR(e.rangoMedio, mrBarra, 1e-12);
    EXPECT_NEAR(e.sigma, sigma, 1e-3 * sigma);
    EXPECT_EQ(e.sobreEsp, 1);  // 6.4
    EXPECT_EQ(e.bajoEsp, 0);   // sides "S": no lower test
    EXPECT_EQ(e.sobreNatural, double(std::count_if(x.begin(), x.end(), [&](double v) { return v > media + 3 * sigma; })));
    EXPECT_EQ(e.sobreRangoDatos, double(std::count_if(mr.begin(), mr.end(), [&](double r) {
                  return r > kN1.d4 * mrBarra;
              })));
    const DerivadosEstabilidad d = DerivaEstabilidad(e, 1, QStringLiteral("S"));
    EXPECT_EQ(d.k, 12);
    EXPECT_EQ(d.rangos, 11);
    EXPECT_EQ(d.cp, 0);  // one side: no Cp
    const double zs = (6.2 - media) / sigma;
    EXPECT_NEAR(d.cpk, zs / 3, 1e-3);
    const boost::math::normal n;
    EXPECT_NEAR(d.esperado, 100 * boost::math::cdf(n, Round2(zs)), 2e-4);
}

// Subgroups are consecutive values n at a time, the last incomplete one
// counting only in the values, the mean and the specification.
TEST_F(Estabilidad, SubgroupsRangesAndTheLimitsOfEachDate)
{
    const HistEspecificacionesT h = Historia({Fila(1, 0, 5, 10, 2, 5, 8)});
    // n = 3, 7 values: two subgroups, the 7th (out of specification) counted.
    const EstadisticaEstabilidad e3 =
        CalculaEstabilidad(Valores({5, 6, 4, 5, 5, 5, 11}), 3, QStringLiteral("B"), h, 1);
    EXPECT_EQ(e3.valores, 7);
    EXPECT_EQ(e3.subgrupos, 2);
    EXPECT_NEAR(e3.media, 41.0 / 7, 1e-12);
    EXPECT_NEAR(e3.rangoMedio, (2 + 0) / 2.0, 1e-12);
    EXPECT_NEAR(e3.sigma, 1 / kN3.d2, 1e-3);
    EXPECT_EQ(e3.sobreEsp, 1);
    EXPECT_EQ(DerivaEstabilidad(e3, 3, QStringLiteral("B")).k, 2);
    // n = 1, 5 values: five subgroups, four moving ranges.
    const EstadisticaEstabilidad e1 = CalculaEstabilidad(Valores({5, 7, 4, 4, 6}), 1, QStringLiteral("B"), h, 1);
    EXPECT_EQ(e1.subgrupos, 5);
    EXPECT_NEAR(e1.rangoMedio, (2 + 3 + 0 + 2) / 4.0, 1e-12);
    const DerivadosEstabilidad d1 = DerivaEstabilidad(e1, 1, QStringLiteral("B"));
    EXPECT_EQ(d1.k, 5);
    EXPECT_EQ(d1.rangos, 4);

    // Fewer values than n: no subgroup, no spread, no stored limits.
    struct Caso {
        const char* lados;
        double esperado;
    };
    for (const Caso& c : {Caso{"B", 0}, Caso{"I", 50}, Caso{"S", 50}}) {
        SCOPED_TRACE(c.lados);
        const EstadisticaEstabilidad e = CalculaEstabilidad(Valores({5, 6}), 5, QLatin1String(c.lados), h, 1);
        EXPECT_EQ(e.sigma, 0);
        EXPECT_EQ(e.subgrupos, 0);
        EXPECT_EQ(e.lic + e.lc + e.lsc, 0);
        const DerivadosEstabilidad d = DerivaEstabilidad(e, 5, QLatin1String(c.lados));
        EXPECT_FALSE(d.hayControl);
        EXPECT_EQ(d.cpk, 0);
        EXPECT_NEAR(d.esperado, c.esperado, 1e-9);
    }

    // A specification change inside the period: each value by its own
    // date's limits, the final limits (and so Cp) by the last value's.
    const HistEspecificacionesT cambio = Historia({Fila(20, 4, 5, 6, 2, 5, 8), Fila(1, 0, 5, 10, 2, 5, 8)});
    const std::vector<ValorFechado> v{{7, 10}, {7, 11}, {7, 21}, {3, 22}};
    const EstadisticaEstabilidad ec = CalculaEstabilidad(v, 2, QStringLiteral("B"), cambio, 1);
    EXPECT_EQ(ec.sobreEsp, 1);  // only the 7 of day 21
    EXPECT_EQ(ec.bajoEsp, 1);   // the 3 of day 22
    EXPECT_EQ(ec.lie, 4);
    EXPECT_EQ(ec.lse, 6);
    EXPECT_NEAR(DerivaEstabilidad(ec, 2, QStringLiteral("B")).cp, DivSegura(2, 6 * ec.sigma), 1e-12);

    // Stored limits centred on 0 are limits all the same.
    const HistEspecificacionesT centradas = Historia({Fila(1, -3, 0, 3, -1, 0, 1)});
    const EstadisticaEstabilidad ez = CalculaEstabilidad(Valores({0.1, -0.2, 0.3, 0.0}), 2, QStringLiteral("B"),
                                                         centradas, 1);
    EXPECT_EQ(ez.lic + ez.lc + ez.lsc, 0);
    EXPECT_TRUE(DerivaEstabilidad(ez, 2, QStringLiteral("B")).hayControl);
}

// The rows of a characteristic read back by an HTML parser: 15 cells each,
// labels where they belong, red shares and verdicts, the control rows
// present for limits centred on 0 and empty without a subgroup.
TEST_F(Estabilidad, EveryRowHasFifteenCellsAndTheRedFollowsTheUnroundedShare)
{
    Globales().TablaIdioma.resize(2, 20, 90);
    Globales().TablaIdioma.set(1, 7, 83, QStringLiteral("T"));
    for (int item = 2; item <= 12; ++item)
        Globales().TablaIdioma.set(1, item, 83, QStringLiteral("t%1").arg(item));
    ContextoReporte c;
    c.idioma = 1;
    RegCaracteristica car;
    car.ClaveCar = QStringLiteral("DIAM");
    car.Descripciones[1] = QStringLiteral("DIAMETRO EXTERIOR");
    car.FormatoMedia = QStringLiteral("0.000");
    car.TamSubgrupo = 2;
    const auto lee = [&](const QString& filas) {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("r.html"));
        EscritorHTML w;
        EXPECT_TRUE(w.Abre(ruta));
        w.Marcado(QStringLiteral("<html><body><table>"));
        w.Marcado(filas);
        w.Marcado(QStringLiteral("</table></body></html>"));
        EXPECT_TRUE(w.Cierra());
        const test::HtmlLeido h = test::LeeHtml(ruta);
        EXPECT_TRUE(h.ok) << h.error.toStdString();
        return h.tablas.value(0);
    };
    const auto ancho = [](const test::FilaLeida& f) {
        int n = 0;
        for (const test::CeldaLeida& c : f.celdas)
            n += c.atributos.contains(QStringLiteral("colspan")) ? c.atributos.value(QStringLiteral("colspan")).toInt()
                                                                 : 1;
        return n;
    };
    const HistEspecificacionesT h = Historia({Fila(1, -3, 0, 3, -1, 0, 1)});
    for (const char* lados : {"B", "I", "S", "N", "X"}) {
        SCOPED_TRACE(lados);
        car.LadosLimite = QLatin1String(lados);
        const EstadisticaEstabilidad e =
            CalculaEstabilidad(Valores({0.1, -0.2, 0.3, 0.0, 3.5, 2.0}), 2, car.LadosLimite, h, 1);
        const QList<test::FilaLeida> filas = lee(FilasEstabilidad(c, car, e, QStringLiteral("<tr class=alt>")));
        ASSERT_GE(filas.size(), 5);
        for (const test::FilaLeida& f : filas) {
            EXPECT_EQ(ancho(f), 15);
            EXPECT_EQ(f.clase, QStringLiteral("alt"));
        }
        const QStringList r1 = filas[0].textos();
        EXPECT_EQ(r1.value(0), QStringLiteral("DIAM"));
        EXPECT_EQ(r1.value(1), QStringLiteral("Diametro Exterior"));
        EXPECT_EQ(r1.value(4), QStringLiteral("t4"));
        EXPECT_EQ(filas[3].textos().value(4), QStringLiteral("t2"));  // centred limits: the row is written
        EXPECT_EQ(filas[3].textos().value(6), QStringLiteral("-1.000"));
    }
    // Sides "B": the 3.5 above the specification is red.
    car.LadosLimite = QStringLiteral("B");
    const EstadisticaEstabilidad e = CalculaEstabilidad(Valores({0.1, -0.2, 0.3, 0.0, 3.5, 2.0}), 2, car.LadosLimite, h, 1);
    const QList<test::FilaLeida> filas = lee(FilasEstabilidad(c, car, e, QStringLiteral("<tr>")));
    EXPECT_EQ(filas[0].celdas[11].atributos.value(QStringLiteral("class")), QStringLiteral("rojo"));
    EXPECT_EQ(filas[0].celdas[9].atributos.value(QStringLiteral("class")), QString());
    EXPECT_EQ(filas[0].textos().value(10), QStringLiteral("83.33 %"));

    // No subgroup: rows 4 and 5 hold ten empty cells after their label,
    // no sixth row, Cpk 0.00.
    const EstadisticaEstabilidad sola = CalculaEstabilidad(Valores({0.1}), 2, car.LadosLimite, h, 1);
    const QList<test::FilaLeida> vacias = lee(FilasEstabilidad(c, car, sola, QStringLiteral("<tr>")));
    ASSERT_EQ(vacias.size(), 5);
    for (int r : {3, 4}) {
        const QStringList t = vacias[r].textos();
        EXPECT_EQ(t.size(), 15);
        EXPECT_EQ(t.mid(5), QStringList(10, QString()));
    }
    EXPECT_EQ(vacias[0].textos().value(13), QStringLiteral("0.00"));

    // The colour follows the unrounded value.
    EXPECT_EQ(SacaCeldaRoja(0.00004, QStringLiteral("###0.00 %")), QStringLiteral("<td class=rojo>0.00 %</td>"));
    EXPECT_EQ(SacaCeldaRoja(0, QStringLiteral("###0.00 %")), QStringLiteral("<td>0.00 %</td>"));
}
