/*
 * Checks the texts of the capability panel by drawing it on an image in memory that records its
 * primitives. The panel() helper runs values through the accumulator and the capability
 * calculation, draws the result and hands back the recorded texts, which the tests compare with
 * the expected labels and figures. The drawing target, language and colours are global state, so
 * SetUp prepares them before a panel is drawn and TearDown resets them. The last test calls the
 * Pearson percentile function directly and compares it with the normal formulas.
 */
#include "charts/Dibujo.h"
#include "analysis/HistoPanel.h"
#include "core/config/Colores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "DialogsTestSupport.h"
#include "TablasEstadisticasFixture.h"
#include "platform/draw/Target.h"

#include <memory>

namespace vt::test {
namespace {

class PanelHisto : public StatTables {
protected:
    void SetUp() override
    {
        StatTables::SetUp();
        LoadLanguage(conf());
        Parametros().reset();
        Parametros().ParamGrafica.NIdi = 2;
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        image = std::make_unique<draw::ImageTarget>(640, 480);
        // Graficas holds a plain pointer while the fixture owns the image. TearDown therefore
        // resets Graficas before the image is destroyed with the fixture.
        Graficas().DestinoGrafico = image.get();
        PreparePicture(*image);
        image->setRecording(true);
    }
    void TearDown() override
    {
        Graficas().reset();
        Parametros().reset();
        StatTables::TearDown();
    }
    // Every text written, in order.
    QStringList texts() const
    {
        QStringList out;
        for (const draw::Primitive& p : image->recorded())
            if (p.kind == draw::Kind::Text) out << p.text;
        return out;
    }
    QStringList panel(const QString& kind, double k, const std::vector<double>& values, bool pearson = false,
                      bool compact = false)
    {
        // The accumulator takes the limits as lower, upper (9, 11), while CalculaCapacidad below
        // takes them as upper, nominal, lower (11, 10, 9).
        AcumuladorHistograma acc(4, 9, 11);
        for (double v : values) acc.add(v);
        const CapacidadHisto c = CalculaCapacidad(acc, kind, k, 11, 10, 9, pearson);
        // Clearing the record first keeps the texts of an earlier panel in the same test out of
        // this result.
        image->clearRecord();
        DibujaPanelHisto(c, {acc.count(), 4, QStringLiteral("#0.000"), compact});
        return texts();
    }
    std::unique_ptr<draw::ImageTarget> image;
};

// Sixteen values from 9.7 to 10.4, inside the limits 9 and 11. With a subgroup size of 4 they make
// the "4 x 4" of the heading.
const std::vector<double> kSpread = {10.0, 10.2, 9.9, 10.1, 10.3, 10.0, 10.1, 9.8,
                                     9.7, 10.0, 10.2, 10.1, 10.4, 10.1, 9.9, 10.0};

TEST_F(PanelHisto, OverallSigmaKindsWriteTheirLettersInPlainText)
{
    const QStringList t = panel(QStringLiteral("PP"), 3, kSpread);
    for (const char* s : {"Values  (4 x 4)", "Sigma (s)", "Capability (Pp = Tol/6s)", "Actual capability (Ppk = Z/3)",
                          "-3s:", "+3s:", "6s:", "Z LSL:", "Z USL:", "X:"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s << "\n" << t.join(QLatin1Char('|')).toStdString();
    // The labels follow the multiplier: 2.5 gives a width of 2 x 2.5 = 5s and divides Z by 2.5.
    const QStringList t25 = panel(QStringLiteral("CM"), 2.5, kSpread);
    for (const char* s : {"-2.5s:", "+2.5s:", "5s:", "Capability (Cm = Tol/5s)", "Actual capability (Cmk = Z/2.5)"})
        EXPECT_TRUE(t25.contains(QLatin1String(s))) << s;
}

TEST_F(PanelHisto, WithinSigmaKindsWriteTheSigmaLetter)
{
    const QStringList t = panel(QStringLiteral("1/CP"), 3, kSpread);
    const QString all = t.join(QLatin1Char('|'));
    // The sigma letter is written as a text of its own, so the formula arrives in pieces. Joined
    // with bars it reads "Capability (Cr = 6|", the letter, then "|/Tol)".
    EXPECT_TRUE(all.contains(QStringLiteral("Capability (Cr = 6|"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("|/Tol)"))) << all.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Actual capability (Crk = 3/Z)")));
    const QStringList cpm = panel(QStringLiteral("CPM"), 3, kSpread);
    EXPECT_TRUE(cpm.contains(QStringLiteral(" rg)")));
}

TEST_F(PanelHisto, NoSpreadWritesNoZRowAndDashes)
{
    // Eight equal values have a deviation of 0, so Z, a distance divided by sigma, has no value.
    // Its rows are left out and dashes stand in for figures.
    const QStringList t = panel(QStringLiteral("CP"), 3, std::vector<double>(8, 10.0));
    EXPECT_FALSE(t.contains(QStringLiteral("Z LSL:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Z USL:")));
    EXPECT_GE(t.count(QStringLiteral("-")), 2);
}

TEST_F(PanelHisto, ObservedSharesOfTwoHundredValues)
{
    // Of 200 values, 2 lie below 9 and 6 above 11. That gives 1 %, 3 % and together 4 % outside,
    // or 10000, 30000 and 40000 per million, with 192 / 200 = 96 % inside. In fours they make 50
    // subgroups.
    std::vector<double> values(192, 10.0);
    values.insert(values.end(), 6, 11.5);
    values.insert(values.end(), 2, 8.5);
    const QStringList t = panel(QStringLiteral("CP"), 3, values);
    for (const char* s : {"96.00 %", "1.00 %", "3.00 %", "4.00 %", "10000", "30000", "40000", "Values  (50 x 4)"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
}

TEST_F(PanelHisto, PearsonAndCompactPanels)
{
    const QStringList p = panel(QStringLiteral("PP"), 3, kSpread, true);
    for (const char* s : {"Capability (Pp 99.73%)", "Actual capability (Ppk)", "Lp:", "M:", "Up:", "Up-Lp:", "CpL:", "CpU:"})
        EXPECT_TRUE(p.contains(QLatin1String(s))) << s;
    // The compact panel uses shorter labels and has no Z rows.
    const QStringList c = panel(QStringLiteral("PP"), 3, kSpread, false, true);
    for (const char* s : {"Pp =", "Ppk =", "-3s : +3s", "Expected outside:"})
        EXPECT_TRUE(c.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(c.contains(QStringLiteral("Z LSL:")));
}

TEST_F(PanelHisto, PearsonIndicesAtNoSkewNorKurtosisAreTheNormalOnesAtThree)
{
    // The Pearson points at skewness 0 and kurtosis 0 are x̄ ± 3σ, so Cp by
    // percentiles equals T / 6σ.
    double lp = 0, up = 0, m = 0;
    // With mean 10 and sigma 0.25 the points should be near 9.25 and 10.75, so both comparisons
    // come to about 2 / 1.5 = 1.333.
    PercentilesPearson(0, 0, 10, 0.25, lp, up, m);
    EXPECT_NEAR(2.0 / (up - lp), 2.0 / (6 * 0.25), 2E-3);
    EXPECT_NEAR(std::min((m - 9) / (m - lp), (11 - m) / (up - m)), (1.0 / 0.25) / 3, 2E-3);
}

} // namespace
} // namespace vt::test
