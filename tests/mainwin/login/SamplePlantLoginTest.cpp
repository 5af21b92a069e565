/*
 * Logs an operator on to a freshly written sample installation, from the first forced password
 * change to the next ordinary log-on. SetUp writes the files, reads the installation's security
 * and the policy, then redirects messages and the clock; the test answers the dialog through
 * CuandoContra, registered before each call to entra. Both log-ons share one database and one
 * message list, so the second shows what the first left behind.
 */
#include "core/security/Contrasenas.h"
#include "core/Globales.h"
#include "core/security/Login.h"
#include "core/kinds/ModelosMDB.h"
#include "core/security/PoliticaSeguridad.h"
#include "core/security/SeguridadInstalacion.h"
#include "mainwin/Contra.h"
#include "mainwin/login/CuandoContra.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class SamplePlantLogin : public ::testing::Test {
protected:
    // The order matters: reset() would wipe the paths set after it, and InitSeguridadInstalacion()
    // takes no argument, so RutaConf and TipoBD must be in place first. Its result then goes into
    // the policy load.
    void SetUp() override
    {
        Globales().reset();
        ASSERT_TRUE(dir.isValid());
        // WriteInstallation returns an error text; an empty string means success.
        ASSERT_EQ(sample::WriteInstallation(dir.path(), test::buildPath(QStringLiteral("OMx")), QStringLiteral("~~")), QString());
        Globales().RutaConf = dir.path() + QStringLiteral("/OMx/");
        Globales().TipoBD = QStringLiteral("[JET4]");
        const bool estricta = InitSeguridadInstalacion();
        conn.Open(CadenaModelo(dir.path() + QStringLiteral("/Tutorial/Veltrano.MDB")));
        CargaPoliticaSeguridad(conn, estricta);
        // The handler captures this fixture, so TearDown's reset() has to remove it before the
        // fixture is destroyed.
        Globales().MensaBox = [this](const QString& t, ui::Icon, double) { shown << t; };
        vb::SetClock([] { return QDateTime(QDate(2026, 6, 1), QTime(8, 0, 0)); });
    }

    void TearDown() override
    {
        vb::SetClock({});
        conn.Close();
        Globales().reset();
    }

    ResultadoLogin entra(const QString& key)
    {
        return EligeUsuario(conn, key, QString(), PideContraDialogo(nullptr, conn));
    }

    // Declared before conn and so destroyed after it: the folder is deleted once the connection is
    // gone.
    QTemporaryDir dir;
    db::Conexion conn;
    ui::TestUi ui;
    QStringList shown;
};

} // namespace

TEST_F(SamplePlantLogin, TheOperatorChangesTheInitialPasswordThenLogsOnWithHisOwn)
{
    EXPECT_EQ(Globales().PoliticaSeguridad, PoliticaSeguridadT::Estandar());
    test::CuandoContra([](Contra* d) {
        QTest::keyClicks(d->txtContra, QStringLiteral("~~"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
        ASSERT_TRUE(d->chkCambiar->isChecked());
        QTest::keyClicks(d->txtNew, QStringLiteral("Turno1ok"));
        QTest::keyClicks(d->txtRepeat, QStringLiteral("Turno1ok"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
    });
    ASSERT_TRUE(entra(QStringLiteral("OPER1")).ok);
    const DerechosUsuarioT& d = Globales().DerechosUsuario;
    EXPECT_TRUE(d.tiene(Derecho::Recorrer) && d.tiene(Derecho::Capturar) && d.tiene(Derecho::Imprimir) && d.tiene(Derecho::SeleccionGrafica));
    EXPECT_FALSE(d.tiene(Derecho::Configurar) || d.tiene(Derecho::Seguridad));
    EXPECT_EQ(Globales().EstacionActual, QStringLiteral("E1"));

    db::Recordset rs;
    rs.Open(QStringLiteral("Select USUCONTR from USU where USUCLAVE='OPER1'"), conn, db::CursorType::Static, db::LockType::ReadOnly);
    const QString stored = rs.value(0).toString();
    rs.Close();
    EXPECT_EQ(ContraMatch(QStringLiteral("Turno1ok"), stored), QStringLiteral("Y"));
    // Changing the operator's own password leaves the installation's initial one as it was.
    EXPECT_TRUE(EsClaveInicial(QStringLiteral("~~")));
    Globales().PoliticaSeguridad.AMeCoAn = 2;
    // "ALL" gives one letter per slot: N, the initial password is not the current one; Y, it is
    // the one before.
    EXPECT_EQ(ContraMatch(QStringLiteral("~~"), stored, QStringLiteral("ALL")), QStringLiteral("NY"));

    // The next log-on takes the new password without a change.
    test::CuandoContra([](Contra* d) {
        QTest::keyClicks(d->txtContra, QStringLiteral("Turno1ok"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
    });
    EXPECT_TRUE(entra(QStringLiteral("OPER1")).ok);
    // Two log-ons but a single message: the second asked for no change.
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("Debe cambiar su contraseña para continuar.")});
}
