#pragma once

// The computation of the Pareto diagrams, kept apart from their windows so
// that tests and benchmarks call it directly: the counting of out-of-
// specification or rejected values per characteristic, the free diagram's
// categories of a key column, the sort and fold of the amounts (count and
// cost passes) and the descriptions and costs of the free diagram's keys
// from the catalog. Nothing here has a fixed bound: any number of
// characteristics and of keys takes part.

#include "core/formats/Especificaciones.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vt {

namespace db {
class Conexion;
}

// The specification limits of one characteristic by date, indexed once so
// that each value's lookup is a binary search instead of a walk through
// the history. Equal to LInfEspEnFecha / LSupEspEnFecha at every date.
class LimitesEspIndice {
public:
    LimitesEspIndice() = default;
    LimitesEspIndice(const HistEspecificacionesT& hist, int index);
    // Lower and upper limit in force at `fecha`; `hasta`, when given, gets
    // the next date at which they change (infinity after the last).
    void en(double fecha, double& inferior, double& superior, double* hasta = nullptr) const;

private:
    std::vector<double> fechas_;  // ascending
    std::vector<double> inf_, sup_;
    double infAntes_ = 0, supAntes_ = 0;  // before the oldest row
};

// One characteristic column as the count diagram reads it. `indice` is the
// characteristic's position in the format (1 based); `tipo` the analysis
// kind (V, A, D, L); `lados` the limit sides (B, S, I). The values are kept
// as the counting reads them (ValorPareto), one number per row, so that a
// sheet of a million rows and many characteristics holds no variant per
// cell.
struct ColumnaPareto {
    int indice = 0;
    QChar tipo;
    QChar lados;
    std::vector<double> valores;  // one per row; NaN for Null, which counts nothing
};

// A cell as the count diagram keeps it: NaN for Null; for kind D 1 when the
// text begins with "R" or "r", else 0; for any other kind the value as
// TextoANumero reads its text.
double ValorPareto(const QVariant& v, QChar tipo);

// True when the characteristic of column `nombre` is among the chosen
// ones of `caractSelec` ("_" + name + "?" items).
bool CaracteristicaElegida(const QString& caractSelec, const QString& nombre);

// The counted amounts of the count diagram: element 0 the total, element i
// characteristic i (1 to `numCaracteristicas`). `tpar` "T" counts kind A by
// its values rounded down; any other text counts out-of-specification
// values. Kind D counts values beginning with "R" or "r" in both; kind L
// never counts. Limits are those in force at each row's date `fechas`.
std::vector<double> CuentaPareto(const std::vector<double>& fechas, const std::vector<ColumnaPareto>& columnas,
                                 int numCaracteristicas, const QString& tpar, const HistEspecificacionesT& hist);

// True when a value judged by the sides "B", "S" or "I" lies outside the
// limits; any other side code never counts.
bool FueraDeEspecificacion(double valor, QChar lados, double inferior, double superior);

// The free diagram's keys in order of their first appearance, with their
// amounts (element 0 of `montos` the total, element i key i; element 0 of
// `claves` empty).
struct ClavesPareto {
    QStringList claves{QString()};
    std::vector<double> montos{0.0};
    QHash<QString, int> posicion;

    int cuenta() const { return int(claves.size()) - 1; }
    // Adds the amount to the category (a new key at the end); its position.
    int suma(const QString& categoria, double monto);
};

// A row's FECHA as a date value, whether the layer gives a date, a stored
// text or a number.
double FechaPareto(const QVariant& v);

// The category of a key value: a date as "yyyy-mm-dd", any other value
// trimmed and followed by 20 blanks; of that, characters a to b.
QString CategoriaPareto(const QVariant& clave, bool esFecha, int a, int b);

// The free diagram's keys and amounts over rows of key and value cells: a
// row with either Null adds nothing; each other row adds MontoFila of its
// value to the category of its key.
ClavesPareto CuentaClaves(const std::vector<QVariant>& claves, const std::vector<QVariant>& valores, bool esFecha,
                          int a, int b, QChar tipoValor);

// The key column of the free diagram after its corrections: a column of a
// kind other than V or A is its own key; an unknown key column becomes
// characteristic 1. `nombres` are the characteristics' column names from 1.
QString ColumnaClaveEfectiva(const QString& colC, QChar tipoColumna, const QString& nombreColumna,
                             const QStringList& nombres);
// NGru held to a >= 1 and b <= 14.
void LimitaGrupo(qint16& a, qint16& b);

// The amount a row adds: the value as a number for kinds V and A, else 1.
// A non-numeric value of kind V or A throws vb::VbError (type mismatch).
double MontoFila(const QVariant& valor, QChar tipoColumna);

// One diagram after sorting and folding. Position p (1 to n) holds the
// amount `montos[p]` of category `orden[p]`; slot 0 is the total. Slots 1
// to K - 1 are drawn; when `plegado`, slot F holds the sum of positions F
// onward and stands for no single category.
struct DiagramaPareto {
    std::vector<double> montos;
    std::vector<int> orden;
    int K = 0;
    int F = 0;
    bool plegado = false;
    int escala = 0;  // cost pass: 0 units, 1 thousands, 2 millions

    // The category drawn in slot i (1 to K - 1); 0 for the folded slot.
    int categoria(int i) const { return (plegado && i == F) ? 0 : orden[size_t(i)]; }
};

// The count pass: sorts the amounts descending by the exchange sort (its
// order of equal amounts), folds positions F + 1 onward into position F
// when the largest of them is above 0, and counts the slots. Only the
// first F outer passes run: they settle positions 1 to F, and the fold
// adds the rest whatever their order.
DiagramaPareto AcumulaN(const std::vector<double>& crudos, int F);

// The cost pass: each amount times its category's cost (costos[i] for
// category i), the same sort and fold, and the scale: a total of 10000 or
// more shows thousands, then still 10000 or more millions.
DiagramaPareto AcumulaC(const std::vector<double>& crudos, const std::vector<double>& costos, int F);

// Descriptions and costs of the free diagram's keys (element 0 unused).
struct CatalogoClaves {
    QStringList descripciones;
    std::vector<double> costos;
    bool listaFaltante = false;  // the value list has no AXC row
};

// From the catalog on `con`: with a value list, the AXC rows of that list
// (read once) give description and cost; without one, each key is a
// characteristic code with its CAR description (initial capitals) and the
// cost of the first CXP row of product and machine, product and "***",
// "***" and machine, "***" and "***". Keys enter as bound values. A key
// found nowhere is its own description with cost 0.
CatalogoClaves LeeCatalogoClaves(db::Conexion& con, const QStringList& claves, const QString& listaValores,
                                 int idioma, const QString& producto, const QString& maquina);

} // namespace vt
