/*
 * Checks how passwords are stored, compared, rotated and validated, and how administrators are
 * counted. A stored password field is a row of 60-character slots with the current password first;
 * each slot's own text decides whether it is compared as plain text, as digit codes or as bcrypt.
 * The slot tests work on strings alone, while the validation test reads the policy in Globales()
 * and the messages collected in mensajes. The administrator test builds up rows in USU step by
 * step, so each expectation there depends on the inserts and updates before it.
 */
#include "SeguridadFixture.h"

#include "core/security/Contrasenas.h"
#include "core/Utilidades.h"
#include "platform/crypto/Bcrypt.h"

using namespace vt;
using vt::test::SeguridadFixture;

namespace {

// Builds a stored field by padding each entry to 60 characters, so entry i starts at offset 60 *
// i; four entries give 240 characters.
QString stored4(const QStringList& s)
{
    QString out;
    for (const QString& x : s)
        out += AjustaIzquierda(x, 60);
    return out;
}

} // namespace

// GoogleTest names the suite after the fixture class, so this empty subclass gives these tests
// their own suite name.
class Contrasenas : public SeguridadFixture {};

TEST_F(Contrasenas, EachStoredFormComparesInItsOwnWay)
{
    const QString hash = crypto::BcryptHash(QStringLiteral("Secreta1"), 4);
    // 4 + 56 characters give the 60 of a bcrypt hash, so only the prefix can tell this text from a
    // real one.
    const QString sixty = QStringLiteral("$2x$") + QString(56, QLatin1Char('a'));
    const struct {
        const char* typed;
        QString slot;
        bool match;
    } cases[] = {
        {"abc123", QStringLiteral("abc123"), true},
        {"ABC123", QStringLiteral("abc123"), false},
        // Key digit 0: the ANSI codes of "abcd" as three digits each, last character first.
        {"abcd", QStringLiteral("1000990980970"), true},
        {"abce", QStringLiteral("1000990980970"), false},
        // Key digit 3 adds 6 per position: 'a'+6 = 103, 'b'+12 = 110.
        {"ab", QStringLiteral("1101033"), true},
        {"Secreta1", hash, true},
        {"secreta1", hash, false},
        {"$2x$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", sixty, true},
        {"", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SlotCoincide(QString::fromUtf8(c.typed), c.slot), c.match);
    }
    EXPECT_EQ(FormaDeSlot(sixty), FormaSlot::Plano);
    // A digit code needs three digits per character plus the key digit, so 123 is too short and
    // stays plain, while 1234 is one code, 123, with key 4.
    EXPECT_EQ(FormaDeSlot(QStringLiteral("123")), FormaSlot::Plano);
    EXPECT_EQ(FormaDeSlot(QStringLiteral("1234")), FormaSlot::Legado);
    // mid(4) drops the four-character prefix and keeps the rest of the hash, so $2b$ and $2y$ are
    // shown to be read like the prefix the hash came with.
    EXPECT_EQ(FormaDeSlot(QStringLiteral("$2b$") + hash.mid(4)), FormaSlot::Bcrypt);
    EXPECT_TRUE(SlotCoincide(QStringLiteral("Secreta1"), QStringLiteral("$2y$") + hash.mid(4)));
}

TEST_F(Contrasenas, ContraMatchComparesTheRememberedSlots)
{
    const QString stored = stored4({QStringLiteral("nueva1"), QStringLiteral("vieja1")});
    EXPECT_EQ(ContraMatch(QStringLiteral("nueva1"), stored), QStringLiteral("Y"));
    // Without ALL only slot 1 is compared, so the previous password in slot 2 gives N.
    EXPECT_EQ(ContraMatch(QStringLiteral("vieja1"), stored), QStringLiteral("N"));
    Globales().PoliticaSeguridad.AMeCoAn = 4;
    // With AMeCoAn at 4, ALL returns one letter per slot, newest first: vieja1 sits in slot 2,
    // hence NYNN.
    EXPECT_EQ(ContraMatch(QStringLiteral("vieja1"), stored, QStringLiteral("ALL")), QStringLiteral("NYNN"));
    // Slots 3 and 4 were never set: a new password gives "N" for them.
    EXPECT_EQ(ContraMatch(QStringLiteral("otra11"), stored, QStringLiteral("ALL")), QStringLiteral("NNNN"));
    EXPECT_EQ(ContraMatch(QStringLiteral("x"), QString(), QStringLiteral("ALL")), QStringLiteral("NNNN"));
}

