// The EWMA chart window over a real sheet, offscreen: what it computed and
// drew, its checks, the alarm of its last point, a click on a point, the
// monitor layout, its options dialog, and redraws that run no statement.

#include "HojaEspecial.h"
#include "common/Modal.h"

#include "charts/forms/DialGVar.h"
#include "charts/forms/EWMA.h"
#include "core/config/ParamImpresion.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/vb/Format.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vt::test {
namespace {

const std::vector<double> kDiez = {10, 10.5, 9.5, 10.2, 9.8, 10.1, 9.9, 10.3, 9.7, 10};

class EWMAVentana : public HojaEspecial {
protected:
    void SetUp() override
    {
        HojaEspecial::SetUp();
        Parametros().ParamGrafica.Lambda = 0.2;
        RegistraEWMA();
    }
    EWMA* abre(int col = 1) { return HojaEspecial::abre<EWMA>(TipoEWMA, col); }
    // The horizontal limit-line pieces (colour 13) drawn inside the EWMA panel.
    static QList<QLineF> lineasLimite(const EWMA* v)
    {
        QList<QLineF> out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Line && p.color == ColorGrafica(13) && p.points.size() == 2
                && p.points[0].y() == p.points[1].y() && p.points[0].y() > 80 && p.points[0].y() < 300)
                out << QLineF(p.points[0], p.points[1]);
        return out;
    }
};

TEST_F(EWMAVentana, IndividualsChartedFromTheCentreLineWithEachPointsOwnLimits)
{
    columna(kDiez);
    EWMA* v = abre();
    Snapshot(v, QStringLiteral("ewma-irm"));
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    const CartaEWMA& c = v->Carta;
    ASSERT_EQ(c.np, 10);
    EXPECT_EQ(c.tipo, TipoCarta::IRm);
    // z starts at the mean (10.0): z1 = 0.2 x 10 + 0.8 x 10, z2 = 0.2 x 10.5 + 0.8 x 10.
    EXPECT_NEAR(c.media, 10.0, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(1, 1), 10.0, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(2, 1), 10.1, 1e-12);
    EXPECT_EQ(v->SufijoTitulo, texto(0, 57) + QStringLiteral(" (0.8). I-Rm."));
    EXPECT_EQ(v->AlarmasGrafica.puntos(), 10);

    // The side panel and the heading.
    const QStringList t = textos(v);
    const QString todo = t.join(u'|');
    EXPECT_TRUE(t.contains(texto(7, 57))) << todo.toStdString();
    EXPECT_TRUE(t.contains(texto(8, 57))) << todo.toStdString();
    EXPECT_TRUE(t.contains(vb::Format(c.ewma[2], QStringLiteral("0.00")))) << todo.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("10 x 1"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(v->SufijoTitulo)) << todo.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Cp: "))) << todo.toStdString();

    // The limit lines step outwards with the points: the first piece, at
    // the plot's left, lies nearer the centre than the last, which runs on
    // to the right edge.
    const QList<QLineF> l = lineasLimite(v);
    ASSERT_GT(l.size(), 4);
    double primeraSup = 1e9, ultimaSup = 1e9;
    for (const QLineF& s : l) {
        if (s.x1() == 60)
            primeraSup = std::min(primeraSup, s.y1());
        if (s.x2() == 502)
            ultimaSup = std::min(ultimaSup, s.y1());
    }
    EXPECT_GT(primeraSup, ultimaSup);

    // Showing the same rows again, on screen or on paper, runs no statement.
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    v->Dibuja(Motivo::Color);
    v->Dibuja(Motivo::Fuente);
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, dir.filePath(QStringLiteral("ewma.pdf"))});
    v->BImpr_Click();
    draw::PrintJob::Current().End();
    EXPECT_EQ(db::StatementCount(), antes);
    EXPECT_EQ(v->Carta.np, 10);
}

TEST_F(EWMAVentana, ChartsThatCannotBeDrawnSayWhyAndOpenNoAlarm)
{
    struct Caso {
        const char* nombre;
        QString tipo;
        std::vector<double> valores;
        int n;
        QString linea;
        qint32 filasAlarma;
    };
    const Caso casos[] = {
        {"not a variable", QStringLiteral("A"), kDiez, 1, QStringLiteral("C1: ") + texto(24, 12), -1},
        {"one value", QStringLiteral("V"), {10}, 1, texto(27, 57), 1},
        {"no complete subgroup", QStringLiteral("V"), {10, 11, 12}, 5, texto(27, 57), 1},
    };
    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        RegCaracteristica& r = Globales().Caracteristicas[1];
        r.TipoAnalisis = k.tipo;
        r.TamSubgrupo = qint16(k.n);
        r.CpMinimo = 100;
        columna(k.valores);
        EWMA* v = abre();
        EXPECT_TRUE(textos(v).contains(k.linea)) << textos(v).join(u'|').toStdString();
        EXPECT_EQ(v->AlarmasGrafica.puntos(), k.filasAlarma);
        QApplication::processEvents();
        EXPECT_TRUE(v->alarmasPedidas.isEmpty());
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(u'|').toStdString();
        delete v;
    }
}

