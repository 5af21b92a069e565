#pragma once

// The rows with a log book among a chart's cached rows, each with the
// number of its value: the passes over a million rows leave notes out and
// look at these few rows afterwards.

#include "charts/CartaVariables.h"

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

} // namespace vt
