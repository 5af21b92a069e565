// The normality study's window over a real sheet, offscreen, in the chart
// frame: its panels, its statistics column, the notices and the table.

#include "VentanasFixture.h"

#include "analysis/forms/EstNorm.h"
#include "analysis/forms/FrecTabla.h"
#include "common/Modal.h"
#include "platform/db/Sentencias.h"
#include "platform/vb/Format.h"

#include <QTableWidget>

#include <random>

namespace vt::test {
namespace {

// Runs the normality study's window on sheets filled by the tests and checks what it drew and
// computed. A test sets rights, sheet values and parameters first, then calls abre, which shows
// the window and draws it once. Expectations then compare the drawn texts with the window's
// Estudio, so they tie the display to the computed result. Later calls to Dibuja pass a Motivo,
// which decides whether the sheet is read again or only redrawn.
class EstNormVentana : public VentanasNormalidad {
protected:
    void SetUp() override
    {
        VentanasNormalidad::SetUp();
        RegistraEstNorm();
    }
    EstNorm* abre()
    {
        EstNorm* v = muestra<EstNorm>(CodigoEstNorm, 1);
        v->Dibuja(Motivo::DobleClic);
        return v;
    }
    // Joining with a bar lets one expectation check neighbouring texts and their order: "Values
    // tested:|200|" matches only if 200 is a whole text drawn straight after its label.
    static QString texto(const EstNorm* v) { return textos(v).join(u'|'); }
};

// The fixed seed repeats the same sample on each run. The standard fixes the output of mt19937 but
// not the algorithm of normal_distribution, so another standard library may give other values.
std::vector<double> Normales(int n, unsigned seed = 43)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(10, 0.5);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(normal(gen));
    return v;
}

TEST_F(EstNormVentana, NormalSampleDrawsItsPanelsAndPasses)
{
    hoja(Normales(200));
    EstNorm* v = abre();
    ASSERT_TRUE(v->Dibujable) << answers.messages().join(u'|').toStdString() << v->Contexto.CadenaVentana.toStdString() << " " << v->Contexto.CaracVentana.size() << " " << texto(v).toStdString();
    EXPECT_EQ(Parametros().RegistroColor, 11);
    const QString t = texto(v);
    // Values tested, the correlation, its critical value and the verdict.
    EXPECT_TRUE(t.contains(QStringLiteral("Values tested:|200|"))) << t.toStdString();
    // The expected text is built from the study's own r, so this checks the printing and its four
    // decimals, not the computation of r.
    EXPECT_TRUE(t.contains(QStringLiteral("r = ") + vb::Format(v->Estudio.r, QStringLiteral("#0.0000"))));
    EXPECT_TRUE(t.contains(vb::Format(CriticoCorrelacion(200), QStringLiteral("#0.0000"))));
    EXPECT_TRUE(t.contains(QStringLiteral("|Normal distribution|"))) << t.toStdString();
    // The probability labels of the score axis.
    for (const char* p : {"0.135 %", "2.280 %", "15.870 %", "50.000 %", "84.130 %", "97.730 %", "99.865 %"})
        EXPECT_TRUE(textos(v).contains(QLatin1String(p))) << p;
    // Sigma labels of an overall-s kind; the heading of the full layout.
    EXPECT_TRUE(t.contains(QStringLiteral("X-3s:"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("-3s|X|+3s"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Normality study"))) << t.toStdString();
    // The scale was written back rounded.
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.EscalaInf, v->Estudio.escalaInf);
    // View-only triggers draw from what was read: no statement runs.
    const int lecturas = v->Lecturas();
    const quint64 antes = db::StatementCount();
    for (Motivo m : {Motivo::Redimension, Motivo::Foco, Motivo::Color, Motivo::Fuente}) v->Dibuja(m);
    EXPECT_EQ(db::StatementCount(), antes);
    EXPECT_EQ(v->Lecturas(), lecturas);
    // With the record emptied first, the comparison below sees the texts of this redraw alone, and
    // they must equal those of the first drawing.
    v->Imagen()->clearRecord();
    v->Dibuja(Motivo::Redimension);
    EXPECT_EQ(texto(v).toStdString(), t.toStdString());
}

TEST_F(EstNormVentana, SkewedSampleFailsAndWithinSigmaLabelsCarrySigma)
{
    std::mt19937 gen(7);
    std::exponential_distribution<double> e(1.0);
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) v.push_back(10 + e(gen));
    hoja(v);
    // Has to be set before abre, because the labels checked below come from the drawing made
    // there.
    Parametros().ParamGrafica.CCpk = QStringLiteral("CP");
    EstNorm* w = abre();
    // Kept as a list here: contains then asks for a whole drawn text equal to "X-3", where the
    // joined string would also accept it inside a longer label.
    const QStringList t = textos(w);
    EXPECT_TRUE(t.contains(QStringLiteral("Not normal"))) << t.join(u'|').toStdString();
    // The Greek letter comes apart from the text around it.
    EXPECT_TRUE(t.contains(QStringLiteral("X-3"))) << t.join(u'|').toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("X-3s:")));
}

TEST_F(EstNormVentana, FourValuesPrintTheNoticeFiveDraw)
{
    hoja({1, 2, 3, 4});
    EstNorm* v = abre();
    EXPECT_FALSE(v->Dibujable);
    EXPECT_EQ(textos(v), QStringList{Globales().TablaIdioma.text(2, 52, 28)});
    hoja({1, 2, 3, 4, 5});
    // The same window goes from notice to chart, so a double-click trigger must read the changed
    // sheet again.
    v->Dibuja(Motivo::DobleClic);
    EXPECT_TRUE(v->Dibujable);
}

TEST_F(EstNormVentana, IncompleteLastSubgroupIsNoticedAndEveryValueCounts)
{
    std::vector<double> doce;
    for (int i = 0; i < 12; ++i) doce.push_back(10 + 0.1 * (i % 4));
    hoja(doce, 5);
    EstNorm* v = abre();
    ASSERT_TRUE(v->Dibujable);
    EXPECT_GE(v->Avisos, 1);
    // Twelve values in subgroups of five make two full subgroups, so completos is 10: it counts
    // values, not subgroups. The two left over still enter N.
    EXPECT_EQ(v->Estudio.completos, 10);
    EXPECT_EQ(v->Estudio.N, 12);
    EXPECT_TRUE(textos(v).contains(QStringLiteral("12")));
}

TEST_F(EstNormVentana, MonitorLayoutPutsTheColumnIntoTheCaption)
{
    // All fourteen flags set select the monitor layout; the full layout used for the pictures has
    // a 0 in ninth place.
    derechos(QStringLiteral("11111111111111"));
    hoja(Normales(60));
    EstNorm* v = abre();
    EXPECT_EQ(v->windowTitle(), Globales().TablaIdioma.text(2, 53, 28) + QStringLiteral(" (DIAM)"));
    EXPECT_FALSE(texto(v).contains(QStringLiteral("Diameter"))) << "no heading in monitor layout";
    EXPECT_EQ(v->Avisos, 0);
}

TEST_F(EstNormVentana, AClickInThePlotsOpensTheFrequencyTable)
{
    hoja(Normales(100));
    EstNorm* v = abre();
    int filas = 0;
    QString titulo;
    // The handler must be in place before the click, since the modal table holds up G1_MouseDown
    // until something closes it. It reads the table first and then closes it.
    OnModal([&](QWidget* w) {
        if (auto* t = w->findChild<QTableWidget*>(QStringLiteral("FlexGrid1"))) filas = t->rowCount();
        titulo = w->windowTitle();
        w->close();
    });
    v->G1_MouseDown(Qt::LeftButton, 200, 300);
    EXPECT_EQ(filas, int(v->Estudio.frecuencias.size()) + 1);
    EXPECT_EQ(titulo, QStringLiteral("Diameter"));
}

TEST_F(EstNormVentana, PicturesOfBothLayouts)
{
    // With VT_SNAPSHOT_DIR set the pictures are kept for a person to look at.
    for (bool monitor : {false, true}) {
        derechos(monitor ? QStringLiteral("11111111111111") : QStringLiteral("11111111011111"));
        hoja(Normales(300, 11));
        EstNorm* v = abre();
        v->resize(960, 720);
        v->Dibuja(Motivo::Opciones);
        ASSERT_TRUE(v->Dibujable);
        Snapshot(v, monitor ? QStringLiteral("estnorm-monitor") : QStringLiteral("estnorm-full"));
        v->Unload();
        // Qt carries out deferred deletions from an event loop, which this test never enters, so
        // pending ones are sent by hand before the next layout opens its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace vt::test
