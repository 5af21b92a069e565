#pragma once

// The defects report: per format of the scope, the rows taken and the rows
// holding a defective value per product and machine (table 1), and the
// defective values of each characteristic per product (table 2) and per
// machine (table 3). The counters grow with the scope: no bound on
// products, machines or characteristics, and nothing is kept on disk
// between the sheets of a format.

#include "reports/ReporteAmbito.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace vt {

// A value is a defect: kind "D" a text beginning with "R" (any case); kinds
// "V" and "A" outside the specification limits of its sides at the row's
// date (a value on a limit is not); other kinds never. It is the log book's
// "!" judgement without its control limits.
bool ValorDefectuoso(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice,
                     const QVariant& valor, double fecha);

// The same rule with the characteristic's kind and sides read once, for
// the many values of a sheet: its limits followed along the dates, and a
// cell of the current row judged where it stands, without building a value
// for a number.
class JuicioDefecto {
public:
    JuicioDefecto(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice);
    bool operator()(const QVariant& valor, double fecha) const;
    // A stored number (never a rejection).
    bool Numero(double v, double fecha) const;
    // Field `campo` of the current row.
    bool Celda(const db::Recordset& rs, int campo, double fecha) const;
    // Whether any value of `car` can be a defect: a list, or a number judged
    // by no side, never is.
    static bool Juzgable(const RegCaracteristica& car);

private:
    enum class Regla { Nunca, Rechazo, Ambos, Superior, Inferior };
    static Regla ReglaDe(const RegCaracteristica& car);
    mutable CursorLimites limites_;
    Regla regla_ = Regla::Nunca;
};

// The counters of one format.
struct ConteoDefectos {
    QStringList productos;     // keys, in the scope's order
    QStringList etiquetas;     // key + " " + description, cut to the catalog's widths
    QStringList maquinas;      // keys by place, in order of first rows
    int caracteristicas = 0;   // positions 1 to this
    // [product][machine place] rows and defective rows
    QList<QList<std::array<double, 2>>> filas;
    // [product][characteristic] and [machine place][characteristic] defective values
    QList<QList<qint64>> porProducto, porMaquina;

    void Reinicia(int numCaracteristicas);
    int AgregaProducto(const QString& clave, const QString& etiqueta);
    // The machine's place, a new one when it has none yet.
    int Maquina(const QString& clave);
};

// Counts the rows of one sheet's selection (FECHA and the characteristics
// `lista`, in that order) for product `p` and machine place `m`.
void CuentaDefectos(db::Recordset& rs, const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
                    const QList<int>& lista, int p, int m, ConteoDefectos& conteo);

// Tables 1 to 3 (2 and 3 only when a row was defective), texts in the
// report language.
void EscribeTablasDefectos(const ContextoReporte& c, const ConteoDefectos& conteo, const ArregloCaracteristicas& car,
                           EscritorHTML& salida);

// One format's part of the report.
void DefectProcDeta(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida);

// The whole report file.
ResultadoReporte DefectProc(const ContextoReporte& c);

} // namespace vt
