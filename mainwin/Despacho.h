#pragma once

// The table of the thirty chart kinds and the decisions of the chart
// dispatch that need no window: which analysis kinds a chart accepts,
// which kinds open through the one shared instance of their window, and
// which kinds a monitor refresh re-shows.

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vt {

struct FilaTablaGraficas {
    const char* ventana;   // the window's name ("GrVar", "Histo", ...)
    const char* tipGra;    // the subtype set before showing; "" none
    bool variasNormal;     // one window per column outside monitor mode
    bool variasMonitor;    // ... and in monitor mode
    const char* tipos;     // accepted analysis kinds ("VA"); "" any
};

constexpr int NumTiposGrafica = 30;

// Rows 1 to 30; row 0 is empty.
const std::array<FilaTablaGraficas, NumTiposGrafica + 1>& TablaGraficas();

// The chart of kind `indice` accepts a column of analysis kind `tipo`
// ("V", "A", "D", ...; compared trimmed). False outside 1 to 30.
bool AceptaTipoAnalisis(int indice, const QString& tipo);

// The kind opens through its window's one shared instance (CargaUnaVez)
// rather than as a new window (CargaVariasVeces).
bool PorInstanciaUnica(int indice, bool monitor);

// The kinds a monitor refresh re-shows, from 30 down to 1, among those the
// user's chart rights (`usuGrafi`, "1" at position i) allow: "TODAS" every
// kind, "INDIVIDUALES" the single-column ones; compared in upper case.
// Another text: none.
std::optional<QList<int>> TiposActualizaG(const QString& cuales, const QString& usuGrafi);

// Position i of the chart rights text is "1".
bool PuedeGrafica(const QString& usuGrafi, int indice);

} // namespace vt
