// The regression window over a real sheet, offscreen, in the chart frame.
#include "charts/VentanaFixture.h"
#include "charts/Dibujo.h"
#include "analysis/forms/Regre.h"
#include "analysis/forms/RegreCol.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "dialogs/SeleDato.h"
#include "platform/db/Conexion.h"
#include "platform/db/Sentencias.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::test {
namespace {

class RegreVentana : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        EstadoGlobal& g = Globales();
        hojaDatos();
        db::Conexion::CreateJetDatabase(hoja);
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(10), "
                                   "OPERADOR TEXT(20), BITACORA TEXT(50), DIAM DOUBLE, LONG DOUBLE, DEF TEXT(10))"));
        // DIAM 1..10; LONG = 12 - 2 DIAM except row 5 (no value); DEF texts.
        for (int r = 1; r <= 10; ++r)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, DIAM, LONG, DEF) VALUES (?, ?, ?, ?)"),
                        {QDateTime(QDate(2026, 1, r), QTime(8, 0)), double(r),
                         r == 5 ? QVariant() : QVariant(12.0 - 2 * r), QStringLiteral("A")});
        con.Close();
        g.Caracteristicas.resize(4);
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,DIAM,LONG,DEF");
        const auto car = [&g](int i, const char* clave, const char* tipo, const char* desc) {
            RegCaracteristica& r = g.Caracteristicas[i];
            r.ClaveCar = QString::fromLatin1(clave);
            r.Indice = qint16(i);
            r.TipoAnalisis = QString::fromLatin1(tipo);
            r.Decimales = 1;
            r.FormatoValor = QStringLiteral("0.0");
            for (auto& d : r.Descripciones)
                d = QString::fromLatin1(desc);
        };
        car(1, "DIAM", "V", "Diameter");
        car(2, "LONG", "V", "Length");
        car(3, "DEF", "D", "Defect");
        g.HistEspecificaciones.reset(3);
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = ModoSeleccion::Fecha;
        p.ModoHasta = ModoSeleccion::Fecha;
        p.FechaDesde = 0;
        p.FechaHasta = 99999;
        p.NIdi = 2;
        RegistraRegre();
    }
    Regre* abre(int col)
    {
        Regre* v = muestra<Regre>(CodigoRegre, col);
        v->Dibuja(Motivo::DobleClic);
        return v;
    }
    static QString texto(Regre* v) { return textos(v).join(u'|'); }
    // Answers the next DialRegr: X column, lag text, order, Guardar.
    void respondeDialogo(const QString& x, const QString& lag, int orden, bool guardar = false)
    {
        OnModal([=](QWidget* w) {
            auto* d = qobject_cast<DialRegr*>(w);
            ASSERT_NE(d, nullptr);
            d->cboCarac->setCurrentText(x);
            d->txtLagX->setText(lag);
            d->cboOrder->setCurrentIndex(orden - 1);
            d->Check1->setChecked(guardar);
            d->BConfOk->click();
        });
    }
};

