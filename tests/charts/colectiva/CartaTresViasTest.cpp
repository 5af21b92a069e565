// The three-way chart's computation and layout without a window: stages,
// the alarm words of each stage at its own points, limits of both modes
// worked by hand, counts, and what the drawing puts on the page.

#include "charts/CartaTresVias.h"
#include "charts/FilasDiarias.h"
#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "core/config/Colores.h"
#include "core/formats/Especificaciones.h"
#include "core/Paralelo.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>

using namespace vt;
using vt::test::FilasDiarias;

namespace {

const QString kCol = QStringLiteral("DIAM");

ParametrosTresVias Ajustes(const FilasCarta& f, int n = 5)
{
    ParametrosTresVias pt;
    pt.n = n;
    pt.columna = kCol;
    pt.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    pt.ultimoRenglon = f.size() ? f.N.back() : 0;
    pt.param.Alrm = QStringLiteral("S");
    pt.param.Limi = QStringLiteral("N");
    pt.param.AlarmaReinicia = 0;
    for (int g = 1; g <= 4; ++g)
        for (int regla = 1; regla <= 12; ++regla)
            pt.param.ReglasActivas[GrupoReglas::Indice(g, regla)] = regla == 1 ? 1 : 0;
    pt.lsl = 0;
    pt.usl = 20;
    pt.puntos.especEn = [](double) { return std::array<double, 2>{20, 0}; };
    return pt;
}

// Values around 10 in subgroups of n whose means wander a little.
std::vector<double> Valores(int cuantos, int n = 5)
{
    std::vector<double> v;
    for (int i = 0; i < cuantos; ++i)
        v.push_back(10 + ((i / n) % 3) * 0.3 + ((i * 7) % 5 - 2) * 0.1);
    return v;
}

} // namespace

TEST(CartaTresVias, AnIncompleteLastSubgroupKeepsItsSlotWithoutAlarms)
{
    const FilasCarta f = FilasDiarias(Valores(23));
    ResultadoTresVias r = CalculaTresVias(f, Ajustes(f));
    EXPECT_EQ(r.J, 5);
    EXPECT_EQ(r.AlarmasGrafica.puntos(), 5);
    ASSERT_EQ(r.etapas.NumEtapas, 1);
    EXPECT_EQ(r.etapa[1].np, 4);
    EXPECT_EQ(r.etapas.PuntoFinEtapa[1], 4);
    EXPECT_EQ(r.etapas.RenFinEtapa[1], 23);
    // The last row holds only the capability bit when the index is below the minimum.
    const AlarmaUltimoPunto a = MarcaUltimoPuntoTresVias(r, 1000, true);
    EXPECT_EQ(a.punto, 5);
    EXPECT_EQ(r.AlarmasGrafica(5, 1), BanderasAlarma::CapacidadBaja);
    EXPECT_EQ(r.AlarmasGrafica(5, 2), 0);
    EXPECT_EQ(r.AlarmasGrafica(5, 3), 0);
    EXPECT_TRUE(a.pedir);

    // The means' scale covers every single value, those of the incomplete subgroup too.
    std::vector<double> v = Valores(23);
    v[2] = -5;
    v[21] = 30;
    const ResultadoTresVias e = CalculaTresVias(FilasDiarias(v), Ajustes(f));
    EXPECT_EQ(e.etapa[1].valorMin, -5);
    EXPECT_EQ(e.etapa[1].valorMax, 30);
    EXPECT_LE(e.XMin, -5);
    EXPECT_GE(e.XMax, 30);
}

