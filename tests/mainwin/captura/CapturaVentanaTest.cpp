// Capturing values in the main window's grid on the sample plant, offscreen:
// typed keys, EnterValue and the grid's events, with the dialogs scripted.

#include "core/config/Colores.h"
#include "core/formulas/CompilaFormula.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/keys/Teclado.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "dialogs/Documentos.h"
#include "sheet/Captura.h"
#include "sheet/GrabaLog.h"
#include "sheet/HojaDatos.h"
#include "tools/mksample/SampleInstallation.h"

#include "mainwin/common/HojaMuestra.h"

#include "common/RespondeContra.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace vt;

namespace {

// The cell editor open in the split; null when none is (a closed one may
// linger until its deferred deletion).
QLineEdit* editorAbierto(const grid::GridSplit* s)
{
    for (QLineEdit* e : s->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}
bool editando(const grid::GridSplit* s) { return editorAbierto(s) != nullptr; }

bool rojo(const QLabel* l)
{
    return l->palette().color(QPalette::Window) == QColor(255, 0, 0);
}

class Captura : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        Globales().Mail = [this](const CorreoAuto& c) { correos << c; };
        w->EsperaAlarma = 0;
        w->EsperaCorreo = 0;
        // The window's own ports, as it connected them at load; a test
        // that reads what was asked of them puts recording ones in.
        w->ConectaInstrumentos();
    }
    void TearDown() override
    {
        HojaMuestra::TearDown();
        Principal().reset();
    }
    void open(const QString& format = QStringLiteral("DIMEN"))
    {
        abre(format);
        w->show();
        QApplication::processEvents();
    }
    RegCaracteristica& car(int i) { return Globales().Caracteristicas[i]; }
    db::Recordset& rs() { return w->Data2.Recordset(); }
    qint64 filas() { return rs().RecordCount(); }
    QVariant celda(qint64 fila, int campo) { return rs().valueAt(fila + 1, campo); }
    // What the grid shows in the cell.
    QString texto(int fila, int col) { return vb::Trim(w->Table2->model()->text(fila, col)); }
    QStringList log()
    {
        db::Conexion* con = AbreConDatos();
        QStringList out;
        db::Recordset r = con->OpenRecordset(QStringLiteral("Select ACCION from ") + Globales().TablaLog
                                                 + QStringLiteral(" order by FECHA"),
                                             db::CursorType::Static, db::LockType::ReadOnly);
        for (; !r.Eof(); r.MoveNext())
            out << r.value(0).toString();
        return out;
    }
    // The last row of the sheet, for tests that add one.
    int ultima() { return int(filas()) - 1; }
    grid::GridSplit* splitDe(int col)
    {
        for (int k = 0; k < w->Table2->splitCount(); ++k)
            if (w->Table2->split(k)->showsColumn(col))
                return w->Table2->split(k);
        return w->Table2->split(0);
    }

    QList<CorreoAuto> correos;
};

} // namespace

TEST_F(Captura, OnTheNewRowLineAClickStartsNoEditWhileTypingStartsTheRowStoredWithItsValue)
{
    open();
    const qint64 antes = filas();
    ASSERT_TRUE(w->Table2->onNewRowLine());
    bool cancel = false;
    w->Table2_BeforeColEdit(6, 0, cancel);
    EXPECT_TRUE(cancel) << "the mouse starts no edit on the new-row line";
    EXPECT_EQ(filas(), antes);

    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    grid::GridSplit* s = splitDe(6);
    // The focus the opening gives the grid reaches the split of the current cell.
    QApplication::setActiveWindow(w);
    w->Table2->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), s);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_2);
    // The new-row line shows the row it starts; the sheet gets it with the value.
    const int r = int(antes);
    EXPECT_EQ(filas(), antes) << "no row is stored before its first value";
    EXPECT_EQ(texto(r, 3), QStringLiteral("OPER1"));
    EXPECT_FALSE(texto(r, 1).isEmpty());
    auto* editor = s->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Offscreen the editor has no focus of its own: the keys go to it.
    QTest::keyClicks(editor, QStringLiteral("5.01"));
    EXPECT_EQ(editor->text(), QStringLiteral("25.01"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits its text once the key is over.
    QApplication::processEvents();
    EXPECT_EQ(texto(r, 6), QStringLiteral("25.010"));
    EXPECT_EQ(filas(), antes + 1);
    EXPECT_EQ(texto(r, 3), QStringLiteral("OPER1"));
    EXPECT_EQ(celda(r, 5).toInt(), 0);
    EXPECT_FALSE(celda(r, 1).isNull());
    EXPECT_FALSE(celda(r, 2).toString().isEmpty());

    // Without right 6 the key is refused before any row exists.
    Globales().DerechosUsuario.derecho[6] = false;
    w->Table2->setCurrentCell(int(filas()), 6);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25")));
    EXPECT_EQ(ui.last().text, LangText(69, 0));
    EXPECT_EQ(filas(), antes + 1) << "a refused user leaves no empty row";
}

// Every stored value of row N, flags included, as the sheet file holds it.
QStringList filaGuardada(qint64 n)
{
    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    db::Recordset r = c.OpenRecordset(QStringLiteral("Select * from ") + Globales().TablaDatos
                                          + QStringLiteral(" where N = ?"),
                                      db::CursorType::Static, db::LockType::ReadOnly, {n});
    QStringList out;
    for (int k = 0; !r.Eof() && k < r.FieldCount(); ++k)
        out << (r.value(k).isNull() ? QStringLiteral("<null>") : r.value(k).toString());
    return out;
}

// A user who may not change a written row clicks one of its cells, tries
// to type into it and opens the row menu: the refusal is shown and the row
// stays as it is stored, although its stored flags no longer agree with
// its value (a specification changed since, or another program wrote it).
TEST_F(Captura, ARefusedEditLeavesTheRowAsItIsStored)
{
    open();
    ASSERT_FALSE(Globales().DerechosUsuario.tiene(Derecho::Modificar));
    const int fila = 10;
    const qint64 n = celda(fila, 0).toLongLong();
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("update Datos set DIAM = 25.08, FLAGS = 0 where N = %1").arg(n));
    w->RefrescaTabla2();
    const QStringList antes = filaGuardada(n);
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_EQ(antes[5], QStringLiteral("0"));

    grid::GridSplit* s = splitDe(6);
    QApplication::setActiveWindow(w);
    const QRect c = s->visualRect(w->Table2->model()->index(fila, 6));
    ASSERT_TRUE(c.isValid());
    QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, c.center());
    EXPECT_EQ(w->Table2->Row(), fila);
    ui.answer(ui::Answer::Ok);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_2);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text, LangText(70, 0) + QStringLiteral("\n\n60 ") + LangText(324, 0));
    EXPECT_FALSE(editando(s));
    EXPECT_EQ(w->Table2->Row(), fila) << "the refused key leaves the cursor on the row";
    QMenu* menu = w->menus.value(QStringLiteral("MRenglon"));
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    menu->hide();
    QApplication::processEvents();
    EXPECT_EQ(filaGuardada(n), antes);
    EXPECT_EQ(celda(fila, 5).toInt(), 0) << "the grid shows the flags as stored";

    // Asked to delete it, he is told why nothing happens.
    ui.answer(ui::Answer::Ok);
    w->items.value(QStringLiteral("MBorrar"))->trigger();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.last().text, LangText(70, 0));
    EXPECT_EQ(filaGuardada(n), antes);

    // A user who may change the row brings its flags up to date on entering it.
    Globales().DerechosUsuario.derecho[5] = true;
    w->Table2->setCurrentCell(fila + 1, 6);
    w->Table2->setCurrentCell(fila, 6);
    EXPECT_EQ(filaGuardada(n)[5], QStringLiteral("2"));
}

