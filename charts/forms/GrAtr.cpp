/*
 * Draws the attribute charts, with one point per group of rows. GAtrProc loads the characteristic,
 * settles the sample-size column, gets rows and chart through LeeYCalcula and then draws. LeeFilas
 * fills filas_ and Calcula turns it into Carta; both depend on CaracGrafica and ColTamano, so
 * these must be set first. The drawing leaves its slots in Geometria, which the filter tool uses
 * to find the point under the mouse. Carta and filas_ also serve the alarm message and the fixing
 * of limits.
 */
#include "charts/forms/GrAtr.h"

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

#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

// The characteristic's value format with one digit more.
QString MascaraAtributos(int decimales)
{
    const QString m = FormatoValorDe(decimales);
    // A mask "0.00" becomes "0.000" and "0" becomes "0.0". The point has to be added in the second
    // case, since a bare extra zero would give "00" and widen the whole part instead.
    return m.contains(QLatin1Char('.')) ? m + QLatin1Char('0') : m + QStringLiteral(".0");
}

} // namespace

GrAtr::GrAtr(QWidget* parent) : VentanaPeriodos(QStringLiteral("GrAtr"), parent) {}

// Answers for the characteristic held in CaracGrafica, not for whatever ColAbs points at in the
// global list, which is what FiltroPermitido looks at.
bool GrAtr::claseD() const
{
    return vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis)) == QLatin1String("D");
}

bool GrAtr::FiltroPermitido() const
{
    // A count's rows can be dropped only where one point is one row.
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    return vb::UCase(vb::Trim(c[ColAbs].TipoAnalisis)) == QLatin1String("A")
           && PeriodoDeLetra(Parametros().ParamGrafica.DspGr) == Periodo::Renglon;
}

MensajeAlarma GrAtr::ComponeMensaje(int punto) const
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const FilasCarta& f = filas_.filas;
    EntradaAlarma e = EntradaMensaje(VentanaAlarma::GrAtr, f, Carta.grupos, punto);
    // This chart has one alarm word per point, so the other two are passed as 0.
    if (punto >= 1 && punto <= Carta.p.AlarmasEtapa.puntos())
        e.palabras = {Carta.p.AlarmasEtapa(punto, 1), 0, 0};
    const double fin = pg.FechaHasta;
    e.clase = claseD() ? QStringLiteral("D") : QStringLiteral("A");
    e.tipGra = TipGra;
    // One entry goes in per row, in row order: the text for class D, the number for class A. A
    // missing number becomes a null QVariant instead of being skipped, so entry i always belongs
    // to row i.
    e.crudos.reserve(size_t(f.size()));
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (claseD())
            e.crudos.push_back(size_t(i) < filas_.texto.size() ? QVariant(filas_.texto[size_t(i)]) : QVariant());
        else
            e.crudos.push_back(f.nulo[size_t(i)] ? QVariant() : QVariant(f.valor[size_t(i)]));
    }
    // Class D has no size column. For a c chart LeeFilas stores no sizes, so tamanos stays empty
    // and just the column's name and nominal size are added.
    if (!claseD() && ColTamano >= 1 && ColTamano < Contexto.CaracVentana.size()) {
        e.columnaTamano = Contexto.CaracVentana[ColTamano].ClaveCar;
        e.tamanos.reserve(filas_.tamano.size());
        for (double t : filas_.tamano)
            e.tamanos.push_back(QVariant(t));
        e.tamanoNominal = LMedEspEnFecha(Contexto.EspecVentana, ColTamano, fin);
    }
    return ComponeAlarma(e);
}

void GrAtr::SacaAlarma(int punto, bool clic)
{
    MuestraAlarmaVentana(ComponeMensaje(punto), CaracGrafica, clic);
}