TEST(CartaTresVias, AStageOfOneSubgroupIsSkippedAndLaterAlarmsStayOnTheirPoints)
{
    // Marks on subgroups 3 and 4 leave stage 2 with one subgroup; a mark
    // of another column (DIAMETRO) is no mark of DIAM. The last subgroup
    // of stage 3 is far above the others.
    std::vector<double> v = Valores(40);
    for (int i = 35; i < 40; ++i)
        v[size_t(i)] = 30;
    const FilasCarta f = FilasDiarias(v, {{11, "*DIAM"}, {16, "*DIAM"}, {26, "*DIAMETRO"}});
    ResultadoTresVias r = CalculaTresVias(f, Ajustes(f));
    ASSERT_EQ(r.etapas.NumEtapas, 3);
    EXPECT_EQ(r.etapas.PuntoIniEtapa[2], 3);
    EXPECT_EQ(r.etapas.PuntoFinEtapa[2], 3);
    EXPECT_FALSE(r.etapa[1].zro);
    EXPECT_TRUE(r.etapa[2].zro);
    EXPECT_EQ(r.etapa[3].np, 5);
    EXPECT_EQ(r.primeraDibujada, 1);
    // Stage 3's points are chart points 4 to 8: the far subgroup is point 8.
    EXPECT_TRUE(r.AlarmasGrafica(8, 1) & BanderasAlarma::SobreLimite);
    EXPECT_EQ(r.AlarmasGrafica(7, 1) & BanderasAlarma::SobreLimite, 0);
    EXPECT_EQ(r.AlarmasGrafica(3, 1), 0);
    EXPECT_TRUE(MarcaUltimoPuntoTresVias(r, 0, true).pedir);
}

TEST(CartaTresVias, ASkippedLastStageComputesNoCapability)
{
    const FilasCarta f = FilasDiarias(Valores(30), {{26, "*DIAM"}});
    ResultadoTresVias r = CalculaTresVias(f, Ajustes(f));
    ASSERT_EQ(r.etapas.NumEtapas, 2);
    EXPECT_TRUE(r.etapa[2].zro);
    EXPECT_FALSE(r.conCapacidad);
    MarcaUltimoPuntoTresVias(r, 1000, true);
    EXPECT_EQ(r.AlarmasGrafica(6, 1), 0);
}

TEST(CartaTresVias, HistoricalLimitsByHand)
{
    // Subgroups of 2: means 10, 12, 11, 13; ranges 2, 2, 4, 2.
    const FilasCarta f = FilasDiarias({9, 11, 11, 13, 9, 13, 12, 14});
    const ResultadoTresVias r = CalculaTresVias(f, Ajustes(f, 2));
    const EtapaTresVias& e = r.etapa[1];
    ASSERT_EQ(e.np, 4);
    const double xbb = 11.5, rbar = 2.5, mrbar = (2 + 1 + 2) / 3.0;
    EXPECT_NEAR(FactorTresVias(), 3 / 1.128, 1e-12);
    EXPECT_NEAR(e.X.CL, xbb, 1e-12);
    EXPECT_NEAR(e.X.UCL, xbb + 3 / 1.128 * mrbar, 1e-9);
    EXPECT_NEAR(e.X.LCL, xbb - 3 / 1.128 * mrbar, 1e-9);
    EXPECT_NEAR(e.sigma, mrbar / 1.128, 1e-12);
    EXPECT_NEAR(e.R.CL, rbar, 1e-12);
    EXPECT_NEAR(e.R.UCL, 3.267 * rbar, 1e-3);
    EXPECT_DOUBLE_EQ(e.R.LCL, 0);
    EXPECT_NEAR(e.RM.CL, mrbar, 1e-12);
    EXPECT_NEAR(e.RM.UCL, 3.267 * mrbar, 1e-3);
    // The first moving range only holds the centre line.
    EXPECT_DOUBLE_EQ(e.p.ValoresPunto(1, 5), e.RM.CL);
    EXPECT_DOUBLE_EQ(e.p.ValoresPunto(3, 5), 1);
    EXPECT_DOUBLE_EQ(e.p.ValoresPunto(3, 6), 13);
    EXPECT_DOUBLE_EQ(e.p.ValoresPunto(3, 7), 9);
    EXPECT_DOUBLE_EQ(e.p.ValoresPunto(2, 3), 20);
    // The capability of the last stage is of single values. The means'
    // sigma 1.4775 (MR / 1.128) is below what the spread within, 2.5 /
    // 1.128 = 2.2163, alone gives them (2.2163 / sqrt 2 = 1.5672): no
    // spread between subgroups, sigma 2.2163, Cp = 20 / (6 sigma) = 1.504.
    EXPECT_NEAR(e.sigmaTotal, 2.5 / 1.128, 1e-12);
    EXPECT_NEAR(r.capacidad.Cp, 1.504, 1e-9);
}

