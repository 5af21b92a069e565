#pragma once

// The fourteen catalog listings: their names, the language text of their
// window caption and second title, and the fields a user sorts, ranges and
// selects on, with their kinds and captions.

#include "reports/InfGenera.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vt {

// "VTUsu", "VTEst", "VTMaq", "VTPro", "VTFrm", "VTCar", "VTExU", "VTMxE",
// "VTPxM", "VTFxP", "VTCxF", "VTCxP", "VTIns", "VTAxC".
const QStringList& NombresListados();
// The item of section 46 that is the listing's caption and second title;
// 0 for a name that is no listing (compared without regard to case).
int ItemListado(const QString& reporte);
// The listing's fields in order, captions in `idioma` (1 to 7); empty for
// a name that is no listing. The first field is always of kind 'T'.
QList<CampoListado> CamposListado(const QString& reporte, int idioma);

} // namespace vt
