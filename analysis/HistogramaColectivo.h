#pragma once

// The collective histograms without their window: one small histogram per
// cell of a grid ("HCOL" one per chosen characteristic, "HEST" one per
// stratum of one characteristic), each with its fitted curve, specification
// lines and a line of capability indices. A cell is computed by the same
// pass and capability routine as the full histogram, so that its indices
// are those the full histogram shows for the same rows.

#include "charts/CartaColectiva.h"
#include "analysis/Histograma.h"

#include <QString>

#include <vector>

namespace vt {

// The rectangle of panel p (1-based) in a collective grid of small cells
// whose left edge lies `izquierda` units into its cell and whose right edge
// `recorte` units before the cell's end (the histograms 33 and 47, the box
// plots 25 and 49). With `grande` the panel spans the cells the placement
// tables give it; beyond `limite` panels the rectangle is not valid.
RectPanel CeldaColectiva(int panel, Grilla g, int arriba, bool grande, int izquierda, int recorte, int limite);

// What a cell needs of its characteristic and of the chart settings.
struct ParamCelda {
    QString lados = QStringLiteral("B");   // "B", "S" upper only, "I" lower only
    QString tipoAnalisis = QStringLiteral("V");
    int tamSG = 1;
    int decimales = 2;
    double lsl = 0, nominal = 0, usl = 0;  // in force at the selection's end
    QString ccpk = QStringLiteral("CP");
    double sigm = 3;
    bool pearson = false;                  // Norm "N"
    int inte = 0;
    bool escalaManual = false;             // only the strata's cells ("HEST") follow it
    double escalaInf = 0, escalaSup = 0;
};

// One computed cell.
struct CeldaHisto {
    bool dibujable = false;   // false: the cell stays empty
    QString lados;
    double lsl = 0, nominal = 0, usl = 0;  // a one-sided cell's missing limit mirrored
    qint64 valores = 0;
    qint64 subgrupos = 0;
    CapacidadHisto cap;
    ClasesHisto clases;
    double lo = 0, hi = 0;                 // the scale's ends
    std::vector<double> frecuencias;
    QString texto;                         // the index line
};

// The one-sided limits completed by mirroring the given one about the
// nominal (the nominal kept at least 1e-6 inside); analysis kind "A" keeps
// a mirrored lower bound at 0 or above.
void CompletaLimites(const QString& lados, const QString& tipoAnalisis, double& lsl, double& nominal, double& usl);

// The cell of the values of one column, in row order (nulls left out).
CeldaHisto CalculaCeldaHisto(const std::vector<double>& valores, const ParamCelda& p);

// The index line of a two-sided cell ("Cp=1.23 : Cpk=1.01", "Cp:Cpk = -")
// and of a one-sided one ("Cpk=1.01"), by the capability kind.
QString TextoIndicesBilateral(const CapacidadHisto& c, bool pearson);
QString TextoIndiceUnilateral(const CapacidadHisto& c, const QString& lados, bool pearson);

// Draws a computed cell in its rectangle of a grid of `filas` rows: frame,
// bars, specification lines, curve, scales, title and index line. The
// labels of the tolerance lines are the chart language's.
void DibujaCeldaHisto(const CeldaHisto& c, const RectPanel& r, int filas, const QString& titulo, int decimales,
                      const QString& textoLSL, const QString& textoUSL, const QString& textoNominal);

} // namespace vt
