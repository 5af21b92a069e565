// The histogram window over a real sheet, offscreen: the search report's
// rows by position, its picture, the notice, the frequency table.

#include "DialogsTestSupport.h"
#include "TablasEstadisticasFixture.h"
#include "common/Modal.h"
#include "common/TestSupport.h"

#include "charts/Dibujo.h"
#include "analysis/forms/FrecTabla.h"
#include "analysis/forms/Histo.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/security/Seguridad.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/db/Conexion.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace vt::test {
namespace {

// Builds the surroundings a histogram window reads from: language, colours, user rights, heading
// template and scripted answers. A test then calls rows() for the data and the characteristic, and
// open() for a window that has already drawn once.
class VentanaHisto : public StatTables {
protected:
    void SetUp() override
    {
        StatTables::SetUp();
        LoadLanguage(conf());
        Parametros().reset();
        Seleccion().reset();
        Graficas().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.IdiomaActual = 2;
        Parametros().ParamGrafica.NIdi = 2;
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        QFile colores(conf() + QStringLiteral("ColoresV.OMX"));
        ASSERT_TRUE(colores.open(QIODevice::WriteOnly));
        // The twenty records hold the same initial colours, so a window that reloads its colours
        // from this file gets known values back.
        for (int r = 1; r <= 20; ++r) colores.write(RegistroColorBytes(-30, ColoresGraficaIniciales()));
        colores.close();
        // Right 9 is left out because it turns on monitor mode, which drops the heading and uses
        // the compact panel. Tests that want that mode set it themselves.
        for (int i = 1; i <= 14; ++i) g.DerechosUsuario.derecho[static_cast<size_t>(i)] = i != 9;
        QFile plantilla(conf() + QStringLiteral("VLTRHEAD.RTF"));
        ASSERT_TRUE(plantilla.open(QIODevice::WriteOnly));
        // A small heading template with three marks. The heading test looks for the study title,
        // the characteristic's description and its path in the drawn texts.
        plantilla.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                        "\\pard\\plain\\f0\\fs22\\b @TITUL\\par\r\n"
                        "\\pard\\plain\\f0\\fs16 @CARAC  @RUTA\\par\r\n}\r\n");
        plantilla.close();
        ui::install(&answers);
    }
    void TearDown() override
    {
        // The scripted answers are a member of this fixture, so they are uninstalled before it
        // goes away.
        ui::install(nullptr);
        for (VentanaGrafica* v : VentanaGrafica::Abiertas()) delete v;
        // Windows that were unloaded may still wait for a deferred delete. It is forced here so
        // that none outlives the shared state reset below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Seleccion().reset();
        Graficas().reset();
        Parametros().reset();
        StatTables::TearDown();
    }
    // A sheet with the values in DIAM, opened as the search's rows (DIAM at
    // position 1), and the characteristic DIAM of kind `kind`, 9 to 11.
    void rows(const QList<double>& values, int n = 4, const QString& kind = QStringLiteral("V"))
    {
        // The recordset opened here goes on reading from con, which is why the connection is a
        // member and stays open for the whole test.
        const QString path = dir.filePath(QStringLiteral("hoja.mdb"));
        db::Conexion::CreateJetDatabase(path);
        con.Open(ConnStr(path));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, DIAM DOUBLE)"));
        for (double v : values) con.Execute(QStringLiteral("INSERT INTO Datos (DIAM) VALUES (?)"), {v});
        Seleccion().RsAnalisis = con.OpenRecordset(QStringLiteral("SELECT N, DIAM FROM Datos ORDER BY N"));
        // The limits 9, 10 and 11 are the ones the expected figures rest on. The description goes
        // in slot 2, the language chosen in SetUp.
        RegCaracteristica c;
        c.ClaveCar = QStringLiteral("DIAM");
        c.TipoAnalisis = kind;
        c.LadosLimite = QStringLiteral("B");
        c.EspInf = 9;
        c.EspNom = 10;
        c.EspSup = 11;
        c.Decimales = 2;
        c.TamSubgrupo = static_cast<qint16>(n);
        c.Descripciones[2] = QStringLiteral("Diameter");
        c.FormatoValor = QStringLiteral("###0.00");
        // Slot 0 is an empty filler, so the characteristic sits at index 1, the same number the
        // tests give to ColAbs.
        Globales().Caracteristicas = {RegCaracteristica(), c};
        // The search dialog's windows chart its own characteristics.
        Seleccion().CaracteristicasBusqueda = Globales().Caracteristicas;
    }
    Histo* open()
    {
        // The column and the source are set before show, because the first drawing follows from
        // showing the window. The caller may leave the window open, as TearDown deletes those that
        // remain.
        auto* h = new Histo;
        h->ColAbs = 1;
        h->DataProcType = QStringLiteral("DialBuscG");
        h->show();
        h->activateWindow();
        // EXPECT is used here because ASSERT works only in functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(h));
        QApplication::processEvents();
        return h;
    }
    QStringList texts(const Histo* h) const
    {
        // Only drawings made after setRecording(true) on the picture can be found here.
        QStringList out;
        for (const draw::Primitive& p : h->Imagen()->recorded())
            if (p.kind == draw::Kind::Text) out << p.text;
        return out;
    }
    ui::ScriptedUi answers;
    db::Conexion con;
};

