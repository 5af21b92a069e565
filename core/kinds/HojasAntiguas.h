#pragma once

// The fixed-record sheet files of older editions: a data file ("D") and a
// log-book file ("B") per sheet, converted into a new sheet made from the
// model file when the sheet is first opened.

#include "core/kinds/EstructuraHoja.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vt {

// The header of a legacy data file.
struct CabeceraD {
    int registros = 0;   // records including the header
    int columnas = 0;
    QString version;     // "", "011", "012", "015" or "XQV"
    struct Columna {
        QString nombre;  // the cleaned name, 6 characters
        int codigo = 0;  // width code digit
        int inicio = 0;  // 1-based position in a record
        int largo = 0;
    };
    QList<Columna> campos;
    int largoRegistro = 0;
    bool conocida() const;
};

// Reads the header of the data file `path` (its bytes in `datos`).
CabeceraD LeeCabeceraD(const QString& path, const QByteArray& datos);

// The record length of a version "015" data file from its header bytes.
qint16 LonRegD(const QByteArray& cabecera);

// Creates the new sheet `nueva`: from the legacy pair when the data file
// exists (after asking), else empty from the model (after asking). True
// when the sheet exists afterwards and passed the structure check.
bool VersionActualOK(const QString& nueva, const QString& datos, const QString& bitacora,
                     const QList<ColumnaHoja>& columnas);

} // namespace vt
