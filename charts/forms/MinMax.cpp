/*
 * Draws the minimum-maximum chart of one characteristic, from its rows to the finished picture.
 * MinMaxProc checks the characteristic first, then has rows and groups brought up to date, and
 * draws only if there are groups. Calcula turns the window's settings and the limit history into
 * options and fills Carta from filas_. The same rows and groups later serve the message for a
 * clicked point, so they must stay in step.
 */
#include "charts/forms/MinMax.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/Colectivos.h"
#include "charts/forms/MensajeAlarma.h"
#include "dialogs/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"


namespace vt {

namespace {

// The drop-outs of the original's handler: an automation error and a
// recordset without a current row skip their step and the drawing goes on.
bool Omitible(qint64 numero)
{
    return numero == 440 || numero == 3021;
}

} // namespace

MinMax::MinMax(QWidget* parent) : VentanaPeriodos(QStringLiteral("MinMax"), parent) {}

MensajeAlarma MinMax::ComponeMensaje(int punto) const
{
    EntradaAlarma e = EntradaMensaje(VentanaAlarma::MinMax, filas_, Carta.grupos, punto);
    // The chart judges no rules: a click lists the group's rows.
    e.palabras = {0, 0, 0};
    return ComponeAlarma(e);
}

void MinMax::SacaAlarma(int punto, bool)
{
    PeticionMensaje p = Peticion(QStringLiteral("MinMax"), ComponeMensaje(punto));
    MuestraAlarma(this, p);
}

// The result is also kept in hayFilas_, which CargaCaracteristica consults: after a failed read
// the next drawing loads the context again.
bool MinMax::LeeFilas(bool abiertas)
{
    hayFilas_ = LeeFilasCarta(Contexto, Filtro, &Estrato, CaracGrafica.ClaveCar, ColumnaEscala(), !abiertas, filas_);
    return hayFilas_;
}

void MinMax::Calcula()
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const HistEspecificacionesT& hist = Contexto.EspecVentana;
    const int idx = ColAbs;
    OpcionesMinMax o;
    o.modo = EsNominal(CaracGrafica) ? QStringLiteral("C") : QStringLiteral("H");
    // The nominal centre is the one in force now, whereas the specification limits are looked up
    // by date through especEn.
    o.centroNominal = LMedCtlEnFecha(hist, idx, vb::Now());
    o.limites = LimitesDeHistoria(hist, idx);
    o.periodo = PeriodoDeLetra(pg.DspGr);
    o.claseA = vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) == QLatin1String("A");
    // Returns the upper limit first and the lower second. It refers to the window's own history
    // rather than a copy, so it must not outlive the window.
    o.especEn = [&hist, idx](double fecha) {
        return std::array<double, 2>{LSupEspEnFecha(hist, idx, fecha), LInfEspEnFecha(hist, idx, fecha)};
    };
    o.lados = CaracGrafica.LadosLimite;
    // Bands are on when the setting ends in E, in either case; only then are the two limits for
    // the whole period looked up.
    o.bandas = pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    if (o.bandas) {
        o.especSupPeriodo = LSupEMax(hist, idx, pg.FechaDesde, pg.FechaHasta);
        o.especInfPeriodo = LInfEMin(hist, idx, pg.FechaDesde, pg.FechaHasta);
    }
    o.columna = CaracGrafica.ClaveCar;
    o.notas = vb::UCase(vb::Trim(pg.Bita)) == QLatin1String("S");
    CalculaMinMax(filas_, o, Carta);
}

void MinMax::MinMaxProc(bool leer)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    try {
        if (!CargaCaracteristica(leer))
            return;
        // Kinds other than V and A get notice 26 in place of the chart, before any rows are read.
        if (!ClaseAdmitida({QStringLiteral("V"), QStringLiteral("A")}, 26))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        const CursorEspera cursor;
        bool nueva = false;
        if (!LeeYCalcula(leer, nueva))
            return;
        const qint32 grupos = Carta.grupos.size();
        // Without groups the title and the last geometry stay as they were.
        if (grupos == 0)
            return;
        const bool nominal = EsNominal(CaracGrafica);
        SufijoTitulo = Texto(pg.NIdi, 0, 51) + QLatin1Char(' ') + Texto(pg.NIdi, nominal ? 7 : 6, 51);
        const DibujoPeriodos d = Disposicion(51, FormatoValorDe(CaracGrafica.Decimales), filas_, Carta.grupos);
        setWindowTitle(Texto(pg.NIdi, 0, 51) + QStringLiteral(" (") + columna + QLatin1Char(')'));
        Geometria = DibujaMinMax(Carta, d);
        DibujoTerminado();
    } catch (const LayerError& e) {
        // These two errors end the drawing here without a message; others are reported.
        if (Omitible(ToErrorInfo(e).number))
            return;
        ReportError(QStringLiteral("MinMax. MinMaxProc."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
}

void RegistraMinMax()
{
    RegistraVentana<class MinMax>(8);
}

} // namespace vt
