#include "charts/forms/ArcoIris.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QApplication>

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

} // namespace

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

bool ArcoIris::LeeFilas(bool abiertas)
{
    etiquetas_.clear();
    return VentanaControl::LeeFilas(abiertas);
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
    draw::Target& t = Destino();
    try {
        if (!CargaCaracteristica(leer))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        if (vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) != QLatin1String("V")) {
            t.Print(columna + QStringLiteral(": ") + Texto(g.IdiomaActual, 24, 12));
            return;
        }
        if (vb::UCase(vb::Trim(CaracGrafica.LadosLimite)) != QLatin1String("B")) {
            t.Print(columna + QStringLiteral(": ") + Texto(g.IdiomaActual, 1, 52));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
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
        const QString mascara = FormatoValorDe(CaracGrafica.Decimales);
        od.formato = [mascara](double v) { return vb::Format(v, mascara); };
        const QString tEsc = pg.TEsc, pEsc = pg.PEsc;
        od.etiqueta = [this, tEsc, pEsc](qsizetype i, qint32 j) {
            FilaEtiqueta fe;
            fe.Fecha = vb::FromDate(filas_.FECHA[size_t(i)]);
            fe.Turno = filas_.TURNO[size_t(i)];
            fe.N = filas_.N[size_t(i)];
            fe.Columna = filas_.escala[size_t(i)];
            return EtiquetaEjeX(tEsc, pEsc, fe, j);
        };
        od.encabezado = [this, idx] {
            DibujaEncabezadoVentana(*this, SufijoTitulo, CaracGrafica, idx, filas_.N.front(), filas_.N.back(),
                                    filas_.FECHA.front(), filas_.FECHA.back());
        };
        od.notas = [this, columna](const CartaArcoIris& c, int izq, int arr, int der, int aba, int extra, double max,
                                   double min) {
            BitacorasPorFila bitacoras;
            QList<qint64> filas;
            for (qint32 nf : c.RenglonesNota) {
                filas << nf;
                const qsizetype i = nf > 0 ? filas_.posicion(nf) : -1;
                if (i >= 0)
                    bitacoras.insert(nf, filas_.BITACORA[size_t(i)]);
            }
            NotasBitacoraPuntos(c.p, 1, izq, arr, der, aba, c.pares, extra, max, min, bitacoras, columna, filas, 2);
        };
        if (compacta_)
            setWindowTitle(Texto(g.IdiomaActual, 0, 52) + QStringLiteral(" (") + columna + QLatin1Char(')'));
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
    RegistraVentana(TipoArcoIris, [](QWidget* parent) -> VentanaGrafica* { return new ArcoIris(parent); });
}

} // namespace vt
