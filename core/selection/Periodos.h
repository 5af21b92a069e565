#pragma once

// Period keys and period starts of the grouped charts and reports, the shift
// of a time of day, date texts of several locales, the stratification
// expression per database kind, and the reset of the picker's
// multi-selections.

#include "core/selection/EstadoSeleccion.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

namespace vt {

// The period key of the current row of `rs` ("M", "W", "D", "T"/"S", "H",
// "I"); any other letter gives an empty text.
QString ClavePeriodo(const db::Recordset& rs, const QString& letra);
// The same for the current row of the analysis query.
QString ClavePeriodo(const QString& letra);

// The start of the period holding `fecha` as a date text ("d/mm/yyyy hh:nn:ss").
QString InicioPeriodo(double fecha, const QString& letra);
// The name of the first shift that ends after the time; " " when none.
QString TurnoDeHora(double hora);
QString FechaDMA(double fecha);
QString NormalizaAmPm(const QString& texto);
double TextoAFecha(const QString& texto);
double Futuro(double fecha, const QString& intervalo, double cantidad);

// A column name read from a file or typed: letters, digits and "_" only.
bool NombreColumnaValido(const QString& nombre);
// The stratum of a row as SQL for the kind in TipoBD, from CStrat and NGru.
QString ExprEstrato();
// The grouping query of the collective charts and analyses over rows
// [ini, fin] of `tabla` by the stratum of each row; the filter is checked
// and bound as in the analysis query. Empty sql when the filter is refused
// (the message is in `error`) or the strata column is no plain name.
// With `columnaExtremos` each stratum also gives that column's largest
// ("MAXI") and smallest ("MINI") value.
struct ConsultaEstratosT {
    QString sql;
    QVariantList params;
    QString error;
};
ConsultaEstratosT ConsultaEstratos(const QString& tabla, qint32 ini, qint32 fin, const QString& filtro,
                                   const QString& columnaExtremos = QString());

void IniciaSelMaquinas(int n);
void IniciaSelProductos(int n);
void IniciaSelFormatos(int n);
void IniciaSelCaract(int n);

// A field's value as a date serial (dates, numbers and date texts).
double ValorFecha(const QVariant& v);

} // namespace vt
