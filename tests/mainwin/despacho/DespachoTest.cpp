// The chart dispatch, the auto refresh and the window menu on the sample
// plant's open sheet, with the stand-in window registered for every kind.

#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "dialogs/VentanaSustituta.h"
#include "core/config/ParamGrafica.h"
#include "mainwin/Despacho.h"
#include "mainwin/common/HojaMuestra.h"
#include "dialogs/DialConf.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"

#include "common/Modal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>

using namespace vt;

namespace {

class Despacho : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 1; i <= NumTiposGrafica; ++i)
            RegistraVentana(i, VentanaSustituta::Crea);
        abre();
        Globales().UsuGrafi = QString(30, u'1');
    }
    void TearDown() override
    {
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        BorraRegistroVentanas();
        vb::SetClock({});
        HojaMuestra::TearDown();
    }
    // Charts kind i for grid column c from the menu.
    void grafica(int i, int c)
    {
        w->Table2->setCol(c);
        w->MGrafUsu_Click(i);
    }
    static QList<VentanaSustituta*> abiertas()
    {
        QList<VentanaSustituta*> r;
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            r << qobject_cast<VentanaSustituta*>(v);
        return r;
    }
    static QStringList tipos()
    {
        QStringList r;
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            r << v->Tag + u':' + vb::CStr(int(v->ColAbs));
        return r;
    }
    static void eventos()
    {
        for (int k = 0; k < 3; ++k) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void monitor(bool on) { Globales().DerechosUsuario.derecho[9] = on; }
};

TEST_F(Despacho, OneWindowPerKindAndColumnOutsideMonitorMode)
{
    grafica(10, 6);   // a p chart on a variable column
    EXPECT_TRUE(VentanaGrafica::Abiertas().isEmpty());

    grafica(1, 6);
    const db::Recordset primerClon = Seleccion().ClonHojaDatos;
    grafica(1, 6);    // the same column again: the first window comes to the front
    EXPECT_EQ(tipos(), (QStringList{"1:1"}));
    EXPECT_FALSE(Seleccion().ClonHojaDatos.isSameCursor(primerClon)) << "each dispatch takes a new clone";
    EXPECT_EQ(Seleccion().ClonHojaDatos.RecordCount(), w->Data2.Recordset().RecordCount());

    grafica(1, 7);
    EXPECT_EQ(tipos(), (QStringList{"1:1", "1:2"}));

    // The Pareto diagram is one window: a second column replaces the first.
    grafica(26, 6);
    grafica(26, 7);
    EXPECT_EQ(tipos(), (QStringList{"1:1", "1:2", "26:2"}));

    // Kinds that serve several charts get their subtype.
    grafica(3, 6);
    EXPECT_EQ(abiertas().last()->TipGra, QStringLiteral("XREST"));

    // A reserved column (N, date, shift, operator, log book, flags) charts nothing.
    for (int c = 0; c <= 5; ++c)
        grafica(14, c);
    EXPECT_EQ(VentanaGrafica::Abiertas().size(), 4);
}

TEST_F(Despacho, EachChartButtonNamesItsKindInTheProgramsLanguage)
{
    const int idioma = Globales().IdiomaActual;
    for (int i = 1; i <= 30; ++i) {
        // Both languages name every kind.
        for (const int l : {1, 2})
            EXPECT_FALSE(Globales().TablaIdioma.text(l, i, 41).trimmed().isEmpty()) << l << " " << i;
        EXPECT_EQ(w->BotonGraf[i]->toolTip().trimmed(), Globales().TablaIdioma.text(idioma, i, 41)) << i;
        EXPECT_EQ(w->BotonGraf[i]->toolTip().trimmed(), w->items[QStringLiteral("MGrafUsu") + vb::CStr(i)]->text())
            << i;
    }
}

TEST_F(Despacho, TheButtonOnTheNewRowLineChartsFromTheLastRow)
{
    const int nuevas = int(w->Table2->model()->dataRows());
    w->Table2->setCurrentCell(nuevas, 6);
    w->Data2.Recordset().MoveFirst();
    w->BotonGraf_Click(14);
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), 1);
    EXPECT_EQ(w->Data2.Recordset().AbsolutePosition(), w->Data2.Recordset().RecordCount());
}

TEST_F(Despacho, MonitorModeReusesOneWindowPerKindAndClosesUnsuitedOnes)
{
    monitor(true);
    // Every kind the variable column DIAM takes; the collective ones too.
    for (int i : {1, 5, 6, 9, 22, 25, 7, 8, 14, 28, 2})
        grafica(i, 6);
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), 11);
    // One window per kind: the next column moves the open one.
    grafica(1, 7);
    EXPECT_EQ(VentanaGrafica::Abiertas().size(), 11);
    EXPECT_EQ(abiertas().first()->ColAbs, 2);

    // Moving to an attribute column closes X-R, X-S, EWMA, pre-control and
    // the MIL-STD-414 and Z1.9 plans, and keeps the group, minimum and
    // maximum, histogram, regression and collective windows.
    Globales().Caracteristicas[3].TipoAnalisis = QStringLiteral("A");
    grafica(7, 8);
    eventos();
    QStringList quedan;
    for (VentanaGrafica* v : VentanaGrafica::Abiertas())
        quedan << v->Tag;
    EXPECT_EQ(quedan, (QStringList{"7", "8", "14", "28", "2"}));
    EXPECT_EQ(abiertas().first()->ColAbs, 3);
}

