// The main program as a new user meets it: started the way the program
// starts, on the sample plant, under a real X server, and used only by
// pointer clicks and typing sent through that server.
#include "Guion.h"

#include "core/config/Arranque.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/ComboLista.h"
#include "mainwin/Contra.h"
#include "mainwin/SecurityPanel.h"
#include "mainwin/VLTRMain.h"
#include "platform/grid/TDBGrid.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using test::Click;
using test::Guion;

namespace {

const QString Inicial = QStringLiteral("Arranque26");

class Xvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(sample::WriteInstallation(dir.path(), test::buildPath(QStringLiteral("OMx")), Inicial), QString());
        qputenv("VELTRANO_HOME", dir.path().toUtf8());
    }
    void TearDown() override
    {
        Stop();
        qunsetenv("VELTRANO_HOME");
    }
    // The program's start: the cover, then a click on it opens the main
    // window.
    VLTRMain* Start()
    {
        Globales().reset();
        Principal().reset();
        // The timed message box closes itself, as in the program.
        InstalaMensaBox();
        cover = new Caratula;
        int estado = -1;
        EXPECT_TRUE(cover->Form_Load({QStringLiteral("Veltrano")}, &estado));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(cover));
        Click(cover);
        EXPECT_TRUE(QTest::qWaitFor([this] { return cover->principal() && cover->principal()->isVisible(); }, 10000));
        return cover->principal();
    }
    void Stop()
    {
        if (cover && cover->principal())
            cover->principal()->close();
        QTest::qWait(50);
        delete cover;
        cover = nullptr;
        LiberaCopiaActiva();
        Globales().ConConfig.Close();
        Globales().reset();
    }
    // Runs the steps while the program's own event loops (modal dialogs
    // included) run.
    void Run(Guion& g, int ms = 120000)
    {
        g.Start();
        EXPECT_TRUE(QTest::qWaitFor([&g] { return g.Done(); }, ms));
        EXPECT_TRUE(g.Done()) << "the steps did not end";
        EXPECT_EQ(g.Fallo(), QString()) << "never came true: " << g.Fallo().toStdString();
    }

    static bool Abierta(QComboBox* c) { return c->view()->isVisible() && c->view()->window()->isVisible(); }

    // Clicks the row of `key` in the open drop-down of `c`.
    static bool ClickRow(QComboBox* c, const QString& key)
    {
        if (!Abierta(c))
            return false;
        auto* v = static_cast<QTableView*>(c->view());
        for (int r = 0; r < c->model()->rowCount(); ++r)
            if (c->model()->index(r, 0).data().toString().trimmed() == key) {  // Qt form: test lookup
                const QRect rect = v->visualRect(c->model()->index(r, 0));
                // The row must lie in the list's visible part, under its header.
                if (!v->viewport()->rect().contains(rect))
                    return false;
                Click(v->viewport()->mapToGlobal(rect.center()));
                return true;
            }
        return false;
    }

    // The password dialog: the password, and a new one when the change is
    // forced.
    void LogOn(Guion& g, VLTRMain*& w, const QString& user, const QString& clave, const QString& nueva)
    {
        g.Add(QStringLiteral("the user list drops down at start"), [&w] { return w && Abierta(w->ComboOper); });
        g.Add(QStringLiteral("click on ") + user, [&w, user] { return ClickRow(w->ComboOper, user); });
        g.Add(QStringLiteral("password typed"), [clave] {
            auto* d = qobject_cast<Contra*>(QApplication::activeModalWidget());
            if (!d)
                return false;
            if (d->txtContra->text() != clave) {
                d->txtContra->clear();
                Click(d->txtContra);
                test::Type(clave);
                return false;
            }
            Click(d->bAceptar);
            return true;
        });
        g.Add(QStringLiteral("new password when asked"), [nueva] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = qobject_cast<Contra*>(modal);
            if (!modal)
                return !Globales().UsuarioActual.trimmed().isEmpty();  // Qt form: test read
            // A message on the way ("you must change your password"): OK.
            if (!d) {
                if (auto* box = qobject_cast<QDialog*>(modal))
                    test::ClickDefaultButton(box);
                return false;
            }
            if (!d->txtNew->isVisible())
                return false;
            if (d->txtNew->text() != nueva) {
                Click(d->txtNew);
                test::Type(nueva);
                return false;
            }
            if (d->txtRepeat->text() != nueva) {
                Click(d->txtRepeat);
                test::Type(nueva);
                return false;
            }
            Click(d->bAceptar);
            return true;
        });
        g.Add(user + QStringLiteral(" logged on"),
              [user] { return Globales().UsuarioActual.trimmed() == user && !QApplication::activeModalWidget(); });  // Qt form: test read
    }

    QTemporaryDir dir;
    Caratula* cover = nullptr;
};

} // namespace

