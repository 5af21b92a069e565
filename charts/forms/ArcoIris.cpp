#include "charts/forms/ArcoIris.h"

#include "charts/Dibujo.h"
#include "dialogs/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Strings.h"

namespace vt {

ArcoIris::ArcoIris(QWidget* parent) : VentanaControl(QStringLiteral("ArcoIris"), parent) {}

RanurasGrafica ArcoIris::Ranuras() const
{
    // The pairs are spaced over the whole plot, whatever the points per chart.
    const PlanoArcoIris p = PlanoDeArcoIris(compacta_);
    RanurasGrafica r;
    r.puntosPorGrafica = Carta.pares + (Carta.incompleto ? 1 : 0);
    r.extra = Carta.Holgura;
    r.izquierda = r.desde = p.izq;
    r.derecha = r.hasta = p.der;
    r.ultimoPunto = Carta.pares;
    return r;
}

MensajeAlarma ArcoIris::ComponeMensaje(int punto) const
{
    EntradaAlarma e = EntradaMensaje(VentanaAlarma::ArcoIris, punto);
    e.n = 2;
    if (punto >= 1 && punto <= Carta.p.AlarmasEtapa.puntos())
        e.palabras = {Carta.p.AlarmasEtapa(punto, 1), 0, 0};
    return ComponeAlarma(e);
}

bool ArcoIris::Opciones()
{
    // The pre-control chart always draws its tolerance with historical limits.
    ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    RegCaracteristica r = c[ColAbs];
    return OpcionesControl(QStringLiteral("ARCOIRIS"), r);
}

void ArcoIris::ArcoIrisProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    try {
        if (!CargaCaracteristica(leer))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        if (!ClaseAdmitida({QStringLiteral("V")}, 24))
            return;
        if (vb::UCase(vb::Trim(CaracGrafica.LadosLimite)) != QLatin1String("B")) {
            AvisoCaracteristica(1, 52);
            return;
        }
        CursorEspera cursor;
        SufijoTitulo = Texto(pg.NIdi, 0, 52);
        const HistEspecificacionesT& hist = Contexto.EspecVentana;
        const int idx = ColAbs;
        const double fin = pg.FechaHasta;
        if (leer || !hayFilas_) {
            if (!LeeFilas(false))
                return;
        }
        CalculaArcoIris(filas_, LInfEspEnFecha(hist, idx, fin), LSupEspEnFecha(hist, idx, fin), columna,
                        vb::UCase(vb::Trim(pg.Bita)) == QLatin1String("S"), Carta);
        if (Carta.paresIniciados < 1)
            return;
        AjustaPxGr(Carta.paresIniciados);
        PxGrLocal = pg.PxGr;

        const bool imprimiendo = Graficas().Imprimiendo;
        compacta_ = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        OpcionesDibujoArcoIris od;
        od.param = pg;
        od.tics = &pg.Tics;
        od.compacta = compacta_;
        od.decimales = CaracGrafica.Decimales;
        od.texto = [&pg](int item) { return Texto(pg.NIdi, item, 52); };
        DatosDeVentana(od);
        od.notas = NotasDe(&CartaArcoIris::pares, 2);
        if (compacta_)
            TituloMonitor(52);
        DibujaArcoIris(Carta, od, etiquetas_);

        // The last pair's message, on screen only: a printed chart opens nothing.
        if (!imprimiendo && Carta.pares >= 1 && pg.AlarmaUltimoPunto != 0
            && Carta.p.AlarmasEtapa(Carta.pares, 1) > 0)
            PideAlarma(Carta.pares);
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("ArcoIris. ArcoIrisProc."), ToErrorInfo(e), QStringLiteral("\n"),
                    ui::Icon::Critical);
    }
}

void RegistraArcoIris()
{
    RegistraVentana<ArcoIris>(TipoArcoIris);
}

} // namespace vt