TEST_F(Captura, F5ReadsTheSheetAgainKeepingTheCurrentCell)
{
    open();
    const qint64 antes = filas();
    ASSERT_GT(antes, 4);
    w->Table2->setCurrentCell(3, 7);
    {
        // Another station adds a row.
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        c.Execute(QStringLiteral("Insert into ") + Globales().TablaDatos
                      + QStringLiteral(" (FECHA, TURNO, OPERADOR, FLAGS) values (?, 1, 'OPER2', 0)"),
                  {vb::FromDate(vb::Now())});
    }
    EXPECT_EQ(w->Table2->model()->dataRows(), antes) << "the grid shows the rows it read";
    grid::GridSplit* s = splitDe(7);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(filas(), antes + 1);
    EXPECT_EQ(w->Table2->model()->dataRows(), antes + 1);
    EXPECT_EQ(w->Table2->Row(), 3);
    EXPECT_EQ(w->Table2->Col(), 7);
    EXPECT_EQ(texto(int(antes), 3), QStringLiteral("OPER2"));
}

TEST_F(Captura, EditWindowRangeOfPositionsAndCalculatedColumns)
{
    open();
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const int r = ultima();
    // A row two hours old: an empty cell may be filled, a filled one not.
    rs().setAbsolutePosition(r + 1);
    rs().setValue(1, vb::FromDate(vb::Now() - 2.0 / 24));
    rs().Update();
    w->Table2->model()->rowChanged(r);
    Globales().DerechosUsuario.UsuTWMod = 30;
    car(2).CapturaMin = 0;
    car(2).CapturaMax = 1000;
    w->Table2->setCurrentCell(r, 7);
    EXPECT_TRUE(w->EnterValue(2, QStringLiteral("100")));
    w->Table2->setCurrentCell(r, 6);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25.01")));
    EXPECT_TRUE(ui.last().text.startsWith(LangText(70, 0) + QStringLiteral("\n\n30 ") + LangText(324, 0))) << ui.last().text.toStdString();
    // The same text refuses a written log book: it must not speak of that alone.
    for (const char* libro : {"bitácora", "log book"})
        EXPECT_FALSE(ui.last().text.contains(QString::fromUtf8(libro), Qt::CaseInsensitive)) << libro;
    EXPECT_EQ(texto(r, 6), QStringLiteral("25.000"));

    // Positions 4 to 6: position 7 is refused with text 66.
    Globales().UsuRColI = 4;
    Globales().UsuRColF = 6;
    car(3).Posicion = 7;
    w->Table2->setCurrentCell(r, 8);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(3, QStringLiteral("0.5")));
    EXPECT_EQ(ui.last().text, LangText(66, 0));
    car(3).Posicion = 5;
    w->Table2->setCurrentCell(r, 8);
    EXPECT_TRUE(w->EnterValue(3, QStringLiteral("0.5")));

    // A calculated column is never typed into.
    car(4).ModoCaptura = QStringLiteral("C");
    car(4).FormulaCompilada = QStringLiteral("@001*2");
    w->Table2->setCurrentCell(r, 9);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(4, QStringLiteral("7")));
    EXPECT_EQ(ui.last().text, LangText(64, 0));
    EXPECT_GE(w->Pitidos, 3);
}

TEST_F(Captura, DownWithARequiredColumnEmptyStaysOnTheRowAtThatColumn)
{
    open();
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    car(3).Requerida = true;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const int r = ultima();
    w->Table2->setCurrentCell(r, 6);
    // By mouse or Tab the check does not run.
    w->Table2->setCurrentCell(r - 1, 6);
    EXPECT_EQ(w->Table2->Row(), r - 1);
    EXPECT_TRUE(w->lblRequired->text().isEmpty());
    w->Table2->setCurrentCell(r, 6);
    grid::GridSplit* s = splitDe(6);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(w->Table2->Row(), r);
    EXPECT_EQ(w->Table2->Col(), 8);
    EXPECT_TRUE(w->lblRequired->text().startsWith(QStringLiteral("3 "))) << w->lblRequired->text().toStdString();
    EXPECT_TRUE(w->lblRequired->text().contains(LangText(96, 44) + u'!'));
}

