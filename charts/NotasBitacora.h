#pragma once

// What the charts, the point tools and the alarm messages read of a row's
// log book. The grammar and its one tag matcher live in core/TextoBitacora;
// these are the chart-side readings of it.

#include "core/TextoBitacora.h"

#include <QString>

namespace vt {

// The text without its signature and stage-mark stretches (each from its
// "$" or "*" up to, not including, the next "@").
inline QString QuitaFirmas(const QString& texto)
{
    return SinFirmasNiMarcas(texto);
}

// The chart note of the column: the text inside the parentheses of the
// column's part (several parenthesised pieces run together); empty when
// the part has no "(".
QString NotaBitacoraColumna(const QString& texto, const QString& columna);

// The column's part made one line, wrapped at 40 characters, as the lines
// of a message: each slice that is not blank (the first always) as a Tab,
// the trimmed slice and CR LF; "" for an empty part.
QString NotaBitacoraCampo(const QString& texto, const QString& columna);

} // namespace vt
