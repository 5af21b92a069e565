#include "platform/mail/CorreoAuto.h"

namespace vt::mail {

BuzonPendiente& Pendientes()
{
    static BuzonPendiente buzon;
    return buzon;
}

} // namespace vt::mail
