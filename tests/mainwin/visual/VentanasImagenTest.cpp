// The visual capture window and the picture summary on the sample plant's
// open sheet: boxes typed into as an operator does, the grid's rows read
// back, the footer labels, the summary labels and barcodes, printing.

#include "charts/Dibujo.h"
#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "core/kinds/CamposHoja.h"
#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "mainwin/Imagen.h"
#include "mainwin/Visual.h"
#include "mainwin/VisualCalculo.h"
#include "mainwin/common/HojaMuestra.h"
#include "dialogs/DialConf.h"
#include "platform/db/Conexion.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/vb/Strings.h"

#include "common/Modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <ostream>

using namespace vt;

namespace {

// The footer labels show a refused value through the Window role of their palette, so their state
// is read from there.
QColor Fondo(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

// Opens the capture window over the sample sheet and gives the tests helpers to type into its
// boxes and read the grid. The sheet, the characteristics and the window settings are global
// state, so TearDown has to undo what a test leaves behind.
class VentanasImagen : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the lines below would use a main window that may not exist.
        if (HasFatalFailure())
            return;
        w->EsperaAlarma = 0;
        w->EsperaCorreo = 0;
        RegistraImagen();
    }
    void TearDown() override
    {
        // The windows go before the base TearDown, since they work on the main window w; w itself
        // may be null when SetUp failed early.
        if (w && w->VentanaVisual)
            delete w->VentanaVisual.data();
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        BorraRegistroVentanas();
        // deleteLater only takes effect in an event loop, and none runs here, so the pending
        // deletions are carried out by hand while the objects they refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The print job is shared by the whole process; a test that stopped halfway through
        // printing would hand an open job to the next one.
        draw::PrintJob::Current().End();
        Ventanas().reset();
        HojaMuestra::TearDown();
    }
    // A reference into the global table: tests change a characteristic through it, mostly before
    // opening the window that reads it.
    static RegCaracteristica& car(int i) { return Globales().Caracteristicas[i]; }
    // Opens the window through the button's handler, then waits until it is active, because
    // keyboard focus inside a window is only given while that window is active.
    Visual* visual()
    {
        w->cmdVisual_Click();
        auto* v = qobject_cast<Visual*>(w->VentanaVisual.data());
        EXPECT_NE(v, nullptr);
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        return v;
    }
    // Types into box i and leaves it with Enter, as the operator does.
    static void escribe(Visual* v, int i, const QString& texto)
    {
        // Boxes are indexed by characteristic number, counted from 1.
        CajaVisual* b = v->cboMapa[i];
        b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The typed text replaces what the box holds instead of being added to it.
        b->lineEdit()->selectAll();
        QTest::keyClicks(b, texto);
        QTest::keyClick(b, Qt::Key_Return);
        // Lets the work queued by leaving the box, such as moving the focus, finish before the
        // caller checks anything.
        QApplication::processEvents();
    }
    // Callers take the count before typing as the index of the row about to be created, or the
    // count minus one as the last row.
    int filas() const { return int(w->Table2->model()->dataRows()); }
    QString celda(int row, int i) const
    {
        // Null is turned into an empty text here, so a cell that was never filled compares equal
        // to an empty string.
        const QVariant v = w->Table2->model()->value(row, CampoCaracteristica(i));
        return v.isNull() ? QString() : w->Table2->model()->text(row, CampoCaracteristica(i));
    }
    // The expected text and background colours for status s, in the order deCaja returns them, so
    // that the two pairs compare directly.
    static QPair<QColor, QColor> colores(int s, bool etapaC)
    {
        return VentanaImagen::ColoresEstado(ColoresCodigo(), s, etapaC);
    }
    static QPair<QColor, QColor> deCaja(const CajaVisual* b)
    {
        // The colours are set on the inner line edit, not on the box around it.
        const QPalette p = b->lineEdit()->palette();
        return {p.color(QPalette::Text), p.color(QPalette::Base)};
    }
};

