#pragma once

// The computation of the group chart, kept apart from its window so that
// tests and benchmarks call it directly. Every subgroup holds one value per
// stream (a member); per subgroup the mean, the highest and lowest member
// and the largest and smallest change of a member against the same member
// of the previous subgroup, each with its member number, and which member
// holds each role most often.

#include "charts/CartaVariables.h"
#include "charts/Series.h"
#include "core/config/ParamGrafica.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vt {

// One value of a horizontal subgroup: row N, the member's place (1 to n,
// the column's place from the charted one) and the value.
struct LecturaGrupo {
    qint32 N = 0;
    int lugar = 1;
    std::optional<double> valor;
    qsizetype fila = -1;  // row position in the rows the labels come from
};

// The roles a member holds in a subgroup.
enum RolMiembro { RolAlto = 0, RolBajo = 1, RolCambioMax = 2, RolCambioMin = 3 };

struct MiembroFrecuente {
    int miembro = 0;   // 0: no member held the role
    qint32 cuenta = 0;
    double parte = 0;  // of the subgroups (of the changes, for the change roles)
};

struct CartaGrupo {
    int n = 0;
    qint32 iniciados = 0;   // slots: begun subgroups
    qint32 completos = 0;
    bool incompleto = false;  // an incomplete last subgroup: one empty cell
    // Columns 1 mean, 2 highest, 3 lowest, 4 largest change, 5 smallest
    // change (0 for subgroup 1), 6 and 7 upper and lower specification.
    PuntosEtapa p;
    // Member numbers per subgroup and role (index 1 to completos; 0 none).
    std::array<std::vector<int>, 4> miembro;
    std::array<MiembroFrecuente, 4> frecuente;
    double mediaGeneral = 0;
    double maximo = -1E38, minimo = 1E38;      // over every member
    double cambioMax = 0, cambioMin = 0;       // lower panel range, 0 included
    double cambioMedio = 0;
    std::vector<qint32> RenglonesNota;         // per value read: N of a row with a note
    std::vector<qsizetype> filaSubgrupo;       // row position of each subgroup's last value
    int Holgura = 0;
};

struct OpcionesGrupo {
    int n = 2;
    QString columna;
    bool notas = true;
    // Upper and lower specification at a date; none leaves columns 6 and 7 at 0.
    std::function<std::array<double, 2>(double fecha)> especEn;
};

// Vertical subgroups: n consecutive non-null values of the column; a Null
// takes no place, so the later values move up one member.
CartaGrupo CalculaGrupoVertical(const FilasCarta& f, const OpcionesGrupo& o);
// The same into the previous drawing's result, whose arrays are reused.
void CalculaGrupoVertical(const FilasCarta& f, const OpcionesGrupo& o, CartaGrupo& c);

// Horizontal subgroups: member i is the value at place i of its row; a row
// missing a member is left out whole and no later member moves. The
// readings come ordered by N, then place; `f` gives dates and notes by row.
CartaGrupo CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f,
                                  const OpcionesGrupo& o);
void CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f, const OpcionesGrupo& o,
                            CartaGrupo& c);

// What the page layout needs besides the computed chart.
struct OpcionesDibujoGrupo {
    ParamGraficaT param;       // Grid, Bita, Limi
    qint16* tics = nullptr;    // ParamGrafica.Tics: raised when labels would overlap, and kept
    qint32 pxGrLocal = 0;      // point cells across the plot (after AjustaPxGr)
    bool compacta = false;     // monitor layout
    bool imprimiendo = false;  // the tolerance bands shaded, not translucent
    int decimales = 2;
    QString lados = QStringLiteral("B");
    // The widest specification limits of the period (specification lines on).
    std::optional<double> especSup, especInf;
    std::function<QString(int item, int seccion)> texto;  // in the chart language
    std::function<QString(double)> formato;               // the characteristic's number format
    std::function<void()> encabezado;                     // the heading of the full layout
    std::function<QString(qsizetype fila, qint32 j)> etiqueta;
    std::function<void(const CartaGrupo&, int izq, int arr, int der, int aba, int extra, double max, double min)>
        notas;
};

// x of the plot's right edge for `iniciados` subgroups of pxGrLocal cells.
int XDerGrupo(qint32 iniciados, qint32 pxGrLocal);

// Lays the chart out on the current target's 640 x 480 page: page and
// heading (or the monitor's bare page), side panel, the means with the
// extremes and their member numbers, the changes with theirs, scales,
// notes and the labels of every Tics-th subgroup (kept in `etiquetas`).
// Nothing without a complete subgroup.
void DibujaGrupo(const CartaGrupo& c, const OpcionesDibujoGrupo& od, QHash<qint32, QString>& etiquetas);

} // namespace vt