TEST_F(RegreVentana, LineOfLengthOnDiameterWithItsEquationAndStatistics)
{
    Parametros().ParamGrafica.ColX = 1;
    Regre* v = abre(2);
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    // Nine complete rows on the line LONG = 12 - 2 DIAM.
    const AjusteRegresion& a = v->Ajuste();
    EXPECT_EQ(a.n, 9);
    EXPECT_NEAR(a.pendiente, -2, 1e-12);
    EXPECT_NEAR(a.ordenada, 12, 1e-12);
    EXPECT_NEAR(a.r, -1, 1e-12);
    const QString t = texto(v);
    EXPECT_TRUE(t.contains(QStringLiteral("LONG = -2.0 DIAM + 12.0"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("R  = -1.0000"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("R² = 1.0000"))) << t.toStdString();
    EXPECT_EQ(v->windowTitle(), Globales().TablaIdioma.text(2, 0, 33) + QStringLiteral(" (LONG)"));
    EXPECT_EQ(Parametros().RegistroColor, 7);
    // Showing the same pairs again runs no statement.
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    v->BClip_Click();
    EXPECT_EQ(db::StatementCount(), antes);
}

TEST_F(RegreVentana, HeadingLayoutNamesYAndLeavesThePlotBelowIt)
{
    derechos(QStringLiteral("11111111000000"));
    plantilla("@TITUL @CARAC");
    Parametros().ParamGrafica.ColX = 1;
    Regre* v = abre(2);
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    EXPECT_TRUE(texto(v).contains(QStringLiteral("Length"))) << texto(v).toStdString();
    // The X axis labels sit 14 below the plot's bottom at 348.
    bool etiquetaX = false;
    for (const draw::Primitive& p : v->Imagen()->recorded())
        if (p.kind == draw::Kind::Text && p.text == QStringLiteral("10.0"))
            etiquetaX = etiquetaX || p.points.value(0).y() >= 348;
    EXPECT_TRUE(etiquetaX);
}

TEST_F(RegreVentana, UnsuitableColumnsAndTooFewPairsSayWhy)
{
    // X beyond the columns falls back to Y: the diagonal, R = 1.
    Parametros().ParamGrafica.ColX = 9;
    Regre* v = abre(1);
    EXPECT_EQ(v->ColX, 1);
    EXPECT_NEAR(v->Ajuste().r, 1, 1e-12);
    delete v;
    // A D column is neither Y nor X.
    v = abre(3);
    EXPECT_TRUE(texto(v).startsWith(QStringLiteral("Y's: DEF: "))) << texto(v).toStdString();
    delete v;
    Parametros().ParamGrafica.ColX = 3;
    v = abre(1);
    EXPECT_TRUE(texto(v).startsWith(QStringLiteral("X's: DEF: "))) << texto(v).toStdString();
    delete v;
    // A filter leaving one pair: a line needs two.
    Parametros().ParamGrafica.ColX = 1;
    v = static_cast<Regre*>(CreaVentana(CodigoRegre));
    v->ColAbs = 2;
    v->Filtro = QStringLiteral("DIAM = 2");
    v->show();
    QApplication::processEvents();
    v->Imagen()->setRecording(true);
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(texto(v), QStringLiteral("RegreProc. Al least 2 DIAM,LONG data pairs are needed."));
}

TEST_F(RegreVentana, EachWindowKeepsItsOwnXLagAndOrder)
{
    Parametros().ParamGrafica.ColX = 1;
    Regre* uno = abre(2);
    // The second window's dialog: X LONG (itself), lag 2, parabola.
    Regre* dos = abre(1);
    respondeDialogo(QStringLiteral("LONG"), QStringLiteral("2"), 2);
    dos->bConf_Click();
    QApplication::processEvents();
    dos->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(dos->ColX, 2);
    EXPECT_EQ(dos->RetrasoX, 2);
    EXPECT_EQ(dos->OrdenRegre, 2);
    EXPECT_EQ(dos->Ajuste().orden, 2);
    EXPECT_TRUE(texto(dos).contains(QStringLiteral("@ t-2"))) << texto(dos).toStdString();
    // The first keeps X DIAM, no lag and the line through both drawings.
    uno->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(uno->ColX, 1);
    EXPECT_EQ(uno->RetrasoX, 0);
    EXPECT_EQ(uno->Ajuste().orden, 1);
    EXPECT_EQ(uno->Ajuste().n, 9);
    // The dialog's choices are where the next window starts.
    EXPECT_EQ(Parametros().ParamGrafica.ColX, 2);
    EXPECT_EQ(Parametros().ParamGrafica.RetrasoX, 2);
    EXPECT_EQ(Parametros().ParamGrafica.OrdenRegre, 2);
}

TEST_F(RegreVentana, AParabolasEquationStaysInsideTheStatisticsBox)
{
    // Lengths a thousand times longer and three decimals make the
    // parabola's equation longer than the room after x = 400.
    {
        db::Conexion con;
        con.Open(Globales().CadenaDatos);
        con.Execute(QStringLiteral("UPDATE Datos SET LONG = LONG * 1000"));
    }
    for (int c : {1, 2})
        Globales().Caracteristicas[c].FormatoValor = QStringLiteral("0.000");
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.ColX = 1;
    p.OrdenRegre = 2;
    Regre* v = abre(2);
    ASSERT_EQ(v->Ajuste().orden, 2);
    const draw::Primitive* ecuacion = nullptr;
    for (const draw::Primitive& t : v->Imagen()->recorded())
        if (t.kind == draw::Kind::Text && t.text.startsWith(QStringLiteral("LONG = ")))
            ecuacion = &t;
    ASSERT_NE(ecuacion, nullptr) << texto(v).toStdString();
    EXPECT_TRUE(ecuacion->text.contains(QStringLiteral("DIAM² - 2000.000 DIAM + 12000.000")))
        << ecuacion->text.toStdString();
    // Its box ends inside the statistics box (66 to 629) and leaves the order's label clear.
    EXPECT_LE(cajaTexto(v, *ecuacion).right(), 629) << ecuacion->points[0].x();
    EXPECT_EQ(textosSolapados(v, QRectF(66, 404, 563, 14)), "");
}

TEST_F(RegreVentana, TheDialogRefusesALagThatIsNoWholeNumberAndSavesTheNewX)
{
    DialRegr d;
    d.CaracLista = QStringLiteral("|V_DIAM?|V_LONG?|D_DEF?");
    d.CaracX = QStringLiteral("DIAM");
    d.Retraso = 3;
    d.Form_Load();
    EXPECT_EQ(d.cboCarac->count(), 2);  // only V and A columns
    EXPECT_EQ(d.txtLagX->text(), QStringLiteral("3"));
    for (const char* malo : {"abc", "-1", "1.5"}) {
        d.txtLagX->setText(QString::fromLatin1(malo));
        d.BConfOk_Click();
        EXPECT_EQ(d.Retraso, 3) << malo;
        EXPECT_EQ(d.txtLagX->text(), QStringLiteral("3")) << malo;
    }
    EXPECT_EQ(answers.messages().size(), 3);
    // Guardar keeps the X just chosen.
    d.cboCarac->setCurrentText(QStringLiteral("LONG"));
    d.txtLagX->setText(QStringLiteral("4"));
    d.Check1->setChecked(true);
    AnswerSaveScope(1);
    d.BConfOk_Click();
    EXPECT_EQ(d.CaracX, QStringLiteral("LONG"));
    EXPECT_EQ(d.Retraso, 4);
    ParamGraficaT leido;
    ASSERT_TRUE(LeeGrafParm(RutaConfLee(QStringLiteral("GrafParm.OMX")), leido).ok());
    EXPECT_EQ(leido.ColX, 2);
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

class RegreColVentana : public RegreVentana {
protected:
    void SetUp() override
    {
        RegreVentana::SetUp();
        RegistraRegreCol();
        Seleccion().CaractSelec = QStringLiteral("_DIAM?_LONG?_DEF?");
    }
    RegreCol* abreCol(int col) { return muestra<RegreCol>(CodigoRegreCol, col); }
};

TEST_F(RegreColVentana, OnePanelPerNumericColumnFromOneQuery)
{
    // The panels cost the statements of one regression's reading: one query.
    Parametros().ParamGrafica.ColX = 1;
    Regre* una = abre(2);
    quint64 antes = db::StatementCount();
    una->Dibuja(Motivo::DobleClic);
    const quint64 unaLectura = db::StatementCount() - antes;
    delete una;
    RegreCol* v = abreCol(2);
    antes = db::StatementCount();
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(db::StatementCount() - antes, unaLectura);
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    // DIAM and LONG are charted, the D column is not: two panels side by side.
    ASSERT_EQ(v->Paneles().size(), 2u);
    EXPECT_EQ(v->Grid(), (Grilla{2, 1}));
    EXPECT_EQ(v->windowTitle(), Globales().TablaIdioma.text(2, 0, 33) + QStringLiteral(" (LONG = Y)"));
    // Y's own panel lies on the diagonal; each panel's R² is the single
    // window's for that X.
    const QStringList t = textos(v);
    EXPECT_EQ(t.count(QStringLiteral("R² = 1.000")), 2) << t.join(u'|').toStdString();
    for (const RegreCol::Panel& p : v->Paneles()) {
        Parametros().ParamGrafica.ColX = qint16(p.caracteristica);
        Regre* r = static_cast<Regre*>(CreaVentana(CodigoRegre));
        r->ColAbs = 2;
        r->show();
        QApplication::processEvents();
        r->Dibuja(Motivo::DobleClic);
        EXPECT_DOUBLE_EQ(r->Ajuste().r2(), p.ajuste.r2()) << p.caracteristica;
        delete r;
    }
    // Showing the same panels again runs no statement.
    const quint64 vista = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    EXPECT_EQ(db::StatementCount(), vista);
}

TEST_F(RegreColVentana, LagTitlesAndTheDrillDownToAPanelsRegression)
{
    Parametros().ParamGrafica.RetrasoX = 1;
    RegreCol* v = abreCol(1);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 2u);
    const QStringList t = textos(v);
    EXPECT_TRUE(t.contains(QStringLiteral("Diameter @ t-1"))) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Length @ t-1"))) << t.join(u'|').toStdString();
    // DIAM against itself one row earlier: nine pairs, still a line.
    EXPECT_EQ(v->Paneles()[0].pares.size(), 9u);
    // A right click on the second panel opens LONG's regression of DIAM
    // with this window's filter.
    const qsizetype antes = VentanaGrafica::Abiertas().size();
    v->Filtro = QStringLiteral("DIAM > 0");
    v->G1_MouseDown(Qt::RightButton, 600, 300);
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), antes + 1);
    auto* r = qobject_cast<Regre*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ColX, 2);
    EXPECT_EQ(r->ColAbs, 1);
    EXPECT_EQ(r->Filtro, QStringLiteral("DIAM > 0"));
    EXPECT_EQ(Parametros().ParamGrafica.ColX, 2);
    EXPECT_EQ(Parametros().ParamGrafica.IndiceGrafica, CodigoRegre);
}

