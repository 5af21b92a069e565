#pragma once

// What the main window's footer shows about the grid's current column, and
// the sample-due colours of the column headings, as functions of the
// column's record, its limits and the user's rights.

#include "core/formats/Caracteristicas.h"
#include "core/security/Seguridad.h"
#include "platform/db/Recordset.h"
#include "sheet/BanderasFila.h"
#include "sheet/Captura.h"
#include "sheet/ValidaImportacion.h"

#include <QString>

namespace vt {

// The value in `formato` when it lies within -999,999,999 to 999,999,999
// (bounds included), else in "0.000#E-#".
QString FormatoNumero(double valor, const QString& formato);

// The footer's number format of a column: its own, except "####0.0" for
// analysis kinds "A" and "D" with 0 decimals.
QString FormatoPie(const RegCaracteristica& c);

// Text and back colours (ColoresCaptura numbers) of the four limit labels.
struct ColoresLimites {
    EstiloColor LSpL, USpL, LCoL, UCoL;
    bool operator==(const ColoresLimites&) const = default;
};
ColoresLimites ColorLimites(const RegCaracteristica& c, const LimitesEnFecha& lim);

// Which footer controls VisiblePie shows: the labels, option buttons and
// capture box all follow `visible`; the configuration button needs right
// 1, the visual-capture button a sheet that is not a union, right 6 and
// not right 9.
struct VisibilidadPie {
    bool etiquetas = false;
    bool cmdConf = false;
    bool cmdVisual = false;
};
VisibilidadPie VisiblePie(bool visible, const DerechosUsuarioT& d, bool esUnion);

// Everything the footer shows of characteristic column i at the limits'
// date: texts and which limit labels and option buttons are visible.
struct PieColumna {
    QString linea;        // name, description, nominal and unit (ComboCara's text)
    QString PieNomb;      // " <position>. " + linea
    QString PieLSpL, PieUSpL, PieLCoL, PieUCoL, PieLInL, PieUInL;
    bool verLSpL = false, verUSpL = false, verControl = false, verOpEspec = false;
};
PieColumna LimitesPie(const RegCaracteristica& c, double nominal, const LimitesEnFecha& lim);

// The capture box's text ("M", "A", "C" modes and the cursor move, the key
// after capture and the data request). `mSerial`: the ports are read;
// `textoCanal` (43/44) and `textoSinLectura` (68/0) come from the language
// table.
QString TextoPieForm(const RegCaracteristica& c, bool mSerial, const QString& textoCanal,
                     const QString& textoSinLectura);

// What entering an acquisition column asks of its port.
enum class AccionPuerto {
    Ninguna,
    Cerrar,     // the instrument key "CLOSE": the port is closed
    Abrir,      // opened (an open port stays as it is)
    Reabrir,    // an RS-232 port held by another instrument or settings: closed, then opened
};
// `tagPuerto` and `ajustesPuerto` are what the port holds now.
AccionPuerto AccionPuertoPie(const RegCaracteristica& c, bool mSerial, const QString& tagPuerto,
                             const QString& ajustesPuerto);

// The date serial of the last sample of field `campo` in `rs`: from the
// last row backwards, the FECHA of the first row where the field is not
// Null; after 200 rows without one, the FECHA of the row reached then (the
// 201st from the end); without rows or values, 1 January 2020. Reads by
// position, so the recordset's current row stays.
double UltimaMuestra(const db::Recordset& rs, int campo);

// The heading colour for a column sampled `minutos` ago with sampling
// interval `intervalo`: green below interval - 3, amber below the
// interval, red from it on.
qint32 ColorPlan(qint64 minutos, int intervalo);
inline constexpr qint32 PlanVerde = 0 | (160 << 8);
inline constexpr qint32 PlanAmbar = 208 | (176 << 8);
inline constexpr qint32 PlanRojo = 255;

} // namespace vt
