// The chart window frame with the tests' window over a real sheet, real
// work database and colour file, offscreen, its dialogs answered.

#include "VentanaPrueba.h"
#include "charts/VentanaFixture.h"
#include "common/TestSupport.h"

#include "charts/forms/DialGVar.h"
#include "charts/forms/EditHead.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "sheet/HojasMuestra.h"
#include "tools/mksample/SampleInstallation.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace vt::test {
namespace {

// Writes a sheet of `filas` rows with a column DIAM.
void EscribeHoja(const QString& ruta, int filas)
{
    db::Conexion::CreateJetDatabase(ruta);
    db::Conexion con;
    con.Open(ConnStr(ruta));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, DIAM DOUBLE)"));
    con.BeginTrans();
    for (int i = 1; i <= filas; ++i)
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, DIAM) VALUES (?, ?)"),
                    {QDateTime(QDate(2026, 12, 1), QTime(0, 0)).addSecs(i * 60), 10 + (i * 37 % 11) / 10.0});
    con.CommitTrans();
}

class Marco : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        derechos(QStringLiteral("11111111011111"));
        hoja = dir.filePath(QStringLiteral("hoja.mdb"));
        EscribeHoja(hoja, 50);
    }
    VentanaPrueba* abre(const QString& nombre = QStringLiteral("GrVar"))
    {
        auto* v = new VentanaPrueba(hoja, nombre);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
    static int registroSombra(int registro)
    {
        QFile f(RutaConfLee(QStringLiteral("ColoresV.OMX")));
        if (!f.open(QIODevice::ReadOnly))
            return -999;
        f.seek(qint64(registro - 1) * LargoRegistroColor);
        qint32 sombra = 0;
        std::array<qint32, 21> c{};
        LeeRegistroColor(f.read(LargoRegistroColor), sombra, c);
        return sombra;
    }
};

TEST_F(Marco, EveryWindowWithItsOwnValuesAndButtons)
{
    // The eighteen charts, the four sampling windows and the two windows on
    // the product picture.
    const QList<DatosVentana>& t = TablaVentanas();
    ASSERT_EQ(t.size(), 24);
    const struct {
        const char* nombre;
        int registro, alto;
        bool sele, filtrar, marcar, fijar;
    } casos[] = {
        {"GrVar", 2, 1945, true, true, true, true},     {"GrAtr", 3, 1945, true, true, false, true},
        {"Group", 16, 600, true, false, false, false},  {"Histo", 1, 1200, true, false, false, false},
        {"HabilCol", 12, 780, false, false, false, false}, {"RegreCol", 7, 600, true, false, false, false},
        {"Imagen", 17, 600, true, false, false, false},   {"Visual", 17, 600, true, false, false, false},
        {"Mues105", 6, 600, true, false, false, false},   {"MuesZ19", 8, 600, true, false, false, false},
    };
    for (const auto& c : casos) {
        const DatosVentana* d = DatosDeVentana(QString::fromLatin1(c.nombre).toLower());
        ASSERT_NE(d, nullptr) << c.nombre;
        EXPECT_EQ(d->registroColor, c.registro) << c.nombre;
        EXPECT_EQ(d->altoRelayout, c.alto) << c.nombre;
        VentanaPrueba v(hoja, QString::fromLatin1(c.nombre));
        EXPECT_EQ(v.bSele != nullptr, c.sele) << c.nombre;
        EXPECT_EQ(v.bFiltrar != nullptr, c.filtrar) << c.nombre;
        EXPECT_EQ(v.bML != nullptr, c.marcar) << c.nombre;
        EXPECT_EQ(v.bFijar != nullptr, c.fijar) << c.nombre;
        // Buttons one under the other, 600 twips apart from y 60.
        const QToolButton* primero = v.bSele ? v.bSele : v.bConf;
        EXPECT_EQ(primero->y(), 4) << c.nombre;
        EXPECT_EQ(v.bConf->height(), 40);
        if (v.bFijar) {
            EXPECT_EQ(v.bFijar->y() * 15, QString(c.nombre) == "GrAtr" ? 4260 : 4860) << c.nombre;
        }
    }
    EXPECT_EQ(DatosDeVentana(QStringLiteral("Nada")), nullptr);
}

