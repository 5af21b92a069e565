#include "catalogs/CopiaCxP.h"

#include "catalogs/ConfiguracionCxP.h"

#include "CatalogoFresco.h"
#include "common/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Copia : public vt::test::CatalogoFresco {
protected:
    static ClavesCopia K(const char* m, const char* p, const char* c)
    {
        return {QLatin1String(m), QLatin1String(p), QLatin1String(c)};
    }
    QDateTime ahora = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
};

TEST_F(Copia, OneSetUpGoesOntoAnotherCharacteristicWithAllTwelveLimitsInItsHistory)
{
    con.Execute(QStringLiteral("UPDATE CXP SET CXPLINEB=-7, CXPLSUEC=9, CXPCOORX=33 where CXPMAQUI='TORNO1' and CXPCARAC='DIAM'"));
    EXPECT_EQ(PegaCxP(con, K("TORNO1", "EJE-100", "DIAM"), K("TORNO2", "BUJE-20", "LONG"), false, ahora), 1);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE, CXPLINEB, CXPEQUIP, CXPCOORX, CXPTSUBG from CXP where CXPMAQUI='TORNO2' and "
                                   "CXPPRODU='BUJE-20' and CXPCARAC='LONG'")),
              QStringList{QStringLiteral("25.04|-7|CALIB1|33|5")});
    // Sets B and C of the new history row are the source's, not empty.
    EXPECT_EQ(Filas(QStringLiteral("Select ESPLSUPE, ESPLINEB, ESPLSUEC, ESPLMEDN from ESP where ESPMAQUI='TORNO2' and "
                                   "ESPPRODU='BUJE-20' and ESPCARAC='LONG'")),
              QStringList{QStringLiteral("25.04|-7|9|25")});
    // The same machine and product, onto an existing set-up: overwritten.
    EXPECT_EQ(PegaCxP(con, K("***", "EJE-100", "LONG"), K("***", "EJE-100", "RUGOS"), false, ahora), 1);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE, CXPLIMIT from CXP where CXPMAQUI='***' and CXPPRODU='EJE-100' and "
                                   "CXPCARAC='RUGOS'")),
              QStringList{QStringLiteral("100.2|B")});
    // A source deleted meanwhile copies nothing.
    EliminaCxP(con, {QStringLiteral("TORNO1"), QStringLiteral("EJE-100"), QString(), QStringLiteral("DIAM")});
    EXPECT_EQ(PegaCxP(con, K("TORNO1", "EJE-100", "DIAM"), K("TORNO2", "BUJE-20", "DIAM"), false, ahora), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='TORNO2' and CXPCARAC='DIAM'")), 0);
}

TEST_F(Copia, EveryCharacteristicOfTheMachineAndProductGoesOntoTheSameOnes)
{
    // Every machine's set-ups of EJE-100: eight characteristics.
    const qint64 fuente = Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='***' and CXPPRODU='EJE-100'"));
    ASSERT_EQ(fuente, 8);
    con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE) VALUES ('PRENSA1', 'TAPA-A', 'RAYAS', 77)"));
    EXPECT_EQ(PegaCxP(con, K("***", "EJE-100", "DIAM"), K("PRENSA1", "TAPA-A", "COLOR"), true, ahora), 8);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='PRENSA1' and CXPPRODU='TAPA-A'")), 8);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE from CXP where CXPMAQUI='PRENSA1' and CXPCARAC='RAYAS'")),
              QStringList{QStringLiteral("3")});
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='PRENSA1' and ESPFECHA=?"), {ahora}), 8);
}

TEST_F(Copia, APasteKilledAtAnyMomentLeavesEachSetUpAndHistoryRowWhole)
{
    // A child pastes every characteristic of ***/EJE-100 onto PRENSA1/TAPA-A
    // over and over, a second apart each time, until it is killed.
    const QString cadena = Globales().CadenaConfig;
    con.Close();
    QRandomGenerator azar(64);
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
        vt::test::RunKilledAfter(
            [&] {
                db::Conexion c;
                c.Open(cadena);
                for (int i = 0;; ++i)
                    PegaCxP(c, K("***", "EJE-100", ""), K("PRENSA1", "TAPA-A", ""), true,
                            QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(vuelta * 100000 + i));
            },
            2000 + qint64(azar.bounded(150000)));
        con.Open(cadena);
        EXPECT_EQ(Filas(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        // Each row is the source's whole: its upper limit and its set C.
        const QStringList fuente = Filas(QStringLiteral("Select CXPCARAC, CXPLSUPE, CXPLSUEC from CXP where CXPMAQUI='***' and "
                                                        "CXPPRODU='EJE-100' order by CXPCARAC"));
        for (const QString& f : Filas(QStringLiteral("Select CXPCARAC, CXPLSUPE, CXPLSUEC from CXP where CXPMAQUI='PRENSA1' "
                                                     "and CXPPRODU='TAPA-A'")))
            EXPECT_TRUE(fuente.contains(f)) << f.toStdString();
        for (const QString& f : Filas(QStringLiteral("Select ESPCARAC, ESPLSUPE, ESPLSUEC from ESP where ESPMAQUI='PRENSA1'")))
            EXPECT_TRUE(fuente.contains(f)) << f.toStdString();
        con.Close();
    }
    con.Open(cadena);
    EXPECT_GT(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='PRENSA1'")), 0);
}

} // namespace
