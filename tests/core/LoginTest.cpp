/*
 * Tests logging on from choosing a user to the stored result: rights, locking, try counts,
 * password changes and the move to hashed passwords. Each test adds users to the fixture's
 * database, sets the policy in the shared globals and calls entra, which runs EligeUsuario with a
 * scripted dialog. The outcome is then checked in the returned result, the globals, the USU
 * columns and the recorded messages and mails. Time moves only when a test advances the clock,
 * which starts at 2026-03-10 09:00:00.
 */
#include "SeguridadFixture.h"

#include "core/security/Contrasenas.h"
#include "core/security/Derechos.h"
#include "core/security/Login.h"
#include "core/Utilidades.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"

using namespace vt;
using vt::test::SeguridadFixture;

namespace {

// One press of Accept: the password typed and, when cambiar is set, the new password and its
// repetition.
struct Intento {
    Intento(const QString& c, bool cambia = false, const QString& n = QString(), const QString& r = QString())
        : contra(c), cambiar(cambia), nueva(n), repite(r)
    {
    }
    QString contra;
    bool cambiar;
    QString nueva;
    QString repite;
};

// Cost 4 is the lowest bcrypt allows and keeps the tests fast. Hashes written by the code under
// test use cost 10, so the prefix $2a$10$ shows that a slot was rewritten.
QString hash4(const QString& p)
{
    return crypto::BcryptHash(p, 4);
}

} // namespace

class Login : public SeguridadFixture {
protected:
    // The dialog's logic as the form runs it: the load, then each Accept
    // until the dialog would close; a user who runs out of tries cancels.
    PideContra dialogo(QList<Intento> intentos)
    {
        return [this, intentos](SesionContra& s) {
            ++dialogos;
            if (ContraFormLoad(conn, s) != CargaContra::Abierta)
                return;
            // Copied before the first try, so cargado.Intentos is the count the dialog started
            // with and not the one it ended with.
            cargado = s;
            for (const Intento& i : intentos) {
                const Aceptar r = ContraAceptar(conn, s, i.contra, i.cambiar, i.nueva, i.repite);
                resultados.append(r);
                // Only these two results close the dialog. After Sigue or DebeCambiar the next
                // scripted try runs, and when none is left the dialog counts as cancelled.
                if (r == Aceptar::Aceptado || r == Aceptar::Bloqueado)
                    return;
            }
            s.Cancelar = true;
        };
    }

    ResultadoLogin entra(const QString& key, QList<Intento> intentos)
    {
        // Only the results are cleared here. dialogos keeps adding up and cargado keeps its last
        // value, so a test that needs a fresh dialog count must set it to 0 itself.
        resultados.clear();
        return EligeUsuario(conn, key, QStringLiteral("Usuario ") + key, dialogo(std::move(intentos)));
    }

    QList<Aceptar> resultados;
    SesionContra cargado;
    int dialogos = 0;
};

TEST_F(Login, AUserWithoutPasswordLogsOnAtOnceWithHisRights)
{
    // The rights are 14 flags counted from position 1. Positions 2, 6, 7 and 9 are set here, but 7
    // must still read as not granted.
    addUser(QStringLiteral("OPER"), QString(), QStringLiteral("01000110100000"));
    const ResultadoLogin r = entra(QStringLiteral("OPER"), {});
    EXPECT_TRUE(r.ok);
    // An empty stored password skips the dialog completely.
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(r.textoLista, QStringLiteral("OPER  Usuario OPER"));
    const EstadoGlobal& g = Globales();
    EXPECT_EQ(g.UsuarioActual, QStringLiteral("OPER"));
    EXPECT_EQ(g.DescUsuario, QStringLiteral("Usuario OPER"));
    EXPECT_EQ(g.EstacionActual, QStringLiteral("EST1"));
    EXPECT_EQ(g.UsuGrafi, QStringLiteral("1010"));
    EXPECT_EQ(g.UsuRColF, 5);
    EXPECT_EQ(g.DerechosUsuario.UsuTWMod, 30);
    // Position 7 is never read.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(g.DerechosUsuario.tiene(static_cast<Derecho>(i)), i == 2 || i == 6 || i == 9) << i;
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("UsuLstOn")).toString(), QStringLiteral("26/03/10 09:00:00"));
    const MenusUsuario m = MenusDeDerechos(g.DerechosUsuario);
    EXPECT_TRUE(m.MDirectorios && m.MVarios && m.MConfig);
    EXPECT_FALSE(m.MDataBase || m.MImpre || m.MMapa || m.MIdioma);
}