TEST(CartaTresVias, TheCapabilityOfSingleValuesByHand)
{
    // Subgroups of 2: (9, 11), (13, 15), (9, 11), (13, 15). Means 10, 14,
    // 10, 14, every range 2, moving ranges 4, 4, 4. Sigma of the means
    // 4 / 1.128; within the subgroups sw = 2 / 1.128, of which the means
    // carry sw^2 / 2: the between part is (16 - 2) / 1.128^2, the total
    // variance (14 + 4) / 1.128^2, sigma sqrt 18 / 1.128 = 3.7612. Mean 12,
    // limits 0 and 20: Cp = 20 / (6 x 3.7612) = 0.8862, Cpk = (20 - 12) /
    // (3 x 3.7612) = 0.7090 (by the means' sigma they were 0.94 and 0.75).
    const FilasCarta f = FilasDiarias({9, 11, 13, 15, 9, 11, 13, 15});
    const ResultadoTresVias r = CalculaTresVias(f, Ajustes(f, 2));
    const EtapaTresVias& e = r.etapa[1];
    ASSERT_EQ(e.np, 4);
    EXPECT_NEAR(e.sigma, 4 / 1.128, 1e-12);
    EXPECT_NEAR(e.sigmaTotal, std::sqrt(18.0) / 1.128, 1e-12);
    EXPECT_NEAR(r.capacidad.Cp, 0.886240, 1e-6);
    EXPECT_NEAR(r.capacidad.Cpk, 0.708992, 1e-6);
}

TEST(CartaTresVias, NominalLimitsAsStored)
{
    const FilasCarta f = FilasDiarias(Valores(25));
    ParametrosTresVias pt = Ajustes(f);
    pt.etapas.modo = QStringLiteral("C");
    pt.etapas.limites = [](double) { return LimitesControl{7, 10, 13}; };
    pt.param.AjuL = true;  // ignored with stored limits
    const ResultadoTresVias r = CalculaTresVias(f, pt);
    const EtapaTresVias& e = r.etapa[1];
    EXPECT_DOUBLE_EQ(e.X.LCLIni, 7);
    EXPECT_DOUBLE_EQ(e.X.CLFin, 10);
    EXPECT_DOUBLE_EQ(e.X.UCL, 13);
    EXPECT_DOUBLE_EQ(e.pendiente, 0);
    EXPECT_NEAR(e.RM.CL, 1.128, 1e-12);
    EXPECT_NEAR(e.RM.UCL, 3.685, 5e-4);
    EXPECT_DOUBLE_EQ(e.RM.LCL, 0);

    // Limits that change in the history start a new stage.
    pt.etapas.limites = [](double fecha) {
        return fecha < 46023 + 10 ? LimitesControl{7, 10, 13} : LimitesControl{8, 10, 12};
    };
    EXPECT_EQ(CalculaTresVias(f, pt).etapas.NumEtapas, 2);
}

TEST(CartaTresVias, AValueNotedCapIsJudgedButNotCounted)
{
    std::vector<double> v = Valores(40);
    for (int i = 20; i < 25; ++i)
        v[size_t(i)] = 30;
    const FilasCarta sin = FilasDiarias(v);
    const FilasCarta con = FilasDiarias(v, {{25, "@DIAM (CAP)"}});
    const ResultadoTresVias a = CalculaTresVias(sin, Ajustes(sin));
    const ResultadoTresVias b = CalculaTresVias(con, Ajustes(con));
    EXPECT_EQ(a.etapa[1].FueraSupX, 1);
    EXPECT_EQ(b.etapa[1].FueraSupX, 0);
    EXPECT_TRUE(b.AlarmasGrafica(5, 1) & BanderasAlarma::SobreLimite);
}

