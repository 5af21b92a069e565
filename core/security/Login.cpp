/*
 * Decides whether a user may log on and, if so, fills the global state of the session.
 * EligeUsuario reads the row, hands a SesionContra to the dialog through the callback and goes on
 * unless Cancelar comes back set. For the dialog, ContraFormLoad settles old tries and locks, and
 * ContraAceptar then checks the typed text, counts failures and stores changes. The session
 * carries the try count from one to the other, so the load has to come first. VerificaContraFirma
 * uses the same load and failure count for a signature, with no dialog.
 */
#include "core/security/Login.h"

#include "core/security/Contrasenas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Null counts as 0. A text column is read by its leading number, so "2 " gives 2 and a text
// without one gives 0.
double numero(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return vb::Val(v.toString());
    return v.toDouble();  // Qt form: a numeric column already holds a number, no text is read
}

// Brings forms such as "10:15 a. m." to "10:15 am" before comoFecha puts the text to IsDate; the
// blank between the letters may be missing.
QString normalizaAmPm(QString t)
{
    static const QRegularExpression am(QStringLiteral("a\\.\\s*m\\."), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pm(QStringLiteral("p\\.\\s*m\\."), QRegularExpression::CaseInsensitiveOption);
    t.replace(am, QStringLiteral("am"));
    t.replace(pm, QStringLiteral("pm"));
    return t;
}

// A date column or a date written as text; `ok` false when it is neither.
double comoFecha(const QVariant& v, bool* ok)
{
    *ok = false;
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime) {
        *ok = true;
        return vb::ToDate(v.toDateTime());
    }
    if (v.typeId() == QMetaType::QDate) {
        *ok = true;
        return vb::ToDate(v.toDate());
    }
    const QString t = normalizaAmPm(vb::Trim(v.toString()));
    if (t.isEmpty() || !vb::IsDate(t))
        return 0;
    *ok = true;
    return vb::CDate(t);
}

