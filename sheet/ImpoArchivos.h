#pragma once

// Rows captured in another installation's data folder, appended to the
// sheets of this one: the folder scan (format folder / machine folder /
// product file), the column mapping by name, and the import of a period.

#include "core/Errores.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// The folder as the scan and the import use it: trimmed, "/" at its end.
// Its letter case is kept; paths below it are found without regard to case.
QString NormalizaOrigen(const QString& origen);

// True when `a` and `b` name the same folder, letter case and separators
// aside.
bool MismaCarpeta(const QString& a, const QString& b);

// The sheets below `origen`: "format/machine/file" for every file whose
// name ends in ".mdb" in any case, in name order; `formatos` counts the
// format folders that hold at least one.
struct EscaneoHojas {
    QStringList hojas;
    int formatos = 0;
};
EscaneoHojas EscaneaCarpeta(const QString& origen);

// Each source column matched with the target column of the same name
// (exact comparison): pairs of (source index, target index), and the names
// without a match, in source order.
struct MapeoColumnas {
    QList<QPair<int, int>> pares;
    QStringList sinPareja;
};
MapeoColumnas MapeaColumnas(const QStringList& origen, const QStringList& destino);

// One sheet's outcome.
struct ResumenHojaImportada {
    QString relativa;
    int filas = 0;
    int escritas = 0, rechazadas = 0;
};

// The period's rows of every listed sheet appended to the sheet with the
// same relative path below `carpetaHojas`, each through the target's own
// records and limits. `avance` shows the sheet being imported; `sigue` is
// asked after an error (false ends the import). A target that is missing
// is skipped after the opening's message. Returns the summaries of the
// sheets that received rows; `terminada` false when `sigue` ended it.
struct ImportacionArchivos {
    QList<ResumenHojaImportada> hojas;
    bool terminada = true;
};
ImportacionArchivos ImportaArchivos(const QString& origen, const QStringList& hojas, const QString& carpetaHojas,
                                    double desde, double hasta, const std::function<void(int, const QString&)>& avance,
                                    const std::function<bool(const ErrorInfo&, const QString&, const QString&)>& sigue);

} // namespace vt
