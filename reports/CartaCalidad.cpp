#include "reports/CartaCalidad.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Conexion.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "reports/Calendario.h"
#include "reports/Certificado.h"
#include "reports/CertificadoLibro.h"
#include "reports/ConsultaHojaAmbito.h"
#include "reports/ReporteAmbito.h"

#include <QFileInfo>

#include <algorithm>

namespace vt {

std::optional<QString> ClavesCartaT::valor(const QString& clave) const
{
    const qsizetype i = claves.indexOf(clave);
    if (i < 0)
        return std::nullopt;
    return valores[i];
}

std::vector<int> CaracteristicasCarta(const ArregloCaracteristicas& car, const QString& caractSelec,
                                      const std::array<bool, 4>& niveles)
{
    std::vector<int> out;
    for (const int c : CaracteristicasSeleccionadas(car, caractSelec)) {
        const QString k = vb::UCase(vb::Trim(car[c].TipoAnalisis)).left(1);
        if (k != u"V" && k != u"A" && k != u"D")
            continue;
        // A criticality above the three boxes is the highest level's.
        const int nivel = std::clamp<int>(car[c].Criticidad, 1, 3);
        if (niveles[std::size_t(nivel)])
            out.push_back(c);
    }
    return out;
}

void CuentaHojaCarta(db::Recordset& rs, const ArregloCaracteristicas& car, const std::vector<int>& elegidas,
                     const HistEspecificacionesT& hist, bool especificacion, std::vector<CuentaCarta>& cuentas)
{
    struct Columna {
        int indice, campo;
        bool texto;       // kind D: judged by its first character
        int lados;        // 0 both, 1 upper only, 2 lower only, 3 none
        CursorLimites limites;
    };
    std::vector<Columna> cols;
    for (const int c : elegidas) {
        const int campo = IndiceCampo(rs, vb::Trim(car[c].ClaveCar));
        if (campo < 0)
            continue;
        const QString k = vb::UCase(vb::Trim(car[c].TipoAnalisis)).left(1);
        const QString l = vb::UCase(vb::Trim(car[c].LadosLimite));
        int lados = 0;
        if (especificacion)
            lados = l == u"B" ? 0 : l == u"S" ? 1 : l == u"I" ? 2 : 3;
        cols.push_back({c, campo, k == u"D", lados, CursorLimites(hist, c)});
    }
    for (const int c : elegidas)
        if (cuentas.size() <= std::size_t(c))
            cuentas.resize(std::size_t(c) + 1);
    const int fecha = IndiceCampo(rs, QStringLiteral("FECHA"));
    if (cols.empty() || !rs.isOpen())
        return;
    // From the current row on: a sheet's rows are read in one pass.
    for (; !rs.Eof(); rs.MoveNext()) {
        double cuando = 0;
        if (fecha < 0 || !rs.dateSerial(fecha, &cuando))
            cuando = 0;
        for (Columna& col : cols) {
            double x = 0;
            bool numero = !col.texto && rs.number(col.campo, &x);
            QString t;
            if (!numero) {
                if (const QString* p = rs.text(col.campo)) {
                    t = *p;
                } else {
                    const QVariant v = rs.value(col.campo);
                    if (v.isNull())
                        continue;
                    t = TextoValor(v);
                }
                if (t.isEmpty())
                    continue;
            }
            CuentaCarta& n = cuentas[std::size_t(col.indice)];
            n.medidas += 1;
            bool rechazo = false;
            if (col.texto) {
                rechazo = t.front() == u'R' || t.front() == u'r';
            } else {
                if (!numero)
                    x = TextoANumero(t);
                // The limits in force at the row's own date.
                const LimitesVigentes& l = col.limites.en(cuando);
                const double inf = especificacion ? l.lie : l.lic;
                const double sup = especificacion ? l.lse : l.lsc;
                rechazo = (col.lados != 1 && col.lados != 3 && x < inf) || (col.lados != 2 && col.lados != 3 && x > sup);
            }
            if (rechazo)
                n.rechazos += 1;
        }
    }
}

void HabiliProcDeta(const QString& ventana, const QString& formato, const OpcionesCarta& o, ClavesCartaT& claves)
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    const auto muestra = [&o](const QString& t) {
        if (o.progreso)
            o.progreso(t);
    };
    try {
        const QString columnas = vb::Trim(o.columnas);
        for (const QString& leido : ProductosDelFormato(formato, s.SelProductos.lista())) {
            const QString p = vb::UCase(vb::Trim(leido));
            const QStringList maquinas = MaquinasDelProducto(p, s.SelMaquinas.lista());
            if (maquinas.isEmpty())
                continue;
            std::vector<CuentaCarta> cuentas;
            std::vector<int> delFormato;
            for (qsizetype k = 0; k < maquinas.size(); ++k) {
                const QString& m = maquinas[k];
                HojaAmbito h = PreparaHoja(formato, m, p, g.Caracteristicas, Parametros().ParamGrafica.NIdi);
                s.CaractSelec = CamposSeleccion(h.caracteristicas, columnas);
                const std::vector<int> elegidas = CaracteristicasCarta(h.caracteristicas, s.CaractSelec, o.niveles);
                if (k == 0)
                    delFormato = elegidas;
                muestra(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(formato) + u'\\' + m + u'\\' + p);
                db::Conexion con;
                if (!AbreHojaAmbito(h, con))
                    continue;
                const ConsultaHojaT q =
                    ConsultaHojaAmbito(h.caracteristicas, h.tabla, o.desde, o.hasta, o.filtro, g.TipoBD,
                                       o.caducidad ? BaseFecha::Caducidad : BaseFecha::Fabricacion);
                if (!q.ok())
                    throw LayerError(vb::err::InvalidCall, QStringLiteral("Veltrano"), q.error);
                db::Recordset rs = con.OpenRecordset(q.sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
                if (!elegidas.empty() && !rs.Eof())
                    CuentaHojaCarta(rs, h.caracteristicas, elegidas, h.hist, o.especificacion, cuentas);
                rs.Close();
                con.Close();
                muestra(QString());
            }
            for (const int c : delFormato) {
                const CuentaCarta n = std::size_t(c) < cuentas.size() ? cuentas[std::size_t(c)] : CuentaCarta{};
                const QString base = p + u'_' + vb::Trim(g.Caracteristicas[c].ClaveCar);
                claves.agrega(base + QStringLiteral("_M"), vb::CStr(n.medidas));
                claves.agrega(base + QStringLiteral("_R"), vb::CStr(n.rechazos));
            }
        }
    } catch (const LayerError& e) {
        muestra(QString());
        ReportError(ventana + QStringLiteral(". HabiliProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

void HabiliProc(const QString& ventana, const OpcionesCarta& o, ClavesCartaT& claves)
{
    EstadoGlobal& g = Globales();
    try {
        IniciaSelFormatos(0);
        IniciaSelMaquinas(0);
        IniciaSelProductos(0);
        bool contado = false;
        for (const QString& f : Seleccion().SelFormatos.lista()) {
            db::Recordset rs = g.ConConfig.OpenRecordset(QStringLiteral("Select FRMCLAVE from FRM where FRMCLAVE = ?"),
                                                         db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                                                         {vb::Trim(f)});
            if (rs.Eof())
                continue;
            const QString clave = TextoValor(rs.value(0));
            rs.Close();
            LeeColumnasFormato(clave, g.Caracteristicas);
            g.NumCaracteristicas = int(g.Caracteristicas.size()) - 1;
            if (g.NumCaracteristicas < 1) {
                ui::MsgBox(LangText(41, 0) + u' ' + clave + u'\n' + LangText(36, 0), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
                continue;
            }
            contado = true;
            HabiliProcDeta(ventana, clave, o, claves);
        }
        if (!contado)
            MensajeTemporal(LangText(1, 26), ui::Icon::Exclamation, 3);
    } catch (const LayerError& e) {
        ReportError(ventana + QStringLiteral(". HabiliProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

void LlenaCarta(LlenadoLibro& l, const ClavesCartaT& claves,
                const std::function<std::optional<QString>(const QString&)>& concepto,
                const std::function<void(const QString&)>& progreso)
{
    const std::vector<xlsx::DefinedName> nombres = l.libro.names();
    const int total = int(nombres.size());
    for (int i = 0; i < total && !l.termina; ++i) {
        const xlsx::DefinedName& n = nombres[std::size_t(i)];
        const QString linea = vb::CStr(i + 1) + u'/' + vb::CStr(total) + QStringLiteral("  ") + n.name + n.refersTo();
        if (progreso)
            progreso(linea);
        const QString paso = QStringLiteral("Set Celda ") + linea;
        std::vector<xlsx::Area> areas;
        if (!l.Paso(paso, [&] { areas = LlenadoLibro::Areas(n); }))
            continue;
        l.actual = n.name;
        std::optional<QString> v;
        if (n.name.startsWith(QLatin1String("VU_"))) {
            if (concepto && !l.Paso(paso, [&] { v = concepto(n.name.mid(3)); }))
                continue;
        } else {
            v = claves.valor(n.name);
        }
        if (v)
            l.Texto(areas, paso, *v);
    }
}

QString NombreCartaPropuesto()
{
    return Globales().CarpetaJet + QStringLiteral("Morvel/Cartas/Carta_") + vb::FormatDate(vb::Now(), QStringLiteral("yymmdd"));
}

QString NombreCartaGuardar(const QString& respuesta)
{
    QString r = vb::Trim(respuesta);
    r.replace(u'\\', u'/');
    if (r.isEmpty())
        return r;
    // As the spreadsheet program gave a name without an extension its own.
    if (!NombreArchivo(r).contains(u'.'))
        r += QStringLiteral(".xlsx");
    return r;
}

QString CertiProcExcelCarta(const QString& ventana, const QString& nombre, const ClavesCartaT& claves,
                            const std::function<void(const QString&)>& progreso)
{
    const auto muestra = [&](const QString& t) {
        if (progreso)
            progreso(t);
    };
    LlenadoLibro l(ventana + QStringLiteral("!CertiProcExcel."));
    vb::SetMousePointer(vb::pointer::Hourglass);
    if (!l.Abre(CarpetaCliente() + nombre)) {
        muestra(QString());
        return {};
    }
    const auto concepto = [&nombre](const QString& c) -> std::optional<QString> {
        db::Conexion trabajo;
        trabajo.Open(Globales().CadenaTrabajo);
        return ValorConcepto(trabajo, nombre, c);
    };
    LlenaCarta(l, claves, concepto, progreso);
    vb::SetMousePointer(vb::pointer::Default);
    if (l.termina) {
        muestra(QString());
        return {};
    }
    muestra(LangText(9, 6));
    const QString ruta = NombreCartaGuardar(ui::InputBox(LangText(8, 6), QString(), NombreCartaPropuesto()));
    muestra(QString());
    // A cancelled or emptied box leaves the letter unsaved.
    if (ruta.isEmpty())
        return {};
    if (!NombreGuardarValido(ruta)) {
        ui::MsgBox(LangText(30, 6) + QStringLiteral("\n\n") + ruta, ui::Buttons::Ok, ui::Icon::Exclamation);
        return {};
    }
    vb::SetMousePointer(vb::pointer::Hourglass);
    const QString carpeta = ruta.contains(u'/') ? ruta.left(ruta.lastIndexOf(u'/')) : QString();
    const bool hecho = (carpeta.isEmpty() || CreaDir(carpeta)) && l.Guarda(ruta);
    vb::SetMousePointer(vb::pointer::Default);
    return hecho ? ruta : QString();
}

} // namespace vt
