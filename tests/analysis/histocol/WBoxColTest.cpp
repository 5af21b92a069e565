// The box-plot window over a real sheet, offscreen: cells of the
// characteristics, boxes of the strata in their slots, the notices and the
// drill-downs.

#include "ColectivosFixture.h"

#include "analysis/forms/WBoxCol.h"

namespace vt::test {
namespace {

class WBoxColTest : public ColectivosFixture {
protected:
    void SetUp() override
    {
        ColectivosFixture::SetUp();
        RegistraWBoxCol();
    }
};

TEST_F(WBoxColTest, ABoxPerCharacteristicAndItsDrillDown)
{
    auto* v = abre<WBoxCol>(17, QStringLiteral("WBCOL"));
    Snapshot(v, QStringLiteral("wbcol-7"));
    ASSERT_EQ(v->Cajas.size(), 7);
    EXPECT_EQ(v->Divisiones, (Grilla{3, 3}));
    EXPECT_EQ(v->Sentencias, 1);
    for (const WBoxCol::Caja& c : v->Cajas)
        EXPECT_TRUE(c.celda.caja.hay());
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 7);
    // The five numbers of C2 from its 120 values.
    std::vector<double> c2;
    for (int i = 1; i <= 120; ++i)
        c2.push_back(Valor(i, 2));
    const CincoNumerosT q = CincoNumeros(c2);
    EXPECT_EQ(v->Cajas[1].celda.caja.cinco.q, q.q);

    const QPointF c = centro(CeldaColectiva(2, v->Divisiones, 77, false, 25, 49, 81));
    v->G1_MouseDown(Qt::RightButton, c.x(), c.y());
    auto* h = dynamic_cast<Histo*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ColAbs, 2);

    // View-only redraws read nothing.
    const quint64 antes = db::StatementCount();
    for (Motivo m : {Motivo::Foco, Motivo::Redimension, Motivo::Color})
        registra(v, m);
    EXPECT_EQ(db::StatementCount(), antes);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 7);
}

TEST_F(WBoxColTest, StrataBoxesWithAnApostropheAndTheirDrillDown)
{
    auto* v = abre<WBoxCol>(18, QStringLiteral("WBEST"), 1);
    Snapshot(v, QStringLiteral("wbest-5"));
    ASSERT_EQ(v->Cajas.size(), 5);
    EXPECT_EQ(v->CuentaEstratos, 5);
    // Limits 6 and 16 span the axis; the values lie inside.
    EXPECT_DOUBLE_EQ(v->Bajo, 6);
    EXPECT_DOUBLE_EQ(v->Alto, 16);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("D'Angelo")), 1);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cpk")), 1);
    int k = -1;
    for (qsizetype i = 0; i < v->Cajas.size(); ++i)
        if (v->Cajas[i].titulo == QStringLiteral("D'Angelo"))
            k = int(i);
    ASSERT_GE(k, 0);
    EXPECT_EQ(v->Cajas[k].caja.valores, 24);
    int x1 = 0, x2 = 0;
    RanuraEstrato(k + 1, 5, x1, x2);
    v->G1_MouseDown(Qt::RightButton, (x1 + x2) / 2.0, 300);
    auto* h = dynamic_cast<Histo*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(h, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(h->Valores, 24);
    EXPECT_EQ(h->Estrato.valor.toString(), QStringLiteral("D'Angelo"));
}

TEST_F(WBoxColTest, FortyStrataInFortySlots)
{
    // Rows a quarter of an hour apart, strata by the hour: hour 0 has 3
    // rows and does not count, hours 1 to 40 four each.
    EscribeHoja(hoja, 7, 163, 900);
    Parametros().ParamGrafica.CStrat = QStringLiteral("FECHA");
    auto* v = abre<WBoxCol>(18, QStringLiteral("WBEST"), 1);
    EXPECT_EQ(v->CuentaEstratos, 40);
    ASSERT_EQ(v->Cajas.size(), 40);
    Snapshot(v, QStringLiteral("wbest-40"));
    int x1 = 0, x2 = 0;
    RanuraEstrato(40, 40, x1, x2);
    EXPECT_EQ(x2, 626);
    EXPECT_EQ(v->AbreCaja(x1 + 5, 300)->ColAbs, 1);
}

TEST_F(WBoxColTest, AStratumEmptyOnReopeningGivesItsSlotToTheNext)
{
    // Four rows in the middle of the sheet dated outside the selection: the
    // strata query (by row numbers) counts their operator, the stratum's own
    // query (by dates) finds nothing.
    {
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = 'bea', FECHA = ? WHERE N BETWEEN 61 AND 64"),
                    {QDateTime(QDate(2025, 6, 1), QTime(8, 0))});
        con.Close();
    }
    auto* v = abre<WBoxCol>(18, QStringLiteral("WBEST"), 1);
    EXPECT_EQ(v->CuentaEstratos, 6);
    QStringList titulos;
    for (const WBoxCol::Caja& c : v->Cajas)
        titulos << c.titulo;
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("ana"), QStringLiteral("D'Angelo"), QStringLiteral("luis"),
                                    QStringLiteral("marta"), QStringLiteral("pere")}));
    // The second slot, bea's by the count, shows and opens D'Angelo; the last stays empty.
    int x1 = 0, x2 = 0;
    RanuraEstrato(2, 6, x1, x2);
    auto* h = dynamic_cast<ChartWindow*>(v->AbreCaja((x1 + x2) / 2.0, 300));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Estrato.valor.toString(), QStringLiteral("D'Angelo"));
    RanuraEstrato(6, 6, x1, x2);
    EXPECT_EQ(v->AbreCaja((x1 + x2) / 2.0, 300), nullptr);
}

TEST_F(WBoxColTest, NoStratumReachesTheSubgroupAndInvertedLimits)
{
    Globales().Caracteristicas[1].TamSubgrupo = 25;
    answers.answer(ui::Answer::Ok);
    auto* v = abre<WBoxCol>(18, QStringLiteral("WBEST"), 1);
    EXPECT_EQ(v->CuentaEstratos, 0);
    EXPECT_TRUE(v->Cajas.isEmpty());
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_TRUE(answers.messages().last().startsWith(QStringLiteral("No group on ")));
    EXPECT_TRUE(answers.messages().last().endsWith(QStringLiteral(" reached 25 elements.")));
    v->close();

    Globales().Caracteristicas[1].TamSubgrupo = 4;
    HistEspecificacionesT& h = Globales().HistEspecificaciones;
    h.reset(7);
    for (int c = 1; c <= 7; ++c) {
        RegEspecificacion e;
        e.FechaVigor = 1;
        e.InfE = c + 15, e.MedE = c + 10, e.SupE = c + 5;
        h.agrega(c, e);
    }
    answers.clearShown();
    answers.answer(ui::Answer::Ok);
    auto* w = abre<WBoxCol>(18, QStringLiteral("WBEST"), 1);
    EXPECT_TRUE(w->Invertidas);
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("Inverted Specs!")});
}

TEST_F(WBoxColTest, FewerThanFourValuesSayLessThanFour)
{
    EscribeHoja(hoja, 7, 3);
    caracteristicas(7, 1);
    auto* v = abre<WBoxCol>(17, QStringLiteral("WBCOL"));
    ASSERT_EQ(v->Cajas.size(), 7);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("<4")), 7);
}

} // namespace
} // namespace vt::test
