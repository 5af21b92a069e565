#pragma once

#include "analysis/Plan105.h"
#include "analysis/TablaArchivo.h"
#include "core/config/ParamGrafica.h"

#include <QString>

#include <vector>

// The variables plans of MIL-STD-414 and ANSI/ASQ Z1.9 (standard deviation
// method, maximum allowable percent defective M): one design, with the
// points where Z1.9 differs in the table of `DatosNorma`.
namespace vt {

enum class Norma { M414, Z19 };

struct DatosNorma {
    qint32 loteMinimo;
    QStringList niveles;
    QString nivelOmision;
    float aqlMinimo, aqlMaximo;
    QString archivoPlanes;     // code letters and master table
    int largoPlanes;
    int filasLote;             // batch-size records
    int registroAQL;
    int columnasAQL;
    QString letras;            // the code letters by index
    QString archivoEstimacion; // the percent-defective estimate
    int largoEstimacion;
};
const DatosNorma& DatosDeNorma(Norma norma);

// The AQL snapped to the standard's step (compared in single precision).
float AjustaAQLVariables(float aql, Norma norma);
// The dialog's bounds (the AQL not snapped, the stage not bounded).
void AcotaParametrosVariables(PlanVariables& ajustes, Norma norma);

struct PlanVariable {
    // No batch-size row covers the batch (L0 = 0), or no AQL column
    // reaches the AQL: nothing below is set.
    bool sinPlan = false;
    Norma norma = Norma::M414;
    qint32 lote = 0;
    QString nivel;
    float aql = 0;
    int etapa = 0;
    int l0 = 0, l = 0;         // the code-letter index before and after the stage shift
    QString letra0, letra;
    int columnaAQL = 0;
    qint32 n = 0;              // not above the batch
    double m = 0;
};
// Bounds the settings (written back: batch, level, snapped AQL, a stage
// outside 0 to 2 as normal) and looks the plan up in the plans' file.
PlanVariable BuscaPlanVariables(PlanVariables& ajustes, Norma norma, const TablaArchivo& planes);
// The stage shift's letter index for L0 and the snapped AQL.
int CambioDeEtapa(Norma norma, int etapa, int l0, float aql);

struct JuicioVariables {
    qint64 cuenta = 0;
    double media = 0, s = 0;
    double qu = 0, ql = 0, pu = 0, pl = 0, p = 0;
    bool lados = false;        // the sides are S, I or B
    bool faltan = false;
    bool aceptado = false;     // M not below p
};
// The first n values against the limits of the sides, the estimates from
// the letter's estimate file (VT414.OMX or VTZ19B5.OMX).
JuicioVariables JuzgaVariables(const PlanVariable& plan, const std::vector<double>& valores, const QString& lados,
                               double lsl, double usl, const TablaArchivo& estimacion);

// The OC curve by the normal approximation, one point per unit of the
// plot's height from `arr` to `aba`: the percent defective accepted with
// probability Pa, kept while below 8 x AQL. None for n = 0.
std::vector<PuntoOC> CurvaOCVariables(const PlanVariable& plan, const TablaArchivo& normal, int arr, int aba);

} // namespace vt
