#include "catalogs/forms/VTCCnx.h"

#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "catalogs/CatalogoIntacto.h"
#include "catalogs/forms/CatalogoBloqueado.h"
#include "catalogs/forms/TecleoGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Conexiones : public vt::test::CatalogoIntacto {
protected:
    static QVariant Campo(const QString& clave, const QString& campo)
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        db::Recordset rs;
        rs.Open(QStringLiteral("Select * from INS where INSCLAVE = ?"), con, db::CursorType::ForwardOnly,
                db::LockType::ReadOnly, {clave});
        return rs.Eof() ? QVariant(QStringLiteral("<none>")) : rs.value(campo);
    }
    static int Col(VTCCnx& w, const char* campo)
    {
        const db::Recordset& rs = w.Data1.Recordset();
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.field(i).Name().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

TEST_F(Conexiones, TheGridShowsEveryConnectionWithItsCaptionsAndValueLists)
{
    VTCCnx w;
    test::Abre(w);
    EXPECT_EQ(w.windowTitle(), LangText(0, 61));
    ASSERT_EQ(w.DBGrid1->model()->dataRows(), 2);
    EXPECT_EQ(w.DBGrid1->model()->text(0, 0), QStringLiteral("CALIB1"));
    EXPECT_EQ(w.DBGrid1->column(0).caption, LangText(1, 61) + QStringLiteral(" (8)"));
    EXPECT_EQ(w.DBGrid1->column(0).dataWidth, 8);
    const int tipo = Col(w, "INSTIPOC"), hnd = Col(w, "INSHNDSH"), term = Col(w, "INSTERMI");
    EXPECT_EQ(w.DBGrid1->column(tipo).caption, LangText(3, 61) + QStringLiteral(" (6)"));
    EXPECT_EQ(w.DBGrid1->column(Col(w, "INSCINIC")).dataWidth, 50);
    EXPECT_EQ(w.DBGrid1->model()->text(0, tipo), QStringLiteral("RS-232 Serial"));
    EXPECT_EQ(w.DBGrid1->model()->text(0, hnd), QStringLiteral("None"));
    EXPECT_EQ(w.DBGrid1->model()->text(0, term), QStringLiteral("13 CarReturn"));
    EXPECT_TRUE(w.DBGrid1->filterBar());
    // "Cts/Rts" chosen from the handshaking column's list stores 2.
    w.DBGrid1->setCurrentCell(0, hnd);
    w.DBGrid1->split(0)->setFocus();
    QTest::keyClick(w.DBGrid1->split(0), Qt::Key_F2);
    auto* lista = w.DBGrid1->split(0)->findChild<QComboBox*>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->count(), 4);
    lista->setCurrentIndex(lista->findText(QStringLiteral("Cts/Rts")));
    emit lista->activated(lista->currentIndex());
    QCoreApplication::processEvents();
    EXPECT_EQ(Campo(QStringLiteral("CALIB1"), QStringLiteral("INSHNDSH")).toInt(), 2);
    EXPECT_EQ(w.DBGrid1->model()->text(0, hnd), QStringLiteral("Cts/Rts"));
    // DTR is a check box: a turn stores the clear value, another the set one.
    const int dtr = Col(w, "INSDTRA");
    EXPECT_TRUE(w.DBGrid1->model()->isChecked(0, dtr));
    ASSERT_TRUE(w.DBGrid1->ToggleCheck(0, dtr));
    EXPECT_EQ(Campo(QStringLiteral("CALIB1"), QStringLiteral("INSDTRA")).toInt(), 0);
    ASSERT_TRUE(w.DBGrid1->ToggleCheck(0, dtr));
    EXPECT_EQ(Campo(QStringLiteral("CALIB1"), QStringLiteral("INSDTRA")).toInt(), -1);
}

TEST_F(Conexiones, ANewConnectionGetsItsDefaultsAndItsKeyIsChecked)
{
    ui::TestUi ui;
    VTCCnx w;
    test::Abre(w);
    // Refused at the blank, then at the accented letter: nothing stored.
    struct {
        const char* tecleada;
        const char* caracter;
    } malas[] = {{"A B", "[   ] (32) "}, {"CAÑA", "[ Ñ ] (209) "}};
    for (const auto& m : malas) {
        ui.clearShown();
        ui.answer(ui::Answer::Ok);
        test::TecleaCelda(w.DBGrid1, 2, 0, QString::fromUtf8(m.tecleada));
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.shown()[0].text.startsWith(QString::fromUtf8(m.caracter) + LangText(20, 61)))
            << ui.shown()[0].text.toStdString();
        EXPECT_NE(test::Editor(w.DBGrid1), nullptr) << "the row stays in editing";
        test::CierraEditor(w.DBGrid1);
        EXPECT_EQ(w.DBGrid1->model()->dataRows(), 2);
    }
    test::TecleaCelda(w.DBGrid1, 2, 0, QStringLiteral(" ab-1"));
    EXPECT_EQ(Campo(QStringLiteral("AB-1"), QStringLiteral("INSDESCR")).toString(), QStringLiteral(" ab-1"));
    const std::pair<const char*, QVariant> defectos[] = {
        {"INSTIPOC", QStringLiteral("RS-232")}, {"INSBAUDI", QStringLiteral("9600")}, {"INSPARID", QStringLiteral("N")},
        {"INSHNDSH", 1}, {"INSDTRA", -1}, {"INSBUFFE", 1024}, {"INSRMTIP", QStringLiteral("127.0.0.1")},
        {"INSTCPPR", 1007}, {"INSTERMI", 10}, {"INSTABLA", QStringLiteral("No")}};
    for (const auto& [campo, valor] : defectos)
        EXPECT_EQ(Campo(QStringLiteral("AB-1"), QLatin1String(campo)).toString(), valor.toString()) << campo;
}