TEST_F(Captura, BoundsRefuseWithARedLabelThatTurnsWhiteAndLeaveNothingBehind)
{
    open();
    car(1).CapturaMin = 24;
    car(1).CapturaMax = 26;
    car(1).Criticidad = 3;
    Principal().CorreoSupervisores[2] = QStringLiteral("sup2@planta.example");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("26")));
    const int r = ultima();
    EXPECT_EQ(texto(r, 6), QStringLiteral("26.000"));
    correos.clear();
    const QStringList antes = log();
    const int pitidos = w->Pitidos;
    w->Table2->setCurrentCell(r, 6);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("26.001")));
    EXPECT_TRUE(rojo(w->PieUInL));
    EXPECT_FALSE(rojo(w->PieLInL));
    EXPECT_EQ(w->Pitidos, pitidos + 1);
    EXPECT_EQ(texto(r, 6), QStringLiteral("26.000"));
    EXPECT_EQ(log(), antes);
    EXPECT_TRUE(correos.isEmpty());
    // Not wholly a number: both labels.
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25abc")));
    EXPECT_TRUE(rojo(w->PieLInL) && rojo(w->PieUInL));
    EXPECT_TRUE(w->Timer4->isActive());
    QTest::qWait(1100);
    EXPECT_FALSE(rojo(w->PieLInL) || rojo(w->PieUInL));
}

// The rows the sheet file itself holds, read by a connection of its own.
qint64 filasGuardadas()
{
    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    db::Recordset r = c.OpenRecordset(QStringLiteral("Select count(*) from ") + Globales().TablaDatos,
                                      db::CursorType::Static, db::LockType::ReadOnly);
    return r.value(0).toLongLong();
}

// A refused value says why in the status bar, beside the flash of the
// bound it broke, and the new-row line it was typed on keeps no row.
TEST_F(Captura, ARefusedValueSaysWhyAndLeavesNoRow)
{
    open();
    car(1).CapturaMin = 24;
    car(1).CapturaMax = 26;
    const QString limites =
        LangText(322, 0).replace(QStringLiteral("%1"), QStringLiteral("24.000")).replace(QStringLiteral("%2"), QStringLiteral("26.000"));
    const struct {
        const char* texto;
        QString motivo;
        bool inferior, superior;
    } casos[] = {
        {"a", LangText(320, 0), true, true},
        {"25,02", LangText(321, 0).replace(QStringLiteral("%1"), QStringLiteral(".")), true, true},
        {"30", limites, false, true},
        {"-1", limites, true, false},
    };
    QApplication::setActiveWindow(w);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        w->Timer4_Timer();
        const qint64 antes = filasGuardadas();
        w->Table2->setCurrentCell(int(filas()), 6);
        ASSERT_TRUE(w->Table2->onNewRowLine());
        EXPECT_FALSE(w->EnterValue(1, QString::fromLatin1(c.texto)));
        EXPECT_EQ(w->lblMotivo->text(), c.motivo);
        EXPECT_EQ(rojo(w->PieLInL), c.inferior);
        EXPECT_EQ(rojo(w->PieUInL), c.superior);
        EXPECT_EQ(filasGuardadas(), antes) << "no row without a stored value";
        // Typed by hand, the same words while the text waits to be mended.
        grid::GridSplit* s = splitDe(6);
        s->setFocus();
        QTest::keyClick(s, c.texto[0]);
        QLineEdit* editor = editorAbierto(s);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QString::fromLatin1(c.texto + 1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(editando(s));
        EXPECT_EQ(w->lblMotivo->text(), c.motivo);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(filasGuardadas(), antes);
    }
    // A defect text of the wrong form names the rule.
    car(4).TipoAnalisis = QStringLiteral("D");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    w->Table2->setCurrentCell(ultima(), 9);
    EXPECT_FALSE(w->EnterValue(4, QStringLiteral("aceptada")));
    EXPECT_EQ(w->lblMotivo->text(), LangText(323, 0));
    // The words stay until the next edit begins; a value stored clears them.
    w->Table2->setCurrentCell(ultima() - 1, 9);
    EXPECT_EQ(w->lblMotivo->text(), LangText(323, 0));
    w->Table2->setCurrentCell(ultima(), 9);
    EXPECT_TRUE(w->EnterValue(4, QStringLiteral("A")));
    EXPECT_TRUE(w->lblMotivo->text().isEmpty());
}

