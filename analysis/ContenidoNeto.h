#pragma once

#include "analysis/Histograma.h"

#include <QString>

#include <vector>

// The computing side of the net-content study of prepackages: the
// tolerable negative error by the nominal quantity, the acceptance number
// and t factor by the sample size, the counts of packages short (or over,
// for an upper-limit characteristic) by one and two errors, and the test of
// the mean.
namespace vt {

struct ErrorTolerableT {
    double tne = 0;
    QString texto;   // "3,0%", "15 g ó ml", ...
};

// The tolerable negative error for a nominal quantity Qn (grams or
// millilitres), as the prepackage rules give it; Qn of 0 or below falls
// into the first row.
ErrorTolerableT ErrorTolerable(double qn);

struct CriterioAceptacionT {
    int c = 0;       // acceptance number of packages beyond one error
    double t = 0;    // factor of the test of the mean
    // The band's largest sample size, whose t(0.995) the factor is; 0 for
    // the last band (more than 80 values).
    int mayorN = 0;
};
CriterioAceptacionT CriterioAceptacion(qint64 n);

// One pass over the non-null values. `superior`: the characteristic has an
// upper limit (sides "S"), and packages beyond lie above Qn.
class AcumuladorNeto {
public:
    AcumuladorNeto(bool superior, double qn, double tne);
    void add(double x);
    void add(const double* values, size_t count);
    // Counts the values added from now on in these classes too: the scale
    // hangs on Qn and TNE alone, so the study's classes are known before
    // the pass.
    void countClasses(const ClasesHisto& classes);
    // The counts in those classes (empty when none were asked).
    const std::vector<double>& classCounts() const;
    bool superior() const { return superior_; }
    double qn() const { return qn_; }
    double tne() const { return tne_; }
    qint64 n() const { return sumas_.count(); }
    // Beyond Qn, Qn ± TNE and Qn ± 2 TNE on the side of the limit.
    qint64 c0() const { return beyond(0); }
    qint64 c1() const { return beyond(1); }
    qint64 c2() const { return beyond(2); }
    double mean() const;
    double sd() const;   // 0 when the spread is not positive

private:
    bool superior_;
    double qn_, tne_;
    // The sums are taken about the first value, so that 500 g with a
    // spread of 0.1 g keep the digits of the spread.
    SumasCarriles sumas_;
    ContadorClases contador_;
    // contador_'s counts, taken when asked for after values were added.
    mutable std::vector<double> counts_;
    mutable bool contados_ = false;
    qint64 beyond(int k) const { return superior_ ? sumas_.mayores(k) : sumas_.menores(k); }
};

struct EstudioNeto {
    bool superior = false;
    double qn = 0, tne = 0;
    QString textoTne;
    qint64 n = 0, c0 = 0, c1 = 0, c2 = 0;
    double mean = 0, s = 0;
    CriterioAceptacionT criterio;
    // The mean on the wrong side of Qn (below it for a lower limit): then
    // the test of the mean is written, with a = |z| against t.
    bool ladoErroneo = false;
    double a = 0;
    bool mediaRechazada = false;
    bool rechazaT1 = false;   // C1 > c
    bool rechazaT2 = false;   // C2 > 0
    // Qn, Qn ± TNE, Qn ± 2 TNE; the expected shares of the normal curve
    // beyond each (with s >= 1E-7), and the expected share not beyond Qn.
    double lineas[3] = {0, 0, 0};
    double esperado[3] = {0, 0, 0};
    double esperadoDentro = 0;
};

EstudioNeto CalculaContenidoNeto(const AcumuladorNeto& acc, const QString& textoTne);

// The inner ends of the always automatic scale: Qn - TNE to Qn + 2 TNE for
// an upper limit, Qn - 2 TNE to Qn + TNE otherwise (not yet rounded).
void EscalaNeto(const EstudioNeto& e, double& lo, double& hi);
void EscalaNeto(bool superior, double qn, double tne, double& lo, double& hi);

} // namespace vt