TEST_F(Despacho, MonitorRefreshShowsEveryAllowedKindAndThePictureViewOnlyAlone)
{
    // Outside monitor mode it does nothing.
    w->Table2->setCol(6);
    w->ActualizaG(QStringLiteral("todas"));
    EXPECT_TRUE(VentanaGrafica::Abiertas().isEmpty());

    monitor(true);
    w->RefrescoMonitorPendiente = true;   // a refresh already due wins
    w->ActualizaG(QStringLiteral("todas"));
    EXPECT_TRUE(VentanaGrafica::Abiertas().isEmpty());
    w->RefrescoMonitorPendiente = false;

    // Only the picture view opens while no chart is open.
    ui.answer(ui::Answer::Ok);
    w->ActualizaG(QStringLiteral("Resto"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first(), QStringLiteral("VLTRMain.ActualizaG. Caso Resto no previsto"));
    EXPECT_EQ(tipos(), (QStringList{"30:1"}));

    // Lower case "todas": every kind the variable column takes, from 30 down.
    for (VentanaGrafica* v : VentanaGrafica::Abiertas())
        delete v;
    test::OnModal([](QWidget* d) { d->close(); });   // the capability summary, shown modally
    w->ActualizaG(QStringLiteral("todas"));
    QStringList vistas;
    for (VentanaGrafica* v : VentanaGrafica::Abiertas())
        vistas << v->Tag;
    EXPECT_EQ(vistas.join(u','), QStringLiteral("30,29,28,27,26,25,24,22,21,20,19,18,17,16,15,14,9,8,7,6,5,4,3,2,1"));
    // The capability summary was shown modally and the sheet opened again.
    EXPECT_TRUE(w->Table2->isVisible());

    // With three or more windows and no right to the picture view, it goes
    // when it is the first chart window.
    for (VentanaGrafica* v : VentanaGrafica::Abiertas())
        if (v->Tipo() != 30 && v->Tipo() > 2)
            delete v;
    Globales().UsuGrafi[29] = u'0';
    // The reopening after the summary has its own monitor refresh due.
    EXPECT_TRUE(w->RefrescoMonitorPendiente);
    w->RefrescoMonitorPendiente = false;
    w->ActualizaG(QStringLiteral("INDIVIDUALES"));
    eventos();
    EXPECT_NE(VentanaGrafica::Abiertas().first()->Tipo(), 30);
}

TEST_F(Despacho, AMonitorRefreshShowsTheCapabilitySummaryWithoutHoldingTheOtherChartsBehindIt)
{
    monitor(true);
    w->Table2->setCol(6);
    // A summary held modal would run its own loop inside the refresh: the
    // check below would find it there and close it.
    bool modal = false;
    const auto vigila = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = true;
                m->close();
            }
        });
    };
    const auto refresco = [&] {
        vigila();
        Seleccion().RefrescandoMonitor = true;
        w->ActualizaG(QStringLiteral("Todas"));
        Seleccion().RefrescandoMonitor = false;
        eventos();
    };
    const auto resumen = []() -> VentanaGrafica* {
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            if (v->Tipo() == 19)
                return v;
        return nullptr;
    };
    refresco();
    EXPECT_FALSE(modal);
    VentanaGrafica* v = resumen();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Opened from its button it is modal; closed, the next refresh brings
    // it back beside the others.
    for (VentanaGrafica* o : VentanaGrafica::Abiertas())
        delete o;
    test::OnModal([](QWidget* d) { d->close(); });
    Parametros().ParamGrafica.IndiceGrafica = 19;
    w->MuestraGraf(1);
    w->RefrescoMonitorPendiente = false;
    v = resumen();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->isVisible());
    refresco();
    EXPECT_FALSE(modal);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowModality(), Qt::NonModal);
}

TEST_F(Despacho, KindsWithoutAWindowKeepTheirItemDisabledAndButtonHidden)
{
    EXPECT_TRUE(w->items.value(QStringLiteral("MGrafUsu1"))->isEnabled());
    BorraRegistroVentanas();
    RegistraVentana(14, VentanaSustituta::Crea);
    w->AbrirHojaDatos();
    EXPECT_FALSE(w->items.value(QStringLiteral("MGrafUsu1"))->isEnabled());
    EXPECT_TRUE(w->items.value(QStringLiteral("MGrafUsu14"))->isEnabled());
    EXPECT_FALSE(w->BotonGraf[1]->isVisible());
    w->Form_Resize();
    EXPECT_FALSE(w->BotonGraf[1]->isVisible());
    EXPECT_TRUE(w->BotonGraf[14]->isVisible());
}

