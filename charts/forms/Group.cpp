/*
 * Charts the individual readings of each subgroup of one characteristic. GroupProc loads the
 * characteristic, reads rows when needed, computes Carta and draws it. Rows come in one of two
 * ways: vertically through the base window's reading, or horizontally through a query that yields
 * one record per reading along with its column's place. The flag horizontal_ remembers which way
 * the kept rows were read and selects the matching computation. Carta is computed again on each
 * drawing that gets that far, even when the rows are kept.
 */
#include "charts/forms/Group.h"

#include "charts/Dibujo.h"
#include "dialogs/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

namespace vt {

Group::Group(QWidget* parent) : VentanaControl(QStringLiteral("Group"), parent) {}

RanurasGrafica Group::Ranuras() const
{
    // Both inputs are left by the last drawing: GroupProc computes Carta and sizes AlarmasGrafica.
    return RanurasCeldas(Carta.Holgura, AlarmasGrafica.puntos());
}

MensajeAlarma Group::ComponeMensaje(int punto) const
{
    // The group chart judges no rules: its message lists the point's rows.
    return ComponeAlarma(EntradaMensaje(VentanaAlarma::Group, punto));
}

bool Group::Opciones()
{
    ArregloCaracteristicas& c = Globales().Caracteristicas;
    // Index 0 is refused as well as one past the end, so the dialog opens only for a real entry of
    // the global array.
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    return OpcionesControl(QStringLiteral("GROUP"), c[ColAbs]);
}

bool Group::LeeFilas(bool abiertas)
{
    etiquetas_.clear();
    lecturas_.clear();
    // Remembered so that GroupProc can tell when the option has changed since these rows were
    // read.
    horizontal_ = Parametros().ParamGrafica.SubgrupoHorizontal;
    if (horizontal_)
        return leeHorizontal(abiertas);
    return VentanaControl::LeeFilas(abiertas);
}

bool Group::leeHorizontal(bool abiertas)
{
    EstadoGlobal& g = Globales();
    filas_.clear();
    // Cleared before the query opens, so a failed opening leaves no rows marked as usable.
    hayFilas_ = false;
    const int n = std::max<int>(1, CaracGrafica.TamSubgrupo);
    db::Recordset rs;
    // Columns past the format's last show the query's notice and open nothing.
    if (!IniDataProcOK(g.CadenaDatos, g.TablaDatos, Filtro, rs, QString(), QString(), ColAbs, n))
        return false;
    // Fields: N, X (the column's place), FECHA, TURNO, OPERADOR, BITACORA, value.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant v = rs.value(6);
        std::optional<double> valor;
        if (!v.isNull())
            valor = v.toDouble();  // Qt form: a number the sheet stored as a number, no text involved
        const qint32 nf = rs.value(0).toInt();
        // The size is taken before the row is appended, so it is the position that row is about to
        // get: 0 for the first reading. Appending first would make each reading point one row too
        // far. A null reading is kept, without a value.
        lecturas_.push_back({nf, rs.value(1).toInt(), valor, filas_.size()});
        filas_.agrega(nf, FechaDeCampo(rs.value(2)), valor, rs.value(5).toString(), rs.value(3),
                      rs.value(4).toString());
    }
    rs.Close();
    Seleccion().ConAnalisis.Close();
    hayFilas_ = filas_.size() > 0;
    // The log window writes through the window's own query.
    if (hayFilas_ && abiertas)
        AbreRsVentana(Contexto, Filtro, &Estrato);
    return hayFilas_;
}

void Group::GroupProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        if (!CargaCaracteristica(leer))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        if (!ClaseAdmitida({QStringLiteral("V"), QStringLiteral("A")}, 24))
            return;
        const int n = CaracGrafica.TamSubgrupo;
        // A subgroup of one reading has nothing to group, so a notice replaces the chart.
        if (n <= 1) {
            AvisoCaracteristica(1, 60);
            return;
        }
        CursorEspera cursor;
        SufijoTitulo = Texto(pg.NIdi, 0, 60) + QStringLiteral(". ");
        // A change of the Horizontal option reads the rows in its own way.
        if (leer || !hayFilas_ || horizontal_ != pg.SubgrupoHorizontal) {
            if (!LeeFilas(false))
                return;
        }
        const HistEspecificacionesT& hist = Contexto.EspecVentana;
        const int idx = ColAbs;
        OpcionesGrupo o;
        o.n = n;
        o.columna = columna;
        // Case and surrounding blanks are ignored: " s " turns the notes on just as "S" does.
        o.notas = vb::UCase(vb::Trim(pg.Bita)) == QLatin1String("S");
        // Returns the upper limit first and the lower second, for the date asked. It holds hist by
        // reference, which is enough because o lives no longer than this call.
        o.especEn = [&hist, idx](double fecha) {
            return std::array<double, 2>{LSupEspEnFecha(hist, idx, fecha), LInfEspEnFecha(hist, idx, fecha)};
        };
        if (horizontal_)
            CalculaGrupoHorizontal(lecturas_, filas_, o, Carta);
        else
            CalculaGrupoVertical(filas_, o, Carta);
        AjustaPxGr(std::max<qint32>(1, Carta.iniciados));
        // Read after AjustaPxGr, which adjusts the shared setting to this chart's points; the
        // maximum of 1 above covers a chart without subgroups.
        PxGrLocal = pg.PxGr;
        AlarmasGrafica.Dimensiona(Carta.iniciados, 2);
        // Subgroups may have been started with none complete; a message then takes the chart's
        // place, and the drawing is still closed.
        if (Carta.completos < 1) {
            t.Print(Texto(g.IdiomaActual, 27, 27));
            DibujoTerminado();
            return;
        }

        const bool imprimiendo = Graficas().Imprimiendo;
        OpcionesDibujoGrupo od;
        od.param = pg;
        // The param field is a copy, but this points at the shared setting, so a label step raised
        // while drawing reaches it.
        od.tics = &pg.Tics;
        od.pxGrLocal = PxGrLocal;
        od.compacta = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        od.imprimiendo = imprimiendo;
        od.decimales = CaracGrafica.Decimales;
        od.lados = CaracGrafica.LadosLimite;
        if (pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive)) {
            // These limits are taken over the whole period, whereas especEn above gives those of a
            // single date.
            od.especSup = LSupEMax(hist, idx, pg.FechaDesde, pg.FechaHasta);
            od.especInf = LInfEMin(hist, idx, pg.FechaDesde, pg.FechaHasta);
        }
        od.texto = [&pg](int item, int seccion) { return Texto(pg.NIdi, item, seccion); };
        DatosDeVentana(od);
        od.notas = NotasDe(&CartaGrupo::completos, n);
        if (od.compacta)
            TituloMonitor(60);
        // The labels are kept between drawings and emptied by LeeFilas, so those of earlier rows
        // do not outlive a new reading.
        DibujaGrupo(Carta, od, etiquetas_);
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Group. GroupProc."), ToErrorInfo(e), QStringLiteral("\n"), ui::Icon::Critical);
    }
}

void RegistraGroup()
{
    RegistraVentana<Group>(TipoGroup);
}

} // namespace vt
