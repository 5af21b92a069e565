// The pre-control chart window over a real sheet, offscreen: its pairs,
// verdicts and readings as drawn, its checks, and the last pair's message,
// which opens on screen and never while printing.

#include "HojaEspecial.h"
#include "common/Modal.h"

#include "charts/forms/ArcoIris.h"
#include "core/config/ParamImpresion.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"

#include <QDialog>

namespace vt::test {
namespace {

// Tolerance 4 to 10: green 5.5 to 8.5, centre 7. One pair of each verdict
// and an odd last reading.
const std::vector<double> kLecturas = {7, 8, 9, 9.5, 10.5, 8, 9, 5, 6, 6.5, 7};

class ArcoIrisVentana : public HojaEspecial {
protected:
    void SetUp() override
    {
        HojaEspecial::SetUp();
        RegistraArcoIris();
    }
    ArcoIris* abre(int col = 1) { return HojaEspecial::abre<ArcoIris>(TipoArcoIris, col); }
};

TEST_F(ArcoIrisVentana, PairsWithTheirReadingsAndVerdictsUnderThem)
{
    columna(kLecturas);
    ArcoIris* v = abre();
    Snapshot(v, QStringLiteral("arcoiris"));
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    const CartaArcoIris& c = v->Carta;
    ASSERT_EQ(c.pares, 5);
    EXPECT_TRUE(c.incompleto);
    const int codigos[5] = {0, 2, 3, 4, 0};
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(c.p.AlarmasEtapa(p, 1), codigos[p - 1]) << "pair " << p;
    EXPECT_EQ(v->SufijoTitulo, texto(0, 52));

    const QStringList t = textos(v);
    EXPECT_EQ(t.count(texto(7, 52)), 2);
    EXPECT_EQ(t.count(texto(8, 52)), 1);
    EXPECT_EQ(t.count(texto(9, 52)), 2);
    // Higher and lower readings of the third pair; the row captions.
    EXPECT_TRUE(t.contains(QStringLiteral("10.50")));
    EXPECT_TRUE(t.contains(texto(4, 52)));
    EXPECT_TRUE(t.join(u'|').contains(v->SufijoTitulo));

    // A click on the fourth slot opens that pair's message: both yellow zones, a stop.
    QString titulo;
    OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    const RanurasGrafica r = v->Ranuras();
    const double paso = (r.derecha - r.izquierda) / (r.puntosPorGrafica + r.extra);
    v->G1_MouseDown(Qt::LeftButton, r.izquierda + paso * 3.5, 200);
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 4"))) << titulo.toStdString();

    // Showing the same rows again runs no statement.
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    v->Dibuja(Motivo::Color);
    EXPECT_EQ(db::StatementCount(), antes);
}

TEST_F(ArcoIrisVentana, CharacteristicsItDoesNotApplyToPrintTheirLine)
{
    struct Caso {
        QString tipo, lados, linea;
    };
    const Caso casos[] = {
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C1: ") + texto(24, 12)},
        {QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("C1: ") + texto(1, 52)},
        {QStringLiteral("V"), QStringLiteral("I"), QStringLiteral("C1: ") + texto(1, 52)},
    };
    columna(kLecturas);
    for (const Caso& k : casos) {
        RegCaracteristica& r = Globales().Caracteristicas[1];
        r.TipoAnalisis = k.tipo;
        r.LadosLimite = k.lados;
        ArcoIris* v = abre();
        EXPECT_EQ(textos(v), QStringList{k.linea}) << textos(v).join(u'|').toStdString();
        EXPECT_EQ(v->Carta.pares, 0);
        delete v;
    }
}

TEST_F(ArcoIrisVentana, ARedLastPairOpensItsStopOnScreenButNotOnPaper)
{
    std::vector<double> v = kLecturas;
    v.back() = 3;  // the odd reading completes a pair with a reading below L
    v.push_back(7);
    columna(v);
    ArcoIris* w = abre();
    ASSERT_EQ(w->Carta.pares, 6);
    EXPECT_EQ(w->Carta.p.AlarmasEtapa(6, 1), 3);
    // The stop of a red reading: the limits' notice, its own text.
    const MensajeAlarma m = w->ComponeMensaje(6);
    EXPECT_EQ(m.grupo, 1);
    EXPECT_TRUE(m.Alarma.contains(texto(12, 52))) << m.Alarma.toStdString();

    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    QString titulo;
    OnModal([&titulo](QWidget* d) {
        titulo = d->windowTitle();
        static_cast<QDialog*>(d)->done(0);
    });
    w->Dibuja(Motivo::DobleClic);
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 6"))) << titulo.toStdString();
    ASSERT_EQ(w->alarmasPedidas.size(), 1);

    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, dir.filePath(QStringLiteral("pre.pdf"))});
    w->BImpr_Click();
    draw::PrintJob::Current().End();
    QTest::qWait(50);
    EXPECT_EQ(w->alarmasPedidas.size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace vt::test
