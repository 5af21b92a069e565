#include "platform/ui/QtDialogs.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/TestUi.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt::ui;

TEST(ScriptedUi, AnswersInOrderAndRecordsEveryBox)
{
    TestUi ui;
    ui.answer(Answer::No);
    ui.answerInput("secret");
    ui.answerFile("/tmp/a.csv");
    ui.answerFont({"Arial", 10, true, false});
    ui.answerColor(QColor(1, 2, 3));

    EXPECT_EQ(MsgBox("Save changes?", Buttons::YesNoCancel, Icon::Question, "Sheet", 2), Answer::No);
    EXPECT_EQ(InputBox("Password", "Login", "x", '*'), "secret");
    FileRequest fr;
    fr.title = "Import";
    fr.filter = "*.CSV|*.CSV";
    EXPECT_EQ(current().chooseFile(fr), std::optional<QString>("/tmp/a.csv"));
    EXPECT_EQ(current().chooseFont({"Font", {"Courier", 8, false, true}}), std::optional<Font>(Font{"Arial", 10, true, false}));
    EXPECT_EQ(current().chooseColor({"Colour", Qt::red}), std::optional<QColor>(QColor(1, 2, 3)));

    ASSERT_EQ(ui.shown().size(), 5);
    const Shown& m = ui.shown()[0];
    EXPECT_EQ(m.kind, Shown::Kind::Message);
    EXPECT_EQ(m.text, "Save changes?");
    EXPECT_EQ(m.title, "Sheet");
    EXPECT_EQ(m.icon, Icon::Question);
    EXPECT_EQ(m.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(m.defaultButton, 2);
    const Shown& in = ui.shown()[1];
    EXPECT_EQ(in.kind, Shown::Kind::Input);
    EXPECT_EQ(in.text, "Password");
    EXPECT_EQ(in.defaultText, "x");
    EXPECT_EQ(in.passwordChar, QChar('*'));
    EXPECT_EQ(ui.shown()[2].file.filter, "*.CSV|*.CSV");
    EXPECT_EQ(ui.shown()[3].font.name, "Courier");
    EXPECT_EQ(ui.shown()[4].color, QColor(Qt::red));
    EXPECT_EQ(ui.messages(), QStringList{"Save changes?"});
    EXPECT_EQ(ui.pending(), 0);
}

TEST(ScriptedUi, CancelledInputBoxGivesEmptyText)
{
    TestUi ui;
    ui.cancelInput();
    ui.cancelFile();
    EXPECT_EQ(InputBox("Name"), QString());
    EXPECT_FALSE(current().chooseFile({}).has_value());
}

TEST(ScriptedUi, MistakesAreReportedWithTheBoxTextAndNeverBlock)
{
    QStringList reported;
    {
        ScriptedUi ui([&](const QString& w) { reported.append(w); });
        // Nothing queued: the box closes as a cancelling user would.
        EXPECT_EQ(MsgBox("Disk full", Buttons::OkCancel), Answer::Cancel);
        EXPECT_EQ(MsgBox("Delete row?", Buttons::YesNo), Answer::No);
        EXPECT_EQ(MsgBox("Done"), Answer::Ok);
        // An answer the box does not offer.
        ui.answer(Answer::Retry);
        EXPECT_EQ(MsgBox("Continue?", Buttons::YesNo), Answer::No);
        // An answer of another kind stays queued and is reported at the end.
        ui.answerInput("abc");
        EXPECT_EQ(MsgBox("Wrong kind", Buttons::Ok), Answer::Ok);
        EXPECT_EQ(ui.shown().size(), 5);
    }
    ASSERT_EQ(reported.size(), 6);
    EXPECT_TRUE(reported[0].contains("Disk full"));
    EXPECT_TRUE(reported[1].contains("Delete row?"));
    EXPECT_TRUE(reported[3].contains("Retry") && reported[3].contains("Continue?"));
    EXPECT_TRUE(reported[4].contains("Wrong kind"));
    EXPECT_TRUE(reported[5].contains("never used"));
}

TEST(ScriptedUi, NestedInstallationRestoresThePreviousOne)
{
    TestUi outer;
    {
        TestUi inner;
        inner.answer(Answer::Ok);
        MsgBox("inner");
        EXPECT_EQ(&current(), &inner);
    }
    EXPECT_EQ(&current(), &outer);
    outer.answer(Answer::Ok);
    MsgBox("outer");
    EXPECT_EQ(outer.messages(), QStringList{"outer"});
}

TEST(ScriptedUiDeathTest, UnscriptedBoxWithoutDisplayStopsWithItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MsgBox("Nobody answers this"), "Nobody answers this");
}

