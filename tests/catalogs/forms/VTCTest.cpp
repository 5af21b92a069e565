#include "catalogs/forms/VTC.h"

#include "catalogs/forms/VTCRep.h"
#include "core/Globales.h"
#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Screen.h"

#include "common/InstalacionMuestra.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Ventana : public vt::test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        g.OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
        g.UsuarioActual = QStringLiteral("ADMIN");
        g.DerechosUsuario = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111011111"), 60);
    }
    // The window shown and active, as a person opens it.
    static void Abre(VTC& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The trimmed codes of a grid's column 0, as it shows them.
    static QStringList Filas(grid::TDBGrid* g, int col = 0)
    {
        QStringList out;
        for (int r = 0; r < g->model()->dataRows(); ++r)
            out << g->model()->text(r, col).trimmed();
        return out;
    }
    static void Escribe(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
};

TEST_F(Ventana, AnEmptyComandoOpensTheUsersWithFullRightsAndLowerLevelsWaitForAParent)
{
    VTC w;
    Abre(w);
    EXPECT_EQ(w.NivelActual, QStringLiteral("USU"));
    EXPECT_TRUE(w.AdministraUsuarios);
    EXPECT_TRUE(w.txtOpera->isEnabled());
    EXPECT_TRUE(w.DBGrid1->isHidden());
    EXPECT_TRUE(w.cmdRepo1->isHidden() && w.cmdRepo3->isHidden() && !w.txtBuscar1->isVisible());
    EXPECT_EQ(Filas(w.DBGrid2), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("OPER1")}));
    // The user grid's first row fills the user's boxes.
    EXPECT_EQ(w.txtOpera->text(), QStringLiteral("ADMIN   "));
    EXPECT_EQ(w.txtOperaD->text(), QStringLiteral("Administrador"));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("Veltrano.MDB"))) << w.windowTitle().toStdString();
    // The status shows its text; status and profile cannot be edited.
    int stat = -1;
    for (int c = 0; c < w.Data2.Recordset().FieldCount(); ++c)
        if (w.Data2.Recordset().field(c).Name().compare(QStringLiteral("USUSSTAT"), Qt::CaseInsensitive) == 0)
            stat = c;
    ASSERT_GE(stat, 0);
    EXPECT_EQ(w.DBGrid2->model()->text(0, stat), LangText(22, 42));
    EXPECT_TRUE(w.DBGrid2->column(stat).locked);

    // A row chosen in the user grid fills the boxes.
    w.DBGrid2->setCurrentCell(1, 0);
    EXPECT_EQ(w.txtOpera->text(), QStringLiteral("OPER1   "));
    // The machines' parent (the station) is still empty: no rows.
    QTest::mouseClick(w.txtMaqui, Qt::LeftButton);
    EXPECT_EQ(w.NivelActual, QStringLiteral("MXE"));
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 0);
    EXPECT_EQ(Filas(w.DBGrid2), (QStringList{QStringLiteral("***"), QStringLiteral("PRENSA1"), QStringLiteral("TORNO1"),
                                             QStringLiteral("TORNO2")}));
    // cmdCXP does nothing without a right row (and is off here anyway).
    w.cmdCXP_Click();
    EXPECT_EQ(w.NivelActual, QStringLiteral("MXE"));
}

TEST_F(Ventana, AUserWithoutTheAdministrationRightStartsAtHisStations)
{
    EstadoGlobal& g = Globales();
    g.UsuarioActual = QStringLiteral("OPER1");
    g.DerechosUsuario = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111000000"), 60);
    VTC w;
    w.Comando = QStringLiteral("OPER:OPER1   ");
    Abre(w);
    EXPECT_FALSE(w.AdministraUsuarios);
    EXPECT_FALSE(w.txtOpera->isEnabled());
    EXPECT_FALSE(w.cmdOpera->isEnabled());
    EXPECT_EQ(w.NivelActual, QStringLiteral("EXU"));
    EXPECT_EQ(Filas(w.DBGrid1), QStringList{QStringLiteral("E1")});
    EXPECT_EQ(w.lblD1->text(), LangText(1, 44) + QStringLiteral("  OPER1   "));
    EXPECT_EQ(w.txtEstac->text(), QStringLiteral("E1      "));
    EXPECT_EQ(w.txtEstacD->text(), QStringLiteral("Línea de mecanizado"));
}

