#pragma once

#include "analysis/SumarioCapacidad.h"
#include "charts/forms/ChartWindow.h"

#include <QList>
#include <QString>

// The capability summary window: every chosen format, product and machine
// over up to three periods, the characteristics sorted into capability
// classes; a Cp-type chart on the left, a Cpk-type one on the right, one
// stacked bar per period with its counts and shares. A click on a bar
// segment lists that class's characteristics. The summary is computed on
// opening, after its settings dialog and on a double click, sheet by sheet
// from the event loop under a progress box that can cancel it; other
// redraws draw the tables kept.
namespace vt {

class HabilCol : public ChartWindow {
    Q_OBJECT
public:
    explicit HabilCol(QWidget* parent = nullptr);

    TablasSumario Tablas;
    bool Cancelado = false;
    // The sheets of the last run, and how many were read before it ended.
    int HojasTotales = 0;
    int HojasLeidas = 0;
    int Sentencias = 0;   // data statements of the last run

    // The sheets of the scope: each chosen format that has columns, its
    // products and their machines within the selections, with the sheet's
    // own characteristics and limits. Formats without columns say so.
    QList<HojaSumario> HojasDelAmbito();
    void HabiliProc(bool leer);
    // The left click on a bar segment: true when it listed one.
    bool ClicSegmento(double x, double y);
    // The distinct characteristics the last run classified.
    QStringList CaracteristicasSumario;
    // The chart heading of the summary: the scope chosen (one format,
    // machine or product named, several counted), the characteristics
    // (one named, several counted), the periods' dates, the filter.
    ContextoEncabezado Encabezado() const;

protected:
    void ProcPrincipal(bool leer) override { HabiliProc(leer); }
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;
    bool Opciones() override;

private:
    ParamSumario parametros() const;
    void calcula();
    void dibuja();
    void sacaGeneral(int y0);
    void sacaGraf(int periodo, int y0);
    bool leido_ = false;
    bool sinDatos_ = false;
    RegCaracteristica unaCaracteristica_;
    std::array<qint32, kClasesSumario + 1> colores_{};
};

// Registers HabilCol for chart kind 19.
void RegistraHabilCol();

} // namespace vt
