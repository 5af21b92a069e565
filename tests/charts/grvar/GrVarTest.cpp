// The variables chart window over a real sheet and work database,
// offscreen, its dialogs answered.

#include "charts/VentanaFixture.h"

#include "charts/Reglas.h"
#include "charts/forms/DialGVar.h"
#include "charts/forms/EWMA.h"
#include "charts/forms/GrVar.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "platform/db/Sentencias.h"
#include "platform/vb/Dates.h"

#include "common/Modal.h"

#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace vt::test {
namespace {

struct Fila {
    double valor;
    QString bitacora;
};

// A sheet with the reserved columns and DIAM, one row a minute from 1-12-2026.
void EscribeHoja(const QString& ruta, const QList<Fila>& filas)
{
    EscribeHojaPrueba(ruta, {QStringLiteral("DIAM")}, int(filas.size()), 60, [&filas](int i) {
        const Fila& f = filas[i - 1];
        return FilaPrueba{1, QStringLiteral("ana"), f.bitacora.isEmpty() ? QVariant() : QVariant(f.bitacora),
                          {f.valor}};
    });
}

class GrVarTest : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        hojaDatos();
        derechos(QStringLiteral("11111111011111"));
        plantillaRtf("{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
                     "\\pard\\plain\\f0\\fs22\\b\\cf1 @TITUL\\par\r\n"
                     "\\pard\\plain\\f0\\fs16\\cf1 @CARAC  @RUTA\\par\r\n"
                     "\\pard\\plain\\f0\\fs16\\cf1 @FEINI  @FEFIN\\par\r\n"
                     "\\pard\\plain\\f0\\fs16\\cf1 @ESTAC; @MAQUI; @PRODU\\par\r\n");
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.CCpk = QStringLiteral("CP");
        p.PxGr = 0;
        p.Alrm = QStringLiteral("S");
        caracteristica(4, QStringLiteral("H"));
    }
    static void caracteristica(int n, const QString& etapa, const QString& tipo = QStringLiteral("V"))
    {
        caracteristicaDiam(n, etapa, tipo, 1.33, 5, 15);
    }
    static GrVar* abre(int tipo) { return abreGrVar(tipo); }
    // Draws again with the primitives recorded.
    void registra(GrVar* v)
    {
        VentanaFixture::registra(v);
        ASSERT_TRUE(v->Imagen()->recording());
    }
    static bool hayTexto(GrVar* v, const QString& t) { return cuentaTexto(v, t) > 0; }
    // 40 values in subgroups of 4 around 10; an operator's stage mark on
    // subgroup 6 lifts the level.
    static QList<Fila> dosEtapas()
    {
        QList<Fila> f;
        for (int i = 1; i <= 40; ++i)
            f.append({(i <= 20 ? 10.0 : 11.0) + ((i * 7) % 5 - 2) * 0.2,
                      i == 21 ? QStringLiteral("*DIAM") : i == 30 ? QStringLiteral("@DIAM (ajuste)") : QString()});
        return f;
    }
};

} // namespace

