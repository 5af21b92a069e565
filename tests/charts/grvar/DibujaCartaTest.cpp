/*
 * Checks the drawn output of a variables control chart by inspecting the recorded drawing
 * primitives instead of pixels. Each test fills rows and parameters, has CalculaCarta compute a
 * result, then passes that result with matching options to DibujaCarta. The drawing also writes
 * back: stage extents land in the result, and the label step goes through a pointer in the
 * options. The options are copied from the parameters, so they must be built after the parameters
 * are filled.
 */
#include "charts/CartaVariables.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "tests/charts/ChartsFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

class DibujaCartaTest : public test::ChartsFixture {
protected:
    // 20 individuals, a stage mark on row 11 lifting the level by 5.
    ResultadoCarta dosEtapas(ParametrosCarta& pc)
    {
        f = FilasCarta();
        // The remainder term cycles through 0.2, 0.4 and 0, so neighbouring readings differ and
        // the spread is not zero: row 10 is 10.2, row 11 is 15.4.
        for (int i = 1; i <= 20; ++i)
            f.agrega(i, 46023 + i, (i <= 10 ? 10.0 : 15.0) + (i % 3) * 0.2, i == 11 ? QStringLiteral("*DIAM") : QString());
        pc.tipo = TipoCarta::IRm;
        pc.n = 1;
        pc.columna = kCol;
        pc.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
        pc.ultimoRenglon = 20;
        pc.param.CCpk = QStringLiteral("CP");
        pc.param.Alrm = QStringLiteral("N");
        pc.param.Limi = QStringLiteral("N");
        pc.lsl = 0;
        pc.usl = 30;
        pc.puntos.etiqueta = [](qsizetype, qint32 j) { return QString::number(j); };
        return CalculaCarta(f, pc);
    }
    OpcionesDibujo opciones(const ParametrosCarta& pc)
    {
        OpcionesDibujo od;
        od.tipo = pc.tipo;
        od.n = pc.n;
        od.param = pc.param;
        od.lados = pc.lados;
        // Each text number comes back as its own tag, so finding "t18" proves that the drawing
        // asked for item 18, whatever the language.
        od.texto = [](int item) { return QStringLiteral("t%1").arg(item); };
        od.etiqueta = pc.puntos.etiqueta;
        return od;
    }
    // Matches a whole recorded text, not a part of one: "10" is not found inside "10.25".
    bool hayTexto(const QString& t) const
    {
        for (const draw::Primitive& p : of(draw::Kind::Text))
            if (p.text == t)
                return true;
        return false;
    }
    FilasCarta f;
};

} // namespace

TEST_F(DibujaCartaTest, EachStageIsDrawnWithItsOwnLinesAcrossTheSharedScale)
{
    ParametrosCarta pc;
    ResultadoCarta r = dosEtapas(pc);
    ASSERT_EQ(r.etapas.NumEtapas, 2);
    DibujaCarta(r, opciones(pc));
    // Stage x extents: 20 slots over 60..502.
    EXPECT_EQ(r.etapas.XIniEtapa[1], 60);
    // Ten of the twenty slots take half the width, 221 units, so stage 1 ends at 280 and stage 2
    // starts at 282, one unit either side of 281.
    EXPECT_EQ(r.etapas.XFinEtapa[1], vb::CInt(60 + 442.0 * 10 / 20 - 1));
    EXPECT_EQ(r.etapas.XIniEtapa[2], vb::CInt(60 + 442.0 * 10 / 20 + 1));
    EXPECT_EQ(r.etapas.XFinEtapa[2], 502);

    // The solid centre lines of colour 14 in the upper panel: one per stage, the second higher.
    QList<draw::Primitive> centros;
    for (const draw::Primitive& p : of(draw::Kind::Line))
        if (p.color == c(14) && p.drawStyle == draw::style::Solid && p.points[0].y() < 290)
            centros.append(p);
    ASSERT_EQ(centros.size(), 2);
    // Y grows downwards, so the higher process level has the smaller coordinate.
    EXPECT_GT(centros[0].points[0].y(), centros[1].points[0].y());
    // The last stage's lines run to the plot's right edge.
    EXPECT_DOUBLE_EQ(centros[1].points[1].x(), 502);
    // Statistics block and capability labels.
    EXPECT_TRUE(hayTexto(QStringLiteral("Cp: ")));
    EXPECT_TRUE(hayTexto(QStringLiteral("t18")));
    EXPECT_TRUE(hayTexto(vb::Format(r.CpkGrafica, QStringLiteral("#0.00"))));
    // Labels of the points drawn, the last included.
    EXPECT_TRUE(hayTexto(QStringLiteral("10")));
}