TEST_F(Marco, EachTriggerDrawsOnceAndOnlyTheReadingOnesRunAStatement)
{
    VentanaPrueba* v = abre();
    // Shown: the first layout drew, the focus that followed did not.
    EXPECT_EQ(v->llamadas, 1);
    EXPECT_EQ(v->lecturasHechas, 1);
    EXPECT_EQ(v->valores.size(), 50);
    EXPECT_FALSE(Seleccion().SaltaRedibujo);

    const auto cuenta = [&](const char* que, auto&& accion, int dibujos, bool lee, bool guarda = false) {
        const int antes = v->llamadas;
        const int leidas = v->lecturasHechas;
        const quint64 sentencias = db::StatementCount();
        accion();
        // A focus given back after a modal dialog arrives with the
        // window's activation.
        if (dibujos > 0)
            (void)QTest::qWaitFor([&] { return v->llamadas - antes >= dibujos; }, 2000);
        QApplication::processEvents();
        EXPECT_EQ(v->llamadas - antes, dibujos) << que;
        EXPECT_EQ(v->lecturasHechas - leidas, lee ? 1 : 0) << que;
        if (!lee && !guarda) {
            EXPECT_EQ(db::StatementCount(), sentencias) << que;
        }
    };
    cuenta("resize", [&] { v->resize(v->width() + 30, v->height() + 20); }, 1, false);
    cuenta("focus after the resize", [&] { v->G1_GotFocus(); }, 0, false);
    cuenta("focus", [&] { v->G1_GotFocus(); }, 1, false);
    cuenta("clipboard", [&] { v->BClip_Click(); }, 0, false);
    cuenta("double click", [&] { QTest::mouseDClick(v->G1, Qt::LeftButton, {}, QPoint(50, 50)); }, 1, true);
    cuenta("a row stored", [&] {
        Seleccion().CambiosHoja++;
        v->G1_GotFocus();
    }, 1, true);
    answers.answerFont(ui::Font{QStringLiteral("DejaVu Serif"), 11, true, false});
    // The font dialog stores the font (the work database), and reads no row.
    cuenta("font dialog", [&] { v->BFuen_Click(); }, 1, false, true);
    EXPECT_EQ(v->FuenteFont, QStringLiteral("DejaVu Serif"));
    cuenta("options dialog", [&] { v->bConf_Click(); }, 1, true);
    OnModal([](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); });
    cuenta("selection dialog", [&] { QTest::mouseClick(v->bSele, Qt::LeftButton); }, 1, true);
    // While the main window tiles its charts a resize lays out but does
    // not draw; the next focus does.
    Ventanas().MosaicoEnCurso = true;
    const int anchoG1 = v->G1->width();
    cuenta("resize while tiling", [&] { v->resize(v->width() + 15, v->height()); }, 0, false);
    EXPECT_EQ(v->G1->width(), anchoG1 + 15);
    Ventanas().MosaicoEnCurso = false;
    cuenta("focus after tiling", [&] { v->G1_GotFocus(); }, 1, false);
    // Too narrow keeps the controls, too low keeps the picture's height and
    // does not draw.
    const QRect g1 = v->G1->geometry();
    const QPoint boton = v->BImpr->pos();
    cuenta("narrow and low", [&] { v->resize(50, 90); }, 0, false);
    EXPECT_EQ(v->G1->geometry(), g1);
    EXPECT_EQ(v->BImpr->pos(), boton);
}

// A window manager may lay a new window out again before it gives it the
// focus, or never give it: the window draws its rows as soon as it is
// shown, and its resize drawing spares only its own next focus, never
// another window's nor one after rows were stored.
TEST_F(Marco, ANewWindowDrawsWhenShownWithoutTheFocusAndItsResizeSparesNoOtherDrawing)
{
    VentanaPrueba* a = abre();
    auto* b = new VentanaPrueba(hoja);
    b->setAttribute(Qt::WA_ShowWithoutActivating);
    b->show();
    QApplication::processEvents();
    EXPECT_EQ(b->lecturasHechas, 1);
    EXPECT_EQ(b->valores.size(), 50);
    // The heading band is on the picture, not the blank page.
    const QPointF banda = b->Imagen()->toDevice(320, 40);
    EXPECT_EQ(QColor(b->Picture().pixel(banda.toPoint())).rgb() & 0xFFFFFF, quint32(ColorGrafica(1)) & 0xFFFFFF)
        << "drawn without a click";
    const int dibujosB = b->llamadas;
    b->resize(b->width() + 40, b->height() + 30);
    QApplication::processEvents();
    EXPECT_EQ(b->llamadas, dibujosB + 1);
    EXPECT_TRUE(Seleccion().SaltaRedibujo);

    // The first window clicked after a row was stored reads it.
    Seleccion().CambiosHoja++;
    const int dibujosA = a->llamadas, lecturasA = a->lecturasHechas;
    a->G1_GotFocus();
    EXPECT_EQ(a->llamadas, dibujosA + 1) << "another window's resize spares nothing";
    EXPECT_EQ(a->lecturasHechas, lecturasA + 1);

    // The new window's own focus after its resize: spared while nothing
    // changed, drawn with the new rows once one was stored.
    b->resize(b->width() + 20, b->height());
    const int trasRedimension = b->llamadas;
    b->G1_GotFocus();
    EXPECT_EQ(b->llamadas, trasRedimension) << "the same drawing again";
    b->resize(b->width() + 20, b->height());
    const int lecturasB = b->lecturasHechas;
    Seleccion().CambiosHoja++;
    b->G1_GotFocus();
    EXPECT_EQ(b->llamadas, trasRedimension + 2);
    EXPECT_EQ(b->lecturasHechas, lecturasB + 1);
    EXPECT_FALSE(Seleccion().SaltaRedibujo);
}

