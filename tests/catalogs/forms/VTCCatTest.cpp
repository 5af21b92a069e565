#include "catalogs/forms/VTCCat.h"

#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "catalogs/CatalogoIntacto.h"
#include "catalogs/forms/TecleoGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Listas : public vt::test::CatalogoIntacto {
protected:
    // "list/key=value" of every item, in key order.
    static QStringList Elementos()
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        db::Recordset rs;
        rs.Open(QStringLiteral("Select AXCTABLA, AXCCLAVE, AXCVALOR from AXC order by AXCTABLA, AXCCLAVE"), con);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString() + u'/' + rs.value(1).toString() + u'=' + rs.value(2).toString();
        return out;
    }
    static QStringList Columna(grid::TDBGrid* g, int col)
    {
        QStringList out;
        for (int r = 0; r < g->model()->dataRows(); ++r)
            out << g->model()->text(r, col);
        return out;
    }
};

TEST_F(Listas, TheListsShowOnTheLeftAndTheChosenListsItemsOnTheRight)
{
    VTCCat w;
    QLineEdit catal;
    w.Destino.txtCatal = &catal;
    test::Abre(w);
    EXPECT_EQ(w.windowTitle(), LangText(0, 80));
    EXPECT_EQ(Columna(w.DBGrid1, 0),
              (QStringList{QStringLiteral("ACABADO"), QStringLiteral("COLOR"), QStringLiteral("DEFECTO")}));
    EXPECT_EQ(w.Label1->text(), LangText(55, 44) + QStringLiteral(" ACABADO"));
    EXPECT_EQ(Columna(w.DBGrid2, 1), (QStringList{QStringLiteral("BR"), QStringLiteral("MA"), QStringLiteral("SA")}));
    // Each description is captioned in its own language.
    const TablaIdiomaT& t = Globales().TablaIdioma;
    EXPECT_EQ(w.DBGrid2->column(2).caption, t.text(1, 2, 80) + QStringLiteral(" (40)"));
    EXPECT_EQ(w.DBGrid2->column(4).caption, t.text(2, 2, 80) + QStringLiteral(" (40)"));
    EXPECT_EQ(w.DBGrid2->column(5).caption, QStringLiteral("Descrição (40)"));
    EXPECT_EQ(w.DBGrid2->column(3).caption, LangText(3, 80));

    w.DBGrid1->setCurrentCell(1, 0);
    EXPECT_EQ(Columna(w.DBGrid2, 1), (QStringList{QStringLiteral("NOK"), QStringLiteral("OK")}));
    w.DBGrid1_DblClick();
    EXPECT_EQ(catal.text(), QStringLiteral("COLOR"));
}

TEST_F(Listas, ANewItemIsCompletedAndItsKeysCleanedByTheLanguage)
{
    ui::TestUi ui;
    VTCCat w;
    test::Abre(w);
    // An empty list name, key and value: the chosen list, "a/b" upper-cased, 1.
    test::TecleaCelda(w.DBGrid2, 3, 1, QStringLiteral("a/b"));
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(Elementos().contains(QStringLiteral("ACABADO/A/B=1")));
    // A refused character is dropped with one box.
    ui.answer(ui::Answer::Ok);
    test::TecleaCelda(w.DBGrid2, 4, 1, QStringLiteral("A;B"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(Elementos().contains(QStringLiteral("ACABADO/AB=1")));
    // In language 4 the "-" goes, a key in that language's script stays.
    Globales().IdiomaActual = 4;
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    test::TecleaCelda(w.DBGrid2, 5, 1, QStringLiteral("AB-1"));
    EXPECT_EQ(ui.shown().size(), 1);
    test::TecleaCelda(w.DBGrid2, 6, 1, QStringLiteral("缺陷"));
    const QStringList e = Elementos();
    EXPECT_TRUE(e.contains(QStringLiteral("ACABADO/AB1=1")));
    EXPECT_TRUE(e.contains(QStringLiteral("ACABADO/缺陷=1")));
    EXPECT_EQ(ui.shown().size(), 1);
}

TEST_F(Listas, ADuplicateKeyShowsTheWindowsBoxAndStoresNothing)
{
    ui::TestUi ui;
    VTCCat w;
    test::Abre(w);
    const QStringList antes = Elementos();
    ui.answer(ui::Answer::Ok);
    test::TecleaCelda(w.DBGrid2, 0, 1, QStringLiteral("MA"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("VTCCat. DBGrid2_Error\nDataError = ")));
    EXPECT_TRUE(ui.shown()[0].text.endsWith(LangText(4, 80)));
    EXPECT_EQ(ui.shown()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(Elementos(), antes);
    EXPECT_TRUE(w.ListaPendiente.isEmpty());
}

TEST_F(Listas, AnItemMovedToANewListShowsItOnTheLeftAfterTheWait)
{
    VTCCat w;
    w.EsperaLista = 0.3;
    test::Abre(w);
    test::TecleaCelda(w.DBGrid2, 0, 0, QStringLiteral("nueva"));
    EXPECT_EQ(w.ListaPendiente, QStringLiteral("NUEVA"));
    EXPECT_TRUE(Elementos().contains(QStringLiteral("NUEVA/BR=1")));
    // The window answers while it waits: a timer of its own still fires.
    bool atendida = false;
    QTimer::singleShot(100, &w, [&] { atendida = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ListaPendiente.isEmpty() && w.Label1->text().endsWith(u'A'); }, 3000));
    EXPECT_TRUE(atendida);
    EXPECT_EQ(Columna(w.DBGrid1, 0).last(), QStringLiteral("NUEVA"));
    EXPECT_EQ(w.ListaActual().value_or(QString()), QStringLiteral("NUEVA"));
    EXPECT_EQ(Columna(w.DBGrid2, 1), QStringList{QStringLiteral("BR")});
}

TEST_F(Listas, WithNoListsTheFirstItemTypedWithANameMakesTheList)
{
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        con.Execute(QStringLiteral("DELETE FROM AXC"));
    }
    VTCCat w;
    w.EsperaLista = 0.1;
    test::Abre(w);
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 0);
    EXPECT_EQ(w.DBGrid2->model()->dataRows(), 0);
    test::TecleaCelda(w.DBGrid2, 0, 0, QStringLiteral("L1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ListaActual() == QStringLiteral("L1"); }, 3000));
    EXPECT_EQ(Elementos(), QStringList{QStringLiteral("L1/..=1")});
}

} // namespace
