// The MIL-STD-1916 plans: batch row, stage column, attributes verdict and
// curve over the shipped table; the variables criteria over a table whose
// variables records the test writes.

#include "analysis/Plan1916.h"
#include "platform/LayerError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt::test {
namespace {

const QString kOMx = QStringLiteral(VT_BINARY_DIR "/OMx");

TablaArchivo Enviada()
{
    return TablaArchivo::Lee(kOMx, ArchivoTabla1916, LargoRegistro1916);
}

QByteArray Registro(const QByteArray& primero, const QList<QByteArray>& campos)
{
    QByteArray r = primero.rightJustified(10, ' ');
    for (const QByteArray& c : campos)
        r += c.rightJustified(5, ' ');
    r.resize(55, ' ');
    return r + "\r\n";
}

// The shipped records 1 to 16 and variables records chosen here: letter
// A's n by column 0 to 8 is 2 to 10, k is 1.00 to 1.80, F 0.20 to 0.28.
TablaArchivo ConVariables()
{
    QByteArray d = Enviada().Registro(1).left(0);
    const TablaArchivo e = Enviada();
    for (int r = 1; r <= 16; ++r)
        d += e.Registro(r) + "\r\n";
    for (int bloque = 0; bloque < 3; ++bloque)
        for (int letra = 1; letra <= 5; ++letra) {
            QList<QByteArray> campos;
            for (int j = 0; j <= 8; ++j) {
                const double v = bloque == 0 ? 2 + j + 10 * (letra - 1) : bloque == 1 ? 1 + 0.1 * j : 0.2 + 0.01 * j;
                campos << QByteArray::number(v, 'f', bloque == 0 ? 0 : 2); // Qt form: fixture numbers
            }
            d += Registro(QByteArray(), campos);
        }
    return TablaArchivo(ArchivoTabla1916, d, LargoRegistro1916);
}

TEST(Plan1916, FilaDelLoteYColumnaDeLaEtapa)
{
    const TablaArchivo t = Enviada();
    const struct {
        qint32 lote;
        qint16 nivel;
        const char* etapa;
        int fila, letra, columna;
        qint32 n;
    } casos[] = {
        {170, 1, "N", 1, 1, 1, 5},      // a bound belongs to the row below: 2-170 is row 1
        {171, 1, "N", 2, 2, 1, 6},      // 171 opens row 2, letter B at VL 1
        {1000, 4, "N", 5, 2, 4, 96},    // 961-1630 at VL IV is B
        {1000, 1, "R", 5, 5, 0, 5},     // reduced at VL 1 takes column 0
        {100000, 7, "A", 11, 5, 8, 8192},  // tightened at VL 7 takes column 8
        {50, 7, "N", 1, 1, 7, 50},      // a batch below n is inspected whole
        {2, 7, "R", 1, 1, 6, 2},
    };
    for (const auto& c : casos) {
        PlanCeroAceptacion a;
        a.Lote = c.lote;
        a.Indice = c.nivel;
        a.Tipo = QLatin1String(c.etapa);
        const Plan1916 p = BuscaPlan1916(a, t, false);
        ASSERT_FALSE(p.sinPlan) << c.lote;
        EXPECT_EQ(p.fila, c.fila) << c.lote;
        EXPECT_EQ(p.letra, c.letra) << c.lote;
        EXPECT_EQ(p.columna, c.columna) << c.lote;
        EXPECT_EQ(p.nAtributos, c.n) << c.lote;
    }
}

TEST(Plan1916, AjustesAcotados)
{
    PlanCeroAceptacion a;
    a.Lote = 0;
    a.Indice = 9;
    a.Tipo = QStringLiteral("T");
    AcotaDialogo1916(a);
    EXPECT_EQ(a.Lote, 2);
    EXPECT_EQ(a.Indice, 7);
    EXPECT_EQ(a.Tipo, QLatin1String("A"));
    a.Tipo = QStringLiteral("X");
    AcotaDialogo1916(a);
    EXPECT_EQ(a.Tipo, QLatin1String("X"));  // the dialog leaves another letter
    a.Indice = -3;
    const Plan1916 p = BuscaPlan1916(a, Enviada(), false);
    EXPECT_EQ(a.Tipo, QLatin1String("N"));  // the plan draws and stores it as normal
    EXPECT_EQ(a.Indice, 1);
    EXPECT_EQ(p.etapa, QLatin1String("N"));
}

TEST(Plan1916, LoteQueNingunaFilaCubre)
{
    // A table whose first bound is 100: a batch of 50 has no row.
    const TablaArchivo e = Enviada();
    QByteArray d = Registro("100", {"1", "1", "1", "1", "1", "1", "1", "1", "1"});
    for (int r = 2; r <= 16; ++r)
        d += e.Registro(r) + "\r\n";
    const TablaArchivo t(ArchivoTabla1916, d, LargoRegistro1916);
    PlanCeroAceptacion a;
    a.Lote = 50;
    EXPECT_TRUE(BuscaPlan1916(a, t, false).sinPlan);
    Plan1916 ninguno;
    ninguno.sinPlan = true;
    EXPECT_TRUE(CurvaOC1916(ninguno).empty());
    a.Lote = 101;
    EXPECT_FALSE(BuscaPlan1916(a, t, false).sinPlan);
}

TEST(Plan1916, VeredictoDeAtributos)
{
    Plan1916 p;
    p.nAtributos = 32;
    const struct {
        qint64 unidades;
        double defectos;
        Veredicto v;
    } casos[] = {{32, 0, Veredicto::Aceptado}, {32, 1, Veredicto::Rechazado}, {5, 1, Veredicto::Rechazado},
                 {31, 0, Veredicto::Faltan}};
    for (const auto& c : casos)
        EXPECT_EQ(Juzga1916Atributos(p, ConteoAtributos{c.unidades, c.defectos}).veredicto, c.v) << c.unidades;
}

TEST(Plan1916, CurvaEsLaDeAceptacionConCero)
{
    const double maximos[7] = {30, 15, 5, 2.5, 1, 0.4, 0.15};
    for (int vl = 1; vl <= 7; ++vl) {
        Plan1916 p;
        p.nivel = vl;
        p.etapa = vl == 7 ? QStringLiteral("A") : QStringLiteral("N");
        p.nAtributos = 192;
        const std::vector<PuntoOC> c = CurvaOC1916(p);
        ASSERT_EQ(c.size(), 281U);
        // The abscissa is the level's, whatever the stage: VL 7 ends at 0.15 %.
        EXPECT_NEAR(c.back().calidad, maximos[vl - 1], 1e-12);
        for (const PuntoOC& q : c)
            EXPECT_NEAR(q.pa, std::pow(1 - q.calidad / 100, 192), 1e-13 * std::pow(1 - q.calidad / 100, 192) + 1e-300);
        const std::array<PuntoOC, 5> t = TablaOC1916(p);
        const double f[5] = {0.125, 0.25, 0.5, 1, 2};
        for (int k = 0; k < 5; ++k) {
            EXPECT_DOUBLE_EQ(t[std::size_t(k)].calidad, f[k] * maximos[vl - 1]);
            EXPECT_DOUBLE_EQ(t[std::size_t(k)].pa, std::pow(1 - f[k] * maximos[vl - 1] / 100, 192));
        }
    }
}

TEST(Plan1916, PlanDeVariablesYSusCriterios)
{
    const TablaArchivo t = ConVariables();
    PlanCeroAceptacion a;
    a.Lote = 100;
    a.Indice = 3;
    a.Tipo = QStringLiteral("N");
    const Plan1916 p = BuscaPlan1916(a, t, true);
    EXPECT_EQ(p.letra, 1);
    EXPECT_EQ(p.nVariables, 5);  // 2 + column 3
    EXPECT_DOUBLE_EQ(p.k, 1.3);
    EXPECT_DOUBLE_EQ(p.f, 0.23);

    const std::vector<double> cinco = {10, 11, 12, 13, 14};  // mean 12, s = sqrt(2.5)
    const double s = std::sqrt(2.5);
    const struct {
        const char* lados;
        double lsl, usl;
        std::vector<double> valores;
        bool aceptado;
        bool cumpleK;
        qint64 fuera;
    } casos[] = {
        {"S", 0, 12 + 1.3 * s + 1e-9, cinco, true, true, 0},
        {"S", 0, 12 + 1.3 * s - 1e-9, cinco, false, false, 0},  // QU just below k
        {"I", 12 - 1.3 * s - 1e-9, 0, cinco, true, true, 0},
        {"S", 0, 13.5, {10, 11, 12, 13, 14}, false, false, 1},
        {"B", 0, 100, cinco, false, true, 0},                    // F: s / 100 = 0.0158 ... is met; k met
        {"B", 12, 12, {12, 12, 12, 12, 12}, false, false, 0},    // equal limits: F quotient 0, met
        {"X", 0, 100, cinco, false, false, 0},                   // no sides: never accepted
    };
    for (const auto& c : casos) {
        const JuicioVariables1916 j = Juzga1916Variables(p, c.valores, QLatin1String(c.lados), c.lsl, c.usl);
        EXPECT_EQ(j.cumpleK, c.cumpleK) << c.lados << " " << c.usl;
        EXPECT_EQ(j.fuera, c.fuera) << c.lados << " " << c.usl;
        if (QLatin1String(c.lados) != QLatin1String("B")) {
            EXPECT_EQ(j.aceptado, c.aceptado) << c.lados << " " << c.usl;
        }
    }
    // Two-sided: k and F both met and nothing outside accept.
    JuicioVariables1916 j = Juzga1916Variables(p, cinco, QStringLiteral("B"), 12 - 2 * s, 12 + 2 * s);
    EXPECT_TRUE(j.cumpleK);
    EXPECT_DOUBLE_EQ(j.cocienteF, 0.25);
    EXPECT_FALSE(j.cumpleF);
    EXPECT_FALSE(j.aceptado);
    j = Juzga1916Variables(p, cinco, QStringLiteral("B"), 12 - 2.2 * s, 12 + 2.2 * s);
    EXPECT_TRUE(j.cumpleF);
    EXPECT_TRUE(j.aceptado);
    // Equal values: s becomes 1e-12 and the indices are huge.
    j = Juzga1916Variables(p, {12, 12, 12, 12, 12}, QStringLiteral("B"), 12, 12);
    EXPECT_EQ(j.s, 1e-12);
    EXPECT_EQ(j.cocienteF, 0);
    EXPECT_TRUE(j.cumpleF);
    // Short of data: the values found.
    j = Juzga1916Variables(p, {10, 14}, QStringLiteral("S"), 0, 100);
    EXPECT_TRUE(j.faltan);
    EXPECT_EQ(j.cuenta, 2);
    EXPECT_DOUBLE_EQ(j.media, 12);
    // Readings far from zero keep their spread.
    std::vector<double> lejos;
    for (double v : cinco)
        lejos.push_back(v + 1e9);
    EXPECT_NEAR(Juzga1916Variables(p, lejos, QStringLiteral("S"), 0, 2e9).s, s, 1e-6);
}

TEST(Plan1916, SinRegistrosDeVariablesSeInforma)
{
    // The shipped table holds the attributes plans only.
    PlanCeroAceptacion a;
    EXPECT_NO_THROW(BuscaPlan1916(a, Enviada(), false));
    try {
        BuscaPlan1916(a, Enviada(), true);
        FAIL() << "a variables plan was read past the end of the table";
    } catch (const LayerError& e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("VT1916.OMX"))) << qPrintable(e.description());
    }
}

} // namespace
} // namespace vt::test