TEST_F(Login, RightsComeFromTheProfileOrStayHisOwnWhenItIsMissing)
{
    addUser(QStringLiteral("PERFIL"), QString(), QStringLiteral("00000000010000"));
    // ANA's own flags are all set, but her profile has only position 10, so she may print and not
    // configure. A profile replaces the user's rights and does not add to them.
    addUser(QStringLiteral("ANA"), QString(), QStringLiteral("11111111111111"), QStringLiteral("PERFIL"));
    addUser(QStringLiteral("LUIS"), QString(), QStringLiteral("10000000000000"), QStringLiteral("NADIE"));
    const ResultadoLogin ana = entra(QStringLiteral("ANA"), {});
    EXPECT_TRUE(ana.ok);
    EXPECT_EQ(ana.textoLista, QStringLiteral("ANA  Usuario ANA (PERFIL)"));
    EXPECT_TRUE(Globales().DerechosUsuario.tiene(Derecho::Imprimir));
    EXPECT_FALSE(Globales().DerechosUsuario.tiene(Derecho::Configurar));
    EXPECT_TRUE(MenusDeDerechos(Globales().DerechosUsuario).MImpre);

    ui.answer(ui::Answer::Ok);
    // A missing profile warns but does not stop the log on, and the user's own flags then apply.
    EXPECT_TRUE(entra(QStringLiteral("LUIS"), {}).ok);
    EXPECT_EQ(ui.last().text, QStringLiteral("Select * from USU where USUCLAVE='NADIE'\nUser Profile Not Found"));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(Globales().DerechosUsuario.tiene(Derecho::Configurar));
    EXPECT_FALSE(Globales().DerechosUsuario.tiene(Derecho::Imprimir));

    ui.answer(ui::Answer::Ok);
    // The quotes are taken as part of the key, so no row matches and the log on fails.
    EXPECT_FALSE(entra(QStringLiteral("x' or ''='"), {}).ok);
    EXPECT_EQ(ui.last().text, QStringLiteral("x' or ''=' Not Found\n"));
}

TEST_F(Login, TheThirdWrongPasswordLocksAndMailsTwoSecurityUsers)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ABlAcIn = 3;
    p.ANoBlAd = 1;
    p.AInFaCe = 5;
    // Position 11 marks a security user. OPER and A0 have each flag but that one: OPER can
    // therefore be locked, and A0 gets no mail.
    addUser(QStringLiteral("OPER"), hash4(QStringLiteral("Bueno1")), QStringLiteral("11111111110111"));
    addUser(QStringLiteral("A0"), QString(), QStringLiteral("11111111110111"), QString(), QStringLiteral("a0@planta"));
    addUser(QStringLiteral("A1"), QString(), QStringLiteral("00000000001000"), QString(), QStringLiteral("a1@planta"));
    // A2 has no flags of its own and qualifies only through the profile A1. A3 qualifies too, but
    // the notices stop after two users.
    addUser(QStringLiteral("A2"), QString(), QStringLiteral("00000000000000"), QStringLiteral("A1"), QStringLiteral("a2@planta"));
    addUser(QStringLiteral("A3"), QString(), QStringLiteral("00000000001000"), QString(), QStringLiteral("a3@planta"));

    const ResultadoLogin r = entra(QStringLiteral("OPER"), {{QStringLiteral("mal1")}, {QStringLiteral("mal2")}, {QStringLiteral("mal3")}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(resultados, (QList<Aceptar>{Aceptar::Sigue, Aceptar::Sigue, Aceptar::Bloqueado}));
    ASSERT_EQ(mensajes.size(), 3);
    EXPECT_EQ(mensajes[0].texto, QStringLiteral("Usuario OPER\r\nContraseña incorrecta. Intento 1 / 3"));
    // The hint to wait appears on the last try before the lock, and its 5 comes from AInFaCe.
    EXPECT_EQ(mensajes[1].texto, QStringLiteral("Usuario OPER\r\nContraseña incorrecta. Intento 2 / 3\r\n\r\nIntente en 5 minutos."));
    // The third message begins with the date and time, and the same text is sent as Param1 of the
    // mail.
    EXPECT_EQ(mensajes[2].texto, vb::GeneralDate(vb::Now()) + QStringLiteral("\r\nUsuario OPER\r\nContraseña incorrecta. Intento 3 / 3\r\nBloqueado."));
    EXPECT_EQ(mensajes[2].segundos, 4);
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("UsuTries")).toInt(), 3);
    ASSERT_EQ(correos.size(), 2);
    EXPECT_EQ(correos[0].Para, QStringLiteral("a1@planta"));
    EXPECT_EQ(correos[1].Para, QStringLiteral("a2@planta"));
    EXPECT_EQ(correos[0].Modo, QStringLiteral("AUTO"));
    EXPECT_EQ(correos[0].Content, QStringLiteral("<Content2>"));
    EXPECT_EQ(correos[0].Param1, mensajes[2].texto);
    EXPECT_TRUE(Globales().UsuarioActual.isEmpty());

    // Locked with no automatic unlock: refused before any password is asked.
    dialogos = 0;
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(ui.last().text, QStringLiteral("OPER\r\nBloqueado."));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
}

