#pragma once

#include "charts/AlarmaGrafica.h"
#include "charts/CartaVariables.h"
#include "charts/forms/ChartWindow.h"
#include "core/config/ParamGrafica.h"

#include <QList>
#include <QString>

// The variables chart window: X-R (Tag "1"), X-S (any other Tag), or
// individuals with moving ranges whenever the characteristic's subgroup
// size is 1. The computation and layout live in CartaVariables; the window
// keeps the charted rows between drawings and the last drawing's chart
// state for the point tools and the alarm message.
namespace vt {

class GrVar : public ChartWindow {
    Q_OBJECT
public:
    explicit GrVar(QWidget* parent = nullptr);

    // The chart state of the last drawing.
    RegCaracteristica CaracGrafica;
    ResultadoCarta Carta;
    QString TituloX, TituloR;
    double CpkGrafica = 0;
    const TablaEtapas& Etapas() const { return Carta.etapas; }

    // The alarm message of point `punto`: the log window, then the
    // reaction. A click opens it as a look-up (`clic`); the last-point
    // alarm asks what the plant's alarm settings ask.
    void SacaAlarma(int punto, bool clic = false);
    // The message as the window composes it from its cached rows.
    MensajeAlarma ComponeMensaje(int punto) const;

    // The rows the last reading took.
    const FilasCarta& Filas() const { return filas_; }
    QString ModoEtapa() const override;

    // The main procedure. The chart is computed again only when the rows
    // were read again or what it is computed from (the chart settings, the
    // characteristic with its stage mode, the kind, the column) changed;
    // any other drawing (a resize, a focus, colours, a font) draws the
    // kept result.
    void GVarProc(bool leer);
    // How many drawings computed the chart.
    int Calculos() const { return calculos_; }

protected:
    void ProcPrincipal(bool leer) override { GVarProc(leer); }
    // DialGVar for the charted characteristic of the window's own array.
    bool Opciones() override;
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;
    void SueltaHerramienta(Herramienta herramienta, double x, double y) override;
    void FijaLimites() override;
    void AbreAlarmaUltimoPunto(int punto) override;

private:
    // The charted characteristic: the search dialog's for its windows,
    // else the window's own; false when ColAbs names none.
    bool caracteristica(RegCaracteristica& c) const;
    // Reads the rows; `abiertas` keeps the recordset open for a tool that
    // writes into it (the caller closes it).
    bool leeFilas(const QString& columna, bool abiertas = false);
    void cierraFilas();
    // What the point tools need of the last drawing.
    PuntosEnEtapas puntosEnEtapas();
    FilasCarta filas_;
    std::vector<qsizetype> conValor_;  // positions of the rows with a value
    bool hayFilas_ = false;

    // What the kept chart was computed from besides the rows. The label
    // step the drawing raises (Tics) and the kind the dispatch opened last
    // are not read by the computation; PxGr counts as the slots it gives
    // this chart, since every chart's drawing adjusts the shared setting
    // to its own points.
    struct EntradaCalculo {
        ParamGraficaT param;
        RegCaracteristica caracteristica;
        QString tag;
        qint16 columna = 0;
        bool busqueda = false;
        bool operator==(const EntradaCalculo&) const = default;
    };
    EntradaCalculo entradaCalculo(qint32 pxGr) const;
    std::optional<EntradaCalculo> calculo_;  // none: no kept chart
    AlarmaUltimoPunto alarma_;               // the kept chart's last-point alarm
    int calculos_ = 0;
};

// Registers GrVar for chart kinds 1 (X-R) and 5 (X-S).
void RegistraGrVar();

} // namespace vt