bool GrAtr::LeeFilas(bool abiertas)
{
    const QString colEscala = ColumnaEscala();
    // Cleared before the set is opened, so a failed opening leaves the window without rows and not
    // with those of an earlier reading.
    filas_.clear();
    hayFilas_ = false;
    if (!AbreRsVentana(Contexto, Filtro, &Estrato))
        return false;
    const QString columna = CaracGrafica.ClaveCar;
    const bool d = claseD();
    // A c chart counts without a sample size and class D judges row by row, so neither reads the
    // size column. For the others ColTamano must already be set by GAtrProc.
    const bool conTamano = !d && tipo() != TipoAtributo::C && ColTamano >= 1 && ColTamano < Contexto.CaracVentana.size();
    const QString colTamano = conTamano ? Contexto.CaracVentana[ColTamano].ClaveCar : QString();
    db::Recordset& rs = Contexto.RsVentana;
    FilasCarta& f = filas_.filas;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant v = rs.value(columna);
        std::optional<double> valor;
        if (d) {
            const QString texto = v.isNull() ? QString() : v.toString();
            // A defective text counts 1 and another text 0. A Null gives no value at all, but its
            // empty text is still stored below so that texto keeps step with the rows.
            if (!v.isNull())
                valor = EsDefectuoso(texto) ? 1.0 : 0.0;
            filas_.texto.push_back(texto);
        } else if (!v.isNull()) {
            valor = v.toDouble();  // Qt form: a number the sheet stored as a number
        }
        if (conTamano) {
            const QVariant t = rs.value(colTamano);
            // A Null size is stored as 0, which keeps tamano the same length as the rows.
            filas_.tamano.push_back(t.isNull() ? 0 : t.toDouble());  // Qt form: a number the sheet stored
        }
        f.agrega(rs.value(QStringLiteral("N")).toInt(), FechaDeCampo(rs.value(QStringLiteral("FECHA"))), valor,
                 rs.value(QStringLiteral("BITACORA")).toString(), rs.value(QStringLiteral("TURNO")),
                 rs.value(QStringLiteral("OPERADOR")).toString(),
                 colEscala.isEmpty() ? QVariant() : rs.value(colEscala));
    }
    // With abiertas the set stays open for the caller, which closes it through CierraFilas, as
    // AbreAlarmaUltimoPunto arranges.
    if (!abiertas)
        CierraFilas();
    hayFilas_ = f.size() > 0;
    return hayFilas_;
}

// Gathers the settings, the dated limits and the characteristic's data into one options object, so
// CalculaAtributos needs nothing else but filas_. Run it only after LeeFilas has found rows.
void GrAtr::Calcula()
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const HistEspecificacionesT& hist = Contexto.EspecVentana;
    const int idx = ColAbs, idxTam = ColTamano;
    OpcionesAtributos o;
    o.tipo = tipo();
    o.claseD = claseD();
    o.modo = EsNominal(CaracGrafica) ? QStringLiteral("C") : QStringLiteral("H");
    o.centroNominal = LMedCtlEnFecha(hist, idx, vb::Now());
    o.limites = LimitesDeHistoria(hist, idx);
    o.periodo = PeriodoDeLetra(pg.DspGr);
    // Only the last letter counts, in either case: "CE" and "ce" turn the lines on, "EC" does not.
    o.lineasEsp = pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    // The order is upper limit, lower limit, then the nominal size from the size column. The
    // history is held by reference, so Contexto.EspecVentana must stay in place while the function
    // is in use.
    o.especEn = [&hist, idx, idxTam](double fecha) {
        return std::array<double, 3>{LSupEspEnFecha(hist, idx, fecha), LInfEspEnFecha(hist, idx, fecha),
                                     LMedEspEnFecha(hist, idxTam, fecha)};
    };
    o.lados = CaracGrafica.LadosLimite;
    if (o.lineasEsp) {
        // The characteristic's extremes are taken over the whole period from FechaDesde to
        // FechaHasta, the size column's limits at FechaHasta alone.
        const std::array<double, 2> e =
            EscalaRangoEsp(o.tipo, o.claseD, LSupEMax(hist, idx, pg.FechaDesde, pg.FechaHasta),
                           LInfEMin(hist, idx, pg.FechaDesde, pg.FechaHasta),
                           LSupEspEnFecha(hist, idxTam, pg.FechaHasta), LInfEspEnFecha(hist, idxTam, pg.FechaHasta));
        o.especSupPeriodo = e[0];
        o.especInfPeriodo = e[1];
    }
    o.columna = CaracGrafica.ClaveCar;
    o.notas = vb::UCase(vb::Trim(pg.Bita)) == QLatin1String("S");
    o.param = pg;
    CalculaAtributos(filas_, o, Carta);
}

