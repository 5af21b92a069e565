/*
 * Collects a first row, a last row and a filter, hands them as text to BorraRenglones, and closes
 * only when that call reports a deletion. The constructor builds the controls and ends with
 * Form_Load, which sets the captions and starting values. After a deletion the order is fixed:
 * Renumerar takes the check box, Refresca runs, and then the recordset and the grid are placed
 * near the gap.
 */
#include "sheet/forms/DialBorr.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "sheet/HerramientasHoja.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vt {

using forms::PlaceTwips;

QString DialBorr::Filtro;

DialBorr::DialBorr(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tabla_(tabla)
    , datos_(datos)
{
    setObjectName(QStringLiteral("DialBorr"));
    setModal(true);
    setFixedSize(forms::Px(5460), forms::Px(2940 - 400));
    const auto etiqueta = [this](const char* nombre, double y) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nombre));
        PlaceTwips(l, 120, y + 30, 1400, 300);
        return l;
    };
    const auto caja = [this](const char* nombre, int largo, double y, double w) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nombre));
        t->setMaxLength(largo);
        PlaceTwips(t, 1560, y, w, 315);
        return t;
    };
    Label1 = etiqueta("Label1", 150);
    Text1 = caja("Text1", 8, 150, 1200);
    Label2 = etiqueta("Label2", 540);
    Text2 = caja("Text2", 8, 540, 1200);
    Label3 = etiqueta("Label3", 930);
    Filt = caja("Filt", 60, 930, 3780);
    for (QLineEdit* t : {Text1, Text2})
        t->installEventFilter(this);
    // textEdited reports typing only, so the setText in Form_Load does not run Filt_Change.
    connect(Filt, &QLineEdit::textEdited, this, &DialBorr::Filt_Change);
    chkRenum = new QCheckBox(this);
    chkRenum->setObjectName(QStringLiteral("chkRenum"));
    PlaceTwips(chkRenum, 120, 1440, 2400, 300);
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    PlaceTwips(cmdAceptar, 4080, 1920, 1260, 405);
    connect(cmdAceptar, &QPushButton::clicked, this, &DialBorr::cmdAceptar_Click);
    Form_Load();
}

void DialBorr::Form_Load()
{
    const EstadoGlobal& g = Globales();
    Renumerar = false;
    setWindowTitle(forms::Caption(0, 11, QStringLiteral("Borrar renglones")));
    Label1->setText(forms::Caption(1, 11, QStringLiteral("Del Renglón")));
    Label2->setText(forms::Caption(2, 11, QStringLiteral("al Renglón")));
    Label3->setText(forms::Caption(3, 0, QStringLiteral("Filtro")));
    chkRenum->setText(forms::Caption(3, 11, QStringLiteral("Renumerar")));
    cmdAceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    // With RDeReRe at 1 the box is cleared and disabled, so Renumerar stays false; with another
    // value it starts checked and can be changed.
    const bool fija = g.PoliticaSeguridad.RDeReRe == 1;
    chkRenum->setChecked(!fija);
    chkRenum->setEnabled(!fija);
    QString n;
    // The current row's number is proposed for both ends, a range of one row. Without a grid or a
    // current row, or on the new-row line, both boxes start empty.
    if (tabla_ && tabla_->Row() >= 0 && !tabla_->onNewRowLine()) {
        const QVariant v = tabla_->model()->value(tabla_->Row(), 0);
        n = v.isNull() ? QString() : vb::CStr(v.toLongLong());
    }
    Text1->setText(n);
    Text2->setText(n);
    Filt->setText(vb::Trim(Filtro));
    forms::PlaceOverParent(this, 4740, 750);
}

bool DialBorr::eventFilter(QObject* o, QEvent* e)
{
    // The selection waits for the next turn of the event loop, because a mouse click that brings
    // the focus places its caret after FocusIn and would undo a selection made here.
    if ((o == Text1 || o == Text2) && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, static_cast<QLineEdit*>(o), &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void DialBorr::Filt_Change()
{
    AyudaFiltro(Filt, Globales().Caracteristicas);
}

void DialBorr::cmdAceptar_Click()
{
    PeticionBorrado p;
    p.renIni = Text1->text();
    p.renFin = Text2->text();
    p.filtro = Filt->text();
    const ResultadoBorrado r = BorraRenglones(p, objectName() + QStringLiteral(" cmdAceptar_Click."));
    // Kept before the test below, so the returned filter is offered again even when nothing was
    // deleted.
    Filtro = r.filtro;
    if (!r.borrado)
        return;
    Renumerar = chkRenum->isChecked();
    if (Refresca)
        Refresca();
    // The row just before the deleted range, found backward from the last.
    if (tabla_ && datos_) {
        try {
            db::Recordset& rs = datos_->Recordset();
            if (rs.isOpen() && rs.RecordCount() > 0) {
                // If rows 5 to 8 of 20 went, r.ini is 5 and the search goes back from 20 to 4. If
                // the range began at the first row, no lower number exists, the search runs to
                // Bof, and MoveFirst gives the cursor a real row again.
                rs.MoveLast();
                rs.Find(QStringLiteral("N < ") + vb::CStr(r.ini), 0, db::SearchDirection::Backward);
                if (rs.Bof())
                    rs.MoveFirst();
                RejillaEnFilaDeRecordset(*tabla_, rs);
            }
        } catch (const db::DbException&) {
            // The rows went; only the cursor's place is lost.
        }
    }
    accept();
}

} // namespace vt