// A drawing that runs its own event loop (the capability summary's reading
// with its progress box) may be asked to draw again from inside it: that
// drawing waits until the first is over, and keeps its own reason.
TEST_F(Marco, ADrawingAskedFromInsideADrawingRunsOnceAfterItWithItsOwnReason)
{
    VentanaPrueba* v = abre();
    const int dibujos = v->llamadas, lecturas = v->lecturasHechas;
    int dentro = -1;
    v->durante = [&] {
        v->G1_DblClick();
        dentro = v->llamadas;
    };
    v->G1_GotFocus();
    EXPECT_EQ(dentro, dibujos + 1) << "nothing drawn inside the first drawing";
    EXPECT_EQ(v->lecturasHechas, lecturas) << "the focus alone reads nothing";
    QApplication::processEvents();
    EXPECT_EQ(v->profundidadMaxima, 1);
    EXPECT_EQ(v->llamadas, dibujos + 2);
    EXPECT_EQ(v->lecturasHechas, lecturas + 1) << "the double click's drawing reads the rows again";
    QApplication::processEvents();
    EXPECT_EQ(v->llamadas, dibujos + 2) << "drawn once";
}

// Another window asked to draw inside such a drawing (the monitor refresh
// or a focus reaching it) waits too: it would take the one drawing target,
// and the rest of the first picture would land in its window.
TEST_F(Marco, AnotherWindowsDrawingAskedInsideADrawingWaitsForIt)
{
    VentanaPrueba* a = abre();
    auto* b = new VentanaPrueba(hoja);
    b->setAttribute(Qt::WA_ShowWithoutActivating);
    b->show();
    QApplication::processEvents();
    const auto banda = [](VentanaPrueba* v) {
        const QPointF p = v->Imagen()->toDevice(320, 40);
        return QColor(v->Picture().pixel(p.toPoint())).rgb() & 0xFFFFFF;
    };
    const int dibujosB = b->llamadas, lecturasB = b->lecturasHechas;
    int dentro = -1;
    a->durante = [&] {
        // b's picture blanked: what is drawn on it from here is a's.
        b->Imagen()->Cls();
        b->G1_DblClick();
        dentro = b->llamadas;
    };
    a->G1_DblClick();
    EXPECT_EQ(dentro, dibujosB) << "b drew inside a's drawing";
    EXPECT_EQ(banda(a), quint32(ColorGrafica(1)) & 0xFFFFFF) << "a's picture went elsewhere";
    EXPECT_NE(banda(b), quint32(ColorGrafica(1)) & 0xFFFFFF) << "a drew on b's picture";
    QApplication::processEvents();
    EXPECT_EQ(b->llamadas, dibujosB + 1);
    EXPECT_EQ(b->lecturasHechas, lecturasB + 1) << "b's double click reads the rows again";
    EXPECT_EQ(banda(b), quint32(ColorGrafica(1)) & 0xFFFFFF);
    EXPECT_EQ(a->profundidadMaxima, 1);
    EXPECT_EQ(b->profundidadMaxima, 1);
    delete b;
}

