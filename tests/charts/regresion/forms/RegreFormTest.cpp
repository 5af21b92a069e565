// The regression window over a real sheet, offscreen, in the chart frame.
#include "charts/VentanaFixture.h"
#include "charts/Dibujo.h"
#include "charts/forms/Regre.h"
#include "charts/forms/RegreCol.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Colores.h"
#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/ModelosMDB.h"
#include "core/ParamGrafica.h"
#include "core/RutaConf.h"
#include "core/Seguridad.h"
#include "platform/db/Conexion.h"
#include "platform/db/Sentencias.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
        const QString hoja = dir.filePath(QStringLiteral("hoja.mdb"));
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
        g.CadenaDatos = ConnStr(hoja);
        g.TablaDatos = QStringLiteral("Datos");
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