TEST_F(VentanasImagen, TheBoxesStandOnThePictureAndTheirListsComeFromOneStatement)
{
    abre();
    Visual* v = visual();
    // Four characteristics, plus slot 0 so that the index equals the characteristic number.
    ASSERT_EQ(v->cboMapa.size(), 5);
    EXPECT_FALSE(v->G2.isNull());
    EXPECT_TRUE(v->isMaximized());
    // The picture fitted below the heading band, and every box at its
    // characteristic's map position, as wide as its width code says.
    const QRectF r = mainwin::RectanguloImagen(v->G1->width(), v->G1->height(), 640, 480, v->G2.width(),
                                               v->G2.height(), 77);
    EXPECT_EQ(v->RectImagen, r);
    for (int i = 1; i <= 4; ++i) {
        const CajaVisual* b = v->cboMapa[i];
        EXPECT_TRUE(b->isVisible()) << i;
        EXPECT_EQ(b->pos(), v->Pixeles(mainwin::PosicionEnImagen(r, car(i).CoordX, car(i).CoordY))) << i;
        EXPECT_EQ(b->width(), v->AnchoPorCodigo(car(i).TipoAncho)) << i;
    }
    // The fraction is 0.12 * 14 / 9, about 0.1867 of the picture area: at 1200 pixels the box is
    // 224 wide.
    EXPECT_EQ(v->cboMapa[4]->width(), qRound(0.12 * 14 / 9 * v->G1->width()));
    EXPECT_EQ(v->cboMapa[4]->lista(), (QStringList{"BR", "MA", "SA"}));
    EXPECT_TRUE(v->cboMapa[1]->lista().isEmpty());
    EXPECT_TRUE(v->cboMapa[1]->toolTip().startsWith(QStringLiteral(" 1. "))) << v->cboMapa[1]->toolTip().toStdString();

    // A redraw paints the picture in that rectangle and reads every list
    // with one statement.
    draw::ImageTarget* t = v->Imagen();
    ASSERT_NE(t, nullptr);
    t->setRecording(true);
    t->clearRecord();
    // The counter runs on from everything done before, so only the difference across the redraw is
    // meaningful.
    const quint64 antes = db::StatementCount();
    v->ImageProc(false);
    // One statement for all the boxes together; a query for each box would show up here as a
    // higher count.
    EXPECT_EQ(db::StatementCount() - antes, 1u);
    EXPECT_EQ(v->ConsultasListas(), 1);
    bool pintada = false;
    // The corners must match exactly and in this order, top left and then bottom right.
    for (const draw::Primitive& p : t->recorded())
        if (p.kind == draw::Kind::Picture)
            pintada = p.points == QList<QPointF>{r.topLeft(), r.bottomRight()};
    EXPECT_TRUE(pintada);
}