// Each window draws with its own colour record, whatever window was
// activated last: in monitor mode a drawing that waited runs while another
// window is in front.
TEST_F(Marco, EachWindowDrawsWithItsOwnColourRecord)
{
    QFile colores(conf + QStringLiteral("ColoresV.OMX"));
    ASSERT_TRUE(colores.open(QIODevice::ReadWrite));
    std::array<qint32, 21> otros = ColoresGraficaIniciales();
    otros[1] = 0x00AA00;  // record 3's band green
    colores.seek(qint64(3 - 1) * LargoRegistroColor);
    colores.write(RegistroColorBytes(-30, otros));
    colores.close();
    const auto banda = [](VentanaPrueba* v) {
        const QPointF p = v->Imagen()->toDevice(320, 40);
        return QColor(v->Picture().pixel(p.toPoint())).rgb() & 0xFFFFFF;
    };
    VentanaPrueba* a = abre();
    VentanaPrueba* b = abre(QStringLiteral("GrAtr"));
    ASSERT_EQ(Parametros().RegistroColor, 3) << "the window in front leaves its record";
    a->G1_DblClick();
    EXPECT_EQ(banda(a), 0x000000u) << "GrVar drew with GrAtr's colours";
    b->G1_DblClick();
    EXPECT_EQ(banda(b) & 0xFF00FFu, 0u) << "its own green, shaded";
    EXPECT_NE(banda(b), 0u);
    EXPECT_EQ(Parametros().RegistroColor, 3) << "a drawing behind leaves the front window's record";
    delete b;
    delete a;
}

// A window manager gives the focus to one window at most, and the monitor
// refresh ends with the main window in front: the windows it shows (new or
// already open) and tiles must draw without the focus, once the refresh is
// over and at the size the tiling gave them, and a focus coming late after
// that drawing draws nothing more.
TEST_F(Marco, WindowsTheMonitorRefreshShowsAndTilesDrawWithoutTheFocus)
{
    struct SinFoco : QObject {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            return e->type() == QEvent::FocusIn && qobject_cast<PictureBox*>(o);
        }
    } sinFoco;
    qApp->installEventFilter(&sinFoco);
    const auto bandaDibujada = [](VentanaPrueba* v) {
        const QPointF banda = v->Imagen()->toDevice(320, 40);
        return (QColor(v->Picture().pixel(banda.toPoint())).rgb() & 0xFFFFFF) == (quint32(ColorGrafica(1)) & 0xFFFFFF);
    };
    const auto refresco = [](const std::function<void()>& paso) {
        Seleccion().RefrescandoMonitor = true;
        paso();
        QApplication::processEvents();
        Seleccion().RefrescandoMonitor = false;
        QTest::qWait(150);
    };
    QList<QPointer<VentanaPrueba>> vs;
    refresco([&] {
        for (int k = 0; k < 3; ++k) {
            vs << new VentanaPrueba(hoja);
            vs.last()->Muestra();
        }
        QApplication::processEvents();
        for (const auto& v : vs)
            EXPECT_EQ(v->llamadas, 0) << "the refresh itself draws nothing";
        for (int k = 0; k < 3; ++k)
            vs[k]->setGeometry(20 + 300 * k, 60, 500 + 40 * k, 400);
    });
    for (const auto& v : vs) {
        ASSERT_TRUE(v);
        EXPECT_EQ(v->llamadas, 1);
        EXPECT_EQ(v->Picture().size(), v->G1->size());
        EXPECT_TRUE(bandaDibujada(v));
    }
    // A row stored: the next refresh shows the open windows again and each
    // reads it; tiling to a new size draws once, at that size.
    Seleccion().CambiosHoja++;
    refresco([&] {
        for (const auto& v : vs) {
            v->Muestra();
            v->resize(v->width() - 30, v->height());
        }
    });
    for (const auto& v : vs) {
        EXPECT_EQ(v->llamadas, 2);
        EXPECT_EQ(v->lecturasHechas, 2);
        EXPECT_EQ(v->Picture().size(), v->G1->size());
    }
    qApp->removeEventFilter(&sinFoco);
    vs[1]->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(vs[1]));
    QApplication::processEvents();
    EXPECT_EQ(vs[1]->llamadas, 2) << "the late focus draws the same again";
    for (const auto& v : vs)
        delete v.data();
}

