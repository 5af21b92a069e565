// The main window's sheet tools: the two searches (modeless), the column
// copy, and the insertion and deletion of rows with the renumbering they
// may ask for.

#include "mainwin/VLTRMain.h"

#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Screen.h"
#include "sheet/forms/CopiaCol.h"
#include "sheet/forms/DialBorr.h"
#include "sheet/forms/DialBusc.h"
#include "sheet/forms/DialBuscAll.h"
#include "sheet/forms/DialInse.h"

#include <QAction>

namespace vt {

// Ties each tool's menu action to its handler. A name not found in items is passed over, so its
// handler stays unconnected.
void VLTRMain::ConectaHerramientas()
{
    const std::pair<const char*, void (VLTRMain::*)()> menus[] = {
        {"MBuscar", &VLTRMain::MBuscar_Click},     {"MBuscarAll", &VLTRMain::MBuscarAll_Click},
        {"MCopiar", &VLTRMain::MCopiar_Click},     {"MInsertar", &VLTRMain::MInsertar_Click},
        {"MBorrar", &VLTRMain::MBorrar_Click}};
    for (const auto& [nombre, handler] : menus)
        if (QAction* a = items.value(QLatin1String(nombre)))
            connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
}

// Requeries the sheet, binds and lays out the grid again and puts the cursor back. The insertion
// and deletion dialogs get it as a callback.
void VLTRMain::RefrescaHoja()
{
    // Read before the requery, because binding the new recordset may move the cursor.
    const int col = Table2->Col();
    const int fila = Table2->Row();
    vb::SetMousePointer(vb::pointer::Hourglass);
    try {
        Data2.Refresh();
        Seleccion().HojaDatos = Data2.Recordset();
        ++Seleccion().CambiosHoja;
        Table2->setRecordset(Data2.Recordset());
        InitTabla();
        const qint64 filas = Data2.Recordset().RecordCount();
        // The old row is clamped to the rows that are left: row 12 with 10 rows gives 9, and -1
        // gives 0. An empty sheet sets no cell.
        if (filas > 0)
            Table2->setCurrentCell(int(std::min<qint64>(std::max(fila, 0), filas - 1)), std::max(col, 0));
    } catch (const db::DbException& e) {
        ReportError(objectName() + QStringLiteral(". RefrescaHoja."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
    // Reached after a database error too, so the hourglass does not stay on.
    vb::SetMousePointer(vb::pointer::Default);
}

void VLTRMain::MBuscar_Click()
{
    if (!Table2->isVisible())
        return;
    // Built on first use and kept, so later clicks bring the same search back.
    if (!dialBusc)
        dialBusc = new DialBusc(Table2, &Data2, this);
    dialBusc->show();
    dialBusc->raise();
    dialBusc->activateWindow();
}

void VLTRMain::MBuscarAll_Click()
{
    if (!Table2->isVisible())
        return;
    if (!dialBuscAll) {
        dialBuscAll = new DialBuscAll(Table2, &Data2, this);
        // Read when the dialog calls it, so it sees the menu's present check mark and not the one
        // at creation.
        dialBuscAll->Auditoria = [this] {
            const QAction* a = items.value(QStringLiteral("MAuditoria"));
            return a && a->isChecked();
        };
    }
    dialBuscAll->show();
    dialBuscAll->raise();
    dialBuscAll->activateWindow();
}

void VLTRMain::MCopiar_Click()
{
    // Only a characteristic's column can be copied.
    if (!Table2->isVisible() || Table2->Col() < 6) {
        forms::Beep();
        return;
    }
    CopiaCol d(Table2, this);
    d.exec();
    // The reload follows even when the dialog was cancelled.
    RefrescaHoja();
}

void VLTRMain::MInsertar_Click()
{
    if (!Table2->isVisible())
        return;
    DialInse d(Table2, &Data2, this);
    d.Refresca = [this] { RefrescaHoja(); };
    d.exec();
    // The dialog has closed but still exists, so its answer can be read here. Renumbering also
    // needs RDeReRe to be 0.
    if (Globales().PoliticaSeguridad.RDeReRe == 0 && d.Renumerar)
        MOrdenar_Click();
}

void VLTRMain::MBorrar_Click()
{
    if (!Table2->isVisible())
        return;
    // The right is tested before the dialog is built, so nothing is touched without it.
    if (!Globales().DerechosUsuario.tiene(Derecho::Modificar)) {
        ui::MsgBox(LangText(70, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    DialBorr d(Table2, &Data2, this);
    d.Refresca = [this] { RefrescaHoja(); };
    d.exec();
    if (Globales().PoliticaSeguridad.RDeReRe == 0 && d.Renumerar)
        MOrdenar_Click();
}

} // namespace vt