// Gives repeatable values from 9.75 to 10.25 in steps of 0.05. As 37 leaves 4 when divided by 11,
// the remainders run 0, 4, 8, 1 and so on, and eleven values in a row take each step once. The
// first two are 9.75 and 9.95.
QList<double> Spread(int count)
{
    QList<double> v;
    for (int i = 0; i < count; ++i) v << 10 + ((i * 37) % 11 - 5) / 20.0;
    return v;
}

TEST_F(VentanaHisto, DrawsBarsLimitsAndPanelFromTheSearchRows)
{
    rows(Spread(20));
    Parametros().ParamGrafica.Norm = QStringLiteral("S");
    Histo* h = open();
    // Recording starts after the first drawing, so the chart is drawn once more to be captured.
    h->Imagen()->setRecording(true);
    h->Dibuja(Motivo::Opciones);
    ASSERT_TRUE(h->Dibujable);
    EXPECT_EQ(h->Valores, 20);
    EXPECT_EQ(h->FrecuenciasHisto.size(), size_t(11));
    // The frequencies must add up to the 20 values, so none was lost or counted twice between
    // classes.
    double total = 0;
    for (double f : h->FrecuenciasHisto) total += f;
    EXPECT_EQ(total, 20);
    const QStringList t = texts(h);
    for (const char* s : {"LSL", "USL", "Nominal", "Values  (5 x 4)", "Capability (Cp = Tol/6"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s << "\n" << t.join(QLatin1Char('|')).toStdString();
    // The bars: filled (or shaded) boxes standing on the plot's floor.
    int bars = 0;
    // A bar is told from other boxes by its position: its first corner lies below y 98 and its
    // lower edge between 295 and 302. The larger y is taken as the lower edge because the corners
    // may come in either order.
    for (const draw::Primitive& p : h->Imagen()->recorded())
        if ((p.kind == draw::Kind::FilledBox || p.kind == draw::Kind::Gradient) && p.points.size() >= 2 &&
            p.points[0].y() > 98 && std::max(p.points[0].y(), p.points[1].y()) >= 295 &&
            std::max(p.points[0].y(), p.points[1].y()) <= 302)
            ++bars;
    // An empty class draws no box, so the bars must match the classes with a count above 0.
    EXPECT_EQ(bars, std::count_if(h->FrecuenciasHisto.begin(), h->FrecuenciasHisto.end(), [](double f) { return f > 0; }));
    EXPECT_GE(bars, 3);
    // The automatic scale was written back for the settings dialog.
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.EscalaInf, 9.0);
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.EscalaSup, 11.0);
}

