#include "catalogs/PasosCatalogo.h"

#include "core/Errores.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"

namespace vt {

namespace {

// The step once more outside the treatment: a second failure shows its
// message and ends the procedure.
bool UnaVezMas(const QString& donde, const std::function<void()>& paso, ui::Icon icono)
{
    try {
        paso();
        return true;
    } catch (const LayerError& e) {
        ReportError(donde, ToErrorInfo(e), QString(), icono);
        return false;
    }
}

} // namespace

bool EjecutaPasos(const QString& donde, const QList<std::function<void()>>& pasos, const TratoPasos& trato)
{
    for (const auto& paso : pasos) {
        for (;;) {
            try {
                paso();
                break;
            } catch (const LayerError& e) {
                const ErrorInfo info = ToErrorInfo(e);
                if (trato.escribe && info.number != errcat::Bloqueado) {
                    ReportError(donde, info, QString(), trato.icono);
                    return false;
                }
                if (info.number == errcat::ObjetoNoFijado)
                    return false;
                if (trato.salta.contains(info.number))
                    break;
                if (info.number == errcat::Bloqueado) {
                    if (ui::MsgBox(ErrorText(donde, info), ui::Buttons::RetryCancel, ui::Icon::Information)
                        == ui::Answer::Retry)
                        continue;
                } else {
                    ReportError(donde, info, QString(), trato.icono);
                }
                if (!trato.otraVez || !UnaVezMas(donde, paso, trato.icono))
                    return false;
                break;
            }
        }
    }
    return true;
}

bool EjecutaPasos(const QString& donde, const QList<std::function<void()>>& pasos, bool escribe)
{
    TratoPasos trato;
    trato.escribe = escribe;
    return EjecutaPasos(donde, pasos, trato);
}

} // namespace vt