TEST_F(Conexiones, HeadingsSortAndFilterBoxesFilter)
{
    ui::TestUi ui;
    VTCCnx w;
    test::Abre(w);
    const int baud = Col(w, "INSBAUDI");
    w.DBGrid1_HeadClick(baud);
    EXPECT_EQ(w.Orden, QStringLiteral(" order by INSBAUDI ASC"));
    w.DBGrid1_HeadClick(baud);
    EXPECT_EQ(w.Orden, QStringLiteral(" order by INSBAUDI DESC"));
    EXPECT_EQ(w.DBGrid1->Col(), baud);
    w.DBGrid1_HeadClick(0);
    w.DBGrid1_HeadClick(0);
    EXPECT_EQ(w.Orden, QStringLiteral(" order by INSCLAVE DESC"));
    EXPECT_EQ(w.DBGrid1->model()->text(0, 0), QStringLiteral("MICRO1"));
    w.DBGrid1_HeadClick(0);
    EXPECT_EQ(w.Orden, QStringLiteral(" order by INSCLAVE ASC"));

    struct {
        const char* campo;
        const char* texto;
        const char* filtro;
        int filas;
    } casos[] = {{"INSCLAVE", "M", "INSCLAVE LIKE 'M%%'", 1},
                 {"INSCLAVE", "%", "", 2},
                 {"INSHNDSH", "2", "INSHNDSH = 2", 0},
                 {"INSDESCR", "o'b", "INSDESCR LIKE 'o''b%%'", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        w.Form_Activate();
        QLineEdit* box = w.DBGrid1->filterBox(Col(w, c.campo));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(c.texto));
        EXPECT_EQ(Globales().FiltroActivo, QString::fromLatin1(c.filtro));
        EXPECT_EQ(w.DBGrid1->model()->dataRows(), c.filas);
    }
    // Typed after the first letter, the rest goes before the "%" added then.
    EXPECT_EQ(w.DBGrid1->filterText(Col(w, "INSDESCR")), QStringLiteral("o'b%"));
}

TEST_F(Conexiones, DataErrorsReadTheRowsAgainAndSayOnlyWhatTheyShould)
{
    VTCCnx w;
    test::Abre(w);
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        con.Execute(QStringLiteral("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('OTRO', 'Otro')"));
    }
    const QString caption = w.DBGrid1->column(0).caption;
    // 32: the rows read again, the layout kept, the grid's own message shown.
    int respuesta = 1;
    w.DBGrid1_Error(32, respuesta);
    EXPECT_EQ(respuesta, 1);
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 3);
    EXPECT_EQ(w.DBGrid1->column(0).caption, caption);
    // -3702: redrawn from the data, no message of the grid's.
    w.DBGrid1_Error(-3702, respuesta);
    EXPECT_EQ(respuesta, 0);
    EXPECT_EQ(w.DBGrid1->column(0).caption, caption);
    // Any other: left to the grid.
    respuesta = 1;
    w.DBGrid1_Error(7, respuesta);
    EXPECT_EQ(respuesta, 1);
}

TEST_F(Conexiones, ADoubleClickHandsTheConnectionToTheSetUpAndTurnsTheInstrumentOn)
{
    VTCCnx w;
    QLineEdit conex;
    QRadioButton manual, instrumento;
    manual.setChecked(true);
    int clics = 0;
    QObject::connect(&instrumento, &QRadioButton::clicked, [&] { ++clics; });
    w.Destino.txtConex = &conex;
    w.Destino.optCaptu1 = &instrumento;
    test::Abre(w);
    w.DBGrid1->setCurrentCell(1, 3);
    w.DBGrid1_DblClick();
    EXPECT_EQ(conex.text(), QStringLiteral("MICRO1"));
    EXPECT_TRUE(instrumento.isChecked());
    EXPECT_EQ(clics, 1);
    // Already on: the choice changes the box alone.
    w.DBGrid1->setCurrentCell(0, 0);
    w.DBGrid1_DblClick();
    EXPECT_EQ(conex.text(), QStringLiteral("CALIB1"));
    EXPECT_EQ(clics, 1);
}

} // namespace

TEST_F(Conexiones, ALockedCatalogIsOfferedForARetryAndTheRetryReadsTheRows)
{
    test::CatalogoBloqueado bloqueo(Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB"));
    test::UiSoltando ui(bloqueo);
    ui.answer(ui::Answer::Retry);
    VTCCnx w;
    test::Abre(w);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTCCnx. FormatoGrid.\n\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("\n3186.- "))) << ui.last().text.toStdString();
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 2);
    EXPECT_EQ(w.DBGrid1->column(0).caption, LangText(1, 61) + QStringLiteral(" (8)"));
}
