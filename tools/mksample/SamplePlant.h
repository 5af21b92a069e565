#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vt::sample {

// Writes the catalog of the sample plant at `path` (a new JET file): two
// stations, three machines and the generic one, four products, two capture
// formats of four characteristics each (numeric "V", attribute "A", text
// "L" and defect "D"), their relations, specification limits and history,
// value lists, a notice text, two instruments and two users, an
// administrator ADMIN and an operator OPER1, whose stored password is the
// hash of `claveInicial` (they must change it at their first log-on).
// Everything but the password hashes is the same on every run.
// Returns the empty text, or what failed.
QString WriteSamplePlant(const QString& path, const QString& claveInicial);

// Adds the Morvel customer's catalog to the sample plant's catalog at
// `path`: the machine, product and format TONELAJE with two tonnage columns
// whose formulas name the breads PAN-A and PAN-B; the lines L1 (PAN-A,
// PAN-B) and L2 (PAN-A, PAN-C); the format CALIDAD of those breads with the
// critical columns PESO ("V", both limits), HUMED ("V", upper only), SELLO
// ("D") and PIEZAS ("A", lower only, criticality 4), the non-critical NOTAS
// and the texts CODIGO and CADUCI. Returns the empty text, or what failed.
QString AddMorvel(const QString& path);

// The customer's calendar records of each year of `anos` in turn (the last
// cut after `semanasUltimo` weeks when above 0): one per week from
// Saturday, week 1 holding 1 January, a week in the year and month of its
// Friday; dates as dd/mm/yyyy.
QStringList RolMorvel(const QList<int>& anos, int semanasUltimo = 0);

} // namespace vt::sample