TEST_F(Ventana, TabWalksDownTheTreeAndEachLevelPositionsOnItsRememberedCode)
{
    VTC w;
    w.Comando = QStringLiteral("OPER:ADMIN   ESTA:E2      MAQI:TORNO9  ");
    w.DescEstac = QStringLiteral("Línea de ensamble");
    Abre(w);
    EXPECT_EQ(w.NivelActual, QStringLiteral("USU"));
    EXPECT_EQ(w.ParadasTab(), (QList<QWidget*>{w.txtOpera, w.txtBuscar2, w.DBGrid2, w.txtEstac}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.NivelActual, QStringLiteral("EXU"));
    EXPECT_EQ(Filas(w.DBGrid1), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    // E2 was remembered: the right grid stands on it.
    EXPECT_EQ(w.DBGrid1->Row(), 1);
    EXPECT_EQ(w.txtEstac->text(), QStringLiteral("E2      "));
    EXPECT_EQ(w.ParadasTab(), (QList<QWidget*>{w.txtOpera, w.txtBuscar2, w.DBGrid2, w.txtBuscar1, w.DBGrid1, w.txtMaqui}));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.NivelActual, QStringLiteral("MXE"));
    // TORNO9 is no machine of E2: the first row, whose change fills the boxes.
    EXPECT_EQ(w.DBGrid1->Row(), 0);
    EXPECT_EQ(w.txtMaqui->text(), QStringLiteral("PRENSA1 "));
    EXPECT_EQ(w.txtMaquiD->text(), QStringLiteral("Prensa 1"));
    EXPECT_EQ(w.lblD1->text(), LangText(2, 44) + QStringLiteral("  E2      "));
    // Down to the characteristics, then round to the users.
    for (int nivel = 0; nivel < 3; ++nivel)
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.NivelActual, QStringLiteral("CXF"));
    EXPECT_TRUE(w.cmdRepo3->isVisible());
    EXPECT_TRUE(w.cmdCXP->isEnabled());
    EXPECT_EQ(w.ParadasTab().back(), w.txtOpera);
}

TEST_F(Ventana, ARowChosenByItsSelectorTakesTheFocusToItsGrid)
{
    VTC w;
    Abre(w);
    w.txtBuscar2->setFocus(Qt::OtherFocusReason);
    QHeaderView* h = w.DBGrid2->split(0)->verticalHeader();
    ASSERT_TRUE(h->isVisible());
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->width() / 2, h->sectionViewportPosition(1) + h->sectionSize(1) / 2));
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid2->split(0));
    EXPECT_EQ(w.txtOpera->text(), QStringLiteral("OPER1   ")) << "the row change fills the user's boxes";
    EXPECT_EQ(w.NivelActual, QStringLiteral("USU"));
}