// The sheet keeps no time of capture, only FECHA: a date more than a day
// ahead of the clock is refused wherever capture writes it (pasted into
// the cell, given with a logger's reading), and a row
// stored with one counts as outside the edit window until its date passes.
TEST_F(Captura, ADateMoreThanADayAheadIsRefusedAndAFutureRowIsOutsideTheEditWindow)
{
    open();
    ASSERT_FALSE(Globales().DerechosUsuario.tiene(Derecho::Modificar));
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const int r = ultima();
    const qint64 n = celda(r, 0).toLongLong();
    const double hoy = vb::Today();
    const auto dia = [](double d) { return vb::FormatDate(d, QStringLiteral("yyyy-mm-dd")); };
    const auto instante = [](double d) { return vb::FormatDate(d, QStringLiteral("yyyy-mm-dd hh:mm:ss")); };
    const double dentroDeMedioDia = std::floor((vb::Now() + 0.5) * 86400.0) / 86400.0;
    const struct {
        const char* caso;
        QString texto;
        std::optional<double> guardada;  // none: refused
    } casos[] = {
        {"2099", QStringLiteral("2099-06-01"), std::nullopt},
        {"a day and an hour ahead", instante(vb::Now() + 1 + 1.0 / 24), std::nullopt},
        {"the day after tomorrow", dia(hoy + 2), std::nullopt},
        {"today", dia(hoy), hoy},
        {"tomorrow", dia(hoy + 1), hoy + 1},
        {"half a day ahead", instante(dentroDeMedioDia), dentroDeMedioDia},
    };
    QApplication::setActiveWindow(w);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The row as just captured, inside the user's window.
        test::SqlCrudo(RutaHojaActual(), QStringLiteral("update Datos set FECHA = '%1' where N = %2")
                                             .arg(instante(vb::Now() - 1.0 / 1440))
                                             .arg(n));
        w->RefrescaTabla2();
        const QStringList antes = filaGuardada(n);
        // FECHA stands in the locked pane: a date reaches it by Ctrl+V.
        QApplication::clipboard()->setText(c.texto);
        w->Table2->setCurrentCell(r, 1);
        grid::GridSplit* s = splitDe(1);
        s->setFocus();
        w->lblMotivo->clear();
        const int pitidos = w->Pitidos;
        QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        if (!c.guardada) {
            EXPECT_EQ(w->lblMotivo->text(), LangText(326, 0));
            EXPECT_EQ(w->Pitidos, pitidos + 1);
            EXPECT_EQ(filaGuardada(n), antes);
        } else {
            EXPECT_TRUE(w->lblMotivo->text().isEmpty());
            const std::optional<double> f = w->FechaFilaActual();
            ASSERT_TRUE(f.has_value());
            EXPECT_NEAR(*f, *c.guardada, 0.5 / 86400);
            EXPECT_NE(filaGuardada(n), antes);
        }
    }

    // A data logger's reading dated ahead stores nothing, not even its row.
    const qint64 guardadas = filasGuardadas();
    w->Table2->setCurrentCell(int(filas()), 6);
    ASSERT_TRUE(w->Table2->onNewRowLine());
    w->lblMotivo->clear();
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25.01"), vb::DateSerial(2099, 6, 1), QStringLiteral("LOGGER")));
    EXPECT_EQ(w->lblMotivo->text(), LangText(326, 0));
    EXPECT_EQ(filasGuardadas(), guardadas);
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.01"), hoy + 1, QStringLiteral("LOGGER")));
    EXPECT_EQ(filasGuardadas(), guardadas + 1);

    // A row stored as 2099 (by another program, or before dates were
    // checked) is outside the window of a user without right 5.
    test::SqlCrudo(RutaHojaActual(),
                   QStringLiteral("update Datos set FECHA = '2099-06-01 08:00:00', DIAM = 25.03 where N = %1").arg(n));
    w->RefrescaTabla2();
    const QStringList futura = filaGuardada(n);
    w->Table2->setCurrentCell(r, 6);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25.04")));
    EXPECT_TRUE(ui.last().text.startsWith(LangText(70, 0))) << ui.last().text.toStdString();
    EXPECT_EQ(filaGuardada(n), futura);
    // Right 5 changes it at any time.
    Globales().DerechosUsuario.derecho[5] = true;
    w->Table2->setCurrentCell(r, 6);
    EXPECT_TRUE(w->EnterValue(1, QStringLiteral("25.04")));
    EXPECT_EQ(texto(r, 6), QStringLiteral("25.040"));
}

TEST_F(Captura, ATypedValueOutOfBoundsStaysInItsEditorToBeCorrected)
{
    open();
    car(1).CapturaMin = 24;
    car(1).CapturaMax = 26;
    grid::GridSplit* s = splitDe(6);
    QApplication::setActiveWindow(w);
    s->setFocus();
    const int r = int(filas());  // the new-row line, the row once a value is stored
    QTest::keyClick(s, Qt::Key_3);
    QLineEdit* editor = editorAbierto(s);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("0"));
    const int pitidos = w->Pitidos;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->Pitidos, pitidos + 1);
    EXPECT_TRUE(rojo(w->PieUInL));
    EXPECT_EQ(filas(), r) << "a refused first value stores no row";
    // The refused text is still there to mend, on the same cell.
    EXPECT_TRUE(editando(s));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("30"));
    EXPECT_EQ(w->Table2->Row(), r);
    EXPECT_EQ(w->Table2->Col(), 6);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("25.02"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(texto(r, 6), QStringLiteral("25.020"));
    EXPECT_FALSE(editando(s));

    // Escape drops a refused text as it drops any edit.
    w->Table2->setCurrentCell(r, 7);
    s = splitDe(7);
    s->setFocus();
    car(2).CapturaMin = 90;
    car(2).CapturaMax = 110;
    QTest::keyClick(s, Qt::Key_5);
    editor = editorAbierto(s);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(editando(s));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(editando(s));
    EXPECT_TRUE(celda(r, 7).isNull());

    // A value then left by a click elsewhere stays where it was written:
    // the refused Return does not move the cursor down afterwards.
    car(3).CapturaMin = 0;
    car(3).CapturaMax = 5;
    w->Table2->setCurrentCell(r, 8);
    s = splitDe(8);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_1);
    editor = editorAbierto(s);
    ASSERT_NE(editor, nullptr);
    w->Table2->commitPendingEdit();
    QApplication::processEvents();
    EXPECT_EQ(texto(r, 8), QStringLiteral("1.00"));
    EXPECT_EQ(w->Table2->Row(), r);
}

// Typing on the new-row line starts a row that is stored with its first
// value: when the edit ends with nothing stored, no row stays in the
// plant's data without a value.
TEST_F(Captura, AnEditOnTheNewRowLineThatStoresNothingLeavesNoRowBehind)
{
    open();
    car(1).CapturaMin = 24;
    car(1).CapturaMax = 26;
    enum class Fin { Escape, RefusedThenEscape, RefusedThenLeft, Accepted };
    const struct {
        const char* caso;
        QString texto;
        Fin fin;
        int filasMas;
    } casos[] = {
        {"Escape after the first key", QStringLiteral("2"), Fin::Escape, 0},
        {"refused, then Escape", QStringLiteral("30"), Fin::RefusedThenEscape, 0},
        {"refused, then another cell made current", QStringLiteral("30"), Fin::RefusedThenLeft, 0},
        {"accepted", QStringLiteral("25"), Fin::Accepted, 1},
    };
    QApplication::setActiveWindow(w);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 antes = filas();
        ASSERT_EQ(filasGuardadas(), antes);
        w->Table2->setCurrentCell(int(antes), 6);
        ASSERT_TRUE(w->Table2->onNewRowLine());
        grid::GridSplit* s = splitDe(6);
        s->setFocus();
        QTest::keyClick(s, c.texto.at(0).toLatin1());
        ASSERT_EQ(filasGuardadas(), antes) << "the first key stored nothing yet";
        QLineEdit* editor = editorAbierto(s);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.texto.mid(1));
        if (c.fin != Fin::Escape) {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        }
        if (c.fin == Fin::RefusedThenEscape || c.fin == Fin::Escape)
            QTest::keyClick(editor, Qt::Key_Escape);
        else if (c.fin == Fin::RefusedThenLeft)
            w->Table2->setCurrentCell(int(antes) - 1, 7);
        QApplication::processEvents();
        EXPECT_FALSE(editando(s));
        EXPECT_EQ(filasGuardadas(), antes + c.filasMas);
        EXPECT_EQ(filas(), antes + c.filasMas);
        EXPECT_EQ(w->Table2->model()->dataRows(), antes + c.filasMas);
        if (c.fin == Fin::RefusedThenLeft) {
            // The cell the operator went to stays the current one.
            EXPECT_EQ(w->Table2->Row(), int(antes) - 1);
            EXPECT_EQ(w->Table2->Col(), 7);
            continue;
        }
        EXPECT_TRUE(w->Table2->onNewRowLine());
        EXPECT_EQ(w->Table2->Col(), 6);
    }
    // A program's value refused on the new-row line leaves no row either.
    const qint64 antes = filas();
    w->Table2->setCurrentCell(int(antes), 6);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("30")));
    EXPECT_EQ(filasGuardadas(), antes);
    EXPECT_EQ(w->Table2->model()->dataRows(), antes);
    EXPECT_TRUE(w->Table2->onNewRowLine());
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    EXPECT_EQ(filasGuardadas(), antes + 1);
    EXPECT_EQ(texto(ultima(), 6), QStringLiteral("25.000"));
}