TEST_F(Marco, RightsEnableTheButtonsAtLoadAndAtEachDrawing)
{
    // The main procedure may end before drawing anything: the rights are
    // the frame's, so the buttons follow them whatever it did.
    const struct {
        const char* derechos;
        const char* etapa;
        bool sele, conf, impr, fijar, ml;
    } casos[] = {
        {"00000000000000", "H", false, false, false, false, false},
        {"00000001000001", "H", true, true, false, true, true},
        {"00000001100000", "H", false, true, false, true, false},  // monitor mode: no stage marker
        {"00000001000000", "C", false, true, false, false, false},
        {"00000000010000", "H", false, false, true, false, false},
    };
    for (const auto& c : casos) {
        derechos(QString::fromLatin1(c.derechos));
        VentanaPrueba v(hoja);
        for (QToolButton* b : v.findChildren<QToolButton*>())
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        v.etapa = QString::fromLatin1(c.etapa);
        v.Form_Load();
        EXPECT_EQ(v.bSele->isEnabled(), c.sele) << c.derechos;
        EXPECT_EQ(v.bFiltrar->isEnabled(), c.sele) << c.derechos;
        EXPECT_EQ(v.bConf->isEnabled(), c.conf) << c.derechos;
        EXPECT_EQ(v.BImpr->isEnabled(), c.impr) << c.derechos;
        EXPECT_EQ(v.bFijar->isEnabled(), c.fijar) << c.derechos;
        EXPECT_EQ(v.bML->isEnabled(), c.ml) << c.derechos;
        EXPECT_TRUE(v.BColor->isEnabled() && v.BFuen->isEnabled() && v.BClip->isEnabled());
    }
    // HabilCol offers only options and printing; EstNorm only selection and options.
    derechos(QStringLiteral("11111111111111"));
    VentanaPrueba habil(hoja, QStringLiteral("HabilCol"));
    habil.Form_Load();
    EXPECT_TRUE(habil.bConf->isEnabled() && habil.BImpr->isEnabled());
    VentanaPrueba norm(hoja, QStringLiteral("EstNorm"));
    norm.Form_Load();
    EXPECT_TRUE(norm.bSele->isEnabled() && norm.bConf->isEnabled());
    EXPECT_FALSE(norm.BImpr->isEnabled());
}

TEST_F(Marco, ColourPickingSavesTheShadingAndSharedScopesNeedTheRight)
{
    Globales().UsuarioActual = QStringLiteral("U1");
    QDir().mkpath(conf + QStringLiteral("U1"));
    VentanaPrueba* v = abre();
    // On: the scope asked, the shading put aside and drawn flat.
    AnswerSaveScope(1);
    int antes = v->llamadas;
    v->BColor_Click();
    EXPECT_TRUE(Ventanas().ModoColor);
    EXPECT_EQ(Ventanas().SombraAparte, -30);
    EXPECT_EQ(v->llamadas - antes, 1);
    EXPECT_EQ(Parametros().SombraColor, 0);
    // The read-out follows the mouse.
    v->G1_MouseMove(320, 300);
    EXPECT_TRUE(v->lblRGB->text().startsWith(QStringLiteral("R:"))) << v->lblRGB->text().toStdString();
    // Off with the prompt cancelled: shading 0 stored in the user's copy.
    answers.answerInput(QString());
    antes = v->llamadas;
    v->BColor_Click();
    EXPECT_FALSE(Ventanas().ModoColor);
    EXPECT_EQ(v->llamadas - antes, 1);
    ASSERT_TRUE(QFile::exists(conf + QStringLiteral("U1/ColoresV.OMX")));
    EXPECT_EQ(registroSombra(2), 0);
    const ui::Shown& prompt = answers.shown().last();
    EXPECT_EQ(prompt.defaultText, QStringLiteral("-30"));

    // "All users" without right 8 stays with this user: the shared file is
    // left as it was.
    derechos(QStringLiteral("00000000000001"));
    AnswerSaveScope(3);
    v->BColor_Click();
    answers.answerInput(QStringLiteral("25"));
    v->BColor_Click();
    Globales().UsuarioActual.clear();
    EXPECT_EQ(registroSombra(2), -30);
    Globales().UsuarioActual = QStringLiteral("U1");
    EXPECT_EQ(registroSombra(2), 25);

    // Closing in colour mode asks, saves and draws once.
    AnswerSaveScope(1);
    v->BColor_Click();
    answers.answerInput(QStringLiteral("40"));
    antes = v->llamadas;
    QPointer<VentanaPrueba> p(v);
    int dibujosAlCerrar = 0;
    QObject::connect(v, &VentanaGrafica::descargada, [&] { dibujosAlCerrar = p ? p->llamadas - antes : -1; });
    v->close();
    EXPECT_EQ(dibujosAlCerrar, 1);
    EXPECT_FALSE(Ventanas().ModoColor);
    EXPECT_EQ(registroSombra(2), 40);
}