TEST_F(VentanaHisto, IncompleteSubgroupIsNoticedOncePerReading)
{
    // Ten values in subgroups of 4 make two full ones and leave two values over, which sets off
    // the notice.
    rows(Spread(10));
    Histo* h = open();
    const int read = h->Lecturas(), notices = h->Avisos;
    EXPECT_GE(notices, 1);
    // A change of font or size redraws from the values already held, so neither the readings nor
    // the notices may go up.
    h->Dibuja(Motivo::Fuente);
    h->Dibuja(Motivo::Redimension);
    EXPECT_EQ(h->Lecturas(), read);
    EXPECT_EQ(h->Avisos, notices);
    // The two leftover values still count in the mean. The sum runs in the order of the rows, so
    // an exact comparison holds.
    EXPECT_EQ(h->Estadisticas.mean, [] {
        double s = 0;
        for (double v : Spread(10)) s += v;
        return s / 10;
    }());
    // New options cause a new reading, and with it one more notice.
    h->Dibuja(Motivo::Opciones);
    EXPECT_EQ(h->Avisos, notices + 1);
}

TEST_F(VentanaHisto, TooFewValuesOrNoToleranceDrawNothing)
{
    // Three values cannot fill even one subgroup of five.
    rows(Spread(3), 5);
    Histo* h = open();
    EXPECT_FALSE(h->Dibujable);
    Globales().Caracteristicas[1].EspSup = 9;
    Globales().Caracteristicas[1].TamSubgrupo = 1;
    h->Contexto.CaracVentana = Globales().Caracteristicas;
    h->Dibuja(Motivo::Opciones);
    EXPECT_FALSE(h->Dibujable);
}

TEST_F(VentanaHisto, AttributeKindsPrintTheirLine)
{
    for (const char* kind : {"D", "L"}) {
        rows(Spread(8), 4, QLatin1String(kind));
        Histo* h = open();
        h->Imagen()->setRecording(true);
        h->Dibuja(Motivo::Opciones);
        const QStringList t = texts(h);
        // For these kinds the single line replaces the whole chart, so no limit, panel or heading
        // text may appear beside it.
        ASSERT_EQ(t.size(), 1) << kind;
        EXPECT_TRUE(t[0].startsWith(QStringLiteral("DIAM: "))) << t[0].toStdString();
        // The next pass creates the same database file again. The window has to be gone, the
        // connection closed and the file removed before that can work.
        h->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        con.Close();
        QFile::remove(dir.filePath(QStringLiteral("hoja.mdb")));
    }
}

TEST_F(VentanaHisto, AClickInThePlotOpensTheFrequencyTable)
{
    rows(Spread(20));
    Histo* h = open();
    int rowsShown = 0;
    QString first, caption;
    // The handler is set up before the click because the table is modal: G1_MouseDown returns only
    // once it is closed, which the handler does after reading it.
    OnModal([&](QWidget* w) {
        auto* t = w->findChild<QTableWidget*>(QStringLiteral("FlexGrid1"));
        if (t) {
            rowsShown = t->rowCount();
            first = t->item(1, 1)->text();
        }
        caption = w->windowTitle();
        w->close();
    });
    h->G1_MouseDown(Qt::LeftButton, 300, 200);
    // Eleven classes and the heading row. The first class has its centre at 8.75, below the lower
    // limit of 9.
    EXPECT_EQ(rowsShown, 12);
    EXPECT_EQ(first, QStringLiteral("8.75"));
    EXPECT_EQ(caption, QStringLiteral("Diameter"));
}

TEST_F(VentanaHisto, EmbeddedWindowLeavesItsPictureOnTheClipboard)
{
    rows(Spread(20));
    auto* h = new Histo;
    h->ColAbs = 1;
    h->DataProcType = QStringLiteral("DialBuscG");
    // Both flags are set before the modal call. The window then closes by itself, and its picture
    // can be fetched from the clipboard afterwards.
    h->AutoUnload = true;
    h->ClipatUnload = true;
    const QImage picture = h->MuestraModal();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QApplication::clipboard()->image().size(), picture.size());
}