TEST_F(Login, ASecurityUserIsNeverLocked)
{
    Globales().PoliticaSeguridad.ABlAcIn = 2;
    addUser(QStringLiteral("JEFE"), hash4(QStringLiteral("Bueno1")), QStringLiteral("11111111111111"));
    EXPECT_FALSE(entra(QStringLiteral("JEFE"), {{QStringLiteral("x")}, {QStringLiteral("y")}}).ok);
    // At the limit the dialog still closes with Bloqueado, but the stored state stays 0 and the
    // message does not speak of a lock. The right password therefore works at once and sets the
    // count back to 0.
    EXPECT_EQ(resultados.last(), Aceptar::Bloqueado);
    EXPECT_EQ(column(QStringLiteral("JEFE"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(mensajes.last().texto.contains(QStringLiteral("Bloqueado.")));
    EXPECT_TRUE(entra(QStringLiteral("JEFE"), {{QStringLiteral("Bueno1")}}).ok);
    EXPECT_EQ(column(QStringLiteral("JEFE"), QStringLiteral("UsuTries")).toInt(), 0);
}

TEST_F(Login, ALockEndsByItselfAfterTheUnlockMinutes)
{
    Globales().PoliticaSeguridad.ADeAuMi = 10;
    addUser(QStringLiteral("OPER"), hash4(QStringLiteral("Bueno1")), QStringLiteral("00000000000000"), QString(), QString(),
            QStringLiteral("1"));
    conn.Execute(QStringLiteral("UPDATE USU SET UsuTries = 3, UsuTryTi = ?"), {QStringLiteral("2026-03-10 09:00:00")});
    // At 09:04 the lock from 09:00 has 6 of its 10 minutes left. Six minutes later exactly 10 have
    // passed, which is enough to open it.
    advanceMinutes(4);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);
    EXPECT_TRUE(resultados.isEmpty());
    EXPECT_EQ(ui.last().text, QStringLiteral("OPER\r\nBloqueado.\r\n\r\nIntente en 6 minutos."));

    advanceMinutes(6);
    EXPECT_TRUE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("UsuTries")).toInt(), 0);

    // A locked user without a password follows the same rule without a dialog.
    addUser(QStringLiteral("SINCLAVE"), QString(), QStringLiteral("00000000000000"), QString(), QString(), QStringLiteral("1"));
    // The clock stands at 09:10, so a lock from 09:08 has 8 minutes to go.
    conn.Execute(QStringLiteral("UPDATE USU SET UsuTryTi = ? WHERE USUCLAVE = 'SINCLAVE'"), {QStringLiteral("2026-03-10 09:08:00")});
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("SINCLAVE"), {}).ok);
    EXPECT_EQ(ui.last().text, QStringLiteral("SINCLAVE\r\nBloqueado.\r\n\r\nIntente en 8 minutos."));
    advanceMinutes(8);
    EXPECT_TRUE(entra(QStringLiteral("SINCLAVE"), {}).ok);
    EXPECT_EQ(column(QStringLiteral("SINCLAVE"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("0"));
}

TEST_F(Login, TheTryCountStartsAgainAfterTheResetMinutes)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ABlAcIn = 3;
    p.AInFaCe = 30;
    addUser(QStringLiteral("OPER"), hash4(QStringLiteral("Bueno1")), QStringLiteral("00000000000000"));
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("a")}, {QStringLiteral("b")}}).ok);
    EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("UsuTries")).toInt(), 2);
    advanceMinutes(40);
    EXPECT_TRUE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);
    // 40 minutes exceed the 30 allowed, so the dialog starts from 0 although 2 was stored.
    EXPECT_EQ(cargado.Intentos, 0);

    // Within the minutes the count carries over from one dialog to the next.
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("a")}, {QStringLiteral("b")}}).ok);
    advanceMinutes(10);
    mensajes.clear();
    // The two stored tries still count after 10 minutes, so this single wrong password is the
    // third and locks at once.
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("c")}}).ok);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::Bloqueado});
}