TEST_F(Captura, TheFinishColumnTakesTheKeysOfItsValueList)
{
    open();
    ASSERT_EQ(car(4).ClaveCar.trimmed(), QStringLiteral("ACABADO"));
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const int r = ultima();
    w->Table2->setCurrentCell(r, 9);
    EXPECT_TRUE(w->EnterValue(4, QStringLiteral("BR")));
    EXPECT_EQ(celda(r, 9).toString(), QStringLiteral("BR"));
    EXPECT_FALSE(rojo(w->PieLInL) || rojo(w->PieUInL));
}

// F6 writes the date and time into a reading column in the form its stored
// text holds: the sample's finish column keeps 14 characters, widened it
// keeps the whole general date. The stamp is no reading: the column's
// capture bounds (0 to 0, for its list's keys) do not refuse it.
TEST_F(Captura, F6StampsTheDateAndTimeInTheFormTheReadingColumnHolds)
{
    open();
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const QVariant n = celda(ultima(), 0);
    const auto f6 = [&](qint64 largo) {
        int fila = -1;
        for (int r = 0; r < int(filas()); ++r)
            if (celda(r, 0) == n)
                fila = r;
        ASSERT_GE(fila, 0);
        w->Table2->setCurrentCell(fila, 9);
        ui.clearShown();
        const double antes = vb::Now();
        int k = Qt::Key_F6;
        w->Table2_KeyDown(k, 0);
        const QString v = celda(fila, 9).toString();
        EXPECT_TRUE(v == SelloFechaHora(antes, largo) || v == SelloFechaHora(vb::Now(), largo)) << v.toStdString();
        EXPECT_EQ(v.size(), largo == 14 ? 14 : vb::GeneralDate(antes).size());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(u'|').toStdString();
    };
    f6(14);
    Globales().ConConfig.Execute(
        QStringLiteral("UPDATE CXF SET CXFANCHO = 3 WHERE CXFFORMA = 'DIMEN' AND CXFCARAC = 'ACABADO'"));
    ui.answer(ui::Answer::Ok);  // widen the column
    HojaMuestra::open();
    ASSERT_TRUE(w->Table2->isVisible());
    ASSERT_EQ(rs().field(9).DefinedSize(), 30);
    f6(30);
}

TEST_F(Captura, AFailureOfTheBeforeUpdateStepShowsItsBoxAndCancelsTheUpdate)
{
    open();
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    Globales().PoliticaSeguridad.RMaBiCa = 1;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    const qint64 n = celda(ultima(), 0).toLongLong();
    const int turno = celda(ultima(), 2).toInt();
    const QString otro = turno == 1 ? QStringLiteral("2") : QStringLiteral("1");
    const QStringList antes = log();
    // The sheet's rows closed under an edit of the row's shift: the step
    // cannot name the column it would log.
    w->Table2->setCurrentCell(ultima(), 2);
    const int fila = w->Table2->Row();
    rs().Close();
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->Table2->commitCell(fila, 2, otro));
    ASSERT_EQ(ui.shown().size(), 1) << "no second box from a store that ran anyway";
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VLTRMain. Table2.BeforeColUpdate.\n\n")))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("3704.- "))) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(log(), antes);
    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    db::Recordset r = c.OpenRecordset(QStringLiteral("Select TURNO from ") + Globales().TablaDatos
                                          + QStringLiteral(" where N = ?"),
                                      db::CursorType::Static, db::LockType::ReadOnly, {n});
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(r.value(0).toInt(), turno) << "the shift was not stored";
}

TEST_F(Captura, NumbersAreStoredInTheColumnsFormatAndChangesAreLogged)
{
    open();
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    car(1).FormatoValor = QStringLiteral("####0.000");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("3.5")));
    const int r = ultima();
    EXPECT_EQ(texto(r, 6), QStringLiteral("3.500"));
    const qsizetype lineas = log().size();
    w->Table2->setCurrentCell(r, 6);
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("3.6")));
    QStringList l = log();
    ASSERT_EQ(l.size(), lineas + 1);
    EXPECT_TRUE(l.last().contains(QStringLiteral(" DIAM 3.500 ") + LangText(4, 67) + QStringLiteral(" 3.600")))
        << l.last().toStdString();
    w->Table2->setCurrentCell(r, 6);
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("3.600")));
    EXPECT_EQ(log().size(), lineas + 1) << "the same text again logs nothing";
    // Clearing stores Null and logs text 5 once.
    w->Table2->setCurrentCell(r, 6);
    ASSERT_TRUE(w->Table2->commitCell(r, 6, QStringLiteral("  ")));
    EXPECT_TRUE(celda(r, 6).isNull());
    l = log();
    ASSERT_EQ(l.size(), lineas + 2);
    EXPECT_TRUE(l.last().endsWith(LangText(5, 67)));
    ASSERT_TRUE(w->Table2->commitCell(r, 6, QString()));
    EXPECT_EQ(log().size(), lineas + 2);
}

