#include "BusquedaFixture.h"

#include "core/selection/EstadoSeleccion.h"
#include "platform/ui/TestUi.h"
#include "sheet/forms/DialBuscG.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class DialBuscGTest : public vt::test::BusquedaMuestra {
protected:
    void SetUp() override
    {
        BusquedaMuestra::SetUp();
        // A scope of one entry starts again from the current selection.
        vt::Globales().FormatoActual = "DIMEN";
        vt::EstadoSeleccion& s = vt::Seleccion();
        s.SelMaquinas.asigna({"TORNO1", "TORNO2"});
        s.SelProductos.asigna({"EJE-100", "EJE-150", "BUJE-20"});
    }
    vt::ui::TestUi ui;
};

TEST_F(DialBuscGTest, ASearchFillsTheGridAndSelectAllCopiesTheHeadersToo)
{
    vt::DialBuscG d;
    EXPECT_EQ(d.windowTitle(), "Búsqueda General");
    EXPECT_EQ(d.bMaquina->text(), "Máquinas (2)");
    EXPECT_TRUE(d.txtFilter->text().isEmpty()) << "loading the list writes no filter";
    const int i = d.cboCarac->findText("DIAM", Qt::MatchStartsWith);
    ASSERT_GE(i, 0);
    d.cboCarac->setCurrentIndex(i);
    d.cboCarac->activated(i);
    EXPECT_EQ(d.claveElegida(), "DIAM");
    QTest::keyClicks(d.txtBuscar, "25.0");
    EXPECT_EQ(d.txtFilter->text(), "(DIAM like '%25.0%')");
    d.txtFilter->clear();
    d.dtpFecI->setDateTime(QDateTime(QDate(2025, 1, 6), QTime(0, 0)));
    d.dtpFecF->setDateTime(QDateTime(QDate(2025, 1, 8), QTime(23, 59, 59)));
    QTest::mouseClick(d.cmdBuscar, Qt::LeftButton);

    const vt::BusquedaGeneral& b = d.busqueda();
    ASSERT_EQ(b.hojas.size(), 4u);
    EXPECT_EQ(d.txtVLTR->toPlainText().count("Registros"), 4);
    const int R = int(b.Valores.filas());
    EXPECT_EQ(d.modelo()->rowCount(), 26 + R);
    EXPECT_EQ(d.modelo()->columnCount(), 13);
    EXPECT_EQ(d.modelo()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), "DIAM\nDiámetro");
    EXPECT_EQ(d.modelo()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "UC");
    EXPECT_EQ(d.FlexMemGrid->currentIndex(), d.modelo()->index(0, 0));

    // Select-all starts at the first movable cell: the copy takes the
    // header rows and the row labels with it.
    d.FlexMemGrid->selectAll();
    d.FlexMemGrid->setCurrentIndex(d.modelo()->index(0, 0));
    d.FlexMemGrid->selectAll();
    QTest::mouseClick(d.cmdClip, Qt::LeftButton);
    const QString clip = QApplication::clipboard()->text();
    const QStringList rows = clip.split('\r');
    ASSERT_EQ(rows.size(), b.filasTabla());
    EXPECT_TRUE(rows[0].startsWith("CC\t\t\t\tN\tFecha")) << rows[0].toStdString();
    EXPECT_TRUE(rows[11].startsWith("1\tEJE-100\tTORNO1\tDIMEN\t")) << rows[11].toStdString();
    EXPECT_EQ(rows[0].count('\t'), 13);

    // A part of the grid copies just that part.
    d.FlexMemGrid->clearSelection();
    d.FlexMemGrid->setCurrentIndex(d.modelo()->index(9, 9));
    QTest::mouseClick(d.cmdClip, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), b.textoTabla(11, 10));
}

TEST_F(DialBuscGTest, AFilterThatDoesNotParseIsRefusedWithItsPosition)
{
    vt::DialBuscG d;
    d.cboCarac->setCurrentIndex(d.cboCarac->findText("DIAM", Qt::MatchStartsWith));
    d.txtFilter->setText("DIAM >");
    ui.answer(vt::ui::Answer::Ok);
    QTest::mouseClick(d.cmdBuscar, Qt::LeftButton);
    EXPECT_TRUE(ui.last().text.startsWith("El filtro no es válido en la posición")) << ui.last().text.toStdString();
    EXPECT_TRUE(d.busqueda().hojas.empty());
}

} // namespace
