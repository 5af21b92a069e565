#include "catalogs/ModificacionCxP.h"
#include "catalogs/RelacionesCatalogo.h"

#include "CatalogoFresco.h"
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "platform/vb/Convert.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Failures show the rows as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }


using namespace vt;

namespace {

class Relaciones : public vt::test::CatalogoFresco {
protected:
    void Ejecuta(const SentenciaRelacion& s) { con.Execute(s.sql, s.valores); }
};

} // namespace

TEST_F(Relaciones, ALinkAddsItsRowOnceWithTheLevelsColumnsWhateverTheParentsBlanks)
{
    EXPECT_FALSE(Conecta(con, NivelVTC::EXU, QStringLiteral("ADMIN   "), QStringLiteral("E1"), 0.5));
    EXPECT_EQ(MensajeRelacionExiste(NivelVTC::EXU, QStringLiteral("ADMIN   "), QStringLiteral("E1")),
              QStringLiteral("E1 => ADMIN\n") + LangText(58, 44));

    EXPECT_TRUE(Conecta(con, NivelVTC::MXE, QStringLiteral("E2      "), QStringLiteral("TORNO1"), 0.0));
    EXPECT_EQ(Filas(QStringLiteral("Select MXECoorX, MXECoorY from MXE where MXEESTAC='E2' and MXEMAQUI='TORNO1'")),
              QStringList{QStringLiteral("10|10")});
    // The padded parent and the trimmed one are the same key.
    EXPECT_FALSE(Conecta(con, NivelVTC::MXE, QStringLiteral("E2"), QStringLiteral("TORNO1"), 0.3));

    EXPECT_TRUE(Conecta(con, NivelVTC::PXM, QStringLiteral("PRENSA1 "), QStringLiteral("EJE-100"), 0.999999));
    EXPECT_EQ(Filas(QStringLiteral("Select PXMCOORX, PXMCOORY, PXMFIMON, PXMMONID, PXMREVI1, PXMREVI4 from PXM "
                                   "where PXMMAQUI='PRENSA1' and PXMPRODU='EJE-100'")),
              QStringList{QStringLiteral("10|89|2011-01-01T00:00:00.000|7|0|0")});

    EXPECT_TRUE(Conecta(con, NivelVTC::FXP, QStringLiteral("TAPA-A          "), QStringLiteral("DIMEN"), 0.5));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from FXP where FXPPRODU='TAPA-A' and FXPFORMA='DIMEN'")), 1);
}

TEST_F(Relaciones, ANewColumnOfAFormatGoesTenAfterItsLargestPosition)
{
    // DIMEN holds 1 to 4; an empty format starts at 10; gaps do not matter.
    const struct {
        const char* forma;
        const char* car;
        int posicion;
    } casos[] = {{"DIMEN", "COLOR", 14}, {"VACIO", "DIAM", 10}, {"VACIO", "LONG", 20}};
    for (const auto& c : casos) {
        EXPECT_TRUE(Conecta(con, NivelVTC::CXF, QLatin1String(c.forma) + QStringLiteral("   "), QLatin1String(c.car), 0.5));
        EXPECT_EQ(Filas(QStringLiteral("Select CXFPOSIC, CXFANCHO from CXF where CXFFORMA=? and CXFCARAC=?"),
                        {QLatin1String(c.forma), QLatin1String(c.car)}),
                  QStringList{vb::CStr(c.posicion) + QStringLiteral("|1")})
            << c.forma << " " << c.car;
    }
    con.Execute(QStringLiteral("UPDATE CXF SET CXFPOSIC=35 where CXFFORMA='VACIO' and CXFCARAC='LONG'"));
    EXPECT_EQ(SiguientePosicion(con, QStringLiteral("VACIO")), 45);
    EXPECT_FALSE(Conecta(con, NivelVTC::CXF, QStringLiteral("VACIO"), QStringLiteral("LONG    "), 0.5));
}