TEST_F(GrVarTest, AnXRChartWithTwoStagesReadsOnlyWhenItMust)
{
    Parametros().ParamGrafica.HisH = QStringLiteral("S");
    Parametros().ParamGrafica.Rang = QStringLiteral("S");
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    v->resize(900, 640);
    QApplication::processEvents();
    Snapshot(v, QStringLiteral("grvar-xr"));
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    EXPECT_EQ(v->Etapas().PuntoIniEtapa[2], 6);
    EXPECT_EQ(v->Carta.P, 10);
    EXPECT_NE(v->Carta.etapa[1].lim.LimCentro, v->Carta.etapa[2].lim.LimCentro);
    EXPECT_EQ(v->TituloR, Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, 2, 27));
    EXPECT_FALSE(v->Picture().isNull());

    // Resize, focus, colour, font and print show the rows last read; a stored row reads them again.
    const int lecturas = v->Lecturas();
    const quint64 sentencias = db::StatementCount();
    v->resize(v->width() + 30, v->height() + 20);
    QApplication::processEvents();
    v->G1_GotFocus();
    EXPECT_EQ(v->Lecturas(), lecturas);
    EXPECT_EQ(db::StatementCount(), sentencias);
    EscribeHoja(hoja, [] {
        QList<Fila> f = dosEtapas();
        for (int i = 0; i < 4; ++i)
            f.append({10.5, QString()});
        return f;
    }());
    Seleccion().CambiosHoja++;
    v->G1_GotFocus();
    EXPECT_EQ(v->Lecturas(), lecturas + 1);
    EXPECT_EQ(v->Carta.P, 11);

    registra(v);
    EXPECT_TRUE(hayTexto(v, QStringLiteral("Cp: ")));
    // The chart note of row 30 is written beside its point.
    bool nota = false;
    for (const draw::Primitive& p : v->Imagen()->recorded())
        nota = nota || (p.kind == draw::Kind::Text && p.text == QLatin1String("ajuste"));
    EXPECT_TRUE(nota);
    EXPECT_TRUE(hayTexto(v, v->TituloX));
    // The heading names the chart and the characteristic's path.
    EXPECT_TRUE(hayTexto(v, QStringLiteral("X-R.")));
    EXPECT_TRUE(hayTexto(v, QStringLiteral("diam")));
}

TEST_F(GrVarTest, TheHeadingNamesStationMachineAndProductByTheirDescriptions)
{
    EstadoGlobal& g = Globales();
    g.EstacionActual = QStringLiteral("E1");
    g.MaquinaActual = QStringLiteral("TORNO1");
    g.ProductoActual = QStringLiteral("EJE-100");
    const size_t idioma = size_t(Parametros().ParamGrafica.NIdi);
    EstadoPrincipal& p = Principal();
    p.DescEstacion[idioma] = QStringLiteral("Machining line");
    p.DescMaquina[idioma] = QStringLiteral("CNC lathe 1");
    p.DescProducto[idioma] = QStringLiteral("100 mm shaft");
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    v->resize(900, 640);
    QApplication::processEvents();
    registra(v);
    EXPECT_TRUE(hayTexto(v, QStringLiteral("Machining line; CNC lathe 1; 100 mm shaft")));
    EXPECT_TRUE(hayTexto(v, QStringLiteral("e1/")));
}

