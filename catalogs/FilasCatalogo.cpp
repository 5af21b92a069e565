#include "catalogs/FilasCatalogo.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/security/Contrasenas.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QVariant Hoy()
{
    return vb::FromDate(vb::Today());
}

bool Vacio(const QVariant& v)
{
    return v.isNull() || !v.isValid() || db::trimBlanks(v.toString()).isEmpty();
}

// The catalog's prefix of a level below the users ("EST", "MAQ" ...).
QString Prefijo(NivelVTC n)
{
    return QLatin1String(DatosNivel(n).tabla);
}

} // namespace

ValoresFila ValoresNuevaFila(NivelVTC n)
{
    switch (n) {
    case NivelVTC::EXU:
    case NivelVTC::MXE:
    case NivelVTC::PXM:
        return {{QLatin1String(DatosNivel(n).tercera), QStringLiteral("BLANK.JPG")}};
    case NivelVTC::FXP:
        return {{QStringLiteral("FRMTIPO"), QStringLiteral("")}};
    case NivelVTC::CXF:
        return {{QStringLiteral("CARUNIDM"), QStringLiteral("..")}};
    case NivelVTC::USU:
        break;
    }
    const QVariant hoy = Hoy();
    return {{QStringLiteral("USUCONTR"), ContraInicialGuardada()},
            {QStringLiteral("USUBEGIN"), hoy},
            {QStringLiteral("USUSSTAT"), QStringLiteral("0")},
            {QStringLiteral("USUGRAFI"), QStringLiteral("10000000000001")},
            {QStringLiteral("USUREPOR"), QStringLiteral("1")},
            {QStringLiteral("USUPODER"), QStringLiteral("00010100000000000000")},
            {QStringLiteral("USURCOLI"), 0},
            {QStringLiteral("USURCOLF"), 9999},
            {QStringLiteral("USUCREDA"), hoy},
            {QStringLiteral("USUCREBY"), Globales().UsuarioActual}};
}

QVariant CabeEnCampo(const db::Field& campo, const QVariant& valor)
{
    if (valor.typeId() != QMetaType::QString || !db::isTextType(campo.Type()) || campo.DefinedSize() <= 0)
        return valor;
    return valor.toString().left(campo.DefinedSize());
}

ValoresFila CompletaFila(NivelVTC n, const QHash<QString, QVariant>& fila, const QString& tecleado)
{
    ValoresFila cambios;
    auto completa = [&](const QString& campo, const QVariant& valor) {
        if (fila.contains(campo) && Vacio(fila.value(campo)))
            cambios.append({campo, valor});
    };
    if (n == NivelVTC::USU) {
        completa(QStringLiteral("USUDESCR"), tecleado);
        completa(QStringLiteral("USUCREDA"), Hoy());
        completa(QStringLiteral("USUCREBY"), Globales().UsuarioActual);
        return cambios;
    }
    for (int k = 1; k <= 7; ++k)
        completa(Prefijo(n) + QStringLiteral("DESC") + QChar(u'0' + k), tecleado);
    if (n == NivelVTC::CXF)
        completa(QStringLiteral("CARUNIDM"), QStringLiteral(".."));
    else if (n != NivelVTC::FXP)
        completa(QLatin1String(DatosNivel(n).tercera), QStringLiteral("BLANK.JPG"));
    return cambios;
}

bool PuedeBorrarUsuario(const db::Conexion& con, const QString& clave)
{
    const QString codigo = vb::Trim(clave);
    if (vb::UCase(codigo) == vb::UCase(vb::Trim(Globales().UsuarioActual))) {
        ui::MsgBox(Globales().UsuarioActual + QStringLiteral("\n\n") + LangText(62, 44), ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    if (codigo.isEmpty())
        return true;
    if (Globales().PoliticaSeguridad.INoElUs == 1)
        return false;
    const int perfiles = CuentaUsuariosPerfil(con, codigo);
    if (perfiles >= 1) {
        ui::MsgBox(codigo + QStringLiteral("\n\n") + ReemplazaPrimero(LangText(92, 44), QStringLiteral("%1"), NumberText(perfiles))
                       + u'\n' + LangText(62, 44),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    if (!ExisteOtroAdministrador(con, codigo)) {
        ui::MsgBox(codigo + QStringLiteral("\n\n") + LangText(93, 44), ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    return true;
}

bool PuedeBorrarCaracteristica()
{
    return ui::MsgBox(LangText(57, 44) + QStringLiteral("\n\n") + LangText(54, 44), ui::Buttons::YesNo,
                      ui::Icon::Question, QString(), 2)
        == ui::Answer::Yes;
}

TratoErrorGrid TratoErrorDatos(qint64 error)
{
    if (error == 32)
        return {true, false, true};
    if (error == -3702)
        return {false, true, false};
    if (error == 0)
        return {false, false, false};
    return {};
}

} // namespace vt
