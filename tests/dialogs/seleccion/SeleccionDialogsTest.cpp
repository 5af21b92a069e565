#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/SelForm.h"
#include "dialogs/SeleDato.h"
#include "dialogs/DialConf.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/Modal.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>


namespace {

double at(int y, int m, int d, int h = 0, int n = 0)
{
    return vt::vb::DateSerial(y, m, d) + vt::vb::TimeSerial(h, n, 0);
}

void resetAll()
{
    vt::Globales().reset();
    vt::Parametros().reset();
    vt::Seleccion().reset();
}

class Dialogos : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        auto& c = vt::Globales().Caracteristicas;
        c.resize(5);
        const char* keys[] = {"", "DIAM", "LOTE", "PESO", "COLOR"};
        const char* kinds[] = {"", "V", "L", "V", "D"};
        const qint16 crit[] = {0, 3, 1, 3, 2};
        for (int i = 1; i < 5; ++i) {
            c[i].ClaveCar = keys[i];
            c[i].TipoAnalisis = kinds[i];
            c[i].Criticidad = crit[i];
        }
    }
    void TearDown() override { resetAll(); }
    QTemporaryDir dir;
};

TEST_F(Dialogos, SeleDatoShowsAndStoresTheSelection)
{
    auto& p = vt::Parametros().ParamGrafica;
    p.ModoDesde = 6;
    p.ModoHasta = 7;
    p.MuestraDesde = 4;
    p.MuestraHasta = 9;
    p.FechaDesde = at(2024, 3, 5, 8, 30);
    p.FechaHasta = at(2024, 3, 9, 17);
    p.FechaDesde2 = at(2023, 1, 1);
    p.FechaHasta2 = at(2023, 1, 2);
    p.SubgruposDesde = 3;
    p.SubgruposHasta = 4;
    p.CantidadDesde = 2;
    p.UnidadDesde = 3;
    p.CantidadHasta = 0;
    p.UnidadHasta = 4;
    p.ColumnaDesde = "COLOR";
    p.ColumnaHasta = "NADA";
    p.ColumnasSel = " 1-2 ";

    vt::SeleDato d;
    d.Filtro = "  [shift] = 2 and [Log] like 'x%' ";
    d.show();
    EXPECT_TRUE(d.opDesde[6]->isChecked());
    EXPECT_TRUE(d.opHasta[7]->isChecked());
    EXPECT_TRUE(d.cboSDC1->isEnabled());
    EXPECT_FALSE(d.MnumI->isEnabled());
    EXPECT_TRUE(d.cboColH->isEnabled());
    EXPECT_EQ(d.MnumI->text(), "4");
    EXPECT_EQ(d.dtpFecI->dateTime(), vt::vb::FromDate(p.FechaDesde));
    EXPECT_EQ(d.cboSDC1->count(), 100);
    EXPECT_EQ(d.cboSDC1->currentText(), "Mismo periodo-2");
    EXPECT_EQ(d.cboSHC1->itemText(5), "Mismo periodo+5");
    EXPECT_EQ(d.cboSDC2->currentText(), "Semana");
    EXPECT_EQ(d.cboSHC2->currentText(), "Mes");
    // The column combos list the text and coded columns only.
    EXPECT_EQ(d.cboColD->count(), 2);
    EXPECT_EQ(d.cboColD->currentText(), "COLOR");
    EXPECT_EQ(d.cboColH->currentText(), "LOTE");
    EXPECT_EQ(d.txtFiltro->text(), "[shift] = 2 and [Log] like 'x%'");
    EXPECT_EQ(d.txtColu->text(), "1-2");
    ASSERT_EQ(d.lstColumns->count(), 4);
    EXPECT_EQ(d.lstColumns->item(1)->text(), "2. LOTE");
    EXPECT_EQ(d.lstColumns->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(d.lstColumns->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(d.opFecha2->isVisible());

    // Clicking an option moves the enabled input with it.
    d.opDesde[0]->click();
    EXPECT_TRUE(d.MnumI->isEnabled());
    EXPECT_FALSE(d.cboSDC1->isEnabled());

    d.MnumI->setText("0");
    d.MNumF->setText("0");
    d.txtSDSg->setText("1");
    d.cboSHC2->setCurrentIndex(1);
    d.bOK->click();
    EXPECT_EQ(p.ModoDesde, 0);
    EXPECT_EQ(p.ModoHasta, 7);
    EXPECT_EQ(p.MuestraDesde, 1);
    EXPECT_EQ(p.MuestraHasta, 1);
    EXPECT_EQ(p.SubgruposDesde, 2);
    EXPECT_EQ(p.SubgruposHasta, 4);
    EXPECT_EQ(p.CantidadDesde, 2);
    EXPECT_EQ(p.UnidadHasta, 1);
    EXPECT_EQ(p.ColumnaDesde, "COLOR");
    EXPECT_EQ(p.ColumnaHasta, "LOTE");
    EXPECT_DOUBLE_EQ(p.FechaDesde, at(2024, 3, 5, 8, 30));
    EXPECT_EQ(d.Filtro, "TURNO = 2 and BITACORA like 'x%'");
    EXPECT_EQ(p.ColumnasSel, "1-2");
    EXPECT_EQ(vt::Seleccion().CaractSelec, "_DIAM?_LOTE?");
    // Without the second range it is left as it was.
    EXPECT_DOUBLE_EQ(p.FechaDesde2, at(2023, 1, 1));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Dialogos, SeleDatoOpensWhollyOnTheScreen)
{
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    // A parent in the middle of the screen, and one at its right edge: the
    // dialog is centred on it with its full width, pushed back on the screen.
    const struct {
        QRect padre;
        bool centrado;
    } casos[] = {{QRect(pantalla.center() - QPoint(150, 100), QSize(300, 200)), true},
                 {QRect(pantalla.right() - 300, pantalla.top() + 20, 300, 200), false}};
    for (const auto& c : casos) {
        QWidget padre;
        padre.setGeometry(c.padre);
        padre.show();
        vt::SeleDato d(&padre);
        d.show();
        QCoreApplication::processEvents();
        const QRect marco = d.frameGeometry();
        if (marco.width() <= pantalla.width()) {
            EXPECT_TRUE(pantalla.contains(marco)) << marco.x() << "+" << marco.width();
            EXPECT_TRUE(pantalla.contains(d.bOK->mapToGlobal(d.bOK->rect().bottomRight())));
            if (c.centrado) {
                EXPECT_LE(std::abs(marco.center().x() - c.padre.center().x()), 2);
            }
        } else {
            // A screen narrower than the dialog: at least its left part shows.
            EXPECT_EQ(marco.left(), pantalla.left()) << marco.width();
        }
        EXPECT_GE(marco.top(), pantalla.top());
        d.hide();
        // Shown again, it keeps its place and size.
        const QRect antes = d.geometry();
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.geometry(), antes);
    }
}

TEST_F(Dialogos, CaptionsComeFromTheLanguageTable)
{
    auto& g = vt::Globales();
    g.RutaConf = dir.path() + "/OMx/";
    QDir().mkpath(g.RutaConf);
    ASSERT_TRUE(QFile::copy(vt::test::buildPath("OMx/VTLang.OMX"), g.RutaConf + "VTLang.OMX"));
    ASSERT_TRUE(vt::InitIdioma().ok());
    g.IdiomaActual = 2;
    vt::SeleDato d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Data selection");
    EXPECT_EQ(d.opHasta[2]->text(), "Last sample of the column");
    EXPECT_EQ(d.cboSHC2->itemText(5), "Year");
    EXPECT_EQ(d.cboSDC1->itemText(1), "Same period-1");
    EXPECT_EQ(d.chkNivel[3]->text(), "Critical");
    EXPECT_EQ(d.bOK->text(), "OK");
}

TEST_F(Dialogos, EmptyDatesOfferToday)
{
    auto& p = vt::Parametros().ParamGrafica;
    p.FechaDesde = 0;
    p.FechaHasta = 0;
    vt::SeleDato d;
    d.show();
    EXPECT_EQ(d.dtpFecI->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(d.dtpFecF->date(), QDate::currentDate());
    EXPECT_NE(d.dtpFecI->date().year(), 1899);
}

TEST_F(Dialogos, AliasesStayWhenTheFormatUsesTheName)
{
    auto c = vt::Globales().Caracteristicas;
    EXPECT_EQ(vt::ReemplazaAlias("[shift] = 2", c), "TURNO = 2");
    c[3].ClaveCar = "SHIFT";
    EXPECT_EQ(vt::ReemplazaAlias("[shift] = 2 and [DATETIME] > #1/1/2024#", c), "[shift] = 2 and FECHA > #1/1/2024#");
}

TEST_F(Dialogos, CriticalityChecksTheListAndMakesItTheSource)
{
    vt::SeleDato d;
    d.show();
    QTest::keyClicks(d.txtColu, "4");
    d.chkNivel[3]->click();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.lstColumns->item(i)->checkState() == Qt::Checked, i == 0 || i == 2) << i;
    d.bOK->click();
    EXPECT_EQ(vt::Parametros().ParamGrafica.ColumnasSel, "1,3");
    EXPECT_EQ(vt::Seleccion().CaractSelec, "_DIAM?_PESO?");
    EXPECT_EQ(vt::Seleccion().NivelesCriticos[3], 1);
    EXPECT_EQ(vt::Seleccion().NivelesCriticos[1], 0);
}

TEST_F(Dialogos, FilterBoxHelpsWhileTyping)
{
    vt::SeleDato d;
    d.show();
    d.txtFiltro->clear();
    QTest::keyClicks(d.txtFiltro, "LOTE =");
    EXPECT_EQ(d.txtFiltro->text(), "LOTE = ' '");
    EXPECT_EQ(d.txtFiltro->selectionStart(), 8);
    QTest::keyClicks(d.txtFiltro, "A");
    EXPECT_EQ(d.txtFiltro->text(), "LOTE = 'A'");

    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    d.txtFiltro->clear();
    QTest::keyClicks(d.txtFiltro, "ANCHO =");
    EXPECT_EQ(d.txtFiltro->text(), "ANCHO =");
    EXPECT_EQ(ui.last().text, QString::fromUtf8("El campo ANCHO no es válido"));
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
}

TEST_F(Dialogos, SecondRangeAndSavedDefault)
{
    auto& g = vt::Globales();
    g.RutaApp = dir.path() + "/";
    g.RutaConf = dir.path() + "/OMx/";
    QDir().mkpath(g.RutaConf);
    auto& p = vt::Parametros().ParamGrafica;
    p.FiltroSel = "N > 3";
    p.ModoDesde = 1;
    p.ModoHasta = 5;
    p.FechaDesde2 = at(2023, 1, 1);
    p.FechaHasta2 = at(2023, 1, 2);
    vt::Seleccion().SegundoPeriodo = true;

    vt::SeleDato d;
    d.SegundaFecha = true;
    d.show();
    EXPECT_TRUE(d.opFecha2->isVisible());
    EXPECT_TRUE(d.opFecha2->isChecked());
    EXPECT_EQ(d.dtpFecF2->dateTime(), vt::vb::FromDate(at(2023, 1, 2)));
    d.dtpFecI2->setDateTime(vt::vb::FromDate(at(2022, 6, 1, 6)));
    d.txtSHSG->setText("7");
    d.Check1->setChecked(true);
    vt::test::OnModal([](QWidget* w) {
        auto* c = qobject_cast<vt::DialConf*>(w);
        ASSERT_NE(c, nullptr);
        c->Option3->click();
        c->cmdAplicar->click();
    });
    d.bOK->click();
    EXPECT_DOUBLE_EQ(p.FechaDesde2, at(2022, 6, 1, 6));

    vt::ParamGraficaT leido;
    ASSERT_TRUE(vt::LeeSeleData(g.RutaConf + "SeleData.OMX", leido).ok());
    EXPECT_EQ(leido.ModoDesde, 1);
    EXPECT_EQ(leido.ModoHasta, 5);
    EXPECT_EQ(leido.SubgruposHasta, 7);
    EXPECT_DOUBLE_EQ(leido.FechaDesde2, at(2022, 6, 1, 6));
    EXPECT_EQ(leido.FiltroSel, "N > 3");
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        auto& g = vt::Globales();
        g.TipoBD = "[JET4]";
        g.IdiomaActual = 1;
        const QString path = dir.filePath("Veltrano.MDB");
        g.CadenaConfig = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
        vt::db::Conexion::CreateJetDatabase(path);
        g.ConConfig.Open(g.CadenaConfig);
        auto& c = g.ConConfig;
        c.Execute("CREATE TABLE FRM (FRMCLAVE TEXT(8), FRMDESC1 TEXT(40))");
        c.Execute("CREATE TABLE PRO (PROCLAVE TEXT(16), PRODESC1 TEXT(40))");
        c.Execute("CREATE TABLE CAR (CARCLAVE TEXT(8), CARDESC1 TEXT(40))");
        c.Execute("CREATE TABLE MAQ (MAQCLAVE TEXT(8), MAQDESC1 TEXT(40))");
        c.Execute("CREATE TABLE EST (ESTCLAVE TEXT(8), ESTDESC1 TEXT(40))");
        c.Execute("CREATE TABLE MXE (MXEMAQUI TEXT(8), MXEESTAC TEXT(8))");
        for (const char* k : {"***", "PA1", "PB2", "XC3", "ZZ"})
            c.Execute("INSERT INTO PRO VALUES (?, ?)", {QString(k), QString("Producto ") + k});
        for (const char* k : {"C1", "C2"})
            c.Execute("INSERT INTO CAR VALUES (?, 'x')", {QString(k)});
        c.Execute("INSERT INTO FRM VALUES ('***', 'x')");
        c.Execute("INSERT INTO FRM VALUES ('F1', 'Uno')");
        c.Execute("INSERT INTO FRM VALUES ('G1', 'Dos')");
        c.Execute("INSERT INTO MAQ VALUES ('***', 'x')");
        c.Execute("INSERT INTO MAQ VALUES ('M1', 'Prensa')");
        c.Execute("INSERT INTO MAQ VALUES ('M2', 'Torno')");
        c.Execute("INSERT INTO EST VALUES ('E1', 'Norte')");
        c.Execute("INSERT INTO EST VALUES ('E2', 'Sur')");
        c.Execute("INSERT INTO MXE VALUES ('M1', 'E1')");
        c.Execute("INSERT INTO MXE VALUES ('M1', 'E2')");
    }
    void TearDown() override { resetAll(); }

    // The keys of the rows the grid shows (the filter applied).
    static QStringList keys(const vt::SelForm& f, int column = 0)
    {
        QStringList out;
        const vt::grid::GridModel* m = f.Table1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // Types into the filter box of `column` as the operator does.
    static void type(vt::SelForm& f, int column, const QString& text)
    {
        QLineEdit* box = f.Table1->filterBox(column);
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, text);
    }
    static void clearFilter(vt::SelForm& f, int column)
    {
        QLineEdit* box = f.Table1->filterBox(column);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    // A click on a row's record selector toggles its selection.
    static void clickRow(vt::SelForm& f, int row)
    {
        vt::grid::GridSplit* s = f.Table1->split(0);
        const QRect cell = s->visualRect(f.Table1->model()->index(row, 0));
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QTemporaryDir dir;
};

TEST_F(Picker, ListsWithoutTheWildcardRowAndSelectsWhatExists)
{
    auto& s = vt::Seleccion();
    s.SelProductos.asigna({"XC3", "GONE", "PA1"});
    vt::SelForm f;
    f.Tipo = "PRODU";
    f.show();
    EXPECT_EQ(keys(f), QStringList({"PA1", "PB2", "XC3", "ZZ"}));
    EXPECT_EQ(f.BMCount->text(), "2");
    clickRow(f, 1);
    EXPECT_EQ(f.BMCount->text(), "3");
    f.cmdAceptar->click();
    EXPECT_EQ(s.SelProductos.lista(), QStringList({"XC3", "PA1", "PB2"}));
    EXPECT_EQ(s.SelProductos.Cuenta, 3);
}

TEST_F(Picker, FilterBarNarrowsTheRows)
{
    vt::SelForm f;
    f.Tipo = "PRODU";
    f.show();
    ASSERT_EQ(f.Table1->columnCount(), 2);
    ASSERT_TRUE(f.Table1->filterBar());
    type(f, 0, "A");
    EXPECT_EQ(f.Table1->filterText(0), "%A");
    EXPECT_EQ(keys(f), QStringList({"PA1"}));
    // A row picked while filtered stays picked when the filter changes.
    clickRow(f, 0);
    EXPECT_EQ(f.BMCount->text(), "1");
    clearFilter(f, 0);
    EXPECT_EQ(keys(f), QStringList({"PA1", "PB2", "XC3", "ZZ"}));
    EXPECT_TRUE(f.Table1->selectionModel()->isRowSelected(0, {}));
    clickRow(f, 0);
    EXPECT_EQ(f.BMCount->text(), "0");
    type(f, 1, "producto p");
    EXPECT_EQ(keys(f), QStringList({"PA1", "PB2"}));
    // "Todo" takes the rows as filtered.
    f.BTodo->click();
    EXPECT_EQ(f.BMCount->text(), "2");
    f.cmdAceptar->click();
    EXPECT_EQ(vt::Seleccion().SelProductos.lista(), QStringList({"PA1", "PB2"}));

    // A quote typed is a character of the text, not the end of it.
    vt::Globales().ConConfig.Execute("INSERT INTO PRO VALUES ('D''ARC', 'Producto D')");
    vt::SelForm q;
    q.Tipo = "PRODU";
    q.show();
    type(q, 0, "d'");
    EXPECT_EQ(keys(q), QStringList({"D'ARC"}));
}

TEST_F(Picker, NumberAndDateColumnsOfTheFilterBar)
{
    auto& c = vt::Globales().ConConfig;
    c.Execute("DROP TABLE PRO");
    c.Execute("CREATE TABLE PRO (PROCLAVE TEXT(16), PRODESC1 INTEGER)");
    c.Execute("INSERT INTO PRO VALUES ('P1', 12)");
    c.Execute("INSERT INTO PRO VALUES ('P2', 7)");
    c.Execute("INSERT INTO PRO VALUES ('Q3', 12)");
    c.Execute("DROP TABLE FRM");
    c.Execute("CREATE TABLE FRM (FRMCLAVE TEXT(8), FRMDESC1 DATETIME)");
    c.Execute("INSERT INTO FRM VALUES ('F1', #2024-01-01#)");
    c.Execute("INSERT INTO FRM VALUES ('G1', #2024-02-01#)");

    vt::SelForm f;
    f.Tipo = "PRODU";
    f.show();
    type(f, 1, "12");
    EXPECT_EQ(keys(f), QStringList({"P1", "Q3"}));
    type(f, 0, "Q");
    EXPECT_EQ(keys(f), QStringList({"Q3"}));
    // A number column given no number is reported and every filter cleared.
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    type(f, 1, "x");
    EXPECT_TRUE(ui.last().text.startsWith("SelForm. Table1_FilterChange\n\nADODB.Recordset\n"));
    EXPECT_TRUE(ui.last().text.contains("PROCLAVE LIKE '%Q%' AND PRODESC1 = 12x\n3001.- "));
    EXPECT_EQ(f.Table1->filterText(0), "");
    EXPECT_EQ(f.Table1->filterText(1), "");
    EXPECT_EQ(keys(f), QStringList({"P1", "P2", "Q3"}));

    // A date column's filter is ignored; the other conditions still apply.
    vt::SelForm g;
    g.Tipo = "FORMA";
    g.show();
    type(g, 1, "zz");
    EXPECT_EQ(keys(g), QStringList({"F1", "G1"}));
    type(g, 0, "G");
    EXPECT_EQ(keys(g), QStringList({"G1"}));
}

TEST_F(Picker, AcceptingNothingKeepsTheSelection)
{
    vt::SelForm formats;
    formats.Tipo = "FORMA";
    formats.Modo = "ALL";
    formats.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formats.isVisible(); }, 5000));
    EXPECT_EQ(vt::Seleccion().SelFormatos.lista(), QStringList({"F1", "G1"}));

    auto& s = vt::Seleccion();
    s.SelCaract.asigna({"GONE"});
    vt::SelForm f;
    f.Tipo = "CARAC";
    f.show();
    EXPECT_EQ(keys(f), QStringList({"C1", "C2"}));
    EXPECT_EQ(f.BMCount->text(), "0");
    f.cmdAceptar->click();
    EXPECT_EQ(s.SelCaract.lista(), QStringList({"GONE"}));
}

