/*
 * Draws the three-way chart of one "V" characteristic whose subgroup size is above 1. GVarProc
 * loads the context, reads the rows into filas_, has CalculaTresVias fill Carta and hands Carta
 * with a set of callbacks to DibujaTresVias. The rows and Carta outlast the drawing: a redraw with
 * leer false reuses the rows but computes Carta again. Clicks, the alarm message and the fixing of
 * limits work from what the last drawing left there.
 */
#include "charts/forms/Gr3D.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/CursorEspera.h"
#include "dialogs/RegistroVentanas.h"
#include "platform/ui/Ui.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QPointer>

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

} // namespace

Gr3D::Gr3D(QWidget* parent) : ChartWindow(QStringLiteral("Gr3D"), parent) {}

// Only "C", trimmed and in either case, gives "C"; a blank or other stage gives "H", and a column
// out of range an empty string. It reads the global characteristics, the list Opciones also works
// on, and not the window's own copy.
QString Gr3D::ModoEtapa() const
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return QString();
    return vb::UCase(vb::Trim(c[ColAbs].Etapa)) == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("H");
}

MensajeAlarma Gr3D::ComponeMensaje(int punto) const
{
    EntradaAlarma e = EntradaAlarmaVentana(VentanaAlarma::Gr3D, filas_, CaracGrafica, punto);
    // The alarm table is indexed only for points 1 to puntos(); for another point the message is
    // composed without words from this chart.
    if (punto >= 1 && punto <= Carta.AlarmasGrafica.puntos())
        e.palabras = {Carta.AlarmasGrafica(punto, 1), Carta.AlarmasGrafica(punto, 2), Carta.AlarmasGrafica(punto, 3)};
    return ComponeAlarma(e);
}

void Gr3D::SacaAlarma(int punto, bool clic)
{
    MuestraAlarmaVentana(ComponeMensaje(punto), CaracGrafica, clic);
}

void Gr3D::AbreAlarmaUltimoPunto(int punto)
{
    MensajeSobreFilas([this] { return leeFilas(true); }, [this, punto] { SacaAlarma(punto); },
                      [this] { CierraRsVentana(); });
}

void Gr3D::FijaLimites()
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    // The values the last drawing computed.
    const std::optional<LimitesAFijar> l = LimitesParaFijarTresVias(Carta);
    if (!l)
        return;
    // The callback reads the rows again when they are asked for and answers nullptr if none come
    // back.
    RegistraLimites(*l, [this]() { return leeFilas(false) ? &filas_ : nullptr; }, false);
}

bool Gr3D::leeFilas(bool abiertas)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    QString colEscala;
    if (vb::UCase(vb::Trim(pg.TEsc)) == QLatin1String("C")) {
        // ColX is forced into 1 to size - 1: with size 4, a ColX of 9 gives 3 and 0 gives 1. The
        // inner max keeps the upper bound from dropping under 1, which std::clamp does not allow;
        // with size 1 the result is 1 and the next test leaves colEscala empty.
        const int c = std::clamp<int>(pg.ColX, 1, std::max<int>(1, int(Contexto.CaracVentana.size()) - 1));
        if (c < Contexto.CaracVentana.size())
            colEscala = Contexto.CaracVentana[c].ClaveCar;
    }
    hayFilas_ =
        LeeFilasCarta(Contexto, Filtro, &Estrato, CaracGrafica.ClaveCar, colEscala, !abiertas, filas_, !abiertas);
    return hayFilas_;
}

// The result points at this window's members, so it must not outlive the window or be kept across
// a new reading. The size n is held at 1 or more even when TamSubgrupo is 0.
ChartWindow::PuntosEnEtapas Gr3D::puntosEnEtapas()
{
    PuntosEnEtapas e;
    e.etapas = &Etapas();
    e.filas = &filas_;
    e.mostradas = hayFilas_;
    e.n = std::max<int>(1, CaracGrafica.TamSubgrupo);
    e.columna = CaracGrafica.ClaveCar;
    e.abre = [this] { return leeFilas(true); };
    e.cierra = [this] { CierraRsVentana(); };
    return e;
}

void Gr3D::ClicPunto(Qt::MouseButton boton, double x, double)
{
    ClicEnEtapas(boton, x, puntosEnEtapas(), [this](int punto) { SacaAlarma(punto, true); });
}

void Gr3D::SueltaHerramienta(Herramienta herramienta, double x, double)
{
    SueltaEnEtapas(herramienta, x, puntosEnEtapas());
}

bool Gr3D::Opciones()
{
    ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    return OpcionesControl(TipGra, c[ColAbs]);
}

