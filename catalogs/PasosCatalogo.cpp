#include "catalogs/PasosCatalogo.h"

#include "core/Errores.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"

namespace vt {

bool EjecutaPasos(const QString& donde, const QList<std::function<void()>>& pasos, bool escribe)
{
    for (const auto& paso : pasos) {
        for (;;) {
            try {
                paso();
                break;
            } catch (const LayerError& e) {
                const ErrorInfo info = ToErrorInfo(e);
                if (escribe && info.number != errcat::Bloqueado) {
                    ReportError(donde, info);
                    return false;
                }
                switch (info.number) {
                case errcat::ObjetoNoFijado:
                    return false;
                case errcat::UsoNulo:
                case errcat::Automatizacion:
                case errcat::SinFilaActual:
                    break;
                case errcat::Bloqueado:
                    if (ui::MsgBox(ErrorText(donde, info), ui::Buttons::RetryCancel, ui::Icon::Information)
                        == ui::Answer::Retry)
                        continue;
                    return false;
                default:
                    ReportError(donde, info);
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

} // namespace vt