TEST_F(Ventana, SearchesFindACodePrefixLeaveNoRowWithoutMatchAndStartOverWhenCleared)
{
    VTC w;
    w.Comando = QStringLiteral("FORM:DIMEN   ");
    Abre(w);
    QTest::mouseClick(w.txtCarac, Qt::LeftButton);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    EXPECT_EQ(Filas(w.DBGrid1), (QStringList{QStringLiteral("ACABADO"), QStringLiteral("DIAM"), QStringLiteral("LONG"),
                                             QStringLiteral("RUGOS")}));
    struct Caso {
        QLineEdit* caja;
        grid::TDBGrid* grid;
        const char* texto;
        int fila;  // -1: no current row
    } casos[] = {
        {w.txtBuscar1, w.DBGrid1, "lo", 2},
        {w.txtBuscar1, w.DBGrid1, "X", -1},
        {w.txtBuscar1, w.DBGrid1, "o'b", -1},
        {w.txtBuscar1, w.DBGrid1, "", 0},
        {w.txtBuscar2, w.DBGrid2, "RA", 6},
        {w.txtBuscar2, w.DBGrid2, "Q", -1},
        {w.txtBuscar2, w.DBGrid2, "   ", 0},
    };
    ui::TestUi ui;  // no box may show
    for (const Caso& c : casos) {
        Escribe(c.caja, QLatin1String(c.texto));
        EXPECT_EQ(c.grid->Row(), c.fila) << c.texto;
    }
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(Filas(w.DBGrid2).value(6), QStringLiteral("RAYAS"));
    // The right grid's search moved its row: the boxes follow it.
    Escribe(w.txtBuscar1, QStringLiteral("RU"));
    EXPECT_EQ(w.txtCarac->text(), QStringLiteral("RUGOS   "));
}

TEST_F(Ventana, TheFilterBarSkipsEmptyCellsCompletesOneLetterAndResetsOnAnError)
{
    VTC w;
    Abre(w);
    QTest::mouseClick(w.txtCarac, Qt::LeftButton);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    const int todas = int(w.DBGrid2->model()->dataRows());
    QLineEdit* clave = w.DBGrid2->filterBox(0);
    QLineEdit* unidad = w.DBGrid2->filterBox(2);
    ASSERT_TRUE(clave && unidad);
    QTest::mouseClick(clave, Qt::LeftButton);
    QTest::keyClicks(clave, QStringLiteral("%"));
    EXPECT_EQ(w.DBGrid2->model()->dataRows(), todas);
    QTest::keyClick(clave, Qt::Key_Backspace);
    QTest::keyClicks(clave, QStringLiteral("R"));
    EXPECT_EQ(clave->text(), QStringLiteral("R%"));
    EXPECT_EQ(Filas(w.DBGrid2), (QStringList{QStringLiteral("RAYAS"), QStringLiteral("RUGOS")}));
    EXPECT_TRUE(clave->hasFocus());
    QTest::keyClicks(unidad, QStringLiteral("u"));
    EXPECT_EQ(Filas(w.DBGrid2), QStringList{QStringLiteral("RUGOS")});
    EXPECT_EQ(Globales().FiltroActivo, QStringLiteral("CARCLAVE LIKE 'R%%' AND CARUNIDM LIKE 'u%%'"));

    // The users' tries are a number: a text there is refused and clears the bar.
    QTest::mouseClick(w.txtOpera, Qt::LeftButton);
    ASSERT_EQ(w.NivelActual, QStringLiteral("USU"));
    int intentos = -1;
    for (int c = 0; c < w.Data2.Recordset().FieldCount(); ++c)
        if (w.Data2.Recordset().field(c).Name().compare(QStringLiteral("UsuTries"), Qt::CaseInsensitive) == 0)
            intentos = c;
    ASSERT_GE(intentos, 0);
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    QTest::keyClicks(w.DBGrid2->filterBox(0), QStringLiteral("A"));
    QTest::keyClicks(w.DBGrid2->filterBox(intentos), QStringLiteral("x"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTC. DBGrid2_FilterChange\n\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("USUCLAVE LIKE 'A%%' AND UsuTries = x")));
    EXPECT_EQ(w.DBGrid2->filterText(0), QString());
    EXPECT_EQ(w.DBGrid2->model()->dataRows(), 2);
}

