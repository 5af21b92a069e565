#pragma once

// The collective X-R chart without its window: the grid a number of panels
// takes, where each panel lies on the 640 x 480 page (one per chosen
// characteristic, "XRCOL", or one per stratum of one characteristic,
// "XREST"), which panel a click falls on, the strata that qualify, and the
// panel itself: a reduced variables chart computed by CalculaCarta with the
// collective's variants and drawn small inside its rectangle.

#include "charts/CartaVariables.h"
#include "charts/FiltroPanel.h"
#include "core/formats/Caracteristicas.h"

#include <QString>
#include <QVariant>

namespace vt {

// Columns and rows of the panel grid.
struct Grilla {
    int columnas = 0;
    int filas = 0;
    bool operator==(const Grilla&) const = default;
};

// The panel limits of the two kinds and of the big first panel's layout.
constexpr int MaxPanelesEstratos = 25;
constexpr int MaxPanelesGrande = 31;
constexpr int MaxPanelesCaracteristicas = 81;

// CalcDivis: the grid of `paneles` panels (1 to 256); another count leaves
// `actual`. With `grande` (the characteristics' grid with CBig) the grid
// leaves room for the big first panel.
Grilla CalcDivis(int paneles, Grilla actual, bool grande = false);

// A panel's rectangle on the page: left, top, right, bottom.
struct RectPanel {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool valido = false;  // false: the panel is beyond the layout's limit
};
// The first and last cell of the grid panel p (1-based) covers: p itself,
// or with `grande` the cells the placement tables give it. False when they
// give it none.
bool CeldasPanel(int panel, Grilla g, bool grande, int& primera, int& ultima);
// Panel p (1-based) of the characteristics' grid whose top is `arriba`
// (77 below the heading, 2 in monitor mode). With `grande` the panel spans
// the cells the placement tables give it.
RectPanel PanelCaracteristica(int panel, Grilla g, int arriba, bool grande);
// The block repainted in the page colour before the first panel is drawn.
RectPanel BloquePrimerPanel(int panel, Grilla g, int arriba, bool grande);
// The dividing lines of the grid below `arriba` and, with `primerPanel`,
// the first panel's block repainted in the page colour, on the current
// target.
void DibujaGrillaColectiva(Grilla g, int arriba, bool primerPanel, bool grande);
// Panel k (1-based) of the strata grid.
RectPanel PanelEstrato(int panel, Grilla g, int arriba);
// The panel under the page point (x, y) below the heading strip `franja`
// (77, or 0 in monitor mode); with `grande` mapped through the placement
// tables. 0 above the strip or outside the grid.
int PanelEnPunto(double x, double y, Grilla g, int franja, bool grande);

// How the strata of CStrat compare: "FECHA" and "OPERADOR" as text ("L"),
// "TURNO" as a number ("V"), another column by its analysis kind. A name
// that is no column is replaced by "TURNO" in `cstrat` (the settings keep
// the replacement) and compares as a number.
QString ClaseEstrato(QString& cstrat, const ArregloCaracteristicas& caracteristicas);
// A stratum of `cuenta` rows qualifies for a characteristic of subgroup size n.
bool EstratoCalifica(qint64 cuenta, int n);

// The panel computation's parameters for characteristic `c` (index
// `indice` in the dated history): stages only at the marks, historical
// limits for all stages but the last, which takes the characteristic's own
// mode (nominal: the limits in force at the selection's end), the upper
// range over the means, no notes.
ParametrosCarta ParametrosPanel(const RegCaracteristica& c, int indice, const HistEspecificacionesT& hist,
                                const ParamGraficaT& pg, qint32 ultimoRenglon, qint32 pxGr);

// The capability text of a panel from its last stage ("Cpk: 1.23", the
// index of CalcCapacidad with the multiplier `sigm`; sigma below 1e-7:
// "Cpk: -"; the label by CCpk, an unknown kind: empty).
QString TextoCapacidadPanel(double sigma, double media, double lsl, double usl, const QString& lados,
                            const QString& ccpk, double sigm = 3);

// What drawing one panel needs besides its computed chart.
struct OpcionesPanel {
    RectPanel rect;
    int filas = 1;               // rows of the grid
    QString titulo;              // the characteristic's or the stratum's
    int n = 5;
    ParamGraficaT param;         // Tics, Grid, Limi, AjuL, CCpk
    bool imprimiendo = false;
    int decimales = 2;
    QString lados = QStringLiteral("B");
    double lsl = 0, usl = 0;     // specification limits at the selection's end
    // The x label of a stage's point j from its closing row position.
    std::function<QString(qsizetype fila, qint32 j)> etiqueta;
    // The panel's own lines on screen, kept between its
    // drawings; null: every point drawn.
    TrazosSerie* trazos = nullptr;
};

// Draws the panel's drawable stages (GrVarCol.VerGraf): title and
// capability text over the last stage, the means and range plots with
// their bands and lines, the scales of the first stage and the x labels.
void DibujaPanel(ResultadoCarta& r, const OpcionesPanel& op);

} // namespace vt
