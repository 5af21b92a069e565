/*
 * Runs one colour change from the clicked colour to the saved record: look up its index, ask for a
 * new colour, make it unique, store it and save it. The shared parameter state supplies the
 * clicked colour, the table and the record number.
 */
#include "dialogs/EligeColor.h"

#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "dialogs/MensaBox.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"

#include <QLabel>

namespace vt {

bool EligeColor(QLabel* lblRGB)
{
    EstadoParametros& s = Parametros();
    const int i = IndiceColor(s.ColorClic);
    if (i < 0) {
        MensaBox& box = MensaBox::Instance();
        box.Mensaje = QStringLiteral("Color not found.\r\nIf you clicked over a letter character please retry over a "
                                     "zone away from its borders.");
        box.Icono = 64;
        box.Duracion = 5;
        box.exec();
        return false;
    }
    if (lblRGB)
        lblRGB->setText(vt::vb::CStr(s.RegistroColor) + QStringLiteral(", ") + vt::vb::CStr(i) + QStringLiteral("\n")
                        + lblRGB->text());
    // The dialog starts on the present colour; cancelling leaves the table and the saved record as
    // they were.
    const auto chosen = ui::current().chooseColor({QString(), forms::ColorFromRgb(s.ColoresGrafica[i])});
    if (!chosen)
        return false;
    // The table takes the new colour before the save, because ColorGuarda is passed only the
    // record and the scope.
    s.ColoresGrafica[i] = ColorUnico(forms::RgbFromColor(*chosen), s.ColoresGrafica);
    ColorGuarda(s.RegistroColor, DialConf::Instance().Opcion);
    return true;
}

} // namespace vt
