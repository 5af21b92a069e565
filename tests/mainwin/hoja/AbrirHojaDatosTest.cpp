// Opening the sample plant's sheets in the main window, offscreen.

#include "mainwin/common/HojaMuestra.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Recordset.h"
#include "sheet/GrabaLog.h"
#include "sheet/HojaDatos.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

using namespace vt;

namespace {

class Hoja : public test::HojaMuestra {};

} // namespace

TEST_F(Hoja, ChoosingAFormatOpensItsSheetInTheGrid)
{
    chain();
    open();
    ASSERT_TRUE(w->Table2->isVisible());
    const qint64 rows = w->Data2.Recordset().RecordCount();
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(Seleccion().HojaDatos.isSameCursor(w->Data2.Recordset()));
    EXPECT_EQ(w->Data2.Recordset().cursorType(), db::CursorType::Keyset);
    EXPECT_EQ(w->Table2->Row(), int(rows)) << "on the new-row line";
    EXPECT_EQ(w->Table2->Col(), 6);
    EXPECT_EQ(w->Table2->splitCount(), 2);
    EXPECT_TRUE(w->lblDDEForm->text().startsWith(QLatin1String("DIMEN"))) << "other programs read the sheet there";
    EXPECT_EQ(w->Table2->split(0)->mask(), QStringLiteral("111100"));
    EXPECT_EQ(w->ComboCara->count(), 4);
    EXPECT_TRUE(w->ComboCara->itemText(0).startsWith(QLatin1String("DIAM"))) << w->ComboCara->itemText(0).toStdString();
    EXPECT_FALSE(w->Mapa->isVisible());
    EXPECT_TRUE(w->txtBitacora->isVisible());
    EXPECT_FALSE(w->Ocupado);
    EXPECT_TRUE(w->ComboForm->isEnabled());
    EXPECT_TRUE(w->Timer2->isActive());
    EXPECT_EQ(static_cast<RecordingPorts*>(w->Puertos.get())->calls, QStringList{QStringLiteral("closeAll")});
    // The session rows remember the choice.
    db::Recordset maq = Globales().ConConfig.OpenRecordset(
        QStringLiteral("Select MaqFORMA from MAQ where MAQCLAVE=?"), db::CursorType::Static, db::LockType::ReadOnly,
        {QStringLiteral("TORNO1")});
    EXPECT_EQ(vb::Trim(maq.value(0).toString()), QStringLiteral("DIMEN"));

    // A write through the grid moves the sheet's change counter.
    const quint64 before = Seleccion().CambiosHoja;
    ASSERT_TRUE(w->Table2->commitCell(0, 3, QStringLiteral("PRUEBA")));
    EXPECT_EQ(Seleccion().CambiosHoja, before + 1);

    // Freezing two characteristics gives three splits; four of four clears the mark.
    QAction* fix = w->items.value(QStringLiteral("MFixCar1"));
    ASSERT_NE(fix, nullptr);
    fix->setChecked(true);
    ui.answerInput(QStringLiteral("2"));
    w->MFixCar1_Click();
    EXPECT_EQ(w->CaracteristicasFijas, 2);
    ASSERT_EQ(w->Table2->splitCount(), 3);
    EXPECT_TRUE(w->Table2->split(1)->showsColumn(7) && !w->Table2->split(1)->showsColumn(8));
    ui.answerInput(QStringLiteral("4"));
    w->MFixCar1_Click();
    EXPECT_FALSE(fix->isChecked());
    EXPECT_EQ(w->Table2->splitCount(), 2);
    fix->setChecked(true);
    ui.cancelInput();
    w->MFixCar1_Click();
    EXPECT_FALSE(fix->isChecked()) << "a cancelled count freezes nothing";
}

TEST_F(Hoja, TheGridTheLogBookAndThePhotoDoNotOverlapAtAnySize)
{
    chain();
    open();
    ASSERT_TRUE(w->Table2->isVisible());
    ASSERT_TRUE(w->Foto->isVisible()) << "the sample user has a photo";
    for (const QSize& size : {QSize(1, 1), QSize(1280, 1005), QSize(1920, 1200)}) {
        w->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << w->width() << " x " << w->height());
        const QRect client = w->centralWidget()->rect();
        const QList<QPair<const char*, QWidget*>> parts{
            {"grid", w->Table2}, {"log-book", w->txtBitacora}, {"photo", w->Foto}, {"log label", w->lblBita}};
        for (int i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(client.contains(parts[i].second->geometry())) << parts[i].first;
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].second->geometry().intersects(parts[j].second->geometry()))
                    << parts[i].first << " / " << parts[j].first;
        }
        EXPECT_GT(w->Table2->height(), w->txtBitacora->height());
    }
}