TEST_F(RegreColVentana, OpenRegressionsKeepTheirXLagAndOrderThroughADrillDown)
{
    Parametros().ParamGrafica.ColX = 1;
    Regre* uno = abre(2);
    Regre* dos = abre(1);
    respondeDialogo(QStringLiteral("LONG"), QStringLiteral("1"), 2);
    dos->bConf_Click();
    QApplication::processEvents();
    RegreCol* v = abreCol(1);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 2u);
    // Each drill-down writes the X of its panel into the settings; the
    // windows already open redraw with their own.
    for (const double x : {600.0, 100.0}) {
        v->G1_MouseDown(Qt::RightButton, x, 300);
        EXPECT_EQ(Parametros().ParamGrafica.ColX, x > 320 ? 2 : 1);
        uno->Dibuja(Motivo::DobleClic);
        dos->Dibuja(Motivo::DobleClic);
        EXPECT_EQ(uno->ColX, 1);
        EXPECT_EQ(uno->RetrasoX, 0);
        EXPECT_EQ(uno->Ajuste().orden, 1);
        EXPECT_EQ(uno->Ajuste().n, 9);
        EXPECT_EQ(dos->ColX, 2);
        EXPECT_EQ(dos->RetrasoX, 1);
        EXPECT_EQ(dos->Ajuste().orden, 2);
    }
}

