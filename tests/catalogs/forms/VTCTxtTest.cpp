#include "catalogs/forms/VTCTxt.h"

#include "catalogs/BloquesTexto.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "catalogs/CatalogoIntacto.h"
#include "catalogs/forms/CatalogoBloqueado.h"
#include "catalogs/forms/TecleoGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Textos : public vt::test::CatalogoIntacto {
protected:
    static QString Bloque(const QString& clave)
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        return LeeBloque(con, clave);
    }
    static QStringList Claves()
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        db::Recordset rs;
        rs.Open(QStringLiteral("Select TEXCLAVE from TEX order by TEXCLAVE"), con);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString();
        return out;
    }
};

TEST_F(Textos, TypingMarksTheBlockPendingAndTheButtonSavesItInSlices)
{
    ui::TestUi ui;
    VTCTxt w;
    test::Abre(w);
    ASSERT_EQ(w.DBGrid1->model()->dataRows(), 1);
    EXPECT_FALSE(w.DBGrid1->column(1).visible);
    EXPECT_EQ(w.Label1->text(), LangText(55, 44) + QStringLiteral(" AVDIAM"));
    EXPECT_TRUE(w.txtLinea->toPlainText().startsWith(QStringLiteral("Medir el diámetro")));
    EXPECT_FALSE(w.txtLinea->toPlainText().endsWith(u' ')) << "the padding is not read into the box";
    EXPECT_FALSE(w.cmdGrabar->isEnabled());

    // Delete alone gives no character; Backspace does.
    w.txtLinea->setFocus();
    QTest::keyClick(w.txtLinea, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w.txtLinea, Qt::Key_Delete);
    EXPECT_FALSE(w.Pendiente());
    QTest::keyClick(w.txtLinea, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.txtLinea, Qt::Key_Backspace);
    EXPECT_TRUE(w.Pendiente());
    EXPECT_EQ(w.cmdGrabar->text(), LangText(16, 2) + QStringLiteral(" AVDIAM"));

    w.txtLinea->selectAll();
    QTest::keyClicks(w.txtLinea, QStringLiteral("0123456789"));
    QTest::mouseClick(w.cmdGrabar, Qt::LeftButton);
    EXPECT_FALSE(w.Pendiente());
    EXPECT_FALSE(w.cmdGrabar->isEnabled());
    EXPECT_EQ(w.cmdGrabar->text(), LangText(16, 2));
    db::Conexion con;
    con.Open(Globales().CadenaConfig);
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from TEX where TEXCLAVE='AVDIAM'"), con);
    EXPECT_EQ(rs.value(QStringLiteral("TEXLIN01")).toString(), QStringLiteral("0123456789") + QString(188, u' '));
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(rs.value(QStringLiteral("TEXLIN0") + QChar(u'0' + n)).toString(), QString(198, u' '));
    // Read back, the box holds the ten characters and room to type.
    EXPECT_EQ(w.txtLinea->toPlainText(), QStringLiteral("0123456789"));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Textos, APendingChangeIsAskedForOnARowChangeAndOnClosing)
{
    ui::TestUi ui;
    VTCTxt w;
    test::Abre(w);
    // A second block, typed as a new key: stored as typed; the grid keeps
    // it where it was typed until it reads the rows again.
    test::TecleaCelda(w.DBGrid1, 1, 0, QStringLiteral("ab_1"));
    EXPECT_EQ(Claves(), (QStringList{QStringLiteral("ab_1"), QStringLiteral("AVDIAM")}));
    // The grid row of a key, as the rows stand now.
    auto fila = [&](const char* clave) {
        for (int r = 0; r < w.DBGrid1->model()->dataRows(); ++r)
            if (w.DBGrid1->model()->value(r, 0).toString() == QLatin1String(clave))
                return r;
        return -1;
    };
    w.DBGrid1->setCurrentCell(fila("AVDIAM"), 0);
    ASSERT_EQ(w.Label1->text(), LangText(55, 44) + QStringLiteral(" AVDIAM"));

    w.txtLinea->setFocus();
    QTest::keyClick(w.txtLinea, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.txtLinea, QStringLiteral("X"));
    ui.answer(ui::Answer::Yes);
    w.DBGrid1->setCurrentCell(fila("ab_1"), 0);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, LangText(64, 44));
    EXPECT_EQ(ui.shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(Bloque(QStringLiteral("AVDIAM")).endsWith(u'X'));
    EXPECT_EQ(w.Label1->text(), LangText(55, 44) + QStringLiteral(" ab_1"));
    EXPECT_EQ(w.txtLinea->toPlainText(), QString());

    // No: nothing stored, nothing pending.
    QTest::keyClicks(w.txtLinea, QStringLiteral("nota"));
    ui.answer(ui::Answer::No);
    w.DBGrid1->setCurrentCell(fila("AVDIAM"), 0);
    EXPECT_EQ(Bloque(QStringLiteral("ab_1")), QString());
    EXPECT_FALSE(w.Pendiente());

    // Closing asks too; Yes stores the text.
    w.DBGrid1->setCurrentCell(fila("ab_1"), 0);
    QTest::keyClicks(w.txtLinea, QStringLiteral("guardar"));
    ui.answer(ui::Answer::Yes);
    w.close();
    EXPECT_EQ(Bloque(QStringLiteral("ab_1")), QStringLiteral("guardar"));
    EXPECT_TRUE(w.isHidden());
}

