// The footer as the grid's cursor moves on the sample plant's open sheet.

#include "core/kinds/CamposHoja.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/grid/GridModel.h"
#include "sheet/Pie.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace vt;

namespace {

class Pie : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        abre();
        ASSERT_GE(w->Table2->model()->dataRows(), 3);
    }
    RecordingPorts& puertos() { return static_cast<RecordingPorts&>(*w->Puertos); }
};

TEST_F(Pie, AnotherRowRecalculatesTheComputedCellMovingAlongTheRowDoesNot)
{
    // LONG becomes four times DIAM.
    RegCaracteristica& l = Globales().Caracteristicas[2];
    l.ModoCaptura = QStringLiteral("C");
    l.Formula = QStringLiteral("@DIAM*4");
    l.FormulaCompilada = QStringLiteral("@001*4");
    l.CapturaMin = 0;
    l.CapturaMax = 1000;
    // The sample's rows are older than OPER1's edit window: entering one
    // recalculates only for a user who may change written data.
    Globales().DerechosUsuario.derecho[5] = true;
    grid::GridModel* m = w->Table2->model();
    const int diam = CampoCaracteristica(1), largo = CampoCaracteristica(2);
    m->writeCell(1, largo, QVariant(1.0));
    m->writeCell(2, largo, QVariant(1.0));
    w->Table2->setCurrentCell(1, diam);
    w->Table2->setCurrentCell(1, largo);   // along the row
    EXPECT_DOUBLE_EQ(m->value(1, largo).toDouble(), 1.0);
    EXPECT_EQ(w->PieNume->text(), QStringLiteral("2"));
    w->Table2->setCurrentCell(2, largo);   // into another row
    // Stored in the column's format, two decimals, as a typed value is.
    EXPECT_NEAR(m->value(2, largo).toDouble(), m->value(2, diam).toDouble() * 4, 0.005);
    EXPECT_NE(m->value(2, largo).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(m->value(1, largo).toDouble(), 1.0);
    EXPECT_EQ(w->lblDDEN->text(), m->value(2, 0).toString());
    Globales().DerechosUsuario.derecho[5] = false;
    w->Table2->setCurrentCell(1, largo);
    EXPECT_DOUBLE_EQ(m->value(1, largo).toDouble(), 1.0) << "a row he may not change stays as stored";
}

TEST_F(Pie, FooterOfAColumnAndOfTheReservedOnes)
{
    w->Table2->setCurrentCell(1, CampoCaracteristica(3));   // RUGOS, upper side only
    EXPECT_TRUE(w->PieNomb->text().contains(QStringLiteral("RUGOS")));
    EXPECT_FALSE(w->PieLSpL->isVisibleTo(w));
    EXPECT_TRUE(w->PieUSpL->isVisibleTo(w));
    EXPECT_EQ(w->PieTMue->text(), QStringLiteral("n = 1"));
    w->Table2->setCurrentCell(1, CampoCaracteristica(4));   // ACABADO, a reading
    EXPECT_FALSE(w->PieLCoL->isVisibleTo(w));
    EXPECT_TRUE(w->PieTMue->text().isEmpty());
    w->Table2->setCurrentCell(1, 2);
    EXPECT_EQ(w->PieNume->text(), QStringLiteral("-3"));
    EXPECT_TRUE(w->PieNomb->text().startsWith(QStringLiteral("TURNO ")));
    EXPECT_FALSE(w->PieForm->isVisibleTo(w));
    EXPECT_FALSE(w->opEspec[0]->isVisibleTo(w));
}

TEST_F(Pie, AcquisitionColumnOpensClosesAndReopensItsPort)
{
    w->items.value(QStringLiteral("MSerial"))->setCheckable(true);
    w->items.value(QStringLiteral("MSerial"))->setChecked(true);
    RegCaracteristica& d = Globales().Caracteristicas[1];
    d.ModoCaptura = QStringLiteral("A");
    d.TipoCom = QStringLiteral("RS-232");
    d.Puerto = 1;
    d.Equipo = QStringLiteral("CALIB1");
    puertos().calls.clear();
    w->Table2->setCurrentCell(1, 3);
    w->Table2->setCurrentCell(1, CampoCaracteristica(1));
    // The port holds another instrument: closed and opened again, then asked once.
    EXPECT_EQ(puertos().calls, (QStringList{"close 1", "open 6", "read 6"}));
    EXPECT_TRUE(w->PieForm->text().startsWith(QStringLiteral(" CALIB1 COM1:")));
    d.Equipo = QStringLiteral("CLOSE");
    puertos().calls.clear();
    w->Table2->setCurrentCell(1, 3);
    w->Table2->setCurrentCell(1, CampoCaracteristica(1));
    EXPECT_EQ(puertos().calls.first(), QStringLiteral("close 1"));
    EXPECT_FALSE(puertos().calls.contains(QStringLiteral("open 6")));
}

TEST_F(Pie, HeadingsTurnBySampleAgeAndTheSpecificationSetRebuildsTheLimits)
{
    w->PlanUpdate();
    // The sample's rows are old: every heading is red.
    EXPECT_EQ(w->Table2->column(CampoCaracteristica(1)).headBackColor, QColor(255, 0, 0));
    EXPECT_EQ(w->Table2->model()->headerData(CampoCaracteristica(1), Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(255, 0, 0));
    w->Table2->setCurrentCell(1, CampoCaracteristica(1));
    const QString antes = w->PieLSpL->text();
    EXPECT_FALSE(antes.isEmpty());
    w->opEspec_Click(1);
    EXPECT_EQ(Globales().ConjEspVigente, 1);
    w->opEspec_Click(0);
    EXPECT_EQ(w->PieLSpL->text(), antes);
}

} // namespace
