#pragma once

// The one check of the codes that enter the catalog. Codes become folder,
// file, table and column names of the data sheets, so their characters are
// held against a set: in most languages an allowed set (any other character
// is dropped), in the double-byte languages 4 and 5 a refused set (any
// other character, those beyond code 127 included, stays).

#include <QString>

namespace vt {

// The characters refused in languages 4 and 5: codes 0 to 34 (control
// characters, the blank, "!" and the double quote), "'()*+,-./",
// ":;<=>?@", "[\]^", the grave accent, the lower-case letters, "{|}~" and
// code 127.
const QString& RechazadosDBCS();
// Languages 4 and 5 judge codes by the refused set.
bool IdiomaDBCS(int idioma);

// A character of a code is allowed: in `juego` when it is an allowed set,
// outside it when it is a refused set.
bool CaracterPermitido(QChar c, const QString& juego, bool permitidos);

// `clave` without the characters its set refuses, each reported in its own
// box (exclamation icon): the code with the character framed ("AB[ ]C"),
// two line feeds, "(Unicode " and the character's code, ") ", language text
// 66 of section 44, " " and the code; with an allowed set also two line
// feeds, text 77 of section 44, " " and the set.
QString LimpiaClave(const QString& clave, const QString& juego, bool permitidos);

// The code check of the configuration window for a code of kind `nivel`
// (the level tag: "USU", "EXU", "MXE", "PXM", "FXP", "CXF"): the code
// trimmed and in upper case, "***" kept as the generic machine, product
// and format, the characters checked (allowed: letters, digits,
// "#$%&_" and "-", or ":" for characteristics), the reserved column
// names of a sheet refused for characteristics (text 78 of section 44) and
// the device names for machines, products and formats (text 88). Returns
// the normalised code, or "*CANCEL*" when it is refused (an empty result
// without a message).
QString GoodClave(const QString& codigo, const QString& nivel);
inline const QString CancelaClave = QStringLiteral("*CANCEL*");

} // namespace vt
