#pragma once

// The capture path's checks for values that arrive without a person at
// the grid (imports): the same verdict as a typed value, without the
// footer flash, beeps, waits and mails of typing, and the row flags and
// change dates a stored value brings.

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "sheet/Captura.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vt {

// The limits of characteristic `indice` in force at `fecha`.
LimitesEnFecha LimitesDe(const HistEspecificacionesT& hist, int indice, double fecha);

// What becomes of an imported text in a characteristic field of ADO type
// `tipoCampo`: refused (counted, the cell left as it is), or the value to
// store (Null for an empty text). Numbers are stored as the grid stores
// them: rounded to the column's format.
struct CeldaImportada {
    bool rechazada = false;
    MotivoRechazo motivo = MotivoRechazo::Ninguno;   // why it was refused
    QVariant valor;
};
CeldaImportada ValidaCeldaImportada(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim,
                                    int tipoCampo);

// What the quick reading of a characteristic's cells needs, as plain data
// (blocks on other threads judge cells with it): the column takes numbers
// of a mask of digit places alone (`apta`), its decimals, the capture
// bounds and the locale's decimal sign.
struct LecturaRapida {
    bool apta = false;
    int decimales = 0;
    double minimo = 0, maximo = 0;
    char16_t decimal = u'.';
};
// Made on the calling thread (it reads the locale).
LecturaRapida LecturaRapidaDe(const RegCaracteristica& car, int tipoCampo);
// ValidaCeldaImportada's verdict on a text of plain digits (a sign, at most
// 15 digits, the decimal sign, blanks around) that the column's mask shows
// as it is and that is not zero: 1 stored as *x, 2 refused (outside the
// capture bounds); 0 for any other text, which the full check judges.
int LeeRapido(const LecturaRapida& l, const char16_t* texto, qsizetype n, double* x);

// MonitorRow over one row: bits 1 and 2 of `flags` rewritten from the
// values of every characteristic (`valores` element i for characteristic
// i, element 0 unused) at the row's date.
int BanderaFilaImportada(const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
                         const QList<QVariant>& valores, double fechaFila, const std::optional<int>& flags);

// Moves the open sheet's change dates (FechaCambioRangos, FechaCambioEstado
// of Principal()) back to `fecha` when it is earlier, so that the range
// monitor and the status roll-up look at the rows written.
void BajaFechasCambio(double fecha);

} // namespace vt