// Drops the rows of the point under the mouse from the chart. The x position gives a slot, the
// slot a group, and the group its row numbers, which go into the window's filter before a redraw.
// Class D is left out, in line with FiltroPermitido.
void GrAtr::SueltaHerramienta(Herramienta herramienta, double x, double)
{
    if (herramienta != Herramienta::Filtrar || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size()
        || claseD())
        return;
    const qint32 punto = PuntoEnRanuras(Geometria.ranuras(), x);
    // A result under 1 means the mouse was released outside the points' slots.
    if (punto < 1)
        return;
    QList<qint32> numeros;
    // The group gives positions within filas_, while the filter needs the row numbers stored in N.
    for (qsizetype i : FilasDelGrupo(filas_.filas, Carta.grupos, punto))
        numeros << filas_.filas.N[size_t(i)];
    if (numeros.isEmpty())
        return;
    // The present filter is passed in along with the numbers, so rows dropped earlier are not
    // forgotten.
    Filtro = FiltroSinFilas(Filtro, numeros);
    Dibuja(Motivo::Herramienta);
}

void GrAtr::FijaLimites()
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size() || Carta.grupos.size() == 0)
        return;
    EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    // The values the last drawing computed, from the selection's first date.
    const LimitesControl l = LimitesAtributosParaFijar(Carta);
    // With FechaDesde at 0 or below, the date of the first row read is used. The test for no
    // groups at the top keeps front() from being reached when nothing was charted.
    const double fecha = pg.FechaDesde > 0 ? pg.FechaDesde : filas_.filas.FECHA.front();
    try {
        // A false result ends here with the window's characteristic and history unchanged.
        if (!FijarLimites(ColAbs, fecha, l[0], l[1], l[2]))
            return;
        // Takes the global entry over into the window's copy; the global list is checked
        // separately because its size need not match the window's.
        if (ColAbs < g.Caracteristicas.size())
            Contexto.CaracVentana[ColAbs] = g.Caracteristicas[ColAbs];
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("GrAtr. bFijar_Click."), ToErrorInfo(e), QString(), ui::Icon::Critical);
        return;
    }
    // The main window's history and the window's own hold them for the
    // next drawing (which copies the main window's when it reads again).
    LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, vb::Trim(g.MaquinaActual), vb::Trim(g.ProductoActual),
                  false);
    Contexto.EspecVentana = g.HistEspecificaciones;
    AplicaDerechos();
}

void GrAtr::AbreAlarmaUltimoPunto(int punto)
{
    MensajeSobreFilas([this] { return LeeFilas(true); }, [this, punto] { SacaAlarma(punto); },
                      [this] { CierraFilas(); });
}