TEST(CartaTresVias, DrawsARisingBandAndLeavesTheFirstMovingRangeOut)
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    draw::ImageTarget img(640, 480);
    Graficas().DestinoGrafico = &img;
    PreparePicture(img);
    img.setRecording(true);

    std::vector<double> v;
    for (int i = 0; i < 50; ++i)
        v.push_back(10 + 0.05 * i + ((i * 7) % 5 - 2) * 0.1);
    const FilasCarta f = FilasDiarias(v);
    ParametrosTresVias pt = Ajustes(f);
    pt.param.AjuL = true;
    ResultadoTresVias r = CalculaTresVias(f, pt);
    ASSERT_GT(r.etapa[1].pendiente, 0);
    OpcionesTresVias od;
    od.param = pt.param;
    od.texto = [](int item) { return QStringLiteral("t") + QString::number(item); };
    qint16 tics = 1;
    od.tics = &tics;
    DibujaTresVias(r, od);
    Graficas().DestinoGrafico = nullptr;

    // The band is a parallelogram whose right edge is at 502 and rises.
    const draw::Primitive* banda = nullptr;
    int marcasRM = 0;
    for (const draw::Primitive& p : img.recorded()) {
        if (p.kind == draw::Kind::Polygon && !banda)
            banda = &p;
        if (p.kind == draw::Kind::Circle && p.points[0].y() >= 265 && p.points[0].y() <= 360)
            ++marcasRM;
    }
    ASSERT_NE(banda, nullptr);
    double derecha = 0, yIzq = 1e9, yDer = 1e9;
    for (const QPointF& q : banda->points) {
        derecha = std::max(derecha, q.x());
        if (q.x() < 100)
            yIzq = std::min(yIzq, q.y());
        else
            yDer = std::min(yDer, q.y());
    }
    EXPECT_NEAR(derecha, 502, 0.5);
    EXPECT_LT(yDer, yIzq);
    EXPECT_EQ(marcasRM, r.etapa[1].np - 1);
    EXPECT_EQ(r.etapas.XFinEtapa[1], 502);
}

// A repaint of a chart of far more points than device columns draws its
// lines from what the first drawing kept: the same pixels and primitives
// as drawing every point again, circles, runs and pictograms included.
TEST(CartaTresVias, ARepaintOfALongChartDrawsTheSamePixelsFromItsKeptLines)
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    std::vector<double> v;
    for (int i = 0; i < 100000; ++i)
        v.push_back(10 + std::sin(i * 0.001) + ((i * 7919) % 101 - 50) * 0.004);
    const FilasCarta f = FilasDiarias(v, {{50001, QStringLiteral("*DIAM")}});
    ParametrosTresVias pt = Ajustes(f);
    ResultadoTresVias r = CalculaTresVias(f, pt);
    ASSERT_EQ(r.etapas.NumEtapas, 2);
    // Words of every kind of marker: pictograms, circles of the
    // specification bits, and none.
    for (qint32 p = 1; p <= r.etapa[1].np; p += 37)
        r.etapa[1].p.AlarmasEtapa(p, 1) = p % 3 == 0 ? 2 : p % 3 == 1 ? BitEspSuperior : 0x20000;
    OpcionesTresVias od;
    od.param = pt.param;
    od.texto = [](int item) { return QStringLiteral("t") + QString::number(item); };
    qint16 tics = 1;
    od.tics = &tics;
    const auto dibuja = [&](draw::ImageTarget& img) {
        Graficas().DestinoGrafico = &img;
        PreparePicture(img);
        img.setRecording(true);
        img.clearRecord();
        DibujaTresVias(r, od);
        Graficas().DestinoGrafico = nullptr;
    };
    draw::ImageTarget primera(1280, 960), repintada(1280, 960), entera(1280, 960);
    dibuja(primera);
    ASSERT_EQ(r.trazos.lineas.size(), 6u);
    for (const auto& [donde, trazo] : r.trazos.lineas) {
        EXPECT_TRUE(trazo.valido);
        EXPECT_LT(qsizetype(trazo.ordenes.size()), r.etapa[size_t(donde.first)].np / 2);
    }
    dibuja(repintada);
    r.trazos.clear();
    dibuja(entera);
    EXPECT_TRUE(repintada.image() == entera.image());
    EXPECT_TRUE(primera.image() == entera.image());
    ASSERT_EQ(repintada.recorded().size(), entera.recorded().size());
    for (qsizetype i = 0; i < entera.recorded().size(); ++i) {
        const draw::Primitive &a = repintada.recorded()[i], &b = entera.recorded()[i];
        ASSERT_TRUE(a.kind == b.kind && a.points == b.points && a.color == b.color && a.filled == b.filled) << i;
    }
}

