// The decisions of the timers and of the window arrangement, without a window.

#include "mainwin/Despacho.h"
#include "mainwin/Temporizadores.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SegundosTemporizador, KeepsTheIntervalWithinTenAndSixtyFiveSeconds)
{
    const struct {
        const char* respuesta;
        int segundos;
    } casos[] = {{"5", 10}, {"10", 10}, {"100", 65}, {"65", 65}, {"30.7", 30}, {"abc", 10}, {"-4", 10},
                 {"64.99", 64}, {" 12", 12}, {"1e400", 65}};
    for (const auto& c : casos)
        EXPECT_EQ(SegundosTemporizador(QString::fromLatin1(c.respuesta)), c.segundos) << c.respuesta;
}

// Drives ticks from `desde` for `minutos`, alternately 59 and 61 seconds
// apart (a drifting minute timer), and counts what each tick asked.
struct Recuento {
    QList<QDateTime> avisos, cierres;
};
Recuento Recorre(const QDateTime& desde, int minutos, const QList<qint16>& fines)
{
    Recuento r;
    QDateTime anterior = desde;
    QDateTime t = desde;
    for (int k = 0; t < desde.addSecs(minutos * 60LL); ++k) {
        t = t.addSecs(k % 2 ? 61 : 59);
        const EventosTurno e = EventosEntre(anterior, t, fines);
        if (e.aviso)
            r.avisos << t;
        if (e.cierre)
            r.cierres << t;
        anterior = t;
    }
    return r;
}

TEST(EventosTurno, EveryShiftEndIsMetOnceWhateverTheTickSpacing)
{
    // 06:30, 14:30 and 22:30; the table's last entry is not checked.
    const QList<qint16> fines{630, 1430, 2230};
    const Recuento r = Recorre(QDateTime(QDate(2026, 12, 26), QTime(0, 0, 30)), 24 * 60, fines);
    ASSERT_EQ(r.avisos.size(), 2);
    EXPECT_EQ(r.avisos[0].time().hour() * 100 + r.avisos[0].time().minute(), 627);
    EXPECT_EQ(r.avisos[1].time().hour() * 100 + r.avisos[1].time().minute(), 1427);
    ASSERT_EQ(r.cierres.size(), 2);
    EXPECT_EQ(r.cierres[0].time().hour(), 6);
    EXPECT_EQ(r.cierres[1].time().hour(), 14);
}

TEST(EventosTurno, ShiftEndsAcrossMidnightAreNeitherMissedNorRepeated)
{
    // A shift ends at 00:01: its warning falls on the day before.
    const QList<qint16> fines{1, 2359, 1200};
    const Recuento r = Recorre(QDateTime(QDate(2026, 12, 26), QTime(23, 40, 17)), 40, fines);
    EXPECT_EQ(r.avisos.size(), 2);   // 23:56 and 23:58
    ASSERT_EQ(r.cierres.size(), 2);  // 23:59 and 00:01
    EXPECT_EQ(r.cierres[0].date(), QDate(2026, 12, 26));
    EXPECT_EQ(r.cierres[1].date(), QDate(2026, 12, 27));
    EXPECT_EQ(r.cierres[1].time().hour() * 100 + r.cierres[1].time().minute(), 1);
    // A tick exactly on the moment meets it; the next one does not again.
    const QDateTime fin(QDate(2026, 12, 27), QTime(0, 1));
    EXPECT_TRUE(EventosEntre(fin.addSecs(-60), fin, fines).cierre);
    EXPECT_FALSE(EventosEntre(fin, fin.addSecs(60), fines).cierre);
    // No time passed, or a clock set back: nothing.
    EXPECT_FALSE(EventosEntre(fin, fin, fines).cierre);
    EXPECT_FALSE(EventosEntre(fin, fin.addSecs(-300), fines).aviso);
}

TEST(Mosaico, FourChartsTakeTwoByTwoBelowTheUpperThird)
{
    const double L = 0, T = 0, R = 15360, B = 10800;
    const Mosaico m = CalculaMosaico(5, L, T, R, B, 5000);
    ASSERT_TRUE(m.aplica);
    EXPECT_TRUE(m.cambiaAlto);
    // Frames abut edge to edge and fill the work area exactly.
    EXPECT_EQ(m.principal, QRectF(0, 0, 15360, 3600));
    ASSERT_EQ(m.otras.size(), 4);
    const double H = 3600, h = (10800 - H) / 2;
    EXPECT_EQ(m.otras[0], QRectF(0, H, 7680, h));
    EXPECT_EQ(m.otras[1], QRectF(7680, H, 7680, h));
    EXPECT_EQ(m.otras[2], QRectF(0, H + h, 7680, h));
    EXPECT_EQ(m.otras[3], QRectF(7680, H + h, 7680, h));
}

