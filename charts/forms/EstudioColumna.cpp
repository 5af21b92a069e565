/*
 * Gives the one-column studies their input in two calls: the first loads the context and picks the
 * characteristic, the second queries its values through that same context.
 */
#include "charts/forms/EstudioColumna.h"

#include "charts/forms/Colectivos.h"
#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/SeleccionDatos.h"
#include "platform/vb/Strings.h"

namespace vt {

bool CaracteristicaEstudio(ContextoVentana& c, int colAbs, RegCaracteristica& car, bool& medible)
{
    // The study always charts the main window's current format.
    CargaContextoVentana(c, QString());
    const ArregloCaracteristicas& cs = c.CaracVentana;
    // Index 0 is refused, so usable columns run from 1 to size - 1.
    if (colAbs < 1 || colAbs >= cs.size())
        return false;
    car = cs[colAbs];
    const QString kind = vb::UCase(vb::Trim(car.TipoAnalisis));
    medible = kind == QLatin1String("V") || kind == QLatin1String("A");
    return true;
}

bool ValoresEstudio(ContextoVentana& c, int colAbs, const RegCaracteristica& car, const QString& filtro,
                    std::vector<double>& valores)
{
    EstadoSeleccion& s = Seleccion();
    // Has to precede the query, which works on the located rows; with no open clone the step is
    // skipped and the query still runs.
    if (s.ClonHojaDatos.isOpen())
        UbicaRenglones(s.ClonHojaDatos, colAbs, s.RenglonIni, s.RenglonFin);
    db::Recordset rs;
    if (!IniDataProcOK(c.CadenaVentana, c.TablaVentana, filtro, rs, QString(), CampoSQL(car.ClaveCar), 0, 0))
        return false;
    valores = ValoresColumna(rs, car.ClaveCar);
    rs.Close();
    return true;
}

} // namespace vt
