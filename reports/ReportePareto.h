#pragma once

// The free Pareto report: the measure (the characteristic under the
// cursor) totalled by the values of a key column cut to a grouping level,
// listed from the largest total down with the key's description from its
// value list, its share of a size column's total, parts per million of it,
// its share of the measure's total and the cumulative share.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace vt {

class EscritorHTML;

// One key of the report.
struct EntradaPareto {
    QString clave;
    QString descripcion = QStringLiteral(".");
    double total = 0;
};

// The report's columns and level.
struct ColumnasPareto {
    int medida = 0;        // M: index of the measure in the characteristics
    QString clave;         // K: "FECHA", "TURNO", "OPERADOR", "BITACORA" or a characteristic's code
    int claveCar = 0;      // K's index when it is a characteristic, else 0
    int tamano = 0;        // S: the size column's index, 0 for none
    int desde = 1, hasta = 15;   // the key's characters a to b
};

// The key column's field in the selection (N, FECHA, TURNO, OPERADOR,
// BITACORA, M, then K when a characteristic, then S), and the size's.
int CampoClavePareto(const ColumnasPareto& c);
int CampoTamanoPareto(const ColumnasPareto& c);

// A row's key text, characters a to b of: the date as yyyy-mm-dd
// (FECHA), or any other value as text, trimmed and padded with 20 blanks.
QString ClaveFechaPareto(double fecha, int desde, int hasta);
QString ClavePareto(const QVariant& valor, int desde, int hasta);

// The sums of one report: the entries in order of first appearance (every
// key kept), the measure total over every counted row and the size total.
struct SumasPareto {
    QList<EntradaPareto> entradas;
    QHash<QString, qsizetype> indice;
    double totalMedida = 0, totalTamano = 0;

    void Agrega(const QString& clave, double medida);
    // The entries by total, largest first; equal totals in order of first
    // appearance.
    QList<EntradaPareto> Ordenadas() const;
};

// Walks the selection `rs`: rows where M and K both hold a value count;
// the measure is M's value for kinds V and A, else 1.
SumasPareto SumaPareto(db::Recordset& rs, const ArregloCaracteristicas& car, const ColumnasPareto& c);

// The descriptions of a value list (table AXC, the list name bound) in
// language `idioma`, by key (the first row of a key; Null an empty text).
QHash<QString, QString> DescripcionesLista(const QString& lista, int idioma);

// The paragraphs, the head row, the listed entries (total above 0) and the
// total row, texts in language `idioma`; `codigoTamano` is ClTM.
void EscribePareto(const SumasPareto& sumas, const QHash<QString, QString>* descripciones, const QString& clave,
                   const QString& codigoMedida, const QString& codigoTamano, int idioma, EscritorHTML& salida);

// The whole body: sums, descriptions (for a characteristic's key column),
// and the table.
void VaciaPareto(db::Recordset& rs, const ArregloCaracteristicas& car, const ColumnasPareto& c, int idioma,
                 EscritorHTML& salida);

} // namespace vt