namespace {

// Appends the bytes of every value the computation gives, so that two
// results compare bit for bit.
struct Huella {
    std::string b;
    template <class T>
    void agrega(const T& v)
    {
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    template <class T>
    void tabla(const Tabla<T>& t)
    {
        agrega(t.puntos()), agrega(t.columnas());
        for (int i = 0; i <= t.puntos(); ++i)
            for (int c = 0; c <= t.columnas(); ++c)
                agrega(t(i, c));
    }
    void lineas(const LineasTresVias& l)
    {
        for (double v : {l.LCL, l.CL, l.UCL, l.LCLIni, l.CLIni, l.UCLIni, l.LCLFin, l.CLFin, l.UCLFin})
            agrega(v);
    }
};

std::string HuellaDe(const ResultadoTresVias& r)
{
    Huella h;
    h.agrega(r.J), h.agrega(r.PxGrLocal), h.agrega(r.etapas.NumEtapas), h.agrega(r.primeraDibujada);
    for (double v : {r.XMin, r.XMax, r.RMMin, r.RMMax, r.RMin, r.RMax, r.capacidad.Cp, r.capacidad.Cpk})
        h.agrega(v);
    h.agrega(r.FueraSupRM), h.agrega(r.FueraInfRM), h.agrega(r.conCapacidad);
    h.tabla(r.AlarmasGrafica);
    for (int s = 1; s <= r.etapas.NumEtapas; ++s) {
        const EtapaTresVias& e = r.etapa[size_t(s)];
        h.agrega(r.etapas.PuntoIniEtapa[size_t(s)]), h.agrega(r.etapas.HolguraEtapa[size_t(s)]);
        h.agrega(e.zro), h.agrega(e.np);
        if (e.zro)
            continue;
        for (double v : {e.media, e.rangoMedio, e.rmMedio, e.sigma, e.pendiente, e.ordenada, e.valorMin, e.valorMax})
            h.agrega(v);
        h.lineas(e.X), h.lineas(e.RM), h.lineas(e.R);
        for (qint32 c : {e.FueraSupX, e.FueraInfX, e.FueraSupR, e.FueraInfR})
            h.agrega(c);
        h.tabla(e.p.ValoresPunto);
        h.tabla(e.p.AlarmasEtapa);
        for (qint32 p = 1; p <= e.np; ++p)
            h.agrega(e.filaPunto[size_t(p)]);
    }
    return h.b;
}

struct HilosRestaurados {
    ~HilosRestaurados() { FijaHilosCalculo(0); }
};

} // namespace

TEST(CartaTresVias, AnyNumberOfThreadsGivesTheSameChartBitForBit)
{
    // 400,000 values in subgroups of 5 whose level wanders and jumps, so
    // that the rules fire all along and the blocks of points hold thousands.
    std::mt19937 gen(5);
    std::normal_distribution<double> ruido(0, 1);
    std::vector<double> v(400000);
    double nivel = 10;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i % 5 == 0)
            nivel += 0.15 * ruido(gen) + (i % 40000 == 0 ? 2.0 : 0.0) - 0.01 * (nivel - 10);
        v[i] = nivel + ruido(gen);
    }
    const auto filas = [&](bool nulos, bool marcas) {
        FilasCarta f;
        for (size_t i = 0; i < v.size(); ++i) {
            const int n = int(i) + 1;
            QString nota;
            // Stage marks at subgroups 20,001, 20,002 (a stage of one) and 50,001; notes "CAP" here and there.
            if (marcas && (n == 100001 || n == 100006 || n == 250001))
                nota = QStringLiteral("*DIAM");
            else if (n % 7919 == 0)
                nota = QStringLiteral("@DIAM (CAP)");
            const bool nulo = nulos && (i * 2654435761u) % 997 == 0;
            f.agrega(n, 46023 + double(i) / 400, nulo ? std::nullopt : std::optional<double>(v[i]), nota);
        }
        return f;
    };
    const FilasCarta simple = filas(false, false), conMarcas = filas(false, true), conNulos = filas(true, true);

    const auto todas = [](ParametrosTresVias& pt) {
        for (int g = 1; g <= 4; ++g)
            for (int regla = 1; regla <= 12; ++regla) {
                const int k = GrupoReglas::Indice(g, regla);
                pt.param.ReglasActivas[k] = 1;
                // Long windows too: a block's first verdicts read far back.
                pt.param.ReglasN[k] = regla == 8 ? 40 : regla % 2 ? 6 : 9;
                pt.param.ReglasM[k] = regla == 8 ? 99 : regla % 2 ? 7 : 12;
            }
    };
    struct Caso {
        const char* nombre;
        const FilasCarta& f;
        std::function<void(ParametrosTresVias&)> ajusta;
    };
    const std::vector<Caso> casos = {
        {"rule 1, one stage", simple, [](ParametrosTresVias&) {}},
        {"all rules, marks, a stage of one, CAP notes, specification zones", conMarcas,
         [&](ParametrosTresVias& pt) {
             todas(pt);
             pt.param.Bita = QStringLiteral("S");
             pt.param.Limi = QStringLiteral("NE");
             pt.puntos.especEn = [](double fecha) {
                 return std::array<double, 2>{fecha < 46023 + 500 ? 13.0 : 14.0, 7};
             };
         }},
        {"all rules restarting after an alarm", conMarcas,
         [&](ParametrosTresVias& pt) {
             todas(pt);
             pt.param.AlarmaReinicia = 1;
         }},
        // Long runs on one side fire every ninth point after a restart:
        // where they fire depends on every alarm before.
        {"a run rule alone restarting after an alarm", simple,
         [&](ParametrosTresVias& pt) {
             for (int g = 1; g <= 4; ++g)
                 for (int regla = 1; regla <= 12; ++regla) {
                     const int k = GrupoReglas::Indice(g, regla);
                     pt.param.ReglasActivas[k] = regla == 8 ? 1 : 0;
                     pt.param.ReglasN[k] = 9;
                     pt.param.ReglasM[k] = 12;
                 }
             pt.param.AlarmaReinicia = 1;
         }},
        {"trend-adjusted limits", simple,
         [&](ParametrosTresVias& pt) {
             todas(pt);
             pt.param.AjuL = true;
         }},
        {"nominal limits by date", simple,
         [&](ParametrosTresVias& pt) {
             todas(pt);
             pt.etapas.modo = QStringLiteral("C");
             pt.etapas.limites = [](double fecha) {
                 return fecha < 46023 + 300 ? LimitesControl{7, 10, 13} : LimitesControl{9, 11, 13};
             };
         }},
        {"Null values", conNulos, [&](ParametrosTresVias& pt) { todas(pt); }},
        {"rules off", conMarcas, [](ParametrosTresVias& pt) { pt.param.Alrm = QStringLiteral("N"); }},
    };

    HilosRestaurados restaura;
    // One result reused throughout, as the window computes into its last one.
    ResultadoTresVias reusado;
    for (const Caso& c : casos) {
        ParametrosTresVias pt = Ajustes(c.f);
        c.ajusta(pt);
        FijaHilosCalculo(1);
        const ResultadoTresVias uno = CalculaTresVias(c.f, pt);
        ASSERT_GE(uno.etapas.NumEtapas, 1) << c.nombre;
        const std::string esperada = HuellaDe(uno);
        for (int hilos : {2, 3, 8}) {
            FijaHilosCalculo(hilos);
            CalculaTresVias(c.f, pt, reusado);
            EXPECT_TRUE(HuellaDe(reusado) == esperada) << c.nombre << ", " << hilos << " threads";
        }
    }
}

