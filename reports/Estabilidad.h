#pragma once

// The stability report: per characteristic and machine of the scope, over
// the period, how many single values left the specification, how many
// subgroup means left the natural and the stored control limits, how many
// ranges left the limits from the data and from the stored control limits,
// whether the stored control limits still agree with the process, and Cp,
// Cpk and the expected share within specification.

#include "reports/ReporteAmbito.h"

#include <QString>

#include <vector>

namespace vt {

// The statistics of one characteristic on one machine. Counts are whole
// numbers held in doubles.
struct EstadisticaEstabilidad {
    double valores = 0;        // values counted
    double media = 0;
    double rangoMedio = 0;     // of the subgroups (n > 1) or the moving ranges (n = 1)
    double sigma = 0;          // rangoMedio / d2(n)
    double lie = 0, nom = 0, lse = 0;   // specification in force at the last value's date
    double lic = 0, lc = 0, lsc = 0;    // control limits at the last complete subgroup's date
    double subgrupos = 0;      // complete subgroups met
    double bajoEsp = 0, sobreEsp = 0;
    double bajoNatural = 0, sobreNatural = 0;
    double bajoControl = 0, sobreControl = 0;
    double bajoRangoDatos = 0, sobreRangoDatos = 0;
    double bajoRangoControl = 0, sobreRangoControl = 0;
};

// The two passes over the values taken of one characteristic, in the
// order of the sheet's query: n at a time form a subgroup whatever their
// dates, a last incomplete one counting only in the values, the mean and
// the specification tests. `lados` are the limit sides ("B", "I", "S",
// others test nothing); the limits come from the history at each value's
// date (the specification) and each subgroup's (the control limits). All
// comparisons are strict.
EstadisticaEstabilidad CalculaEstabilidad(const std::vector<ValorFechado>& valores, int n, const QString& lados,
                                          const HistEspecificacionesT& hist, int indice);

// What the table rows derive from one record.
struct DerivadosEstabilidad {
    double k = 0;             // subgroups: Int(values / n)
    double rangos = 0;        // k - 1 for single values, else k
    double s = 0;             // sigma of a mean
    double natInf = 0, natSup = 0;      // mean -/+ 3 s
    double rd = 0, rdInf = 0, rdSup = 0;          // mean range from the data and its limits
    double sigmaControl = 0;  // (UCL - LCL) / 6
    double rc = 0, rcInf = 0, rcSup = 0;          // mean range the stored limits imply, its limits
    // Stored control limits to compare with: a subgroup completed and
    // UCL > LCL. Limits centred on 0 (-1, 0, 1) are as present as any.
    bool hayControl = false;
    double t = 0;             // the agreement tolerance
    bool desacuerdo = false;  // the stored limits disagree with the natural ones
    double cp = 0, cpk = 0;
    double esperado = 0;      // expected percent within specification
};
DerivadosEstabilidad DerivaEstabilidad(const EstadisticaEstabilidad& e, int n, const QString& lados);

// The cell of a share or count that is red when the value is not 0 (the
// unformatted value decides: 0.00004 shows 0.00 % in red).
QString SacaCeldaRoja(double valor, const QString& formato);

// The rows of one characteristic in the statistics table (five, and a
// sixth when the stored control limits disagree), each opened by
// `apertura` and each one line but for the verdict cells, which end a line
// of their own before "</tr>".
QString FilasEstabilidad(const ContextoReporte& c, const RegCaracteristica& car, const EstadisticaEstabilidad& e,
                         const QString& apertura);

// The report: the frame's head, the line of the minimum of values
// (`minimo` as typed, read by Val), and for each format of the scope its
// head table and the tables of each product and machine with values.
// A characteristic with fewer values than the minimum gets no rows.
ResultadoReporte StableProc(const ContextoReporte& c, const QString& minimo);
void StableProcDeta(const ContextoReporte& c, double minimo, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida);

} // namespace vt
