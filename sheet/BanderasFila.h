#pragma once

#include "core/formats/Caracteristicas.h"
#include "sheet/Captura.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// The row flag word FLAGS of a data sheet and what follows from it: the
// limit bits of a row, the range bit over a run of rows, the supervisors'
// review bits, and the grid colours of cells and rows.
namespace vt {

namespace bandera {
inline constexpr int FueraControl = 1;   // a value outside the control limits (control stage)
inline constexpr int FueraEspec = 2;     // outside tolerance, or a rejected defect
inline constexpr int FueraRango = 4;     // the subgroup or moving range ending here
inline constexpr int Alarmas = 7;
inline constexpr int MascaraFila = 252;  // what MonitorRow keeps
inline constexpr int MascaraRango = 251; // what MonitorRangos keeps
} // namespace bandera

// The limit bits (1 and 2) that one characteristic's value sets: "V"/"A"
// numbers against the limits at the row's date (control limits in stage
// "C" only; tolerance by limit sides), "D" texts beginning with
// "R" or "r". Null values and other kinds set nothing. Comparisons are
// strict: a value equal to a limit is inside.
int BitsValor(const RegCaracteristica& car, const QVariant& valor, const LimitesEnFecha& lim);

// MonitorRow's new word: bits 1 and 2 rewritten, the others kept. A Null
// word becomes the bits alone.
int NuevaBanderaFila(const std::optional<int>& flags, int bits);

// MonitorRangos over one "V" characteristic in control stage: for each
// row (in FECHA, N order from the start date) whether the range ending at
// it lies outside (strictly) the range limits. n = 1: the moving range
// |previous - x| from the second non-null value on; n > 1: max - min of
// each complete subgroup of n non-null values, on the row that closes it.
// Null values neither count nor break a range.
std::vector<bool> RangosFuera(const std::vector<std::optional<double>>& valores, int n, double limInf,
                              double limSup);

// The review click of a supervisor whose bit is `bitRevisor` (16..128):
// marks a row that has an alarm (bits 1, 2 or 4) and unmarks a marked row
// (only the low eight bits survive). `limpiado` says the bit was cleared,
// so that the status roll-up looks at the row again.
struct ClicRevision {
    int flags = 0;
    bool cambia = false;
    bool limpiado = false;
};
ClicRevision RevisaFila(int flags, int bitRevisor);

// Grid colour numbers of ColoresCaptura (1..15); 0 leaves the style alone.
struct EstiloColor {
    int texto = 0;
    int fondo = 0;
    bool operator==(const EstiloColor&) const = default;
};

// The colours of the N column, and of a row with alarms, by FLAGS.
EstiloColor EstiloBanderas(int flags);

// Cell style of a characteristic cell: `texto` its text, `lim` the limits at
// the row's date. `tstv` is the Student quantile when FondoTSTV is on and the
// formula begins with "TSTV" (nullopt otherwise). No style (nullopt) for an
// empty text or kinds other than "D", "V", "A".
std::optional<EstiloColor> EstiloCeldaCaracteristica(const RegCaracteristica& car, const QString& texto,
                                                     const LimitesEnFecha& lim,
                                                     std::optional<double> tstv = std::nullopt);

// Row style for the supervisor `bitRevisor`: only for rows he has not
// reviewed; nullopt keeps the grid's default style.
std::optional<EstiloColor> EstiloFila(int flags, int bitRevisor);

// After a stored acquisition value: whether the multiplexer's verdict is
// good ("St82") or not ("St85"), and whether the out-of-specification pulse
// (DTR dropped for 10 ms) is due. Any side letter other than "B", "I", "S"
// counts as out of specification.
bool ValorBuenoMX8(const RegCaracteristica& car, const QString& texto);
bool PulsoFueraEspec(const RegCaracteristica& car, double v);

// Runs `paso` again while the sheet answers that the row is busy
// (-2147217888), letting events run between the tries, for at most
// `segundos`; after that the busy error passes to the caller like any
// other error, so that a row locked for good is reported instead of
// hanging the window.
void ReintentaOcupado(const std::function<void()>& paso, double segundos);

} // namespace vt
