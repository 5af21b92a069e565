#include "catalogs/ConfiguracionCxP.h"

#include "core/Globales.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Convert.h"

#include "CatalogoFresco.h"
#include "common/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class SetUpCxP : public vt::test::CatalogoFresco {
protected:
    // The creation values shown, with the boxes a case types.
    static RegistroCxP Con(std::initializer_list<std::pair<const char*, const char*>> cajas)
    {
        RegistroCxP r = MuestraCxP(FilaNuevaCxP());
        for (const auto& [c, t] : cajas)
            r.pon(QLatin1String(c), QString::fromUtf8(t));
        return r;
    }
    static QVariant Columna(const QList<QPair<QString, QVariant>>& cols, const char* nombre)
    {
        for (const auto& [c, v] : cols)
            if (c == QLatin1String(nombre))
                return v;
        ADD_FAILURE() << "no column " << nombre;
        return {};
    }
    static ClavesCxP Claves(const char* m, const char* p, const char* f, const char* c)
    {
        return {QLatin1String(m), QLatin1String(p), QLatin1String(f), QLatin1String(c)};
    }
};

TEST_F(SetUpCxP, ARowIsShownThroughItsControlsWithUnknownLettersOnTheFirstOption)
{
    struct Caso {
        const char* columna;
        QVariant valor;
        const char* control;
        QString esperado;
    };
    const Caso casos[] = {
        {"CXPEQOP4", QStringLiteral("1"), "cboMover", LangText(1, 39)},
        {"CXPEQOP4", QStringLiteral("0"), "cboMover", LangText(3, 39)},
        {"CXPEQOP4", QStringLiteral("X"), "cboMover", LangText(3, 39)},
        {"CXPEQOP4", QStringLiteral("T"), "cboMover", LangText(6, 39)},
        {"CXPEQOP3", QStringLiteral("Q"), "cboRetyp", LangText(0, 39)},
        {"CXPEQOP3", QStringLiteral("L"), "cboRetyp", LangText(4, 39)},
        {"CXPANALI", QStringLiteral("Z"), "optAnali", QStringLiteral("0")},
        {"CXPANALI", QStringLiteral("D"), "optAnali", QStringLiteral("2")},
        {"CXPCAPTU", QStringLiteral("?"), "optCaptu", QStringLiteral("0")},
        {"CXPCRITI", 7, "optCriti", QStringLiteral("0")},
        {"CXPCRITI", 1, "optCriti", QStringLiteral("2")},
        {"CXPETAPA", QStringLiteral("C"), "optEtapa", QStringLiteral("1")},
        {"CXPPUERT", QStringLiteral("3x"), "cboPuert", QStringLiteral("3")},
        {"CXPREQUE", QStringLiteral("R"), "chkReque", QStringLiteral("1")},
        {"CXPFORMU", QVariant(), "txtFormu", QString()},
        {"CXPLSUPE", 25.05, "txtLSupE", QStringLiteral("25.05")},
    };
    for (const Caso& c : casos) {
        QHash<QString, QVariant> fila = FilaNuevaCxP();
        fila.insert(QLatin1String(c.columna), c.valor);
        EXPECT_EQ(MuestraCxP(fila).texto(QLatin1String(c.control)), c.esperado) << c.columna << " " << c.valor.toString().toStdString();
    }
    struct Lados {
        const char* limit;
        bool sup, inf;
    };
    for (const Lados& l : {Lados{"B", true, true}, Lados{"S", true, false}, Lados{"I", false, true}, Lados{"X", false, false}}) {
        QHash<QString, QVariant> fila = FilaNuevaCxP();
        fila.insert(QStringLiteral("CXPLIMIT"), QLatin1String(l.limit));
        const RegistroCxP r = MuestraCxP(fila);
        EXPECT_EQ(r.marcado(QStringLiteral("chkLSup")), l.sup) << l.limit;
        EXPECT_EQ(r.marcado(QStringLiteral("chkLInf")), l.inf) << l.limit;
    }
}

