#include "reports/forms/RTonelaje.h"

#include "reports/Tonelaje.h"

namespace vt {

RTonelaje::RTonelaje(QWidget* parent)
    : MarcoCliente(QStringLiteral("RTonelaje"), QStringLiteral("Reporte de Tonelaje"), false,
                   PeriodoCliente::Calendario, parent)
{
}

ResultadoCliente RTonelaje::Procedimiento(ContextoCliente& c) { return TonelajeProc(c); }

} // namespace vt