TEST_F(GrVarTest, ARedrawOfUnchangedRowsAndSettingsDrawsTheKeptChart)
{
    // A capability below the minimum: the last point carries its mark.
    caracteristicaDiam(4, QStringLiteral("H"), QStringLiteral("V"), 100, 5, 15);
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    v->resize(900, 640);
    QApplication::processEvents();
    registra(v);
    ParamGraficaT& pg = Parametros().ParamGrafica;
    int calculos = v->Calculos();
    QStringList dibujo = textos(v);
    int ultimo = v->Carta.AlarmasGrafica.puntos();
    qint32 palabra = v->Carta.AlarmasGrafica(ultimo, 1);
    ASSERT_NE(palabra & BanderasAlarma::CapacidadBaja, 0);
    const auto dibuja = [&](const char* que, auto&& cambio, bool calcula) {
        cambio();
        QApplication::processEvents();
        registra(v);
        if (calcula)
            ++calculos;
        EXPECT_EQ(v->Calculos(), calculos) << que;
        // A kept chart draws as it drew, its mark put in once.
        if (!calcula) {
            EXPECT_EQ(v->Carta.AlarmasGrafica(ultimo, 1), palabra) << que;
            EXPECT_EQ(textos(v), dibujo) << que;
        }
        dibujo = textos(v);
        ultimo = v->Carta.AlarmasGrafica.puntos();
        palabra = v->Carta.AlarmasGrafica(ultimo, 1);
        EXPECT_NE(palabra & BanderasAlarma::CapacidadBaja, 0) << que;
    };
    dibuja("resize", [&] { v->resize(1000, 700); }, false);
    dibuja("focus", [] {}, false);
    // Every chart's drawing adjusts the shared slot count to its own points;
    // the dispatch keeps the kind it opened last.
    dibuja("another chart drew", [&] {
        pg.PxGr = -3;
        pg.IndiceGrafica = 6;
    }, false);
    // The capability index by the overall spread instead of the subgroups'.
    const double cpk = v->CpkGrafica;
    dibuja("a chart setting", [&] { pg.CCpk = QStringLiteral("PP"); }, true);
    EXPECT_NE(v->CpkGrafica, cpk);
    EXPECT_TRUE(hayTexto(v, QStringLiteral("Ppk: ")));
    dibuja("the same setting again", [] {}, false);
    dibuja("a row stored", [] { Seleccion().CambiosHoja++; }, true);
    // The stage mode: one stage by the nominal limits instead of two.
    dibuja("stage mode", [&] { v->Contexto.CaracVentana[1].Etapa = QStringLiteral("C"); }, true);
    EXPECT_EQ(v->Etapas().NumEtapas, 1);
    dibuja("subgroup size", [&] { v->Contexto.CaracVentana[1].TamSubgrupo = 5; }, true);
    EXPECT_EQ(v->Carta.P, 8);
}

