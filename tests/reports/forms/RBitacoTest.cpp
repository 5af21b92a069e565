#include "HojaMuestra.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "dialogs/Documentos.h"
#include "platform/db/Conexion.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/ReporteBitacora.h"
#include "reports/forms/RBitaco.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vt;

namespace {

// The log-book report on the sample's sheet.
class RBitacoForm : public test::HojaMuestra {
protected:
    // Runs Preparar on a window with the include options given.
    test::HtmlLeido prepara(RBitaco& w, std::array<bool, 4> incluir)
    {
        w.show();
        QCoreApplication::processEvents();
        for (size_t i = 0; i < 4; ++i)
            w.chkIncluir[i + 1]->setChecked(incluir[i]);
        QTest::mouseClick(w.bPreparar, Qt::LeftButton);
        if (w.adjuntar.isEmpty())
            return {};
        return test::LeeHtml(w.adjuntar);
    }
};

} // namespace

TEST_F(RBitacoForm, TheLogBookListsTheRowsTheOptionsAskWithTheirFlagsUnderTheLimitsAtThePeriodsEnd)
{
    fila(desde + 1.0 / 1440, 25.0, QStringLiteral("BR"), QStringLiteral("Se cambió\r\nel inserto <A&B>"));
    fila(desde + 2.0 / 1440, 25.051, QStringLiteral("BR"), QVariant());
    fila(desde + 3.0 / 1440, 25.05, QStringLiteral("XX"), QVariant());
    fila(desde + 4.0 / 1440, QVariant(), QStringLiteral("BR"), QStringLiteral("   "));
    fila(hasta + 1.0 / 1440, 30.0, QStringLiteral("BR"), QStringLiteral("fuera del periodo"));
    RBitaco w;
    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
    test::HtmlLeido h = prepara(w, {true, true, false, false});
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(abiertos, QStringList{w.adjuntar});
    EXPECT_TRUE(w.adjuntar.contains(QStringLiteral("_Reports/ReportedeBitácoras/ReportedeBitácoras_")));
    // the format's title table, then the sheet's title, then its rows
    ASSERT_GE(h.tablas.size(), 3);
    EXPECT_EQ(filas(h, 0).value(0), QStringList{QStringLiteral("DIMEN Dimensiones")});
    EXPECT_EQ(filas(h, 1).value(0).value(0), QStringLiteral("TORNO1  Torno CNC 1"));
    const QList<QStringList> t = filas(h, 2);
    ASSERT_EQ(t.size(), 7 + 2 + 1);
    const QStringList titulos{QStringLiteral("Muestra"), QStringLiteral("Fecha y hora"), QStringLiteral("T"),
                              QStringLiteral("Operador"), QStringLiteral("DIAM"), QStringLiteral("LONG"),
                              QStringLiteral("RUGOS"), QStringLiteral("ACABADO"), QStringLiteral("Bitácora")};
    EXPECT_EQ(t[0], titulos);
    EXPECT_EQ(t.last(), titulos);
    // limits in force at the period's end, in each characteristic's format
    EXPECT_EQ(t[4].mid(3, 5), (QStringList{QStringLiteral("Límite superior"), QStringLiteral("25.050"),
                                           QStringLiteral("100.20"), QStringLiteral("1.60"), QString()}));
    EXPECT_EQ(t[6].mid(3, 5), (QStringList{QStringLiteral("Límite inferior"), QStringLiteral("24.950"),
                                           QStringLiteral("99.80"), QString(), QString()}));
    // the note on one line, padded at 50; the flagged value; the value on the limit is not listed
    EXPECT_EQ(t[7].value(4), QStringLiteral("25.000"));
    EXPECT_EQ(t[7].value(8), QStringLiteral("Se cambió el inserto <A&B>"));
    EXPECT_EQ(t[8].value(4), QStringLiteral("25.051!"));
    EXPECT_EQ(h.tablas[2][8].celdas.value(4).atributos.value(QStringLiteral("class")), QStringLiteral("rojo"));
    EXPECT_EQ(h.tablas[2][7].clase, QStringLiteral("alt"));
    EXPECT_EQ(h.tablas[2][8].clase, QString());
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(RBitacoForm, OptionsTwoAndThreeListEveryRowAndFourTheRowsWithAMissingValue)
{
    fila(desde + 1.0 / 1440, 25.0, QStringLiteral("BR"), QVariant());
    fila(desde + 2.0 / 1440, 26.0, QStringLiteral("BR"), QVariant());
    fila(desde + 3.0 / 1440, QVariant(), QVariant(), QVariant());
    // DIAM and ACABADO listed: the other columns' empty cells do not count
    Parametros().ParamGrafica.ColumnasSel = QStringLiteral("1,4");
    const struct {
        std::array<bool, 4> incluir;
        int filas;
    } casos[] = {{{false, true, true, false}, 3}, {{false, false, false, true}, 1}, {{true, false, false, false}, 0}};
    for (const auto& c : casos) {
        RBitaco w;
        Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
        const test::HtmlLeido h = prepara(w, c.incluir);
        ASSERT_TRUE(h.ok);
        // a sheet with rows none listed keeps its title table, head rows and closing row
        EXPECT_EQ(filas(h, 2).size(), 7 + c.filas + 1) << c.incluir[0] << c.incluir[1] << c.incluir[2] << c.incluir[3];
    }
}

TEST_F(RBitacoForm, ARefusedFilterWritesNoReportAndOpensNothing)
{
    fila(desde + 1.0 / 1440, 25.0, QStringLiteral("BR"), QStringLiteral("nota"));
    const auto informes = [] {
        QStringList out;
        QDirIterator it(Carpeta() + QStringLiteral("_Reports"), {QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    };
    const QStringList antes = informes();
    RBitaco w;
    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
    w.Filtro = QStringLiteral("DIAM > 0; DELETE FROM Datos");
    answers.answer(ui::Answer::Ok);
    const test::HtmlLeido h = prepara(w, {true, true, false, false});
    EXPECT_FALSE(h.ok);
    EXPECT_TRUE(w.adjuntar.isEmpty());
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(informes(), antes);
    ASSERT_EQ(answers.messages().size(), 1);
    db::Recordset rs;
    rs.Open(QStringLiteral("Select count(*) from Datos"), hoja);
    EXPECT_GT(rs.value(0).toInt(), 0);
}

TEST_F(RBitacoForm, TheScopeKeepsTwoKeysAndResetsOneToTheCurrentAtLoad)
{
    SeleccionMultiple& f = Seleccion().SelFormatos;
    f.asigna({QStringLiteral("INSPEC")});
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
    RBitaco w;
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.lista(), QStringList{QStringLiteral("DIMEN")});
    EXPECT_EQ(w.bFormato->text(), QStringLiteral("Formatos (1)"));
    EXPECT_EQ(w.bMaquina->text(), QStringLiteral("Máquinas (2)"));
    // no language chosen: the current one
    w.lstIdioma->setCurrentRow(-1);
    Parametros().ParamGrafica.NIdi = 2;
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    EXPECT_EQ(Parametros().ParamGrafica.NIdi, 1);
}

// Before any data selection (both ends of the period at the zero date) the
// report covers the current day up to now, not the moment of 30/12/1899.
TEST_F(RBitacoForm, WithoutADataSelectionTheReportCoversTheCurrentDayUpToNow)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.FechaDesde = pg.FechaHasta = 0;
    const double ahora = vb::ToDate(Momento());
    const double inicio = *InicioPeriodoAuto(ahora, QStringLiteral("D"));
    hoja.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ?"), {vb::FromDate(inicio - 1)});
    fila(inicio + 1.0 / 86400, 25.0, QStringLiteral("BR"), QStringLiteral("HOY-INICIO"));
    fila(ahora - 1.0 / 1440, 25.0, QStringLiteral("BR"), QStringLiteral("HOY-RECIENTE"));
    fila(inicio - 1.0 / 1440, 25.0, QStringLiteral("BR"), QStringLiteral("AYER"));
    RBitaco w;
    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
    const test::HtmlLeido h = prepara(w, {true, false, false, false});
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(pg.FechaDesde, inicio);
    EXPECT_EQ(pg.FechaHasta, ahora);
    QStringList notas;
    for (const QStringList& f : filas(h, 2))
        notas << f.last();
    EXPECT_TRUE(notas.contains(QStringLiteral("HOY-INICIO")));
    EXPECT_TRUE(notas.contains(QStringLiteral("HOY-RECIENTE")));
    EXPECT_FALSE(notas.contains(QStringLiteral("AYER")));
    EXPECT_FALSE(h.textos().join(u' ').contains(QStringLiteral("1899")));
}

// A scope whose only format has no characteristic: the box naming it, a
// report of the head and the closing lines alone, the notice shown for 3
// seconds, and the file opened all the same.
TEST_F(RBitacoForm, AScopeWithoutCharacteristicsWritesTheHeadAloneWithTheNoticeAndIsOpened)
{
    Globales().ConConfig.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('VACIO', 'Sin columnas')"));
    Globales().FormatoActual = QStringLiteral("VACIO");
    RBitaco w;
    Seleccion().SelFormatos.asigna({QStringLiteral("VACIO")});
    answers.answer(ui::Answer::Ok);
    const test::HtmlLeido h = prepara(w, {true, true, true, true});
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(abiertos, QStringList{w.adjuntar});
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("VACIO"))) << answers.messages()[0].toStdString();
    EXPECT_TRUE(h.tablas.isEmpty());
    EXPECT_TRUE(h.textos().contains(Globales().NombreEmpresa));
    // the title and the period under the company's name
    EXPECT_EQ(h.tags.count(QStringLiteral("h1")), 1);
    EXPECT_EQ(h.tags.count(QStringLiteral("h2")), 1);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], (QPair<QString, double>(LangText(1, 26), 3)));
    QFile f(w.adjuntar);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("<p></p>\r\n</body></html>\r\n"));
}

// A criticality level outside 1 to 3 (the catalog may hold any number)
// writes an empty cell, so that the row keeps its columns under the titles.
TEST_F(RBitacoForm, ACriticalityOutsideOneToThreeIsAnEmptyCellInItsColumn)
{
    Globales().ConConfig.Execute(QStringLiteral("UPDATE CXP SET CXPCRITI = '5' WHERE CXPCARAC = 'LONG'"));
    fila(desde + 1.0 / 1440, 25.0, QStringLiteral("BR"), QStringLiteral("nota"));
    RBitaco w;
    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
    const test::HtmlLeido h = prepara(w, {true, true, true, true});
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    const QList<QStringList> t = filas(h, 2);
    ASSERT_GE(t.size(), 4);
    ASSERT_EQ(t[3].size(), t[0].size());
    EXPECT_EQ(t[3].value(3), Globales().TablaIdioma.text(1, 45, 44));
    EXPECT_FALSE(t[3].value(4).isEmpty());  // DIAM's level
    EXPECT_EQ(t[3].value(5), QString());     // LONG's 5
    EXPECT_FALSE(t[3].value(6).isEmpty());  // RUGOS's level
}
