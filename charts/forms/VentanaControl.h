#pragma once

#include "charts/AlarmaGrafica.h"
#include "charts/CartaVariables.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/ChartWindow.h"

#include <QList>
#include <QString>

// What the control-chart windows laid out in equal slots (EWMA, group,
// pre-control) share: the charted characteristic of the main window's
// context, the rows kept between drawings, a click on a slot, and the
// alarm message of a point, opened once a drawing is on screen.
namespace vt {

class VentanaControl : public ChartWindow {
    Q_OBJECT
public:
    RegCaracteristica CaracGrafica;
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
    QString ModoEtapa() const override;

protected:
    VentanaControl(const QString& nombre, QWidget* parent);
    // The composition's common input for point `punto`: rows, the
    // characteristic, its limits at the selection's end, the rules, texts.
    EntradaAlarma EntradaMensaje(VentanaAlarma ventana, int punto) const;
    // The main window's context read again when `leer` (or nothing read
    // yet), and CaracGrafica set; false without a characteristic at ColAbs.
    bool CargaCaracteristica(bool leer);
    // Reads the chart's rows; `abiertas` keeps the recordset open for the
    // log window.
    virtual bool LeeFilas(bool abiertas);
    void CierraFilas();
    // Asks for the message of `punto` once the drawing is on screen; a
    // burst of drawings opens it once, for the last one asked.
    void PideAlarma(qint32 punto);
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;

    FilasCarta filas_;
    bool hayFilas_ = false;

private:
    bool alarmaPendiente_ = false;
};

} // namespace vt