TEST_F(DibujaCartaTest, SideHistogramsEndThePlotAt431AndARaisedTicsIsKept)
{
    ParametrosCarta pc;
    pc.param.HisH = QStringLiteral("S");
    ResultadoCarta r = dosEtapas(pc);
    OpcionesDibujo od = opciones(pc);
    qint16 tics = 1;
    od.tics = &tics;
    // Long labels force a step above 1; only the labelled points get one.
    pc.puntos.etiqueta = [](qsizetype, qint32) { return QStringLiteral("31/12/2026 23:59"); };
    // The labels are part of the computed points, so a new label function needs a new calculation;
    // the options hold their own copy and are updated too.
    r = CalculaCarta(f, pc);
    od.etiqueta = pc.puntos.etiqueta;
    DibujaCarta(r, od);
    EXPECT_EQ(r.etapas.XFinEtapa[2], 431);
    EXPECT_GT(tics, 1);
    EXPECT_LT(r.etapa[1].puntos.EtiquetasX.size(), 10);
    EXPECT_TRUE(r.etapa[1].puntos.EtiquetasX.contains(10));
    const qint16 kept = tics;
    // The second drawing starts from the step already raised and must neither raise it again nor
    // reset it.
    DibujaCarta(r, od);
    EXPECT_EQ(tics, kept);

    // A million individuals ask a step past the 16-bit range: it stops at 32767.
    FilasCarta millon;
    for (int i = 1; i <= 1000000; ++i)
        millon.agrega(i, 46023, 10.0 + (i % 7) * 0.1);
    pc.ultimoRenglon = 1000000;
    ResultadoCarta grande = CalculaCarta(millon, pc);
    // Back to 1, so that the limit reached comes from this drawing alone.
    tics = 1;
    DibujaCarta(grande, od);
    EXPECT_EQ(tics, 32767);
}

TEST_F(DibujaCartaTest, AFlatProcessWritesDashesAndTheCapabilityLabelsFollowTheKind)
{
    ParametrosCarta pc;
    FilasCarta plano;
    for (int i = 1; i <= 10; ++i)
        plano.agrega(i, 46023 + i, 5.0);
    pc.tipo = TipoCarta::IRm;
    pc.n = 1;
    pc.columna = kCol;
    pc.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    pc.param.CCpk = QStringLiteral("CP");
    pc.param.Alrm = QStringLiteral("N");
    pc.lsl = 0, pc.usl = 10;
    ResultadoCarta r = CalculaCarta(plano, pc);
    // Ten equal readings have no spread to divide by, and the index is expected as the fixed value
    // 9.99.
    EXPECT_DOUBLE_EQ(r.CpkGrafica, 9.99);
    DibujaCarta(r, opciones(pc));
    int guiones = 0;
    for (const draw::Primitive& p : of(draw::Kind::Text))
        guiones += p.text == QLatin1String("-");
    EXPECT_EQ(guiones, 2);

    for (const char* k : {"PP", "CM", "CPM", "Otro"}) {
        // The record accumulates over drawings; without clearing it, the "Cp: " written for the
        // earlier CP chart could still be found.
        image->clearRecord();
        pc.param.CCpk = QString::fromLatin1(k);
        ResultadoCarta rr = CalculaCarta(plano, pc);
        DibujaCarta(rr, opciones(pc));
        const auto e = EtiquetasCapacidad(pc.param.CCpk);
        // A kind without labels must write neither pair's first label; the others must show both
        // of their own.
        if (e[0].isEmpty())
            EXPECT_FALSE(hayTexto(QStringLiteral("Cp: ")) || hayTexto(QStringLiteral("Pp: "))) << k;
        else
            EXPECT_TRUE(hayTexto(e[0]) && hayTexto(e[1])) << k;
    }
}