TEST_F(VentanasImagen, ASampleTypedIntoTheBoxesBecomesOneGridRowAndTheBoxesEmptyForTheNext)
{
    abre();
    // The finish as a plain reading from 0 to 5.
    car(4).ListaValores.clear();
    // Changed before visual() so that the window opens with box 4 already free of a list and
    // bounded by 5.
    car(4).CapturaMax = 5;
    Visual* v = visual();
    const int antes = filas();
    escribe(v, 1, QStringLiteral("25.012"));
    // The first value created the row, with its date, shift and operator.
    ASSERT_EQ(filas(), antes + 1);
    const int r = antes;
    EXPECT_FALSE(w->Table2->model()->value(r, 1).isNull());
    EXPECT_EQ(vb::Trim(w->Table2->model()->text(r, 3)), QStringLiteral("OPER1"));
    EXPECT_EQ(celda(r, 1), QStringLiteral("25.012"));
    EXPECT_EQ(deCaja(v->cboMapa[1]), colores(0, false));
    // Enter moves the focus in the window and the current column in the grid together; the next
    // value is stored in the column the grid stands on.
    EXPECT_TRUE(v->cboMapa[2]->hasFocus());
    EXPECT_EQ(w->Table2->Col(), CampoCaracteristica(2));

    escribe(v, 2, QStringLiteral("100.05"));
    // 12.3456 in a box of width code 1 with two decimals: 12.35, above the
    // upper tolerance limit of the roughness.
    const int pitidos = w->Pitidos;
    escribe(v, 3, QStringLiteral("12.3456"));
    EXPECT_EQ(v->cboMapa[3]->texto(), QStringLiteral("12.35"));
    // The beep counter only grows, so a rise since the copy above shows that this value sounded.
    EXPECT_GT(w->Pitidos, pitidos);
    EXPECT_EQ(deCaja(v->cboMapa[3]), colores(2, false));
    // The last box ends the sample: the grid goes one row down to the first
    // characteristic.
    escribe(v, 4, QStringLiteral("2"));
    // Finishing the sample adds no row: the grid merely stands on the one after it, which comes
    // into being with the next value typed.
    EXPECT_EQ(filas(), antes + 1);
    EXPECT_EQ(celda(r, 2), QStringLiteral("100.05"));
    EXPECT_EQ(celda(r, 3), QStringLiteral("12.35"));
    EXPECT_EQ(celda(r, 4), QStringLiteral("2"));
    EXPECT_EQ(w->Table2->Row(), r + 1);
    EXPECT_EQ(w->Table2->Col(), CampoCaracteristica(1));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(v->cboMapa[i]->texto().isEmpty()) << i;
    EXPECT_EQ(deCaja(v->cboMapa[1]), VentanaImagen::ColoresEstado(ColoresCodigo(), 0, false, true));
    // The next sample starts the next row.
    escribe(v, 1, QStringLiteral("25.001"));
    // Two rows more than at the start, one for each sample begun.
    EXPECT_EQ(filas(), antes + 2);
}

TEST_F(VentanasImagen, ATextThatIsNotWhollyANumberIsRefusedAndNothingReachesTheGrid)
{
    abre();
    Visual* v = visual();
    const int antes = filas();
    // The flags tell which footer label turns red. A text that is no number marks both; 99 lies
    // above the capture range and marks only the upper one, 3 lies below it and marks only the
    // lower one.
    const struct {
        const char* texto;
        bool abajo, arriba;
    } casos[] = {{"abc", true, true}, {"12abc", true, true}, {"1..2", true, true}, {"99", false, true},
                 {"3", true, false}};
    for (const auto& c : casos) {
        // Called by hand to turn the labels white again, so that a red one can only come from the
        // present case.
        w->Timer4_Timer();
        const int pitidos = w->Pitidos;
        escribe(v, 1, QString::fromLatin1(c.texto));
        QApplication::processEvents();
        EXPECT_TRUE(v->cboMapa[1]->texto().isEmpty()) << c.texto;
        // The focus must come back to the refused box, although Enter would otherwise have moved
        // it to the next.
        EXPECT_TRUE(v->cboMapa[1]->hasFocus()) << c.texto;
        EXPECT_EQ(Fondo(w->PieLInL) == QColor(255, 0, 0), c.abajo) << c.texto;
        EXPECT_EQ(Fondo(w->PieUInL) == QColor(255, 0, 0), c.arriba) << c.texto;
        EXPECT_GT(w->Pitidos, pitidos) << c.texto;
        EXPECT_TRUE(w->Timer4->isActive());
        // The labels stay red for one second, after which the timer's handler restores them.
        EXPECT_EQ(w->Timer4->interval(), 1000);
        // Box 1 is the one that creates a row, so a refused text there must leave the row count as
        // it was.
        EXPECT_EQ(filas(), antes) << c.texto;
    }
    // The footer timer gives the labels their white back.
    w->Timer4_Timer();
    EXPECT_EQ(Fondo(w->PieLInL), QColor(Qt::white));
    EXPECT_EQ(Fondo(w->PieUInL), QColor(Qt::white));
}

