#include "catalogs/forms/CambioClaveVTC.h"

#include "catalogs/ClaveCatalogo.h"
#include "catalogs/ConfiguracionCxP.h"
#include "catalogs/forms/VTC.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QAction>
#include <QLineEdit>

namespace vt {

namespace {

const QString CrLf = QStringLiteral("\r\n");

int AnchoClave(ClaseCambio c)
{
    const EstadoGlobal& g = Globales();
    switch (c) {
    case ClaseCambio::Maquina: return g.AnchoClaveMaq;
    case ClaseCambio::Producto: return g.AnchoClavePro;
    case ClaseCambio::Formato: return g.AnchoClaveFrm;
    case ClaseCambio::Caracteristica: break;
    }
    return g.AnchoClaveCar;
}

QLineEdit* Caja(VTC& w, ClaseCambio c)
{
    switch (c) {
    case ClaseCambio::Maquina: return w.txtMaqui;
    case ClaseCambio::Producto: return w.txtProdu;
    case ClaseCambio::Formato: return w.txtForma;
    case ClaseCambio::Caracteristica: break;
    }
    return w.txtCarac;
}

QString Texto(int item, const QString& valor)
{
    return ReemplazaPrimero(LangText(item, 82), QStringLiteral("%1"), valor);
}

// The outcome of a run that did not go through.
void Informa(const ResultadoCambio& r)
{
    if (r.estado == EstadoCambio::Hecho)
        return;
    ui::MsgBox(LangText(r.estado == EstadoCambio::Rechazado ? 20 : 22, 82) + CrLf + r.mensaje, ui::Buttons::Ok,
               ui::Icon::Exclamation);
}

} // namespace

void PopRename(VTC& w, ClaseCambio c)
{
    const DatosClaseCambio& d = DatosClase(c);
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaConfig, con, true))
        return;
    const int ancho = AnchoClave(c);
    PeticionCambio p;
    p.clase = c;
    p.viejo = ClaveCortada(Caja(w, c)->text(), ancho);
    if (p.viejo.isEmpty()) {
        // Without a current code the catalog step would match empty keys.
        ui::MsgBox(LangText(19, 82), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const QString respuesta = vb::UCase(vb::Trim(ui::InputBox(Texto(d.textoPregunta, p.viejo))));
    if (respuesta.isEmpty())
        return;
    w.NivelActual = QLatin1String(d.nivel);
    const QString buena = GoodClave(respuesta, w.NivelActual);
    // The refusal is told by the whole result: cut first, a short key width
    // would turn it into a code.
    if (buena == CancelaClave)
        return;
    p.nuevo = vb::Left(buena, ancho);
    if (p.nuevo == p.viejo)
        return;
    const QString tabla = QLatin1String(d.tabla), clave = QLatin1String(d.clave);
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select ") + clave + QStringLiteral(" from ") + tabla
                                             + QStringLiteral(" where ") + clave + QStringLiteral("=?"),
                                         db::CursorType::ForwardOnly, db::LockType::ReadOnly, {p.nuevo});
    const bool existe = !rs.Eof();
    rs.Close();
    if (existe) {
        // The message shows the query as the catalog reads it.
        const QString consulta = QStringLiteral("Select ") + clave + QStringLiteral(" from ") + tabla
                                 + QStringLiteral(" where ") + clave + QStringLiteral("='") + p.nuevo + u'\'';
        const QString texto = consulta + CrLf + Texto(d.textoExiste, p.nuevo);
        if (c != ClaseCambio::Caracteristica) {
            ui::MsgBox(texto, ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        if (ui::MsgBox(texto, ui::Buttons::OkCancel, ui::Icon::Information, QString(), 2) != ui::Answer::Ok)
            return;
        p.fusion = true;
    }
    ResultadoCambio r;
    {
        vb::HourglassPointer reloj;
        r = CascadaCambioClave(con, p);
    }
    con.Close();
    if (r.estado != EstadoCambio::Hecho) {
        Informa(r);
        return;
    }
    ui::MsgBox(p.viejo + QStringLiteral(" => ") + p.nuevo + u'\n' + QStringLiteral("Done.") + QStringLiteral("\n\n")
                   + Texto(10, Globales().RutaApp),
               ui::Buttons::Ok, ui::Icon::Exclamation);
}

void PreparaRenombres(VTC& w)
{
    const std::pair<QAction*, ClaseCambio> renombres[] = {{w.PopMaqRename, ClaseCambio::Maquina},
                                                          {w.PopProRename, ClaseCambio::Producto},
                                                          {w.PopFrmRename, ClaseCambio::Formato},
                                                          {w.PopCarRename, ClaseCambio::Caracteristica}};
    for (const auto& r : renombres) {
        const ClaseCambio c = r.second;
        VTC* v = &w;
        r.first->setEnabled(true);
        QObject::connect(r.first, &QAction::triggered, v, [v, c] { PopRename(*v, c); });
    }
    const QString ruta = RutaDiarioCambio();
    if (!DiarioCambio(ruta).Pendiente() || !w.Conexion().isOpen())
        return;
    if (ui::MsgBox(Texto(21, ruta), ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return;
    ResultadoCambio r;
    {
        vb::HourglassPointer reloj;
        r = RecuperaCambio(w.Conexion());
    }
    // Taken back or completed, the installation is whole again; only a
    // journal that stays needs telling.
    if (r.estado == EstadoCambio::Rechazado)
        Informa(r);
}

} // namespace vt
