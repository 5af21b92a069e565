#pragma once

// The dated history of specification and control limits of the
// characteristics of a format (catalog table ESP), the limits in force at a
// date, the widest limits over a period, and the recording of new control
// limits.

#include "core/selection/LecturaFilas.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

struct RegCaracteristica;

// One history row. Dates are the runtime's date values (days from
// 1899-12-30); a Null limit column is kept as 0.
struct RegEspecificacion {
    double FechaVigor = 0;
    double InfE = 0, MedE = 0, SupE = 0;
    double InfB = 0, MedB = 0, SupB = 0;
    double InfC = 0, MedC = 0, SupC = 0;
    double InfN = 0, MedN = 0, SupN = 0;
};

// The history of every characteristic of one format, indexed by the
// characteristic's Indice (index 0 unused) and by row from 1, newest first.
// All characteristics share the row dimension (the longest history); the
// rows past a shorter history are empty and take no part in lookups.
class HistEspecificacionesT {
public:
    void clear() { rows_.clear(); keys_.clear(); newestFirst_.clear(); filas_ = 0; }
    // Characteristics 1 to lastIndex, without rows.
    void reset(int lastIndex);
    int lastIndex() const { return int(rows_.size()) - 1; }
    // The shared row dimension.
    int filas() const { return filas_; }
    // Rows of characteristic `index` itself.
    int usadas(int index) const;
    // Row `row` (1-based) of characteristic `index`; an empty row (date 0)
    // beyond its history or outside the array.
    RegEspecificacion fila(int index, int row) const;
    void agrega(int index, const RegEspecificacion& r);
    // The row of characteristic `index` in force at `fecha`: the first,
    // newest first, whose FechaVigor <= fecha; null when none is. A history
    // loaded newest first is searched by halves, since every value and
    // subgroup of a chart or report looks its limits up; one added out of
    // that order (a NaN date, rows given by hand) is read row by row, so
    // the answer is the first in force as the rows stand either way.
    const RegEspecificacion* enVigor(int index, double fecha) const;
    // The same, and [*desde, *hasta) the dates at which the answer stays
    // this one (the row's own date up to the next newer row's). A history
    // out of order, or a NaN moment, gives a span holding no date.
    const RegEspecificacion* enVigor(int index, double fecha, double* desde, double* hasta) const;
    // The key the rows were loaded for (used in messages).
    QString clave(int index) const;
    void setClave(int index, const QString& key);

private:
    QList<QList<RegEspecificacion>> rows_;
    QStringList keys_;
    QList<bool> newestFirst_; // per characteristic: dates never rise row to row
    int filas_ = 0;
};

// The row every history ends with unless its oldest row is already of that
// date: 1-1-1900 with the default limits of each set.
RegEspecificacion FilaPorDefecto();

// The keys of elements 1 to the end of `caracteristicas`, each once.
QStringList ClavesCaracteristicas(const QList<RegCaracteristica>& caracteristicas);
// The machines rows are read ahead for: `maquinas` trimmed and "***", each
// once; none when they are too many for one query.
std::optional<QStringList> MaquinasLectura(const QStringList& maquinas);

// History rows by characteristic, machine and product, newest first.
struct FilasHistoria {
    MapaClavesBD<QList<RegEspecificacion>> filas;
};

// Loads the history of elements 1 to the end of `caracteristicas` from the
// configuration connection for the machine and product, falling back to
// "***" as the set-up rows do. Characteristics without any history are
// returned (and, with `mostrar`, shown); each of them gets one row in force
// since 1-1-1900 with the limits of its set-up row (CXP), so that every
// lookup judges it by the limits its record carries. Errors show "Module1.
// LeeTablaSpecs." and keep what was loaded.
// `leidas`, when given, holds the rows read ahead for this product and
// machine (LeeFilasHistoria): nothing is queried then.
QStringList LeeTablaSpecs(const QList<RegCaracteristica>& caracteristicas, HistEspecificacionesT& hist,
                          const QString& maquina, const QString& producto, bool mostrar,
                          const FilasHistoria* leidas = nullptr);

// The history rows LeeTablaSpecs reads for `producto` on each of `maquinas`
// at once (with their "***" forms), for a run over the product's sheets;
// none when they could not be read (each sheet then reads its own and says
// why).
std::optional<FilasHistoria> LeeFilasHistoria(const QList<RegCaracteristica>& caracteristicas,
                                               const QStringList& maquinas, const QString& producto);

// The limit in force at `fecha` (date and time): the first row, newest
// first, whose FechaVigor <= fecha. A characteristic without a row in force
// gives the "no row" value (0, 0.5, 1 for the control limits; -5, 0, 5 for
// the specification limits). Lookups of specification limits return the set that
// ConjEspVigente selects (0 E, 1 B, 2 C; 0 for another value).
double LInfCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha);
double LMedCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha);
double LSupCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha);
double LInfEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha);
double LMedEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha);
double LSupEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha);

// The six limits the lookups above give at one moment.
struct LimitesVigentes {
    double lie = -5, nom = 0, lse = 5;   // of the set ConjEspVigente selects
    double lic = 0, lc = 0.5, lsc = 1;   // control
};

// The limits of one characteristic along the dates of its values, each the
// L…EnFecha lookups' answer. A pass over a sheet's rows meets its dates
// mostly in order, so the row found is kept with the span of dates it stays
// in force and the history is searched again only when a date leaves it.
class CursorLimites {
public:
    CursorLimites(const HistEspecificacionesT& hist, int index) : hist_(hist), index_(index) {}
    const LimitesVigentes& en(double fecha);

private:
    const HistEspecificacionesT& hist_;
    int index_;
    bool busca_ = true;
    double desde_ = 0, hasta_ = 0;
    LimitesVigentes l_;
};

// The smallest lower (largest upper) specification limit of the set in
// force among the rows in force at some moment from `desde` to `hasta`.
// Without a row in force at the start a message is shown and the result is
// -5 (5).
double LInfEMin(const HistEspecificacionesT& hist, int index, double desde, double hasta);
double LSupEMax(const HistEspecificacionesT& hist, int index, double desde, double hasta);

// Records new control limits of element `index` of Caracteristicas, in
// force from `fecha`, for the current machine and product at the scope of
// the characteristic's set-up row: updates that CXP row and adds an ESP row
// carrying the newest row's specification sets (a row already dated
// `fecha` takes the new control limits instead). The first fix of keys
// without history also writes a 1-1-1900 row with the set-up row's limits,
// so that earlier rows keep being judged by them. CXP and ESP are written
// in one transaction; the in-memory record changes only after it. Asks for
// confirmation first. Database errors reach the caller as db::DbException
// (nothing written). True when the limits were recorded.
bool FijarLimites(int index, double fecha, double inferior, double centro, double superior);

} // namespace vt
