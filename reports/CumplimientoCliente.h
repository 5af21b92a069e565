#pragma once

// The customer's capability compliance: each run of a characteristic's
// values on one machine that share the same specification and control
// limits is summarised (count, mean, deviations, limits, extremes, shares
// inside control, inside specification and outside, the normal curve's
// conformity, Cpk, Ppk) into the rows of the work table MR5. Kept apart
// from the plant's compliance report (reports/Cumplimiento).

#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "reports/ConsultaHojaAmbito.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vt::cumplimiento_cliente {

// One closed run of values under the same four limits.
struct Corrida {
    IndicesCap cap;              // count, mean, extremes, overall (sdN1) and within (sdR) deviation
    double lie = 0, nom = 0, lse = 0, lic = 0, lc = 0, lsc = 0;
    double fueraEsp = 0, fueraCtl = 0;
};

// The pass over one characteristic's values in row order: a value whose
// limits in force differ in any of the four (lower and upper specification
// and control limit) from those of the open run closes it and opens a new
// one. Kind "D" judges its text (out of specification when it holds "0", of
// control when it holds "3" or "0") and counts its number; kinds "V" and
// "A" judge the number by the limit sides ("B", "I", "S"; any other letter
// is never out of specification) and both control limits.
class PasadaCaracteristica {
public:
    PasadaCaracteristica(QChar tipo, QChar lados, int subgrupo);
    void Valor(double x, const QString& texto, const LimitesVigentes& l);
    // The runs of the pass, the open one closed; a run without values never
    // appears (the pass starts with none open).
    std::vector<Corrida> Termina();

private:
    void Cierra();
    QChar tipo_, lados_;
    int k_;
    std::optional<AcumuladorCapacidad> acc_;
    Corrida abierta_;
    std::vector<Corrida> corridas_;
};

// The capability figures of a closed run (SacaB): pDC, the percent P
// inside the specification, Cnf, Cpk and Ppk. A deviation of 0 (a run of
// equal values, or no subgroup range) leaves its index empty, not 0, and
// with an overall deviation of 0 Cnf is 100 when the mean lies within the
// limits the sides use and 0 outside, as the curve of no spread gives it.
struct Capacidad {
    double pDC = 0, P = 0, Cnf = 0;
    std::optional<double> Cpk, Ppk;
};
Capacidad SacaB(const Corrida& r, QChar lados);

// One row of MR5.
struct FilaMR5 {
    QString Formato, Maquina, Proceso, Tipo, Caracteristica;
    double Datos = 0, DatosP = 0, Media = 0, DesvStd = 0, EspInf = 0, EspSup = 0, CtlInf = 0, CtlSup = 0;
    double Minimo = 0, Maximo = 0, DC = 0, pDC = 0, DE_DC = 0, pDE_DC = 0, FE = 0, pFE = 0, Cnf = 0;
    std::optional<double> CPK, PPK;
};

// The texts of a run's rows: each cut to 60 characters and trimmed.
struct TextosFila {
    QString formato, maquina, proceso, tipo, caracteristica;
};

// The least count a run needs as typed in txtMinimo: its value, and 1 for
// a text below 1 or that is no number.
double MinimoDatos(const QString& texto);

// The rows of a closed run (SacaRenglon): none below `minimo` values or for
// sides other than "B", "I", "S" and "N"; else the machine row and, with
// `totalPorTipo`, the total-by-type row ("TODAS LAS MAQUINAS"; the process
// the character of code 183, "TOTAL " and the type). Columns that do not
// apply to the sides hold -999.9, CPK and PPK are empty for "N".
std::vector<FilaMR5> SacaRenglon(const Corrida& r, QChar tipo, QChar lados, const TextosFila& t, double minimo,
                                 bool totalPorTipo);

// Replaces the rows of MR5 in the work database (Globales().CadenaTrabajo)
// by `filas` in one transaction, so that the viewer shows one run's rows
// whole, never a mix with another run sharing the work database nor a run
// stopped half way. Each value is bound; an empty CPK or PPK is stored as
// Null. Raises the layer's error (nothing changed) when it cannot; false
// when the work database cannot be opened (OpenDBOK has said why).
bool Grabar(const std::vector<FilaMR5>& filas);

// One run of the report, taken from its window.
struct ContextoCumplimiento {
    QString ventana;                 // for the error boxes ("RCumplen")
    int idioma = 1;                  // the report language
    double desde = 0, hasta = 0;     // the period (slot 1)
    BaseFecha base = BaseFecha::Fabricacion;
    QString filtro;                  // checked before it reaches a query
    QString columnas;                // the characteristics text (Colu): "1-3,5", empty all
    std::array<bool, 4> niveles{false, true, true, true};  // 1 minor, 2 major, 3 critical
    double minimo = 1;               // MinimoDatos of txtMinimo
    bool totalPorTipo = true;
    std::function<void(const QString&)> progreso;
};

struct ResultadoCumplimiento {
    bool grabado = false;            // MR5 holds this run's rows
    bool algunFormato = false;       // a format of the scope had characteristics
    std::vector<FilaMR5> filas;
};

// The report procedure (HabiliProc): every format of the scope (an empty
// selection takes the current key), its products in description order,
// their machines, each sheet's rows of the period read once for all the
// chosen characteristics (those of the text whose criticality level is
// ticked, 3 or more counting as critical, of kinds V, A and D); a value
// marked "<RA>" or "<ME>" for its column, or an empty cell, counts nowhere.
// An error in a format shows ". HabiliProcDeta. Línea " and its step, and
// the next format is read. The rows replace MR5's at the end, whole.
ResultadoCumplimiento HabiliProc(const ContextoCumplimiento& c);

} // namespace vt::cumplimiento_cliente