TEST_F(RegreColVentana, AUnionColumnHeadingAFormatOpensThatFormatsCollectiveRegression)
{
    EstadoGlobal& g = Globales();
    const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
    ASSERT_EQ(CreaCatalogoVacio(catalogo), QString());
    g.ConConfig.Open(ConnStr(catalogo));
    g.ConConfig.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE, FRMTIPO) VALUES ('UNI2', 'U')"));
    g.ConConfig.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('UNI2 ', 'LONG', 1)"));
    g.TipoFormato = QStringLiteral("U");
    RegreCol* v = abreCol(1);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 2u);
    const auto clic = [&](double x) {
        const qsizetype antes = VentanaGrafica::Abiertas().size();
        v->G1_MouseDown(Qt::RightButton, x, 300);
        EXPECT_EQ(VentanaGrafica::Abiertas().size(), antes + 1);
        return VentanaGrafica::Abiertas().last();
    };
    // LONG heads UNI2: that format's collective regression of its first column.
    auto* otra = qobject_cast<RegreCol*>(clic(600));
    ASSERT_NE(otra, nullptr);
    EXPECT_NE(otra, v);
    EXPECT_EQ(otra->Formato, QStringLiteral("UNI2"));
    EXPECT_EQ(otra->ColAbs, 1);
    EXPECT_EQ(otra->TipGra, QStringLiteral("RCOL"));
    EXPECT_EQ(Parametros().ParamGrafica.IndiceGrafica, CodigoRegreCol);
    // The first column is never looked up: its single regression.
    auto* una = qobject_cast<Regre*>(clic(100));
    ASSERT_NE(una, nullptr);
    EXPECT_EQ(una->ColX, 1);
    EXPECT_EQ(Parametros().ParamGrafica.IndiceGrafica, CodigoRegre);
    // The column name is looked up as a value: a name that would widen
    // the condition if pasted into the statement matches no format.
    const QString nombre = QStringLiteral("X' OR CXFPOSIC=1 OR 'a'='b");
    v->Contexto.CaracVentana[2].ClaveCar = nombre;
    v->Contexto.SeleccionVentana += u'_' + nombre + u'?';
    EXPECT_NE(qobject_cast<Regre*>(clic(600)), nullptr);
    g.ConConfig.Close();
}

