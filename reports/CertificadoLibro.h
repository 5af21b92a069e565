#pragma once

// The workbook certificate: a template workbook of the certificate folder
// whose defined names say what goes where (a header code, a description, a
// concept's value, a characteristic's limits, statistics, first value or
// column of values, or a chart picture), filled through the shared
// workbook filler from the certificate's rows and their statistics,
// protected and saved under a new name; the template is never written.

#include "core/formats/Caracteristicas.h"
#include "core/stats/Estadistica.h"
#include "dialogs/LlenadoLibro.h"
#include "platform/db/Recordset.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vt {

// What the names are filled from, so that a test or a benchmark fills a
// workbook without a window or a database.
struct DatosCertificadoLibro {
    const ArregloCaracteristicas* car = nullptr;
    int num = 0;
    std::vector<IndicesCap> stats;         // 0..num (EstadisticasCertificado)
    std::vector<double> sup, nom, inf;     // 0..num, the limits at the end date
    db::Recordset* rows = nullptr;         // the certificate's rows
    QString ccpk;                          // ParamGrafica.CCpk, for the Z names
    // A concept's value; nullopt leaves the range as it is.
    std::function<std::optional<QString>(const QString& concepto)> concepto;
    // The picture of a chart kind (1 X-R, 5 X-S, 14 histogram, 15
    // collective histogram) for a characteristic; by default the window of
    // the kind drawn once in its embedded mode.
    std::function<QImage(int tipo, int columna, const QString& tipGra)> grafica;
};

// The data of the program's state: the current format's characteristics,
// the statistics of the rows and the limits in force at `fechaFin`, the
// capability option, and the concepts of template `arch` in CERTIFI.
DatosCertificadoLibro DatosCertificadoPrograma(db::Recordset& rows, double fechaFin, const QString& arch);

// Fills every name of `l.libro` it knows, in the workbook's order (steps
// named as the error policy names them); `progreso` gets each name's
// position, name and reference. A statistics, description or picture name
// on a reserved column (N, FECHA, ...) ends the run with the message.
void LlenaCertificadoLibro(LlenadoLibro& l, const DatosCertificadoLibro& d,
                           const std::function<void(const QString&)>& progreso = {});

// A save-as name the filled workbook can be written under: it ends in
// ".xlsx", in any case (the workbook is written in that format alone).
bool NombreGuardarValido(const QString& nombre);
// Where the filled workbook goes: the trimmed save-as name when it is asked
// for (a bare file name in the certificate's reports folder), otherwise the
// report-file rule's name in the _Reports folder of `titulo` with ".xlsx".
// Its folder is made when missing; empty when it cannot be.
QString DestinoCertificadoLibro(bool guardarComo, const QString& nombre, const QString& titulo);

// The whole run on template `plantilla` of RutaCCC: the statistics
// preparation (no rows: text 27/27, nothing written), the template opened,
// filled, protected with the installation's key, and saved. Errors follow
// "<ventana>!CertiProcExcel."'s policy. Returns the path written, empty when
// nothing was.
QString CertiProcExcel(const QString& ventana, const QString& plantilla, const QString& filtro, int colActual,
                       bool guardarComo, const QString& nombreGuardar, const QString& titulo,
                       const std::function<void(const QString&)>& progreso = {},
                       const std::function<QImage(int, int, const QString&)>& grafica = {});

} // namespace vt