TEST_F(Ventana, HeadingClicksSortTheirGridAtTheirLevelOnly)
{
    VTC w;
    w.Comando = QStringLiteral("FORM:INSPEC  ");
    Abre(w);
    QTest::mouseClick(w.txtCarac, Qt::LeftButton);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    EXPECT_EQ(Filas(w.DBGrid1), (QStringList{QStringLiteral("COLOR"), QStringLiteral("DEFECTO"), QStringLiteral("GOLPES"),
                                             QStringLiteral("RAYAS")}));
    w.DBGrid1_HeadClick(1);  // CXFPOSIC
    EXPECT_EQ(Filas(w.DBGrid1), (QStringList{QStringLiteral("RAYAS"), QStringLiteral("GOLPES"), QStringLiteral("COLOR"),
                                             QStringLiteral("DEFECTO")}));
    EXPECT_EQ(w.DBGrid1->Col(), 1);
    w.DBGrid1_HeadClick(1);
    EXPECT_EQ(Filas(w.DBGrid1).first(), QStringLiteral("DEFECTO"));
    w.DBGrid2_HeadClick(0);  // CARCLAVE descending
    EXPECT_EQ(Filas(w.DBGrid2).first(), QStringLiteral("RUGOS"));
    // Another level keeps its own order; back here, the order is kept.
    QTest::mouseClick(w.txtForma, Qt::LeftButton);
    EXPECT_EQ(Filas(w.DBGrid2).first(), QStringLiteral("DIMEN"));
    QTest::mouseClick(w.txtCarac, Qt::LeftButton);
    EXPECT_EQ(Filas(w.DBGrid1).first(), QStringLiteral("DEFECTO"));
    EXPECT_EQ(Filas(w.DBGrid2).first(), QStringLiteral("RUGOS"));
}

TEST_F(Ventana, EachListingButtonOpensTheListingOfItsLevel)
{
    VTC w;
    w.Comando = QStringLiteral("OPER:ADMIN   ESTA:E1      MAQI:TORNO1  PART:EJE-100         FORM:DIMEN   ");
    Abre(w);
    struct Caso {
        QLineEdit* caja;
        const char* repo1;
        const char* repo2;
        const char* repo3;
    } casos[] = {
        {w.txtOpera, "", "VTUsu", ""},        {w.txtEstac, "VTExU", "VTEst", ""}, {w.txtMaqui, "VTMxE", "VTMaq", ""},
        {w.txtProdu, "VTPxM", "VTPro", ""},   {w.txtForma, "VTFxP", "VTFrm", ""}, {w.txtCarac, "VTCxP", "VTCar", "VTCxF"},
    };
    for (const Caso& c : casos) {
        QTest::mouseClick(c.caja, Qt::LeftButton);
        QPushButton* botones[] = {w.cmdRepo1, w.cmdRepo2, w.cmdRepo3};
        const char* esperados[] = {c.repo1, c.repo2, c.repo3};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(w.ListadoBoton(k + 1), QLatin1String(esperados[k])) << w.NivelActual.toStdString() << k;
            EXPECT_EQ(botones[k]->isVisible(), *esperados[k] != 0) << w.NivelActual.toStdString() << k;
            if (!*esperados[k])
                continue;
            // The listing window is modal: a timer answers it as a person would.
            QString abierto;
            QTimer cierra;
            QObject::connect(&cierra, &QTimer::timeout, [&] {
                if (auto* d = qobject_cast<VTCRep*>(QApplication::activeModalWidget())) {
                    abierto = d->Reporte + u'|' + d->windowTitle();
                    d->reject();
                }
            });
            cierra.start(10);
            QTest::mouseClick(botones[k], Qt::LeftButton);
            cierra.stop();
            // Back from the listing, the window is active again (offscreen
            // no window manager gives it back).
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            EXPECT_TRUE(abierto.startsWith(QLatin1String(esperados[k]) + u'|')) << abierto.toStdString();
            EXPECT_GT(abierto.size(), qsizetype(strlen(esperados[k]) + 1));
        }
    }
}

