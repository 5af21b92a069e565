/*
 * Gives the one-column studies their shared steps: picking the characteristic, reading its values,
 * running the read-then-draw procedure and starting the page. A study passes its own reading and
 * drawing to ProcEstudio as callbacks, and those can use CaracteristicaEstudio, ValoresEstudio and
 * InicioPaginaEstudio. The helpers work on the global selection, chart parameters and colours, so
 * a study holds only its results and flags.
 */
#include "analysis/forms/EstudioColumna.h"

#include "charts/Dibujo.h"
#include "charts/forms/Colectivos.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/security/Seguridad.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/vb/Strings.h"

namespace vt {

QString TextoHistograma(int item)
{
    return Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, item, 28);
}

bool UsuarioMonitor()
{
    return Globales().DerechosUsuario.tiene(Derecho::Monitor);
}

bool CaracteristicaEstudio(ContextoVentana& c, int colAbs, RegCaracteristica& car, bool& medible)
{
    // The study always charts the main window's current format.
    CargaContextoVentana(c, QString());
    const ArregloCaracteristicas& cs = c.CaracVentana;
    // Characteristics count from 1, so index 0 is refused along with anything past the end. The
    // context `c` has already been reloaded by then, even when the result is false.
    if (colAbs < 1 || colAbs >= cs.size())
        return false;
    car = cs[colAbs];
    ToleranciaAlFinDelPeriodo(c, colAbs, car);
    const QString kind = vb::UCase(vb::Trim(car.TipoAnalisis));
    medible = kind == QLatin1String("V") || kind == QLatin1String("A");
    return true;
}

void ToleranciaAlFinDelPeriodo(const ContextoVentana& c, int colAbs, RegCaracteristica& car)
{
    const double fin = Parametros().ParamGrafica.FechaHasta;
    car.EspInf = LInfEspEnFecha(c.EspecVentana, colAbs, fin);
    car.EspSup = LSupEspEnFecha(c.EspecVentana, colAbs, fin);
    car.EspNom = LMedEspEnFecha(c.EspecVentana, colAbs, fin);
}

bool ValoresEstudio(ContextoVentana& c, int colAbs, const RegCaracteristica& car, const QString& filtro,
                    std::vector<double>& valores)
{
    EstadoSeleccion& s = Seleccion();
    // The rows are located first, while the grid's copy is open, so that RenglonIni and RenglonFin
    // are up to date for this column before the query is prepared.
    if (s.ClonHojaDatos.isOpen())
        UbicaRenglones(s.ClonHojaDatos, colAbs, s.RenglonIni, s.RenglonFin);
    db::Recordset rs;
    if (!IniDataProcOK(c.CadenaVentana, c.TablaVentana, filtro, rs, QString(), CampoSQL(car.ClaveCar), 0, 0))
        return false;
    // `valores` is replaced only here; when the query does not run the caller keeps its earlier
    // vector.
    valores = ValoresColumna(rs, car.ClaveCar);
    rs.Close();
    return true;
}

void ProcEstudio(const QString& procedimiento, bool leer, const std::function<void()>& lee,
                 const RegCaracteristica& car, const bool& medible, const std::function<QString()>& aviso,
                 const bool& dibujable, const std::function<void()>& dibuja)
{
    draw::Target& t = Destino();
    if (!Graficas().Imprimiendo) t.Cls();
    try {
        // `lee` sets the caller's own members, and `medible`, `dibujable` and `car` are references
        // to them. Passed by value, the tests below would judge the previous reading.
        if (leer) lee();
        if (!medible) {
            t.Print(vb::Trim(car.ClaveCar) + QStringLiteral(": ") + LangText(18, 13));
            return;
        }
        const QString texto = aviso();
        if (!texto.isEmpty()) {
            t.Print(texto);
            return;
        }
        if (dibujable) dibuja();
    } catch (const LayerError& e) {
        ReportError(procedimiento, ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

void InicioPaginaEstudio(ChartWindow& w, bool monitor, int titulo, const RegCaracteristica& c)
{
    // The grey must be set before any drawing, since ColorGrafica colours are looked up as each
    // shape is drawn.
    if (Graficas().Imprimiendo && Parametros().ParamImpresion.ColorByN) {
        // The frame loaded the all-black record; the bars are grey on paper.
        Parametros().ColoresGrafica[11] = 0xA0A0A0;
    }
    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (monitor) {
        w.setWindowTitle(LangText(titulo, 28) + QStringLiteral(" (") + vb::Trim(c.ClaveCar) + QStringLiteral(")"));
    } else {
        const ParamGraficaT& p = Parametros().ParamGrafica;
        DibujaEncabezadoVentana(w, Globales().TablaIdioma.text(p.NIdi, titulo, 28), c, w.ColAbs, Seleccion().RenglonIni,
                                Seleccion().RenglonFin, p.FechaDesde, p.FechaHasta);
    }
}

} // namespace vt