void GrAtr::GAtrProc(bool leer)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    try {
        if (!CargaCaracteristica(leer))
            return;
        const ArregloCaracteristicas& cv = Contexto.CaracVentana;
        const QString columna = CaracGrafica.ClaveCar;
        if (!ClaseAdmitida({QStringLiteral("A"), QStringLiteral("D")}, 25))
            return;
        const QString clase = vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis));
        // The sample-size column: the one ClTM names, else column 1 (kept).
        ColTamano = 0;
        // The first match ends the loop. Column 0 is never a candidate, which lets 0 stand for
        // "not found".
        for (qsizetype i = 1; i < cv.size() && ColTamano == 0; ++i)
            if (cv[i].ClaveCar == pg.ClTM)
                ColTamano = int(i);
        if (ColTamano == 0 && cv.size() > 1) {
            ColTamano = 1;
            pg.ClTM = cv[1].ClaveCar;
        }
        // The p, np and u charts of class A divide by or compare with a sample size, so their size
        // column must be numeric, kind "V" or "A". A c chart and class D go on without this check.
        if (clase == QLatin1String("A") && tipo() != TipoAtributo::C) {
            const QString k = ColTamano > 0 ? vb::UCase(vb::Trim(cv[ColTamano].TipoAnalisis)) : QString();
            if (k != QLatin1String("V") && k != QLatin1String("A")) {
                t.Print((ColTamano > 0 ? cv[ColTamano].ClaveCar : QString()) + QStringLiteral(": ")
                        + Texto(g.IdiomaActual, 1, 12));
                return;
            }
        }
        const CursorEspera cursor;
        SufijoTitulo = Texto(pg.NIdi, 0, 40);
        bool nueva = false;
        if (!LeeYCalcula(leer, nueva))
            return;
        // The warnings belong to a new computation; a redraw of the kept chart does not repeat
        // them. Incorrect rows are reported first, and an excessive centre only when there are
        // none.
        if (nueva) {
            if (Carta.incorrecta.cuantas > 0) {
                const FilaIncorrecta& m = Carta.incorrecta;
                ui::MsgBox(Texto(g.IdiomaActual, 25, 40) + QLatin1Char(' ') + vb::CStr(m.N) + QStringLiteral(", ")
                               + Texto(g.IdiomaActual, 26, 40) + QLatin1Char(' ') + vb::CStr(m.cuenta)
                               + QStringLiteral(", ") + Texto(g.IdiomaActual, 27, 40) + QLatin1Char(' ')
                               + vb::CStr(m.tamano) + QStringLiteral(". ") + Texto(g.IdiomaActual, 28, 40)
                               + QLatin1Char(' ') + vb::CStr(m.cuantas),
                           ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("GrAtr"));
            } else if (Carta.centroExcesivo) {
                ui::MsgBox(Texto(g.IdiomaActual, 1, 40) + QStringLiteral("  ") + vb::Str(Carta.centro),
                           ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("GrAtr"));
            }
        }
        // Tested for a kept chart as well, so one that was refused once is not drawn by a later
        // redraw. It also ensures at least one group for the alarm lookup of the last group below.
        if (Carta.incorrecta.cuantas > 0 || Carta.centroExcesivo || Carta.grupos.size() == 0)
            return;
        const TipoAtributo ta = tipo();
        // The last alternative, 5, is the u chart. A nominal np chart thus joins items 3 and 7,
        // and one with computed limits items 3 and 6.
        const int itemTitulo = ta == TipoAtributo::C ? 2 : ta == TipoAtributo::NP ? 3 : ta == TipoAtributo::P ? 4 : 5;
        const bool nominal = EsNominal(CaracGrafica);
        Titulo = Texto(pg.NIdi, itemTitulo, 40) + QLatin1Char(' ') + Texto(pg.NIdi, nominal ? 7 : 6, 40);

        const qint32 grupos = Carta.grupos.size();
        const QString mascara = MascaraAtributos(CaracGrafica.Decimales);
        DibujoPeriodos d = Disposicion(40, mascara, filas_.filas, Carta.grupos);
        d.titulo = Titulo;
        if (ta == TipoAtributo::P) {
            const QString pct = mascara + QStringLiteral(" %");
            // As in Visual Basic's Format, a percent sign in the mask multiplies by 100: 0.0312
            // under "0.000 %" shows as "3.120 %".
            d.formatoRazon = [pct](double v) { return vb::Format(v, pct); };
        }
        const bool imprimiendo = d.imprimiendo;
        setWindowTitle(Texto(g.IdiomaActual, 0, 40) + QStringLiteral(" (") + columna + QLatin1Char(')'));
        // Kept for SueltaHerramienta, so it must come from the same Carta whose groups that method
        // looks up.
        Geometria = DibujaAtributos(Carta, d);

        // Shown once this drawing is on screen, and once for a burst of drawings.
        if (!imprimiendo && pg.AlarmaUltimoPunto != 0 && Carta.p.AlarmasEtapa(grupos, 1) > 0)
            PideAlarmaUltimoPunto(grupos);
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("GrAtr. GAtrProc."), ToErrorInfo(e), QStringLiteral("\n") + TipGra,
                    ui::Icon::Critical);
    }
}

void RegistraGrAtr()
{
    // The four kinds share one class; tipo() tells them apart by TipGra.
    for (int tipo = 10; tipo <= 13; ++tipo)
        RegistraVentana<GrAtr>(tipo);
}

} // namespace vt