TEST_F(SetUpCxP, AcceptOrdersEachSetBySidesAndWidensValidityBySetAOnly)
{
    // Both sides: typed upside down, stored from the top.
    RegistroCxP r = Con({{"txtLInfE", "5"}, {"txtLMedE", "3"}, {"txtLSupE", "1"}, {"txtLInEB", "9"}, {"txtLSuEB", "-9"},
                         {"txtLSupC", "4"}, {"txtLInfC", "2"}});
    auto c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPLIMIT").toString(), QStringLiteral("B"));
    EXPECT_EQ(Columna(c, "CXPLSUPE").toDouble(), 5);
    EXPECT_EQ(Columna(c, "CXPLMEDE").toDouble(), 3);
    EXPECT_EQ(Columna(c, "CXPLINFE").toDouble(), 1);
    EXPECT_EQ(r.texto(QStringLiteral("txtLSupE")), QStringLiteral("5"));
    EXPECT_EQ(Columna(c, "CXPLSUEB").toDouble(), 9);
    EXPECT_EQ(Columna(c, "CXPLINEB").toDouble(), -9);
    // Set A reaches past the validity limits and widens them; set B, wider
    // still, does not.
    EXPECT_EQ(Columna(c, "CXPLSUPC").toDouble(), 5);
    EXPECT_EQ(Columna(c, "CXPLINFC").toDouble(), 1);

    // The upper side alone: the lower limit of each set is its nominal.
    r = Con({{"chkLInf", "0"}, {"txtLSupE", "7"}, {"txtLMedE", "9"}, {"txtLInfE", "-100"}});
    c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPLIMIT").toString(), QStringLiteral("S"));
    EXPECT_EQ(Columna(c, "CXPLSUPE").toDouble(), 9);
    EXPECT_EQ(Columna(c, "CXPLINFE").toDouble(), 7);
    EXPECT_EQ(Columna(c, "CXPLINEC").toDouble(), Columna(c, "CXPLMEEC").toDouble());

    // The lower side alone mirrors it; no side zeroes the nine.
    r = Con({{"chkLSup", "0"}, {"txtLMedE", "1"}, {"txtLInfE", "4"}});
    c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPLIMIT").toString(), QStringLiteral("I"));
    EXPECT_EQ(Columna(c, "CXPLSUPE").toDouble(), 4);
    EXPECT_EQ(Columna(c, "CXPLMEDE").toDouble(), 4);
    EXPECT_EQ(Columna(c, "CXPLINFE").toDouble(), 1);
    r = Con({{"chkLSup", "0"}, {"chkLInf", "0"}});
    c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPLIMIT").toString(), QStringLiteral("N"));
    for (const char* col : {"CXPLSUPE", "CXPLMEDE", "CXPLINFE", "CXPLSUEB", "CXPLMEEB", "CXPLINEB", "CXPLSUEC", "CXPLMEEC",
                            "CXPLINEC"})
        EXPECT_EQ(Columna(c, col).toDouble(), 0) << col;

    // Control limits are ordered too.
    r = Con({{"txtLSupN", "-1"}, {"txtMedia", "0"}, {"txtLInfN", "1"}});
    c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPLSUPN").toDouble(), 1);
    EXPECT_EQ(Columna(c, "CXPLINFN").toDouble(), -1);
}

