#pragma once

// The capability summary without its window: for every chosen sheet
// (format, machine, product) and each of up to three periods, a Cp-type and
// a Cpk-type index of every chosen characteristic, sorted into classes:
//   1 v >= 1.333, 2 1 <= v < 1.333, 3 0.667 <= v < 1, 4 0 <= v < 0.667,
//   5 v < 0, 6 not judged (too few values, or no spread to judge by),
//   7 flagged (an out-of-control value without a "CAP" note).
// One sheet is read by one statement over the span of all periods; its rows
// are put into their periods in memory.

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

namespace vt {

inline constexpr int kPeriodosSumario = 3;
inline constexpr int kClasesSumario = 7;

// The class of an index value (1 to 5).
int ClaseIndice(double v);

// True when the row's log text is empty or the note of `columna` does not
// contain "CAP": an out-of-control value of such a row flags.
bool NoTieneCAP(const QString& bitacora, const QString& columna);

// What one characteristic's pass over a period needs besides its values.
struct LimitesSumario {
    int tamSG = 1;
    double lcl = 0, ucl = 0;   // control limits in force at the period's end
    double lrl = 0, url = 0;   // range limits of the characteristic
};

// One characteristic over one period: the values in row order with each
// row's log text.
class AcumuladorSumario {
public:
    AcumuladorSumario() = default;
    AcumuladorSumario(QString columna, LimitesSumario l);
    // A row: its stage mark clears the flag; a non-null value counts and
    // may set the flag when out of control on a row without "CAP".
    void agrega(std::optional<double> x, const QString& bitacora);
    // The same when the row's log text is null: no mark, and a flag needs no look at a note.
    void agrega(double x);

    qint64 n() const { return n_; }
    qint64 subgrupos() const { return subgrupos_; }
    bool marcada() const { return marca_; }
    double media() const;
    // Sigma by the capability kind: "PP", "1/PP", "CM" the sample standard
    // deviation; "CP", "1/CP", "CPM" R-bar / d2 (0 without a closed
    // subgroup), "CPM" then with the nominal's offset; another kind 0.
    double sigma(const QString& ccpk, double nominal) const;

private:
    void valor(double x, const QString* bitacora);
    bool noCap(const QString* bitacora) const;
    QString columna_;
    LimitesSumario l_;
    qint64 n_ = 0, subgrupos_ = 0;
    SumasDesplazadas sumas_;  // about the first value: readings far from 0 keep their spread
    double rangos_ = 0, previo_ = 0;
    double sgSuma_ = 0, sgMin_ = 1E38, sgMax_ = -1E38;
    bool marca_ = false;
};

// The classes of one characteristic over one period (0: not counted in
// that chart: one-sided limits leave the Cp chart out, unknown sides both).
struct ClasificacionT {
    int claseCp = 0, claseCpk = 0;
    double cp = 0, cpk = 0;
    bool conIndices = false;   // false: class 6 or 7, no value in the list
};
ClasificacionT Clasifica(const AcumuladorSumario& a, const QString& lados, double lsl, double nominal, double usl,
                         const QString& ccpk, int datosMinimo, bool marcaFuera);

// The counts and lists of both charts: [chart 0 Cp / 1 Cpk][class 0-7][period 0-3];
// class 0 holds the total of classes 1 to 7 once Totaliza ran.
struct TablasSumario {
    std::array<std::array<std::array<double, kPeriodosSumario + 1>, kClasesSumario + 1>, 2> cuentas{};
    std::array<std::array<std::array<QString, kPeriodosSumario + 1>, kClasesSumario + 1>, 2> listas;
    void Totaliza();
    bool vacia() const;
};

// A period: its first and last day (date serials); used when it starts
// after 1/1/1900.
struct PeriodoSumario {
    double ini = 0, fin = 0;
    bool usado() const;
};

// One sheet to summarise: its keys, the chosen columns (indices into
// `caracteristicas`) with their set-up and history of limits, and where its
// rows are.
struct HojaSumario {
    QString formato, maquina, producto;
    ArregloCaracteristicas caracteristicas;
    HistEspecificacionesT hist;
    QList<int> elegidas;
    QString cadena, tabla;
};

// The one statement that reads a sheet for all used periods: the chosen
// columns with N, Fecha and Bitacora from the first period's start to the
// last one's end, the filter (checked and bound) as one more condition.
// Empty sql with `error` set when the filter is refused; empty sql and no
// error when no period is used.
struct ConsultaSumarioT {
    QString sql;
    QVariantList params;
    QString error;
};
ConsultaSumarioT ConsultaHojaSumario(const HojaSumario& h, const std::array<PeriodoSumario, kPeriodosSumario>& p,
                                     const QString& filtro);

struct ParamSumario {
    std::array<PeriodoSumario, kPeriodosSumario> periodos;
    QString ccpk = QStringLiteral("CP");
    int datosMinimo = 2;
    bool marcaFuera = false;
    QString textoFuera;   // added to a flagged row of the list
};

// Reads one sheet on `con` by its one statement and adds its classes to
// `t`. Returns the statements run (0 or 1). Database errors reach the
// caller as db exceptions.
int SumaHoja(db::Conexion& con, const HojaSumario& h, const ParamSumario& p, const QString& filtro,
             TablasSumario& t);

// The classes of one period of accumulated characteristics into the tables:
// the list row of each is F, M, P, column and n each followed by a tab.
void AnotaPeriodo(const HojaSumario& h, const QList<AcumuladorSumario>& acumuladores, int periodo,
                  const ParamSumario& p, TablasSumario& t);

} // namespace vt