TEST(CartaTresVias, DatedSpecificationLimitsAreAskedOncePerStretchAndGiveEveryPointItsOwn)
{
    // A history of three dated rows, newest first, as the window loads it.
    HistEspecificacionesT hist;
    hist.reset(1);
    for (const auto& [fecha, sup, inf] : {std::tuple{46023 + 900.0, 12.5, 7.5}, std::tuple{46023 + 400.0, 11.0, 9.5},
                                          std::tuple{46023 + 100.0, 13.0, 8.0}}) {
        RegEspecificacion r;
        r.FechaVigor = fecha, r.SupE = sup, r.InfE = inf;
        hist.agrega(1, r);
    }
    // 300,000 values, 300 a day, the level wandering past the limits; a
    // few dates out of order and one closing row without a date.
    std::mt19937 gen(9);
    std::normal_distribution<double> ruido(0, 1);
    FilasCarta f;
    double nivel = 10;
    for (int i = 0; i < 300000; ++i) {
        if (i % 5 == 0)
            nivel += 0.1 * ruido(gen) - 0.02 * (nivel - 10);
        // Closing rows fall on the dates the rows come into force.
        double fecha = 46023 + (i + 1) / 300.0;
        if (i == 200004)
            fecha = std::nan("");
        else if (i % 50000 == 49999)
            fecha -= 700;
        f.agrega(i + 1, fecha, nivel + ruido(gen));
    }
    ParametrosTresVias pt = Ajustes(f);
    pt.param.Limi = QStringLiteral("NE");
    int preguntas = 0;
    pt.puntos.especEn = [&hist, &preguntas](double fecha) {
        ++preguntas;
        return std::array<double, 2>{LSupEspEnFecha(hist, 1, fecha), LInfEspEnFecha(hist, 1, fecha)};
    };

    const auto Bits = [](double v) { return std::bit_cast<quint64>(v); };
    HilosRestaurados restaura;
    FijaHilosCalculo(1);
    const ResultadoTresVias cadaPunto = CalculaTresVias(f, pt);
    ASSERT_EQ(cadaPunto.etapas.NumEtapas, 1);
    const EtapaTresVias& e = cadaPunto.etapa[1];
    ASSERT_EQ(e.np, 60000);
    // Each point holds the limits in force at its closing row.
    std::map<double, int> vistos;
    for (qint32 p = 1; p <= e.np; ++p) {
        const double fecha = f.FECHA[size_t(e.filaPunto[size_t(p)])];
        ASSERT_EQ(Bits(e.p.ValoresPunto(p, 3)), Bits(LSupEspEnFecha(hist, 1, fecha))) << p;
        ASSERT_EQ(Bits(e.p.ValoresPunto(p, 4)), Bits(LInfEspEnFecha(hist, 1, fecha))) << p;
        ++vistos[e.p.ValoresPunto(p, 3)];
    }
    // Before the history, and under each of its rows.
    EXPECT_EQ(vistos.size(), 4u);
    const auto palabras = [](const ResultadoTresVias& r) {
        int n = 0;
        for (qint32 p = 1; p <= r.J; ++p)
            n += (r.AlarmasGrafica(p, 1) & (BanderasAlarma::SobreEspecificacion | BanderasAlarma::BajoEspecificacion))
                 != 0;
        return n;
    };
    EXPECT_GT(palabras(cadaPunto), 100);
    const std::string esperada = HuellaDe(cadaPunto);

    pt.puntos.cambiosEspec = FechasDeCambio(hist, 1);
    EXPECT_EQ(*pt.puntos.cambiosEspec, (std::vector<double>{46023 + 100.0, 46023 + 400.0, 46023 + 900.0}));
    ResultadoTresVias porTramos;
    for (int hilos : {1, 2, 3, 8}) {
        FijaHilosCalculo(hilos);
        preguntas = 0;
        CalculaTresVias(f, pt, porTramos);
        EXPECT_TRUE(HuellaDe(porTramos) == esperada) << hilos << " threads";
        // Once in each stretch of the history, and once for the missing date.
        EXPECT_EQ(preguntas, 5) << hilos << " threads";
    }
}

