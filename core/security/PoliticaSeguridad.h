#pragma once

#include "core/security/Seguridad.h"
#include "platform/db/Conexion.h"

#include <QString>

// Loading and saving the security policy in table SEC (ITEM, VALOR; one row
// per item, created on the first save).
namespace vt {

// The policy's start values: the strict ones when the installation says so
// (SeguridadInstalacion), else the standard ones; then the rows of SEC
// replace them item by item. A row of another item shows its box and is
// skipped. The result also goes into Globales().PoliticaSeguridad.
PoliticaSeguridadT CargaPoliticaSeguridad(const db::Conexion& conexion, bool estricta);

// The statement that creates SEC on an engine (TipoBD tag).
QString SentenciaCreaSEC(const QString& tipoBD);

// Writes every item (creating SEC with the statement of `tipoBD` when
// missing) and puts the record in force. The table is looked up for the
// kind in Globales().TipoBD.
// A view named SEC is refused with its box and nothing is written; the
// record in memory still takes the values. False when nothing was written.
bool GuardaPoliticaSeguridad(const db::Conexion& conexion, const QString& tipoBD, PoliticaSeguridadT politica);

// Writes one row of SEC: adds it when there is none, else updates VALOR.
void Actualiza(const db::Conexion& conexion, const QString& item, qint16 valor);

// The order items are written in.
const std::array<const char*, 20>& OrdenGuardadoSEC();

// The accepted range of an item in the security panel.
struct RangoItem {
    int min = 0;
    int max = 1;
};
RangoItem RangoDeItem(const QString& item);

// The value a panel box takes when left: its numeric value, then kept
// within min..max ("" reads as 0).
QString ValidaRangoNumerico(const QString& texto, int min, int max);

} // namespace vt
