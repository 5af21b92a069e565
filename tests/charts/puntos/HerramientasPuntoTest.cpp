// The point tools' computations: the point under the mouse, the rows of a
// point, the filter that drops them, the stage marker's toggle and the
// limits the fix-limits button records.

#include "charts/HerramientasPunto.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vt {
namespace {

// Two stages: points 1-4 over x 60-160, points 5-7 with 1 empty slot over 160-260.
TablaEtapas DosEtapas()
{
    TablaEtapas t;
    t.reinicia();
    t.agregaEtapa();
    t.PuntoIniEtapa[1] = 1, t.PuntoFinEtapa[1] = 4, t.XIniEtapa[1] = 60, t.XFinEtapa[1] = 160;
    t.agregaEtapa();
    t.PuntoIniEtapa[2] = 5, t.PuntoFinEtapa[2] = 7, t.XIniEtapa[2] = 160, t.XFinEtapa[2] = 260;
    t.HolguraEtapa[2] = 1;
    return t;
}

TEST(PuntoBajoElRaton, StageLayoutRoundsHalvesToEvenAndIgnoresEmptySlots)
{
    const TablaEtapas t = DosEtapas();
    // Stage 1: slot width 25, point = 1 + (x - 60) / 25 - 0.5.
    const struct {
        double x;
        qint32 punto;
    } casos[] = {
        {59.9, 0},   // left of the plot
        {60, 0},     // 0.5 rounds to even 0: no point
        {72.5, 1},   // 1.0
        {85, 2},     // 1.5 rounds to 2
        {110, 2},    // 2.5 rounds to 2
        {135, 4},    // 3.5 rounds to 4
        {160, 4},    // the border belongs to stage 1 (4.5 -> 4)
        {172.5, 5},  // stage 2: slot width 25, 5 + 0.5 - 0.5
        {222.5, 7},
        {247.5, 0},  // the empty slot right of point 7
        {260.1, 0},  // right of the plot
    };
    for (const auto& c : casos)
        EXPECT_EQ(PuntoEnEtapas(t, c.x), c.punto) << c.x;
    EXPECT_EQ(PuntoEnEtapas(TablaEtapas{}, 100), 0);
}

TEST(PuntoBajoElRaton, SlotLayoutRoundsAwayFromZeroAndStopsAtTheClickRange)
{
    RanurasGrafica r;
    r.puntosPorGrafica = 8;
    r.extra = 2;
    r.izquierda = 60, r.derecha = 560;  // slots of 50
    r.desde = 60, r.hasta = 560;
    r.ultimoPunto = 6;
    EXPECT_EQ(PuntoEnRanuras(r, 60), 1);     // 0.5 away from zero
    EXPECT_EQ(PuntoEnRanuras(r, 84.9), 1);
    EXPECT_EQ(PuntoEnRanuras(r, 85), 1);     // 1.0
    EXPECT_EQ(PuntoEnRanuras(r, 110), 2);    // 1.5 -> 2
    EXPECT_EQ(PuntoEnRanuras(r, 335), 6);    // 6.0
    EXPECT_EQ(PuntoEnRanuras(r, 360), 0);    // 6.5 -> 7: past the last point
    EXPECT_EQ(PuntoEnRanuras(r, 59), 0);
    // The minimum-maximum and attribute charts end the range at their last point.
    r.hasta = 310;
    EXPECT_EQ(PuntoEnRanuras(r, 320), 0);
    EXPECT_EQ(PuntoEnRanuras(r, 300), 5);
}

// Rows N = 1.. with an empty value at every seventh.
FilasCarta Filas(int cuantas)
{
    FilasCarta f;
    for (int i = 1; i <= cuantas; ++i)
        f.agrega(i, 46000 + i, i % 7 == 0 ? std::nullopt : std::optional<double>(i));
    return f;
}

TEST(FilasDeUnPunto, SubgroupsCountOnlyTheValues)
{
    const FilasCarta f = Filas(40);
    // Subgroups of 5: point 3 holds the 11th to 15th values, rows 13 to 18 without 14.
    EXPECT_EQ(NumerosDelPunto(f, 5, 3), (QList<qint32>{12, 13, 15, 16, 17}));
    EXPECT_EQ(NumerosDelPunto(f, 5, 1), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(NumerosDelPunto(f, 1, 7), (QList<qint32>{8}));
    EXPECT_TRUE(NumerosDelPunto(f, 5, 8).isEmpty());  // 35 values: seven subgroups
    // 33 values: the incomplete last subgroup gives what it has.
    EXPECT_EQ(NumerosDelPunto(Filas(38), 5, 7), (QList<qint32>{36, 37, 38}));
    EXPECT_TRUE(NumerosDelPunto(f, 1, 0).isEmpty());
}

TEST(FiltroDeFilas, ListsGoFirstAndOtherFiltersAreWrappedOnce)
{
    const struct {
        QString antes;
        QList<qint32> filas;
        QString despues;
    } casos[] = {
        {QString(), {7}, QStringLiteral("N not in(7)")},
        {QStringLiteral("N not in(7)"), {9}, QStringLiteral("N not in(9,7)")},
        {QStringLiteral("TURNO=1 and N not in(3,4)"), {11, 12}, QStringLiteral("TURNO=1 and N not in(11,12,3,4)")},
        {QStringLiteral("TURNO=1"), {5}, QStringLiteral("(TURNO=1) and (N not in(5))")},
        {QStringLiteral("(TURNO=1 or TURNO=2)"), {5}, QStringLiteral("(TURNO=1 or TURNO=2) and (N not in(5))")},
        {QStringLiteral("   "), {1, 2}, QStringLiteral("N not in(1,2)")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FiltroSinFilas(c.antes, c.filas), c.despues) << c.antes.toStdString();
}

TEST(MarcaDeEtapa, TogglesAsAWholeNameAndKeepsTheRest)
{
    const struct {
        QString antes, columna, despues;
    } casos[] = {
        {QString(), QStringLiteral("DIAM"), QStringLiteral("*DIAM")},
        {QStringLiteral("*DIAM"), QStringLiteral("DIAM"), QString()},
        {QStringLiteral("  ajuste  "), QStringLiteral("DIAM"), QStringLiteral("ajuste *DIAM")},
        {QStringLiteral("@DIAM (x) *DIAM @ALTO ok"), QStringLiteral("DIAM"), QStringLiteral("@DIAM (x)  @ALTO ok")},
        // DIA's marker is not DIAM's, neither way.
        {QStringLiteral("*DIAM"), QStringLiteral("DIA"), QStringLiteral("*DIAM *DIA")},
        {QStringLiteral("*DIAM *DIA"), QStringLiteral("DIA"), QStringLiteral("*DIAM ")},
        {QStringLiteral("*DIA *DIAM"), QStringLiteral("DIAM"), QStringLiteral("*DIA ")},
        {QStringLiteral("*dia"), QStringLiteral("DIA"), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AlternaMarcaEtapa(c.antes, c.columna), c.despues) << c.antes.toStdString();
}

TEST(LimitesAFijar, IndividualsAndSubgroupsFromTheLastStage)
{
    ResultadoCarta r;
    EXPECT_FALSE(LimitesParaFijar(r, TipoCarta::IRm));
    r.etapas.reinicia();
    r.etapas.agregaEtapa();
    r.etapas.agregaEtapa();
    r.etapas.RenIniEtapa[2] = 21;
    r.etapa.resize(3);
    EXPECT_FALSE(LimitesParaFijar(r, TipoCarta::XR));  // the last stage was not drawn
    EtapaCarta& u = r.etapa[2];
    u.dibujable = true;
    u.est.MediaEtapa = 10;
    u.est.RangoMedio = 0.5;
    u.lim.LimInf = 9.1, u.lim.LimCentro = 10.2, u.lim.LimSup = 11.3;
    const auto i = LimitesParaFijar(r, TipoCarta::IRm);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->primeraFila, 21);
    EXPECT_DOUBLE_EQ(i->limites[0], 10 - 1.33);
    EXPECT_DOUBLE_EQ(i->limites[1], 10);
    EXPECT_DOUBLE_EQ(i->limites[2], 10 + 1.33);
    for (TipoCarta t : {TipoCarta::XR, TipoCarta::XS}) {
        const auto x = LimitesParaFijar(r, t);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->limites, (LimitesControl{9.1, 10.2, 11.3}));
    }
}

} // namespace
} // namespace vt