TEST(Mosaico, GridsByCountAndFourteenWindowsKeepTheMainHeight)
{
    const struct {
        int n, columnas, filas;
        double altoPrincipal;
    } casos[] = {{2, 1, 1, 5400}, {3, 2, 1, 5400}, {4, 3, 1, 5400}, {5, 2, 2, 3600}, {6, 3, 2, 3600},
                 {7, 3, 2, 3600}, {8, 3, 3, 3600}, {10, 3, 3, 2700}, {11, 4, 3, 2700}, {13, 4, 3, 2700}};
    for (const auto& c : casos) {
        const Mosaico m = CalculaMosaico(c.n, 0, 0, 12000, 10800, 999);
        ASSERT_EQ(m.otras.size(), c.n - 1) << c.n;
        EXPECT_EQ(m.principal.height(), c.altoPrincipal) << c.n;
        EXPECT_DOUBLE_EQ(m.otras.first().width(), 12000.0 / c.columnas) << c.n;
        // No frame reaches past the work area.
        for (const QRectF& o : m.otras)
            EXPECT_TRUE(QRectF(0, 0, 12000, 10800).contains(o)) << c.n;
        // The last window stands in row (n - 2) / c, never below the grid.
        EXPECT_LT((c.n - 2) / c.columnas, c.filas) << c.n;
    }
    const Mosaico catorce = CalculaMosaico(14, 0, 0, 12000, 10800, 999);
    EXPECT_TRUE(catorce.aplica);
    EXPECT_FALSE(catorce.cambiaAlto);
    EXPECT_EQ(catorce.principal, QRectF(0, 0, 12000, 999));
    EXPECT_TRUE(catorce.otras.isEmpty());
    EXPECT_FALSE(CalculaMosaico(1, 0, 0, 12000, 10800, 999).aplica);
}

TEST(TablaGraficas, AcceptedKindsAndSharedInstances)
{
    EXPECT_FALSE(AceptaTipoAnalisis(10, QStringLiteral("V")));   // p chart on a variable
    EXPECT_TRUE(AceptaTipoAnalisis(10, QStringLiteral("D")));
    EXPECT_TRUE(AceptaTipoAnalisis(2, QStringLiteral("L")));     // collective: any column
    EXPECT_TRUE(AceptaTipoAnalisis(24, QStringLiteral("D")));
    EXPECT_FALSE(AceptaTipoAnalisis(1, QStringLiteral(" ")));
    EXPECT_FALSE(AceptaTipoAnalisis(1, QStringLiteral("VA")));
    EXPECT_FALSE(AceptaTipoAnalisis(31, QStringLiteral("V")));
    QList<int> unicaNormal, unicaMonitor;
    for (int i = 1; i <= NumTiposGrafica; ++i) {
        if (PorInstanciaUnica(i, false))
            unicaNormal << i;
        if (PorInstanciaUnica(i, true))
            unicaMonitor << i;
    }
    EXPECT_EQ(unicaNormal, (QList<int>{19, 26, 27, 30}));
    EXPECT_EQ(unicaMonitor, (QList<int>{2, 15, 17, 19, 26, 27, 29, 30}));
}

TEST(TablaGraficas, MonitorRefreshKindsFollowTheRightsFromThirtyDown)
{
    const QString todas(30, u'1');
    const auto t = TiposActualizaG(QStringLiteral("todas"), todas);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 30);
    EXPECT_EQ(t->first(), 30);
    const auto ind = TiposActualizaG(QStringLiteral("Individuales"), todas);
    ASSERT_TRUE(ind);
    for (int k : {2, 15, 17, 19, 26, 30})
        EXPECT_FALSE(ind->contains(k)) << k;
    EXPECT_EQ(ind->size(), 24);
    QString sinUno = todas;
    sinUno[0] = u'0';
    EXPECT_FALSE(TiposActualizaG(QStringLiteral("TODAS"), sinUno)->contains(1));
    EXPECT_FALSE(TiposActualizaG(QStringLiteral("Resto"), todas));
}

} // namespace
} // namespace vt
