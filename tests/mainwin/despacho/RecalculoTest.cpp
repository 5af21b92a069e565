// Recalculating computed columns over a range of rows of the sample sheet.

#include "core/kinds/CamposHoja.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "mainwin/DialRCal.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/grid/GridModel.h"
#include "sheet/HojaDatos.h"
#include "sheet/Recalculo.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

using namespace vt;

namespace {

void sqlCrudo(const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(RutaHojaActual()).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

class Recalculo : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        abre();
        // LONG becomes four times DIAM; RUGOS the running sum of DIAM.
        RegCaracteristica& l = Globales().Caracteristicas[2];
        l.ModoCaptura = QStringLiteral("C");
        l.Formula = QStringLiteral("@DIAM*4");
        l.FormulaCompilada = QStringLiteral("@001*4");
        l.CapturaMin = 0;
        l.CapturaMax = 100.1;
        Parametros().ParamGrafica.ColumnasSel = QStringLiteral("1");
        Seleccion().CaractSelec = CamposSeleccion(Globales().Caracteristicas, QStringLiteral("1"));
        // Entering a row recalculates its computed cell: the cursor is
        // placed before the column is filled.
        w->Table2->setCurrentCell(0, CampoCaracteristica(2));
        sqlCrudo(QStringLiteral("UPDATE Datos SET LONG = 1"));
        w->RefrescaTabla2();
    }
    // Answers the range dialog; an empty `desde` closes it by its window button.
    void rango(const QString& desde, const QString& hasta, bool todas)
    {
        w->PreguntaRecalculo = [=](DialRCal& d) {
            if (desde.isNull()) {
                d.reject();
                return;
            }
            d.Text1->setText(desde);
            d.Text2->setText(hasta);
            d.chkAllCols->setChecked(todas);
            d.Command2->click();
        };
    }
    QList<QVariant> columna(int campo)
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        QList<QVariant> r;
        db::Recordset t = c.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), db::CursorType::Static);
        for (; !t.Eof(); t.MoveNext())
            r << t.value(campo);
        return r;
    }
};

TEST_F(Recalculo, ClosingTheDialogByItsWindowButtonRecalculatesNothing)
{
    rango(QString(), QString(), true);
    w->MRecalc_Click();
    EXPECT_EQ(Seleccion().RenglonIni, 0);
    EXPECT_EQ(Seleccion().RenglonFin, 0);
    for (const QVariant& v : columna(CampoCaracteristica(2)))
        EXPECT_EQ(v.toDouble(), 1.0);
    EXPECT_EQ(Parametros().ParamGrafica.ColumnasSel, QStringLiteral("1"));
}

TEST_F(Recalculo, APlainFormulaStoresWhatTheCaptureStoresAndNullsOutOfBounds)
{
    rango(QStringLiteral("0"), QStringLiteral("999999"), true);
    w->MRecalc_Click();
    EXPECT_EQ(Seleccion().RenglonIni, 1) << "from-row 0 becomes 1";
    const QList<QVariant> recalculada = columna(CampoCaracteristica(2));
    const QList<QVariant> diam = columna(CampoCaracteristica(1));
    ASSERT_EQ(recalculada.size(), diam.size());
    int nulos = 0;
    for (qsizetype k = 0; k < diam.size(); ++k) {
        if (diam[k].isNull() || diam[k].toDouble() * 4 > 100.1) {
            EXPECT_TRUE(recalculada[k].isNull()) << k;
            ++nulos;
        } else {
            EXPECT_NEAR(recalculada[k].toDouble(), diam[k].toDouble() * 4, 0.005) << k;
        }
    }
    EXPECT_GT(nulos, 0) << "some results lie outside the capture bounds";
    EXPECT_EQ(Parametros().ParamGrafica.ColumnasSel, QStringLiteral("1")) << "the user's columns come back";

    // The capture path over the same row stores the same value.
    grid::GridModel* m = w->Table2->model();
    int fila = -1;
    for (int r = 0; r < m->dataRows() && fila < 0; ++r)
        if (!m->value(r, CampoCaracteristica(2)).isNull())
            fila = r;
    ASSERT_GE(fila, 0);
    const QVariant recalc = m->value(fila, CampoCaracteristica(2));
    sqlCrudo(QStringLiteral("UPDATE Datos SET LONG = 1"));
    w->RefrescaTabla2();
    w->Table2->setCurrentCell(fila, CampoCaracteristica(1));
    Globales().DerechosUsuario.derecho[5] = true;   // saved rows may be changed
    ASSERT_TRUE(w->EnterValue(1, m->text(fila, CampoCaracteristica(1))));
    EXPECT_EQ(m->value(fila, CampoCaracteristica(2)), recalc);
}