TEST_F(Captura, DefectTextsAreCaseSensitive)
{
    open(QStringLiteral("INSPEC"));
    ASSERT_EQ(car(4).TipoAnalisis, QStringLiteral("D"));
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("1")));
    const int r = ultima();
    w->Table2->setCurrentCell(r, 9);
    EXPECT_FALSE(w->EnterValue(4, QStringLiteral("a")));
    EXPECT_TRUE(rojo(w->PieLInL) && rojo(w->PieUInL));
    for (const char* t : {"A", "RAY"}) {
        w->Table2->setCurrentCell(r, 9);
        EXPECT_TRUE(w->EnterValue(4, QLatin1String(t))) << t;
        EXPECT_EQ(texto(r, 9), QLatin1String(t));
    }
    EXPECT_EQ(celda(r, 5).toInt() & 2, 2) << "a rejected defect flags the row";
}

TEST_F(Captura, ACriticalViolationLeavesOneMailAndTheRowFlagsKeepTheReview)
{
    open();
    RegCaracteristica& c = car(1);
    c.CapturaMin = 0;
    c.CapturaMax = 100;
    c.Criticidad = 3;
    Principal().CorreoSupervisores = {QString(), QStringLiteral("sup1@planta.example"), QString(), QString(),
                                      QStringLiteral("sup4@planta.example")};
    Principal().DescMaquina[1] = QStringLiteral("Torno 1");
    Principal().DescProducto[1] = QStringLiteral("Eje 100");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25")));
    EXPECT_TRUE(correos.isEmpty());
    const int r = ultima();
    rs().setAbsolutePosition(r + 1);
    rs().setValue(5, 16);
    rs().Update();
    w->Table2->model()->rowChanged(r);
    w->Table2->setCurrentCell(r, 6);
    // The label is red while the alarm stands; the cursor's move after the
    // value refreshes the footer.
    bool rojoAlAvisar = false;
    Globales().Mail = [this, &rojoAlAvisar](const CorreoAuto& m) {
        rojoAlAvisar = rojo(w->PieUSpL);
        correos << m;
    };
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.1")));
    EXPECT_TRUE(rojoAlAvisar);
    EXPECT_EQ(celda(r, 5).toInt(), 18) << "bit 2 set, the review bit kept";
    ASSERT_EQ(correos.size(), 1);
    const CorreoAuto& m = correos[0];
    EXPECT_EQ(m.Modo, QStringLiteral("AUTO"));
    EXPECT_EQ(m.Para, QStringLiteral("sup1@planta.example; sup4@planta.example"));
    EXPECT_EQ(m.Content, QStringLiteral("<Content3>"));
    EXPECT_EQ(m.Param1, QStringLiteral("Torno 1"));
    EXPECT_EQ(m.Param2, QStringLiteral("Eje 100"));
    EXPECT_EQ(m.Param3, c.Descripciones[1] + QStringLiteral(" 25.100 ") + c.Unidad);
    // Back inside: bit 2 cleared, 16 still there.
    w->Table2->setCurrentCell(r, 6);
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.01")));
    EXPECT_EQ(celda(r, 5).toInt(), 16);
}

TEST_F(Captura, ComputedColumnsFollowInColumnOrderAndClearWithoutValues)
{
    open();
    for (int i = 1; i <= 4; ++i) {
        car(i).CapturaMin = -1000;
        car(i).CapturaMax = 1000;
    }
    car(3).ModoCaptura = QStringLiteral("C");
    car(3).TipoAnalisis = QStringLiteral("V");
    car(3).FormulaCompilada = QStringLiteral("@001+1");
    car(4).ModoCaptura = QStringLiteral("C");
    car(4).TipoAnalisis = QStringLiteral("V");
    car(4).FormatoValor = QStringLiteral("##0.00");
    car(4).FormulaCompilada = QStringLiteral("@003*2");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("3.5")));
    const int r = ultima();
    EXPECT_EQ(celda(r, 8).toDouble(), 4.5);
    EXPECT_EQ(texto(r, 8), QStringLiteral("4.50")) << "in the grid column's format";
    EXPECT_EQ(texto(r, 9), QStringLiteral("9.00")) << "uses the result just computed";
    w->Table2->setCurrentCell(r, 6);
    ASSERT_TRUE(w->Table2->commitCell(r, 6, QString()));
    EXPECT_TRUE(celda(r, 8).isNull());
    EXPECT_TRUE(celda(r, 9).isNull());
}

// A value stands only with its computed cells: when the sheet cannot hold
// one of them, nothing of the value is stored, in a new row or an old one.
TEST_F(Captura, AComputedCellTheSheetCannotHoldUndoesTheWholeValue)
{
    open();
    for (int i = 1; i <= 4; ++i) {
        car(i).CapturaMin = -1e30;
        car(i).CapturaMax = 1e30;
    }
    car(3).ModoCaptura = QStringLiteral("C");
    car(3).TipoAnalisis = QStringLiteral("V");
    car(3).FormulaCompilada = QStringLiteral("@001+1");
    // ACABADO holds 14 characters; a result of 17 digits does not fit.
    car(4).ModoCaptura = QStringLiteral("C");
    car(4).TipoAnalisis = QStringLiteral("V");
    car(4).FormatoValor = QStringLiteral("0");
    car(4).FormulaCompilada = QStringLiteral("@001*1E15");
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("0.001")));
    const int r = ultima();
    const qint64 antes = filas();
    for (int fila : {int(antes), r}) {
        SCOPED_TRACE(fila);
        w->Table2->setCurrentCell(fila, 6);
        ui.answer(ui::Answer::Ok);
        EXPECT_FALSE(w->EnterValue(1, QStringLiteral("50")));
        ASSERT_FALSE(ui.shown().isEmpty());
        EXPECT_TRUE(ui.last().text.contains(QStringLiteral(". ValidaAfterColUpdate."))) << ui.last().text.toStdString();
        EXPECT_TRUE(ui.last().text.contains(QStringLiteral("ACABADO")));
        EXPECT_EQ(filasGuardadas(), antes) << "no row stored for the value";
        EXPECT_EQ(filas(), antes);
        EXPECT_EQ(texto(r, 6), QStringLiteral("0.001")) << "the old row keeps its value";
        EXPECT_EQ(texto(r, 8), QStringLiteral("1.00"));
        EXPECT_FALSE(w->Data2.Connection().inTransaction());
    }
}