// Dates written into the catalog: the invariant text every reader takes.
QString fechaHoraTexto(double d)
{
    return vb::FormatDate(d, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

// Builds text for message boxes only. The statements that are run bind the key as a parameter, so
// this result must not be executed.
QString consultaMostrada(const QString& inicio, const QString& clave)
{
    return inicio + QLatin1Char('\'') + clave + QLatin1Char('\'');
}

// Whole minutes of a policy have passed since `desde`: elapsed seconds
// against 60 per minute, so a lock set at 09:00:50 is not over at 09:01:00.
bool minutosCumplidos(double desde, double minutos)
{
    return vb::DateDiff(QStringLiteral("s"), desde, vb::Now()) >= 60.0 * minutos;
}

// The lock rule of a user in state 1; true when the login may go on (after
// an automatic unlock, which is written), false after the refusal box.
bool reglaBloqueo(db::Conexion& c, const QString& clave, double ultimo, qint64& intentos)
{
    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    const QString base = clave + kCrLf + LangText(8, 8);
    // Below 1 there is no automatic unlock: the lock holds however long ago the last try was.
    if (p.ADeAuMi < 1) {
        ui::MsgBox(base, ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    if (minutosCumplidos(ultimo, p.ADeAuMi)) {
        // State and count are cleared together. A count left at the limit would lock the user
        // again at the next wrong password.
        c.Execute(QStringLiteral("UPDATE USU SET USUSSTAT = '0', UsuTries = 0 WHERE USUCLAVE = ?"), {clave});
        intentos = 0;
        return true;
    }
    // Complete minutes gone by, rounded down: with ADeAuMi at 15 and 130 seconds elapsed, 130 / 60
    // is 2 and the box shows 13. As the full time has not passed here, the number shown is at
    // least 1.
    const qint64 pasados = vb::DateDiff(QStringLiteral("s"), ultimo, vb::Now()) / 60;
    ui::MsgBox(base + kCrLf + kCrLf + ReemplazaPrimero(LangText(34, 8), QStringLiteral("%1"), vb::CStr(p.ADeAuMi - pasados)),
               ui::Buttons::Ok, ui::Icon::Critical);
    return false;
}

// Goes through the users with an address in key order and notifies the first two whose rights text
// has "1" in position 11. The profile's rights are used when they are not empty, else the user's
// own.
void correoBloqueo(const db::Conexion& c, const QString& mensaje)
{
    db::Recordset rs;
    rs.Open(QStringLiteral("Select USU.USUCLAVE, USU.USUEMAIL, USU.USUPODER, USU_1.USUPODER AS USU1PODER from USU left join "
                           "USU as USU_1 on USU.USUPROFI = USU_1.USUCLAVE where ((USU.USUEMAIL)<>'') order by USU.USUCLAVE;"),
            c, db::CursorType::Static, db::LockType::ReadOnly);
    if (rs.Eof()) {
        ui::MsgBox(rs.Source() + QStringLiteral("\nANoBlAd Not Found"));
        return;
    }
    int enviados = 0;
    while (!rs.Eof() && enviados < 2) {
        const QString perfil = texto(rs.value(QStringLiteral("USU1PODER")));
        const QString poder = perfil.isEmpty() ? texto(rs.value(QStringLiteral("USUPODER"))) : perfil;
        if (vb::Mid(poder, 11, 1) == QLatin1String("1")) {
            const QString para = texto(rs.value(QStringLiteral("USUEMAIL")));
            if (Globales().Mail)
                {
                CorreoAuto c;
                c.Modo = QStringLiteral("AUTO");
                c.Para = para;
                c.Content = QStringLiteral("<Content2>");
                c.Param1 = mensaje;
                Globales().Mail(c);
            }
            else
                qWarning().noquote() << QStringLiteral("Lock notice to %1 could not be sent: no mail sender is installed.").arg(para);
            // Counted even when no mail sender is installed, so the warnings in the log stop at
            // two as well.
            ++enviados;
        }
        rs.MoveNext();
    }
}

// Counts one wrong password and tells the dialog whether to stay open. The count is raised before
// it is compared, so with ABlAcIn at 3 the third failure is the one that locks. The state of the
// session is changed along with the row.
Aceptar intentoFallido(db::Conexion& c, SesionContra& s)
{
    const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
    const QString clave = vb::Trim(s.ClaveUsu);
    ++s.Intentos;
    QString msg = LangText(16, 0) + QLatin1Char(' ') + s.ClaveUsu + kCrLf + LangText(1, 8) + QLatin1Char(' ')
                  + vb::CStr(s.Intentos);
    // With no limit in the policy the count lives in the session alone; nothing is written to the
    // catalog.
    if (p.ABlAcIn == 0) {
        MensajeTemporal(msg, ui::Icon::Exclamation, 3);
        return Aceptar::Sigue;
    }
    const double ahora = vb::Now();
    s.UltimoIntento = ahora;
    if (s.Intentos >= p.ABlAcIn) {
        msg = vb::GeneralDate(ahora) + kCrLf + msg + QStringLiteral(" / ") + vb::CStr(static_cast<int>(p.ABlAcIn));
        db::Recordset rs;
        rs.Open(QStringLiteral("Select USU.USUSSTAT, USU.USUPODER, USU.USUTries, USU.USUTryTi, USU_1.USUPODER AS USU1PODER "
                               "from USU left join USU as USU_1 on USU.USUPROFI = USU_1.USUCLAVE where USU.USUCLAVE=?"),
                c, db::CursorType::Static, db::LockType::ReadOnly, {clave});
        // The user's row has gone since it was read, so there is nothing to lock and the session
        // is closed as refused.
        if (rs.Eof()) {
            ui::MsgBox(consultaMostrada(QStringLiteral("Select USU.USUSSTAT ... where USU.USUCLAVE="), clave) + QStringLiteral("\nNot Found"));
            s.Cancelar = true;
            return Aceptar::Bloqueado;
        }
        const QString perfil = texto(rs.value(QStringLiteral("USU1PODER")));
        const QString poder = perfil.isEmpty() ? texto(rs.value(QStringLiteral("USUPODER"))) : perfil;
        rs.Close();
        // A user holding right 11, by himself or through his profile, gets his tries recorded but
        // USUSSTAT is left as it is. The session still ends as Bloqueado below.
        if (vb::Mid(poder, 11, 1) != QLatin1String("1")) {
            c.Execute(QStringLiteral("UPDATE USU SET UsuTries = ?, USUTryTi = ?, USUSSTAT = '1' WHERE USUCLAVE = ?"),
                      {s.Intentos, fechaHoraTexto(ahora), clave});
            msg += kCrLf + LangText(8, 8);
        } else {
            c.Execute(QStringLiteral("UPDATE USU SET UsuTries = ?, USUTryTi = ? WHERE USUCLAVE = ?"),
                      {s.Intentos, fechaHoraTexto(ahora), clave});
        }
        // Sent after the message is complete, so the notice carries the time, the count against
        // the limit and, where the user was locked, that text too.
        if (p.ANoBlAd == 1)
            correoBloqueo(c, msg);
        s.Cancelar = true;
        MensajeTemporal(msg, ui::Icon::Exclamation, 4);
        return Aceptar::Bloqueado;
    }
    // Written at each failure below the limit, so closing and reopening the dialog does not
    // restart the count: ContraFormLoad reads these two columns back.
    c.Execute(QStringLiteral("UPDATE USU SET UsuTries = ?, USUTryTi = ? WHERE USUCLAVE = ?"),
              {s.Intentos, fechaHoraTexto(ahora), clave});
    msg += QStringLiteral(" / ") + vb::CStr(static_cast<int>(p.ABlAcIn));
    // One try is left: with a limit of 3 this holds after the second failure, and the box adds the
    // AInFaCe minutes.
    if (p.ABlAcIn == s.Intentos + 1)
        msg += kCrLf + kCrLf + ReemplazaPrimero(LangText(34, 8), QStringLiteral("%1"), vb::CStr(static_cast<int>(p.AInFaCe)));
    MensajeTemporal(msg, ui::Icon::Exclamation, 3);
    return Aceptar::Sigue;
}

// A null nuevoBegin leaves USUBEGIN untouched, so storing the same password in a new form does not
// extend its life. When no row matches, a box is shown and the caller carries on.
void escribeContra(db::Conexion& c, const QString& clave, const QString& guardado, const QString* nuevoBegin)
{
    qint64 n = 0;
    if (nuevoBegin)
        n = c.Execute(QStringLiteral("UPDATE USU SET USUCONTR = ?, USUBEGIN = ? WHERE USUCLAVE = ?"), {guardado, *nuevoBegin, clave});
    else
        n = c.Execute(QStringLiteral("UPDATE USU SET USUCONTR = ? WHERE USUCLAVE = ?"), {guardado, clave});
    if (n == 0)
        ui::MsgBox(consultaMostrada(QStringLiteral("Select * from USU where USUCLAVE="), clave) + QStringLiteral("\nNot Found"));
}

} // namespace

double FechaContra(const QVariant& usuBegin)
{
    bool ok = false;
    const double d = comoFecha(usuBegin, &ok);
    // An unreadable or missing date falls back to an old one rather than today, so an expiry
    // policy does not take such a password for a new one.
    return ok ? d : vb::DateSerial(2015, 1, 1);
}

double FechaExpiracion(double begin)
{
    // Dates are numbers of days: 1 January plus 90 is 1 April in a common year. ContraExpirada
    // compares with the present time, so the password has expired once that day has begun.
    return begin + Globales().PoliticaSeguridad.ACaObCo;
}

bool ContraExpirada(double begin)
{
    // A span of 0 switches expiry off; without this test each password would expire on the day it
    // was set.
    return Globales().PoliticaSeguridad.ACaObCo > 0 && vb::Now() > FechaExpiracion(begin);
}

bool CambioForzado(const QString& contra, double begin)
{
    // The initial-password test comes last because it costs a bcrypt check; the two cheap tests
    // spare it when either holds.
    return contra.size() < Globales().PoliticaSeguridad.ALoMiCo || ContraExpirada(begin) || EsClaveInicial(contra);
}

// Prepares the session before a password is typed. NoEncontrado leaves Cancelar as it was, while
// both refusals and a database error set it, so callers should test the returned value as well.
CargaContra ContraFormLoad(const db::Conexion& conexion, SesionContra& s)
{
    db::Conexion c = conexion;
    const QString clave = vb::Trim(s.ClaveUsu);
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("Select USUSStat, USUTries, USUTryTi from USU where USUCLAVE=?"), c, db::CursorType::Static,
                db::LockType::ReadOnly, {clave});
        if (rs.Eof()) {
            ui::MsgBox(consultaMostrada(QStringLiteral("Select USUSStat, USUTries, USUTryTi from USU where USUCLAVE="), clave)
                       + QStringLiteral("\nNot Found"));
            return CargaContra::NoEncontrado;
        }
        // A Null state reads as 0 and is treated as active here.
        const int estado = static_cast<int>(numero(rs.value(0)));
        s.Intentos = static_cast<qint64>(numero(rs.value(1)));
        bool ok = false;
        const double t = comoFecha(rs.value(2), &ok);
        // Without a readable time the waiting period is measured from now, so neither the count
        // nor a lock with a positive wait runs out at this load.
        s.UltimoIntento = ok ? t : vb::Now();
        rs.Close();
        const PoliticaSeguridadT& p = Globales().PoliticaSeguridad;
        // Restarts the count of active users only. A locked user has his own waiting time,
        // ADeAuMi, which reglaBloqueo applies and which clears the count as well.
        if (estado == 0 && s.Intentos > 0 && p.AInFaCe > 0
            && minutosCumplidos(s.UltimoIntento, p.AInFaCe)) {
            c.Execute(QStringLiteral("UPDATE USU SET UsuTries = 0 WHERE USUCLAVE = ?"), {clave});
            s.Intentos = 0;
        }
        if (estado == 1 && !reglaBloqueo(c, clave, s.UltimoIntento, s.Intentos)) {
            s.Cancelar = true;
            return CargaContra::Rechazada;
        }
        // Suspended users are never listed; one reached some other way is refused.
        if (estado == 2) {
            s.Cancelar = true;
            return CargaContra::Rechazada;
        }
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("Contra. Form_Load."), ToErrorInfo(e), QString(), ui::Icon::Critical);
        s.Cancelar = true;
        return CargaContra::Rechazada;
    }
    return CargaContra::Abierta;
}