// A third numeric column, RUG, with a value in one row only.
class RegreColTres : public RegreColVentana {
protected:
    void SetUp() override
    {
        RegreColVentana::SetUp();
        EstadoGlobal& g = Globales();
        db::Conexion con;
        con.Open(g.CadenaDatos);
        con.Execute(QStringLiteral("ALTER TABLE Datos ADD COLUMN RUG DOUBLE"));
        con.Execute(QStringLiteral("UPDATE Datos SET RUG = 0.8 WHERE N = 3"));
        con.Close();
        g.Caracteristicas.resize(5);
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,DIAM,LONG,DEF,RUG");
        RegCaracteristica& r = g.Caracteristicas[4];
        r = g.Caracteristicas[1];
        r.ClaveCar = QStringLiteral("RUG");
        r.Indice = 4;
        for (auto& d : r.Descripciones)
            d = QStringLiteral("Roughness");
        g.HistEspecificaciones.reset(4);
        Seleccion().CaractSelec = QStringLiteral("_DIAM?_LONG?_DEF?_RUG?");
    }
};

TEST_F(RegreColTres, APanelWithTooFewPairsSaysSoAndTheOthersDraw)
{
    RegreCol* v = abreCol(2);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 3u);
    EXPECT_EQ(v->Grid(), (Grilla{2, 2}));
    const QStringList t = textos(v);
    EXPECT_TRUE(t.contains(QStringLiteral("RegreProc. Al least 2 RUG,LONG data pairs are needed.")))
        << t.join(u'|').toStdString();
    EXPECT_EQ(t.count(QStringLiteral("R² = 1.000")), 2) << t.join(u'|').toStdString();
    // The fourth cell holds no panel: a click there opens nothing.
    const qsizetype antes = VentanaGrafica::Abiertas().size();
    v->G1_MouseDown(Qt::RightButton, 600, 400);
    EXPECT_EQ(VentanaGrafica::Abiertas().size(), antes);
}