TEST_F(Captura, MultiplexerVerdictOnTheLimitAndAfterIt)
{
    open();
    RegCaracteristica& c = car(1);
    c.CapturaMin = 0;
    c.CapturaMax = 100;
    c.ModoCaptura = QStringLiteral("A");
    c.Equipo = QStringLiteral("MX8CS");
    c.Puerto = 3;
    c.EspSup = 25.05;
    c.EspInf = 24.95;
    QAction* serial = w->items.value(QStringLiteral("MSerial"));
    ASSERT_NE(serial, nullptr);
    serial->setCheckable(true);
    serial->setChecked(true);
    w->Puertos = std::make_unique<RecordingPorts>();
    auto* puertos = static_cast<RecordingPorts*>(w->Puertos.get());
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(w->EnterValue(1, QStringLiteral("25"))) << "typing into an acquisition column";
    EXPECT_EQ(ui.last().text, LangText(65, 0));
    puertos->calls.clear();
    w->ValorAdquirido = true;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.05")));
    EXPECT_FALSE(w->ValorAdquirido);
    EXPECT_EQ(puertos->calls, QStringList{QStringLiteral("write 3 St82\r")});
    puertos->calls.clear();
    w->Table2->setCurrentCell(ultima(), 6);
    w->ValorAdquirido = true;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.06")));
    EXPECT_EQ(puertos->calls, (QStringList{QStringLiteral("dtr 3"), QStringLiteral("write 3 St85\r")}));
}

TEST_F(Captura, MovingRangesFlagOnlyTheRowThatClosesAWideOne)
{
    open();
    RegCaracteristica& c = car(1);
    c.CapturaMin = 0;
    c.CapturaMax = 100;
    c.Etapa = QStringLiteral("C");
    c.TamSubgrupo = 1;
    c.LimInfRango = 0;
    c.LimSupRango = 3;
    c.LimInfCtl = 0;
    c.LimSupCtl = 100;
    const int primera = int(filas());
    Principal().FechaCambioRangos = vb::DateSerial(2999, 12, 31);
    for (const char* v : {"10", "10.5", "14"}) {
        w->Table2->setCurrentCell(int(filas()), 6);
        ASSERT_TRUE(w->EnterValue(1, QLatin1String(v))) << v;
    }
    EXPECT_LT(Principal().FechaCambioRangos, vb::DateSerial(2999, 12, 31));
    // Only the new rows count: the sample rows lie before today.
    Principal().FechaCambioRangos = std::floor(vb::Now()) + 0.5;
    for (int k = 0; k < 3; ++k) {
        rs().setAbsolutePosition(primera + k + 1);
        rs().setValue(1, vb::FromDate(std::floor(vb::Now()) + 0.5 + k / 1440.0));
        rs().Update();
    }
    // The customer's average-weight program starts with one argument, no shell.
    QStringList lanzados;
    w->PerfilCliente.PesoPromedio = true;
    w->LanzaPesoPromedio = [&](const QString& programa, const QString& argumento) {
        lanzados << programa << argumento;
        return true;
    };
    const double desde = Principal().FechaCambioRangos;
    w->MonitorRangos();
    ASSERT_EQ(lanzados.size(), 2);
    EXPECT_EQ(lanzados[0], Globales().RutaApp + QStringLiteral("PesoProm"));
    EXPECT_EQ(lanzados[1], Globales().CadenaDatos + u',' + vb::GeneralDate(desde) + u',' + Globales().ProductoActual);
    EXPECT_EQ(Principal().FechaCambioRangos, vb::DateSerial(2999, 12, 31));
    EXPECT_EQ(celda(primera, 5).toInt() & 4, 0);
    EXPECT_EQ(celda(primera + 1, 5).toInt() & 4, 0);
    EXPECT_EQ(celda(primera + 2, 5).toInt() & 4, 4);
}

TEST_F(Captura, TheGridTakesItsColoursFromTheCaptureRecordWhateverChartLoadedLast)
{
    chain();
    // A chart window that loaded a black page before the sheet opens.
    Parametros().ColoresGrafica[1] = 0;
    Parametros().ColoresGrafica[11] = 0xFFFFFF;
    HojaMuestra::open(QStringLiteral("DIMEN"));
    ASSERT_TRUE(w->Table2->isVisible());
    const auto codigo = ColoresCodigo();
    auto rgb = [](qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    grid::GridModel* m = w->Table2->model();
    const int nueva = m->rowCount() - 1;
    ASSERT_TRUE(m->isNewRowLine(nueva));
    for (int col : {0, 6}) {
        const QModelIndex i = m->index(nueva, col);
        EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), rgb(codigo[1])) << col;
        EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), rgb(codigo[11])) << col;
    }
    EXPECT_NE(m->index(nueva, 6).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
}

