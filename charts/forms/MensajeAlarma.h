#pragma once

// Shows a composed alarm message: the log window for the point, modal,
// and afterwards the reaction of the alarm's group, a document or the
// characteristic's notice window. Shared by every control-chart window.

#include "charts/AlarmaGrafica.h"
#include "core/formats/Caracteristicas.h"
#include "platform/db/Recordset.h"

#include <QString>

class QWidget;

namespace vt {

struct PeticionMensaje {
    QString ventana;           // "GrVar": the heading of its error message
    MensajeAlarma mensaje;
    qint16 ColAbs = 0;
    db::Recordset datos;       // the chart's rows, open: the log window writes row nReg
    bool NeedsPass = false;
    bool NeedsLog = false;
    bool FirmaAlEscribir = false;  // a click on a point whose alarm asks for a signature
    RegCaracteristica caracteristica;  // its notice fields
};

// What the reaction of a message is: nothing, a document (a notice with a
// "."), or the notice window.
enum class Reaccion { Ninguna, Documento, Aviso };
Reaccion ReaccionDe(qint16 colAbs, const QString& aviso);

// The log window, then the reaction; the chart is not drawn again on the
// focus that returns after each (SaltaRedibujo). A composition that found
// no current row (3021) and the log window's "already shown" (400) and
// automation (440) errors end silently; any other error is reported under
// the window's name and ". SacaAlarma.".
void MuestraAlarma(QWidget* parent, PeticionMensaje& p);

// The message's error for a layer error: true when it ends silently.
bool ErrorSilencioso(qint64 numero);

} // namespace vt