TEST_F(RegreColTres, TheDataSelectionChoosesThePanelsAndTheFilterOfThisWindow)
{
    RegreCol* v = abreCol(2);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 3u);
    // The dialog keeps DIAM and LONG and filters the rows.
    OnModal([](QWidget* w) {
        auto* d = qobject_cast<SeleDato*>(w);
        ASSERT_NE(d, nullptr);
        d->txtColu->setText(QStringLiteral("1-2"));
        d->txtFiltro->setText(QStringLiteral("DIAM > 3"));
        d->dtpFecI->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        d->dtpFecF->setDateTime(QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
        d->bOK->click();
    });
    v->bSele_Click();
    QApplication::processEvents();
    EXPECT_EQ(v->Filtro, QStringLiteral("DIAM > 3"));
    EXPECT_EQ(v->Contexto.SeleccionVentana, QStringLiteral("_DIAM?_LONG?"));
    v->Dibuja(Motivo::Foco);
    ASSERT_EQ(v->Paneles().size(), 2u);
    EXPECT_EQ(v->Grid(), (Grilla{2, 1}));
    // Rows 4 to 10 without row 5's missing LONG.
    EXPECT_EQ(v->Paneles()[0].pares.size(), 6u);
    const QStringList t = textos(v);
    EXPECT_FALSE(t.contains(QStringLiteral("Roughness"))) << t.join(u'|').toStdString();
}

TEST_F(RegreColTres, WithTheBigFirstPanelTheGridLeavesItRoom)
{
    Parametros().ParamGrafica.CBig = 1;
    RegreCol* v = abreCol(2);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 3u);
    EXPECT_EQ(v->Grid(), (Grilla{3, 2}));
    const RectPanel& uno = v->Paneles()[0].rect;
    const RectPanel& dos = v->Paneles()[1].rect;
    EXPECT_GT(uno.x2 - uno.x1, dos.x2 - dos.x1);
    EXPECT_GT(uno.y2 - uno.y1, dos.y2 - dos.y1);
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

// A sheet of n numeric columns C1..Cn over twelve rows, each column
// varying in its own way, all of them in the selection list.
class RegreColMuchas : public VentanaFixture {
protected:
    void hoja(int n)
    {
        EstadoGlobal& g = Globales();
        const QString ruta = dir.filePath(QStringLiteral("muchas%1.mdb").arg(++hojas_));
        db::Conexion::CreateJetDatabase(ruta);
        db::Conexion con;
        con.Open(ConnStr(ruta));
        QString columnas = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA");
        QString crea = QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(10), "
                                      "OPERADOR TEXT(20), BITACORA TEXT(50)");
        QString lista, marcas;
        for (int k = 1; k <= n; ++k) {
            const QString c = QStringLiteral("C%1").arg(k);
            columnas += u',' + c;
            crea += QStringLiteral(", ") + c + QStringLiteral(" DOUBLE");
            lista += u',' + c;
            marcas += u',' + QStringLiteral("?");
            Seleccion().CaractSelec += u'_' + c + u'?';
        }
        con.Execute(crea + u')');
        for (int r = 1; r <= 12; ++r) {
            QVariantList v{QDateTime(QDate(2026, 2, r), QTime(8, 0))};
            for (int k = 1; k <= n; ++k)
                v << double(r + (r * k) % 5);
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA") + lista + QStringLiteral(") VALUES (?") + marcas +
                            u')',
                        v);
        }
        con.Close();
        g.CadenaDatos = ConnStr(ruta);
        g.TablaDatos = QStringLiteral("Datos");
        g.Caracteristicas.resize(n + 1);
        g.Caracteristicas[0].ColumnasSelect = columnas;
        for (int k = 1; k <= n; ++k) {
            RegCaracteristica& r = g.Caracteristicas[k];
            r.ClaveCar = QStringLiteral("C%1").arg(k);
            r.Indice = qint16(k);
            r.TipoAnalisis = QStringLiteral("V");
            r.Decimales = 1;
            r.FormatoValor = QStringLiteral("0.0");
            for (auto& d : r.Descripciones)
                d = QStringLiteral("Col %1").arg(k);
        }
        g.HistEspecificaciones.reset(n);
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = ModoSeleccion::Fecha;
        p.ModoHasta = ModoSeleccion::Fecha;
        p.FechaDesde = 0;
        p.FechaHasta = 99999;
        p.NIdi = 2;
        RegistraRegre();
        RegistraRegreCol();
    }
};