TEST_F(EWMAVentana, TwelveValuesInSubgroupsOfFiveKeepAnEmptyThirdRow)
{
    Globales().Caracteristicas[1].TamSubgrupo = 5;
    std::vector<double> v12;
    for (int i = 0; i < 12; ++i)
        v12.push_back(10 + (i % 3) * 0.5);
    columna(v12);
    EWMA* v = abre();
    EXPECT_EQ(v->Carta.np, 2);
    EXPECT_TRUE(v->Carta.incompleto);
    ASSERT_EQ(v->AlarmasGrafica.puntos(), 3);
    // The last row carries no more than the capability bit.
    EXPECT_EQ(v->AlarmasGrafica(3, 1) & ~BanderasAlarma::CapacidadBaja, 0);
    EXPECT_EQ(v->AlarmasGrafica(3, 2), 0);
    EXPECT_TRUE(v->SufijoTitulo.endsWith(QStringLiteral(" X-R.")));
}

TEST_F(EWMAVentana, TheLastPointsAlarmOpensOnceOnScreenAndAClickOpensAnyPoint)
{
    // The capability is below the minimum: the last point asks for its message.
    columna(kDiez);
    EWMA* e = abre();
    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    Globales().Caracteristicas[1].CpMinimo = 100;
    QString titulo;
    OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    e->Dibuja(Motivo::DobleClic);
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 10"))) << titulo.toStdString();
    ASSERT_FALSE(e->alarmasPedidas.isEmpty());
    EXPECT_EQ(e->alarmasPedidas.last(), 10);
    EXPECT_TRUE(e->AlarmasGrafica(10, 1) & BanderasAlarma::CapacidadBaja);

    // A click in the third slot opens point 3's message.
    titulo.clear();
    Parametros().ParamGrafica.AlarmaUltimoPunto = 0;
    const RanurasGrafica r = e->Ranuras();
    const double paso = (r.derecha - r.izquierda) / (r.puntosPorGrafica + r.extra);
    OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    e->G1_MouseDown(Qt::LeftButton, r.izquierda + paso * 2.5, 150);
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 3"))) << titulo.toStdString();
}

TEST_F(EWMAVentana, MonitorLayoutPutsTheColumnInTheCaptionAndDrawsNoHeading)
{
    columna(kDiez);
    derechos(QStringLiteral("11111111111111"));
    EWMA* v = abre();
    Snapshot(v, QStringLiteral("ewma-monitor"));
    EXPECT_EQ(v->windowTitle(), texto(0, 57) + QStringLiteral(" (C1)"));
    const QStringList t = textos(v);
    EXPECT_TRUE(t.contains(texto(20, 57)));
    EXPECT_TRUE(t.contains(texto(25, 57)));
    EXPECT_FALSE(t.join(u'|').contains(v->SufijoTitulo));
    EXPECT_FALSE(t.contains(QStringLiteral("Cp: ")));
}

TEST_F(EWMAVentana, OptionsSetTheWeightSubgroupSizeAndNominalLimits)
{
    std::vector<double> v12;
    for (int i = 0; i < 12; ++i)
        v12.push_back(7 + (i % 4) * 0.5);
    columna(v12);
    EWMA* v = abre();
    OnModal([](QWidget* w) {
        auto* d = qobject_cast<DialEWMA*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->STam->text(), QStringLiteral("1"));
        d->cboLambda->setEditText(QStringLiteral("0.50"));
        d->STam->setText(QStringLiteral("4"));
        d->LimN->setChecked(true);
        d->BGVarConfOk->click();
    });
    v->bConf_Click();
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.Lambda, 0.5);
    EXPECT_EQ(Globales().Caracteristicas[1].TamSubgrupo, 4);
    EXPECT_EQ(Globales().Caracteristicas[1].Etapa, QStringLiteral("C"));
    // Drawn again from the stored limits LIC 4, LC 7, LSC 10: sigma of a mean 1, range CL 2.059 x 2.
    QTest::qWait(50);
    v->Dibuja(Motivo::Opciones);
    EXPECT_EQ(v->Carta.np, 3);
    EXPECT_NEAR(v->Carta.sigma, 1.0, 1e-12);
    EXPECT_NEAR(v->Carta.ewma[1], 7.0, 1e-12);
    EXPECT_NEAR(v->Carta.rango[1], 2.059 * 2, 1e-9);
    EXPECT_EQ(v->SufijoTitulo, texto(0, 57) + QStringLiteral(" (0.5). X-R."));
    EXPECT_EQ(v->TituloX, texto(3, 57));
}

} // namespace
} // namespace vt::test
