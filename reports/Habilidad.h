#pragma once

// The capability report: for each chosen characteristic of the scope's
// formats, products and machines over the period, N, mean, the sigma of the
// plant's capability kind, CV, the limits in force, Cp and Cpk (or their
// reciprocals) and the shares outside, per machine and for the product
// over its machines ("Cp's", or one table per format, "Cp's Tabla");
// observed shares against the normal curve with a weighted summary
// ("Cumple"); or a week day by day ("Semanal").

#include "core/stats/Estadistica.h"
#include "reports/ReporteAmbito.h"

#include <QString>

#include <array>
#include <vector>

namespace vt::rhabilid {

enum class Tipo { Cps, CpsTabla, Cumple, Semanal };

// One row's statistics: a machine's, or the product's over its machines.
struct Fila {
    double n = 0;
    double media = 0, sigma = 0;
    LimitesVigentes lim;                    // at the last value's date
    double oos = 0, ooc = 0;                // out of specification, of control
    double minimo = 1e38, maximo = -1e38;
};

// What a row's cells derive from its statistics, by limit sides ("B",
// "I", "S"; any other letter gives no index and no share).
struct Derivados {
    double cv = 0;
    double cpu = 0, cpl = 0, cp = 0, cpk = 0;
    double bajo = 0, sobre = 0, dentro = 0;   // normal areas, fractions
    double enControl = 0, enEspecificacion = 0, esperado = 0;   // percents
};
Derivados DerivaFila(const Fila& f, const QString& lados);

// The sigma of the capability kind (ParamGrafica.CCpk) from one pass's
// accumulator: overall for "PP", "1/PP" and "CM"; within subgroups for
// "CP" and "1/CP" (0 with no complete subgroup); within and about the
// nominal for "CPM"; 0 for another kind.
double SigmaDeTipo(const QString& tipoCpk, const IndicesCap& ic);

// The Semanal day of a value: 1 for the period's first 24 hours up to 7,
// 0 outside.
int DiaSemanal(double fecha, double desde);

// An index cell: with "1/CP" and "1/PP" the reciprocal, empty for an
// index within 1e-6 of 0.
QString SacaCP(double valor, const QString& formato, const QString& tipoCpk);

// The report options the window gives.
struct Opciones {
    Tipo tipo = Tipo::Cps;
    double minimo = 2;        // txtMinimo read by Val
    QString tipoCpk = QStringLiteral("CP");
};

// The frame's report procedure, and one format's part of it.
ResultadoReporte HabiliProc(const ContextoReporte& c, const Opciones& o);
void HabiliProcDeta(const ContextoReporte& c, const Opciones& o, const QString& formato,
                    const QString& descripcion, const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida);

} // namespace vt::rhabilid
