#include "analysis/forms/WBoxCol.h"

#include "analysis/forms/DialHCol.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "analysis/HistogramaColectivo.h"
#include "charts/forms/Colectivos.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

int I(double v)
{
    return static_cast<int>(RedondeaPar(v));
}

} // namespace

WBoxCol::WBoxCol(QWidget* parent) : VentanaColectiva(QStringLiteral("WBoxCol"), QStringLiteral("WBEST"), parent) {}

QList<int> WBoxCol::CaracteristicasCelda() const
{
    return CaracteristicasColectivas(Contexto.CaracVentana, Contexto.SeleccionVentana, QStringLiteral("VA"));
}

RectPanel WBoxCol::rect(int numero) const
{
    return CeldaColectiva(numero, Divisiones, Arriba, grande(), 25, 49,
                          grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas);
}

void WBoxCol::leeCaracteristicas()
{
    Cajas.clear();
    const QList<int> cars = CaracteristicasCelda();
    Divisiones = CalcDivis(int(cars.size()), Divisiones, grande());
    if (cars.isEmpty())
        return;
    ++Sentencias;
    if (!AbreRsVentana(Contexto, Filtro))
        return;
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const int limite = grande() ? MaxPanelesGrande : MaxPanelesCaracteristicas;
    for (qsizetype k = 0; k < cars.size() && k < limite; ++k) {
        Caja c;
        c.caracteristica = cars[k];
        const RegCaracteristica& car = Contexto.CaracVentana[c.caracteristica];
        c.titulo = car.Descripciones[size_t(std::clamp<int>(pg.NIdi, 1, 7))];
        const std::vector<double> v = ValoresColumna(Contexto.RsVentana, car.ClaveCar);
        const int i = c.caracteristica;
        c.celda = CalculaCeldaCaja(v, vb::UCase(vb::Trim(car.LadosLimite)), vb::UCase(vb::Trim(car.TipoAnalisis)),
                                   std::max<int>(1, car.TamSubgrupo), pg.CCpk, pg.Sigm,
                                   LInfEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta),
                                   LMedEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta),
                                   LSupEspEnFecha(Contexto.EspecVentana, i, pg.FechaHasta));
        c.calculada = true;
        Cajas.append(std::move(c));
    }
    Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