TEST_F(Textos, AFailedSaveKeepsTheTextPendingAndTheWindowOpen)
{
    ui::TestUi ui;
    VTCTxt w;
    test::Abre(w);
    w.txtLinea->setFocus();
    QTest::keyClicks(w.txtLinea, QStringLiteral("!"));
    // The table gone under the window: the save cannot store the block.
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        con.Execute(QStringLiteral("DROP TABLE TEX"));
    }
    ui.answer(ui::Answer::Ok);
    QTest::mouseClick(w.cmdGrabar, Qt::LeftButton);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("VTCTxt. Graba."))) << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(w.Pendiente());
    EXPECT_TRUE(w.cmdGrabar->isEnabled());
    // Closing: Yes tries the save again (twice), fails, and the window stays.
    ui.answer(ui::Answer::Yes);
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Ok);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Pendiente());
    ui.answer(ui::Answer::No);
    w.close();
    EXPECT_TRUE(w.isHidden());
}

TEST_F(Textos, TheKeyCheckAndTheChoiceForTheSetUp)
{
    ui::TestUi ui;
    VTCTxt w;
    QLineEdit info[4];
    for (int i = 0; i < 4; ++i)
        w.Destino.txtInfo[std::size_t(i)] = &info[i];
    info[0].setText(QStringLiteral("OTRO"));
    test::Abre(w);

    // Typing on the empty new row remembers no key.
    w.DBGrid1->setCurrentCell(1, 0);
    w.txtLinea->setFocus();
    QTest::keyClicks(w.txtLinea, QStringLiteral("x"));
    EXPECT_FALSE(w.Pendiente());
    EXPECT_FALSE(w.cmdGrabar->isEnabled());

    ui.answer(ui::Answer::Ok);
    test::TecleaCelda(w.DBGrid1, 1, 0, QStringLiteral("A B"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("[   ] (32) ") + LangText(66, 44) + QStringLiteral(" A B"));
    EXPECT_EQ(Claves(), QStringList{QStringLiteral("AVDIAM")});
    test::CierraEditor(w.DBGrid1);

    // A double click fills the first empty box; with all four filled, none.
    w.DBGrid1->setCurrentCell(0, 0);
    w.DBGrid1_DblClick();
    EXPECT_EQ(info[1].text(), QStringLiteral("AVDIAM"));
    info[2].setText(QStringLiteral("B"));
    info[3].setText(QStringLiteral("C"));
    w.DBGrid1_DblClick();
    EXPECT_EQ(info[0].text() + info[1].text() + info[2].text() + info[3].text(), QStringLiteral("OTROAVDIAMBC"));
}

} // namespace

TEST_F(Textos, CancelOnALockedCatalogTriesTheReadingOnceMore)
{
    // The lock is gone by the last try, which then shows the blocks.
    test::CatalogoBloqueado bloqueo(Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB"));
    test::UiSoltando ui(bloqueo);
    ui.answer(ui::Answer::Cancel);
    VTCTxt w;
    test::Abre(w);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTCTxt. Form_Activate.\n\n"))) << ui.last().text.toStdString();
    ASSERT_EQ(w.DBGrid1->model()->dataRows(), 1);
    EXPECT_EQ(w.Label1->text(), LangText(55, 44) + QStringLiteral(" AVDIAM"));
    EXPECT_TRUE(w.txtLinea->toPlainText().startsWith(QStringLiteral("Medir el diámetro")));
}
