#pragma once

// The rows with a log book among a chart's cached rows, each with the
// number of its value: the passes over a million rows leave notes out and
// look at these few rows afterwards.

#include "charts/CartaVariables.h"
#include "core/Paralelo.h"

#include <algorithm>
#include <vector>

namespace vt {

// Calls visita(i, k) for every row i from `desde` to `hasta` that has a log
// book and a value, k the number of its value counted from 1 at `desde`
// (a Null value takes no number), in row order.
template <typename Visita>
void FilasConNota(const FilasCarta& f, qsizetype desde, qsizetype hasta, Visita&& visita)
{
    qsizetype fila = desde;
    qint64 k = 0;
    for (const qsizetype i : f.conBitacora) {
        if (i < desde)
            continue;
        if (i > hasta)
            break;
        if (f.nulos > 0) {
            if (f.nulo[size_t(i)])
                continue;
            for (; fila < i; ++fila)
                k += f.nulo[size_t(fila)] ? 0 : 1;
            ++k;
            fila = i + 1;
        } else {
            k = i - desde + 1;
        }
        visita(i, k);
    }
}

// Sets `notas` (the N of a note per value) to `tamano` zeros; a million
// of them are cleared in blocks.
inline void RenglonesNotaEnCero(std::vector<qint32>& notas, size_t tamano)
{
    notas.resize(tamano);
    EnBloques(tamano, size_t(1) << 16, [&notas](size_t, size_t desde, size_t hasta) {
        std::fill(notas.begin() + std::ptrdiff_t(desde), notas.begin() + std::ptrdiff_t(hasta), 0);
    });
}

} // namespace vt
