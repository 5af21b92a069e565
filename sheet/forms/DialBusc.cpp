/*
 * Takes the grid to the first, previous or next row that meets the condition in Text1. Each click
 * first sets the recordset to the grid's row, lets BuscaCondicion move the recordset, and then
 * brings the grid to where the recordset stands. Activating the window proposes a condition for
 * the current column when the box is blank.
 */
#include "sheet/forms/DialBusc.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/HerramientasHoja.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vt {

using forms::PlaceTwips;

DialBusc::DialBusc(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tabla_(tabla)
    , datos_(datos)
{
    setObjectName(QStringLiteral("DialBusc"));
    setModal(false);
    setFixedSize(forms::Px(4380), forms::Px(1560 - 400));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(50);
    PlaceTwips(Text1, 120, 120, 4140, 315);
    for (int i = 0; i < 3; ++i) {
        bFind[std::size_t(i)] = new QPushButton(this);
        bFind[std::size_t(i)]->setObjectName(QStringLiteral("bFind%1").arg(i));
        // Dialog buttons are auto-default unless told otherwise, and one with the focus would take
        // the Enter key. With this off, Enter keeps meaning "next", the default set below.
        bFind[std::size_t(i)]->setAutoDefault(false);
        PlaceTwips(bFind[std::size_t(i)], 120 + i * 1410, 600, 1310, 405);
        connect(bFind[std::size_t(i)], &QPushButton::clicked, this, [this, i] { bFind_Click(i); });
    }
    bFind[2]->setDefault(true);
    Form_Load();
}

void DialBusc::Form_Load()
{
    setWindowTitle(TituloDeMenu(LangText(35, 1)));
    bFind[0]->setText(forms::Caption(22, 2, QStringLiteral("Primero")));
    bFind[1]->setText(forms::Caption(23, 2, QStringLiteral("Anterior")));
    bFind[2]->setText(forms::Caption(24, 2, QStringLiteral("Siguiente")));
    forms::PlaceOverParent(this, 4200, 2400);
}

void DialBusc::Form_Activate()
{
    // A condition already typed is never replaced, and without a grid there is no current column
    // to build one from.
    if (!vb::Trim(Text1->text()).isEmpty() || !tabla_)
        return;
    const EstadoGlobal& g = Globales();
    const CondicionInicial c = CondicionBusqueda(tabla_->Col(), g.Caracteristicas, g.TipoBD);
    Text1->setText(c.texto);
    // Comes after setText, which leaves the caret at the end of the text.
    Text1->setCursorPosition(c.caret);
}

void DialBusc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Text1->setFocus();
}

void DialBusc::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The box takes its caret once the window is active, after the focus
    // has settled in it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &DialBusc::Form_Activate);
}

void DialBusc::bFind_Click(int index)
{
    if (!tabla_ || !datos_)
        return;
    db::Recordset& rs = datos_->Recordset();
    try {
        if (!rs.isOpen())
            return;
        // Previous and next are counted from the recordset's cursor, so it must first stand on the
        // row the user sees in the grid.
        RecordsetEnFilaDeRejilla(*tabla_, rs);
        const SentidoBusqueda s = index == 0 ? SentidoBusqueda::Primero
            : index == 1                     ? SentidoBusqueda::Anterior
                                             : SentidoBusqueda::Siguiente;
        if (!BuscaCondicion(rs, Text1->text(), s))
            forms::Beep();
        // Runs after a failed search too, so grid and recordset agree again before the next click.
        RejillaEnFilaDeRecordset(*tabla_, rs);
    } catch (const db::DbException&) {
        // A condition the recordset cannot read: the operator hears it and
        // corrects the box; the cursor stays where it was.
        forms::Beep();
        RejillaEnFilaDeRecordset(*tabla_, rs);
    }
}

} // namespace vt