TEST_F(GrVarTest, SubgroupSizeOneDrawsIndividualsInEitherWindow)
{
    caracteristica(1, QStringLiteral("H"));
    QList<Fila> f;
    for (double x : {10.0, 12.0, 11.0})
        f.append({x, QString()});
    EscribeHoja(hoja, f);
    for (int tipo : {1, 5}) {
        GrVar* v = abre(tipo);
        Snapshot(v, QStringLiteral("grvar-irm"));
        EXPECT_EQ(v->Carta.etapa[1].puntos.k, 3) << tipo;
        EXPECT_NEAR(v->Carta.etapa[1].lim.LimSup, 14.99, 1e-12);
        EXPECT_NEAR(v->Carta.etapa[1].lim.LimSupR, 4.9005, 1e-12);
        EXPECT_EQ(v->TituloX, Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, 7, 27));
        v->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(GrVarTest, TheXLabelsKeepApartAtEverySizeAlsoWithRoomForTheLastNotes)
{
    // Forty individuals, the last one with a note: the chart keeps empty
    // cells at the right for it, so each point's cell is narrower than the
    // plot's width over the points. Point numbers as labels.
    caracteristica(1, QStringLiteral("H"));
    QList<Fila> f;
    for (int i = 1; i <= 40; ++i)
        f.append({10 + (i % 5) * 0.3, i == 40 ? QStringLiteral("@DIAM (ajuste)") : QString()});
    EscribeHoja(hoja, f);
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.TEsc = QStringLiteral("R");
    p.Tics = 1;
    // The first drawing, at the opening size, already takes the step its
    // labels need.
    GrVar* v = abre(1);
    ASSERT_GT(v->Etapas().HolguraEtapa[1], 0);
    const qint16 alAbrir = p.Tics;
    registra(v);
    EXPECT_EQ(p.Tics, alAbrir);
    std::string solapados;
    for (int ancho = 420; ancho <= 1000; ancho += 12) {
        p.Tics = 1;
        v->resize(ancho, ancho * 2 / 3);
        QApplication::processEvents();
        registra(v);
        // The label row under the first panel.
        const std::string s = textosSolapados(v, QRectF(40, 292, 470, 14));
        if (!s.empty())
            solapados += std::to_string(ancho) + ": " + s + "\n";
    }
    EXPECT_EQ(solapados, std::string());
}

TEST_F(GrVarTest, LowCapabilityAsksForTheLastPointsMessage)
{
    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    Parametros().ParamGrafica.AlarmaVistoBueno = 1;
    QList<Fila> f;
    for (int i = 1; i <= 40; ++i)
        f.append({10 + ((i * 7) % 9 - 4) * 1.0, QString()});
    EscribeHoja(hoja, f);
    // The message opens once the chart is on screen.
    QString titulo;
    test::OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    Parametros().ParamGrafica.IndiceGrafica = 5;
    RegistraGrVar();
    auto* v = static_cast<GrVar*>(CreaVentana(5));
    v->ColAbs = 1;
    v->show();
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 10"))) << titulo.toStdString();
    Snapshot(v, QStringLiteral("grvar-xs"));
    EXPECT_LT(v->CpkGrafica, 1.33);
    ASSERT_FALSE(v->alarmasPedidas.isEmpty());
    EXPECT_EQ(v->alarmasPedidas.back().punto, 10);
    EXPECT_TRUE(v->alarmasPedidas.back().NeedsPass);
    EXPECT_FALSE(v->alarmasPedidas.back().NeedsLog);
    EXPECT_NE(v->Carta.AlarmasGrafica(10, 1) & BanderasAlarma::CapacidadBaja, 0);
}

TEST_F(GrVarTest, TheMainWindowsChartFindsItsSelectionWhateverPeriodWasLeft)
{
    // Nobody set a period: the selection's modes find the rows on the grid's
    // own rows and the chart reads them at its first drawing.
    EscribeHoja(hoja, dosEtapas());
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.FechaDesde = p.FechaHasta = 0;
    p.ModoDesde = p.ModoHasta = ModoSeleccion::PrimerValor;
    db::Conexion con;
    con.Open(ConnStr(hoja));
    EstadoSeleccion& s = Seleccion();
    s.HojaDatos = con.OpenRecordset(QStringLiteral("Select * from Datos order by FECHA,N"), db::CursorType::Keyset);
    s.ClonHojaDatos = s.HojaDatos.Clone();
    GrVar* v = abre(1);
    EXPECT_EQ(v->Lecturas(), 1);
    EXPECT_EQ(s.RenglonIni, 1);
    EXPECT_EQ(s.RenglonFin, 40);
    EXPECT_EQ(v->Carta.P, 10);

    // Samples 5 to 24 by number: the period follows them at the next reading.
    p.ModoDesde = p.ModoHasta = ModoSeleccion::Muestra;
    p.MuestraDesde = 5;
    p.MuestraHasta = 24;
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(s.RenglonIni, 5);
    EXPECT_EQ(s.RenglonFin, 24);
    EXPECT_EQ(v->Carta.P, 5);
    s.ClonHojaDatos = db::Recordset();
    s.HojaDatos = db::Recordset();
}

TEST_F(GrVarTest, WrongKindAndEmptySelection)
{
    caracteristica(4, QStringLiteral("H"), QStringLiteral("A"));
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    registra(v);
    EXPECT_TRUE(hayTexto(v, QStringLiteral("DIAM: ") + Globales().TablaIdioma.text(2, 24, 12)));
    EXPECT_EQ(v->Carta.P, 0);

    // No row in the period: the cleared picture and no message.
    caracteristica(4, QStringLiteral("H"));
    Parametros().ParamGrafica.FechaHasta = vb::ToDate(QDate(2026, 11, 2));
    v->Contexto.CaracVentana = Globales().Caracteristicas;
    registra(v);
    v->Dibuja(Motivo::DobleClic);
    EXPECT_TRUE(answers.shown().isEmpty());
    EXPECT_EQ(v->Carta.P, 0);
}

TEST_F(GrVarTest, TheSettingsButtonOpensTheOptionsDialogWithTheRightAndSaysWhyNotWithout)
{
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    ASSERT_TRUE(v->bConf->isEnabled());
    EXPECT_EQ(v->bConf->toolTip(), QLatin1Char(' ') + Globales().TablaIdioma.text(2, 5, 2) + QLatin1Char(' '));
    // The dialog gets the window's subgroup size and stage mode and gives
    // them back; asked for control limits the characteristic has none of,
    // the chart keeps computing its own.
    Globales().Caracteristicas[1].LimInfCtl = 0;
    Globales().Caracteristicas[1].LimSupCtl = 0;
    v->Contexto.CaracVentana[1].LimInfCtl = 0;
    v->Contexto.CaracVentana[1].LimSupCtl = 0;
    bool visto = false;
    OnModal([&visto](QWidget* w) {
        auto* d = qobject_cast<DialGVar*>(w);
        ASSERT_NE(d, nullptr);
        visto = true;
        EXPECT_EQ(d->TipGra, QStringLiteral("VAR"));
        EXPECT_EQ(d->STam->text(), QStringLiteral("4"));
        d->STam->setText(QStringLiteral("5"));
        d->LimN->click();
        d->bAceptar->click();
    });
    const int lecturas = v->Lecturas();
    v->bConf_Click();
    (void)QTest::qWaitFor([&] { return v->Lecturas() > lecturas; }, 2000);
    EXPECT_TRUE(visto);
    EXPECT_EQ(v->Contexto.CaracVentana[1].TamSubgrupo, 5);
    EXPECT_EQ(v->Contexto.CaracVentana[1].Etapa, QStringLiteral("H"));
    EXPECT_EQ(v->CaracGrafica.TamSubgrupo, 5) << "drawn again with the new size";
    EXPECT_EQ(v->Carta.P, 8);

    // Without right 8 the button is disabled and its tip names the right.
    derechos(QStringLiteral("11111110011111"));
    v->Dibuja(Motivo::Foco);
    EXPECT_FALSE(v->bConf->isEnabled());
    EXPECT_TRUE(v->bConf->toolTip().contains(Globales().TablaIdioma.text(2, 41, 2))) << v->bConf->toolTip().toStdString();
    EXPECT_TRUE(v->bConf->toolTip().contains(Globales().TablaIdioma.text(2, 5, 2)));
    EXPECT_FALSE(v->bFijar->isEnabled());
    EXPECT_TRUE(v->bFijar->toolTip().contains(Globales().TablaIdioma.text(2, 41, 2)));
    // Given back, the tip is the button's own again.
    derechos(QStringLiteral("11111111011111"));
    v->Dibuja(Motivo::Foco);
    EXPECT_EQ(v->bConf->toolTip(), QLatin1Char(' ') + Globales().TablaIdioma.text(2, 5, 2) + QLatin1Char(' '));
}

TEST_F(GrVarTest, MonitorModeTakesTheCompactLayoutAndCaption)
{
    derechos(QStringLiteral("11111111111111"));
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    EXPECT_TRUE(v->windowTitle().endsWith(QStringLiteral(" (DIAM)")));
    registra(v);
    // The compact statistics block starts at x 514.
    bool mini = false;
    for (const draw::Primitive& p : v->Imagen()->recorded())
        if (p.kind == draw::Kind::FilledBox || p.kind == draw::Kind::Box || p.kind == draw::Kind::Gradient)
            for (const QPointF& q : p.points)
                mini = mini || q.x() == 514;
    EXPECT_TRUE(mini);
}
} // namespace vt::test