TEST_F(Relaciones, AnUnlinkRemovesTheRelationOnlyAndAMissingOneIsTold)
{
    EXPECT_TRUE(Desconecta(con, NivelVTC::CXF, QStringLiteral("DIMEN   "), QStringLiteral("DIAM    ")));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='DIAM'")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CAR where CARCLAVE='DIAM'")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPCARAC='DIAM'")), 4);
    EXPECT_FALSE(Desconecta(con, NivelVTC::CXF, QStringLiteral("DIMEN   "), QStringLiteral("DIAM")));
    EXPECT_EQ(MensajeSinRelacion(NivelVTC::EXU, QStringLiteral("ADMIN   "), QStringLiteral("E9")),
              QStringLiteral("EXU. NoMatch.\nADMIN    E9"));
    EXPECT_TRUE(Desconecta(con, NivelVTC::MXE, QStringLiteral("E1      "), QStringLiteral("TORNO2")));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE where MXEESTAC='E1'")), 1);
}

TEST_F(Relaciones, ABulkRelationAddsWhatIsMissingOnceAndTakesItsCodeAsAValue)
{
    const qint64 productos = Cuenta(QStringLiteral("Select count(*) from PRO"));
    Ejecuta(RelacionaMaquinaConProductos(QStringLiteral("PRENSA1")));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from PXM where PXMMAQUI='PRENSA1'")), productos);
    // The rows added carry their two keys only.
    EXPECT_EQ(Filas(QStringLiteral("Select PXMCOORX, PXMMONID from PXM where PXMMAQUI='PRENSA1' and PXMPRODU='BUJE-20'")),
              QStringList{QStringLiteral("|")});
    const qint64 todas = Cuenta(QStringLiteral("Select count(*) from PXM"));
    Ejecuta(RelacionaMaquinaConProductos(QStringLiteral("PRENSA1")));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from PXM")), todas);

    Ejecuta(RelacionaProductoConMaquinas(QStringLiteral("EJE-150")));
    EXPECT_EQ(Filas(QStringLiteral("Select PXMMAQUI from PXM where PXMPRODU='EJE-150' order by PXMMAQUI")),
              (QStringList{QStringLiteral("***"), QStringLiteral("PRENSA1"), QStringLiteral("TORNO1"), QStringLiteral("TORNO2")}));
    // A quote is part of the code, not of the statement.
    Ejecuta(RelacionaProductoConMaquinas(QStringLiteral("X' OR '1'='1")));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from PXM where PXMPRODU=?"), {QStringLiteral("X' OR '1'='1")}), 4);
}

TEST_F(Relaciones, AMachineCopyAddsTheSourcesSetUpsHistoryAndProductsThatTheTargetLacks)
{
    con.Execute(QStringLiteral("UPDATE ESP SET ESPLINEB=-7, ESPLSUEC=9 where ESPMAQUI='TORNO1'"));
    con.Execute(QStringLiteral("UPDATE CXP SET CXPLINEB=-7, CXPLSUEC=9, CXPEQUIP='CALIB9' where CXPMAQUI='TORNO1'"));
    con.Execute(QStringLiteral("UPDATE PXM SET PXMREVI1=1, PXMSUPV2='OPER1' where PXMMAQUI='TORNO1'"));
    // PRENSA1 already has its own set-up of EJE-150/DIAM: it stays.
    con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE) VALUES ('PRENSA1', 'EJE-100', 'DIAM', 77)"));
    for (const SentenciaRelacion& s : CopiaMaquina(QStringLiteral("TORNO1"), QStringLiteral("PRENSA1")))
        Ejecuta(s);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE, CXPEQUIP from CXP where CXPMAQUI='PRENSA1' and CXPCARAC='DIAM'")),
              QStringList{QStringLiteral("77|")});
    // The whole history with all twelve limits.
    EXPECT_EQ(Filas(QStringLiteral("Select ESPFECHA, ESPLSUPE, ESPLINEB, ESPLSUEC from ESP where ESPMAQUI='PRENSA1' "
                                   "order by ESPFECHA")),
              (QStringList{QStringLiteral("2024-01-01T00:00:00.000|25.05|-7|9"),
                           QStringLiteral("2025-06-01T00:00:00.000|25.04|-7|9")}));
    EXPECT_EQ(Filas(QStringLiteral("Select PXMPRODU, PXMSUPV2, PXMREVI1 from PXM where PXMMAQUI='PRENSA1' order by PXMPRODU")),
              (QStringList{QStringLiteral("EJE-100|OPER1|"), QStringLiteral("EJE-150|OPER1|"),
                           QStringLiteral("TAPA-A||0")}));
    // Again, and onto itself: nothing more.
    const qint64 filas = Cuenta(QStringLiteral("Select (Select count(*) from CXP) + (Select count(*) from ESP) + "
                                               "(Select count(*) from PXM)"));
    for (const char* destino : {"PRENSA1", "TORNO1"})
        for (const SentenciaRelacion& s : CopiaMaquina(QStringLiteral("TORNO1"), QLatin1String(destino)))
            Ejecuta(s);
    EXPECT_EQ(Cuenta(QStringLiteral("Select (Select count(*) from CXP) + (Select count(*) from ESP) + "
                                    "(Select count(*) from PXM)")),
              filas);
}

