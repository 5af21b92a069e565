#pragma once

// The report font every chart, analysis and report window keeps per
// caption in table INFORME of the work database (VLTRWORK.MDB, reached by
// Globales().CadenaTrabajo), and the font button that shows it. Opening
// documents with their application lives in dialogs/Documentos.h.

#include <QString>

class QAbstractButton;

namespace vt {

// A window's font members.
struct FuenteReporte {
    QString FuenteFont = QStringLiteral("Arial");
    float FuentePtos = 8;
    bool FuenteNegr = false;
    bool FuenteItal = false;

    bool operator==(const FuenteReporte&) const = default;
};

// The key of a caption's row: its first 50 characters.
QString TituloInforme(const QString& caption);

// The font of the caption's row, or the defaults (Arial, 8) when it has
// none or the work database cannot be opened (OpenDBOK has said why).
// The caption is bound, never pasted into the SQL. Raises the layer's
// error for a failing query or a row whose font columns are empty.
FuenteReporte LeeFuenteInforme(const QString& caption);
// Stores the font under the caption, adding the row (Margen 0, Rens 60,
// Cols 100) when missing. False when the work database cannot be opened.
bool GuardaFuenteInforme(const QString& caption, const FuenteReporte& fuente);

// The font dialog for a window's report or chart font; false (members
// unchanged) when cancelled.
bool EligeFuenteGrafica(FuenteReporte& fuente);

// "Arial-8": the font name, a hyphen and the size.
QString TextoFuenteBoton(const FuenteReporte& fuente);
// The button's font follows the members and its caption shows them.
void MuestraFuenteBoton(const FuenteReporte& fuente, QAbstractButton& boton);

} // namespace vt