TEST_F(RegreColMuchas, TheGridTakesEveryColumnAndDrawsUpToTheLayoutsLimit)
{
    // Columns, CBig; the grid (C x R) and the panels drawn.
    struct Caso {
        int columnas;
        bool grande;
        Grilla grilla;
        int dibujados;
    };
    for (const Caso& c : {Caso{9, false, {3, 3}, 9}, Caso{9, true, {4, 3}, 9}, Caso{85, false, {10, 10}, 81},
                          Caso{85, true, {7, 6}, 31}}) {
        SCOPED_TRACE(testing::Message() << c.columnas << (c.grande ? " CBig" : ""));
        Seleccion().CaractSelec.clear();
        hoja(c.columnas);
        Parametros().ParamGrafica.CBig = c.grande ? 1 : 0;
        RegreCol* v = muestra<RegreCol>(CodigoRegreCol, 1);
        v->Dibuja(Motivo::DobleClic);
        ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
        EXPECT_EQ(v->Grid(), c.grilla);
        EXPECT_EQ(int(v->Paneles().size()), c.dibujados);
        const QStringList t = textos(v);
        EXPECT_EQ(t.filter(QStringLiteral("R² = ")).size(), c.dibujados);
        EXPECT_TRUE(t.contains(QStringLiteral("Col %1").arg(c.dibujados)));
        EXPECT_FALSE(t.contains(QStringLiteral("Col %1").arg(c.dibujados + 1)));
        // Y's own panel first, on the diagonal.
        EXPECT_EQ(v->Paneles()[0].caracteristica, 1);
        EXPECT_EQ(t.filter(QStringLiteral("R² = ")).value(0), QStringLiteral("R² = 1.000"));
        delete v;
    }
}

TEST_F(RegreColMuchas, TheBigFirstPanelTakesTwoByTwoCellsClearedOfTheGrid)
{
    // Nine columns with CBig in the monitor layout (top 2): a 4 x 3 grid,
    // W 160 and H 478 / 3; the first panel spans cells 1-2 and 5-6.
    hoja(9);
    Parametros().ParamGrafica.CBig = 1;
    RegreCol* v = muestra<RegreCol>(CodigoRegreCol, 1);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Paneles().size(), 9u);
    const RectPanel& uno = v->Paneles()[0].rect;
    EXPECT_EQ((std::array{uno.x1, uno.y1, uno.x2, uno.y2}), (std::array{37, 19, 307, 274}));
    // Panel 2 takes cell 3, panel 4 cell 7 (the first free cell of row 2).
    const RectPanel& dos = v->Paneles()[1].rect;
    EXPECT_EQ((std::array{dos.x1, dos.y1}), (std::array{37 + 2 * 160, 19}));
    const RectPanel& cuatro = v->Paneles()[3].rect;
    EXPECT_EQ((std::array{cuatro.x1, cuatro.y1}), (std::array{37 + 2 * 160, 178}));
    // The block from (0, 2) to (320, 320) is painted (the page colour,
    // shaded as every box) after the grid lines and before the first panel.
    const QList<draw::Primitive> prims = v->Imagen()->recorded();
    qsizetype bloque = -1, ultimaRejilla = -1, primerMarco = -1;
    for (qsizetype i = 0; i < prims.size(); ++i) {
        const draw::Primitive& p = prims[i];
        if (p.kind == draw::Kind::Line && p.color == ColorGrafica(19))
            ultimaRejilla = i;
        const bool caja = p.kind == draw::Kind::FilledBox || p.kind == draw::Kind::Gradient;
        if (bloque < 0 && caja && p.points.size() >= 2 && p.points[0] == QPointF(0, 2))
            bloque = i;
        if (bloque >= 0 && primerMarco < 0 && i > bloque && !caja)
            primerMarco = i;
    }
    ASSERT_GE(bloque, 0);
    EXPECT_EQ(prims[bloque].points[1], QPointF(320, 320));
    EXPECT_LT(ultimaRejilla, bloque);
    EXPECT_GT(primerMarco, bloque);
}

} // namespace
} // namespace vt::test