TEST_F(SetUpCxP, AcceptBoundsListsAndBlanksEmptyKeysButNotTexts)
{
    RegistroCxP r = Con({{"cboPuert", "0"}, {"txtTSubG", ""}, {"cboDecim", "9"}, {"cboAncho", "0"}, {"txtCatal", "  "},
                         {"txtConex", ""}, {"txtCanal", ""}, {"txtFormu", ""}, {"txtInfo(0)", "  "}, {"txtInfo(2)", " AV "},
                         {"optCaptu", "2"}, {"optCriti", "1"}, {"optAnali", "3"}, {"optEtapa", "1"}, {"chkBusca", "1"}});
    const auto c = AceptaCxP(r);
    EXPECT_EQ(Columna(c, "CXPPUERT").toInt(), 1);
    EXPECT_EQ(Columna(c, "CXPTSUBG").toInt(), 1);
    EXPECT_EQ(Columna(c, "CXPDECIM").toInt(), 6);
    EXPECT_EQ(r.texto(QStringLiteral("cboAncho")), QStringLiteral("1"));
    for (const char* col : {"CXPCATAL", "CXPEQUIP", "CXPCANAL", "CXPFORMU"})
        EXPECT_EQ(Columna(c, col).toString(), QStringLiteral(" ")) << col;
    EXPECT_EQ(r.texto(QStringLiteral("txtCatal")), QStringLiteral(" "));
    EXPECT_EQ(Columna(c, "CXPINFOP").toString(), QString());
    EXPECT_EQ(Columna(c, "CXPAVI02").toString(), QStringLiteral("AV"));
    EXPECT_EQ(Columna(c, "CXPCAPTU").toString(), QStringLiteral("C"));
    EXPECT_EQ(Columna(c, "CXPCRITI").toInt(), 2);
    EXPECT_EQ(Columna(c, "CXPANALI").toString(), QStringLiteral("L"));
    EXPECT_EQ(Columna(c, "CXPETAPA").toString(), QStringLiteral("C"));
    EXPECT_EQ(Columna(c, "CXPEQOP2").toString(), QStringLiteral("1"));
    EXPECT_EQ(Columna(c, "CXPEQOP4").toString(), QStringLiteral("D"));
    EXPECT_EQ(Columna(c, "CXPEQOP3").toString(), QStringLiteral("N"));
    r = Con({{"txtTSubG", "0"}});
    EXPECT_EQ(Columna(AceptaCxP(r), "CXPTSUBG").toInt(), 1);
}

TEST_F(SetUpCxP, ABoxThatIsNoWholeNumberIsNamedAndEmptyBoxesPass)
{
    struct Caso {
        const char* control;
        const char* texto;
        bool refusado;
    };
    for (const Caso& c : {Caso{"txtLSupE", "abc", true}, Caso{"txtCosto", "12abc", true}, Caso{"txtLInEC", "1.2.3", true},
                          Caso{"txtMuest", "", false}, Caso{"txtLSupE", "-2.5E1", false}, Caso{"txtPosic", " 7 ", false}}) {
        const RegistroCxP r = Con({{c.control, c.texto}});
        const auto caja = CajaNoNumerica(r);
        EXPECT_EQ(caja.has_value(), c.refusado) << c.control << " " << c.texto;
        if (caja) {
            EXPECT_EQ(caja->control, QLatin1String(c.control));
            EXPECT_FALSE(caja->nombre.isEmpty());
        }
    }
}