// Checks the current password first, even for a change, so a wrong one is counted before anything
// about the new password is looked at. Each refusal of the new password returns Sigue before any
// write, which leaves row and session as they were.
Aceptar ContraAceptar(const db::Conexion& conexion, SesionContra& s, const QString& contra, bool cambiar,
                      const QString& nueva, const QString& repetida)
{
    db::Conexion c = conexion;
    const QString clave = vb::Trim(s.ClaveUsu);
    try {
        const QString actual = SlotContra(s.Hash, 1);
        // A blank current slot (older slots kept behind it) is no password
        // that an empty text may open.
        if (actual.isEmpty() || !SlotCoincide(contra, actual))
            return intentoFallido(c, s);
        // Returns before anything is stored. The dialog is expected to call again with cambiar
        // set, and the current password is then checked once more.
        if (!cambiar && CambioForzado(contra, s.Begin))
            return Aceptar::DebeCambiar;
        // A slot kept in the clear or in the old encoding becomes a hash now
        // that the password is known, before anything moves it down.
        QString guardado = s.Hash;
        // If hashing fails, the old form stays in guardado and the log-on can still go on; the
        // conversion is tried again next time.
        if (FormaDeSlot(actual) != FormaSlot::Bcrypt) {
            const QString h = Encrypt(contra);
            if (!h.isEmpty())
                guardado = ReemplazaSlot1(s.Hash, h);
        }
        // Without a change the row is written only when the form of slot 1 was converted, and the
        // date is kept.
        if (!cambiar) {
            if (guardado != s.Hash) {
                escribeContra(c, clave, guardado, nullptr);
                s.Hash = guardado;
            }
            return Aceptar::Aceptado;
        }
        const QString n = vb::Trim(nueva);
        const QString r = vb::Trim(repetida);
        if (ValidaContra(n) != QLatin1String("OK"))
            return Aceptar::Sigue;
        const int recordadas = Globales().PoliticaSeguridad.AMeCoAn;
        // With AMeCoAn at 3 the answer must be NNN; one Y means the new password is among the
        // remembered ones, the current one included. At 0 both sides are empty and reuse is not
        // checked. The std::max keeps a negative policy value from becoming a negative length.
        if (ContraMatch(n, guardado, QStringLiteral("ALL")) != QString(std::max(recordadas, 0), QLatin1Char('N'))) {
            MensajeTemporal(LangText(6, 8), ui::Icon::Exclamation, 3);
            return Aceptar::Sigue;
        }
        if (n != r) {
            MensajeTemporal(LangText(7, 8), ui::Icon::None, 3);
            return Aceptar::Sigue;
        }
        // The hash is made before the write, so a failed one leaves the old password in force.
        const QString h = Encrypt(n);
        if (h.isEmpty())
            return Aceptar::Sigue;
        // Built from guardado and not from s.Hash, so the password moving down to slot 2 is
        // already in its converted form.
        const QString nuevoGuardado = NuevoUSUCONTR(h, guardado);
        const QString hoy = vb::FormatDate(vb::Today(), QStringLiteral("yyyy-mm-dd"));
        escribeContra(c, clave, nuevoGuardado, &hoy);
        // The session follows the row, so a later call with the same session checks against the
        // new password and its new date.
        s.Hash = nuevoGuardado;
        s.Begin = vb::Today();
        return Aceptar::Aceptado;
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Contra. bAceptar_Click."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
    return Aceptar::Sigue;
}

// Result ok stays false on each early return, and the user's identity and rights are set only
// after the lock and password checks.
ResultadoLogin EligeUsuario(const db::Conexion& conexion, const QString& claveLista, const QString& descripcion,
                            const PideContra& pide)
{
    ResultadoLogin res;
    db::Conexion c = conexion;
    const QString clave = vb::Trim(claveLista);
    res.textoLista = claveLista + QStringLiteral("  ") + descripcion;
    EstadoGlobal& g = Globales();
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("Select * from USU where USUCLAVE=?"), c, db::CursorType::Static, db::LockType::ReadOnly, {clave});
        if (rs.Eof()) {
            ui::MsgBox(clave + QStringLiteral(" Not Found\n"));
            return res;
        }
        const int estado = static_cast<int>(numero(rs.value(QStringLiteral("USUSSTAT"))));
        const QString contr = texto(rs.value(QStringLiteral("USUCONTR")));
        g.EstacionActual = texto(rs.value(QStringLiteral("USUESTAC")));
        if (estado == 2)
            return res;
        if (estado == 1) {
            if (g.PoliticaSeguridad.ADeAuMi == 0) {
                ui::MsgBox(clave + kCrLf + LangText(8, 8), ui::Buttons::Ok, ui::Icon::Critical);
                return res;
            }
            // A user with a password has his lock judged by the dialog's load. One without opens
            // no dialog, so the rule is applied here.
            if (vb::Trim(contr).isEmpty()) {
                bool ok = false;
                const double t = comoFecha(rs.value(QStringLiteral("UsuTryTi")), &ok);
                qint64 intentos = 0;
                if (!reglaBloqueo(c, clave, ok ? t : vb::Now(), intentos))
                    return res;
            }
        }
        if (!vb::Trim(contr).isEmpty()) {
            SesionContra s;
            s.ClaveUsu = claveLista;
            s.Hash = contr;
            s.Begin = FechaContra(rs.value(QStringLiteral("USUBEGIN")));
            // Without a dialog to ask there is no log-on.
            if (!pide)
                return res;
            pide(s);
            // The callback returns nothing, so Cancelar is the only sign of a refusal: a dialog
            // closed without an accepted password must set it.
            if (s.Cancelar)
                return res;
        }
        g.UsuarioActual = clave;
        g.DescUsuario = texto(rs.value(QStringLiteral("USUDESCR")));
        g.CorreoUsuario = texto(rs.value(QStringLiteral("USUEMAIL")));
        g.ContraUsuario = contr;
        QString grafi = texto(rs.value(QStringLiteral("USUGRAFI")));
        QString repor = texto(rs.value(QStringLiteral("USUREPOR")));
        QString poder = texto(rs.value(QStringLiteral("USUPODER")));
        double twmod = numero(rs.value(QStringLiteral("USUTWMOD")));
        int colI = static_cast<int>(numero(rs.value(QStringLiteral("USURCOLI"))));
        int colF = static_cast<int>(numero(rs.value(QStringLiteral("USURCOLF"))));
        const QString prof = vb::Trim(texto(rs.value(QStringLiteral("USUPROFI"))));
        rs.Close();
        // A user naming himself keeps the values already read. Only one level is followed: the
        // profile row's own USUPROFI is not looked at.
        if (!prof.isEmpty() && prof != clave) {
            db::Recordset pr;
            pr.Open(QStringLiteral("Select * from USU where USUCLAVE=?"), c, db::CursorType::Static, db::LockType::ReadOnly, {prof});
            // With the profile's row missing, the log-on goes on with the user's own settings and
            // rights after the warning.
            if (pr.Eof()) {
                ui::MsgBox(consultaMostrada(QStringLiteral("Select * from USU where USUCLAVE="), prof)
                               + QStringLiteral("\nUser Profile Not Found"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            } else {
                // These values are taken from the profile as a block, even where they are empty
                // there; identity, mail address and station stay the user's own.
                grafi = texto(pr.value(QStringLiteral("USUGRAFI")));
                repor = texto(pr.value(QStringLiteral("USUREPOR")));
                poder = texto(pr.value(QStringLiteral("USUPODER")));
                twmod = numero(pr.value(QStringLiteral("USUTWMOD")));
                colI = static_cast<int>(numero(pr.value(QStringLiteral("USURCOLI"))));
                colF = static_cast<int>(numero(pr.value(QStringLiteral("USURCOLF"))));
                res.textoLista += QStringLiteral(" (") + prof + QLatin1Char(')');
            }
        }
        g.UsuGrafi = grafi;
        g.UsuRepor = repor;
        g.DerechosUsuario = DerechosUsuarioT::DesdeTexto(poder, twmod);
        g.UsuRColI = colI;
        g.UsuRColF = colF;
        c.Execute(QStringLiteral("UPDATE USU SET UsuLstOn = ?, UsuTries = 0 WHERE USUCLAVE = ?"),
                  {vb::FormatDate(vb::Now(), QStringLiteral("yy/mm/dd hh:nn:ss")), clave});
        // Set last, so an error while recording the log-on gives a result of false.
        res.ok = true;
    } catch (const db::DbException& e) {
        QString tail;
        // For a missing column the box also names the database: the MDB file when the type is
        // [JET4] or empty, else the type itself.
        if (e.number() == db::err::FieldNotFound)
            tail = QStringLiteral("\n\n")
                   + (vb::UCase(g.TipoBD) == QLatin1String("[JET4]") || g.TipoBD.isEmpty()
                          ? QStringLiteral("Veltrano.MDB\n") + LangText(15, 4)
                          : g.TipoBD + QStringLiteral("\n") + LangText(20, 4));
        ReportError(QStringLiteral("VLTRMain. ComboOper_Close."), ToErrorInfo(e), tail, ui::Icon::Critical);
        res.ok = false;
    } catch (const vb::VbError& e) {
        // An invalid use of Null ends the log-on without a box; other errors of this kind are
        // reported.
        if (e.number() != vb::err::InvalidUseOfNull)
            ReportError(QStringLiteral("VLTRMain. ComboOper_Close."), ToErrorInfo(e), QString(), ui::Icon::Critical);
        res.ok = false;
    }
    return res;
}

// Errors from its own statements go on to the caller, as there is no catch here; those inside
// ContraFormLoad are reported there and come back as Inactivo.
ContraFirma VerificaContraFirma(const db::Conexion& conexion, const QString& claveTecleada, const QString& contra)
{
    db::Conexion c = conexion;
    SesionContra s;
    s.ClaveUsu = vb::Trim(claveTecleada);
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("Select USUSSTAT, USUCONTR from USU where USUCLAVE=?"), c, db::CursorType::Static,
                db::LockType::ReadOnly, {s.ClaveUsu});
        // Stricter than ContraFormLoad: a Null state is refused here, where the load would read it
        // as 0.
        if (rs.Eof() || rs.value(0).isNull() || vb::Trim(rs.value(0).toString()) != QLatin1String("0"))
            return ContraFirma::Inactivo;
        s.Hash = texto(rs.value(1));
    }
    // Must precede the check: it fills s.Intentos, from which intentoFallido goes on counting.
    if (ContraFormLoad(c, s) != CargaContra::Abierta)
        return ContraFirma::Inactivo;
    const QString actual = SlotContra(s.Hash, 1);
    // As at the log-on, a blank current slot is no password an empty text opens.
    if (actual.isEmpty() || !SlotCoincide(vb::Trim(contra), actual)) {
        // The outcome is not passed on: a failure that reaches the limit also returns Incorrecta,
        // and the next attempt finds the user locked, if he can be, and gets Inactivo.
        intentoFallido(c, s);
        return ContraFirma::Incorrecta;
    }
    // Clears earlier failures so they do not add up with later ones; with a count of 0 the write
    // is spared.
    if (s.Intentos > 0)
        c.Execute(QStringLiteral("UPDATE USU SET UsuTries = 0 WHERE USUCLAVE = ?"), {s.ClaveUsu});
    return ContraFirma::Valida;
}

} // namespace vt
