#pragma once

#include "charts/AlarmaGrafica.h"
#include "charts/CartaVariables.h"
#include "charts/HerramientasPunto.h"
#include "charts/Series.h"
#include "charts/forms/VentanaCaracteristica.h"
#include "charts/forms/CursorEspera.h"
#include "core/config/ParamGrafica.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

// What the control-chart windows laid out in equal slots (EWMA, group,
// pre-control) share: the charted characteristic of the main window's
// context, the rows kept between drawings, what their layouts ask of the
// window (number format, x labels, heading, notes), a click on a slot,
// and the alarm message of a point, opened once a drawing is on screen.
namespace vt {

class VentanaControl : public VentanaCaracteristica {
    Q_OBJECT
public:
    qint32 PxGrLocal = 0;  // ParamGrafica.PxGr after the drawing's AjustaPxGr
    // The last-point alarm messages the drawings asked for (their points).
    QList<qint32> alarmasPedidas;

    // The alarm message of a point as the log window shows it.
    virtual MensajeAlarma ComponeMensaje(int punto) const = 0;
    // Opens the point's message; `clic`: asked by a click, not by the drawing.
    void SacaAlarma(int punto, bool clic = false);
    // The slot layout a click is measured against.
    virtual RanurasGrafica Ranuras() const = 0;

    const FilasCarta& Filas() const { return filas_; }

protected:
    VentanaControl(const QString& nombre, QWidget* parent);
    // The composition's common input for point `punto`: rows, the
    // characteristic, its limits at the selection's end, the rules, texts.
    EntradaAlarma EntradaMensaje(VentanaAlarma ventana, int punto) const;
    // Reads the chart's rows (the x labels of the last rows go with them);
    // `abiertas` keeps the recordset open for the log window.
    virtual bool LeeFilas(bool abiertas);
    // Asks for the message of `punto` once the drawing is on screen; a
    // burst of drawings opens it once, for the last one asked.
    void PideAlarma(qint32 punto);
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;

    // The monitor layout's caption: the chart's name (item 0 of its
    // section) and the column.
    void TituloMonitor(int seccion);
    // Slots of the EWMA and group charts: PxGrLocal cells across the plot.
    RanurasGrafica RanurasCeldas(qint32 holgura, qint32 ultimoPunto) const;
    // What every layout asks of the window: the characteristic's number
    // format, the x label of a row and the heading of the full layout over
    // the rows read.
    template <typename OpcionesDibujo>
    void DatosDeVentana(OpcionesDibujo& od)
    {
        od.formato = FormatoValor();
        od.etiqueta = EtiquetasDeFilas(filas_);
        od.encabezado = Encabezado();
    }
    std::function<QString(double)> FormatoValor() const;
    std::function<void()> Encabezado();
    // The notes beside `puntos` points of column 1 of `p`, from the rows
    // `renglones` names (0 for a value without one), `n` values a point.
    void NotasPuntos(const PuntosEtapa& p, const std::vector<qint32>& renglones, qint32 puntos, int izq, int arr,
                     int der, int aba, int extra, double max, double min, int n) const;
    // NotasPuntos as a layout's notes of a chart of type `Carta`, whose
    // member `puntos` counts the points noted.
    template <typename Carta>
    auto NotasDe(qint32 Carta::*puntos, int n) const
    {
        return [this, puntos, n](const Carta& c, int izq, int arr, int der, int aba, int extra, double max,
                                 double min) {
            NotasPuntos(c.p, c.RenglonesNota, c.*puntos, izq, arr, der, aba, extra, max, min, n);
        };
    }

    FilasCarta filas_;
    QHash<qint32, QString> etiquetas_;  // x labels by point, built as drawn

private:
    bool alarmaPendiente_ = false;
};

} // namespace vt
