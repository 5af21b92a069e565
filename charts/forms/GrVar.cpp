/*
 * Draws the I-Rm, X-R or X-S chart of one "V" characteristic. GVarProc reads rows when asked or
 * when none are kept, computes Carta only if the kept one no longer fits, and then draws it. The
 * test compares calculo_, the inputs of the last screen computation, with the present ones;
 * leeFilas and FijaLimites clear it because rows and dated limits are not among those inputs. The
 * point tools, the alarm message and the fixing of limits work on the rows and Carta left by the
 * last drawing.
 */
#include "charts/forms/GrVar.h"

#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "charts/Escalas.h"
#include "core/config/RutaConf.h"
#include "platform/LayerError.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/CursorEspera.h"
#include "dialogs/RegistroVentanas.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QPointer>
#include <QVariant>

#include <cmath>

namespace vt {

namespace {

// A run-time error: the window's name and ". GVarProc.", source, number and description.
void GVarProcError(const QString& nombre, const LayerError& e)
{
    ReportError(nombre + QStringLiteral(". GVarProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
}

// The chart's own texts follow the language in NIdi; messages and the window title use
// IdiomaActual instead.
QString Texto27(int item)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, 27);
}

} // namespace

GrVar::GrVar(QWidget* parent) : ChartWindow(QStringLiteral("GrVar"), parent) {}

// Goes through caracteristica, so a search window answers from the search's list. A stage other
// than "C" counts as "H"; no valid column gives an empty string.
QString GrVar::ModoEtapa() const
{
    RegCaracteristica c;
    if (!caracteristica(c))
        return QString();
    return vb::UCase(vb::Trim(c.Etapa)) == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("H");
}

// Picks the list by the window's origin and hands back a copy, so changing it does not alter the
// list. When the column is out of range, c keeps what it held.
bool GrVar::caracteristica(RegCaracteristica& c) const
{
    const ArregloCaracteristicas& a = Busqueda() ? Seleccion().CaracteristicasBusqueda : Contexto.CaracVentana;
    if (ColAbs < 1 || ColAbs >= a.size())
        return false;
    c = a[ColAbs];
    return true;
}

MensajeAlarma GrVar::ComponeMensaje(int punto) const
{
    EntradaAlarma e = EntradaAlarmaVentana(VentanaAlarma::GrVar, filas_, CaracGrafica, punto);
    // Passed by address, so conValor_ must not be rebuilt before ComponeAlarma returns.
    e.conValor = &conValor_;
    // True for I-Rm as well as X-R, since both have a range in the lower panel; only X-S shows a
    // standard deviation there.
    e.xr = TipoDeCarta(e.n, Tag) != TipoCarta::XS;
    // Two columns are read, so a table with fewer is not touched.
    if (punto >= 0 && punto <= Carta.AlarmasGrafica.puntos() && Carta.AlarmasGrafica.columnas() >= 2)
        e.palabras = {Carta.AlarmasGrafica(punto, 1), Carta.AlarmasGrafica(punto, 2), 0};
    return ComponeAlarma(e);
}

void GrVar::SacaAlarma(int punto, bool clic)
{
    MuestraAlarmaVentana(ComponeMensaje(punto), CaracGrafica, clic);
}

void GrVar::AbreAlarmaUltimoPunto(int punto)
{
    if (punto < 1 || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    // Whenever the rows are read here, leeFilas also clears calculo_, so the next drawing computes
    // the chart again.
    MensajeSobreFilas([this] { return leeFilas(Contexto.CaracVentana[ColAbs].ClaveCar, true); },
                      [this, punto] { SacaAlarma(punto); }, [this] { cierraFilas(); });
}

// Indexes CaracVentana without a check: callers must first make sure ColAbs is in range, as
// ClicPunto and SueltaHerramienta do.
ChartWindow::PuntosEnEtapas GrVar::puntosEnEtapas()
{
    PuntosEnEtapas e;
    e.etapas = &Etapas();
    e.filas = &filas_;
    e.mostradas = hayFilas_;
    e.n = std::max<int>(1, CaracGrafica.TamSubgrupo);
    e.columna = Contexto.CaracVentana[ColAbs].ClaveCar;
    // The column name is copied into the callback because e is a local that is gone once the
    // method returns.
    e.abre = [this, columna = e.columna] { return leeFilas(columna, true); };
    e.cierra = [this] { cierraFilas(); };
    return e;
}

void GrVar::ClicPunto(Qt::MouseButton boton, double x, double)
{
    if (ColAbs >= 1 && ColAbs < Contexto.CaracVentana.size())
        ClicEnEtapas(boton, x, puntosEnEtapas(), [this](int punto) { SacaAlarma(punto, true); });
}

void GrVar::SueltaHerramienta(Herramienta herramienta, double x, double)
{
    if (ColAbs >= 1 && ColAbs < Contexto.CaracVentana.size())
        SueltaEnEtapas(herramienta, x, puntosEnEtapas());
}

bool GrVar::Opciones()
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return false;
    // A reference, so changes to the stage remain in the window's own list, from which the next
    // drawing takes its copy.
    RegCaracteristica& c = Contexto.CaracVentana[ColAbs];
    if (!OpcionesControl(QStringLiteral("VAR"), c))
        return false;
    // Control limits asked for a characteristic that has none: the chart
    // computes its own.
    if (c.LimInfCtl == 0 && c.LimSupCtl == 0)
        c.Etapa = QStringLiteral("H");
    return true;
}

void GrVar::FijaLimites()
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    // The same floor and the same TipoDeCarta call as in GVarProc, so the limits are taken for the
    // kind of chart that was drawn.
    const int n = std::max<int>(1, CaracGrafica.TamSubgrupo);
    // The values the last drawing computed.
    const std::optional<LimitesAFijar> l = LimitesParaFijar(Carta, TipoDeCarta(n, Tag));
    if (!l)
        return;
    const QString columna = Contexto.CaracVentana[ColAbs].ClaveCar;
    RegistraLimites(*l, [this, &columna]() { return leeFilas(columna) ? &filas_ : nullptr; }, true);
    // The limits in force may have changed.
    calculo_.reset();
}