namespace {

class Modificacion : public vt::test::CatalogoFresco {
protected:
    void SetUp() override
    {
        CatalogoFresco::SetUp();
        // TORNO1/EJE-100/DIAM has a history of two rows; TORNO2/EJE-100/DIAM a
        // set-up without history.
        con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPNMUES, CXPLINFE, CXPLMEDE, CXPLSUPE) "
                                   "VALUES ('TORNO2', 'EJE-100', 'DIAM', 5, 24, 24.2, 24.4)"));
    }
    static PedidoModiCxP Pide(std::initializer_list<std::pair<int, const char*>> cajas)
    {
        PedidoModiCxP p;
        for (const auto& [k, t] : cajas)
            p[size_t(k)] = QLatin1String(t);
        return p;
    }
    ResultadoModiCxP Corre(const PedidoModiCxP& p, const QStringList& cars = {QStringLiteral("DIAM"), QStringLiteral("LONG")})
    {
        return ModiCxPProc(con, {QStringLiteral("TORNO1"), QStringLiteral("TORNO2  ")}, {QStringLiteral("EJE-100")}, cars, p,
                           ahora, [this](const QString& t) { avance << t; });
    }
    QStringList Todo()
    {
        return Filas(QStringLiteral("Select * from CXP order by CXPMAQUI, CXPPRODU, CXPCARAC"))
            + Filas(QStringLiteral("Select * from ESP order by ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA"));
    }
    QDateTime ahora = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
    QStringList avance;
};

} // namespace