TEST_F(SetUpCxP, TheGenericRowsAreTriedMachineFirstThenProductThenBoth)
{
    // TORNO2 has no diameter set-up for EJE-100; every machine's does.
    auto g = BuscaGenericaCxP(con, Claves("TORNO2", "EJE-100", "DIMEN", "DIAM"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->marca, QStringLiteral(" (*P)"));
    EXPECT_EQ(g->maquina, QStringLiteral("***"));
    EXPECT_EQ(g->producto, QStringLiteral("EJE-100"));
    con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('***', '***', 'LONG')"));
    g = BuscaGenericaCxP(con, Claves("TORNO2", "TAPA-A", "DIMEN", "LONG"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->marca, QStringLiteral(" (**)"));
    EXPECT_FALSE(BuscaGenericaCxP(con, Claves("TORNO2", "TAPA-A", "DIMEN", "RUGOS")));
    EXPECT_TRUE(LeeCxP(con, Claves("TORNO1", "EJE-100", "DIMEN", "DIAM")));
    EXPECT_FALSE(LeeCxP(con, Claves("TORNO2", "EJE-100", "DIMEN", "DIAM")));
}

TEST_F(SetUpCxP, SavingAddsAHistoryRowOnlyForNewLimitsOrTheFirstSave)
{
    const ClavesCxP k = Claves("TORNO1", "EJE-100", "DIMEN", "DIAM");
    const QString esp = QStringLiteral("Select count(*) from ESP where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=?");
    const QVariantList kv{k.maquina, k.producto, k.caracteristica};
    RegistroCxP r = MuestraCxP(*LeeCxP(con, k));
    for (std::size_t i = 0; i < 12; ++i) {
        const auto l = LimitesRecientes(con, k);
        ASSERT_TRUE(l);
        r.pon(QLatin1String(LimitesCxP()[i].control), vb::CStr((*l)[i].toDouble()));
    }
    r.pon(QStringLiteral("txtPosic"), QStringLiteral("1"));
    r.pon(QStringLiteral("cboAncho"), QStringLiteral("1"));
    const QDateTime ahora(QDate(2025, 3, 4), QTime(5, 6, 7));
    const qint64 antes = Cuenta(esp, kv);
    RegistroCxP a = r;
    auto cols = AceptaCxP(a);
    const LimitesT cargados = LimitesDeRegistro(a);
    ui::TestUi dialogs;
    auto res = GrabaCxP(con, k, a, cols, cargados, false, ahora);
    EXPECT_FALSE(res.historia);
    EXPECT_EQ(Cuenta(esp, kv), antes);
    a.pon(QStringLiteral("txtLSupE"), QStringLiteral("25.06"));
    cols = AceptaCxP(a);
    res = GrabaCxP(con, k, a, cols, cargados, false, ahora);
    EXPECT_TRUE(res.historia);
    EXPECT_EQ(Cuenta(esp, kv), antes + 1);
    EXPECT_EQ(LimitesRecientes(con, k)->at(0).toDouble(), 25.04);  // the 2025-06-01 row stays newest

    // A characteristic without history gets its first row on the first save.
    const ClavesCxP n = Claves("TORNO2", "EJE-100", "DIMEN", "DIAM");
    RegistroCxP nuevo = MuestraCxP(FilaNuevaCxP());
    cols = AceptaCxP(nuevo);
    res = GrabaCxP(con, n, nuevo, cols, LimitesDeRegistro(nuevo), false, ahora);
    EXPECT_TRUE(res.historia);
    EXPECT_EQ(Filas(QStringLiteral("Select ESPLINFE, ESPLSUPE, ESPLSUEC from ESP where ESPMAQUI='TORNO2'")),
              QStringList{QStringLiteral("-2|2|4")});
    // Created with the creation values, a map position from 10 to 89.
    const QStringList cxp = Filas(QStringLiteral("Select CXPANALI, CXPCOORX, CXPDISPO, CXPANCHO, CXPCOORY from CXP where "
                                                 "CXPMAQUI='TORNO2' and CXPCARAC='DIAM'"));
    ASSERT_EQ(cxp.size(), 1);
    EXPECT_TRUE(cxp[0].startsWith(QStringLiteral("V|10|0|1|"))) << cxp[0].toStdString();
    const double y = cxp[0].section(u'|', 4).toDouble();
    EXPECT_TRUE(y >= 10 && y <= 89) << y;
}

TEST_F(SetUpCxP, SupervisorsAreUpperCasedAndUnknownOrSuspendedOnesRefused)
{
    con.Execute(QStringLiteral("INSERT INTO USU (USUCLAVE, USUSSTAT) VALUES ('SUSP', '2')"));
    const ClavesCxP k = Claves("TORNO1", "EJE-100", "DIMEN", "DIAM");
    RegistroCxP r = MuestraCxP(*LeeCxP(con, k));
    r.pon(QStringLiteral("txtSuperv(1)"), QStringLiteral(" oper1 "));
    r.pon(QStringLiteral("txtSuperv(2)"), QStringLiteral("nadie"));
    r.pon(QStringLiteral("txtSuperv(3)"), QStringLiteral("susp"));
    r.pon(QStringLiteral("txtSuperv(4)"), QString());
    const auto cols = AceptaCxP(r);
    const auto res = GrabaCxP(con, k, r, cols, LimitesDeRegistro(r), false, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    ASSERT_EQ(res.rechazados.size(), 2);
    EXPECT_EQ(res.rechazados[0].caja, 2);
    EXPECT_EQ(res.rechazados[0].clave, QStringLiteral("NADIE"));
    EXPECT_EQ(res.rechazados[0].motivo, LangText(94, 44));
    EXPECT_EQ(res.rechazados[1].motivo, LangText(95, 44));
    EXPECT_EQ(r.texto(QStringLiteral("txtSuperv(1)")), QStringLiteral("OPER1"));
    EXPECT_EQ(Filas(QStringLiteral("Select PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMMONID from PXM where PXMMAQUI='TORNO1' and "
                                   "PXMPRODU='EJE-100'")),
              QStringList{QStringLiteral("OPER1|||0")});
    EXPECT_TRUE(res.faltanUnion.isEmpty());
    EXPECT_FALSE(res.sinCxf);
}

TEST_F(SetUpCxP, AUnionSourceIsStoredAndItsMissingKeysReportedAndAMissingColumnToo)
{
    const ClavesCxP k = Claves("TORNO1", "EJE-100", "DIMEN", "DIAM");
    RegistroCxP r = MuestraCxP(*LeeCxP(con, k));
    r.pon(QStringLiteral("txtUMaqu"), QStringLiteral("TORNO2"));
    r.pon(QStringLiteral("txtUProd"), QStringLiteral("NOEXISTE"));
    r.pon(QStringLiteral("txtUForm"), QString());
    r.pon(QStringLiteral("txtUCara"), QStringLiteral("LONG"));
    r.pon(QStringLiteral("txtPosic"), QStringLiteral("5"));
    r.pon(QStringLiteral("cboAncho"), QStringLiteral("3"));
    auto cols = AceptaCxP(r);
    auto res = GrabaCxP(con, k, r, cols, LimitesDeRegistro(r), true, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(res.faltanUnion, QStringLiteral("Proceso: NOEXISTE no existe.\nFormato:  no existe.\n"));
    EXPECT_EQ(Filas(QStringLiteral("Select CXFPOSIC, CXFANCHO, CXFUMAQU, CXFUPROD, CXFUCARA from CXF where CXFFORMA='DIMEN' "
                                   "and CXFCARAC='DIAM'")),
              QStringList{QStringLiteral("5|3|TORNO2|NOEXISTE|LONG")});
    const ClavesCxP sinColumna = Claves("TORNO1", "EJE-100", "INSPEC", "DIAM");
    res = GrabaCxP(con, sinColumna, r, cols, LimitesDeRegistro(r), false, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(res.sinCxf);
}

TEST_F(SetUpCxP, DeleteRemovesTheSetUpAndItsHistoryKeepingColumnAndSupervisors)
{
    const ClavesCxP k = Claves("TORNO1", "EJE-100", "DIMEN", "DIAM");
    EliminaCxP(con, k);
    EXPECT_FALSE(LeeCxP(con, k));
    EXPECT_FALSE(LimitesRecientes(con, k));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='DIAM'")), 1);
    EXPECT_EQ(Filas(QStringLiteral("Select PXMSUPV1 from PXM where PXMMAQUI='TORNO1' and PXMPRODU='EJE-100'")),
              QStringList{QStringLiteral("ADMIN")});
    // The generic set-up of the product stays too.
    EXPECT_TRUE(LeeCxP(con, Claves("***", "EJE-100", "DIMEN", "DIAM")));
}

TEST_F(SetUpCxP, HistoryKeysLoseInvalidCharactersOneMessageEachAndRowsNeedDateAndOrder)
{
    ui::TestUi dialogs;
    dialogs.answer(ui::Answer::Ok);
    QString clave = QStringLiteral("t-01");
    EXPECT_EQ(Validar(clave, CaracteresValidos(false)), QStringLiteral("-01"));
    EXPECT_EQ(clave, QStringLiteral("-01"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("[t]-01\n\n(Unicode 116) "))) << dialogs.messages()[0].toStdString();
    clave = QStringLiteral("A-B:C");
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(Validar(clave, CaracteresValidos(true)), QStringLiteral("AB:C"));

    QHash<QString, QVariant> fila;
    for (const auto& [c, v] : FilaNuevaESP(QStringLiteral("***"), QStringLiteral("EJE-100"), QStringLiteral("DIAM")))
        fila.insert(c, v);
    EXPECT_EQ(fila.value(QStringLiteral("ESPLINFE")).toString(), QStringLiteral("-3.0"));
    EXPECT_EQ(fila.value(QStringLiteral("ESPLSUPN")).toString(), QStringLiteral("2.0"));
    const auto valor = [&fila](const QString& c) { return fila.value(c); };
    EXPECT_EQ(RevisaFilaESP(valor), LangText(150, 44));
    EXPECT_FALSE(LangText(150, 44).isEmpty());
    fila.insert(QStringLiteral("ESPFECHA"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(RevisaFilaESP(valor));
    fila.insert(QStringLiteral("ESPLINEB"), QStringLiteral("4.5"));
    ASSERT_TRUE(RevisaFilaESP(valor));
    EXPECT_TRUE(RevisaFilaESP(valor)->startsWith(LangText(151, 44)));
    EXPECT_TRUE(RevisaFilaESP(valor)->endsWith(QStringLiteral(" B")));
}

TEST_F(SetUpCxP, AnAcceptKilledAtAnyMomentLeavesEachRowUntouchedOrWhole)
{
    // A child accepts new limits over and over, each time set A moved as one
    // (upper = 10 + i, lower = -(10 + i)), until it is killed.
    const ClavesCxP k = Claves("TORNO1", "EJE-100", "DIMEN", "DIAM");
    const QString cadena = Globales().CadenaConfig;
    con.Close();
    QRandomGenerator azar(62);
    for (int vuelta = 0; vuelta < 12; ++vuelta) {
        const qint64 tras = 2000 + qint64(azar.bounded(150000));
        vt::test::RunKilledAfter(
            [&] {
                db::Conexion c;
                c.Open(cadena);
                RegistroCxP r = MuestraCxP(*LeeCxP(c, k));
                for (int i = 0;; ++i) {
                    r.pon(QStringLiteral("txtLSupE"), vb::CStr(10 + vuelta * 1000 + i));
                    r.pon(QStringLiteral("txtLMedE"), QStringLiteral("0"));
                    r.pon(QStringLiteral("txtLInfE"), vb::CStr(-(10 + vuelta * 1000 + i)));
                    RegistroCxP a = r;
                    const auto cols = AceptaCxP(a);
                    GrabaCxP(c, k, a, cols, LimitesT{}, false, QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(vuelta * 100000 + i));
                }
            },
            tras);
        con.Open(cadena);
        EXPECT_EQ(Filas(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        for (const QString& f : Filas(QStringLiteral("Select CXPLSUPE, CXPLINFE from CXP where CXPMAQUI='TORNO1' and "
                                                     "CXPPRODU='EJE-100' and CXPCARAC='DIAM'"))
                                    + Filas(QStringLiteral("Select ESPLSUPE, ESPLINFE from ESP where ESPMAQUI='TORNO1' and "
                                                           "ESPFECHA >= '2026-01-01'"))) {
            const QStringList v = f.split(u'|');
            ASSERT_EQ(v.size(), 2);
            if (f != QStringLiteral("25.04|24.96")) {  // untouched
                EXPECT_EQ(vb::Val(v[0]), -vb::Val(v[1])) << f.toStdString();
            }
        }
        con.Close();
    }
    con.Open(cadena);
    // The children got as far as writing, so that the kills fell among writes.
    EXPECT_GT(Cuenta(QStringLiteral("Select count(*) from ESP where ESPFECHA >= '2026-01-01'")), 0);
}

} // namespace
