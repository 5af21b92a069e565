#include "reports/forms/RDefect.h"

#include "reports/Defectos.h"

namespace vt {

RDefect::RDefect(QWidget* parent) : MarcoReporte(QStringLiteral("RDefect"), parent) {}

ResultadoReporte RDefect::Procedimiento(const ContextoReporte& c) { return DefectProc(c); }

} // namespace vt