TEST_F(Marco, TheChosenFontIsStoredOnlyWithTheConfigurationRight)
{
    for (const bool derecho : {false, true}) {
        derechos(derecho ? QStringLiteral("00000001000000") : QStringLiteral("00000000000000"));
        VentanaPrueba* v = abre();
        answers.answerFont(ui::Font{QStringLiteral("DejaVu Sans Mono"), 14, false, true});
        v->BFuen_Click();
        EXPECT_EQ(v->FuenteFont, QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(LeeFuenteInforme(v->windowTitle()).FuenteFont,
                  derecho ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Arial"));
        delete v;
    }
}

TEST_F(Marco, PrintingFillsThePageSlotsOfOneJob)
{
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(2, pi);
    pi.NGraficas = 2;
    pi.Avanza = 1;
    VentanaPrueba* v = abre();
    const qsizetype base = answers.shown().size();
    EXPECT_EQ(base, 0);
    // A cancelled dialog keeps the slot and the next click asks again.
    answers.cancelPrinter();
    v->BImpr_Click();
    EXPECT_EQ(pi.Posicion, 0);
    const QString uno = dir.filePath(QStringLiteral("uno.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, uno});
    v->BImpr_Click();
    EXPECT_EQ(pi.Posicion, 1);
    EXPECT_EQ(answers.shown().size(), base + 2);
    v->BImpr_Click();  // slot 2 ends the page and the job
    EXPECT_EQ(pi.Posicion, 2);
    EXPECT_EQ(answers.shown().size(), base + 2);
    EXPECT_FALSE(draw::PrintJob::Current().active());
    EXPECT_EQ(PdfPages(uno), 1);
    // The third asks again and starts at slot 1.
    const QString dos = dir.filePath(QStringLiteral("dos.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, dos});
    v->BImpr_Click();
    EXPECT_EQ(answers.shown().size(), base + 3);
    EXPECT_EQ(pi.Posicion, 1);
    draw::PrintJob::Current().End();
    EXPECT_EQ(PdfPages(dos), 1);
    EXPECT_FALSE(Graficas().Imprimiendo);
    // The screen picture is untouched by printing.
    EXPECT_FALSE(v->Picture().isNull());

    // Without the advance flag too the full page ends the document: the
    // file is written at once, not when the program ends.
    pi.Avanza = 0;
    pi.Posicion = 0;
    const QString tres = dir.filePath(QStringLiteral("tres.pdf"));
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, tres});
    v->BImpr_Click();
    EXPECT_TRUE(draw::PrintJob::Current().active()) << "one chart of two on the page";
    v->BImpr_Click();
    EXPECT_EQ(pi.Posicion, 2);
    EXPECT_FALSE(draw::PrintJob::Current().active());
    EXPECT_EQ(PdfPages(tres), 1);
    EXPECT_GT(QFileInfo(tres).size(), 0);

    // The first chart after a change of charts per page asks.
    DisposicionEstandar(4, pi);
    pi.NGraficas = 4;
    pi.Posicion = 0;
    answers.cancelPrinter();
    const qsizetype vistos = answers.shown().size();
    v->BImpr_Click();
    EXPECT_EQ(answers.shown().size(), vistos + 1);
}

TEST_F(Marco, APrintErrorNamesTheWindowAndTheDevice)
{
    // A spooler that refuses every job, found first on the path.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile lp(bin + QStringLiteral("/lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    lp.close();
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    pi.Avanza = 1;
    VentanaPrueba* v = abre();
    const struct {
        const char* que;
        ui::PrinterChoice eleccion;
        QString dispositivo;
    } casos[] = {
        {"a file that cannot be written", {QString(), false, 1, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))},
         dir.filePath(QStringLiteral("no/such/folder/x.pdf"))},
        {"a printer whose spooler refuses the page", {QStringLiteral("Planta"), false, 1, QString()},
         QStringLiteral("Planta")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        pi.Posicion = 0;
        answers.answerPrinter(c.eleccion);
        answers.answer(ui::Answer::Ok);
        const qsizetype antes = answers.shown().size();
        v->BImpr_Click();
        ASSERT_EQ(answers.shown().size(), antes + 2);
        const ui::Shown& box = answers.shown().last();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("GrVar. BImpr_Click.\n\n"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(c.dispositivo)) << box.text.toStdString();
        EXPECT_EQ(box.icon, ui::Icon::Exclamation);
        EXPECT_FALSE(Graficas().Imprimiendo);
    }
    qputenv("PATH", path);
}

TEST_F(Marco, AnEmbeddedChartLeavesItsPictureOnTheClipboard)
{
    auto* v = new VentanaPrueba(hoja);
    v->DataProcType = QStringLiteral("dialbuscg");
    v->AutoUnload = true;
    v->ClipatUnload = true;
    EXPECT_TRUE(v->Busqueda());
    QPointer<VentanaPrueba> p(v);
    QImage dibujada;
    QObject::connect(v, &VentanaGrafica::descargada, [&](const QImage& img) { dibujada = img; });
    QElapsedTimer reloj;
    reloj.start();
    const QImage devuelta = v->MuestraModal();
    EXPECT_GE(reloj.elapsed(), 900);
    QApplication::processEvents();
    EXPECT_TRUE(p.isNull());
    ASSERT_FALSE(dibujada.isNull());
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(clip.isNull());
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), dibujada.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(devuelta, dibujada);
}

TEST_F(Marco, ARightClickOnTheHeadingEditsItExceptInMonitorMode)
{
    const LanzaPrograma anterior = LanzadorEditHead();
    int lanzados = 0;
    LanzadorEditHead() = [&](const QString&, const QStringList&) { return ++lanzados > 0; };
    QFile menu(conf + QStringLiteral("Menu.OMX"));
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
    menu.write("[RICHTEXT]\r\n/usr/bin/editor\r\n");
    menu.close();
    VentanaPrueba* v = abre();
    derechos(QStringLiteral("00000000100000"));
    const qsizetype vistos = answers.shown().size();
    v->G1_MouseDown(Qt::RightButton, 100, 40);
    EXPECT_EQ(answers.shown().size(), vistos);
    derechos(QStringLiteral("00000000000000"));
    AnswerSaveScope(1);
    answers.answer(ui::Answer::No);
    v->G1_MouseDown(Qt::RightButton, 100, 40);
    ASSERT_EQ(answers.shown().size(), vistos + 1);
    EXPECT_TRUE(answers.shown().last().text.startsWith(QStringLiteral("Do you want to edit the chart heading?")));
    EXPECT_EQ(lanzados, 0);
    // Lower on a single chart: nothing.
    v->G1_MouseDown(Qt::RightButton, 100, 200);
    EXPECT_EQ(answers.shown().size(), vistos + 1);
    LanzadorEditHead() = anterior;
}

// A control chart's options button: the characteristic's subgroup size and
// stage mode go to the options dialog and come back when it is accepted.
class VentanaControl : public VentanaPrueba {
public:
    using VentanaPrueba::VentanaPrueba;
    ArregloCaracteristicas car;
    bool todas = false;

protected:
    bool Opciones() override { return OpcionesControl(QStringLiteral("VAR"), car[1], &car, todas); }
};

TEST_F(Marco, TheOptionsDialogTakesAndGivesBackSubgroupSizeAndStageMode)
{
    auto* v = new VentanaControl(hoja);
    v->car.resize(3);
    v->car[1].ClaveCar = QStringLiteral("DIAM ");
    v->car[1].TipoAnalisis = QStringLiteral("V");
    v->car[1].TamSubgrupo = 4;
    v->car[1].Etapa = QStringLiteral("H");
    v->car[2].ClaveCar = QStringLiteral("COLOR");
    v->car[2].TipoAnalisis = QStringLiteral("T");
    v->car[2].Etapa = QStringLiteral("H");
    EXPECT_EQ(ListaCaracteristicasOpciones(v->car), (QStringList{QStringLiteral("|V_DIAM?"), QStringLiteral("|T_COLOR?")}));
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    for (const bool todas : {false, true}) {
        v->todas = todas;
        v->car[1].Etapa = QStringLiteral("H");
        v->car[2].Etapa = QStringLiteral("H");
        OnModal([](QWidget* w) {
            auto* d = qobject_cast<DialGVar*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->STam->text(), QStringLiteral("4"));
            EXPECT_EQ(d->CaracLista.size(), 2);
            d->STam->setText(QStringLiteral("5"));
            d->LimN->click();
            d->bAceptar->click();
        });
        const int antes = v->llamadas;
        v->bConf_Click();
        (void)QTest::qWaitFor([&] { return v->llamadas > antes; }, 2000);
        EXPECT_EQ(v->llamadas - antes, 1);
        EXPECT_EQ(v->car[1].TamSubgrupo, 5);
        EXPECT_EQ(v->car[1].Etapa, QStringLiteral("C"));
        EXPECT_EQ(v->car[2].Etapa, todas ? QStringLiteral("C") : QStringLiteral("H"));
        v->car[1].TamSubgrupo = 4;
    }
}

TEST(ConsultaVentana, DatesAndFilterAreBoundAndARefusedFilterIsNotRun)
{
    Globales().reset();
    Globales().TipoBD = tipobd::Jet;
    Parametros().reset();
    Parametros().ParamGrafica.FechaDesde = 46000;
    Parametros().ParamGrafica.FechaHasta = 46010.5;
    ContextoVentana c;
    c.CaracVentana.resize(3);
    c.CaracVentana[1].ClaveCar = QStringLiteral("DIAM");
    c.CaracVentana[2].ClaveCar = QStringLiteral("LOTE");
    c.TablaVentana = QStringLiteral("Datos");
    ConsultaVentanaT q = ConsultaVentana(c, QStringLiteral("LOTE = 'O''Brien'"));
    EXPECT_TRUE(q.error.isEmpty()) << q.error.toStdString();
    EXPECT_FALSE(q.sql.contains(QStringLiteral("Brien")));
    EXPECT_TRUE(q.sql.startsWith(QStringLiteral("Select N,Fecha,Turno,Operador,Bitacora,Flags,")));
    EXPECT_TRUE(q.sql.endsWith(QStringLiteral(" order by Fecha,N")));
    ASSERT_EQ(q.params.size(), 3);
    EXPECT_EQ(q.params.at(0).toDateTime(), vb::FromDate(46000));
    EXPECT_EQ(q.params.at(2).toString(), QStringLiteral("O'Brien"));
    q = ConsultaVentana(c, QStringLiteral("DIAM > 1; drop table Datos"));
    EXPECT_FALSE(q.error.isEmpty());
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Ok);
    EXPECT_FALSE(AbreRsVentana(c, QStringLiteral("DIAM > 1; drop table Datos")));
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown().first().text, q.error);
    Globales().reset();
    Parametros().reset();
}