TEST_F(Login, LockAndTryCountMinutesAreCountedInElapsedSecondsNotMinuteBoundaries)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ADeAuMi = 10;
    addUser(QStringLiteral("OPER"), hash4(QStringLiteral("Bueno1")), QStringLiteral("00000000000000"), QString(), QString(),
            QStringLiteral("1"));
    // Locked at 09:00:50; at 09:10:00 ten minute boundaries have passed but only 9 min 10 s.
    conn.Execute(QStringLiteral("UPDATE USU SET UsuTries = 3, UsuTryTi = ?"), {QStringLiteral("2026-03-10 09:00:50")});
    advanceMinutes(10);
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);
    // 550 of 600 seconds have passed. The 50 that remain are rounded up to 1 minute, so the
    // message never offers 0 minutes here.
    EXPECT_EQ(ui.last().text, QStringLiteral("OPER\r\nBloqueado.\r\n\r\nIntente en 1 minutos."));
    // Exactly 600 seconds after the lock the user gets in.
    ahora = ahora.addSecs(50);
    EXPECT_TRUE(entra(QStringLiteral("OPER"), {{QStringLiteral("Bueno1")}}).ok);

    p.ABlAcIn = 3;
    p.AInFaCe = 30;
    addUser(QStringLiteral("OTRO"), hash4(QStringLiteral("Bueno1")), QStringLiteral("00000000000000"));
    conn.Execute(QStringLiteral("UPDATE USU SET UsuTries = 2, UsuTryTi = ? WHERE USUCLAVE = 'OTRO'"),
                 {QStringLiteral("2026-03-10 09:10:59")});
    advanceMinutes(30);  // 09:40:50, 29 min 51 s after the last try
    EXPECT_FALSE(entra(QStringLiteral("OTRO"), {{QStringLiteral("x")}}).ok);
    // From 09:10 to 09:40 there are 30 minute boundaries, which would have reset the count. By
    // seconds the limit is not reached, so both tries stay and the next wrong one locks.
    EXPECT_EQ(cargado.Intentos, 2);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::Bloqueado});
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the test hands over its list
// through this pointer.
QStringList* capturados = nullptr;
void capturaLog(QtMsgType, const QMessageLogContext&, const QString& m)
{
    if (capturados)
        capturados->append(m);
}
} // namespace

TEST_F(Login, LockNoticesWithoutAMailSenderAreLogged)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ABlAcIn = 1;
    p.ANoBlAd = 1;
    // Takes away the fixture's mail sender, so the notice can only go to the log.
    Globales().Mail = {};
    addUser(QStringLiteral("OPER"), hash4(QStringLiteral("Bueno1")), QStringLiteral("00000000000000"));
    addUser(QStringLiteral("A1"), QString(), QStringLiteral("00000000001000"), QString(), QStringLiteral("a1@planta"));
    QStringList log;
    capturados = &log;
    // No ASSERT may stand between here and the restore below. An early return would leave the
    // handler installed and capturados pointing to a list that no longer exists.
    const QtMessageHandler antes = qInstallMessageHandler(capturaLog);
    EXPECT_FALSE(entra(QStringLiteral("OPER"), {{QStringLiteral("mal")}}).ok);
    qInstallMessageHandler(antes);
    capturados = nullptr;
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::Bloqueado});
    // One security user means one notice, and any other Qt message logged meanwhile would break
    // this count.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("a1@planta")));
    EXPECT_TRUE(log[0].contains(QStringLiteral("could not be sent")));
}