TEST_F(Recalculo, OnlyTheCurrentComputedColumnAndAToRowBelowTheFromRow)
{
    // The current column is DIAM, which is not computed: nothing.
    w->Table2->setCurrentCell(0, CampoCaracteristica(1));
    rango(QStringLiteral("1"), QStringLiteral("999999"), false);
    w->MRecalc_Click();
    for (const QVariant& v : columna(CampoCaracteristica(2)))
        EXPECT_EQ(v.toDouble(), 1.0);
    // A to-row below the from-row: a plain formula recalculates nothing.
    w->Table2->setCurrentCell(0, CampoCaracteristica(2));
    rango(QStringLiteral("5"), QStringLiteral("3"), false);
    w->MRecalc_Click();
    for (const QVariant& v : columna(CampoCaracteristica(2)))
        EXPECT_EQ(v.toDouble(), 1.0);
}

TEST_F(Recalculo, AFailurePartWayLeavesTheSheetAsItWasAndGivesTheColumnsBack)
{
    sqlCrudo(QStringLiteral("CREATE TRIGGER alto BEFORE UPDATE OF LONG ON Datos WHEN NEW.N = 5 "
                            "BEGIN SELECT RAISE(ABORT, 'row 5 is locked'); END"));
    rango(QStringLiteral("1"), QStringLiteral("999999"), true);
    ui.answer(ui::Answer::Ok);
    w->MRecalc_Click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VLTRMain. MRecalc_Click."))) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    for (const QVariant& v : columna(CampoCaracteristica(2)))
        EXPECT_EQ(v.toDouble(), 1.0) << "rows before the failure are rolled back";
    EXPECT_EQ(Parametros().ParamGrafica.ColumnasSel, QStringLiteral("1"));
    EXPECT_EQ(Seleccion().CaractSelec, CamposSeleccion(Globales().Caracteristicas, QStringLiteral("1")));
}

TEST_F(Recalculo, WithOnlyTheLastRowsLoadedAPlainFormulaStillCoversTheRangeInTheSheet)
{
    const qsizetype todas = columna(CampoCaracteristica(1)).size();
    ASSERT_GT(todas, 8);
    writeConf(QStringLiteral("LastRows.omx"), "5\r\n");
    open();
    ASSERT_EQ(w->Data2.Recordset().RecordCount(), 5);
    RegCaracteristica& l = Globales().Caracteristicas[2];
    l.ModoCaptura = QStringLiteral("C");
    l.CapturaMin = -1000;
    l.CapturaMax = 1000;
    auto recalcula = [&](const QString& compilada) {
        sqlCrudo(QStringLiteral("UPDATE Datos SET LONG = 1"));
        w->RefrescaTabla2();
        l.FormulaCompilada = compilada;
        w->Table2->setCurrentCell(0, CampoCaracteristica(2));
        rango(QStringLiteral("1"), QStringLiteral("999999"), false);
        w->MRecalc_Click();
        // Rows by N: which of them the recalculation reached.
        const QList<QVariant> diam = columna(CampoCaracteristica(1));
        const QList<QVariant> hecha = columna(CampoCaracteristica(2));
        QList<bool> tocadas;
        for (qsizetype k = 0; k < diam.size(); ++k)
            tocadas << (hecha[k].isNull() ? !diam[k].isNull() : std::abs(hecha[k].toDouble() - 1.0) > 1e-9);
        return tocadas;
    };
    // The plain formula goes over every row of the range in the sheet.
    const QList<bool> simple = recalcula(QStringLiteral("@001*4"));
    EXPECT_EQ(simple.count(true), todas);
    // A row-by-row formula only over the rows the grid holds: the last five.
    const QList<bool> filaAFila = recalcula(QStringLiteral("IIf(@001>-1000,@001*4,0)"));
    ASSERT_EQ(filaAFila.size(), todas);
    EXPECT_EQ(filaAFila.mid(0, todas - 5).count(true), 0);
    EXPECT_EQ(filaAFila.mid(todas - 5).count(true), 5);
}

TEST(ClaseRecalculo, KindsByTheFormulasFirstLetters)
{
    EXPECT_EQ(ClaseDe(QStringLiteral("@001*4")), ClaseRecalculo::Simple);
    EXPECT_EQ(ClaseDe(QStringLiteral("SUM(@001,3)")), ClaseRecalculo::Rejilla);
    EXPECT_EQ(ClaseDe(QStringLiteral("inc(1")), ClaseRecalculo::Rejilla);
    EXPECT_EQ(ClaseDe(QStringLiteral("TIS(@001")), ClaseRecalculo::Ninguna);
    EXPECT_EQ(ClaseDe(QStringLiteral("SGN(")), ClaseRecalculo::Ninguna);
}

} // namespace