TEST_F(Picker, UnattendedModeTakesEveryMachineStation)
{
    vt::SelForm f;
    f.Tipo = "MAQUI";
    f.Modo = "AUTO";
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
    EXPECT_EQ(keys(f), QStringList({"M1", "M1", "M2"}));
    EXPECT_EQ(keys(f, 2), QStringList({"E1", "E2", ""}));
    EXPECT_EQ(vt::Seleccion().SelMaquinas.lista(), QStringList({"M1", "M1", "M2"}));
}

TEST_F(Picker, AllModeShownModallyChoosesAndReturns)
{
    vt::SelForm f;
    f.Tipo = "FORMA";
    f.Modo = "ALL";
    // Should the choice never come, the guard ends the loop and the test fails.
    bool guard = false;
    QTimer::singleShot(5000, &f, [&] {
        guard = true;
        f.reject();
    });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_FALSE(guard);
    EXPECT_EQ(vt::Seleccion().SelFormatos.lista(), QStringList({"F1", "G1"}));
}

TEST_F(Picker, RepeatedPreselectedKeyStaysSelected)
{
    // M1 stands in two stations, so its key comes twice.
    vt::Seleccion().SelMaquinas.asigna({"M1", "M1"});
    vt::SelForm f;
    f.Tipo = "MAQUI";
    f.show();
    ASSERT_EQ(keys(f), QStringList({"M1", "M1", "M2"}));
    EXPECT_TRUE(f.Table1->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(f.BMCount->text(), "1");
    f.BTodo->click();
    EXPECT_EQ(f.BMCount->text(), "3");
}

// The selection may hold a key as a user typed it; the database finds the
// row whatever its case and trailing blanks, and so must the preselection.
TEST_F(Picker, PreselectsKeysAsTheDatabaseMatchesThem)
{
    struct Caso {
        QStringList seleccion;
        QList<int> filas;      // rows of PA1, PB2, XC3, ZZ that come up selected
        QStringList aceptada;  // the selection after accepting
    };
    const QList<Caso> casos{
        {{"pa1"}, {0}, {"PA1"}},
        {{"XC3  ", "zz"}, {2, 3}, {"XC3", "ZZ"}},
        {{"pb2", "PB2 "}, {1}, {"PB2"}},
        {{"P A1", "PA", " PA1"}, {}, {"P A1", "PA", " PA1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.seleccion.join('|').toStdString());
        auto& s = vt::Seleccion();
        s.SelProductos.asigna(c.seleccion);
        vt::SelForm f;
        f.Tipo = "PRODU";
        f.show();
        ASSERT_EQ(keys(f), QStringList({"PA1", "PB2", "XC3", "ZZ"}));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(f.Table1->selectionModel()->isRowSelected(r, {}), c.filas.contains(r)) << r;
        EXPECT_EQ(f.BMCount->text().toStdString(), std::to_string(c.filas.size()));
        f.cmdAceptar->click();
        EXPECT_EQ(s.SelProductos.lista(), c.aceptada);
    }
}

} // namespace
