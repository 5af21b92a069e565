#include "catalogs/forms/VTCRep.h"

#include "reports/DefinicionReporte.h"
#include "catalogs/ListadosFixture.h"
#include "core/Globales.h"
#include "dialogs/Documentos.h"
#include "platform/db/Recordset.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class VentanaListado : public vt::test::Listados {
protected:
    void SetUp() override
    {
        Listados::SetUp();
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
    }
    void TearDown() override
    {
        SetAbridorDocumentos({});
        Listados::TearDown();
    }
    // The files the listing has written into its folder.
    QStringList Escritos(const QString& reporte) const
    {
        return QDir(Carpeta() + QStringLiteral("_Reports/") + reporte).entryList(QDir::Files);
    }
    static void Elige(QComboBox* c, int i)
    {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    QStringList abiertos;
};

TEST_F(VentanaListado, OpensForTheSetUpsWithTheirFieldsTheirTitlesAndTheDefaultFont)
{
    VTCRep w;
    w.Reporte = QStringLiteral("VTCxP");
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Características por producto y máquina"));
    EXPECT_EQ(w.Titulo1->text(), QStringLiteral("Catálogo de la planta"));
    EXPECT_EQ(w.Titulo2->text(), w.windowTitle());
    ASSERT_EQ(w.Combo1->count(), 29);
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("Clave (T)"));
    EXPECT_EQ(w.Combo1->itemText(9), QStringLiteral("Tamaño de subgrupo (N)"));
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    EXPECT_EQ(w.ClaIni->text(), QString());
    EXPECT_EQ(w.ClaFin->text(), QStringLiteral("ZZZZ"));
    for (QComboBox* c : {w.Combo2, w.Combo3, w.Combo4, w.cboSelComp1, w.cboSelComp2})
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    EXPECT_EQ(w.cboSelComp1->count(), 6);
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_TRUE(w.Option3->isChecked());
    EXPECT_TRUE(w.Option5->isChecked());
    EXPECT_EQ(w.bLetra->text(), QStringLiteral("Arial-8"));
    EXPECT_EQ(w.bPreparar->text(), QStringLiteral("Preparar"));

    // The range boxes follow the kind of the first sort field.
    Elige(w.Combo1, 9);
    EXPECT_EQ(w.ClaIni->text(), QStringLiteral("0"));
    EXPECT_EQ(w.ClaFin->text(), QStringLiteral("999999"));
    w.Reporte = QStringLiteral("VTUsu");
    w.hide();
    w.show();  // each showing loads the listing anew
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Usuarios"));
    Elige(w.Combo1, 8);  // the date of creation
    EXPECT_EQ(w.ClaIni->text(), QString());
    EXPECT_EQ(w.ClaFin->text(), QString());
}

TEST_F(VentanaListado, ACancelledFontDialogStillStoresTheListingsFont)
{
    VTCRep w;
    w.Reporte = QStringLiteral("VTIns");
    w.show();
    ui::TestUi ui;
    ui.cancelFont();
    QTest::mouseClick(w.bLetra, Qt::LeftButton);
    db::Conexion con;
    con.Open(Globales().CadenaTrabajo);
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select Margen, Rens, Cols, Font, Ptos from INFORME where TITULO=?"),
                                         db::CursorType::Static, db::LockType::ReadOnly, {QStringLiteral("Instrumentos")});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ((QVariantList{rs.value(0), rs.value(1), rs.value(2), rs.value(3), rs.value(4)}),
              (QVariantList{0, 60, 100, QStringLiteral("Arial"), 8.0}));
    rs.Close();
    ui.answerFont(ui::Font{QStringLiteral("DejaVu Serif"), 10, true, false});
    QTest::mouseClick(w.bLetra, Qt::LeftButton);
    EXPECT_EQ(w.bLetra->text(), QStringLiteral("DejaVu Serif-10"));
    // The other listings keep their own font.
    w.Reporte = QStringLiteral("VTAxC");
    w.hide();
    w.show();
    EXPECT_EQ(w.bLetra->text(), QStringLiteral("Arial-8"));
    con.Close();
}

TEST_F(VentanaListado, PrepareWritesTheListingAsTheControlsStandAndOpensIt)
{
    VTCRep w;
    w.Reporte = QStringLiteral("VTCar");
    w.show();
    w.Titulo2->setText(QStringLiteral("Características <sin> unidad"));
    Elige(w.Combo3, 8);  // the unit
    w.cboSelComp1->setCurrentIndex(0);
    w.SelCondi1->setText(QStringLiteral("pz%"));
    w.Option2->setChecked(true);
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(abiertos[0], Globales().ArchivoReporte);
    EXPECT_EQ(abiertos[0], Carpeta() + QStringLiteral("_Reports/VTCar/VTCar_250304_050607.htm"));
    EXPECT_EQ(Globales().FiltroActivo, QStringLiteral("[CARUNIDM] like 'pz%'"));
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.textos().value(2), QStringLiteral("Características <sin> unidad"));
    EXPECT_EQ(h.textos().value(3), QStringLiteral("Clave ordenado descendente"));
    EXPECT_EQ(h.textos().value(4), QStringLiteral("Registros con Unidad = pz%."));
    const QList<QStringList> f = Filas(h, 1);
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ((QStringList{f[0].value(0), f[1].value(0)}), (QStringList{"RAYAS", "GOLPES"}));
    EXPECT_TRUE(w.lblDoing->text().isEmpty());
}

TEST_F(VentanaListado, AMissingDefinitionOrOneWithoutItsEndOpensNothing)
{
    const QString ruta = RutaDefinicionReporte(QStringLiteral("VTFrm"));
    const QByteArray guardada = test::readAll(ruta);
    VTCRep w;
    w.Reporte = QStringLiteral("VTFrm");
    w.show();
    ui::TestUi ui;
    for (const QByteArray& contenido : {QByteArray(), guardada.left(guardada.indexOf("[FIN]"))}) {
        QFile::remove(ruta);
        if (!contenido.isEmpty())
            test::writeAll(ruta, contenido);
        ui.answer(ui::Answer::Ok);
        QTest::mouseClick(w.bPreparar, Qt::LeftButton);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTCRep. InfGenera.")));
        EXPECT_TRUE(ui.last().text.endsWith(ruta));
        EXPECT_TRUE(ui.last().text.contains(contenido.isEmpty() ? QStringLiteral("53.- ") : QStringLiteral("62.- ")))
            << ui.last().text.toStdString();
    }
    test::writeAll(ruta, guardada);
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_TRUE(Escritos(QStringLiteral("VTFrm")).isEmpty());
}

} // namespace