TEST_F(VentanaHisto, PicturesOfTheThreePanels)
{
    // With VT_SNAPSHOT_DIR set the pictures are kept for a person to look at.
    rows(Spread(40));
    // The panel follows from two settings: Norm chooses between normal and Pearson, and the
    // monitor right gives the compact one.
    const struct {
        const char* name;
        const char* norm;
        bool monitor;
    } cases[] = {{"histo-normal", "S", false}, {"histo-pearson", "N", false}, {"histo-compact", "S", true}};
    for (const auto& c : cases) {
        Parametros().ParamGrafica.Norm = QLatin1String(c.norm);
        Globales().DerechosUsuario.derecho[9] = c.monitor;
        Histo* h = open();
        h->resize(960, 720);
        h->Dibuja(Motivo::Opciones);
        ASSERT_TRUE(h->Dibujable) << c.name;
        EXPECT_FALSE(h->Picture().isNull());
        Snapshot(h, QLatin1String(c.name));
        // The rows were opened once before the loop, so unloading a window must leave the shared
        // recordset usable for the next pass.
        h->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(RegistroHisto, KindFourteenOpensTheHistogram)
{
    RegistraHisto();
    EXPECT_TRUE(HayVentana(14));
    // The register is shared by the whole program, so it is emptied again for the tests that
    // follow.
    BorraRegistroVentanas();
}

TEST(FrecTablaVentana, SizesByClassCount)
{
    FrecTabla t;
    t.Frecuencias.assign(11, 0.0);
    t.Min = 8.75;
    t.Max = 11.25;
    t.FDec = QStringLiteral("###0.00");
    // Each heading takes exactly ten characters. "Cumulative" fills its field and runs into
    // "%Cum.", so the text must be cut by width and not at blanks.
    t.Cabeza = QStringLiteral("Class     Centre    Count     %         Cumulative%Cum.     ");
    t.Form_Load();
    EXPECT_EQ(t.FlexGrid1->rowCount(), 12);
    EXPECT_EQ(t.FlexGrid1->item(0, 4)->text(), QStringLiteral("Cumulative"));
    // The centres run evenly from Min to Max: eleven classes have ten steps of 0.25, from 8.75 to
    // 11.25.
    EXPECT_EQ(t.FlexGrid1->item(11, 1)->text(), QStringLiteral("11.25"));
    // The counts are all 0, so the total is 0 too, and the percentage must still come out as
    // "0.0".
    EXPECT_EQ(t.FlexGrid1->item(11, 3)->text(), QStringLiteral("0.0"));
}

TEST_F(VentanaHisto, TheHeadingBandNamesTheStudyAndTheSearchsCharacteristic)
{
    rows(Spread(20));
    // The window context names another characteristic: the search's is charted.
    Globales().Caracteristicas[1].ClaveCar = QStringLiteral("OTRA");
    // The limit is changed only in the search's copy. Finding 9.5 in the statistics below proves
    // that this copy was used, not the global one with its 9.
    Seleccion().CaracteristicasBusqueda[1].EspInf = 9.5;
    Parametros().ParamGrafica.Norm = QStringLiteral("S");
    Histo* h = open();
    h->Imagen()->setRecording(true);
    // Messages shown while the window opened are not counted. Only the next drawing must stay
    // silent.
    const qsizetype antes = answers.shown().size();
    h->Dibuja(Motivo::Opciones);
    ASSERT_TRUE(h->Dibujable);
    EXPECT_EQ(h->CaracHisto.ClaveCar, QStringLiteral("DIAM"));
    EXPECT_DOUBLE_EQ(h->Estadisticas.lower, 9.5);
    const QString todo = texts(h).join(QLatin1Char('|'));
    EXPECT_TRUE(todo.contains(Globales().TablaIdioma.text(2, 0, 28))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("Diameter"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("/diam"))) << todo.toStdString();
    EXPECT_EQ(answers.shown().size(), antes) << answers.messages().join(QLatin1Char('|')).toStdString();

    // Monitor mode has no heading.
    Globales().DerechosUsuario.derecho[9] = true;
    // The record still holds the heading of the earlier drawing, so it is cleared before looking
    // for its absence.
    h->Imagen()->clearRecord();
    h->Dibuja(Motivo::Opciones);
    EXPECT_FALSE(texts(h).join(QLatin1Char('|')).contains(QStringLiteral("/diam")));
}

TEST_F(VentanaHisto, AFormatWindowWithoutRowsSaysSoInOneLineEachDrawing)
{
    rows(Spread(20));
    auto* h = new Histo;
    h->ColAbs = 1;
    h->Formato = QStringLiteral("DIMEN");
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
    p.FechaHasta = vb::ToDate(QDate(2026, 11, 30));
    // A context whose sheet holds no row of the period.
    h->Contexto.CaracVentana = Globales().Caracteristicas;
    // The window gets its own connection string, to a second database. The rows made above are in
    // the other file and must not turn up in the study.
    h->Contexto.CadenaVentana = ConnStr(dir.filePath(QStringLiteral("vacia.mdb")));
    db::Conexion::CreateJetDatabase(dir.filePath(QStringLiteral("vacia.mdb")));
    {
        // This connection lives only in the inner block, so it is closed before the window opens
        // the same file.
        db::Conexion v;
        v.Open(h->Contexto.CadenaVentana);
        v.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                                 "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DIAM DOUBLE)"));
    }
    h->Contexto.TablaVentana = QStringLiteral("Datos");
    // Every drawing reads again and says the same.
    h->Dibuja(Motivo::Opciones);
    h->Dibuja(Motivo::Opciones);
    // The window is never shown, so its picture comes from the two drawings above and is checked
    // before use.
    ASSERT_NE(h->Imagen(), nullptr);
    h->Imagen()->setRecording(true);
    h->Imagen()->clearRecord();
    h->Dibuja(Motivo::Opciones);
    const QStringList t = texts(h);
    // The record was cleared before the third drawing, so one text means one line for each
    // drawing, not one in total.
    ASSERT_EQ(t.size(), 1) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("DIMEN: "))) << t[0].toStdString();
    EXPECT_TRUE(t[0].endsWith(QStringLiteral("01/11/2026 - 30/11/2026"))) << t[0].toStdString();
    EXPECT_TRUE(t[0].contains(Globales().TablaIdioma.text(2, 73, 28))) << t[0].toStdString();
    EXPECT_FALSE(h->Dibujable);
    EXPECT_TRUE(answers.shown().isEmpty());
    delete h;
}

