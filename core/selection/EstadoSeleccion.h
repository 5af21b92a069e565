#pragma once

// The program-wide variables of the data selection: where the selection
// starts and ends, the grid's recordset and its clone, the analysis query,
// the parts of the selection that are not saved, and the multi-selections
// of the picker. One instance per process; tests reset it between cases.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

#include <array>

namespace vt {

// A multi-selection of the picker: Cuenta keys in Claves[1..Cuenta]
// (Claves[0] is unused, so that positions count from 1).
struct SeleccionMultiple {
    int Cuenta = 0;
    QStringList Claves{QString()};
    void asigna(const QStringList& claves)
    {
        Cuenta = int(claves.size());
        Claves = QStringList{QString()} + claves;
    }
    QStringList lista() const { return Claves.mid(1, Cuenta); }
};

// The log-book report's include options: a row is listed when any ticked
// option holds for it. They last for the run and are never saved.
struct IncluyeBitacora {
    bool bitacora = true;    // it carries a log-book text
    bool malos = true;       // a listed value is flagged
    bool buenos = false;     // no listed value is flagged
    bool faltantes = false;  // a listed value is missing
    bool operator==(const IncluyeBitacora&) const = default;
};

struct EstadoSeleccion {
    // Row numbers N of the first and last sample.
    qint32 RenglonIni = 0;
    qint32 RenglonFin = 0;
    // The grid's recordset (its current row is the cursor) and the clone in
    // which the selection's rows are located.
    db::Recordset HojaDatos;
    db::Recordset ClonHojaDatos;
    // The analysis query and its connection; the sheet it reads is named by
    // Globales().CadenaDatos and TablaDatos.
    db::Recordset RsAnalisis;
    db::Conexion ConAnalisis;
    // The search dialog's characteristics, one per field of its chart data
    // set in RsAnalisis (elements 1..C): the windows it opens chart these.
    ArregloCaracteristicas CaracteristicasBusqueda;
    // Parts of the selection kept for the run only.
    bool SegundoPeriodo = false;
    QString ValorDesde;
    QString ValorHasta;
    std::array<qint16, 4> NivelesCriticos{};   // 1 minor, 2 major, 3 critical
    IncluyeBitacora IncluirBitacora;
    // The framed list "_KEY?" of the chosen characteristics.
    QString CaractSelec;
    bool SaltaRedibujo = false;
    // Set while the main window re-shows and tiles the charts of monitor
    // mode: a chart window resized meanwhile does not redraw.
    bool RefrescandoMonitor = false;
    // Moves with every write to the open sheet (grid, sheet tools,
    // imports, recalculation) and with every opening: chart windows keep
    // their rows until it moves.
    quint64 CambiosHoja = 0;

    SeleccionMultiple SelMaquinas;
    SeleccionMultiple SelProductos;
    SeleccionMultiple SelFormatos;
    SeleccionMultiple SelCaract;

    void reset() { *this = EstadoSeleccion(); }
};

EstadoSeleccion& Seleccion();

} // namespace vt
