#include "reports/forms/RepoXSR.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "reports/ReporteRejilla.h"
#include "reports/ReporteXSR.h"

namespace vt {

RepoXSR::RepoXSR(QWidget* parent) : MarcoRejilla(QStringLiteral("RepoXSR"), parent) {}

bool RepoXSR::PreparaOpciones()
{
    // The cursor as it stood when the window opened.
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    if (ColActual < 1 || ColActual >= car.size())
        return false;
    if (EsNumerica(car[ColActual]))
        return true;
    MensajeTemporal(car[ColActual].ClaveCar + QStringLiteral("\r\n") + LangText(18, 13), ui::Icon::Information, 3);
    return false;
}

ResultadoReporte RepoXSR::Escribe()
{
    FijaColActual();
    const EstadoGlobal& g = Globales();
    if (ColActual < 1 || ColActual >= g.Caracteristicas.size())
        return {};
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const RegCaracteristica& car = g.Caracteristicas[ColActual];
    ContextoRejilla c;
    c.ventana = objectName();
    c.procedimiento = QStringLiteral("VaciaXSR");
    c.caption = windowTitle();
    c.titulo = g.TablaIdioma.text(pg.NIdi, 0, 35);
    c.filtro = Filtro;
    c.conCaracteristica = true;
    c.colActual = ColActual;
    c.que = CampoSQL(car.ClaveCar);
    c.fuente = *this;
    const int idioma = pg.NIdi;
    return EscribeReporteRejilla(c, [&](db::Recordset& rs, EscritorHTML& salida) { VaciaXSR(rs, car, idioma, salida); });
}

} // namespace vt