TEST(FrecTablaVentana, ThirtyOneClassesTakeTheFixedHeightAndMoreScrollInIt)
{
    // The three sizes are in twips and are converted to pixels for the comparison.
    struct Caso {
        int clases, alto, altoForma, anchoForma;
    };
    // The grid grows by 245 twips a class: 11 classes take 245 x 10 + 490 = 2940 and 31 take
    // exactly 7840. There it stops: 41 would need 10290 but stay at 7840, in a form that is wider
    // by 195.
    for (const Caso c : {Caso{11, 245 * 10 + 490, 245 * 10 + 490 + 630, 4740}, Caso{31, 7840, 7840 + 630, 4740},
                         Caso{41, 7840, 7840 + 570, 4935}}) {
        FrecTabla t;
        t.Frecuencias.assign(size_t(c.clases), 1.0);
        t.Min = 0;
        t.Max = 1;
        t.FDec = QStringLiteral("0.00");
        t.Form_Load();
        EXPECT_EQ(t.FlexGrid1->height(), vb::TwipsToPixels(c.alto)) << c.clases;
        EXPECT_EQ(t.height(), vb::TwipsToPixels(c.altoForma)) << c.clases;
        EXPECT_EQ(t.width(), vb::TwipsToPixels(c.anchoForma)) << c.clases;
        EXPECT_EQ(t.FlexGrid1->rowCount(), c.clases + 1) << c.clases;
        // Equal counts of 1 give each class the same share, for example 100 / 11 shown as "9.1"
        // and 100 / 41 as "2.4".
        EXPECT_EQ(t.FlexGrid1->item(c.clases, 3)->text(), vb::Format(100.0 / c.clases, QStringLiteral("0.0")));
    }
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

// A sheet of the main window with the reserved columns: 30 rows a minute
// apart, rows 5 to 24 around 10 and the others at 10.9, so a study that
// takes a row outside its range shows it in the mean.
QString HojaPrincipal(const QString& path, db::Conexion& con)
{
    db::Conexion::CreateJetDatabase(path);
    con.Open(ConnStr(path));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                               "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DIAM DOUBLE)"));
    // Counting from 1 keeps i equal to the counter N, and the dates rise with it, so ordering by
    // FECHA and N gives row i at place i. The 10.9 of the outer rows is still within the limits,
    // so such a row would be counted and move the mean.
    for (int i = 1; i <= 30; ++i)
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM) VALUES (?, 1, 'ana', ?)"),
                    {QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addSecs(qint64(i) * 60),
                     i >= 5 && i <= 24 ? 10 + ((i * 37) % 11 - 5) / 20.0 : 10.9});
    return ConnStr(path);
}

