#pragma once

// What the sampling windows share around their plans: the common start
// (the column judged and its kind), the rows of the selection, the two
// page layouts, the OC plot's frame, scales and curve, and the missing-data
// line.

#include "analysis/Plan105.h"
#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <QVariant>

#include "platform/LayerError.h"

#include <functional>
#include <vector>

namespace vt {

// Item i of section s in the chart language (the picture's texts) and in
// the program's language (captions and notices).
QString TextoGrafica(int item, int seccion);
QString TextoPrograma(int item, int seccion);

// The characteristic ColAbs of the main window's current format, loaded
// into the window's context; false when the format has no such column.
bool CaracteristicaMuestreo(ChartWindow& w, RegCaracteristica& car);
// Its analysis kind, trimmed and in capitals.
QString TipoDe(const RegCaracteristica& car);

// The column's values over the selected rows, Nulls kept (a Null is no
// sample unit), until `maximo` of them that are not Null were read, in the
// order of the window's query. False when the query did not open (no rows,
// or an error it reported): the picture stays cleared.
bool ValoresMuestreo(ChartWindow& w, const RegCaracteristica& car, std::vector<QVariant>& valores,
                     std::size_t maximo = std::size_t(-1));

// The layout of a plan picture: compact on the screen for a user with the
// monitor right (the caption then names the column), else the heading.
struct PaginaMuestreo {
    bool compacto = false;
    int izq = 50, arr = 32, der = 330, aba = 412;  // the plot box
};
// Clears the page to colour 0, sets the caption (compact, program text
// `item`/`seccion` and the column) or draws the heading (with the chart
// text as its title), then the panel box (colour 3, outlined) from y
// `panelArr` to `panelAba` with separator lines (colour 5) at `separadores`,
// and the plot box framed and gridded (`divX` by 10 divisions) 4 units
// beyond it left and right and 5 above and below.
PaginaMuestreo IniciaPagina(ChartWindow& w, const RegCaracteristica& car, int item, int seccion, bool compacto,
                            int panelArr, int panelAba, const std::vector<int>& separadores, int divX);

// The OC curve as a polyline from its first point, in colour 10: x from 0
// to `maximo` across the plot, the probability of acceptance 0 at the
// bottom and 1 at the top.
void DibujaCurvaOC(const PaginaMuestreo& p, const std::vector<PuntoOC>& curva, double maximo);
// The probability scales: acceptance 0 to 100 on the left, rejection on
// the right `derecha` units beyond the plot.
void EscalasProbabilidad(const PaginaMuestreo& p, int derecha);
// The dashed red mark of the AQL, 35 units from the left (one eighth).
void MarcaAQL(const PaginaMuestreo& p);

// The missing-data line: chart text s/2, the values missing and the sample
// size ("3 / 10").
QString LineaFaltan(int seccion, qint64 faltan, qint64 n);

// The error message of a plan's drawing, under the procedure's name
// ("Mues105. MuesProc.") with a critical icon. The focus the message box
// hands back draws the window again: the same error is not shown again for
// that focus, or the box would come back for ever. Any other drawing shows
// it again.
class ErrorMuestreo {
public:
    void Informa(const QString& procedimiento, const LayerError& e, bool porFoco);
    // A drawing that went through forgets the error.
    void Olvida() { ultimo_.clear(); }

private:
    QString ultimo_;
};

// A sampling window: the column judged and the main procedure's common
// start. The main window's column ColAbs must be of one of the kinds
// `clases`, else "column: " and program text `aviso` of section 12 stand
// in place of the picture; the rest waits under the wait cursor, and an
// error goes to the box headed "<window>. MuesProc.".
class VentanaMuestreo : public ChartWindow {
    Q_OBJECT
public:
    // What the last drawing found.
    RegCaracteristica Carac;
    // The drawing got as far as the plan picture.
    bool Dibujado = false;

    void MuesProc();

protected:
    VentanaMuestreo(const QString& nombre, QWidget* parent, const QStringList& clases, int aviso);
    // A plan reads its tables and the sheet at every drawing.
    void ProcPrincipal(bool) override { MuesProc(); }
    // Forgets what only the last drawing found, before anything is read.
    virtual void IniciaDibujo() {}
    // The plan and its picture for Carac, of kind `tipo`; Dibujado set
    // once the plan picture is drawn.
    virtual void Juzga(const QString& tipo) = 0;

private:
    QStringList clases_;
    int aviso_;
    ErrorMuestreo error_;
};

// The window's settings: its dialog `Dialogo`, prepared by `prepara` and
// shown modally; the dialog stores what it shows, so the window draws again.
template <class Dialogo>
bool OpcionesMuestreo(QWidget* ventana, const std::function<void(Dialogo&)>& prepara = {})
{
    Dialogo d(ventana);
    if (prepara)
        prepara(d);
    d.exec();
    return true;
}

// A plan's value of a panel: a label left-aligned at x = 390 and its value
// right-aligned to x = 628, in colour 10.
void FilaPanel(int y, const QString& etiqueta, const QString& valor);

} // namespace vt
