#pragma once

#include <QString>

// Small text helpers of the tagged line files and of exports.
namespace vt {

// The first tag of the line, from its first "<" to the next ">" inclusive;
// "Err No hay <" when the line has no "<", "Err No hay >" when no ">" follows.
QString LeeEtiqueta(const QString& linea);

// The text after the first occurrence of `etiqueta` up to its closing tag
// ("</" + the tag without its first character), or to the end of the line
// without one; "Err No " + etiqueta when the line does not hold the tag.
QString LeeValorEtiqueta(const QString& linea, const QString& etiqueta);

// The text between double quotes; quotes inside are not doubled.
QString EntreComillas(const QString& texto);

// The text made one line: a line feed becomes a blank; carriage returns,
// tabs, the other control characters and code 255 are dropped. Codes are
// those of Windows-1252; a character the code page lacks stays.
QString QuitaControles(const QString& texto);

// The text padded with blanks so that cutting it every `ancho` characters
// splits no word: a word that would cross the end of a slice moves to the
// next one. A word as long as a slice is cut; a text of `ancho`
// characters or fewer is returned as it is.
QString AjustaRenglones(const QString& texto, int ancho);

} // namespace vt