// Repeats the formula of the middle rows, so it holds only for ranges within 5 to 24. Both ends
// are included.
double MediaFilas(int desde, int hasta)
{
    double s = 0;
    for (int i = desde; i <= hasta; ++i) s += 10 + ((i * 37) % 11 - 5) / 20.0;
    return s / (hasta - desde + 1);
}

} // namespace

TEST_F(VentanaHisto, TheMainWindowsStudyTakesTheSelectedSamplesOnly)
{
    // Called for the characteristic alone. Its empty sheet is closed at once, and the connection
    // is used again for the main sheet.
    rows({});
    con.Close();
    Globales().CadenaDatos = HojaPrincipal(dir.filePath(QStringLiteral("principal.mdb")), con);
    Globales().TablaDatos = QStringLiteral("Datos");
    // Samples 5 to 24 of the grid's rows, the cursor on the first.
    ParamGraficaT& p = Parametros().ParamGrafica;
    // With both modes at 0 the range is taken from the sample numbers set below.
    p.ModoDesde = p.ModoHasta = 0;
    p.MuestraDesde = 5;
    p.MuestraHasta = 24;
    EstadoSeleccion& s = Seleccion();
    s.HojaDatos = con.OpenRecordset(QStringLiteral("Select * from Datos order by FECHA,N"), db::CursorType::Keyset);
    s.ClonHojaDatos = s.HojaDatos.Clone();
    // DataProcType is left unset here, which makes the window study the main sheet and not the
    // rows of a search.
    auto* h = new Histo;
    h->ColAbs = 1;
    h->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h));
    QApplication::processEvents();
    h->Dibuja(Motivo::DobleClic);
    // The selected samples become the first and last row of the study. Both count, so 5 to 24 are
    // 20 values.
    EXPECT_EQ(s.RenglonIni, 5);
    EXPECT_EQ(s.RenglonFin, 24);
    ASSERT_TRUE(h->Dibujable);
    EXPECT_EQ(h->Valores, 20);
    EXPECT_NEAR(h->Estadisticas.mean, MediaFilas(5, 24), 1e-12);
    EXPECT_EQ(std::accumulate(h->FrecuenciasHisto.begin(), h->FrecuenciasHisto.end(), 0.0), 20);

    // Another range of samples is read at the next reading.
    p.MuestraHasta = 12;
    h->Dibuja(Motivo::DobleClic);
    // Rows 5 to 12 are eight values; a result of 20 would mean that the old reading was still in
    // use.
    EXPECT_EQ(h->Valores, 8);
    EXPECT_NEAR(h->Estadisticas.mean, MediaFilas(5, 12), 1e-12);
}

