/*
 * Packs, recognises and checks the passwords kept in one fixed-width text per user, and applies
 * the policy to new ones. For a check, SlotContra cuts out a slot, FormaDeSlot tells its form from
 * its shape alone, and SlotCoincide compares in that form. A new password goes through
 * ValidaContra, is looked for among the remembered slots by ContraMatch, is hashed by Encrypt and
 * is put in front by NuevoUSUCONTR. The policy and the initial password's hash are read from
 * Globales() at the time of the call.
 */
#include "core/security/Contrasenas.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QCoreApplication>

namespace vt {

namespace {

const QString kMayusculas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kMinusculas = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kDigitos = QStringLiteral("1234567890");
const QString kSimbolos = QString::fromUtf8("|°!#$&/()=?\\@+*{[}]<>;.:-_");

bool contieneAlguno(const QString& texto, const QString& conjunto)
{
    for (const QChar c : texto)
        if (conjunto.contains(c))
            return true;
    return false;
}

bool tieneDerecho(const QString& poder, Derecho d)
{
    // The enum value is the 1-based position in the rights text. A text too short to reach it
    // gives an empty piece, and the right is denied.
    return vb::Mid(poder, static_cast<int>(d), 1) == QLatin1String("1");
}

} // namespace

QString SlotContra(const QString& guardado, int i)
{
    // Slot 1 starts at character 1, slot 2 at 60 * 2 - 59 = 61. The trim takes off the padding,
    // which would otherwise upset the length tests of FormaDeSlot.
    return vb::Trim(vb::Mid(guardado, static_cast<qsizetype>(AnchoSlot) * i - (AnchoSlot - 1), AnchoSlot));
}

FormaSlot FormaDeSlot(const QString& slot)
{
    if (slot.size() == 60 && (slot.startsWith(QLatin1String("$2a$")) || slot.startsWith(QLatin1String("$2b$"))
                              || slot.startsWith(QLatin1String("$2y$"))))
        return FormaSlot::Bcrypt;
    // The old encoding has three digits per character plus one key digit: two characters give 7,
    // and (7 - 1) % 3 is 0.
    if (slot.size() >= 4 && (slot.size() - 1) % 3 == 0) {
        bool digits = true;
        for (const QChar c : slot)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            return FormaSlot::Legado;
    }
    return FormaSlot::Plano;
}

// Goes from the last character to the first, adding 2 * k * position to each code. "AB" with k = 3
// gives 66 + 12 = 078, then 65 + 6 = 071, then the key: 0780713. A sum above 999 keeps its last
// three digits only.
QString CodificaLegado(const QString& contra, int k)
{
    QString out;
    for (qsizetype j = contra.size(); j >= 1; --j) {
        const qint64 code = vb::Asc(contra.mid(j - 1, 1)) + 2LL * k * j;
        QString g = vb::CStr(code);
        g = g.size() > 3 ? g.right(3) : QString(3 - g.size(), QLatin1Char('0')) + g;
        out += g;
    }
    return out + vb::CStr(k);
}

bool SlotCoincide(const QString& contra, const QString& slot)
{
    switch (FormaDeSlot(slot)) {
    case FormaSlot::Bcrypt:
        return crypto::BcryptVerify(contra, slot);
    case FormaSlot::Legado:
        // The slot's last digit is the key it was made with, so the typed text is encoded with
        // that key and the two encodings are compared; nothing is decoded.
        return CodificaLegado(contra, slot.back().digitValue()) == slot;
    case FormaSlot::Plano:
        break;
    }
    // An empty slot also ends here and equals an empty text, so a caller checking a log-on must
    // rule out an empty slot first.
    return contra == slot;
}

QString ContraMatch(const QString& contra, const QString& guardado, const QString& pedido)
{
    // With AMeCoAn at 3 and a match in the second slot the result is NYN. Slots beyond the stored
    // text are empty and give N for a non-empty password.
    const int n = pedido.isEmpty() ? 1 : Globales().PoliticaSeguridad.AMeCoAn;
    QString r;
    for (int i = 1; i <= n; ++i)
        r += SlotCoincide(contra, SlotContra(guardado, i)) ? QLatin1Char('Y') : QLatin1Char('N');
    return r;
}

QString Encrypt(const QString& contra)
{
    // Pending window events are handled before the slow hash starts, so their handlers run inside
    // this call.
    QCoreApplication::processEvents();
    const QString h = crypto::BcryptHash(contra, crypto::DefaultWorkFactor);
    if (h.isEmpty())
        ReportError(QStringLiteral("Module1. Encrypt()."), {5, QStringLiteral("bcrypt"), QStringLiteral("The password could not be hashed")},
                    QStringLiteral("\n\n"));
    return h;
}

QString ValidaContra(const QString& contra)
{
    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    if (contra.size() < p.ALoMiCo) {
        MensajeTemporal(ReemplazaPrimero(LangText(5, 8), QStringLiteral("%1"), vb::CStr(static_cast<int>(p.ALoMiCo))),
                 ui::Icon::Exclamation, 3);
        return QStringLiteral("ALoMiCo");
    }
    const QString todos = kMayusculas + kMinusculas + kDigitos + kSimbolos;
    for (qsizetype i = 0; i < contra.size(); ++i) {
        if (!todos.contains(contra[i])) {
            // The position and the character are shown: the user typing a new
            // password needs them, and the box never shows the rest.
            MensajeTemporal(QStringLiteral("Position ") + vb::CStr(static_cast<qint64>(i + 1)) + QStringLiteral(" [") + contra[i]
                         + QStringLiteral("]\r\n") + LangText(33, 8) + QStringLiteral("\r\n") + todos,
                     ui::Icon::Exclamation, 4);
            return QStringLiteral("BadChar");
        }
    }
    // Tested in this order after length and characters, so a password breaking two rules is
    // reported for the first alone. A rule applies when its policy value is 1.
    const struct {
        qint16 on;
        const QString* set;
        int text;
        const char* key;
    } rules[] = {{p.ACoCoMa, &kMayusculas, 13, "ACoCoMa"},
                 {p.ACoCoMi, &kMinusculas, 14, "ACoCoMi"},
                 {p.ACoCoNu, &kDigitos, 15, "ACoCoNu"},
                 {p.ACoCoSi, &kSimbolos, 16, "ACoCoSi"}};
    for (const auto& r : rules) {
        if (r.on == 1 && !contieneAlguno(contra, *r.set)) {
            MensajeTemporal(LangText(r.text, 8) + QStringLiteral("\r\n") + *r.set, ui::Icon::None, 3);
            return QLatin1String(r.key);
        }
    }
    return QStringLiteral("OK");
}

QString NuevoUSUCONTR(const QString& nuevaForma, const QString& anterior)
{
    // The first 180 characters of the old value are slots 1 to 3, which become 2 to 4. The new
    // form must take up exactly 60 characters, or the slots behind it would no longer start where
    // SlotContra looks.
    return AjustaIzquierda(nuevaForma, AnchoSlot) + vb::Left(anterior, AnchoSlot * (SlotsContra - 1));
}

QString ReemplazaSlot1(const QString& guardado, const QString& nuevaForma)
{
    // Copies from character 61 on, so the remembered passwords keep their places when the current
    // one only changes its form.
    return AjustaIzquierda(nuevaForma, AnchoSlot) + vb::Mid(guardado, AnchoSlot + 1, AnchoSlot * (SlotsContra - 1));
}

bool ExisteOtroAdministrador(const db::Conexion& conexion, const QString& usuario)
{
    db::Recordset rs;
    // In SQL a Null USUPROFI does not satisfy USUPROFI<>?, so without the null test such users
    // would drop out.
    rs.Open(QStringLiteral("Select USU.USUPROFI, USU.USUPODER, USU_1.USUPODER AS USUPODER1 from USU left join USU as USU_1 "
                           "on USU.USUPROFI = USU_1.USUCLAVE where (USU.USUCLAVE<>?) and (USU.USUPROFI<>? or USU.USUPROFI is null) "
                           "and (USU.USUSSTAT='0')"),
            conexion, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {usuario, usuario});
    while (!rs.Eof()) {
        // A profile replaces the user's own rights altogether. If the profile has no row, the left
        // join gives a Null USUPODER1 and the user counts as having no rights.
        const QString poder = vb::Trim(rs.value(QStringLiteral("USUPROFI")).toString()).isEmpty()
                                  ? rs.value(QStringLiteral("USUPODER")).toString()
                                  : rs.value(QStringLiteral("USUPODER1")).toString();
        if (tieneDerecho(poder, Derecho::Configurar) && tieneDerecho(poder, Derecho::Seguridad))
            return true;
        rs.MoveNext();
    }
    return false;
}

int CuentaUsuariosPerfil(const db::Conexion& conexion, const QString& usuario)
{
    // An empty key would otherwise match the users whose USUPROFI is an empty text, those without
    // a profile.
    if (usuario.isEmpty())
        return 0;
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from USU where USUPROFI = ?"), conexion, db::CursorType::Static,
            db::LockType::ReadOnly, {usuario});
    return static_cast<int>(rs.RecordCount());
}

bool EsClaveInicial(const QString& contra)
{
    const QString& h = Globales().ClaveInicial;
    return !h.isEmpty() && crypto::BcryptVerify(contra, h);
}

QString ContraInicialGuardada()
{
    return Globales().ClaveInicial;
}

} // namespace vt