TEST_F(Hoja, ThePhotoEnlargedOverTheSheetStaysInsideTheWindow)
{
    chain();
    w->resize(1280, 1005);
    QApplication::processEvents();
    open();
    ASSERT_TRUE(w->Foto->isVisible());
    const QRect chica = w->Foto->geometry();
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(w->Table2->isVisible());
    EXPECT_EQ(w->Foto->size(), w->Foto->pixmap().size()) << "its own size";
    EXPECT_GT(w->Foto->height(), chica.height());
    EXPECT_TRUE(w->centralWidget()->rect().contains(w->Foto->geometry()))
        << "the whole photo shows, not only its top beside the log-book box";
    EXPECT_EQ(w->Foto->geometry().right(), chica.right());
    QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_EQ(w->Foto->geometry(), chica);
}

TEST_F(Hoja, TheSheetComesBackFromUnderThePhotoWhereTheOperatorLeftIt)
{
    chain();
    w->resize(1280, 1005);
    QApplication::processEvents();
    open();
    ASSERT_TRUE(w->Foto->isVisible());
    grid::GridSplit* s = w->Table2->split(w->Table2->splitCount() - 1);
    const int filas = w->Table2->model()->rowCount();
    ASSERT_GT(s->verticalScrollBar()->maximum(), 0) << "the sample sheet scrolls";
    // At the end where the sheet opens, and half-way up.
    for (const int fila : {filas - 1, filas / 2}) {
        SCOPED_TRACE(fila);
        w->Table2->setCurrentCell(fila, 7);
        QApplication::processEvents();
        const int desplazado = s->verticalScrollBar()->value();
        QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
        QApplication::processEvents();
        ASSERT_FALSE(w->Table2->isVisible());
        QTest::mouseClick(w->Foto, Qt::LeftButton, {}, QPoint(3, 3));
        QApplication::processEvents();
        ASSERT_TRUE(w->Table2->isVisible());
        EXPECT_EQ(w->Table2->Row(), fila);
        EXPECT_EQ(w->Table2->Col(), 7);
        EXPECT_EQ(s->verticalScrollBar()->value(), desplazado);
        EXPECT_EQ(w->Table2->split(0)->verticalScrollBar()->value(), desplazado);
    }
}

TEST_F(Hoja, ThePhotoGoesBackToTheMapsCornerWhenTheFormatListIsEnteredAgain)
{
    chain();
    w->resize(1280, 1005);
    QApplication::processEvents();
    open();
    ASSERT_TRUE(w->Table2->isVisible());
    ASSERT_TRUE(w->Foto->isVisible());
    w->Llena(Nivel::Formato);
    QApplication::processEvents();
    ASSERT_FALSE(w->Table2->isVisible());
    ASSERT_TRUE(w->Mapa->isVisible());
    const QRect foto = w->Foto->geometry();
    // Where the layout puts it without a sheet, with no resize needed.
    w->Form_Resize();
    EXPECT_EQ(foto, w->Foto->geometry());
    EXPECT_FALSE(w->cmdConf->isVisible());
    EXPECT_FALSE(w->cmdVisual->isVisible());
}

TEST_F(Hoja, AMonitorUsersSheetIsLaidOutWhenItOpens)
{
    chain();
    Globales().DerechosUsuario.derecho[9] = true;
    w->resize(1280, 1005);
    QApplication::processEvents();
    open();
    ASSERT_TRUE(w->Table2->isVisible());
    ASSERT_TRUE(w->Foto->isVisible());
    // No resize follows the opening here: the layout must already hold the sheet.
    EXPECT_FALSE(w->Foto->geometry().intersects(w->Table2->geometry()));
    EXPECT_FALSE(w->txtBitacora->geometry().intersects(w->Table2->geometry()));
}

