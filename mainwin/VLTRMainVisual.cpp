#include "mainwin/VLTRMain.h"
#include "mainwin/Visual.h"

namespace vt {

void VLTRMain::cmdVisual_Click()
{
    // One window: a second click brings it to the front.
    auto* v = qobject_cast<Visual*>(VentanaVisual.data());
    if (!v) {
        v = new Visual(this);
        VentanaVisual = v;
    }
    v->Muestra();
}

} // namespace vt