TEST_F(Modificacion, CheckedBoxesGoIntoEachSetUpFoundAndANewHistoryRowKeepsTheOldLimits)
{
    // Sample size, the upper limit of A and the lower of B; a checked box
    // left blank is no change.
    PedidoModiCxP p = Pide({{0, "12"}, {3, "25.2"}, {4, "-4"}});
    const ResultadoModiCxP r = Corre(p);
    EXPECT_TRUE(r.rechazo.isEmpty()) << r.rechazo.toStdString();
    EXPECT_EQ(r.encontradas, 2);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPMAQUI, CXPNMUES, CXPLINFE, CXPLSUPE, CXPLINEB from CXP where CXPPRODU='EJE-100' "
                                   "and CXPCARAC='DIAM' and CXPMAQUI<>'***' order by CXPMAQUI")),
              (QStringList{QStringLiteral("TORNO1|12|24.96|25.2|-4"), QStringLiteral("TORNO2|12|24|25.2|-4")}));
    // The rows captured under the old limits keep them; the new row starts
    // from the newest one.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO1'")), 3);
    EXPECT_EQ(Filas(QStringLiteral("Select ESPFECHA, ESPLINFE, ESPLSUPE, ESPLINEB, ESPLSUEB from ESP where ESPMAQUI='TORNO1' "
                                   "and ESPFECHA>=? order by ESPFECHA"),
                    {QDateTime(QDate(2025, 1, 1), QTime(0, 0))}),
              (QStringList{QStringLiteral("2025-06-01T00:00:00.000|24.96|25.04|24.94|25.06"),
                           QStringLiteral("2026-02-03T04:05:06.000|24.96|25.2|-4|25.06")}));
    // No history is started where there was none; the generic rows are not touched.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO2'")), 0);
    EXPECT_EQ(Filas(QStringLiteral("Select CXPNMUES from CXP where CXPMAQUI='***' and CXPPRODU='EJE-100' and CXPCARAC='DIAM'")),
              QStringList{QStringLiteral("30")});
    EXPECT_EQ(avance.value(0), QStringLiteral("CXP 1\nTORNO1, EJE-100, DIAM"));
    EXPECT_TRUE(avance.value(1).startsWith(QStringLiteral("ESP 1\nTORNO1, EJE-100, DIAM, "))) << avance.value(1).toStdString();
    EXPECT_EQ(avance.value(2), QStringLiteral("CXP 2\nTORNO2, EJE-100, DIAM"));

    // The same change again changes no limit: no further history row.
    EXPECT_EQ(Corre(p).encontradas, 2);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO1'")), 3);
}

TEST_F(Modificacion, NothingCheckedOrNothingFoundChangesNoRow)
{
    const QStringList antes = Todo();
    EXPECT_EQ(Corre(PedidoModiCxP{}).encontradas, 2);
    // The first opening's one empty characteristic finds nothing.
    EXPECT_EQ(Corre(Pide({{0, "3"}}), {QString()}).encontradas, 0);
    EXPECT_EQ(Todo(), antes);
}

TEST_F(Modificacion, ARefusedBoxNamesItselfAndLeavesEveryRowAsItWas)
{
    const QStringList antes = Todo();
    const struct {
        PedidoModiCxP pedido;
        const char* mensaje;
    } casos[] = {
        {Pide({{0, "12"}, {1, "1,2x"}}), "txtLInfE 1,2x"},
        {Pide({{0, "12"}, {9, "abc"}}), "txtLSuEC abc"},
        // Above TORNO2's upper limit but below TORNO1's: the first row's
        // change goes back too.
        {Pide({{0, "12"}, {1, "24.5"}}), "txtLInfE (TORNO2, EJE-100, DIAM)"},
        // The nominal of set B under its lower limit.
        {Pide({{5, "-5"}}), "txtLMeEB (TORNO1, EJE-100, DIAM)"},
    };
    for (const auto& c : casos) {
        const ResultadoModiCxP r = Corre(c.pedido);
        EXPECT_TRUE(r.rechazo.endsWith(QLatin1String(c.mensaje))) << r.rechazo.toStdString();
        EXPECT_EQ(Todo(), antes) << c.mensaje;
    }
}

