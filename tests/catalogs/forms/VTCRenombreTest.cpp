// The rename entries of the configuration window's "Op" menus, on the small
// rename installation: the new code asked for, the answers that change
// nothing, the refusal and the merge question, the final box, and the
// journal of a stopped run offered when the window opens.

#include "catalogs/forms/VTC.h"

#include "catalogs/CascadaCambioClave.h"
#include "core/Globales.h"
#include "platform/ui/ScriptedUi.h"

#include "catalogs/InstalacionCambio.h"
#include "common/InstalacionMuestra.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class VTCRenombre : public vt::test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        Globales().OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
        r_ = dir_.path() + u'/';
        test::CreaInstalacionCambio(r_);
        antes_ = test::Foto(r_);
    }
    QByteArray Log() const
    {
        QFile f(RutaBitacoraCambio());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Abre(VTC& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    bool SinCambios() const { return test::Foto(r_) == antes_ && !QFileInfo::exists(RutaBitacoraCambio()); }

    QTemporaryDir dir_;
    QString r_;
    QStringList antes_;
};

TEST_F(VTCRenombre, AnswersThatChangeNothingLogNothing)
{
    Globales().AnchoClaveMaq = 5;
    VTC w;
    Abre(w);
    w.txtMaqui->setText(QStringLiteral("M1"));
    struct Caso {
        const char* nombre;
        std::function<void(ui::ScriptedUi&)> responde;
    } casos[] = {
        {"cancel", [](ui::ScriptedUi& u) { u.cancelInput(); }},
        {"blank", [](ui::ScriptedUi& u) { u.answerInput(QStringLiteral("   ")); }},
        {"same code", [](ui::ScriptedUi& u) { u.answerInput(QStringLiteral(" m1")); }},
        // Refused by the code check: cut to a key of five its refusal would
        // read "*CANC" and go on.
        {"refused",
         [](ui::ScriptedUi& u) {
             u.answerInput(QStringLiteral("CON"));
             u.answer(ui::Answer::Ok);
         }},
        {"existing",
         [](ui::ScriptedUi& u) {
             u.answerInput(QStringLiteral("m2"));
             u.answer(ui::Answer::Ok);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        c.responde(u);
        w.PopMaqRename->trigger();
        EXPECT_EQ(u.pending(), 0);
        EXPECT_TRUE(SinCambios());
        ASSERT_FALSE(u.shown().isEmpty());
        EXPECT_EQ(u.shown()[0].text, LangText(12, 82).replace(QStringLiteral("%1"), QStringLiteral("M1")));
    }
    EXPECT_TRUE(w.PopMaqRename->isEnabled() && w.PopCarRename->isEnabled());
}

TEST_F(VTCRenombre, AnExistingCodeIsRefusedWithItsQueryOrMergedAfterOk)
{
    VTC w;
    Abre(w);
    w.txtMaqui->setText(QStringLiteral("M1"));
    {
        ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        u.answerInput(QStringLiteral("m2"));
        u.answer(ui::Answer::Ok);
        w.PopMaqRename->trigger();
        EXPECT_EQ(u.last().text, QStringLiteral("Select MAQCLAVE from MAQ where MAQCLAVE='M2'\r\n")
                                     + LangText(13, 82).replace(QStringLiteral("%1"), QStringLiteral("M2")));
        EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);
    }
    w.txtCarac->setText(QStringLiteral("DIAM"));
    {
        ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        u.answerInput(QStringLiteral("long"));
        u.answer(ui::Answer::Cancel);
        w.PopCarRename->trigger();
        EXPECT_EQ(u.last().buttons, ui::Buttons::OkCancel);
        EXPECT_EQ(u.last().defaultButton, 2);
        EXPECT_TRUE(u.last().text.startsWith(QStringLiteral("Select CARCLAVE from CAR where CARCLAVE='LONG'\r\n")));
    }
    EXPECT_TRUE(SinCambios());
    {
        ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        u.answerInput(QStringLiteral("long"));
        u.answer(ui::Answer::Ok);
        u.answer(ui::Answer::Ok);
        w.PopCarRename->trigger();
        EXPECT_TRUE(u.last().text.startsWith(QStringLiteral("DIAM => LONG\nDone.\n\n"))) << u.last().text.toStdString();
    }
    EXPECT_EQ(Log().count("Action: Resume Next"), 3);
}

TEST_F(VTCRenombre, ARenameEndsWithDoneAndWhereItsLogIs)
{
    VTC w;
    Abre(w);
    w.txtMaqui->setText(QStringLiteral("M1      "));
    ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    u.answerInput(QStringLiteral(" m9 "));
    u.answer(ui::Answer::Ok);
    w.PopMaqRename->trigger();
    EXPECT_EQ(u.last().text, QStringLiteral("M1 => M9\nDone.\n\n")
                                 + LangText(10, 82).replace(QStringLiteral("%1"), Globales().RutaApp));
    EXPECT_TRUE(QFileInfo::exists(r_ + QStringLiteral("Hojas/F1/M9/P1.mdb")));
    EXPECT_NE(Log().indexOf("... Done"), -1);
}

TEST_F(VTCRenombre, AStoppedRunIsOfferedWhenTheWindowOpens)
{
    DiarioCambio diario(RutaDiarioCambio());
    QString error;
    ASSERT_TRUE(diario.Mueve(r_ + QStringLiteral("Hojas/F1/M1"), r_ + QStringLiteral("Hojas/F1/M9"), &error));
    {
        // No: the journal stays, and so does a rename's refusal.
        ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        u.answer(ui::Answer::No);
        VTC w;
        Abre(w);
        EXPECT_EQ(u.shown()[0].text, LangText(21, 82).replace(QStringLiteral("%1"), RutaDiarioCambio()));
        EXPECT_EQ(u.shown()[0].buttons, ui::Buttons::YesNo);
    }
    EXPECT_TRUE(diario.Pendiente());
    ui::ScriptedUi u([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    u.answer(ui::Answer::Yes);
    VTC w;
    Abre(w);
    EXPECT_FALSE(diario.Pendiente());
    EXPECT_EQ(test::Foto(r_), antes_);
}

} // namespace