TEST_F(VentanaHisto, ACertificatesStudyReadsTheRowsItsLoadOpenedAndRunsNoQuery)
{
    rows({});
    con.Close();
    Globales().CadenaDatos = HojaPrincipal(dir.filePath(QStringLiteral("certificado.mdb")), con);
    Globales().TablaDatos = QStringLiteral("Datos");
    auto* h = new Histo;
    h->ColAbs = 1;
    h->DataProcType = QStringLiteral("CERTIFI");
    h->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h));
    QApplication::processEvents();
    // The certificate opened the lot's rows, 8 to 19, for the window.
    h->Contexto.RsVentana = con.OpenRecordset(QStringLiteral("SELECT N, DIAM FROM Datos WHERE N BETWEEN 8 AND 19 ORDER BY N"));
    // Opening the lot's rows is itself a statement, so the counter is read after it.
    const quint64 antes = db::StatementCount();
    h->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(db::StatementCount(), antes) << "the rows it was given, no query of its own";
    ASSERT_TRUE(h->Dibujable);
    EXPECT_EQ(h->Valores, 12);
    EXPECT_NEAR(h->Estadisticas.mean, MediaFilas(8, 19), 1e-12);
    // Without its rows it draws nothing and asks nothing.
    h->Contexto.RsVentana.Close();
    const qsizetype cajas = answers.shown().size();
    h->Imagen()->setRecording(true);
    h->Imagen()->clearRecord();
    h->Dibuja(Motivo::DobleClic);
    EXPECT_FALSE(h->Dibujable);
    // Unlike the window with a format, this one does not even write a line about missing rows.
    EXPECT_TRUE(texts(h).isEmpty());
    EXPECT_EQ(answers.shown().size(), cajas);
}

TEST_F(VentanaHisto, PrintingInBlackAndWhiteDrawsGreyBarsAndAdvancesAfterTheLastChartOfThePage)
{
    rows(Spread(40));
    Globales().CadenaDatos = ConnStr(dir.filePath(QStringLiteral("hoja.mdb")));
    Globales().TablaDatos = QStringLiteral("Datos");
    Histo* h = open();
    ParamImpresionT& pi = Parametros().ParamImpresion;
    // The standard layout is filled in first, and the fields this test depends on are set after
    // it.
    DisposicionEstandar(2, pi);
    pi.NGraficas = 2;
    pi.Avanza = 1;
    pi.ColorByN = -1;
    const QString pdf = dir.filePath(QStringLiteral("histo.pdf"));
    // Only one printer choice is queued, because the second chart has to go on in the job that is
    // already open.
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    const qsizetype cajas = answers.shown().size();
    h->BImpr_Click();
    ASSERT_TRUE(draw::PrintJob::Current().active()) << "one chart of two on the page";
    EXPECT_EQ(answers.shown().size(), cajas + 1) << "the printer choice";
    // The second chart of the page ends it.
    h->BImpr_Click();
    EXPECT_EQ(answers.shown().size(), cajas + 1) << "the second slot asks nothing";
    EXPECT_FALSE(draw::PrintJob::Current().active()) << "the page advanced and the document ended";
    EXPECT_FALSE(Graficas().Imprimiendo);
    // Both charts share one page, so the first of them must not have caused an advance.
    EXPECT_EQ(PdfPages(pdf), 1);
    // Drawn on paper in black and white: every colour black, the bars grey.
    EXPECT_EQ(Parametros().ColoresGrafica[11], 0xA0A0A0);
    EXPECT_EQ(Parametros().ColoresGrafica[13], 0);
    // Back on screen the window's colours return.
    h->Dibuja(Motivo::Foco);
    // Printing changed the shared colours, and they stay that way until the next drawing. A redraw
    // for focus alone is enough to bring them back.
    EXPECT_EQ(Parametros().ColoresGrafica[11], ColoresGraficaIniciales()[11]);
}

} // namespace vt::test
