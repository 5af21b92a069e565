#pragma once

// The value lists of the catalog (table AXC) without their window: a list
// is the set of items that carry its name; each item has a key, a
// description per language and a value. The capture grid offers a list's
// items, the Pareto and defect analyses read their values.

#include "catalogs/CaracteresClave.h"
#include "catalogs/NivelesVTC.h"

#include <QString>

#include <array>
#include <optional>

namespace vt {

// The left grid: the names of the lists there are.
QString ConsultaListas();
// The right grid: the list's key, item key, description in the current
// language, value, then the other six descriptions in the order of
// `orden` (OrdenIdiomas, current language first). With a list the name is
// bound and the items come in key order; without one (no current list)
// every item of every list, unordered.
ConsultaVTC ConsultaElementos(const std::array<int, 7>& orden, const std::optional<QString>& lista);

// The key characters of a language: the refused set in languages 4 and 5,
// else the allowed "ABC...Z0123456789!#$%&/()={}[]_+-*.:".
ConjuntoClave ConjuntoClaveLista(int idioma);

// The key without the characters outside `permitidos` + `extra`, one box
// per character dropped (with the line of allowed characters).
QString ValidarSBCS(const QString& clave, const QString& permitidos, const QString& extra);
// The key without the characters of `rechazados`, one box per character.
QString ValidarDBCS(const QString& clave, const QString& rechazados);

// An item as the grid is about to write it.
struct ElementoAXC {
    QString tabla;
    QString clave;
    QString valor;
};
// The completions and checks before an item is written: both keys trimmed
// and upper-cased, an empty list name the current list's (`listaActual`),
// an empty key "..", an empty value "1"; then the keys held against the
// language's characters, each refused character dropped with its box.
ElementoAXC CompletaElemento(const ElementoAXC& e, const QString& listaActual, int idioma);

} // namespace vt