TEST_F(VentanasImagen, ADefectBoxTakesOnlyAcceptedOrRejectedAndAListBoxOnlyBeginningsOfItsEntries)
{
    abre(QStringLiteral("INSPEC"));
    Visual* v = visual();
    // The defect list (RAY, RGOL, RMAN): a letter that begins no entry is
    // taken away again; leaving the box takes the entry it begins.
    CajaVisual* b = v->cboMapa[4];
    // The keys are sent one by one instead of through escribe, because the text is checked between
    // them, before the box is left.
    b->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(b, QStringLiteral("x"));
    EXPECT_TRUE(b->texto().isEmpty());
    QTest::keyClicks(b, QStringLiteral("R"));
    EXPECT_EQ(b->texto(), QStringLiteral("R"));
    // "R" begins all three entries, and leaving the box settles on the first of them, RAY.
    QTest::keyClick(b, Qt::Key_Return);
    QApplication::processEvents();
    const int r = filas() - 1;
    EXPECT_EQ(celda(r, 4), QStringLiteral("RAY"));

    // Without a list: "x" is refused, the previous text comes back and both
    // capture labels turn red until the footer timer.
    for (CajaVisual* c : v->cboMapa)
        c->ponLista({});
    // The list is kept both in the box and in the characteristic; both have to be emptied for the
    // box to count as one without a list.
    car(4).ListaValores.clear();
    // Set by code and not typed, so it stays in the box alone: the cell still holds RAY, as the
    // last check confirms.
    b->ponTexto(QStringLiteral("A"));
    escribe(v, 4, QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(b->texto(), QStringLiteral("A"));
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(Fondo(w->PieLInL), QColor(255, 0, 0));
    EXPECT_EQ(Fondo(w->PieUInL), QColor(255, 0, 0));
    EXPECT_TRUE(w->Timer4->isActive());
    // Neither the refused "x" nor the restored "A" has been written over the stored value.
    EXPECT_EQ(celda(r, 4), QStringLiteral("RAY"));
}

TEST_F(VentanasImagen, BoxColoursFollowTheColourCodeForEveryStatusInBothStages)
{
    abre();
    // Lathe 1's diameter: tolerance 24.96 .. 25.04, control 24.98 .. 25.02.
    const struct {
        // In stage C the control limits count as well: 25.030 is above 25.02 and gives status 4,
        // while in stage H it is within tolerance and gives 0. Beyond the tolerance, 24.950 and
        // 25.050 give 5 and 6 in stage C, but 1 and 2 in stage H.
        const char* valor;
        bool etapaC;
        int s;
    } casos[] = {{"25.000", true, 0}, {"24.950", true, 5}, {"25.050", true, 6}, {"25.030", true, 4},
                 {"25.000", false, 0}, {"24.950", false, 1}, {"25.050", false, 2}, {"25.030", false, 0}};
    for (const auto& c : casos) {
        // The stage is set before the window is opened, so each case starts with a window that has
        // seen only its own stage.
        car(1).Etapa = c.etapaC ? QStringLiteral("C") : QStringLiteral("H");
        Visual* v = visual();
        escribe(v, 1, QString::fromLatin1(c.valor));
        EXPECT_EQ(deCaja(v->cboMapa[1]), colores(c.s, c.etapaC)) << c.valor << " " << c.etapaC;
        // Removed at once, so that the next visual() opens a new window.
        delete v;
    }
}

TEST_F(VentanasImagen, ACalculatedBoxShowsWhatTheGridComputesAndIsReadOnly)
{
    abre();
    car(2).ModoCaptura = QStringLiteral("C");
    // The first characteristic times four: 25.012 * 4 = 100.048, shown with two decimals as
    // 100.05.
    car(2).FormulaCompilada = QStringLiteral("@001*4");
    Visual* v = visual();
    CajaVisual* b = v->cboMapa[1];
    b->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Typed here step by step because escribe would process events after Enter, and by then the
    // focus would have passed on from the calculated box.
    QTest::keyClicks(b, QStringLiteral("25.012"));
    QTest::keyClick(b, Qt::Key_Return);
    // The calculated box got the focus: it shows the grid's result, cannot
    // be typed into, and passes the focus on.
    const int r = filas() - 1;
    EXPECT_EQ(v->cboMapa[2]->texto(), QStringLiteral("100.05"));
    EXPECT_EQ(celda(r, 2), QStringLiteral("100.05"));
    EXPECT_TRUE(v->cboMapa[2]->isReadOnly());
    // The focus moves on only when the queued events run, which is why box 3 is checked after this
    // line and not before.
    QApplication::processEvents();
    EXPECT_TRUE(v->cboMapa[3]->hasFocus());
}

TEST_F(VentanasImagen, TheLastBoxOnTheGridsLastVisibleRowKeepsTheSample)
{
    abre();
    // As in the test of a whole sample, box 4 becomes a plain reading, so that "2" is accepted as
    // the last value.
    car(4).ListaValores.clear();
    car(4).CapturaMax = 5;
    Visual* v = visual();
    escribe(v, 1, QStringLiteral("25.012"));
    const int r = filas() - 1;
    escribe(v, 2, QStringLiteral("100.05"));
    escribe(v, 3, QStringLiteral("0.8"));
    // A grid that shows the current row alone: it is its last visible row.
    for (int k = 0; k < w->Table2->splitCount(); ++k) {
        grid::GridSplit* s = w->Table2->split(k);
        // Height minus viewport is what headings and frame take up; adding one row leaves room for
        // just that row. With a split of 200, a viewport of 170 and a row of 20, the new height is
        // 50.
        s->setFixedHeight(s->height() - s->viewport()->height() + s->rowHeight(r));
        // The current row has to be the visible one, otherwise the window would show some other
        // row alone.
        s->scrollTo(w->Table2->model()->index(r, 6), QAbstractItemView::PositionAtTop);
    }
    QApplication::processEvents();
    escribe(v, 4, QStringLiteral("2"));
    EXPECT_EQ(celda(r, 4), QStringLiteral("2"));
    // With no visible row below, the grid stays where it is and the boxes keep their texts, unlike
    // the usual end of a sample, which empties them.
    EXPECT_EQ(w->Table2->Row(), r);
    EXPECT_EQ(v->cboMapa[1]->texto(), QStringLiteral("25.012"));
    EXPECT_EQ(v->cboMapa[4]->texto(), QStringLiteral("2"));
}

TEST_F(VentanasImagen, AnUnreadablePictureShowsTheBlankOne)
{
    chain();
    open();
    // The product's picture file holds no picture.
    const QString ruta = Globales().RutaImagenes + Principal().MapaProducto;
    // Written before visual(), since the window loads the picture when it opens.
    test::writeAll(ruta, QByteArrayLiteral("no picture"));
    const QImage blanco(Globales().RutaImagenes + QStringLiteral("Blank.jpg"));
    // A missing blank picture has size zero, and the comparison below could then pass with no
    // picture shown at all.
    ASSERT_FALSE(blanco.isNull());
    Visual* v = visual();
    EXPECT_EQ(v->G2.size(), blanco.size());
}

TEST_F(VentanasImagen, ColourPickingAndAFontOrPrinterDialogCancelled)
{
    abre();
    Visual* v = visual();
    // On asks the scope, off asks the shading; record 17 is written.
    test::OnModal([](QWidget* d) {
        // Runs inside the modal dialog and is therefore set up before the click: BColor_Click does
        // not return until cmdAplicar has closed the dialog.
        auto* c = qobject_cast<DialConf*>(d);
        ASSERT_NE(c, nullptr);
        c->Option1->click();
        c->cmdAplicar->click();
    });
    v->BColor_Click();
    EXPECT_TRUE(Ventanas().ModoColor);
    EXPECT_EQ(Parametros().RegistroColor, 17);
    // The answer is laid ready first, because the input box is asked for and answered within the
    // click.
    ui.answerInput(QStringLiteral("12"));
    v->BColor_Click();
    EXPECT_FALSE(Ventanas().ModoColor);
    QFile f(RutaConfLee(QStringLiteral("ColoresV.OMX")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Records are counted from 1, so number 17 begins at 16 record lengths and needs a file of at
    // least 17.
    ASSERT_GE(f.size(), 17 * LargoRegistroColor);
    f.seek(16 * LargoRegistroColor);
    qint32 sombra = 0;
    std::array<qint32, 21> c{};
    LeeRegistroColor(f.read(LargoRegistroColor), sombra, c);
    // The shading typed into the input box has reached the file, not just the settings in memory.
    EXPECT_EQ(sombra, 12);

    // Cancelled dialogs change nothing and draw nothing.
    const FuenteReporte fuente = *v;
    // The number of drawings made so far; a cancelled dialog must leave it unchanged, as a redraw
    // would raise it.
    const int dibujos = v->Dibujos();
    ui.cancelFont();
    v->BFuen_Click();
    EXPECT_TRUE(static_cast<FuenteReporte&>(*v) == fuente);
    ui.cancelPrinter();
    v->BImpr_Click();
    EXPECT_EQ(v->Dibujos(), dibujos);
    EXPECT_FALSE(draw::PrintJob::Current().active());
}

TEST_F(VentanasImagen, PrintingDrawsThePictureAndHeadingInTheSlotAndBlackAndWhiteUsesRecordZero)
{
    abre();
    Visual* v = visual();
    draw::ImageTarget* t = v->Imagen();
    t->setRecording(true);
    // Drops what was recorded earlier, so that the list holds the single drawing made by
    // ImageProc.
    t->clearRecord();
    v->ImageProc(false);
    // A copy, so that drawings made later on the same target cannot change the reference.
    const QList<draw::Primitive> pantalla = t->recorded();
    // Switched after the screen drawing was recorded, so that only the paper is drawn in black and
    // white.
    Parametros().ParamImpresion.ColorByN = -1;
    const QString pdf = dir.filePath(QStringLiteral("visual.pdf"));
    // Must be on before the click, because the job begins and ends inside BImpr_Click.
    draw::PrintJob::Current().setRecording(true);
    ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->BImpr_Click();
    draw::PrintJob::Current().setRecording(false);
    // One picture a page: the page and the document end with it.
    ASSERT_FALSE(draw::PrintJob::Current().active());
    const QList<draw::Primitive> papel = draw::PrintJob::Current().lastRecord();
    EXPECT_EQ(test::PdfPages(pdf), 1);
    // The same primitives; paper in black and white fills no boxes.
    QStringList a, b;
    // Filled boxes are left out of the screen's list but not of the paper's below, so a box filled
    // on paper would make the two lists differ.
    for (const draw::Primitive& p : pantalla)
        if (p.kind != draw::Kind::Cls && p.kind != draw::Kind::FilledBox)
            a << draw::kindName(p.kind) + p.text;
    // negro starts as true and would stay so without a single box; hayCaja shows that there was
    // one to judge.
    bool negro = true, hayCaja = false;
    for (const draw::Primitive& p : papel) {
        if (p.kind != draw::Kind::Cls)
            b << draw::kindName(p.kind) + p.text;
        if (p.kind == draw::Kind::FilledBox || p.kind == draw::Kind::Box) {
            hayCaja = true;
            negro = negro && p.color == 0;
        }
    }
    EXPECT_EQ(a, b);
    EXPECT_TRUE(hayCaja);
    EXPECT_TRUE(negro);
    // The flag is global, and left set it would make later drawings believe they are still
    // printing.
    EXPECT_FALSE(Graficas().Imprimiendo);
}

// The picture summary ---------------------------------------------------------

class Resumen : public VentanasImagen {
protected:
    // The inspection sheet with eight defect values, one of them rejected.
    void SetUp() override
    {
        VentanasImagen::SetUp();
        if (HasFatalFailure())
            return;
        abre(QStringLiteral("INSPEC"));
        // Thirty characters, enough to reach entry 30, which resumen() opens.
        Globales().UsuGrafi = QString(30, u'1');
        // Every row of the sheet by its number.
        ParamGraficaT& pg = Parametros().ParamGrafica;
        // Both ends of the selection go by sample number, so the two limits below are numbers and
        // not dates.
        pg.ModoDesde = pg.ModoHasta = ModoSeleccion::Muestra;
        grid::GridModel* m = w->Table2->model();
        // Starts one above the number of the last existing row, so that the selection holds just
        // the eight rows entered below. The expected n = 8 and the percentages depend on this.
        pg.MuestraDesde = qint32(m->value(int(m->dataRows()) - 1, 0).toInt()) + 1;
        pg.MuestraHasta = 100000;
        for (int k = 0; k < 8; ++k) {
            // The readings run 0, 1, 2, 0, 1, 2, 0, 1, with a sum of 7 and a mean of 0.875; the
            // label shows it without decimals as 1.
            ASSERT_TRUE(w->EnterValue(1, QString::number(k % 3)));
            w->Table2->setCol(CampoCaracteristica(4));
            // One rejected value in eight gives the 12.50 % that the tests look for, and the other
            // seven give 87.50 %.
            ASSERT_TRUE(w->EnterValue(4, k == 3 ? QStringLiteral("RAY") : QStringLiteral("A")));
        }
    }
    // Opens the summary through its menu entry and takes the last window in the list of open ones.
    // It can return null, so callers check the result before using it.
    Imagen* resumen()
    {
        w->Table2->setCol(CampoCaracteristica(1));
        w->MGrafUsu_Click(30);
        QApplication::processEvents();
        const QList<VentanaGrafica*> a = VentanaGrafica::Abiertas();
        Imagen* v = a.isEmpty() ? nullptr : qobject_cast<Imagen*>(a.last());
        EXPECT_NE(v, nullptr);
        // The first drawing may come only after the window has opened, and labels read before it
        // would not be filled yet. The wait ends after two seconds at the latest.
        if (v)
            (void)QTest::qWaitFor([&] { return v->Dibujos() > 0; }, 2000);
        return v;
    }
};

TEST_F(Resumen, LabelsShowTheSummaryAndAClickOpensTheStatistics)
{
    Imagen* v = resumen();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Tag, QStringLiteral("30"));
    QLabel* d = v->EtiquetaDe(4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), QStringLiteral(" 12.50 % "));
    EXPECT_TRUE(d->isVisible());
    // The click handler takes a position in lblMapa, which need not be the characteristic's
    // number, so it is looked up from the label.
    v->lblMapa_Click(int(v->lblMapa.indexOf(d)));
    EXPECT_EQ(d->text(), QStringLiteral(" n = 8\n A = 87.50 % \n R = 12.50 % "));
    // A second click closes the label again and brings back the short text.
    v->lblMapa_Click(int(v->lblMapa.indexOf(d)));
    EXPECT_EQ(d->text(), QStringLiteral(" 12.50 % "));
    // The scratches' mean with its unit.
    QLabel* m = v->EtiquetaDe(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text(), QStringLiteral(" 1 pzas "));
    // The values are written into the picture too.
    bool escrito = false;
    // Inside the class Imagen that name means the class itself and hides the base's method, so the
    // method is reached through a pointer to the base.
    draw::ImageTarget* t = static_cast<ChartWindow*>(v)->Imagen();
    t->setRecording(true);
    // The double click draws the picture again, this time with recording on.
    v->G1_DblClick();
    for (const draw::Primitive& p : t->recorded())
        escrito = escrito || p.text == QStringLiteral(" 12.50 % ");
    EXPECT_TRUE(escrito);
}

TEST_F(Resumen, ALabelOpenedNearTheRightEdgeIsPulledBackAndOnlyChosenCharacteristicsGetOne)
{
    // Set before the summary is opened, so that the label is first placed at 97, where its longer
    // opened text no longer fits.
    car(4).CoordX = 97;
    Seleccion().CaractSelec.remove(QStringLiteral("_GOLPES?"));
    Imagen* v = resumen();
    ASSERT_NE(v, nullptr);
    // Characteristic 2 was taken out of the selection above and so has no label, while 4 keeps its
    // own.
    EXPECT_EQ(v->EtiquetaDe(2), nullptr);
    QLabel* d = v->EtiquetaDe(4);
    ASSERT_NE(d, nullptr);
    v->lblMapa_Click(int(v->lblMapa.indexOf(d)));
    const QPointF derecha = v->Unidades(QPoint(d->x() + d->width(), d->y()));
    // Compared in the picture's units, not in pixels; the margin of 1.5 allows for rounding label
    // positions to whole pixels.
    EXPECT_NEAR(derecha.x(), v->RectImagen.right(), 1.5);
    EXPECT_LE(d->y() + d->height(), v->Pixeles(v->RectImagen.bottomRight()).y() + 1);
}

TEST_F(Resumen, ASelectionWithoutRowsShowsNoLabelsOfTheLastOne)
{
    Imagen* v = resumen();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->EtiquetaDe(4), nullptr);
    // A filter no row meets.
    v->Filtro = QStringLiteral("RAYAS > 1000");
    // The redraw reads the selection again with the new filter; until then the labels still show
    // the previous one.
    v->G1_DblClick();
    for (int j = 1; j < v->lblMapa.size(); ++j)
        EXPECT_FALSE(v->lblMapa[j]->isVisible()) << j;
    // The label widgets remain, hidden, but none is assigned to the characteristic any more.
    EXPECT_EQ(v->EtiquetaDe(4), nullptr);
}

