/*
 * Asks how many rows to insert and inserts them at the row the grid stands on. The constructor
 * builds the controls and calls Form_Load itself, so the window is ready once constructed.
 * Command2_Click moves the data control's recordset to the grid's row, takes its N, inserts, has
 * Refresca bind the rows again and only then returns the grid to that N. The renumbering box is
 * merely copied to Renumerar, for the caller to act on.
 */
#include "sheet/forms/DialInse.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "sheet/GrabaLog.h"
#include "sheet/HerramientasHoja.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vt {

using forms::PlaceTwips;

DialInse::DialInse(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tabla_(tabla)
    , datos_(datos)
{
    setObjectName(QStringLiteral("DialInse"));
    setModal(true);
    setFixedSize(forms::Px(3585), forms::Px(2160 - 400));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PlaceTwips(Label1, 120, 180, 2200, 300);
    Text1 = new QLineEdit(QStringLiteral("1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(4);
    Text1->installEventFilter(this);
    PlaceTwips(Text1, 2400, 150, 1000, 315);
    chkRenum = new QCheckBox(this);
    chkRenum->setObjectName(QStringLiteral("chkRenum"));
    chkRenum->setChecked(true);
    PlaceTwips(chkRenum, 120, 660, 2200, 300);
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setDefault(true);
    PlaceTwips(Command2, 2160, 1140, 1260, 405);
    connect(Command2, &QPushButton::clicked, this, &DialInse::Command2_Click);
    Form_Load();
}

void DialInse::Form_Load()
{
    Renumerar = false;
    setWindowTitle(forms::Caption(0, 15, QStringLiteral("Insertar renglones")));
    Label1->setText(forms::Caption(1, 15, QStringLiteral("Renglones a Insertar")));
    chkRenum->setText(forms::Caption(3, 11, QStringLiteral("Renumerar")));
    Command2->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    forms::PlaceOverParent(this, 4500, 600);
}

bool DialInse::eventFilter(QObject* o, QEvent* e)
{
    // The selection waits for the next turn of the event loop, because the click that brought the
    // focus would place the cursor afterwards and drop it. The event itself goes on to the base
    // filter.
    if (o == Text1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void DialInse::Command2_Click()
{
    if (!tabla_ || !datos_)
        return;
    db::Recordset& rs = datos_->Recordset();
    try {
        // Without rows there is no N to insert at: the dialog closes as accepted, with Renumerar
        // still false and Refresca not called.
        if (!rs.isOpen() || rs.RecordCount() <= 0) {
            accept();
            return;
        }
        RecordsetEnFilaDeRejilla(*tabla_, rs);
        // N is read before the insertion and kept, since it serves both as the insertion point and
        // as the row to return to after the refresh.
        const qint64 n = rs.value(QStringLiteral("N")).toLongLong();
        vb::SetMousePointer(vb::pointer::Hourglass);
        if (db::Conexion* con = AbreConDatos())
            InsertaRenglones(*con, qint32(n), double(NumeroRenglon(Text1->text())));
        vb::SetMousePointer(vb::pointer::Default);
        Renumerar = chkRenum->isChecked();
        if (Refresca)
            Refresca();
        // The recordset is asked for again instead of using rs, because Refresca has just bound
        // the grid anew.
        VeAFilaN(*tabla_, datos_->Recordset(), n);
        accept();
    } catch (const db::DbException& e) {
        // The exception may have skipped the reset above, so the pointer is restored before the
        // message. The dialog stays open with the count as typed.
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(objectName() + QStringLiteral(". Command2_Click."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
}

} // namespace vt
