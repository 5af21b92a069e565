#pragma once

// The text blocks of the catalog (table TEX) without their window: a block
// is a keyed text of up to 1386 characters stored in seven slices of 198
// (TEXLIN01 to TEXLIN07), each right-padded with blanks; the capture sheet
// shows them to the operator by joining the slices.

#include "catalogs/CaracteresClave.h"
#include "platform/db/Conexion.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vt {

constexpr int LargoRebanadaTex = 198;
constexpr int RebanadasTex = 7;
constexpr int LargoTextoTex = LargoRebanadaTex * RebanadasTex;

// The seven slices a text is stored as: slice n holds characters
// 198 (n - 1) + 1 to 198 n, right-padded with blanks to 198 (an empty slice
// is 198 blanks). A text longer than 1386 loses what lies beyond.
QStringList RebanadasTexto(const QString& texto);
// The block's text from its seven columns in order, a Null as empty, with
// the padding's trailing blanks dropped, so that a block read back holds
// the text that was saved and leaves room to type.
QString TextoDeRebanadas(const QVariantList& columnas);

// The block text a text box shows (line feeds) and the one stored (CR LF,
// as the capture sheet's notices join them).
QString TextoCaja(const QString& guardado);
QString TextoGuardado(const QString& caja);
// The box's text cut to what fits in a block once stored (a line feed
// takes two characters there).
QString CajaRecortada(const QString& caja);

// Stores `texto` into the block `clave` on `con`, adding the row when the
// key has none. The key is bound, never pasted into the query. Errors of
// the layer pass to the caller, with nothing stored.
void GrabaBloque(db::Conexion& con, const QString& clave, const QString& texto);
// The text of block `clave` (empty when there is none).
QString LeeBloque(db::Conexion& con, const QString& clave);

} // namespace vt
