/*
 * Runs an alarm's message through the modal log window and then through the reaction for its
 * group. An error carried by the message ends the run before any window opens. A LayerError raised
 * on the way is caught here and passes the same silent-number test, so both paths report alike.
 */
#include "charts/forms/MensajeAlarma.h"

#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "dialogs/Aviso.h"
#include "dialogs/Bitacora.h"
#include "platform/LayerError.h"
#include "dialogs/Documentos.h"

namespace vt {

// A column below 1 or an empty notice means no reaction. A dot anywhere makes the notice a
// document: "norma.pdf" is opened as one, while "norma" leads to the notice window.
Reaccion ReaccionDe(qint16 colAbs, const QString& aviso)
{
    if (colAbs < 1 || aviso.isEmpty())
        return Reaccion::Ninguna;
    return aviso.contains(QLatin1Char('.')) ? Reaccion::Documento : Reaccion::Aviso;
}

bool ErrorSilencioso(qint64 numero)
{
    return numero == 400 || numero == 440 || numero == 3021;
}

void MuestraAlarma(QWidget* parent, PeticionMensaje& p)
{
    const QString donde = p.ventana + QStringLiteral(". SacaAlarma.");
    try {
        if (p.mensaje.error != 0) {
            if (!ErrorSilencioso(p.mensaje.error))
                ReportError(donde, ErrorInfo{p.mensaje.error, p.ventana, QString()}, QStringLiteral("\n"),
                            ui::Icon::Critical);
            return;
        }
        {
            Bitacora b(parent);
            b.SoloBitacora = false;
            b.Mensaje = p.mensaje.Mensaje;
            b.Alarma = p.mensaje.Alarma;
            b.Titulo = p.mensaje.Titulo;
            b.nReg = p.mensaje.nReg;
            b.ColAbs = p.ColAbs;
            b.BDataProc = p.datos;
            b.NeedsPass = p.NeedsPass;
            b.NeedsLog = p.NeedsLog;
            b.FirmaAlEscribir = p.FirmaAlEscribir;
            // Set before the window, again after it and once more after the reaction, so the flag
            // is true on each return of focus whatever happened to it meanwhile.
            Seleccion().SaltaRedibujo = true;
            b.exec();
            Seleccion().SaltaRedibujo = true;
        }
        const QString aviso = AvisoDeGrupo(p.caracteristica, p.mensaje.grupo);
        switch (ReaccionDe(p.ColAbs, aviso)) {
        case Reaccion::Ninguna:
            return;
        case Reaccion::Documento:
            ViewDocumento(aviso);
            break;
        case Reaccion::Aviso: {
            Aviso a(parent);
            a.ColAbs = p.ColAbs;
            const RegCaracteristica c = p.caracteristica;
            // The function holds its own copy of the characteristic and gives the same notice
            // fields for whatever index it is asked.
            a.ClavesDe = [c](int) { return ClavesAviso{c.InfoOperador, c.DocAviso1, c.DocAviso2, c.DocAviso3}; };
            // Groups 1, 2 and 3 each turn on one view; with another group all three are set to
            // false.
            a.Ver.VerAvisoLimites = p.mensaje.grupo == 1;
            a.Ver.VerAvisoCorridas = p.mensaje.grupo == 2;
            a.Ver.VerAvisoAdhesion = p.mensaje.grupo == 3;
            a.exec();
            break;
        }
        }
        Seleccion().SaltaRedibujo = true;
    } catch (const LayerError& e) {
        if (!ErrorSilencioso(e.number()))
            ReportError(donde, ToErrorInfo(e), QStringLiteral("\n"), ui::Icon::Critical);
    }
}

} // namespace vt
