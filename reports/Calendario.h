#pragma once

#include <QString>

// The Morvel customer's calendar ROL.TXT: one record per calendar week
// (year, month, week, the week's, month's, quarter's and year's bounds), read
// into the period slots of ParamGrafica for the customer's reports.
namespace vt {

// The customer folder: the catalog folder CarpetaJet + "Morvel\".
QString CarpetaCliente();

// What a calendar lookup found. When `encontrado` is false nothing was
// written and the report is not to run: the slots would be those of an
// earlier run. When `previo` is false slot 2 is emptied (start and end 0)
// and the report prints its column as ".".
struct ResultadoRol {
    bool encontrado = false;
    bool previo = false;
};

// Weekly slots for a year and week as typed: 1 the week, 2 the previous
// week, 3 month to date, 4 quarter to date, 5 year to date. The requested
// record is matched as text ("01" is not week 1), the previous week by
// value; the week before week 1 is the previous year's highest week in the
// records read before the requested one (52 when there is none). Each miss
// is told in a message box, the previous week's first.
ResultadoRol RolSemanas(const QString& ano, const QString& semana);

// Monthly slots for the month of the typed year and week: 1 the month, 2 the
// previous month (its first record by value; (0, 0) when the week is not in
// the calendar), 3 quarter to date, 4 year to date; slot 5 is left alone.
ResultadoRol RolMeses(const QString& ano, const QString& semana);

// The week number a calendar window offers for a date: weeks from Saturday,
// week 1 holding 1 January.
int SemanaCliente(double fecha);

} // namespace vt