TEST_F(Xvfb, OperatorWalksTheChainByClicks)
{
    VLTRMain* w = Start();
    ASSERT_NE(w, nullptr);
    // Nobody has logged on: only the user list can be used.
    EXPECT_FALSE(w->ComboEsta->isEnabled());
    EXPECT_FALSE(w->ComboForm->isEnabled());
    Guion g;
    LogOn(g, w, QStringLiteral("OPER1"), Inicial, QStringLiteral("Turno1ok"));
    // His only station is chosen for him; the machines drop down.
    g.Add(QStringLiteral("machine list open"), [w] { return ClickRow(w->ComboMaqi, QStringLiteral("TORNO1")); });
    g.Add(QStringLiteral("product list open"), [w] { return ClickRow(w->ComboPart, QStringLiteral("EJE-100")); });
    g.Add(QStringLiteral("format list open"), [w] { return ClickRow(w->ComboForm, QStringLiteral("DIMEN")); });
    g.Add(QStringLiteral("format chosen"), [] { return Globales().FormatoActual.trimmed() == QLatin1String("DIMEN"); });  // Qt form: test read
    Run(g);
    EXPECT_EQ(Globales().EstacionActual.trimmed(), QStringLiteral("E1"));       // Qt form: test read
    EXPECT_EQ(Globales().MaquinaActual.trimmed(), QStringLiteral("TORNO1"));    // Qt form: test read
    EXPECT_EQ(Globales().ProductoActual.trimmed(), QStringLiteral("EJE-100"));  // Qt form: test read
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("DIMEN"))) << w->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->Foto->isVisible());

    // Hovering the menus keeps the line of the chosen format.
    Guion menus;
    menus.Add(QStringLiteral("open the Ventana menu"), [w] {
        QMenu* m = w->menus[QStringLiteral("MVentana")];
        Click(w->menuBar()->mapToGlobal(w->menuBar()->actionGeometry(m->menuAction()).center()));
        return true;
    });
    menus.Add(QStringLiteral("hover its first item"), [w] {
        QMenu* m = w->menus[QStringLiteral("MVentana")];
        if (!m->isVisible())
            return false;
        const QRect r = m->actionGeometry(m->actions().first());
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                      QString::number(m->mapToGlobal(r.center()).x()),
                                                      QString::number(m->mapToGlobal(r.center()).y())});
        return true;
    });
    menus.Add(QStringLiteral("leave the menu by keyboard"), [] {
        QTest::qWait(300);
        test::Key(QStringLiteral("Escape"));
        test::Key(QStringLiteral("Escape"));
        return true;
    });
    menus.Add(QStringLiteral("menu closed"), [w] { return !w->menus[QStringLiteral("MVentana")]->isVisible(); });
    Run(menus);
    QTest::qWait(300);
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("DIMEN"))) << w->statusBar()->currentMessage().toStdString();
    // Leaving the menu refilled nothing: the format stays chosen.
    EXPECT_EQ(Globales().FormatoActual.trimmed(), QStringLiteral("DIMEN"));  // Qt form: test read
    EXPECT_TRUE(w->ComboForm->isEnabled());
}

