#pragma once

// The customer's tonnage report: every column of the sheet TONELAJE /
// TONELAJE / TONELAJE (one column per product family, one row per entry)
// added up over the calendar's periods, one line per column and a total.
// The compliance-indices report sums the same sheet the same way to weight
// its indices.

#include "reports/ReporteCliente.h"

#include <QStringList>

#include <vector>

namespace vt {

// The sums of one run: period 1 to P by column 0 to n of the TONELAJE
// format, column 0 the period's total of all columns.
class TablaTonelaje {
public:
    void reinicia(int periodos, int columnas);
    int periodos() const { return periodos_; }
    int columnas() const { return columnas_; }
    double at(int p, int c) const;
    void suma(int p, int c, double v);

private:
    int periodos_ = 0, columnas_ = 0;
    std::vector<double> v_;
};

// The layout of the tonnage table (stops at 1, 11, 53 and every 12).
const FormaTablaCliente& FormaTonelaje();

// The machines of product TONELAJE (PXM) whose key is among `maquinas`.
QStringList MaquinasTonelaje(const QStringList& maquinas);

// Adds every column of the TONELAJE sheet of each of `maquinas` over each
// period of the run into `t` (zeroed first): rows by FECHA whatever the
// window's date basis, under the window's filter; a null cell adds
// nothing, a text is read by TextoANumero. `car` gets the set-up of the
// last sheet read. A sheet that fails its structure check adds nothing.
// Raises the layer's error for a refused filter or a failing query.
void SumaTonelaje(const ContextoCliente& c, ArregloCaracteristicas& car, const QStringList& maquinas,
                  bool avisaHistoria, bool todas, TablaTonelaje& t);

// The report procedure: the file, its first lines and title, the body of
// the format TONELAJE over the machine TONELAJE. The program's selections
// of formats and machines are left holding TONELAJE alone.
ResultadoCliente TonelajeProc(const ContextoCliente& c);

} // namespace vt