void GrVar::cierraFilas()
{
    // A window that holds its rows (embedded) keeps its connection.
    if (Incrustada())
        return;
    Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

// Builds the key that decides whether the kept chart can be drawn again. Two equal keys mean no
// new computation, so a setting that affects CalculaCarta must be part of it. Fields set to 0 here
// compare equal whatever the settings hold: a change of Tics redraws without computing.
GrVar::EntradaCalculo GrVar::entradaCalculo(qint32 pxGr) const
{
    EntradaCalculo e;
    e.param = Parametros().ParamGrafica;
    e.param.Tics = 0;
    // The caller supplies this value because a computation may settle on one other than the
    // setting: the stored key takes Carta.PxGrLocal, the comparison the present setting passed
    // through PxGrAjustado.
    e.param.PxGr = pxGr;
    e.param.IndiceGrafica = 0;  // the kind the dispatch opened last, whichever window
    e.caracteristica = CaracGrafica;
    e.tag = Tag;
    e.columna = ColAbs;
    e.busqueda = Busqueda();
    return e;
}

bool GrVar::leeFilas(const QString& columna, bool abiertas)
{
    // Rows read again, for a drawing or a tool: the kept chart is not theirs.
    calculo_.reset();
    filas_.clear();
    conValor_.clear();
    hayFilas_ = false;
    // The certificate's rows are the set it opened at load; the search
    // dialog's a clone of its chart data, read by position (field c is
    // result column c, after the reserved fields); any other origin the
    // window's query over the selection.
    const QString origen = vb::UCase(DataProcType);
    if (origen == ProcBusqueda) {
        // A clone moves on its own, as in ADO, so the loop below does not shift the position in
        // the search's record set.
        Contexto.RsVentana = Seleccion().RsAnalisis.Clone();
        db::Recordset& rs = Contexto.RsVentana;
        if (!rs.isOpen())
            return false;
        // Fields 4 N, 5 Fecha, 6 Turno, 7 Operador, 8 Bitacora.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QVariant v = rs.value(ColAbs);
            // A Null field still adds its row, only without a value, so its number, date and log
            // text are kept.
            std::optional<double> valor;
            if (!v.isNull())
                valor = v.toDouble();  // Qt form: a number the search stored as a number, no text involved
            filas_.agrega(rs.value(4).toInt(), FechaDeCampo(rs.value(5)), valor, rs.value(8).toString(), rs.value(6),
                          rs.value(7).toString());
        }
        hayFilas_ = filas_.size() > 0;
        return hayFilas_;
    }
    if (origen == ProcCertificado) {
        if (!Contexto.RsVentana.isOpen())
            return false;
    } else if (!AbreRsVentana(Contexto, Filtro, &Estrato)) {
        return false;
    }
    AgregaFilasCarta(Contexto.RsVentana, columna, ColumnaEscalaDe(Contexto.CaracVentana), filas_);
    hayFilas_ = filas_.size() > 0;
    // Holds positions within filas_, so it can only be worked out after the rows have been added.
    conValor_ = PosicionesConValor(filas_);
    // The rows are kept in the window; the connection is not held between drawings.
    if (!abiertas)
        cierraFilas();
    return hayFilas_;
}