// The sample plant's catalog holds the formats DIMEN and INSPEC: a window
// set to the other format reads that format's columns, limits and sheet.
TEST(ContextoVentanaFormato, AWindowOfAnotherFormatReadsThatFormatsContext)
{
    QTemporaryDir shipped;
    QTemporaryDir destino;
    const QString home = destino.path() + QStringLiteral("/planta");
    QString clave;
    ASSERT_EQ(sample::WriteInstallation(home, shipped.path(), QString(), &clave), QString());
    Globales().reset();
    Parametros().reset();
    Seleccion().reset();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = clave;
    g.IdiomaActual = 2;
    g.CarpetaHojas = home + QStringLiteral("/Tutorial/");
    g.ConConfig.Open(ConnStr(home + QStringLiteral("/Tutorial/Veltrano.MDB")));
    HojaMuestra inspeccion;
    for (const HojaMuestra& h : HojasPlantaMuestra())
        if (h.formato == QLatin1String("INSPEC"))
            inspeccion = h;
    ASSERT_FALSE(inspeccion.maquina.isEmpty());
    g.FormatoActual = QStringLiteral("DIMEN");
    g.MaquinaActual = inspeccion.maquina;
    g.ProductoActual = inspeccion.producto;
    LeeColumnasFormato(g.FormatoActual, g.Caracteristicas);

    ContextoVentana propio;
    CargaContextoVentana(propio, QString());
    ASSERT_EQ(propio.CaracVentana.size(), 5);
    EXPECT_EQ(propio.CaracVentana[1].ClaveCar, QStringLiteral("DIAM"));

    ContextoVentana otro;
    CargaContextoVentana(otro, QStringLiteral("INSPEC"));
    ASSERT_EQ(otro.CaracVentana.size(), 5);
    EXPECT_EQ(otro.CaracVentana[1].ClaveCar, QStringLiteral("RAYAS"));
    EXPECT_EQ(otro.CaracVentana[4].ClaveCar, QStringLiteral("DEFECTO"));
    EXPECT_EQ(otro.TextosFormatoVentana[0], QStringLiteral("INSPEC"));
    EXPECT_EQ(otro.SeleccionVentana, QStringLiteral("_RAYAS?_GOLPES?_COLOR?_DEFECTO?"));
    EXPECT_EQ(otro.TablaVentana, QStringLiteral("Datos"));
    EXPECT_TRUE(otro.CadenaVentana.contains(QStringLiteral("INSPEC/") + inspeccion.maquina + QLatin1Char('/')
                                            + inspeccion.producto + QStringLiteral(".MDB")))
        << otro.CadenaVentana.toStdString();
    // The whole sample period: every row of the sheet, in date order.
    Parametros().ParamGrafica.FechaDesde = vb::DateSerial(2025, 1, 1);
    Parametros().ParamGrafica.FechaHasta = vb::DateSerial(2030, 1, 1);
    ASSERT_TRUE(AbreRsVentana(otro, QString()));
    EXPECT_EQ(otro.RsVentana.RecordCount(), 300);
    ASSERT_TRUE(AbreRsVentana(otro, QStringLiteral("N <= 10")));
    EXPECT_EQ(otro.RsVentana.RecordCount(), 10);
    // Nothing in the period: recordset and connection closed.
    Parametros().ParamGrafica.FechaHasta = vb::DateSerial(2000, 1, 1);
    EXPECT_FALSE(AbreRsVentana(otro, QString()));
    EXPECT_FALSE(otro.ConVentana.isOpen());
    g.ConConfig.Close();
    Globales().reset();
    Parametros().reset();
}

} // namespace
} // namespace vt::test