void Gr3D::GVarProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        // Comes before the range check because ColAbs is checked against the list loaded here. A
        // redraw over kept rows stays with the context those rows were read under.
        if (leer || !hayFilas_)
            CargaContextoVentana(Contexto, QString());
        if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
            return;
        CaracGrafica = Contexto.CaracVentana[ColAbs];
        const QString columna = CaracGrafica.ClaveCar;
        if (vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) != QLatin1String("V")) {
            t.Print(columna + QStringLiteral(": ") + Texto(g.IdiomaActual, 24, 12));
            return;
        }
        const int n = CaracGrafica.TamSubgrupo;
        // With one value per subgroup there is no range within it, so a message takes the chart's
        // place.
        if (n <= 1) {
            t.Print(columna + QStringLiteral(": ") + Texto(g.IdiomaActual, 28, 12));
            return;
        }
        const CursorEspera cursor;
        SufijoTitulo = Texto(pg.NIdi, 36, 27) + QStringLiteral(". ");
        if (leer || !hayFilas_) {
            // Leaving here when there are no rows matters further down, where N.back() and
            // FECHA.front() need at least one row.
            if (!leeFilas(false))
                return;
        }
        SufijoTitulo += QStringLiteral("X-Rm-R.");
        const bool nominal = vb::UCase(vb::Trim(CaracGrafica.Etapa)) == QLatin1String("C");
        TituloX = Texto(pg.NIdi, nominal ? 3 : 1, 27);
        TituloRM = Texto(pg.NIdi, nominal ? 37 : 8, 27);
        TituloR = Texto(pg.NIdi, 2, 27);

        const HistEspecificacionesT& hist = Contexto.EspecVentana;
        const int idx = ColAbs;
        ParametrosTresVias pt;
        pt.n = n;
        pt.columna = columna;
        pt.etapas.modo = nominal ? QStringLiteral("C") : QStringLiteral("H");
        pt.etapas.limites = LimitesDeHistoria(hist, idx);
        pt.cambiosLimites = FechasDeCambio(hist, idx);
        pt.ultimoRenglon = filas_.N.back();
        pt.pxGr = pg.PxGr;
        pt.param = pg;
        pt.lados = CaracGrafica.LadosLimite;
        PonEspecificaciones(pt, hist, idx);
        pt.puntos.cambiosEspec = FechasDeCambio(hist, idx);
        const auto etiqueta = EtiquetasDeFilas(filas_);
        pt.puntos.etiqueta = etiqueta;
        CalculaTresVias(filas_, pt, Carta);
        // Has to follow CalculaTresVias, which sets the J used here.
        AjustaPxGr(Carta.J);

        const bool imprimiendo = Graficas().Imprimiendo;
        OpcionesTresVias od;
        od.param = pg;
        od.tics = &pg.Tics;
        // Printing turns the reduced form off even for a user with the Monitor right.
        od.mini = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        od.imprimiendo = imprimiendo;
        od.n = n;
        od.decimales = CaracGrafica.Decimales;
        od.lados = CaracGrafica.LadosLimite;
        od.tituloX = TituloX;
        od.tituloRM = TituloRM;
        od.tituloR = TituloR;
        od.textoZRO = Texto(g.IdiomaActual, 27, 27);
        od.texto = [&pg](int item) { return Texto(pg.NIdi, item, 27); };
        const QString mascara = FormatoValorDe(CaracGrafica.Decimales);
        od.formato = [mascara](double v) { return vb::Format(v, mascara); };
        od.etiqueta = etiqueta;
        // The callbacks read filas_ and CaracGrafica through this while DibujaTresVias runs, so
        // neither may change before it returns.
        od.encabezado = [this, idx] {
            DibujaEncabezadoVentana(*this, SufijoTitulo, CaracGrafica, idx, filas_.N.front(), filas_.N.back(),
                                    filas_.FECHA.front(), filas_.FECHA.back());
        };
        od.notas = [this, columna, n](const EtapaTresVias& et, int izq, int arr, int der, int aba, int holgura,
                                      double max, double min) {
            BitacorasPorFila bitacoras;
            QList<qint64> filas;
            for (qint32 nf : et.RenglonesNota) {
                filas << nf;
                // A note row that is not among the rows read, or whose number is not positive,
                // stays in the list but gets no log text.
                const qsizetype i = nf > 0 ? filas_.posicion(nf) : -1;
                if (i >= 0)
                    bitacoras.insert(nf, filas_.BITACORA[size_t(i)]);
            }
            NotasBitacoraPuntos(et.p, 1, izq, arr, der, aba, et.np, holgura, max, min, bitacoras, columna, filas, n);
        };
        if (od.mini)
            setWindowTitle(Texto(g.IdiomaActual, 36, 27) + QStringLiteral(" (") + columna + QLatin1Char(')'));
        // Stages count from 1. Each flagged stage prints its own message, and the chart is still
        // drawn afterwards.
        for (int e = 1; e <= Carta.etapas.NumEtapas; ++e)
            if (Carta.etapa[size_t(e)].zro)
                t.Print(od.textoZRO);
        DibujaTresVias(Carta, od);

        // On paper neither the mark nor the request is made, so printing opens no alarm message.
        if (!imprimiendo) {
            const AlarmaUltimoPunto a =
                MarcaUltimoPuntoTresVias(Carta, CaracGrafica.CpMinimo, pg.AlarmaUltimoPunto != 0);
            if (a.pedir)
                PideAlarmaUltimoPunto(a.punto);
        }
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Gr3D. GVarProc."), ToErrorInfo(e), QStringLiteral("\n"), ui::Icon::Critical);
    }
}

void RegistraGr3D()
{
    RegistraVentana<Gr3D>(TipoGr3D);
}

} // namespace vt