void GrVar::GVarProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        if (!caracteristica(CaracGrafica))
            return;
        const QString columna = CaracGrafica.ClaveCar;
        if (vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) != QLatin1String("V")) {
            t.Print(columna + QStringLiteral(": ") + g.TablaIdioma.text(g.IdiomaActual, 24, 12));
            return;
        }
        const CursorEspera cursor;

        const int n = std::max<int>(1, CaracGrafica.TamSubgrupo);
        const TipoCarta tipo = TipoDeCarta(n, Tag);
        const bool nominal = vb::UCase(vb::Trim(CaracGrafica.Etapa)) == QLatin1String("C");
        // Past this block filas_ has at least one row, which the calls to front() and back()
        // further down rely on.
        if (leer || !hayFilas_) {
            if (!leeFilas(columna))
                return;
        }

        // Rows are I-Rm, X-R and X-S. The first pair in each row holds the two panel titles for
        // computed limits, the second pair those for nominal limits: a nominal X-S chart takes
        // items 3 and 6, an I-Rm chart with computed limits 7 and 8.
        static const int titulos[3][4] = {{7, 8, 9, 37}, {1, 2, 3, 4}, {1, 5, 3, 6}};
        const int fila = tipo == TipoCarta::IRm ? 0 : tipo == TipoCarta::XR ? 1 : 2;
        TituloX = Texto27(titulos[fila][nominal ? 2 : 0]);
        TituloR = Texto27(titulos[fila][nominal ? 3 : 1]);

        const HistEspecificacionesT& hist = Contexto.EspecVentana;
        const int idx = ColAbs;
        const auto etiqueta = EtiquetasDeFilas(filas_);
        const bool imprimiendo = Graficas().Imprimiendo;
        // A chart on paper is never marked for its capability: it is
        // computed for itself, and the screen's is computed again after it.
        const bool calcular =
            imprimiendo || !calculo_ || !(*calculo_ == entradaCalculo(PxGrAjustado(pg.PxGr, Carta.P)));
        // The condition tests calculo_ for being empty before it reads it, so that order must
        // stay. When the block is skipped, Carta is drawn as it is and only the drawing options
        // are built again.
        if (calcular) {
            ParametrosCarta pc;
            pc.tipo = tipo;
            pc.n = n;
            pc.columna = columna;
            pc.etapas.modo = nominal ? QStringLiteral("C") : QStringLiteral("H");
            // A single stage is asked for only when a search window charts against nominal limits.
            pc.etapas.etapaUnica = nominal && Busqueda();
            pc.etapas.limites = LimitesDeHistoria(hist, idx);
            // The order here is lower, centre, upper, unlike especEn below, which gives the upper
            // limit first.
            pc.limitesFijos = {CaracGrafica.LimInfCtl, CaracGrafica.LinCentral, CaracGrafica.LimSupCtl};
            pc.ultimoRenglon = filas_.N.back();
            pc.pxGr = pg.PxGr;
            pc.param = pg;
            pc.lados = CaracGrafica.LadosLimite;
            const double fin = pg.FechaHasta;
            if (Busqueda()) {
                // The search's characteristics carry their limits; there is no dated history.
                const RegCaracteristica& c = CaracGrafica;
                pc.nominalEsp = c.EspNom;
                pc.lsl = pc.especInfPeriodo = c.EspInf;
                pc.usl = pc.especSupPeriodo = c.EspSup;
                // The date is ignored: with EspInf 9 and EspSup 11 any date gives {11, 9}. The
                // limits are captured by value, so the function does not depend on CaracGrafica
                // later.
                pc.puntos.especEn = [sup = c.EspSup, inf = c.EspInf](double) {
                    return std::array<double, 2>{sup, inf};
                };
            } else {
                pc.nominalEsp = LMedEspEnFecha(hist, idx, fin);
                PonEspecificaciones(pc, hist, idx);
            }
            pc.puntos.etiqueta = etiqueta;
            // Still the figure of the previous drawing; CpkGrafica takes the new one only after
            // the computation.
            pc.cpkPrevio = CpkGrafica;
            CalculaCarta(filas_, pc, Carta);
            ++calculos_;
            calculo_.reset();
            if (!imprimiendo)
                calculo_ = entradaCalculo(Carta.PxGrLocal);
        }
        AjustaPxGr(Carta.P);
        CpkGrafica = Carta.CpkGrafica;

        OpcionesDibujo od;
        od.tipo = tipo;
        od.n = n;
        od.param = pg;
        od.tics = &pg.Tics;
        od.mini = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor);
        od.imprimiendo = imprimiendo;
        od.decimales = CaracGrafica.Decimales;
        od.lados = CaracGrafica.LadosLimite;
        od.etiqueta = etiqueta;
        od.tituloX = TituloX;
        od.tituloR = TituloR;
        od.texto = [](int item) { return Texto27(item); };
        const QString mascara = FormatoValorDe(CaracGrafica.Decimales);
        od.formato = [mascara](double v) { return vb::Format(v, mascara); };
        // The chart notes beside the points, from the log books of the rows read.
        BitacorasPorFila bitacoras;
        // Indexed by row number, and only rows listed in conBitacora are visited.
        for (qsizetype i : filas_.conBitacora)
            bitacoras.insert(filas_.N[size_t(i)], filas_.BITACORA[size_t(i)]);
        // Holds bitacoras by reference. That works because the map and od are locals of this
        // method and DibujaCarta runs before either goes away.
        od.notas = [&bitacoras, columna](const PuntosCarta& p, int izq, int arr, int der, int aba, int holgura,
                                         double max, double min, int porPunto) {
            const QList<qint64> filas(p.RenglonesNota.begin(), p.RenglonesNota.end());
            NotasBitacoraPuntos(p.p, 1, izq, arr, der, aba, p.k, holgura, max, min, bitacoras, columna, filas,
                                porPunto);
        };
        const QString sufijo = Texto27(0) + QStringLiteral(". ")
                               + (tipo == TipoCarta::IRm ? QStringLiteral("I-Rm.")
                                  : tipo == TipoCarta::XS ? QStringLiteral("X-S.")
                                                          : QStringLiteral("X-R."));
        od.encabezado = [this, sufijo, &pg, &hist, idx] {
            ContextoEncabezado c;
            c.titulo = sufijo;
            // Called before the fields below are set, so those assignments have the last word.
            CurrentSelectionHeading(c, pg.NIdi);
            c.claveFormato = Contexto.TextosFormatoVentana[0];
            // Slot 0 holds the format's key, so the language is forced into 1 to 7: an NIdi of 0
            // reads slot 1 and 9 reads slot 7.
            c.formato = Contexto.TextosFormatoVentana[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
            c.columna = CaracGrafica.ClaveCar;
            c.caracteristica = CaracGrafica.Descripciones[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
            c.tipoAnalisis = CaracGrafica.TipoAnalisis;
            c.nominal = LMedEspEnFecha(hist, idx, pg.FechaHasta);
            c.formatoNumero = FormatoValorDe(CaracGrafica.Decimales);
            c.unidad = CaracGrafica.Unidad;
            c.primeraFila = filas_.N.front();
            c.ultimaFila = filas_.N.back();
            c.inicio = vb::FromDate(filas_.FECHA.front());
            c.fin = vb::FromDate(filas_.FECHA.back());
            c.filtro = FiltroVisible();
            EncabezadoGrafica(RutaConfLee(QStringLiteral("VLTRHEAD.RTF")), CamposEncabezado(c));
            // The template's fonts stay on the target: the chart's own comes back.
            if (Graficas().Imprimiendo)
                AplicaFuenteImpresora(*this, Destino());
            else
                AplicaFuenteGrafica(*this, Destino());
        };
        if (od.mini)
            setWindowTitle(g.TablaIdioma.text(g.IdiomaActual, 0, 27) + QStringLiteral(" (") + columna
                           + QLatin1Char(')'));
        // Each stage that cannot be drawn prints its own message, and DibujaCarta still runs for
        // the chart as a whole.
        for (int e = 1; e <= Carta.etapas.NumEtapas; ++e)
            if (!Carta.etapa[size_t(e)].dibujable)
                t.Print(g.TablaIdioma.text(g.IdiomaActual, 27, 27));
        DibujaCarta(Carta, od);

        // Printing leaves alarma_ as it was; since it also clears calculo_, the next screen
        // drawing computes the chart and sets the mark afresh.
        if (!imprimiendo) {
            // The mark goes into the chart once; a kept chart asks again as it asked.
            if (calcular)
                alarma_ = MarcaUltimoPunto(Carta, CaracGrafica.CpMinimo, pg.AlarmaUltimoPunto != 0);
            if (alarma_.pedir)
                PideAlarmaUltimoPunto(alarma_.punto);
        }
        DibujoTerminado();
    } catch (const LayerError& e) {
        GVarProcError(QStringLiteral("GrVar"), e);
    }
}

void RegistraGrVar()
{
    // Both kinds open the same class; TipoDeCarta settles the chart at each drawing from the
    // subgroup size and Tag.
    for (int tipo : {1, 5})
        RegistraVentana<GrVar>(tipo);
}

} // namespace vt