namespace vt::test {
namespace {

// The search dialog's chart data: the reserved fields, then DIAM as result
// column 10, and its characteristics (element 10 the charted one).
void DatosBusqueda(const QList<double>& valores, const QString& etapa)
{
    db::Recordset rs;
    const char* const fijos[] = {"Renglon", "Producto", "Maquina", "Formato", "N",
                                 "Fecha",   "Turno",    "Operador", "Bitacora", "Flags"};
    const int tipos[] = {db::adtype::Integer, db::adtype::VarWChar, db::adtype::VarWChar, db::adtype::VarWChar,
                         db::adtype::Integer, db::adtype::Date,     db::adtype::Integer,  db::adtype::VarWChar,
                         db::adtype::VarWChar, db::adtype::VarWChar};
    for (int c = 0; c < 10; ++c)
        rs.AppendField(QString::fromLatin1(fijos[c]), tipos[c], c == 8 ? 1000 : 30, true);
    rs.AppendField(QStringLiteral("DIAM"), db::adtype::Double, 0, true);
    rs.OpenFabricated();
    for (qsizetype i = 0; i < valores.size(); ++i) {
        rs.AddNew();
        rs.setValue(0, QVariant(qint32(i + 1)));
        rs.setValue(4, QVariant(qint32(100 + i)));
        rs.setValue(5, QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addSecs(qint64(i) * 60));
        // A stage mark the search's nominal chart does not split at.
        if (i == 12)
            rs.setValue(8, QStringLiteral("*DIAM"));
        rs.setValue(10, valores[i]);
        rs.Update();
    }
    rs.MoveFirst();
    Seleccion().RsAnalisis = rs;
    ArregloCaracteristicas a(11);
    RegCaracteristica& c = a[10];
    c.ClaveCar = QStringLiteral("DIAM");
    c.TipoAnalisis = QStringLiteral("V");
    c.TamSubgrupo = 4;
    c.Etapa = etapa;
    c.Decimales = 2;
    c.LadosLimite = QStringLiteral("B");
    c.LimInfCtl = 9, c.LinCentral = 10, c.LimSupCtl = 11;
    c.EspInf = 7, c.EspNom = 10, c.EspSup = 13;
    Seleccion().CaracteristicasBusqueda = a;
}

} // namespace

TEST_F(GrVarTest, TheSearchDialogsChartDrawsItsOwnCharacteristicAndLimits)
{
    QList<double> valores;
    for (int i = 0; i < 24; ++i)
        valores << 10 + ((i * 7) % 5 - 2) * 0.3;
    DatosBusqueda(valores, QStringLiteral("C"));
    // The window's own array names another characteristic: the search's is charted.
    caracteristica(4, QStringLiteral("H"), QStringLiteral("A"));
    RegistraGrVar();
    auto* v = static_cast<GrVar*>(CreaVentana(1));
    v->DataProcType = QStringLiteral("DialBuscG");
    v->ColAbs = 10;
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(v->CaracGrafica.ClaveCar, QStringLiteral("DIAM"));
    ASSERT_EQ(v->Etapas().NumEtapas, 1) << "one stage in nominal mode, the mark ignored";
    EXPECT_EQ(v->Carta.P, 6);
    EXPECT_EQ(v->Filas().N.front(), 100);
    const LimitesEtapa& l = v->Carta.etapa[1].lim;
    EXPECT_DOUBLE_EQ(l.LimInf, 9);
    EXPECT_DOUBLE_EQ(l.LimCentro, 10);
    EXPECT_DOUBLE_EQ(l.LimSup, 11);
    // The specification limits of the search's record reach the points.
    EXPECT_DOUBLE_EQ(v->Carta.etapa[1].puntos.p.ValoresPunto(1, 3), 13);
    EXPECT_DOUBLE_EQ(v->Carta.etapa[1].puntos.p.ValoresPunto(1, 4), 7);
    // Its stage mode rules the fix-limits and stage-marker buttons.
    EXPECT_EQ(v->ModoEtapa(), QStringLiteral("C"));
    EXPECT_FALSE(v->bFijar->isEnabled());
    EXPECT_FALSE(v->bML->isEnabled());
    Seleccion().CaracteristicasBusqueda[10].Etapa = QStringLiteral("H");
    v->Dibuja(Motivo::Foco);
    EXPECT_TRUE(v->bFijar->isEnabled());
    EXPECT_TRUE(v->bML->isEnabled());
    ASSERT_EQ(v->Etapas().NumEtapas, 2) << "historical mode splits at the mark";
    EXPECT_TRUE(answers.shown().isEmpty());

    // A column the chart data lack is a run-time error in the window's box.
    Seleccion().CaracteristicasBusqueda.append(Seleccion().CaracteristicasBusqueda[10]);
    v->ColAbs = 11;
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(answers.shown().size(), 1);
    const QString t = answers.shown().back().text;
    EXPECT_TRUE(t.startsWith(QStringLiteral("GrVar. GVarProc.\n\n"))) << t.toStdString();
    const QStringList lineas = t.split(u'\n');
    ASSERT_GE(lineas.size(), 4);
    EXPECT_FALSE(lineas[2].isEmpty()) << "the source";
    EXPECT_TRUE(lineas[3].contains(QStringLiteral(".- "))) << "number .- description";
    delete v;
}

TEST_F(GrVarTest, PrintingAsksNothingAndEndsTheDocumentAfterTheLastChartOfThePage)
{
    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    QList<Fila> f;
    for (int i = 1; i <= 40; ++i)
        f.append({10 + ((i * 7) % 9 - 4) * 1.0, QString()});
    EscribeHoja(hoja, f);
    int mensajes = 0;
    test::OnModal([&mensajes](QWidget* w) {
        ++mensajes;
        static_cast<QDialog*>(w)->done(0);
    });
    Parametros().ParamGrafica.IndiceGrafica = 1;
    RegistraGrVar();
    auto* v = static_cast<GrVar*>(CreaVentana(1));
    v->ColAbs = 1;
    v->show();
    EXPECT_TRUE(QTest::qWaitFor([&mensajes] { return mensajes > 0; }, 3000)) << "on screen the low Cpk asks";
    const qsizetype pedidas = v->alarmasPedidas.size();
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    pi.Avanza = 1;
    const QString pdf = dir.filePath(QStringLiteral("grvar.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    const qsizetype cajas = answers.shown().size();
    const int antes = mensajes;
    v->BImpr_Click();
    QApplication::processEvents();
    EXPECT_EQ(mensajes, antes);
    EXPECT_EQ(v->alarmasPedidas.size(), pedidas);
    // The printer choice of the print button, and nothing from the drawing.
    EXPECT_EQ(answers.shown().size(), cajas + 1);
    EXPECT_FALSE(Graficas().Imprimiendo);
    EXPECT_FALSE(draw::PrintJob::Current().active()) << "the page advanced and the document ended";
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(GrVarTest, PrintingWithTheDefaultOptionsWritesTheFileAtOnceAndAnEmptyChartSaysSo)
{
    EscribeHoja(hoja, dosEtapas());
    GrVar* v = abre(1);
    // A new installation's print layout: one chart a page, no page advance.
    ParamImpresionT& pi = Parametros().ParamImpresion;
    pi = ParamImpresionT();
    const QString pdf = dir.filePath(QStringLiteral("xr.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->BImpr_Click();
    EXPECT_FALSE(draw::PrintJob::Current().active());
    EXPECT_GT(QFileInfo(pdf).size(), 0) << "written when the print ends, not when the program does";
    EXPECT_EQ(PdfPages(pdf), 1);

    // No row in the selection: nothing goes to paper, the user is told, the
    // slot is left for the next chart and no file is left behind.
    Parametros().ParamGrafica.FechaHasta = vb::ToDate(QDate(2026, 11, 2));
    const QString vacio = dir.filePath(QStringLiteral("vacio.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, vacio});
    answers.answer(ui::Answer::Ok);
    const qsizetype vistos = answers.shown().size();
    v->Dibuja(Motivo::DobleClic);
    v->BImpr_Click();
    ASSERT_EQ(answers.shown().size(), vistos + 2);
    EXPECT_EQ(answers.shown().back().text, Globales().TablaIdioma.text(2, 44, 2));
    EXPECT_EQ(pi.Posicion, 1) << "the slot of the chart printed before";
    EXPECT_FALSE(draw::PrintJob::Current().active());
    EXPECT_FALSE(QFileInfo::exists(vacio));
}

TEST_F(GrVarTest, ACertificatesChartReadsTheRowsItsLoadOpenedAndRunsNoQuery)
{
    EscribeHoja(hoja, dosEtapas());
    Parametros().ParamGrafica.IndiceGrafica = 1;
    RegistraGrVar();
    auto* v = static_cast<GrVar*>(CreaVentana(1));
    v->ColAbs = 1;
    v->DataProcType = QStringLiteral("CERTIFI");
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    QApplication::processEvents();
    EXPECT_EQ(v->Filas().size(), 0) << "nothing opened for it yet";
    // The certificate opened the lot's rows, 5 to 32, for the window.
    db::Conexion con;
    con.Open(ConnStr(hoja));
    v->Contexto.RsVentana = con.OpenRecordset(
        QStringLiteral("SELECT * FROM Datos WHERE N BETWEEN 5 AND 32 ORDER BY FECHA, N"));
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(db::StatementCount(), antes) << "the rows it was given, no query of its own";
    ASSERT_EQ(v->Filas().size(), 28);
    EXPECT_EQ(v->Filas().N.front(), 5);
    EXPECT_EQ(v->Filas().N.back(), 32);
    EXPECT_EQ(v->Carta.P, 7);
    ASSERT_EQ(v->Etapas().NumEtapas, 2) << "the operator's mark on row 21 still splits";
    EXPECT_EQ(v->Etapas().PuntoIniEtapa[2], 5);
    EXPECT_FALSE(v->Picture().isNull());
    // Without its rows it draws nothing and asks nothing.
    v->Contexto.RsVentana.Close();
    const qsizetype cajas = answers.shown().size();
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(v->Filas().size(), 0);
    EXPECT_EQ(answers.shown().size(), cajas);
    delete v;
}

TEST_F(GrVarTest, TheOutOfControlMarkAfterTheCapabilityLabelsLeavesTheirValuesClear)
{
    // Subgroup 9 spreads far (its range beyond the range's limit), subgroup
    // 10 sits high (its mean beyond the means' limit): both capability lines
    // carry the Spanish mark, the longest of the languages.
    QList<Fila> f;
    for (int i = 1; i <= 40; ++i)
        f.append({i > 36 ? 12.0 : i == 33 ? 13.0 : i == 34 ? 7.0 : 10.0 + ((i * 7) % 5 - 2) * 0.2, QString()});
    EscribeHoja(hoja, f);
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.NIdi = 1;
    const QString marca = Globales().TablaIdioma.text(1, 33, 27);
    ASSERT_TRUE(marca.contains(QStringLiteral("fuera de control")));
    RegistraGrVar();
    RegistraEWMA();
    for (int tipo : {1, 6}) {
        p.IndiceGrafica = qint16(tipo);
        auto* v = dynamic_cast<ChartWindow*>(CreaVentana(tipo));
        ASSERT_NE(v, nullptr);
        v->ColAbs = 1;
        v->resize(900, 640);
        v->show();
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        VentanaFixture::registra(v);
        EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp: ") + marca), 1) << tipo;
        EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cpk: ") + marca), 1) << tipo;
        // The capability box of the side panel, 512 to 640 across, its two index lines.
        EXPECT_EQ(textosSolapados(v, QRectF(512, 274, 128, 34)), "") << tipo;
        for (const draw::Primitive& t : v->Imagen()->recorded()) {
            if (t.kind == draw::Kind::Text && t.text.contains(marca)) {
                EXPECT_LE(cajaTexto(v, t).right(), 636) << tipo << ": " << t.text.toStdString();
            }
        }
        delete v;
    }
}

} // namespace vt::test
