// The net-content study's window over a real sheet, offscreen, in the
// chart frame: the lines, the panel, the test of the mean, the layouts.

#include "VentanasFixture.h"

#include "analysis/forms/EstNorm.h"
#include "analysis/forms/HistoCon.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/QtDialogs.h"
#include "platform/vb/Format.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>

#include <random>

namespace vt::test {
namespace {

// Runs the net-content window on filling data and checks its limit lines, panel texts, verdicts
// and printing. A test calls llenado to fill the sheet and give the characteristic its single
// limit, then abre to show and draw the window. The results are read back from the recorded
// drawing, as joined texts or as line positions, and from the window's Estudio. Further tests
// cover both studies over a past period and the registry that creates their windows.
class HistoConVentana : public VentanasNormalidad {
protected:
    void SetUp() override
    {
        VentanasNormalidad::SetUp();
        RegistraHistoCon();
    }
    // A filling line: the characteristic's one limit is the nominal quantity.
    void llenado(const std::vector<double>& values, const char* lados, double qn)
    {
        // hoja returns a reference, so the edits below change the characteristic itself. "S" puts
        // qn in the upper limit; any other code, "B" included, puts it in the lower one. historia
        // comes last so that it is given the finished characteristic.
        RegCaracteristica& r = hoja(values);
        r.LadosLimite = QLatin1String(lados);
        (QLatin1String(lados) == QLatin1String("S") ? r.EspSup : r.EspInf) = qn;
        r.Decimales = 1;
        r.FormatoMedia = QStringLiteral("0.0");
        historia(r);
    }
    HistoCon* abre()
    {
        HistoCon* v = muestra<HistoCon>(CodigoHistoCon, 1);
        v->Dibuja(Motivo::DobleClic);
        return v;
    }
    static QString texto(const HistoCon* v) { return textos(v).join(u'|'); }
    // The x of the vertical lines drawn from the plot's top to its bottom.
    static QList<double> verticales(const HistoCon* v, int top, int bottom)
    {
        // Matches are exact: two points, equal x, first point at the top and second at the bottom.
        // Shorter lines such as ticks drop out, and the positions keep the order of drawing.
        QList<double> xs;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Line && p.points.size() == 2 && p.points[0].x() == p.points[1].x() &&
                p.points[0].y() == top && p.points[1].y() == bottom)
                xs << p.points[0].x();
        return xs;
    }
};

// Rounds each value to one decimal, in line with the Decimales of 1 set by llenado: 501.26 becomes
// 5012.6, then 5013, then 501.3.
std::vector<double> Llenado(int n, double media, double sd, unsigned seed = 500)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(media, sd);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(std::round(normal(gen) * 10) / 10);
    return v;
}

TEST_F(HistoConVentana, FillingLineAroundFiveHundredGrams)
{
    llenado(Llenado(60, 501, 4), "I", 500);
    HistoCon* v = abre();
    ASSERT_TRUE(v->Dibujable) << answers.messages().join(u'|').toStdString();
    EXPECT_EQ(Parametros().RegistroColor, 10);
    // For Qn 500 the tolerable error is 3 %, that is 15, which puts the lines at 500, 500 - 15 =
    // 485 and 500 - 30 = 470.
    const EstudioNeto& e = v->Estudio;
    EXPECT_DOUBLE_EQ(e.tne, 15);
    // The scale always spans Qn - 2 TNE to Qn + TNE.
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.EscalaInf, 470);
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.EscalaSup, 515);
    // Lines at 500, 485 and 470, left of each other in that order.
    const QList<double> xs = verticales(v, 98, 302);
    ASSERT_EQ(xs.size(), 3);
    EXPECT_GT(xs[0], xs[1]);
    EXPECT_GT(xs[1], xs[2]);
    const QString t = texto(v);
    // The pair (7, 0) holds the numbers still accepted beyond one and beyond two errors: 60
    // packages fall in the band that starts at 51 with c = 7, while a single package beyond two
    // errors rejects.
    for (const char* s : {"|LSL|-1 Tol|-2 Tol|", "Tolerable negative error (3,0%)", "Packages|60|",
                          "Nominal quantity|500.0|", "< 1 Tol", "< 2 Tol", "Observed (7, 0)"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("|[Accepted]|[Accepted]"))) << t.toStdString();
    // View-only triggers draw from what was read: no statement runs.
    const quint64 antes = db::StatementCount();
    for (Motivo m : {Motivo::Redimension, Motivo::Foco, Motivo::Fuente}) v->Dibuja(m);
    EXPECT_EQ(db::StatementCount(), antes);
}