TEST_F(Contrasenas, ChangingMovesEverySlotDownAndDropsTheOldest)
{
    const QString stored = stored4({QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    const QString next = NuevoUSUCONTR(QStringLiteral("e"), stored);
    EXPECT_EQ(next.size(), 240);
    EXPECT_EQ(next, stored4({QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b")}));
    // Replacing slot 1 moves nothing: c, b and a keep their places, unlike the change above, which
    // drops a.
    EXPECT_EQ(ReemplazaSlot1(stored, QStringLiteral("D")),
              stored4({QStringLiteral("D"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // Slots count from 1 and come back without their padding; a slot past the end of the text is
    // empty.
    EXPECT_EQ(SlotContra(stored, 4), QStringLiteral("a"));
    EXPECT_EQ(SlotContra(QStringLiteral("x"), 2), QString());
}

TEST_F(Contrasenas, EncryptWritesTheA10Form)
{
    const QString h = Encrypt(QStringLiteral("Planta#7"));
    EXPECT_TRUE(h.startsWith(QStringLiteral("$2a$10$")));
    EXPECT_EQ(ContraMatch(QStringLiteral("Planta#7"), h), QStringLiteral("Y"));
}

TEST_F(Contrasenas, ValidaContraStopsAtTheFirstRuleBroken)
{
    // A reference into the global policy, so each assignment below takes effect at the next
    // ValidaContra call.
    PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    p.ALoMiCo = 6;
    p.ACoCoMa = 1;
    p.ACoCoNu = 1;
    const struct {
        const char* password;
        const char* result;
        const char* message;
    } cases[] = {
        // Too short fails before any character is looked at.
        {"añ", "ALoMiCo", "Mínimo 6 caracteres."},
        {"abcdeño", "BadChar", "Position 6 [ñ]\r\nPermitidos:\r\nABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890|°!#$&/()=?\\@+*{[}]<>;.:-_"},
        {"abcdefg", "ACoCoMa", "Mayúscula\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"Abcdefg", "ACoCoNu", "Número\r\n1234567890"},
        {"Abcdef1", "OK", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Cleared on each pass so that the size check below proves one message per failing
        // password, even if it breaks several rules.
        mensajes.clear();
        EXPECT_EQ(ValidaContra(QString::fromUtf8(c.password)), QLatin1String(c.result));
        if (c.message) {
            ASSERT_EQ(mensajes.size(), 1);
            EXPECT_EQ(mensajes[0].texto, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(mensajes.isEmpty());
        }
    }
    // The uppercase and digit rules are switched off so that they cannot fail ahead of the rule
    // under test. ABCDEF has exactly the minimum of 6 characters and lacks only a lowercase
    // letter.
    p.ACoCoMa = p.ACoCoNu = 0;
    p.ACoCoMi = 1;
    EXPECT_EQ(ValidaContra(QStringLiteral("ABCDEF")), QStringLiteral("ACoCoMi"));
    p.ACoCoMi = 0;
    p.ACoCoSi = 1;
    EXPECT_EQ(ValidaContra(QStringLiteral("abcdef")), QStringLiteral("ACoCoSi"));
    EXPECT_EQ(ValidaContra(QStringLiteral("abc{ef")), QStringLiteral("OK"));
}

TEST_F(Contrasenas, AnotherAdministratorIgnoresHimselfHisDependantsAndInactiveUsers)
{
    addUser(QStringLiteral("JEFE"), QString());
    addUser(QStringLiteral("AYUDA"), QString(), QStringLiteral("00000000000000"), QStringLiteral("JEFE"));
    addUser(QStringLiteral("BAJA"), QString(), QStringLiteral("11111111111111"), QString(), QString(), QStringLiteral("1"));
    // OPER holds every right but the eleventh and still does not count as an administrator; BAJA
    // holds all fourteen but is inactive.
    addUser(QStringLiteral("OPER"), QString(), QStringLiteral("11111111110111"));
    EXPECT_FALSE(ExisteOtroAdministrador(conn, QStringLiteral("JEFE")));
    // The one user counted is AYUDA, whose profile is JEFE. A blank key counts nobody, although
    // BAJA was added with a blank profile.
    EXPECT_EQ(CuentaUsuariosPerfil(conn, QStringLiteral("JEFE")), 1);
    EXPECT_EQ(CuentaUsuariosPerfil(conn, QString()), 0);

    // An active user whose profile is an administrator counts, by the profile's rights.
    addUser(QStringLiteral("ADMIN2"), QString(), QStringLiteral("10000000001000"));
    addUser(QStringLiteral("SUPLE"), QString(), QStringLiteral("00000000000000"), QStringLiteral("ADMIN2"));
    // Status 2 keeps ADMIN2 from counting himself, yet his rights still reach SUPLE, who has none
    // of his own. The answer therefore turns false again once SUPLE gets status 1.
    conn.Execute(QStringLiteral("UPDATE USU SET USUSSTAT = '2' WHERE USUCLAVE = 'ADMIN2'"));
    EXPECT_TRUE(ExisteOtroAdministrador(conn, QStringLiteral("JEFE")));
    // An administrator whose profile is Null is another administrator too:
    // a comparison with Null alone would pass him over and keep JEFE from
    // being changed although JEFE is not the last one.
    conn.Execute(QStringLiteral("UPDATE USU SET USUSSTAT = '1' WHERE USUCLAVE = 'SUPLE'"));
    EXPECT_FALSE(ExisteOtroAdministrador(conn, QStringLiteral("JEFE")));
    addUser(QStringLiteral("SOLO"), QString(), QStringLiteral("10000000001000"));
    conn.Execute(QStringLiteral("UPDATE USU SET USUPROFI = NULL WHERE USUCLAVE = 'SOLO'"));
    EXPECT_TRUE(ExisteOtroAdministrador(conn, QStringLiteral("JEFE")));
    // A key that tries to widen the query is just a key.
    EXPECT_EQ(CuentaUsuariosPerfil(conn, QStringLiteral("x' or '1'='1")), 0);
}