TEST_F(Xvfb, OperatorChoosesByTheMapWithOneClickALevel)
{
    VLTRMain* w = Start();
    ASSERT_NE(w, nullptr);
    Guion g;
    LogOn(g, w, QStringLiteral("OPER1"), Inicial, QStringLiteral("Turno1ok"));
    // Each list drops down when its level is reached; one click on the
    // map's label chooses, the list closing with it.
    struct Paso {
        QComboBox* lista;
        const char* etiqueta;
        QString* elegido;
        const char* clave;
        const char* mapa;  // the map's level after the choice (none: the sheet)
    };
    EstadoGlobal& e = Globales();
    for (const Paso& p : {Paso{w->ComboMaqi, "TORNO1", &e.MaquinaActual, "TORNO1", "PXM"},
                          Paso{w->ComboPart, "EJE-100", &e.ProductoActual, "EJE-100", "CXP"},
                          Paso{w->ComboForm, "DIAM", &e.FormatoActual, "DIMEN", ""}}) {
        g.Add(QStringLiteral("one click on ") + QLatin1String(p.etiqueta) + QStringLiteral(" over the open list"), [w, p] {
            if (!Abierta(p.lista))
                return false;
            for (int i = 1; i < w->lblMapa.size(); ++i)
                if (w->lblMapa[i]->isVisible() && w->lblMapa[i]->text().trimmed() == QLatin1String(p.etiqueta)) {  // Qt form: test lookup
                    Click(w->lblMapa[i]);
                    return true;
                }
            return false;
        });
        g.Add(QLatin1String(p.clave) + QStringLiteral(" chosen by that click"),
              [w, p] {
                  return p.elegido->trimmed() == QLatin1String(p.clave) && !Abierta(p.lista)  // Qt form: test read
                         && w->Mapa->property("Tag").toString() == QLatin1String(p.mapa);
              },
              5);
    }
    g.Add(QStringLiteral("the sheet open"), [w] { return w->Table2->isVisible(); });
    // A click on a list's caption goes back to that level: the list is
    // filled on the press and stays dropped down after the release.
    g.Add(QStringLiteral("click the machine list's caption, the button held a fifth of a second as a hand holds it"), [w] {
        const QPoint p = test::Centre(w->lblMaqi);
        // Detached: the program's events run while the button is down.
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                                 QString::number(p.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                                 QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mouseup"), QStringLiteral("1")});
        return true;
    });
    g.Add(QStringLiteral("the sheet closed"), [w] { return !w->Table2->isVisible(); }, 5);
    g.Add(QStringLiteral("the machine list dropped down after the release"), [w] {
        QTest::qWait(1000);
        return Abierta(w->ComboMaqi);
    }, 1);
    Run(g);
    EXPECT_EQ(Globales().ProductoActual.trimmed(), QStringLiteral("EJE-100"));  // Qt form: test read
}

TEST_F(Xvfb, SecurityPolicySavedAndFoundAfterRestart)
{
    VLTRMain* w = Start();
    ASSERT_NE(w, nullptr);
    Guion g;
    LogOn(g, w, QStringLiteral("ADMIN"), Inicial, QStringLiteral("Jefe2026ok"));
    const auto abrePanel = [](Guion& s, VLTRMain*& win) {
        s.Add(QStringLiteral("close the station list"), [&win] {
            if (Abierta(win->ComboEsta))
                test::Key(QStringLiteral("Escape"));
            return !Abierta(win->ComboEsta);
        });
        s.Add(QStringLiteral("open Configurar"), [&win] {
            QMenu* m = win->menus[QStringLiteral("MConfig")];
            if (!m->isVisible())
                Click(win->menuBar()->mapToGlobal(win->menuBar()->actionGeometry(m->menuAction()).center()));
            return true;
        });
        s.Add(QStringLiteral("click the security item"), [&win] {
            QMenu* m = win->menus[QStringLiteral("MConfig")];
            if (!m->isVisible())
                return false;
            QAction* a = win->items[QStringLiteral("MSecurity")];
            Click(m->mapToGlobal(m->actionGeometry(a).center()));
            return true;
        });
        s.Add(QStringLiteral("the security panel"), [] {
            auto* p = qobject_cast<SecurityPanel*>(QApplication::activeModalWidget());
            return p && p->isVisible();
        });
    };
    abrePanel(g, w);
    g.Add(QStringLiteral("type 9 as the minimum length"), [] {
        auto* p = qobject_cast<SecurityPanel*>(QApplication::activeModalWidget());
        if (!p)
            return false;
        if (p->txtA[1]->text() != QLatin1String("9")) {
            // The box takes digits and Backspace only.
            Click(p->txtA[1]);
            test::Key(QStringLiteral("End"));
            test::Key(QStringLiteral("BackSpace"));
            test::Key(QStringLiteral("BackSpace"));
            test::Type(QStringLiteral("9"));
            return false;
        }
        Click(p->bAceptar);
        return true;
    });
    g.Add(QStringLiteral("the panel closed"), [] { return !QApplication::activeModalWidget(); });
    Run(g);
    EXPECT_EQ(Globales().PoliticaSeguridad.ALoMiCo, 9);
    {
        db::Conexion c;
        c.Open(Globales().CadenaConfig);
        db::Recordset rs = c.OpenRecordset(QStringLiteral("Select VALOR from SEC where ITEM='ALoMiCo'"));
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(0).toInt(), 9);  // Qt form: test read
        rs.Close();
        c.Close();
    }

    // The next start reads the saved policy, and the panel shows it.
    Stop();
    w = Start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Globales().PoliticaSeguridad.ALoMiCo, 9);
    Guion again;
    LogOn(again, w, QStringLiteral("ADMIN"), QStringLiteral("Jefe2026ok"), QStringLiteral("Jefe2026ok"));
    abrePanel(again, w);
    QString shown;
    again.Add(QStringLiteral("read and cancel"), [&shown] {
        auto* p = qobject_cast<SecurityPanel*>(QApplication::activeModalWidget());
        if (!p)
            return false;
        shown = p->txtA[1]->text();
        Click(p->bCancelar);
        return true;
    });
    again.Add(QStringLiteral("the panel closed"), [] { return !QApplication::activeModalWidget(); });
    Run(again);
    EXPECT_EQ(shown, QStringLiteral("9"));
}