TEST(QtDialogs, FilterOfTheSystemBecomesQtsForm)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"*.CSV|*.CSV", "*.CSV (*.CSV)"},
        {"Libros de Excel (*.xls;*.xlsx)|*.xls;*.xlsx", "Libros de Excel (*.xls;*.xlsx) (*.xls *.xlsx)"},
        {"Veltrano.MDB|Veltrano.MDB|Todos|*.*", "Veltrano.MDB (Veltrano.MDB);;Todos (*.*)"},
        {"*.txt", "*.txt (*.txt)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFilter(c.in), QString(c.out)) << c.in;
}

namespace {

// Clicks, from the event loop, the modal dialog the call under test opens.
template <typename Dialog, typename Fn>
void whenShown(Fn fn)
{
    QTimer::singleShot(0, [fn] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        fn(dlg);
    });
}

} // namespace

TEST(QtDialogs, MessageBoxShowsButtonsAndReturnsTheClickedOne)
{
    QtDialogs gui;
    whenShown<QMessageBox>([](QMessageBox* mb) {
        EXPECT_EQ(mb->text(), "Overwrite?");
        EXPECT_EQ(mb->windowTitle(), "Files");
        EXPECT_EQ(mb->icon(), QMessageBox::Warning);
        EXPECT_EQ(mb->defaultButton(), mb->button(QMessageBox::No));
        EXPECT_EQ(mb->buttons().size(), 3);
        mb->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(gui.message({"Overwrite?", "Files", Icon::Exclamation, Buttons::YesNoCancel, 2, {}, {}}), Answer::Yes);
}

TEST(QtDialogs, AMessageWithRowsShowsThemInATableUnderItsText)
{
    QtDialogs gui;
    whenShown<QMessageBox>([](QMessageBox* mb) {
        EXPECT_EQ(mb->text(), "2 refused");
        auto* t = mb->findChild<QTableWidget*>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->columnCount(), 2);
        EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Reason");
        ASSERT_EQ(t->rowCount(), 2);
        EXPECT_EQ(t->item(1, 0)->text(), "3");
        EXPECT_EQ(t->item(1, 1)->text(), "not a number");
        EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        mb->button(QMessageBox::Ok)->click();
    });
    Message m;
    m.text = "2 refused";
    m.columns = {"Line", "Reason"};
    m.rows = {{"1", "too big"}, {"3", "not a number"}};
    EXPECT_EQ(gui.message(m), Answer::Ok);
}

TEST(QtDialogs, PasswordInputHidesTextAndCancelGivesNothing)
{
    QtDialogs gui;
    whenShown<QInputDialog>([](QInputDialog* dlg) {
        EXPECT_EQ(dlg->textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(dlg->labelText(), "Password");
        dlg->setTextValue("s3cret");
        dlg->accept();
    });
    EXPECT_EQ(gui.input({"Password", "Login", "", '*'}), std::optional<QString>("s3cret"));

    whenShown<QInputDialog>([](QInputDialog* dlg) {
        EXPECT_EQ(dlg->textEchoMode(), QLineEdit::Normal);
        EXPECT_EQ(dlg->textValue(), "A1");
        dlg->reject();
    });
    EXPECT_FALSE(gui.input({"Code", "", "A1", QChar()}).has_value());
}

TEST(QtDialogs, AProgressBoxWhoseWindowClosesWhileItShowsIsNoCancel)
{
    // The box belongs to the active window; a window the same events close
    // (a chart that monitor mode unloads) takes its box with it.
    QtDialogs gui;
    auto* ventana = new QWidget;
    ventana->show();
    ventana->activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != ventana; ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), ventana);
    EXPECT_TRUE(gui.progress({"Summary", "Sheet 1 of 2", 1, 2}));
    QTimer::singleShot(0, [ventana] { delete ventana; });
    EXPECT_TRUE(gui.progress({"Summary", "Sheet 2 of 2", 2, 2}));
    EXPECT_TRUE(gui.progress({"Summary", "Sheet 2 of 2", 2, 2}));
    gui.endProgress();
}

TEST(QtDialogs, AProgressBoxLeavesTheScreenWhenItEndsInsideANestedLoop)
{
    QtDialogs gui;
    QEventLoop modal;
    bool visible = true;
    QTimer::singleShot(0, &modal, [&] {
        EXPECT_TRUE(gui.progress({"Summary", "Sheet 1 of 1", 1, 1}));
        gui.endProgress();
        QApplication::processEvents();
        visible = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible = visible || (qobject_cast<QProgressDialog*>(w) && w->isVisible());
        modal.quit();
    });
    modal.exec();
    EXPECT_FALSE(visible);
}
