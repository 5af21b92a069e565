#include "charts/forms/MinMax.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/MensajeAlarma.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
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

bool EsNominal(const RegCaracteristica& c)
{
    return vb::UCase(vb::Trim(c.Etapa)) == QLatin1String("C");
}

// The drop-outs of the original's handler: an automation error and a
// recordset without a current row skip their step and the drawing goes on.
bool Omitible(qint64 numero)
{
    return numero == 440 || numero == 3021;
}

} // namespace

MinMax::MinMax(QWidget* parent) : ChartWindow(QStringLiteral("MinMax"), parent) {}

QString MinMax::ModoEtapa() const
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return QString();
    return EsNominal(c[ColAbs]) ? QStringLiteral("C") : QStringLiteral("H");
}

MensajeAlarma MinMax::ComponeMensaje(int punto) const
{
    EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    EntradaAlarma e;
    e.ventana = VentanaAlarma::MinMax;
    e.filas = &filas_;
    e.punto = punto;
    e.columna = CaracGrafica.ClaveCar;
    e.descripcion = CaracGrafica.Descripciones[size_t(std::clamp<int>(g.IdiomaActual, 1, 7))];
    e.nominal = EsNominal(CaracGrafica);
    // The chart judges no rules: a click lists the group's rows.
    e.palabras = {0, 0, 0};
    const double fin = pg.FechaHasta;
    e.usl = LSupEspEnFecha(Contexto.EspecVentana, ColAbs, fin);
    e.lsl = LInfEspEnFecha(Contexto.EspecVentana, ColAbs, fin);
    e.periodos = TextosClavePeriodo(filas_, Carta.grupos.periodo());
    e.texto = [&g](int item, int seccion) { return g.TablaIdioma.text(g.IdiomaActual, item, seccion); };
    return ComponeAlarma(e);
}

void MinMax::SacaAlarma(int punto)
{
    PeticionMensaje p;
    p.ventana = QStringLiteral("MinMax");
    p.mensaje = ComponeMensaje(punto);
    p.ColAbs = qint16(ColAbs);
    p.datos = Contexto.RsVentana;
    p.caracteristica = CaracGrafica;
    MuestraAlarma(this, p);
}

bool MinMax::leeFilas(bool abiertas)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    QString colEscala;
    if (vb::UCase(vb::Trim(pg.TEsc)) == QLatin1String("C")) {
        const int c = std::clamp<int>(pg.ColX, 1, std::max<int>(1, int(Contexto.CaracVentana.size()) - 1));
        if (c < Contexto.CaracVentana.size())
            colEscala = Contexto.CaracVentana[c].ClaveCar;
    }
    hayFilas_ = LeeFilasCarta(Contexto, Filtro, &Estrato, CaracGrafica.ClaveCar, colEscala, !abiertas, filas_);
    return hayFilas_;
}

void MinMax::cierraFilas()
{
    if (Contexto.RsVentana.isOpen())
        Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

void MinMax::calcula()
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const HistEspecificacionesT& hist = Contexto.EspecVentana;
    const int idx = ColAbs;
    OpcionesMinMax o;
    o.modo = EsNominal(CaracGrafica) ? QStringLiteral("C") : QStringLiteral("H");
    o.centroNominal = LMedCtlEnFecha(hist, idx, vb::Now());
    o.limites = LimitesDeHistoria(hist, idx);
    o.periodo = PeriodoDeLetra(pg.DspGr);
    o.claseA = vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) == QLatin1String("A");
    o.especEn = [&hist, idx](double fecha) {
        return std::array<double, 2>{LSupEspEnFecha(hist, idx, fecha), LInfEspEnFecha(hist, idx, fecha)};
    };
    o.lados = CaracGrafica.LadosLimite;
    o.bandas = pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    if (o.bandas) {
        o.especSupPeriodo = LSupEMax(hist, idx, pg.FechaDesde, pg.FechaHasta);
        o.especInfPeriodo = LInfEMin(hist, idx, pg.FechaDesde, pg.FechaHasta);
    }
    o.columna = CaracGrafica.ClaveCar;
    o.notas = vb::UCase(vb::Trim(pg.Bita)) == QLatin1String("S");
    CalculaMinMax(filas_, o, Carta);
}

