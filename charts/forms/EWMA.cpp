/*
 * Draws the EWMA control chart of one characteristic in its window. GVarProc loads the
 * characteristic, reads the rows when needed, computes the chart, applies the alarm rules, works
 * out capability and draws, in that order, because each step uses results of the previous ones.
 * The chart, alarms and capability stay in the window's members, where the slot and alarm message
 * methods find them afterwards. Opciones runs the settings dialog, whose changes reach the drawing
 * through the global characteristics and chart parameters.
 */
#include "charts/forms/EWMA.h"

#include "charts/Dibujo.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/DialGVar.h"
#include "dialogs/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

// Tolerates blanks and lower case, so " s" counts as on; an empty setting counts as off.
bool Opcion(const QString& v)
{
    return vb::UCase(vb::Trim(v)) == QLatin1String("S");
}

} // namespace

EWMA::EWMA(QWidget* parent) : VentanaControl(QStringLiteral("EWMA"), parent) {}

RanurasGrafica EWMA::Ranuras() const
{
    return RanurasCeldas(Carta.Holgura, AlarmasGrafica.puntos());
}

MensajeAlarma EWMA::ComponeMensaje(int punto) const
{
    EntradaAlarma e = EntradaMensaje(VentanaAlarma::EWMA, punto);
    // Points are numbered from 1. The table is read only if it holds this point and at least two
    // columns; otherwise the words prepared by EntradaMensaje stay.
    if (punto >= 1 && punto <= AlarmasGrafica.puntos() && AlarmasGrafica.columnas() >= 2)
        e.palabras = {AlarmasGrafica(punto, 1), AlarmasGrafica(punto, 2), 0};
    return ComponeAlarma(e);
}

bool EWMA::Opciones()
{
    // The dialog edits the characteristic of the main window's array.
    if (ColAbs < 1 || ColAbs >= Globales().Caracteristicas.size())
        return false;
    // ColAbs is copied before exec because the dialog loads the characteristic when it is shown.
    DialEWMA d(this);
    d.ColAbs = ColAbs;
    return d.exec() == QDialog::Accepted;
}

// With `leer` false, rows already read are reused, so a redraw after an option change need not
// read them again. Failed loads and unsuitable columns return before anything is computed.
void EWMA::GVarProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        if (!CargaCaracteristica(leer))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        if (!ClaseAdmitida({QStringLiteral("V")}, 24))
            return;
        // Released on every exit from the block, including the early returns. When a LayerError is
        // thrown it is restored before the catch reports the error.
        CursorEspera cursor;
        // A size of 0 or less counts as 1, which selects the individuals titles (I-Rm) instead of
        // X-R here and below.
        const int n = std::max<int>(1, CaracGrafica.TamSubgrupo);
        const bool nominal = EsNominal(CaracGrafica);
        SufijoTitulo = Texto(pg.NIdi, 0, 57) + QStringLiteral(" (") + vb::CStr(1 - pg.Lambda) + QStringLiteral(").")
                       + (n == 1 ? QStringLiteral(" I-Rm.") : QStringLiteral(" X-R."));
        if (leer || !hayFilas_) {
            if (!LeeFilas(false))
                return;
        }
        TituloX = Texto(pg.NIdi, n == 1 ? (nominal ? 9 : 7) : (nominal ? 3 : 1), 57);
        TituloR = Texto(pg.NIdi, n == 1 ? 8 : (nominal ? 4 : 2), 57);

        const HistEspecificacionesT& hist = Contexto.EspecVentana;
        const int idx = ColAbs;
        // Limits and specifications are all taken as of the chart's end date, so one date governs
        // the whole drawing.
        const double fin = pg.FechaHasta;
        OpcionesEWMA o;
        o.n = n;
        o.lambda = pg.Lambda;
        o.modo = nominal ? QStringLiteral("C") : QStringLiteral("H");
        o.nominal = LimitesDeHistoria(hist, idx)(fin);
        o.ccpk = pg.CCpk;
        o.nominalEsp = LMedEspEnFecha(hist, idx, fin);
        o.columna = columna;
        o.notas = Opcion(pg.Bita);
        // Calling back requires at least one row at this point.
        o.ultimoRenglon = filas_.N.back();
        CalculaEWMA(filas_, o, Carta);
        AjustaPxGr(Carta.N);
        PxGrLocal = pg.PxGr;
        // Fills the alarm table that MarcaUltimoPuntoEWMA, ComponeMensaje and Ranuras read later.
        ReglasEWMA(Carta, pg, Opcion(pg.Alrm), AlarmasGrafica);
        if (!Carta.dibujable()) {
            // Too few points: no limits, no capability, no alarm.
            CapacidadGrafica = Capacidad{};
            t.Print(Texto(g.IdiomaActual, 27, 57));
            DibujoTerminado();
            return;
        }
        CapacidadGrafica = CalcCapacidad(Carta.sigmaCapacidad, Carta.media, LInfEspEnFecha(hist, idx, fin),
                                         LSupEspEnFecha(hist, idx, fin), CaracGrafica.LadosLimite, pg.Sigm, 0);

        const bool imprimiendo = Graficas().Imprimiendo;
        OpcionesDibujoEWMA od;
        od.param = pg;
        od.tics = &pg.Tics;
        od.pxGrLocal = PxGrLocal;
        // The reduced monitor layout is for the screen only; printing uses the full one even for
        // users with that right.
        od.mini = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        od.decimales = CaracGrafica.Decimales;
        od.tituloX = TituloX;
        od.tituloR = TituloR;
        od.capacidad = CapacidadGrafica;
        od.texto = [&pg](int item) { return Texto(pg.NIdi, item, 57); };
        DatosDeVentana(od);
        od.notas = NotasDe(&CartaEWMA::np, n);
        if (od.mini)
            TituloMonitor(57);
        DibujaEWMA(Carta, od, etiquetas_);

        // Printing skips the last-point check, so it does not ask for an alarm.
        if (!imprimiendo) {
            const AlarmaUltimoPunto a = MarcaUltimoPuntoEWMA(Carta, AlarmasGrafica, CapacidadGrafica.Cpk,
                                                             CaracGrafica.CpMinimo, pg.AlarmaUltimoPunto != 0);
            if (a.pedir)
                PideAlarma(a.punto);
        }
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("EWMA. GVarProc."), ToErrorInfo(e), QStringLiteral("\n"), ui::Icon::Critical);
    }
}

void RegistraEWMA()
{
    RegistraVentana<EWMA>(TipoEWMA);
}

} // namespace vt