TEST_F(Ventana, AWindowMadeSmallerSnapsBackAndALargerOneScalesItsControls)
{
    VTC w;
    Abre(w);
    const QSize diseno(vb::TwipsToPixels(13560), vb::TwipsToPixels(7560));
    EXPECT_EQ(w.size(), diseno);
    w.resize(diseno.width() / 2, diseno.height() / 2);
    EXPECT_EQ(w.size(), diseno);
    const QRect antes = w.DBGrid2->geometry();
    w.resize(diseno.width() * 2, diseno.height() * 2);
    QApplication::processEvents();
    EXPECT_NEAR(w.DBGrid2->width(), antes.width() * 2, 3);
    EXPECT_NEAR(w.DBGrid2->height(), antes.height() * 2, 3);
    EXPECT_NEAR(w.DBGrid2->x(), antes.x() * 2, 3);
    EXPECT_EQ(w.NivelActual, QStringLiteral("USU"));
    EXPECT_TRUE(w.txtOpera->hasFocus());
}

// A catalog larger than a screen: the left grid reads the codes' ends and
// the rows it paints, and its search, filter, sort and positioning find the
// rows a whole read finds.
TEST_F(Ventana, TheLeftGridReadsWhatItShowsAndStillSearchesFiltersAndSorts)
{
    db::KeysetRows::setPaging(16, 4);
    db::KeysetRows::setLazyKeys(0, 32);
    struct Restaura {
        ~Restaura()
        {
            db::KeysetRows::setPaging(256, 8);
            db::KeysetRows::setLazyKeys(50000, 4096);
        }
    } restaura;
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        con.BeginTrans();
        for (int i = 0; i < 500; ++i)
            con.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, 'mm')"),
                        {QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Zeta")});
        con.CommitTrans();
    }
    const auto todas = [](const QString& orden) {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        db::Recordset rs;
        rs.Open(QStringLiteral("Select CARCLAVE from CAR") + orden, con, db::CursorType::Static, db::LockType::ReadOnly);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString().trimmed();
        return out;
    };
    VTC w;
    w.Comando = QStringLiteral("FORM:DIMEN   ");
    Abre(w);
    QTest::mouseClick(w.txtCarac, Qt::LeftButton);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    ASSERT_EQ(w.Data2.Recordset().cursorType(), db::CursorType::Keyset);
    w.DBGrid2->grab();
    EXPECT_LE(w.DBGrid2->model()->rowsRead(), 100) << "of more than 500";

    const QStringList ascendente = todas(QStringLiteral(" order by CARCLAVE"));
    ui::TestUi ui;  // no box may show
    for (const char* texto : {"RA", "Z0450", "z0499", "Z1"}) {
        Escribe(w.txtBuscar2, QLatin1String(texto));
        const auto fila = std::find_if(ascendente.begin(), ascendente.end(),
                                       [&](const QString& c) { return c.startsWith(QLatin1String(texto), Qt::CaseInsensitive); });
        EXPECT_EQ(w.DBGrid2->Row(), fila == ascendente.end() ? -1 : int(fila - ascendente.begin())) << texto;
    }
    EXPECT_EQ(Filas(w.DBGrid2), ascendente);

    QLineEdit* clave = w.DBGrid2->filterBox(0);
    ASSERT_TRUE(clave);
    QTest::keyClicks(clave, QStringLiteral("R"));
    EXPECT_EQ(Filas(w.DBGrid2), (QStringList{QStringLiteral("RAYAS"), QStringLiteral("RUGOS")}));
    QTest::keyClick(clave, Qt::Key_Backspace);
    QTest::keyClick(clave, Qt::Key_Backspace);

    w.DBGrid2_HeadClick(0);  // CARCLAVE descending
    EXPECT_EQ(Filas(w.DBGrid2), todas(QStringLiteral(" order by CARCLAVE DESC")));
    w.DBGrid2_HeadClick(1);  // the description, its ties in the engine's order
    EXPECT_EQ(Filas(w.DBGrid2), todas(QStringLiteral(" order by CARDESC1 ASC")));
    EXPECT_TRUE(ui.shown().isEmpty());
}

} // namespace