void MinMax::ClicPunto(Qt::MouseButton boton, double x, double)
{
    if (boton != Qt::LeftButton || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    const qint32 punto = PuntoEnRanuras(Geometria.ranuras(), x);
    if (punto < 1 || !leeFilas(true))
        return;
    SacaAlarma(punto);
    cierraFilas();
}

bool MinMax::Opciones()
{
    ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    return OpcionesControl(QStringLiteral("MINMAX"), c[ColAbs], &c);
}

void MinMax::MinMaxProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        if (leer || !hayFilas_)
            CargaContextoVentana(Contexto, QString());
        const ArregloCaracteristicas& cv = Contexto.CaracVentana;
        if (ColAbs < 1 || ColAbs >= cv.size())
            return;
        CaracGrafica = cv[ColAbs];
        const QString columna = CaracGrafica.ClaveCar;
        const QString clase = vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis));
        if (clase != QLatin1String("V") && clase != QLatin1String("A")) {
            t.Print(columna + QStringLiteral(": ") + Texto(g.IdiomaActual, 26, 12));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        if (leer || !hayFilas_) {
            calculada_ = false;
            if (!leeFilas(false))
                return;
        }
        if (!calculada_) {
            calcula();
            calculada_ = true;
        }
        const qint32 grupos = Carta.grupos.size();
        if (grupos == 0)
            return;
        const bool nominal = EsNominal(CaracGrafica);
        SufijoTitulo = Texto(pg.NIdi, 0, 51) + QLatin1Char(' ') + Texto(pg.NIdi, nominal ? 7 : 6, 51);
        AjustaPxGr(grupos);
        const bool imprimiendo = Graficas().Imprimiendo;
        DibujoPeriodos d;
        d.param = pg;
        d.tics = &pg.Tics;
        d.mini = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        d.imprimiendo = imprimiendo;
        d.decimales = CaracGrafica.Decimales;
        d.lados = CaracGrafica.LadosLimite;
        d.pxGr = pg.PxGr;
        const int itemPeriodo = ItemNombrePeriodo(pg.DspGr);
        if (itemPeriodo > 0 && vb::UCase(vb::Left(pg.DspGr, 1)) != QLatin1String("S"))
            d.nombrePeriodo = Texto(pg.NIdi, itemPeriodo, 12);
        d.texto = [&pg](int item) { return Texto(pg.NIdi, item, 51); };
        const QString mascara = FormatoValorDe(CaracGrafica.Decimales);
        d.formato = [mascara](double v) { return vb::Format(v, mascara); };
        const int idx = ColAbs;
        d.encabezado = [this, idx] {
            DibujaEncabezadoVentana(*this, SufijoTitulo, CaracGrafica, idx, filas_.N.front(), filas_.N.back(),
                                    filas_.FECHA.front(), filas_.FECHA.back());
        };
        const QString tEsc = pg.TEsc, pEsc = pg.PEsc;
        d.etiqueta = [this, tEsc, pEsc](qint32 k) {
            if (k < 1 || k > Carta.grupos.size())
                return QString();
            const size_t i = size_t(Carta.grupos.primera(k));
            FilaEtiqueta fe;
            fe.Fecha = vb::FromDate(filas_.FECHA[i]);
            fe.Turno = filas_.TURNO[i];
            fe.N = filas_.N[i];
            fe.Columna = filas_.escala[i];
            return EtiquetaEjeX(tEsc, pEsc, fe, k);
        };
        setWindowTitle(Texto(pg.NIdi, 0, 51) + QStringLiteral(" (") + columna + QLatin1Char(')'));
        Geometria = DibujaMinMax(Carta, d);
        DibujoTerminado();
    } catch (const LayerError& e) {
        if (Omitible(ToErrorInfo(e).number))
            return;
        ReportError(QStringLiteral("MinMax. MinMaxProc."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
}

void RegistraMinMax()
{
    RegistraVentana(8, [](QWidget* parent) -> VentanaGrafica* { return new class MinMax(parent); });
}

} // namespace vt