void WBoxCol::leeEstratos()
{
    Cajas.clear();
    CuentaEstratos = 0;
    Invertidas = false;
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const QString e = ExpresionEstratos();
    if (e.isEmpty())
        return;
    const RegCaracteristica& car = Contexto.CaracVentana[ColAbs];
    const QString lados = vb::UCase(vb::Trim(car.LadosLimite));
    const double lsl = LInfEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    const double nominal = LMedEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    const double usl = LSupEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    if (!RangoEstratos(lados, lsl, usl, pg.EscalaHisto == QLatin1String("N"), pg.EscalaInf, pg.EscalaSup, Bajo,
                       Alto)) {
        Invertidas = true;
        ui::MsgBox(QStringLiteral("Inverted Specs!"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const int n = std::max<int>(1, car.TamSubgrupo);
    QList<EstratoVentana> cuentan;
    for (const EstratoVentana& s : LeeEstratosVentana(Contexto, ColAbs, Filtro, car.ClaveCar, Sentencias)) {
        if (s.cuenta < 4 || s.cuenta < n || s.mini.isNull())
            continue;
        Bajo = std::min(Bajo, NuloACero(s.mini));
        Alto = std::max(Alto, NuloACero(s.maxi));
        cuentan << s;
    }
    CuentaEstratos = int(cuentan.size());
    if (cuentan.isEmpty()) {
        Seleccion().SaltaRedibujo = true;
        MensajeTemporal(QStringLiteral("No group on ") + e + QStringLiteral(" reached ")
                            + (n < 5 ? QStringLiteral("4") : vb::CStr(n)) + QStringLiteral(" elements."),
                        ui::Icon::Exclamation, 3);
    }
    for (const EstratoVentana& s : cuentan) {
        Caja c;
        c.caracteristica = ColAbs;
        c.titulo = s.valor.toString();
        c.filtro = FiltroPanelT{Filtro, pg.CStrat, e, s.valor};
        ++Sentencias;
        // A stratum whose own query finds no row leaves its slot to the next.
        if (!AbreRsVentana(Contexto, Filtro, &c.filtro))
            continue;
        c.caja = CalculaCaja(ValoresColumna(Contexto.RsVentana, car.ClaveCar), n, pg.CCpk, pg.Sigm, lsl, nominal, usl);
        c.calculada = true;
        Cajas.append(std::move(c));
    }
    if (Contexto.RsVentana.isOpen())
        Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

void WBoxCol::dibujaEstratos(int T)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    draw::Target& t = Destino();
    const RegCaracteristica& car = Contexto.CaracVentana[ColAbs];
    const QString lados = vb::UCase(vb::Trim(car.LadosLimite));
    const int P = T + 10, B = 412;
    const double u = (B - P) * 0.005;
    DibujaMarco(60, I(P - 4 * u), 630, I(B + 4 * u), CuentaEstratos, 10);
    DibujaCaja(62, P - 2 * u, 628, B + 2 * u, ColorGrafica(3), false);
    const double lsl = LInfEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    const double nominal = LMedEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    const double usl = LSupEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    // No stratum counted and a side left unset: the plot stays empty.
    if (!(Bajo < Alto))
        return;
    const auto Y = [&](double v) { return YEstrato(v, Bajo, Alto, P, B); };
    t.Line(64, Y(nominal), 626, Y(nominal), ColorGrafica(14));
    const int idioma = pg.NIdi;
    t.ForeColor = ColorGrafica(13);
    if (lados == QLatin1String("B") || lados == QLatin1String("I")) {
        t.Line(64, Y(lsl), 626, Y(lsl), ColorGrafica(13));
        ImprimeDer(626, I(Y(lsl) - 7 * u), Texto(idioma, 1, 59));
    }
    if (lados == QLatin1String("B") || lados == QLatin1String("S")) {
        t.Line(64, Y(usl), 626, Y(usl), ColorGrafica(13));
        t.ForeColor = ColorGrafica(13);
        ImprimeDer(626, I(Y(usl) + u), Texto(idioma, 2, 59));
    }
    const std::array<QString, 2> nombres = NombresIndices(pg.CCpk);
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(47, I(B + 10 * u), pg.CStrat);
    ImprimeCentro(47, I(B + 18 * u), nombres[0]);
    ImprimeCentro(47, I(B + 26 * u), nombres[1]);
    t.ForeColor = ColorGrafica(15);
    Escala(QStringLiteral("V"), Bajo, Alto, 53, I(P - 3 * u), 54, I(B - 3 * u), 10, car.Decimales);
    for (qsizetype j = 0; j < Cajas.size(); ++j) {
        int x1 = 0, x2 = 0;
        RanuraEstrato(int(j) + 1, CuentaEstratos, x1, x2);
        DibujaCajaEstrato(Cajas[j].caja, x1, P, x2, B, Bajo, Alto, u, lados, Cajas[j].titulo);
    }
}

void WBoxCol::WBoxProc(bool leer)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    try {
        if (!ColumnaColectiva(QStringLiteral("VA"), 18, 13))
            return;
        const bool est = estratos();
        CursorEspera cursor;
        Arriba = Monitor() ? (est ? 14 : 2) : (est ? 84 : 77);
        if (leer || !leido_) {
            Sentencias = 0;
            est ? leeEstratos() : leeCaracteristicas();
            leido_ = true;
        }
        if (est ? Invertidas : Cajas.isEmpty())
            return;

        if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN) {
            // The frame loaded the all-black record; the bars are grey on paper.
            Parametros().ColoresGrafica[11] = 0x808080;
        }
        EncabezadoColectivo(Contexto.CaracVentana, Seleccion().RenglonIni, Seleccion().RenglonFin, pg.FechaDesde,
                            pg.FechaHasta);
        if (est) {
            dibujaEstratos(Arriba);
            DibujoTerminado();
            return;
        }
        DibujaGrillaColectiva(Divisiones, Arriba, true, grande());
        const int R = Divisiones.filas;
        const int idioma = pg.NIdi;
        const QString lsl = Texto(idioma, 1, 59), usl = Texto(idioma, 2, 59), nominal = Texto(idioma, 4, 29);
        for (qsizetype k = 0; k < Cajas.size(); ++k)
            DibujaCeldaCaja(Cajas[k].celda, rect(int(k) + 1), R, pg.Inte, Cajas[k].titulo,
                            Contexto.CaracVentana[Cajas[k].caracteristica].Decimales, lsl, usl, nominal);
        DibujoTerminado();
    } catch (const LayerError& e) {
        ReportaErrorProc(QStringLiteral("WBoxProc"), e);
    }
}

VentanaGrafica* WBoxCol::AbreCaja(double x, double y)
{
    const int franja = Franja();
    if (y < franja)
        return nullptr;
    if (estratos()) {
        return AbreCeldaEstrato(RanuraEnPunto(x, CuentaEstratos), Cajas, 14);
    }
    return AbreCeldaCaracteristica(PanelEnPunto(x, y, Divisiones, franja, grande()), CaracteristicasCelda(),
                                   Contexto.CaracVentana, 14, 17);
}

bool WBoxCol::Opciones()
{
    return OpcionesColectivas(this, TipGra, Contexto.CaracVentana, ColAbs, CaracteristicasCelda());
}

void RegistraWBoxCol()
{
    for (int tipo : {17, 18})
        RegistraVentana<WBoxCol>(tipo);
}

} // namespace vt
