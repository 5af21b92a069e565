// The main window's general search across sheets: the window shown
// modally, and the open sheet opened again afterwards, because the search
// and its report replace the chart data set the main window's charts read.

#include "mainwin/VLTRMain.h"

#include "sheet/forms/DialBuscG.h"

#include <QAction>

namespace vt {

void VLTRMain::ConectaBusqueda()
{
    if (QAction* a = items.value(QStringLiteral("MBuscarG")))
        connect(a, &QAction::triggered, this, [this] { MBuscarG_Click(); });
}

void VLTRMain::MBuscarG_Click()
{
    {
        DialBuscG d(this);
        d.exec();
    }
    AbrirHojaDatos();
}

} // namespace vt
