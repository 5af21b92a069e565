#pragma once

#include "charts/AlarmaGrafica.h"
#include "charts/AtributosDibujo.h"
#include "charts/GruposPeriodo.h"
#include "charts/forms/VentanaCaracteristica.h"
#include "charts/forms/MensajeAlarma.h"

#include <QString>

// What the attribute and minimum-maximum windows share: one point per
// period group of the rows they keep between drawings, the stage mode of
// their characteristic, the layout's settings, the point click and the
// common part of a point's message.
namespace vt {

class VentanaPeriodos : public VentanaCaracteristica {
    Q_OBJECT
public:
    GeometriaPeriodos Geometria;   // where the last drawing put it

    // Opens point `punto`'s message; `clic`: asked by a click, not by the drawing.
    virtual void SacaAlarma(int punto, bool clic = false) = 0;

protected:
    VentanaPeriodos(const QString& nombre, QWidget* parent);

    // The column whose values label the x axis (scale "C"); empty otherwise.
    QString ColumnaEscala() const;
    // Reads the chart's rows; `abiertas` keeps the recordset open for the log window.
    virtual bool LeeFilas(bool abiertas) = 0;
    // The chart from the rows read.
    virtual void Calcula() = 0;
    // The rows read again when `leer` (or none yet) and the chart computed
    // after each reading; false without rows. `nueva`: computed now (a
    // redraw that only shows the chart again maps the chart last computed).
    bool LeeYCalcula(bool leer, bool& nueva);
    void ClicPunto(Qt::MouseButton boton, double x, double y) override;
    // The options dialog of the chart's kind `clave`.
    bool OpcionesDe(const QString& clave);
    // The layout's settings for `grupos` groups of the rows `f`: texts of
    // section `seccion`, values in `mascara`, the heading and x labels.
    DibujoPeriodos Disposicion(int seccion, const QString& mascara, const FilasCarta& f, const GruposPeriodoT& grupos);
    // The message's common input for point `punto` of the groups of `f`.
    EntradaAlarma EntradaMensaje(VentanaAlarma ventana, const FilasCarta& f, const GruposPeriodoT& grupos,
                                 int punto) const;
    // What opens message `m` of window `ventana` in the log window.
    PeticionMensaje Peticion(const QString& ventana, const MensajeAlarma& m) const;

    bool calculada_ = false;
};

} // namespace vt