TEST_F(Hoja, StarredMachineOrProductAndAFormatWithoutColumnsChangeNothing)
{
    chain();
    open();
    const db::Recordset first = w->Data2.Recordset();
    Globales().ProductoActual = QStringLiteral("***");
    ui.answer(ui::Answer::Ok);
    open();
    EXPECT_TRUE(w->Data2.Recordset().isSameCursor(first));
    Globales().ProductoActual = QStringLiteral("EJE-100");

    // A format whose columns were all taken away keeps the previous grid.
    Globales().ConConfig.Execute(QStringLiteral("Delete from CXF where CXFFORMA=?"), {QStringLiteral("INSPEC")});
    timed.clear();
    open(QStringLiteral("INSPEC"));
    ASSERT_EQ(timed.size(), 1);
    EXPECT_TRUE(timed[0].contains(QLatin1String("INSPEC"))) << timed[0].toStdString();
    EXPECT_TRUE(w->Data2.Recordset().isSameCursor(first));
    EXPECT_EQ(Globales().NumCaracteristicas, 4);
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_FALSE(w->Ocupado);
}

TEST_F(Hoja, LastRowsLimitsTheRowsAndAnItemNotUnderstoodIsSaidOnce)
{
    chain();
    open();
    const qint64 all = w->Data2.Recordset().RecordCount();
    ASSERT_GT(all, 5);
    writeConf(QStringLiteral("LastRows.omx"), "5\r\n");
    open();
    EXPECT_EQ(w->Data2.Recordset().RecordCount(), 5);
    w->Data2.Recordset().MoveLast();
    const QDateTime last = w->Data2.Recordset().value(QStringLiteral("FECHA")).toDateTime();
    writeConf(QStringLiteral("LastRows.omx"), "diez,3\r\n");
    ui.answer(ui::Answer::Ok);
    open();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains(QLatin1String("\"diez\"")));
    EXPECT_EQ(w->Data2.Recordset().RecordCount(), all) << "every row";
    writeConf(QStringLiteral("LastRows.omx"), last.date().toString(Qt::ISODate).toUtf8());
    open();
    EXPECT_GE(w->Data2.Recordset().RecordCount(), 1);
    EXPECT_LT(w->Data2.Recordset().RecordCount(), all);
}

TEST_F(Hoja, AnErrorOfAStepIsShownWithTheStepsName)
{
    chain();
    // An engine error the layer can only call unspecified, in "Sesion".
    db::Conexion c;
    c.Open(Globales().CadenaConfig);
    c.Execute(QStringLiteral("CREATE TRIGGER NoCambia BEFORE UPDATE ON MAQ BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    c.Close();
    ui.answer(ui::Answer::Ok);
    open();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QLatin1String("VLTRMain!ComboForm_Close.\nDoing Sesion")))
        << ui.messages()[0].toStdString();
    EXPECT_TRUE(ui.messages()[0].contains(QLatin1String("bloqueada")));
    EXPECT_EQ(w->lblCara->text(), LangText(21, 0)) << "no progress text left on the caption";
    EXPECT_FALSE(w->Ocupado);
    EXPECT_TRUE(w->ComboForm->isEnabled());
}

TEST_F(Hoja, RenumberingEndsOnTheLastRow)
{
    chain();
    open();
    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    c.Execute(QStringLiteral("Update ") + Globales().TablaDatos + QStringLiteral(" set N = N + 1000 where N = 1"));
    c.Close();
    w->MOrdenar_Click();
    db::Recordset& rs = w->Data2.Recordset();
    EXPECT_EQ(w->Table2->Row(), int(rs.RecordCount()) - 1);
    rs.MoveFirst();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 1);
}

TEST_F(Hoja, AFormatListClosedWithoutAPickOpensNothing)
{
    chain();
    ASSERT_LE(w->ClicsCombo, 1) << "the format list was just filled";
    w->ComboForm->setCurrentIndex(indice(w->filas(Nivel::Formato), QStringLiteral("DIMEN")));
    w->AbrirHojaDatos();
    EXPECT_FALSE(w->Data2.Recordset().isOpen());
    EXPECT_FALSE(w->Table2->isVisible());
    EXPECT_FALSE(w->Ocupado);
    EXPECT_EQ(w->lblDDEForm->text(), w->ComboForm->currentText()) << "the label follows the list all the same";
    w->ClicsCombo = 2;
    w->AbrirHojaDatos();
    EXPECT_TRUE(w->Data2.Recordset().isOpen());
    EXPECT_TRUE(w->Table2->isVisible());
}