TEST(CartaTresVias, NominalStagesSplitWhereTheDatedControlLimitsChangeAskedOncePerStretch)
{
    // Control limits dated in three rows, newest first; 100,000 values, 300
    // a day, one date out of order and one missing at a subgroup's start.
    HistEspecificacionesT hist;
    hist.reset(1);
    for (const auto& [fecha, inf, med, sup] : {std::tuple{46023 + 250.0, 8.5, 10.0, 11.5},
                                               std::tuple{46023 + 200.0, 9.0, 10.5, 12.0},
                                               std::tuple{46023 + 60.0, 7.0, 10.0, 13.0}}) {
        RegEspecificacion r;
        r.FechaVigor = fecha, r.InfN = inf, r.MedN = med, r.SupN = sup;
        hist.agrega(1, r);
    }
    std::mt19937 gen(4);
    std::normal_distribution<double> ruido(10, 1);
    FilasCarta f;
    for (int i = 0; i < 100000; ++i) {
        double fecha = 46023 + i / 300.0;
        if (i == 45000)
            fecha = std::nan("");
        else if (i == 70000)
            fecha -= 200;
        f.agrega(i + 1, fecha, ruido(gen));
    }
    ParametrosTresVias pt = Ajustes(f);
    pt.etapas.modo = QStringLiteral("C");
    int preguntas = 0;
    const LimitesEnFecha historia = LimitesDeHistoria(hist, 1);
    pt.etapas.limites = [&](double fecha) {
        ++preguntas;
        return historia(fecha);
    };
    HilosRestaurados restaura;
    FijaHilosCalculo(1);
    const ResultadoTresVias cadaSubgrupo = CalculaTresVias(f, pt);
    // Before the history, under each row, and back and forth at the odd dates.
    EXPECT_GE(cadaSubgrupo.etapas.NumEtapas, 5);
    const std::string esperada = HuellaDe(cadaSubgrupo);
    pt.cambiosLimites = FechasDeCambio(hist, 1);
    for (int hilos : {1, 8}) {
        FijaHilosCalculo(hilos);
        preguntas = 0;
        const ResultadoTresVias porTramos = CalculaTresVias(f, pt);
        EXPECT_TRUE(HuellaDe(porTramos) == esperada) << hilos << " threads";
        // Splitting asks once per stretch and for the missing date; each
        // computed stage its own limits once more.
        int computadas = 0;
        for (int s = 1; s <= porTramos.etapas.NumEtapas; ++s)
            computadas += porTramos.etapa[size_t(s)].zro ? 0 : 1;
        EXPECT_EQ(preguntas, 5 + computadas) << hilos << " threads";
    }
}