TEST_F(Despacho, TilingAndCascadePlaceTheChartsOverTheWorkArea)
{
    w->AreaTrabajo = [] { return QRect(0, 0, 1600, 1200); };
    for (int c : {6, 7, 8})
        grafica(14, c);
    grafica(1, 6);
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), 4);
    w->MosaicoVentanas();
    const QList<VentanaSustituta*> v = abiertas();
    // The main window's frame takes the upper third of the work area, the
    // charts' frames a 2 x 2 grid below it, every frame on the screen.
    EXPECT_EQ(w->frameGeometry(), QRect(0, 0, 1600, 400));
    EXPECT_EQ(v[0]->frameGeometry(), QRect(0, 400, 800, 400));
    EXPECT_EQ(v[1]->frameGeometry(), QRect(800, 400, 800, 400));
    EXPECT_EQ(v[2]->frameGeometry(), QRect(0, 800, 800, 400));
    EXPECT_EQ(v[3]->frameGeometry(), QRect(800, 800, 800, 400));

    w->MVCascada_Click();
    for (int k = 0; k < v.size(); ++k)
        EXPECT_EQ(v[k]->frameGeometry().topLeft(), QPoint(20 * (k + 1), 23 * (k + 1)));
}

TEST_F(Despacho, AutoRefreshIntervalAndItsCancel)
{
    QAction* a = w->items.value(QStringLiteral("MTempor"));
    ASSERT_TRUE(a->isEnabled());
    a->setChecked(true);
    ui.cancelInput();
    w->MTempor_Click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(Parametros().ParamGrafica.TimerActivo, 0);

    a->setChecked(true);
    ui.answerInput(QStringLiteral("30.7"));
    test::OnModal([](QWidget* d) {
        auto* c = qobject_cast<DialConf*>(d);
        ASSERT_NE(c, nullptr);
        c->Option1->click();
        c->cmdAplicar->click();
    });
    w->MTempor_Click();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 30000);
    EXPECT_EQ(Parametros().ParamGrafica.TimerActivo, 1);
}

TEST_F(Despacho, AutoRefreshTickSkipsOnceWhileAMonitorRefreshIsDue)
{
    grafica(14, 6);
    VentanaSustituta* v = abiertas().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const int antes = v->Dibujos();
    w->RefrescoMonitorPendiente = true;
    w->Timer1_Timer();
    eventos();
    EXPECT_FALSE(w->RefrescoMonitorPendiente);
    EXPECT_EQ(v->Dibujos(), antes);
    w->Timer1_Timer();
    eventos();
    EXPECT_GT(v->Dibujos(), antes) << "the refresh brings every chart forward, which redraws it";
    EXPECT_TRUE(w->isActiveWindow());
}

TEST_F(Despacho, RangeMonitorOnTheTwentiethTickAndNeverWithoutASheet)
{
    for (int k = 1; k <= 19; ++k)
        w->Timer2_Timer();
    EXPECT_EQ(w->RevisionesRango, 0);
    w->Timer2_Timer();
    EXPECT_EQ(w->RevisionesRango, 1);
    for (int k = 1; k <= 20; ++k)
        w->Timer2_Timer();
    EXPECT_EQ(w->RevisionesRango, 2);
    w->Data2.Close();
    w->Data2.ConnectionString.clear();
    for (int k = 1; k <= 40; ++k)
        w->Timer2_Timer();
    EXPECT_EQ(w->RevisionesRango, 2);
}

TEST_F(Despacho, ShiftEndWarnsAndSendsTheUserToTheUserList)
{
    QStringList avisos;
    Globales().MensaBox = [&](const QString& t, ui::Icon, double) { avisos << t; };
    Globales().PoliticaSeguridad.ICiAuTu = 1;
    AsignaTurnos({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, {630, 1430, 2230});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Table2->setFocus();
    QDateTime ahora(QDate(2026, 12, 26), QTime(14, 26, 30));
    vb::SetClock([&] { return ahora; });
    w->Timer2_Timer();   // the first tick looks back to the timer's start
    EXPECT_TRUE(avisos.isEmpty());
    ahora = ahora.addSecs(61);
    w->Timer2_Timer();
    EXPECT_EQ(avisos.size(), 1);
    ahora = ahora.addSecs(59);
    w->Timer2_Timer();
    EXPECT_EQ(avisos.size(), 1);
    for (int k = 0; k < 3; ++k) {
        ahora = ahora.addSecs(61);
        w->Timer2_Timer();
    }
    EXPECT_EQ(w->focusWidget(), static_cast<QWidget*>(w->ComboOper));
    EXPECT_EQ(avisos.size(), 1);
}

} // namespace
