#pragma once

#include "analysis/Plan105.h"
#include "analysis/TablaArchivo.h"
#include "core/config/ParamGrafica.h"

#include <QString>

#include <array>
#include <vector>

// MIL-STD-1916 sampling: the code letter from the batch size and the
// verification level (VL 1 to 7), the stage's VL column (reduced one below,
// tightened one above), the attributes plan (acceptance on zero
// nonconforming units) and the variables plan (k and, for two-sided
// limits, F), all from VT1916.OMX as read once for the drawing.
namespace vt {

constexpr int LargoRegistro1916 = 57;
inline const QString ArchivoTabla1916 = QStringLiteral("VT1916.OMX");

// The settings bounded as the plan procedures bound them (written back):
// a batch of at least 2, VL 1 to 7, a stage other than "N", "A" and "R" as
// "N".
void AcotaPlan1916(PlanCeroAceptacion& ajustes);
// The dialog's bounds: the same for batch and level; "T" becomes "A", any
// other letter than N, A, R and T is left as it is.
void AcotaDialogo1916(PlanCeroAceptacion& ajustes);

struct Plan1916 {
    // No batch-size row covers the batch (row 0), or the row names no code
    // letter: nothing below is set.
    bool sinPlan = false;
    qint32 lote = 0;
    int nivel = 1;
    QString etapa;             // "N", "A" or "R"
    int fila = 0;              // batch row, 1 to 11
    int letra = 0;             // code letter index, 1 to 5 (A to E)
    int columna = 0;           // VL column of the stage, 0 to 8
    qint32 nAtributos = 0;     // not above the batch size
    qint32 nVariables = 0;
    double k = 0, f = 0;
};
// `variables`: the variables plan's records (n, k, F) are read too.
Plan1916 BuscaPlan1916(PlanCeroAceptacion& ajustes, const TablaArchivo& tabla, bool variables);

// The attributes verdict: a nonconforming unit rejects, also short of data.
Juicio Juzga1916Atributos(const Plan1916& plan, const ConteoAtributos& conteo);

// The right end of the OC curve's abscissa, percent nonconforming, by VL.
double MaximoOC1916(int nivel);
// The curve of the attributes plan (acceptance number 0): 281 points
// from 0 to the VL's maximum, Pa = (1 - x / 100)^n; and the table at
// 0.125, 0.25, 0.5, 1 and 2 times that maximum.
std::vector<PuntoOC> CurvaOC1916(const Plan1916& plan);
std::array<PuntoOC, 5> TablaOC1916(const Plan1916& plan);

// The variables plan's judgement of the first n values against the limits
// of the sides "S" (upper), "I" (lower) or "B" (both).
struct JuicioVariables1916 {
    qint64 cuenta = 0;         // values taken (at most n)
    double media = 0, s = 0;
    qint64 fuera = 0;          // values beyond a limit
    double qu = 0, ql = 0;
    double indiceK = 0;        // QU, QL or the smaller of both, by the sides
    bool cumpleK = false;
    double cocienteF = 0;      // s / (USL - LSL), sides "B"
    bool cumpleF = false;
    bool lados = false;        // the sides are S, I or B
    bool aceptado = false;
    bool faltan = false;
};
JuicioVariables1916 Juzga1916Variables(const Plan1916& plan, const std::vector<double>& valores,
                                       const QString& lados, double lsl, double usl);

} // namespace vt