TEST_F(Login, TheInitialPasswordMustBeChangedForOneThatPassesThePolicy)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ALoMiCo = 6;
    p.AMeCoAn = 2;
    Globales().ClaveInicial = hash4(QStringLiteral("~~"));
    // The user catalog stores the initial password's hash, never the text.
    addUser(QStringLiteral("NUEVO"), ContraInicialGuardada(), QStringLiteral("00000000000000"));
    const QString antes = column(QStringLiteral("NUEVO"), QStringLiteral("USUCONTR")).toString();
    EXPECT_FALSE(antes.contains(QStringLiteral("~~")));

    // The first try is right but only leads to DebeCambiar. Then "abc" is shorter than 6, the next
    // pair differs, and the last pair matches because surrounding spaces are trimmed. Only the
    // second and third tries show a message.
    const ResultadoLogin r = entra(QStringLiteral("NUEVO"),
                                   {{QStringLiteral("~~")},
                                    {QStringLiteral("~~"), true, QStringLiteral("abc"), QStringLiteral("abc")},
                                    {QStringLiteral("~~"), true, QStringLiteral(" Nueva12 "), QStringLiteral("Nueva13")},
                                    {QStringLiteral("~~"), true, QStringLiteral(" Nueva12 "), QStringLiteral("Nueva12")}});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(resultados, (QList<Aceptar>{Aceptar::DebeCambiar, Aceptar::Sigue, Aceptar::Sigue, Aceptar::Aceptado}));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Mínimo 6 caracteres."), QStringLiteral("No coincide.")}));
    const QString despues = column(QStringLiteral("NUEVO"), QStringLiteral("USUCONTR")).toString();
    EXPECT_TRUE(SlotContra(despues, 1).startsWith(QStringLiteral("$2a$10$")));
    EXPECT_EQ(ContraMatch(QStringLiteral("Nueva12"), despues), QStringLiteral("Y"));
    // The stored value is a row of 60-character slots, the length of a bcrypt hash. A change
    // writes the new hash to slot 1 and moves the old one to slot 2.
    EXPECT_EQ(SlotContra(despues, 2), SlotContra(antes, 1));
    EXPECT_EQ(vb::ToDate(column(QStringLiteral("NUEVO"), QStringLiteral("USUBEGIN")).toDateTime()), vb::Today());

    // The new password is now remembered: setting it again is refused.
    mensajes.clear();
    // The current password is right here. The refusal comes from comparing the new one with the
    // remembered slots.
    EXPECT_FALSE(entra(QStringLiteral("NUEVO"), {{QStringLiteral("Nueva12"), true, QStringLiteral("Nueva12"), QStringLiteral("Nueva12")}}).ok);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Repetida.")});
}

TEST_F(Login, ExpiredOrTooShortPasswordsForceAChange)
{
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ACaObCo = 91;
    p.ALoMiCo = 6;
    // No date: the password counts from 1-1-2015.
    addUser(QStringLiteral("VIEJO"), QStringLiteral("Antigua1"), QStringLiteral("00000000000000"), QString(), QString(),
            QStringLiteral("0"), QVariant());
    EXPECT_EQ(FechaContra(QVariant()), vb::DateSerial(2015, 1, 1));
    // Text dates are read day first, so this is 10 February, and 08:15 p.m. becomes 20:15.
    EXPECT_EQ(FechaContra(QStringLiteral("10/02/2026 08:15:00 p.m.")), vb::DateSerial(2026, 2, 10) + vb::TimeSerial(20, 15, 0));
    EXPECT_FALSE(entra(QStringLiteral("VIEJO"), {{QStringLiteral("Antigua1")}}).ok);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::DebeCambiar});

    // A right password shorter than five characters is no way around it.
    addUser(QStringLiteral("CORTO"), QStringLiteral("abc"), QStringLiteral("00000000000000"), QString(), QString(),
            QStringLiteral("0"), QStringLiteral("2025-01-01"));
    EXPECT_FALSE(entra(QStringLiteral("CORTO"), {{QStringLiteral("abc")}}).ok);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::DebeCambiar});
    // Below the policy's minimum length it must change even when fresh.
    conn.Execute(QStringLiteral("UPDATE USU SET USUBEGIN = ? WHERE USUCLAVE = 'CORTO'"), {QStringLiteral("2026-03-09")});
    EXPECT_FALSE(entra(QStringLiteral("CORTO"), {{QStringLiteral("abc")}}).ok);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::DebeCambiar});

    addUser(QStringLiteral("BIEN"), QStringLiteral("Vigente1"), QStringLiteral("00000000000000"));
    EXPECT_TRUE(entra(QStringLiteral("BIEN"), {{QStringLiteral("Vigente1")}}).ok);
    // The 91 days of ACaObCo are added to the start date: 30 to reach 31 March, 30 more to 30
    // April and 31 more to 31 May.
    EXPECT_EQ(FechaExpiracion(vb::DateSerial(2026, 3, 1)), vb::DateSerial(2026, 5, 31));
}

