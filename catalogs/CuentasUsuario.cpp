#include "catalogs/CuentasUsuario.h"

#include "catalogs/FilasCatalogo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/security/Contrasenas.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

namespace {

const QString Marcador = QStringLiteral("..");

QString Texto(const db::Recordset& rs, const char* campo)
{
    const QVariant v = rs.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString();
}

bool Abre(db::Recordset& rs, const db::Conexion& con, const QString& clave)
{
    rs.Open(QStringLiteral("Select * from USU where USUCLAVE=?"), con, db::CursorType::Static, db::LockType::ReadOnly,
            {clave});
    return !rs.Eof();
}

} // namespace

int IndiceEstado(const QString& estado)
{
    if (estado == QLatin1String("0"))
        return 0;
    if (estado == QLatin1String("2"))
        return 2;
    return 1;
}

bool CargaCuenta(const db::Conexion& con, const QString& codigo, CuentaUsuario& c, BloqueosCuenta& b)
{
    const EstadoGlobal& g = Globales();
    const QString clave = vb::Trim(codigo.left(g.AnchoClaveUsu));
    db::Recordset rs;
    if (!Abre(rs, con, clave))
        return false;
    c = CuentaUsuario();
    b = BloqueosCuenta();
    c.clave = Texto(rs, "USUCLAVE");
    c.descr = Texto(rs, "USUDESCR");
    b.descr = g.PoliticaSeguridad.INoCaNo == 1 && c.descr != Marcador;
    const QString estado = Texto(rs, "USUSSTAT");
    c.estado = IndiceEstado(estado);
    b.estado = estado == QLatin1String("2") && g.PoliticaSeguridad.ISuUsDe == 1;
    c.profi = Texto(rs, "USUPROFI");
    c.email = Texto(rs, "USUEMAIL");
    c.graficas = LeeDerechos<CajasGraficas>(Texto(rs, "USUGRAFI"));
    c.reportes = LeeDerechos<CajasReportes>(Texto(rs, "USUREPOR"));
    c.derechos = LeeDerechos<CajasDerechos>(Texto(rs, "USUPODER"));
    c.twmod = Texto(rs, "USUTWMOD");
    c.rcoli = Texto(rs, "USURCOLI");
    c.rcolf = Texto(rs, "USURCOLF");
    if (!ExisteOtroAdministrador(con, vb::Trim(c.clave))) {
        b.estado = true;
        b.derecho11 = c.derechos[10];
    }
    return true;
}

Aceptacion AceptaCuenta(db::Conexion& con, CuentaUsuario& c)
{
    const EstadoGlobal& g = Globales();
    // Monitor mode shows the charts side by side: at most six, and never
    // kind 19.
    if (c.derechos[8]) {
        const auto marcadas = std::count(c.graficas.begin(), c.graficas.end(), true);
        if (marcadas > 6) {
            ui::MsgBox(NumberText(marcadas) + u' ' + LangText(10, 44) + u'\n' + LangText(20, 42), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
            return Aceptacion::Detenida;
        }
        if (c.graficas[18]) {
            ui::MsgBox(LangText(19, 42), ui::Buttons::Ok, ui::Icon::Exclamation);
            return Aceptacion::Detenida;
        }
    }
    const QString clave = vb::Trim(c.clave);
    const bool ultimoAdministrador = !ExisteOtroAdministrador(con, clave);
    if (ultimoAdministrador) {
        c.derechos[10] = true;
        c.profi.clear();
    }
    if (c.derechos[10])
        c.derechos[0] = true;
    if (CuentaUsuariosPerfil(con, clave) > 0 || vb::UCase(vb::Trim(c.profi)) == vb::UCase(clave))
        c.profi.clear();
    c.profi = vb::UCase(vb::Trim(c.profi));
    if (!c.profi.isEmpty()) {
        db::Recordset perfil;
        if (!Abre(perfil, con, c.profi)) {
            ui::MsgBox(LangText(86, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
            return Aceptacion::Detenida;
        }
    }
    // Without an initial password the reset would store an empty one, which
    // the log-on lets in without asking.
    if (c.reinicia && ContraInicialGuardada().isEmpty()) {
        ui::MsgBox(LangText(99, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
        return Aceptacion::Detenida;
    }
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from USU where USUCLAVE=?"), con, db::CursorType::Static,
            db::LockType::Optimistic, {clave});
    if (rs.Eof()) {
        ui::MsgBox(QStringLiteral("USU. NoMatch.\n") + AjustaIzquierda(c.clave, g.AnchoClaveUsu), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        return Aceptacion::SinFila;
    }
    auto pon = [&rs](const char* campo, const QVariant& v) {
        const QString nombre = QLatin1String(campo);
        rs.setValue(nombre, CabeEnCampo(rs.field(nombre), v));
    };
    const QString descr = Texto(rs, "USUDESCR");
    if (descr == Marcador || g.PoliticaSeguridad.INoCaNo != 1)
        pon("USUDESCR", c.descr);
    if (c.reinicia) {
        pon("USUCONTR", AjustaIzquierda(ContraInicialGuardada(), AnchoSlot) + Texto(rs, "USUCONTR").left(3 * AnchoSlot));
        pon("USUBEGIN", vb::FromDate(vb::Today()));
    }
    pon("USUPROFI", c.profi);
    pon("USUEMAIL", vb::Trim(c.email));
    // The status written is the one the list shows; a final suspension and
    // the last administrator's status stay as they are.
    const QString estado = Texto(rs, "USUSSTAT");
    if (!(estado == QLatin1String("2") && g.PoliticaSeguridad.ISuUsDe == 1) && !ultimoAdministrador
        && c.estado >= 0 && c.estado <= 2)
        pon("USUSSTAT", QString(QChar(u'0' + c.estado)));
    pon("USUGRAFI", EscribeDerechos(c.graficas, LargoGraficas));
    pon("USUREPOR", EscribeDerechos(c.reportes, LargoReportes));
    pon("USUPODER", EscribeDerechos(c.derechos, LargoDerechos));
    pon("USUTWMOD", vb::Val(c.twmod));
    pon("USURCOLI", vb::Val(c.rcoli));
    if (vb::Val(c.rcoli) > vb::Val(c.rcolf))
        c.rcolf = c.rcoli;
    pon("USURCOLF", vb::Val(c.rcolf));
    rs.Update();
    return Aceptacion::Escrita;
}

} // namespace vt
