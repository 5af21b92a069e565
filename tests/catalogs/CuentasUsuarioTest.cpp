// The user window's accept and loading on a copy of the sample catalog.

#include "catalogs/CuentasUsuario.h"

#include "core/Globales.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "common/InstalacionMuestra.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Cuentas : public vt::test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        UsaCopiaCatalogo(dir.path());
        EstadoGlobal& g = Globales();
        g.UsuarioActual = QStringLiteral("ADMIN");
        g.ClaveInicial = crypto::BcryptHash(QStringLiteral("~~"), 4);
        con.Open(g.CadenaConfig);
        // A second user takes OPER1 as his profile.
        con.Execute(QStringLiteral("insert into USU (USUCLAVE, USUDESCR, USUPROFI, USUSSTAT) values ('OPER2', '..', 'OPER1', '0')"));
    }
    void TearDown() override
    {
        con.Close();
        InstalacionMuestra::TearDown();
    }
    QString Lee(const QString& campo, const QString& clave)
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("select %1 from USU where USUCLAVE=?").arg(campo), con, db::CursorType::Static,
                db::LockType::ReadOnly, {clave});
        return rs.Eof() || rs.value(0).isNull() ? QString() : rs.value(0).toString();
    }
    CuentaUsuario Carga(const QString& clave, BloqueosCuenta* bloqueos = nullptr)
    {
        CuentaUsuario c;
        BloqueosCuenta b;
        EXPECT_TRUE(CargaCuenta(con, clave, c, b));
        if (bloqueos)
            *bloqueos = b;
        return c;
    }

    QTemporaryDir dir;
    db::Conexion con;
};

} // namespace

TEST_F(Cuentas, MonitorModeTakesSixChartKindsAtMostAndNeverKind19)
{
    ui::TestUi answers;
    const QString antes = Lee(QStringLiteral("USUGRAFI"), QStringLiteral("OPER1"));
    CuentaUsuario c = Carga(QStringLiteral("OPER1"));
    c.derechos[8] = true;
    c.graficas = {};
    for (int i = 0; i < 7; ++i)
        c.graficas[size_t(i)] = true;
    answers.answer(ui::Answer::Ok);
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Detenida);
    EXPECT_TRUE(answers.last().text.startsWith(QStringLiteral("7 ") + LangText(10, 44) + u'\n' + LangText(20, 42)));
    c.graficas[5] = c.graficas[6] = false;
    c.graficas[18] = true;
    answers.answer(ui::Answer::Ok);
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Detenida);
    EXPECT_EQ(answers.last().text, LangText(19, 42));
    EXPECT_EQ(Lee(QStringLiteral("USUGRAFI"), QStringLiteral("OPER1")), antes) << "nothing written";
    c.graficas[18] = false;
    c.graficas[5] = c.graficas[6] = true;
    c.graficas[0] = false;
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUGRAFI"), QStringLiteral("OPER1")), QStringLiteral("0111111") + QString(33, u'0'));
}