TEST_F(HistoConVentana, ShortFillingFailsTheTestOfTheMean)
{
    std::vector<double> v = Llenado(30, 496, 3);
    // 460 is 40 below Qn, past the 30 of two errors, so the last verdict must be a rejection. It
    // also widens the spread, yet the mean still fails: roughly 494.8 with s near 7.1 over 31
    // packages gives a near 4, above the factor 2.73.
    v.push_back(460);   // short by more than two errors
    llenado(v, "I", 500);
    HistoCon* w = abre();
    ASSERT_TRUE(w->Dibujable);
    const EstudioNeto& e = w->Estudio;
    EXPECT_TRUE(e.ladoErroneo);
    EXPECT_TRUE(e.mediaRechazada) << e.a;
    const QString t = texto(w);
    EXPECT_TRUE(t.contains(QStringLiteral("t factor|2.73|"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Test of the mean [Rejected]|") + vb::Format(e.a, QStringLiteral("0.00"))))
        << t.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral("|[Rejected]"))) << t.toStdString();
}

TEST_F(HistoConVentana, MeanAboveTheNominalWritesNoTest)
{
    // The mean is 2517 / 5 = 503.4, above a lower limit of 500, so there is no shortage to test
    // and the panel shows the verdict without factor or statistic.
    llenado({502, 503, 504, 505, 503}, "B", 500);
    HistoCon* v = abre();
    const QString t = texto(v);
    EXPECT_TRUE(t.contains(QStringLiteral("Mean [Accepted]|"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Test of the mean")));
    EXPECT_FALSE(t.contains(QStringLiteral("t factor")));
}

TEST_F(HistoConVentana, UpperLimitDrawsAboveTheNominal)
{
    llenado(Llenado(40, 248, 3), "S", 250);
    HistoCon* v = abre();
    ASSERT_TRUE(v->Dibujable);
    // At Qn 250 the error is the fixed 9 and not a percentage, and an upper limit adds it: 250 + 9
    // = 259 and 250 + 18 = 268.
    EXPECT_DOUBLE_EQ(v->Estudio.lineas[1], 259);
    EXPECT_DOUBLE_EQ(v->Estudio.lineas[2], 268);
    const QString t = texto(v);
    EXPECT_TRUE(t.contains(QStringLiteral("|USL|+1 Tol|+2 Tol|"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("> 1 Tol"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Tolerable negative error (9 g ó ml)"))) << t.toStdString();
}

TEST_F(HistoConVentana, NominalQuantityOfZeroPrintsOneLine)
{
    llenado({1, 2, 3}, "I", 0);
    HistoCon* v = abre();
    EXPECT_FALSE(v->Dibujable);
    // Comparing the whole list proves that the message is the only text drawn; the next check
    // proves that no dialog was raised as well.
    EXPECT_EQ(textos(v), QStringList{QStringLiteral("DIAM: the nominal quantity must be above 0")});
    EXPECT_TRUE(answers.shown().isEmpty()) << answers.messages().join(u'|').toStdString();
}

TEST_F(HistoConVentana, CompactPanelInMonitorMode)
{
    derechos(QStringLiteral("11111111111111"));
    std::vector<double> v = Llenado(30, 496, 3);
    llenado(v, "I", 500);
    HistoCon* w = abre();
    EXPECT_EQ(w->windowTitle(), Globales().TablaIdioma.text(2, 45, 28) + QStringLiteral(" (DIAM)"));
    const QString t = texto(w);
    // The compact panel joins each line's value with its acceptance number: 500 - 15 = 485.0
    // allows 3 of 30 packages, and 470.0 allows none.
    EXPECT_TRUE(t.contains(QStringLiteral("< 1 Tol (485.0, 3)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("< 2 Tol (470.0, 0)"))) << t.toStdString();
    // The expected text follows the study's own flag, so sign and verdict must agree with each
    // other and with the computed result.
    EXPECT_TRUE(t.contains(QStringLiteral("Test of the mean ") +
                           (w->Estudio.mediaRechazada ? QStringLiteral("> 2.73 [Rejected]") : QStringLiteral("< 2.73 [Accepted]"))))
        << t.toStdString();
}

TEST_F(HistoConVentana, PicturesOfBothLayouts)
{
    // With VT_SNAPSHOT_DIR set the pictures are kept for a person to look at.
    for (bool monitor : {false, true}) {
        derechos(monitor ? QStringLiteral("11111111111111") : QStringLiteral("11111111011111"));
        std::vector<double> v = Llenado(200, 497, 5, 3);
        llenado(v, "I", 500);
        HistoCon* w = abre();
        w->resize(960, 720);
        // Drawn again after the resize, so that the picture is taken at 960 by 720.
        w->Dibuja(Motivo::Opciones);
        ASSERT_TRUE(w->Dibujable);
        Snapshot(w, monitor ? QStringLiteral("histocon-monitor") : QStringLiteral("histocon-full"));
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

TEST_F(HistoConVentana, PrintsToAPdfFileChosenInThePrintDialog)
{
    // A machine without printers: the real print dialog offers the PDF file.
    llenado(Llenado(60, 501, 4), "I", 500);
    HistoCon* v = abre();
    ASSERT_TRUE(v->Dibujable);
    const QString pdf = dir.filePath(QStringLiteral("llenado.pdf"));
    ui::QtDialogs gui;
    // Swaps in the real dialogs for this one call. The previous ones are put back right after the
    // click, ahead of the assertion that could leave the test early.
    ui::Dialogs* antes = ui::install(&gui);
    bool ofrecido = false;
    // Queued before the click because the print dialog blocks inside BImpr_Click; the timer fires
    // in the dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Both widgets are found by the object names Qt gives them inside its own dialog, so this
        // step depends on that dialog's layout.
        auto* impresoras = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* archivo = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(impresoras, nullptr);
        ASSERT_NE(archivo, nullptr);
        const int i = impresoras->findText(QStringLiteral("PDF"), Qt::MatchContains);
        ofrecido = i >= 0;
        if (ofrecido) {
            impresoras->setCurrentIndex(i);
            archivo->setText(pdf);
            dlg->accept();
        } else {
            // Without a PDF entry the dialog must still be closed, or the click would never
            // return; ofrecido then fails the test outside.
            dlg->reject();
        }
    });
    v->BImpr_Click();
    ui::install(antes);
    ASSERT_TRUE(ofrecido) << "the dialog offers no PDF file";
    // Ends the job before the pages are counted, since a PDF file is complete only when its
    // writing has finished.
    draw::PrintJob::Current().End();
    EXPECT_EQ(PdfPages(pdf), 1) << answers.messages().join(u'|').toStdString();
}

// Not derived from HistoConVentana, so no study is registered by its set-up and the test registers
// both itself.
class EstudiosPeriodo : public VentanasNormalidad {};

TEST_F(EstudiosPeriodo, BothStudiesTakeTheToleranceInForceAtThePeriodsEnd)
{
    // The present tolerance (Qn 500) came in after the period, whose end
    // (day 99999) is judged by the one before (Qn 250, nominal 260).
    RegistraHistoCon();
    RegistraEstNorm();
    RegCaracteristica& r = hoja({251, 252, 249, 255, 253, 250, 254, 252});
    r.LadosLimite = QStringLiteral("I");
    r.EspInf = 500, r.EspNom = 510;
    historia(r, 100500);
    RegCaracteristica antes;
    antes.Indice = 1, antes.EspInf = 250, antes.EspNom = 260;
    historia(antes);

    HistoCon* con = muestra<HistoCon>(CodigoHistoCon, 1);
    con->Dibuja(Motivo::DobleClic);
    ASSERT_TRUE(con->Dibujable) << answers.messages().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(con->Estudio.qn, 250);
    // The values average 2016 / 8 = 252: on the right side of a lower limit of 250, but far short
    // of 500, so this flag shows which tolerance was applied.
    EXPECT_FALSE(con->Estudio.ladoErroneo) << "every value is judged against 250, none against 500";

    EstNorm* norm = muestra<EstNorm>(CodigoEstNorm, 1);
    norm->Dibuja(Motivo::DobleClic);
    ASSERT_TRUE(norm->Dibujable) << answers.messages().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(norm->CaracNorm.EspInf, 250);
    EXPECT_DOUBLE_EQ(norm->CaracNorm.EspNom, 260);
}

TEST(RegistroEstudios, KindsTwentyAndTwentyOneOpenTheirWindows)
{
    RegistraHistoCon();
    RegistraEstNorm();
    const struct {
        int tipo;
        const char* clase;
    } kinds[] = {{CodigoHistoCon, "vt::HistoCon"}, {CodigoEstNorm, "vt::EstNorm"}};
    for (const auto& k : kinds) {
        EXPECT_TRUE(HayVentana(k.tipo)) << k.tipo;
        VentanaGrafica* v = CreaVentana(k.tipo);
        ASSERT_NE(v, nullptr) << k.tipo;
        // metaObject gives the name of the created object's real class although v points to the
        // base, so a kind registered with the wrong window is caught.
        EXPECT_STREQ(v->metaObject()->className(), k.clase);
        delete v;
    }
    // The registry outlives the test, so it is emptied here to keep these entries from reaching
    // tests that run later.
    BorraRegistroVentanas();
}

} // namespace
} // namespace vt::test
