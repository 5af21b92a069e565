#pragma once

// Reading the columns of a catalog row into the fields of a record the way
// the original's assignments behave under its error handling: a Null
// column, or a text that is not a number for a numeric field, leaves the
// field as it was; each step of a filling runs on after a subscript error
// (shown) and stops at any other error (shown).

#include "core/Errores.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace vt {

struct RegCaracteristica;

bool LeeDoble(const db::Recordset& rs, const char* columna, double* destino);
bool LeeSimple(const db::Recordset& rs, const char* columna, float* destino);
bool LeeEntero(const db::Recordset& rs, const char* columna, qint16* destino);
bool LeeLong(const db::Recordset& rs, const char* columna, qint32* destino);
bool LeeTexto(const db::Recordset& rs, const char* columna, QString* destino);
bool LeeVerdad(const db::Recordset& rs, const char* columna, bool* destino);

class PasosConErrores {
public:
    explicit PasosConErrores(QString donde) : donde_(std::move(donde)) {}
    // Runs `paso` unless an earlier one stopped the filling.
    void paso(const std::function<void()>& paso);
    bool detenido() const { return detenido_; }

private:
    QString donde_;
    bool detenido_ = false;
};

// The instrument fields of `reg` from an INS row already read; a null row
// is an instrument that is not in the catalog.
void InitComDesdeFila(const db::Recordset* fila, const QString& equipo, RegCaracteristica& reg);

// A column name quoted for the current database kind.
QString ColumnaSQL(const QString& nombre);

// "?,?,...,?" with n markers.
QString Marcadores(qsizetype n);

// Keys asked for in one query at the most: far below the engines' limits on
// bound parameters.
constexpr qsizetype kKeysPerQuery = 250;
// `claves` in order, in batches of at most kKeysPerQuery.
QList<QStringList> KeyBatches(const QStringList& claves);
// The parameters of one batch's query: `fijos`, then the batch's keys.
QVariantList ParamsWithKeys(QVariantList fijos, const QStringList& lote);

// Rows of a batched query matched to what was asked by their keys, compared
// part by part as the database compares texts (letter case and trailing
// blanks ignored), so that a row the query found is never missed in memory.
struct ClaveBDLess {
    bool operator()(const QString& a, const QString& b) const;
    bool operator()(const QStringList& a, const QStringList& b) const;
};
template <typename T>
using MapaClavesBD = std::map<QStringList, T, ClaveBDLess>;

} // namespace vt