TEST_F(Cuentas, TheLastAdministratorAndProfilesFollowTheirRules)
{
    ui::TestUi answers;
    // ADMIN is the only administrator: right 11 stays, right 1 with it, no
    // profile, his status list locked.
    BloqueosCuenta b;
    CuentaUsuario admin = Carga(QStringLiteral("ADMIN"), &b);
    EXPECT_TRUE(b.estado);
    EXPECT_TRUE(b.derecho11);
    admin.derechos[10] = false;
    admin.derechos[0] = false;
    admin.profi = QStringLiteral("oper1");
    admin.estado = 1;
    EXPECT_EQ(AceptaCuenta(con, admin), Aceptacion::Escrita);
    EXPECT_TRUE(admin.derechos[10] && admin.derechos[0] && admin.profi.isEmpty());
    EXPECT_EQ(Lee(QStringLiteral("USUPODER"), QStringLiteral("ADMIN")).left(11), QStringLiteral("11111111011"));
    EXPECT_EQ(Lee(QStringLiteral("USUPROFI"), QStringLiteral("ADMIN")), QString());
    EXPECT_EQ(Lee(QStringLiteral("USUSSTAT"), QStringLiteral("ADMIN")), QStringLiteral("0"));

    // OPER1 is OPER2's profile: he takes none; one's own code is none.
    CuentaUsuario oper1 = Carga(QStringLiteral("OPER1"));
    oper1.profi = QStringLiteral("ADMIN");
    EXPECT_EQ(AceptaCuenta(con, oper1), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUPROFI"), QStringLiteral("OPER1")), QString());
    CuentaUsuario oper2 = Carga(QStringLiteral("OPER2"));
    oper2.profi = QStringLiteral(" oper2 ");
    EXPECT_EQ(AceptaCuenta(con, oper2), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUPROFI"), QStringLiteral("OPER2")), QString());
    // An unknown profile is refused, nothing written.
    oper2 = Carga(QStringLiteral("OPER2"));
    oper2.profi = QStringLiteral("NADIE");
    oper2.email = QStringLiteral("x@y");
    answers.answer(ui::Answer::Ok);
    EXPECT_EQ(AceptaCuenta(con, oper2), Aceptacion::Detenida);
    EXPECT_EQ(answers.last().text, LangText(86, 44));
    EXPECT_EQ(Lee(QStringLiteral("USUEMAIL"), QStringLiteral("OPER2")), QString());
    oper2.profi = QStringLiteral("admin");
    EXPECT_EQ(AceptaCuenta(con, oper2), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUPROFI"), QStringLiteral("OPER2")), QStringLiteral("ADMIN"));
}

TEST_F(Cuentas, StatusDescriptionColumnsRightsAndTheResetAreWrittenAsShown)
{
    ui::TestUi answers;
    EstadoGlobal& g = Globales();
    // A row without status shows blocked, and blocked is what is stored.
    con.Execute(QStringLiteral("update USU set USUSSTAT=NULL, USUGRAFI=? where USUCLAVE='OPER1'"),
                {QString(30, u'0') + QStringLiteral("1111111111")});
    CuentaUsuario c = Carga(QStringLiteral("OPER1"));
    EXPECT_EQ(c.estado, 1);
    c.rcoli = QStringLiteral("50");
    c.rcolf = QStringLiteral("10");
    const QString antes = Lee(QStringLiteral("USUCONTR"), QStringLiteral("OPER1"));
    c.reinicia = true;
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUSSTAT"), QStringLiteral("OPER1")), QStringLiteral("1"));
    EXPECT_EQ(Lee(QStringLiteral("USURCOLF"), QStringLiteral("OPER1")).toInt(), 50);
    EXPECT_EQ(Lee(QStringLiteral("USUGRAFI"), QStringLiteral("OPER1")), QString(40, u'0'))
        << "no box beyond position 30";
    const QString contr = Lee(QStringLiteral("USUCONTR"), QStringLiteral("OPER1"));
    EXPECT_TRUE(crypto::BcryptVerify(QStringLiteral("~~"), contr.left(60).trimmed()));
    EXPECT_EQ(contr.mid(60), antes.left(180).trimmed().isEmpty() ? contr.mid(60) : antes.left(180));
    EXPECT_EQ(QDateTime::fromString(Lee(QStringLiteral("USUBEGIN"), QStringLiteral("OPER1")), Qt::ISODate).date(),
              QDate(2025, 3, 4));

    // A final suspension keeps "2" and locks the list; INoCaNo keeps a
    // description that is not "..".
    g.PoliticaSeguridad.ISuUsDe = 1;
    g.PoliticaSeguridad.INoCaNo = 1;
    con.Execute(QStringLiteral("update USU set USUSSTAT='2' where USUCLAVE='OPER1'"));
    BloqueosCuenta b;
    c = Carga(QStringLiteral("OPER1"), &b);
    EXPECT_TRUE(b.estado && b.descr);
    c.estado = 0;
    c.descr = QStringLiteral("Otro");
    c.reinicia = false;
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Escrita);
    EXPECT_EQ(Lee(QStringLiteral("USUSSTAT"), QStringLiteral("OPER1")), QStringLiteral("2"));
    EXPECT_EQ(Lee(QStringLiteral("USUDESCR"), QStringLiteral("OPER1")), QStringLiteral("Operador turno 1"));
    c = Carga(QStringLiteral("OPER2"), &b);
    EXPECT_FALSE(b.descr) << "a placeholder description can be written";

    // Without an initial password a reset is refused, nothing written.
    g.ClaveInicial.clear();
    c = Carga(QStringLiteral("OPER2"));
    c.reinicia = true;
    c.email = QStringLiteral("a@b");
    answers.answer(ui::Answer::Ok);
    EXPECT_EQ(AceptaCuenta(con, c), Aceptacion::Detenida);
    EXPECT_EQ(answers.last().text, LangText(99, 44));
    EXPECT_EQ(Lee(QStringLiteral("USUEMAIL"), QStringLiteral("OPER2")), QString());
}

#include "common/TestSupport.h"
#include "core/Errores.h"

#include <QDir>
#include <QRandomGenerator>

// An accept killed at any moment leaves the user's row as one accept wrote
// it: its chart rights and its first column come from the same pass.
TEST_F(Cuentas, AnAcceptKilledAtAnyMomentLeavesTheRowWhole)
{
    // Untouched, the row holds no chart rights at all.
    con.Execute(QStringLiteral("update USU set USUGRAFI=NULL, USURCOLI=NULL where USUCLAVE='OPER1'"));
    con.Close();
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 6;
    int escritas = 0;
    for (int vez = 0; vez < muertes; ++vez) {
        test::RunKilledAfter(
            [&] {
                db::Conexion hijo;
                hijo.Open(Globales().CadenaConfig);
                CuentaUsuario c;
                BloqueosCuenta b;
                CargaCuenta(hijo, QStringLiteral("OPER1"), c, b);
                for (int k = 0;; k = (k + 1) % 31) {
                    for (int i = 0; i < CajasGraficas; ++i)
                        c.graficas[size_t(i)] = i < k;
                    c.rcoli = NumberText(k);
                    c.rcolf = QStringLiteral("9999");
                    AceptaCuenta(hijo, c);
                }
            },
            QRandomGenerator::global()->bounded(2000, 80000));
        db::Conexion despues;
        despues.Open(Globales().CadenaConfig);
        db::Recordset rs = despues.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(rs.value(0).toString(), QStringLiteral("ok"));
        rs.Close();
        rs.Open(QStringLiteral("select USUGRAFI, USURCOLI from USU where USUCLAVE='OPER1'"), despues,
                db::CursorType::Static, db::LockType::ReadOnly);
        const QString grafi = rs.value(0).toString();
        if (!grafi.isEmpty()) {
            EXPECT_EQ(grafi.size(), LargoGraficas);
            ++escritas;
            EXPECT_EQ(grafi.count(u'1'), rs.value(1).toInt()) << grafi.toStdString();
        }
        rs.Close();
        despues.Close();
    }
    EXPECT_GT(escritas, 0) << "no kill came after the first accept";
    con.Open(Globales().CadenaConfig);
}