TEST_F(Relaciones, LinksBulkRelationsAndMachineCopiesKilledAtAnyMomentLeaveEachRowWhole)
{
    // A child links and unlinks columns, relates PRENSA1 with every product
    // and copies TORNO1 onto it, removing the copy again, until it is killed.
    con.Execute(QStringLiteral("UPDATE ESP SET ESPLINEB=-7, ESPLSUEC=9 where ESPMAQUI='TORNO1'"));
    const QString cadena = Globales().CadenaConfig;
    const QStringList fuente = Filas(QStringLiteral("Select ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINEB, "
                                                    "ESPLSUEC from ESP where ESPMAQUI='TORNO1'"));
    con.Close();
    QRandomGenerator azar(104);
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
        vt::test::RunKilledAfter(
            [&] {
                db::Conexion c;
                c.Open(cadena);
                for (int i = 0;; ++i) {
                    Conecta(c, NivelVTC::CXF, QStringLiteral("DIMEN"), QStringLiteral("COLOR"), 0.5);
                    const SentenciaRelacion r = RelacionaMaquinaConProductos(QStringLiteral("PRENSA1"));
                    c.Execute(r.sql, r.valores);
                    for (const SentenciaRelacion& s : CopiaMaquina(QStringLiteral("TORNO1"), QStringLiteral("PRENSA1")))
                        c.Execute(s.sql, s.valores);
                    Desconecta(c, NivelVTC::CXF, QStringLiteral("DIMEN"), QStringLiteral("COLOR"));
                    c.Execute(QStringLiteral("Delete from ESP where ESPMAQUI='PRENSA1'"));
                    c.Execute(QStringLiteral("Delete from PXM where PXMMAQUI='PRENSA1' and PXMPRODU<>'TAPA-A'"));
                }
            },
            2000 + qint64(azar.bounded(150000)));
        con.Open(cadena);
        EXPECT_EQ(Filas(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        for (const QString& f : Filas(QStringLiteral("Select ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINEB, "
                                                     "ESPLSUEC from ESP where ESPMAQUI='PRENSA1'")))
            EXPECT_TRUE(fuente.contains(f)) << f.toStdString();
        EXPECT_LE(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='COLOR' and "
                                        "CXFPOSIC=14 and CXFANCHO=1")),
                  1);
        EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='COLOR' and "
                                        "(CXFPOSIC<>14 or CXFANCHO<>1)")),
                  0);
        con.Close();
    }
}

TEST_F(Modificacion, ABulkChangeKilledAtAnyMomentChangesEverySetUpOrNone)
{
    // A child writes sample size and upper limit i into both set-ups, over
    // and over, a second later each time, until it is killed; they start
    // from one value.
    PedidoModiCxP inicio;
    inicio[0] = inicio[3] = QStringLiteral("25");
    ModiCxPProc(con, {QStringLiteral("TORNO1"), QStringLiteral("TORNO2")}, {QStringLiteral("EJE-100")},
                {QStringLiteral("DIAM")}, inicio, QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    const QString cadena = Globales().CadenaConfig;
    con.Close();
    QRandomGenerator azar(124);
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
        vt::test::RunKilledAfter(
            [&] {
                db::Conexion c;
                c.Open(cadena);
                for (int i = 0;; ++i) {
                    const QString v = vb::CStr(26 + (vuelta * 1000 + i) % 1000);
                    PedidoModiCxP p;
                    p[0] = v;
                    p[3] = v;
                    ModiCxPProc(c, {QStringLiteral("TORNO1"), QStringLiteral("TORNO2")}, {QStringLiteral("EJE-100")},
                                {QStringLiteral("DIAM")}, p,
                                QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(vuelta * 100000 + i));
                }
            },
            2000 + qint64(azar.bounded(150000)));
        con.Open(cadena);
        EXPECT_EQ(Filas(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        // Both set-ups and TORNO1's newest history row carry one run's value.
        const QStringList cxp = Filas(QStringLiteral("Select CXPNMUES, CXPLSUPE from CXP where CXPPRODU='EJE-100' and "
                                                     "CXPCARAC='DIAM' and CXPMAQUI in ('TORNO1', 'TORNO2')"));
        ASSERT_EQ(cxp.size(), 2);
        EXPECT_EQ(cxp[0], cxp[1]);
        const QStringList esp = Filas(QStringLiteral("Select ESPLSUPE from ESP where ESPMAQUI='TORNO1' and ESPFECHA=(Select "
                                                     "Max(ESPFECHA) from ESP where ESPMAQUI='TORNO1')"));
        EXPECT_EQ(esp.value(0), cxp[0].section(u'|', 1)) << cxp[0].toStdString();
        con.Close();
    }
    con.Open(cadena);
}
