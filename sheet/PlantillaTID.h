#pragma once

// Labelled-frame templates: instruments without a rule of their own in the
// frame grammar are described by a template stored with the instrument,
// which says after which label text each value stands, where, and into
// which column it goes. A template is loaded per port and every frame of
// that port is then searched with it.

#include "core/Errores.h"
#include "sheet/TramasInstrumento.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vt {

struct EntradaTID {
    QString canalTexto;  // the entry applies only to frames holding it
    QString canalId;     // the destination by channel, when no column is named
    QString texto;       // the label; empty: the frame's first character
    qint16 inicio = 1;   // counted from the first character after the label
    qint16 largo = 7;
    QString columna;     // the destination characteristic's key
};

struct TablaTID {
    int separador = -99;  // character code expanded into 15-character columns; -99 none
    std::vector<EntradaTID> entradas;
};

// The templates of ports 0 to 8 (0 serves the TP844 reader).
struct EtiquetasTID {
    static constexpr int kPuertos = 9;
    std::array<TablaTID, kPuertos> puertos;
};

// Loads `plantilla` into the tables of `puerto`: tagged lines when its
// first field, trimmed, begins with "<TID>" in any case, otherwise fields
// read as Input # reads them from a file (commas and line ends separate,
// quotes enclose): an optional "SEP=" code, a title, then groups of text,
// start, length and column up to "FIN" or the end. A number out of range
// stops the load with the runtime's error; the entries read so far stay.
// A port outside 0 to 8 is error 9 and changes nothing.
std::optional<ErrorInfo> ComInitTablaTID(EtiquetasTID& tablas, int puerto, const QString& plantilla);

// The message the main window shows for a failed load (passwords masked).
QString TextoErrorTID(const QString& ventana, int puerto, const QString& plantilla, const ErrorInfo& e);

// The values the port's template finds in a frame (already separator
// expanded), in entry order: into the column an entry names (its key in
// contexto.claves), else the first characteristic whose channel has the
// value of the entry's channel id, else the current cell. An entry whose
// destination does not exist places nothing.
AccionesTrama TablaBusca(const EtiquetasTID& tablas, const QString& trama, int puerto,
                         const ContextoTrama& contexto);

} // namespace vt