TEST_F(Login, APlainOrLegacySlotBecomesAHashAtTheFirstLogOn)
{
    // Three slots padded to 60 characters: the current password as plain text, then two older ones
    // in legacy and plain form.
    const QString plain = AjustaIzquierda(QStringLiteral("clave1"), 60) + AjustaIzquierda(QStringLiteral("1000990980970"), 60)
                          + AjustaIzquierda(QStringLiteral("vieja"), 60);
    addUser(QStringLiteral("PLANO"), plain, QStringLiteral("00000000000000"));
    addUser(QStringLiteral("LEGADO"), QStringLiteral("1000990980970"), QStringLiteral("00000000000000"));
    // "abcd" has four characters, so a higher minimum would force a change instead of letting
    // LEGADO in.
    Globales().PoliticaSeguridad.ALoMiCo = 4;
    EXPECT_TRUE(entra(QStringLiteral("PLANO"), {{QStringLiteral("clave1")}}).ok);
    const QString after = column(QStringLiteral("PLANO"), QStringLiteral("USUCONTR")).toString();
    EXPECT_TRUE(SlotContra(after, 1).startsWith(QStringLiteral("$2a$10$")));
    EXPECT_FALSE(after.contains(QStringLiteral("clave1")));
    // Only slot 1 is rewritten at log on, and the older slots stay exactly as they were.
    EXPECT_EQ(after.mid(60), plain.mid(60, 180));
    // The global keeps the value as it was read, before the hash was stored.
    EXPECT_EQ(Globales().ContraUsuario, plain);

    EXPECT_TRUE(entra(QStringLiteral("LEGADO"), {{QStringLiteral("abcd")}}).ok);
    const QString legacy = column(QStringLiteral("LEGADO"), QStringLiteral("USUCONTR")).toString();
    EXPECT_EQ(FormaDeSlot(SlotContra(legacy, 1)), FormaSlot::Bcrypt);
    EXPECT_EQ(ContraMatch(QStringLiteral("abcd"), legacy), QStringLiteral("Y"));
    // The second log on runs against the new hash, which shows that the conversion kept the same
    // password valid.
    EXPECT_TRUE(entra(QStringLiteral("LEGADO"), {{QStringLiteral("abcd")}}).ok);

    // A blank first slot in front of older ones opens to nothing.
    addUser(QStringLiteral("HUECO"), AjustaIzquierda(QString(), 60) + QStringLiteral("vieja"), QStringLiteral("00000000000000"));
    EXPECT_FALSE(entra(QStringLiteral("HUECO"), {{QString()}}).ok);
    EXPECT_EQ(resultados, QList<Aceptar>{Aceptar::Sigue});
}

TEST_F(Login, AThousandWrongPasswordsLockTheUserAndNeverLogOn)
{
    Globales().PoliticaSeguridad.ABlAcIn = 3;
    addUser(QStringLiteral("OBJETIVO"), hash4(QStringLiteral("Secreta9")), QStringLiteral("00000000000000"));
    int comprobadas = 0;
    int entradas = 0;
    for (int i = 0; i < 1000; ++i) {
        // True once the user is locked, despite the name. From then on each attempt shows a
        // refusal box, which needs its answer queued beforehand.
        const bool abierto = column(QStringLiteral("OBJETIVO"), QStringLiteral("USUSSTAT")).toString() == QLatin1String("1");
        if (abierto)
            ui.answer(ui::Answer::Ok);
        if (entra(QStringLiteral("OBJETIVO"), {{QStringLiteral("intento") + vb::CStr(i)}}).ok)
            ++entradas;
        // Counts the passwords really compared. A refused user gets no dialog, so resultados stays
        // empty and adds 0: three passes add 1 each and the other 997 nothing.
        comprobadas += static_cast<int>(resultados.size());
    }
    EXPECT_EQ(entradas, 0);
    EXPECT_EQ(comprobadas, 3);
    EXPECT_EQ(column(QStringLiteral("OBJETIVO"), QStringLiteral("USUSSTAT")).toString(), QStringLiteral("1"));
    // Attempts refused by the lock do not raise the stored count.
    EXPECT_EQ(column(QStringLiteral("OBJETIVO"), QStringLiteral("UsuTries")).toInt(), 3);
    // Even the right password no longer gets in.
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("OBJETIVO"), {{QStringLiteral("Secreta9")}}).ok);
    EXPECT_TRUE(Globales().UsuarioActual.isEmpty());
}