TEST_F(Resumen, TheBarcodeButtonDrawsEachLabelsValue)
{
    Imagen* v = resumen();
    ASSERT_NE(v, nullptr);
    v->bCode_Click();
    QLabel* d = v->EtiquetaDe(4);
    const int j = int(v->lblMapa.indexOf(d));
    // picMapa runs parallel to lblMapa, so the same position gives the barcode box of a label.
    mainwin::CajaBarras* b = v->picMapa[j];
    ASSERT_TRUE(b->isVisible());
    // "12.50": start, 5 characters and stop of 13 modules each and the white
    // module after, at 2 pixels a module in a box of 80.
    EXPECT_EQ(b->width(), (7 * 13 + 1) * 2);
    // The bars stand directly under their label, so moving the label has to move them as well.
    EXPECT_EQ(b->y(), d->y() + d->height());
    // The button is a switch: the second click hides the bars again.
    v->bCode_Click();
    EXPECT_FALSE(b->isVisible());
}

TEST_F(Resumen, PrintingWritesTheLabelsIntoTheSlot)
{
    Imagen* v = resumen();
    ASSERT_NE(v, nullptr);
    const QString pdf = dir.filePath(QStringLiteral("resumen.pdf"));
    draw::PrintJob::Current().setRecording(true);
    ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->BImpr_Click();
    draw::PrintJob::Current().setRecording(false);
    QStringList textos;
    for (const draw::Primitive& p : draw::PrintJob::Current().lastRecord())
        textos << p.text;
    // On screen these texts are widgets lying over the picture; on paper they have to be drawn as
    // text, or the print would lack them.
    EXPECT_TRUE(textos.contains(QStringLiteral(" 12.50 % ")));
    EXPECT_TRUE(textos.contains(QStringLiteral(" 1 pzas ")));
}

} // namespace
