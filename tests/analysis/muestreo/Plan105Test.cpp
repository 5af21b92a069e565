// The MIL-STD-105 plan over the shipped tables and small hand-made ones:
// code letters, snapping, redirections, verdicts and the OC curve.

#include "analysis/Plan105.h"
#include "analysis/Probabilidades.h"
#include "platform/LayerError.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/poisson.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace vt::test {
namespace {

const QString kOMx = QStringLiteral(VT_BINARY_DIR "/OMx");

TablaArchivo Tabla(int etapa)
{
    return TablaArchivo::Lee(kOMx, ArchivoTabla105(etapa), LargoRegistro105);
}

// A record of the 164-byte layout from its text (padded with blanks).
QByteArray Registro(QByteArray texto)
{
    texto.resize(162, ' ');
    return texto + "\r\n";
}

// A plan field of AQL column j placed in a record being built.
void Pon(QByteArray& r, int columna, const QByteArray& texto)
{
    r.resize(std::max<qsizetype>(r.size(), columna - 1 + texto.size()), ' ');
    r.replace(columna - 1, texto.size(), texto);
}

struct Celda {
    int etapa;
    const char* nivel;
    qint32 lote;
    float aql;
    const char* letra;
    const char* efectiva;
    qint32 n;
    int ac, re;
};

// Cells of the published Tables I and II-A, II-B, II-C worked by hand: the
// batch's row and level give the letter, the letter's row and the AQL's
// column the plan (an arrow naming the row whose plan applies).
TEST(Plan105, CeldasPublicadas)
{
    const Celda celdas[] = {
        {0, "II", 1000, 1.0F, "J", "J", 80, 2, 3},     // 501-1200 at II is J
        {0, "II", 200, 0.65F, "G", "F", 20, 0, 1},     // the arrow up to F's 0/1
        {0, "II", 5000, 2.5F, "L", "L", 200, 10, 11},
        {0, "I", 50, 4.0F, "C", "B", 3, 0, 1},
        {0, "II", 100, 0.4F, "F", "G", 32, 0, 1},      // an arrow down to G's 0/1
        {0, "III", 600000, 0.65F, "R", "R", 2000, 21, 22},
        {0, "S1", 9, 6.5F, "A", "A", 2, 0, 1},
        {1, "II", 1000, 1.0F, "J", "J", 80, 1, 2},     // tightened
        {1, "II", 2000, 15, "K", "J", 80, 18, 19},     // tightened, arrow up
        {1, "II", 1000, 6.5F, "J", "J", 80, 8, 9},
        {2, "II", 1000, 1.0F, "J", "J", 32, 1, 3},     // reduced
        // Reduced plans stand where II-A holds its plans (0/1, 1/2, 2/3,
        // 3/4, 5/6 ... become 0/1, 0/2, 1/3, 1/4, 2/5 ...), arrows alike.
        {2, "II", 1000, 0.15F, "J", "J", 32, 0, 1},
        {2, "II", 1000, 0.65F, "J", "J", 32, 0, 2},
        {2, "II", 2000, 1.5F, "K", "K", 50, 2, 5},
        {2, "II", 5, 6.5F, "A", "A", 2, 0, 1},         // the top row
        {2, "II", 5, 10, "A", "A", 2, 0, 1},           // an arrow up from the top row: its own plan
        {2, "II", 5, 15, "A", "B", 2, 0, 2},           // an arrow down to B
        {2, "II", 600000, 0.65F, "Q", "Q", 500, 7, 10},
        {2, "II", 600000, 1.5F, "Q", "P", 315, 10, 13}, // an arrow up at the bottom's right
        {2, "III", 600000, 0.65F, "R", "R", 800, 10, 13},
        {2, "III", 600000, 1.0F, "R", "Q", 500, 10, 13},
    };
    const TablaArchivo normal = Tabla(0);
    for (const Celda& c : celdas) {
        PlanAtributos a;
        a.Etapa = qint16(c.etapa);
        a.Nivel = QLatin1String(c.nivel);
        a.Lote = c.lote;
        a.AQL = c.aql;
        a.TipoAtributo = 1;
        const Plan105 p = BuscaPlan105(a, normal, Tabla(c.etapa));
        const QString que = QStringLiteral("stage %1 %2 %3 AQL %4").arg(c.etapa).arg(c.nivel).arg(c.lote).arg(c.aql); // Qt form: a test label
        ASSERT_FALSE(p.sinPlan) << qPrintable(que);
        EXPECT_EQ(p.letra, QLatin1String(c.letra)) << qPrintable(que);
        EXPECT_EQ(p.letraEfectiva, QLatin1String(c.efectiva)) << qPrintable(que);
        EXPECT_EQ(p.n, std::min(c.n, c.lote)) << qPrintable(que);
        EXPECT_EQ(p.ac, c.ac) << qPrintable(que);
        EXPECT_EQ(p.re, c.re) << qPrintable(que);
    }
}

// Every shipped table: an arrow names a row that holds a plan in the same
// column, sample sizes rise with the letter, Re lies above Ac, and the code
// letters cover the largest batch the dialog takes.
TEST(Plan105, TablasEnviadasBienFormadas)
{
    const TablaArchivo normal = Tabla(0);
    float anterior = 0;
    for (int j = 1; j <= 26; ++j) {
        const float v = float(normal.Numero(16, 6 * j + 1, 6));
        EXPECT_GT(v, anterior) << "AQL column " << j;
        anterior = v;
    }
    EXPECT_GE(normal.Numero(15, 1, 10), 9999999);
    for (int etapa = 0; etapa <= 2; ++etapa) {
        const TablaArchivo t = Tabla(etapa);
        const int filas = etapa == 1 ? 17 : 16;
        double nPrevio = 0;
        for (int i = 1; i <= filas; ++i) {
            const double n = t.Numero(16 + i, 2, 5);
            EXPECT_GE(n, nPrevio) << "stage " << etapa << " row " << i;
            nPrevio = n;
            for (int j = 1; j <= 26; ++j) {
                const char primero = t.Campo(16 + i, 6 * j + 1, 1)[0];
                const bool flecha = primero >= 'A' && primero <= 'Z';
                if (i == 17 && flecha)
                    continue;  // the row of letter S is reached only by the arrows that name it
                const int destino = flecha ? int(Tabla105(t, QStringLiteral("EF"), i, j)) : i;
                EXPECT_NE(destino, 0) << "stage " << etapa << " row " << i << " column " << j;
                const char otro = t.Campo(16 + destino, 6 * j + 1, 1)[0];
                EXPECT_FALSE(otro >= 'A' && otro <= 'Z') << "stage " << etapa << " row " << i << " column " << j;
                const double ac = Tabla105(t, QStringLiteral("AC"), i, j), re = Tabla105(t, QStringLiteral("RE"), i, j);
                EXPECT_GT(re, ac) << "stage " << etapa << " row " << i << " column " << j;
                EXPECT_GT(Tabla105(t, QStringLiteral("TM"), destino, j), 0);
            }
        }
    }
}

// A hand-made stage file: row A's field of column 1 points to B, whose
// field points on to C; row D holds plain numbers.
TablaArchivo TablaDeRedirecciones()
{
    QByteArray datos;
    for (int r = 1; r <= 16; ++r)
        datos += Registro(QByteArray());
    QByteArray a = "A    2", b = "B    3", c = "C    5", d = "D    8";
    Pon(a, 7, "B     ");
    Pon(b, 7, "C     ");
    Pon(c, 7, "  1  2");
    Pon(d, 7, "  0  1");
    datos += Registro(a) + Registro(b) + Registro(c) + Registro(d);
    return TablaArchivo(QStringLiteral("T.OMX"), datos, LargoRegistro105);
}

TEST(Plan105, UnaSolaRedireccionParaLosCuatroDatos)
{
    const TablaArchivo t = TablaDeRedirecciones();
    // Every item of A reads row B; B's own letter is not followed.
    EXPECT_EQ(Tabla105(t, QStringLiteral("EF"), 1, 1), 2);
    EXPECT_EQ(Tabla105(t, QStringLiteral("TM"), 1, 1), 3);
    EXPECT_EQ(Tabla105(t, QStringLiteral("AC"), 1, 1), 0);  // "C" is no number
    EXPECT_EQ(Tabla105(t, QStringLiteral("EF"), 2, 1), 3);
    EXPECT_EQ(Tabla105(t, QStringLiteral("TM"), 2, 1), 5);
    EXPECT_EQ(Tabla105(t, QStringLiteral("RE"), 2, 1), 2);
    // Numbers: the letter's own row.
    EXPECT_EQ(Tabla105(t, QStringLiteral("EF"), 4, 1), 4);
    EXPECT_EQ(Tabla105(t, QStringLiteral("AC"), 4, 1), 0);
    EXPECT_EQ(Tabla105(t, QStringLiteral("RE"), 4, 1), 1);
    EXPECT_EQ(Tabla105(t, QStringLiteral("XX"), 4, 1), 0);
}

TEST(Plan105, UnArchivoCortoSeInformaConSuRegistro)
{
    QByteArray corto;
    for (int r = 1; r <= 16; ++r)
        corto += Registro("   9999999A    A    A    A    A    A    A    ");
    const TablaArchivo letras(QStringLiteral("VT105A2N.OMX"), corto, LargoRegistro105);
    PlanAtributos a;
    try {
        BuscaPlan105(a, letras, letras);
        FAIL() << "a plan was read from past the end of the file";
    } catch (const LayerError& e) {
        EXPECT_EQ(e.number(), 62);
        EXPECT_TRUE(e.description().contains(QLatin1String("VT105A2N.OMX"))) << qPrintable(e.description());
        EXPECT_TRUE(e.description().contains(QLatin1String("record 17"))) << qPrintable(e.description());
    }
    EXPECT_THROW(TablaArchivo::Lee(kOMx, QStringLiteral("VT105X.OMX"), 164), LayerError);
}

TEST(Plan105, AjustesAcotadosYAQLAjustadoAlPaso)
{
    const TablaArchivo normal = Tabla(0);
    PlanAtributos a;
    a.Lote = 1;
    a.Nivel = QStringLiteral("IV");
    a.AQL = 0.7F;
    a.Etapa = 7;
    a.TipoAtributo = 0;
    Plan105 p = BuscaPlan105(a, normal, normal);
    // Batch 1 is drawn as 2, an unknown level as II, a stage outside 0-2 as
    // normal; 0.7 is drawn with the format of its own size and snaps to the
    // next step, which the settings keep.
    EXPECT_EQ(a.Lote, 2);
    EXPECT_EQ(a.Nivel, QLatin1String("II"));
    EXPECT_EQ(a.Etapa, 0);
    EXPECT_EQ(p.formatoAQL, QLatin1String("0.00"));
    EXPECT_FLOAT_EQ(a.AQL, 1.0F);
    EXPECT_FLOAT_EQ(p.aql, 1.0F);
    // A batch of 2 is inspected whole.
    EXPECT_EQ(p.n, 2);
    EXPECT_TRUE(p.completo());

    const struct {
        float aql;
        qint16 tipo;
        const char* formato;
        float acotado;
        const char* unidad;
    } casos[] = {
        {0.001F, 0, "0.000", 0.01F, "%Def"}, {0.05F, 0, "0.000", 0.065F, "%Def"}, {5, 0, "0.0", 6.5F, "%Def"},
        {40, 0, "0", 10, "%Def"},           {40, 1, "0", 40, "DHU"},            {5000, 1, "0", 1000, "DHU"},
        {5000, 2, "0", 5000, ""},
    };
    for (const auto& c : casos) {
        PlanAtributos b;
        b.AQL = c.aql;
        b.TipoAtributo = c.tipo;
        if (c.tipo == 2)  // no upper bound and no step reaches it
            b.AQL = 999;
        p = BuscaPlan105(b, normal, normal);
        EXPECT_EQ(p.unidad, QLatin1String(c.unidad)) << c.aql;
        if (c.tipo != 2) {
            EXPECT_EQ(p.formatoAQL, QLatin1String(c.formato)) << c.aql;
            EXPECT_FLOAT_EQ(p.aql, c.acotado) << c.aql;
        }
    }
}

TEST(Plan105, LoteSinFilaNoTienePlan)
{
    const TablaArchivo normal = Tabla(0);
    PlanAtributos a;
    a.Lote = 10000000;
    EXPECT_TRUE(BuscaPlan105(a, normal, normal).sinPlan);
    a.Lote = 9999999;
    const Plan105 p = BuscaPlan105(a, normal, normal);
    EXPECT_FALSE(p.sinPlan);
    EXPECT_EQ(p.letra, QLatin1String("Q"));
    Plan105 ninguno;
    ninguno.sinPlan = true;
    EXPECT_TRUE(CurvaOC105(ninguno).empty());
}

TEST(Plan105, Veredictos)
{
    Plan105 normal;
    normal.n = 80;
    normal.ac = 2;
    normal.re = 3;
    Plan105 reducida = normal;
    reducida.etapa = 2;
    reducida.n = 32;
    reducida.ac = 1;
    reducida.re = 3;
    Plan105 estricta = reducida;
    estricta.etapa = 1;
    const struct {
        const Plan105* plan;
        qint64 unidades;
        double defectos;
        Veredicto veredicto;
        int segunda;
    } casos[] = {
        {&normal, 80, 2, Veredicto::Aceptado, 0},   // Re - 1 accepts
        {&normal, 80, 3, Veredicto::Rechazado, 0},  // Re rejects
        {&normal, 10, 3, Veredicto::Rechazado, 0},  // also short of data
        {&normal, 79, 0, Veredicto::Faltan, 0},
        {&normal, 0, 0, Veredicto::Faltan, 0},      // an all-Null column
        {&reducida, 32, 2, Veredicto::Aceptado, 32},
        {&reducida, 32, 1, Veredicto::Aceptado, 0},
        {&estricta, 32, 2, Veredicto::Aceptado, 0},
        {&reducida, 32, 3, Veredicto::Rechazado, 0},
    };
    for (const auto& c : casos) {
        ConteoAtributos conteo{c.unidades, c.defectos};
        const Juicio j = Juzga105(*c.plan, conteo);
        EXPECT_EQ(j.veredicto, c.veredicto) << c.unidades << " " << c.defectos;
        EXPECT_EQ(j.segundaLinea, c.segunda) << c.unidades << " " << c.defectos;
    }
    EXPECT_EQ(Juzga105(normal, ConteoAtributos{70, 0}).faltan, 10);
}

TEST(Plan105, ConteoDeColumnasDeTextoYDeCuenta)
{
    ConteoAtributos d;
    for (const QVariant& v : {QVariant(QStringLiteral("R")), QVariant(QStringLiteral("rayado")),
                              QVariant(QStringLiteral("A")), QVariant(QStringLiteral("ok")), QVariant(),
                              QVariant(QStringLiteral(" R"))})
        d.agrega(v, true);
    EXPECT_EQ(d.unidades, 5);
    EXPECT_EQ(d.defectos, 2);
    ConteoAtributos a;
    for (const QVariant& v : {QVariant(3), QVariant(QStringLiteral("2")), QVariant(), QVariant(0)})
        a.agrega(v, false);
    EXPECT_EQ(a.unidades, 3);
    EXPECT_EQ(a.defectos, 5);
}

TEST(Plan105, CurvaYTablaOCEnLosMismosPuntos)
{
    const TablaArchivo normal = Tabla(0);
    for (qint16 tipo : {qint16(0), qint16(1)}) {
        PlanAtributos a;
        a.Lote = 1000;
        a.AQL = 1.0F;
        a.TipoAtributo = tipo;
        const Plan105 p = BuscaPlan105(a, normal, normal);
        const std::vector<PuntoOC> curva = CurvaOC105(p);
        ASSERT_EQ(curva.size(), 281U);
        EXPECT_EQ(curva.front().calidad, 0);
        EXPECT_EQ(curva.front().pa, 1.0);  // through 1 at quality 0
        EXPECT_NEAR(curva.back().calidad, 8.0, 1e-12);
        const auto referencia = [&](double x) {
            return tipo == 0 ? boost::math::cdf(boost::math::binomial(p.n, x / 100), p.ac)
                             : boost::math::cdf(boost::math::poisson(p.n * x / 100), p.ac);
        };
        for (const PuntoOC& q : curva)
            if (q.calidad > 0) {
                EXPECT_NEAR(q.pa, referencia(q.calidad), 1e-12 * referencia(q.calidad) + 1e-300) << q.calidad;
            }
        const std::array<PuntoOC, 5> t = TablaOC105(p);
        const double f[5] = {0.5, 1, 2, 4, 8};
        for (int k = 0; k < 5; ++k) {
            EXPECT_DOUBLE_EQ(t[std::size_t(k)].calidad, f[k]);
            EXPECT_NEAR(t[std::size_t(k)].pa, referencia(f[k]), 1e-12 * referencia(f[k])) << f[k];
            // From AQL on the table's points are vertices of the curve (35 units per AQL).
            if (f[k] >= 1) {
                EXPECT_DOUBLE_EQ(t[std::size_t(k)].pa, curva[std::size_t(35 * f[k])].pa) << f[k];
            }
        }
    }
    // A type other than percent defective and defects per hundred units has
    // no curve, nor percent defective above an AQL of 10.
    Plan105 p;
    p.n = 20;
    p.tipo = 2;
    p.aql = 1;
    EXPECT_FALSE(TieneCurva105(p));
    p.tipo = 0;
    p.aql = 15;
    EXPECT_FALSE(TieneCurva105(p));
    p.tipo = 1;
    EXPECT_TRUE(TieneCurva105(p));
}

} // namespace
} // namespace vt::test