// A union format over the sample's DIMEN sheet of lathe 1: its sheet shows
// the source's rows and refuses edits, new rows and the tools that write.
TEST_F(Hoja, AUnionSheetShowsItsSourcesRowsReadOnly)
{
    {
        db::Conexion& c = Globales().ConConfig;
        chain();
        c.Execute(QStringLiteral("Insert into FRM select 'UNIDIM', FRMDESC1, FRMDESC2, FRMDESC3, FRMDESC4, FRMDESC5, "
                                 "FRMDESC6, FRMDESC7, 'U' "
                                 "from FRM where FRMCLAVE='DIMEN'"));
        for (const char* car : {"DIAM", "LONG"})
            c.Execute(QStringLiteral("Insert into CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO, CXFUFORM, CXFUMAQU, CXFUPROD, "
                                     "CXFUCARA) select 'UNIDIM', CXFCARAC, CXFPOSIC, CXFANCHO, 'DIMEN', 'TORNO1', 'EJE-100', "
                                     "CXFCARAC from CXF where CXFFORMA='DIMEN' and CXFCARAC=?"),
                      {QLatin1String(car)});
        c.Execute(QStringLiteral("Insert into FXP (FXPPRODU, FXPFORMA) values ('EJE-100', 'UNIDIM')"));
    }
    open();
    const qint64 fuente = w->Data2.Recordset().RecordCount();
    ASSERT_GT(fuente, 0);
    w->Llena(Nivel::Formato);
    writeConf(QStringLiteral("LastRows.omx"), "500\r\n");
    ui.answer(ui::Answer::Ok);   // create the empty sheet
    ui.answer(ui::Answer::Yes);  // build its union
    open(QStringLiteral("UNIDIM"));
    ASSERT_EQ(Globales().TipoFormato, QStringLiteral("U"));
    ASSERT_TRUE(w->Table2->isVisible()) << ui.messages().join(u'|').toStdString();
    db::Recordset& rs = w->Data2.Recordset();
    EXPECT_EQ(rs.RecordCount(), fuente) << "a count is no limit on a union: the rows since 2020";
    EXPECT_EQ(rs.lockType(), db::LockType::ReadOnly);
    EXPECT_EQ(w->Table2->Row(), int(fuente) - 1) << "the last row, no new-row line";
    const grid::GridModel* m = w->Table2->model();
    EXPECT_EQ(m->rowCount(), int(fuente)) << "no new-row line";
    EXPECT_FALSE(m->flags(m->index(0, 6)) & Qt::ItemIsEditable);
    for (const char* m : {"MBorrar", "MInsertar", "MOrdenar", "MImpPorta", "MCopiar", "MImpCSV", "MImpArch"}) {
        QAction* a = w->items.value(QLatin1String(m));
        ASSERT_NE(a, nullptr) << m;
        EXPECT_FALSE(a->isEnabled()) << m;
    }
    EXPECT_TRUE(w->txtBitacora->isReadOnly());
    EXPECT_FALSE(w->Ocupado);
}

// A column widened in the catalog is widened in the sheet when the operator
// opens it again in the same session: the program's own handles on the file
// from the sheet shown before must not stand in the way of its rewrite.
TEST_F(Hoja, ASheetWidenedWhileOpenOpensAgainWithItsWiderColumn)
{
    abre();
    const QString hoja = RutaHojaActual();
    // A log line keeps the data connection open on the sheet too.
    ASSERT_NE(AbreConDatos(), nullptr);
    Globales().ConConfig.Execute(
        QStringLiteral("UPDATE CXF SET CXFANCHO = 3 WHERE CXFFORMA = 'DIMEN' AND CXFCARAC = 'ACABADO'"));
    ui.clearShown();
    ui.answer(ui::Answer::Ok);  // widen the column
    open();
    EXPECT_TRUE(w->Table2->isVisible());
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join(u'|').toStdString();
    const db::Recordset& rs = w->Data2.Recordset();
    EXPECT_EQ(rs.field(QStringLiteral("ACABADO")).DefinedSize(), 30);
    // The sheet keeps its rows and is whole.
    db::Conexion c;
    c.Open(ConnStr(hoja));
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("Select count(*) from Datos")).value(0).toLongLong(), rs.RecordCount());
}
