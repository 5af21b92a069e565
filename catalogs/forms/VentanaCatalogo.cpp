/*
 * Routes each show event to a one-time load and then activation.
 */
#include "catalogs/forms/VentanaCatalogo.h"

namespace vt {

void VentanaCatalogo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    Form_Activate();
}

} // namespace vt