TEST_F(Captura, ReviewClicksAndTheStylesOfASupervisor)
{
    open();
    // Entering a row sets its flags from its values: the cursor stands on
    // the first row before its flags are put by hand.
    w->Table2->setCurrentCell(0, 6);
    Principal().BitRevisor = 32;
    Principal().FechaCambioEstado = vb::DateSerial(2999, 12, 31);
    // Written through the model, so that the grid keeps its cursor (a
    // requery would make the next click a row entry, which sets the flags).
    w->Table2->model()->writeCell(0, 5, 1);
    w->Table2->model()->writeCell(1, 5, 0);
    grid::GridSplit* s = w->Table2->split(0);
    auto click = [&](int row) {
        const QRect cell = s->visualRect(w->Table2->model()->index(row, 0));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // A row not yet reviewed by this supervisor is coloured by its flags;
    // once reviewed it keeps the grid's default colours.
    const grid::CellStyle normal{QColor(1, 2, 3), QColor(4, 5, 6), QFont()};
    grid::CellStyle estilo = normal;
    w->Table2_FetchRowStyle(0, estilo);
    EXPECT_NE(estilo.backColor, normal.backColor) << "background 3 of a row with flag 1";
    click(0);
    EXPECT_EQ(celda(0, 5).toInt(), 33);
    EXPECT_EQ(Principal().FechaCambioEstado, vb::DateSerial(2999, 12, 31));
    estilo = normal;
    w->Table2_FetchRowStyle(0, estilo);
    EXPECT_EQ(estilo.backColor, normal.backColor);
    EXPECT_EQ(estilo.foreColor, normal.foreColor);
    click(0);
    EXPECT_EQ(celda(0, 5).toInt(), 1);
    EXPECT_LT(Principal().FechaCambioEstado, vb::DateSerial(2999, 12, 31));
    click(1);
    EXPECT_EQ(celda(1, 5).toInt(), 0) << "a row without alarms cannot be marked";

    // FLAGS 6: the N cell in text colour 13 on background 4, as the model paints it.
    rs().setAbsolutePosition(2);
    rs().setValue(5, 6);
    rs().Update();
    w->Table2->model()->rowChanged(1);
    Principal().BitRevisor = 0;
    const QModelIndex n = w->Table2->model()->index(1, 0);
    const QColor texto = n.data(Qt::ForegroundRole).value<QColor>();
    const QColor fondo = n.data(Qt::BackgroundRole).value<QColor>();
    grid::CellStyle e13{Qt::white, Qt::black, QFont()};
    w->Table2_FetchCellStyle(1, 0, e13);
    EXPECT_EQ(texto, e13.foreColor);
    EXPECT_EQ(fondo, e13.backColor);
    EXPECT_NE(fondo, QColor(Qt::white));
}

TEST_F(Captura, ARightClickOnADocumentNameOpensItFromItsFolder)
{
    open();
    QStringList abiertos;
    SetAbridorDocumentos([&](const QString& ruta, const QString&, const QString&) {
        abiertos << ruta;
        return true;
    });
    car(4).TipoAnalisis = QStringLiteral("L");
    rs().setAbsolutePosition(1);
    rs().setValue(9, QStringLiteral("manual.pdf"));
    rs().Update();
    w->Table2->model()->rowChanged(0);
    w->Table2_MouseDown(2, 0, 0, 0, 0, 9);
    SetAbridorDocumentos({});
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_TRUE(abiertos[0].endsWith(QLatin1String("manual.pdf"))) << abiertos[0].toStdString();
    EXPECT_EQ(w->Table2->Row(), 0);
}

namespace {

// The capture fixture with an X server of the test's own, where a small
// program's window receives the replicated keys.
class Replica : public Captura {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is missing";
        Captura::SetUp();
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("640x480x24")});
        ASSERT_TRUE(xvfb.waitForStarted(5000));
        QDeadlineTimer deadline(15000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired()) {
            xvfb.waitForReadyRead(200);
            out += xvfb.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n')) << "Xvfb gave no display number";
        display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        archivo = dir.filePath(QStringLiteral("recibido.txt"));
    }
    void TearDown() override
    {
        for (QProcess* p : {&receptor, &xvfb})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        Captura::TearDown();
    }
    QString recibido(const QString& esperado)
    {
        QDeadlineTimer deadline(10000);
        QString texto;
        do {
            QFile f(archivo);
            if (f.open(QIODevice::ReadOnly))
                texto = QString::fromUtf8(f.readAll());
            if (texto == esperado)
                break;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return texto;
    }

    QProcess xvfb, receptor;
    QString display, archivo;
};

} // namespace

TEST_F(Replica, TheStoredValueReachesTheOtherWindowExactlyBracesIncluded)
{
    open(QStringLiteral("INSPEC"));
    const QString titulo = QStringLiteral("Registro de defectos - Linea 2");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    receptor.setProcessEnvironment(env);
    receptor.start(QStringLiteral(VT_KEYS_RECEPTOR), {titulo, archivo});
    ASSERT_TRUE(receptor.waitForStarted(5000));
    keys::Teclado teclado(display);
    ASSERT_TRUE(teclado.disponible());
    QDeadlineTimer deadline(10000);
    while (!teclado.buscaVentana(titulo) && !deadline.hasExpired())
        QTest::qWait(50);
    w->TecladoReplica = &teclado;

    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("1")));
    RegCaracteristica& d = car(4);
    d.TeclaReplica = QStringLiteral("DOWN");
    d.Formula = QStringLiteral("Registro de defectos");
    w->Table2->setCurrentCell(ultima(), 9);
    const QString valor = QStringLiteral("A{1}+^%~(2)");
    ASSERT_TRUE(w->EnterValue(4, valor));
    EXPECT_EQ(texto(ultima(), 9), valor);
    EXPECT_EQ(recibido(valor + QStringLiteral("{Down}")), valor + QStringLiteral("{Down}"));

    // Without a destination window the column says what is missing.
    d.Formula.clear();
    w->Table2->setCurrentCell(ultima(), 9);
    ui.answer(ui::Answer::Ok);
    ASSERT_TRUE(w->EnterValue(4, QStringLiteral("R")));
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("\n\n") + LangText(325, 0))) << ui.last().text.toStdString();
    w->TecladoReplica = nullptr;
}

TEST_F(Captura, TheEchoOfAStoredValueStaysTwoSeconds)
{
    open();
    w->PerfilCliente.EcoValor = true;
    car(1).CapturaMin = 0;
    car(1).CapturaMax = 100;
    ASSERT_TRUE(w->EnterValue(1, QStringLiteral("25.5")));
    EXPECT_TRUE(w->txtGrevik->isVisible());
    EXPECT_EQ(w->txtGrevik->text(), QStringLiteral("25.500"));
    QTest::qWait(1500);
    EXPECT_TRUE(w->txtGrevik->isVisible());
    QTest::qWait(800);
    EXPECT_FALSE(w->txtGrevik->isVisible());
    EXPECT_FALSE(w->TimertxtGrevik->isActive());
}
