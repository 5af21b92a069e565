#pragma once

// The communication settings of a characteristic's instrument (catalog
// table INS), prepared for the port opening and reading of the capture.

#include <QString>

namespace vt {

struct RegCaracteristica;

// Fills the communication fields of `reg` from the INS row of the trimmed
// key; an unknown instrument is reported and empties TipoCom and
// ParametrosCom only.
void InitComParameters(const QString& equipo, RegCaracteristica& reg);

// The text with its first "%CH" (any case) replaced by the trimmed channel.
QString SustituyeCanal(const QString& texto, const QString& canal);

// The text with every "/ddd" escape (first digit 0 to 2) turned into the
// character of that code. A code above 255 raises vb::VbError 5.
QString DecodificaEscapes(const QString& texto);

} // namespace vt
