#pragma once

// The customer's quality letter: per product and characteristic, over the
// formats, machines and products of the scope and one period, the count of
// measurements and of the values that fall outside their tolerance or
// their control limits, as letter keys ("PRODUCT_CODE_M", "PRODUCT_CODE_R");
// and the letter workbook of the customer folder filled through its
// defined names (concept values and keys) and saved under a name the user
// gives, in the "Cartas" folder by default.

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "dialogs/LlenadoLibro.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vt {

// The keys of a letter in the order made; a key may come twice (two
// formats sharing a product and a characteristic) and the first wins.
struct ClavesCartaT {
    QStringList claves, valores;
    void clear() { claves.clear(), valores.clear(); }
    void agrega(const QString& clave, const QString& valor) { claves << clave, valores << valor; }
    // The value of the first key equal to `clave`; nullopt without one.
    std::optional<QString> valor(const QString& clave) const;
};

// What the letter window decides for a run.
struct OpcionesCarta {
    double desde = 0, hasta = 0;     // the period (slot 1), date-times
    QString columnas;                // the characteristics-selection text (empty: all)
    bool caducidad = false;          // rows by the expiry code CADUCI, else by FECHA
    QString filtro;                  // the window's filter, checked before it reaches a query
    std::array<bool, 4> niveles{false, false, false, true};  // 1 Menor, 2 Mayor, 3 Crítica
    bool especificacion = false;     // judge by the specification limits, else the control limits
    std::function<void(const QString&)> progreso;  // Label4 (empty clears it)
};

// The characteristics a format counts: those of the selection text
// `caractSelec` ("_CODE?" items) of kind V, A or D whose criticality level
// is ticked; a criticality above 3 counts as level 3.
std::vector<int> CaracteristicasCarta(const ArregloCaracteristicas& car, const QString& caractSelec,
                                      const std::array<bool, 4>& niveles);

// Measurements and rejected values of one characteristic.
struct CuentaCarta {
    double medidas = 0, rechazos = 0;
};

// Counts the rows of one sheet, from the current row to the end, into
// `cuentas` (by characteristic index):
// every non-empty value of a characteristic of `elegidas` is a measurement;
// a D value beginning with "R" in any case, or a V or A value outside the
// limits in force at the row's FECHA (control limits: either side;
// specification limits by the sides B, S or I; other sides never), is
// rejected. A characteristic the rows lack is not counted.
void CuentaHojaCarta(db::Recordset& rs, const ArregloCaracteristicas& car, const std::vector<int>& elegidas,
                     const HistEspecificacionesT& hist, bool especificacion, std::vector<CuentaCarta>& cuentas);

// HabiliProc: over the formats, products and machines of the scope (an
// empty selection is the current key alone), the letter keys of every
// product with a machine in the scope, added to `claves`. Errors are shown
// as "<ventana>. HabiliProc." or ". HabiliProcDeta." (which ends its format).
void HabiliProc(const QString& ventana, const OpcionesCarta& o, ClavesCartaT& claves);
// HabiliProcDeta: one format, its characteristics loaded.
void HabiliProcDeta(const QString& ventana, const QString& formato, const OpcionesCarta& o, ClavesCartaT& claves);

// Fills the letter's names: "VU_" from `concepto` (nullopt leaves the
// range), any other name from the first equal key; the rest left alone.
void LlenaCarta(LlenadoLibro& l, const ClavesCartaT& claves,
                const std::function<std::optional<QString>(const QString&)>& concepto,
                const std::function<void(const QString&)>& progreso = {});

// The name the input box proposes: CarpetaJet + "Morvel/Cartas/Carta_" +
// today as "yymmdd".
QString NombreCartaPropuesto();
// The answer as the letter is saved: trimmed, "\" as "/", ".xlsx" added
// when its file name has no extension; empty for an empty answer.
QString NombreCartaGuardar(const QString& respuesta);

// RCarta.CertiProcExcel: the letter `nombre` of the customer folder filled
// and, when the box gets a name, saved under it (its folder made). Returns
// the path written; empty when nothing was.
QString CertiProcExcelCarta(const QString& ventana, const QString& nombre, const ClavesCartaT& claves,
                            const std::function<void(const QString&)>& progreso = {});

} // namespace vt
