/*
 * Searches the sheet for a text and steps the grid through the resulting list of hits. bGo_Click
 * replaces the list, and when it holds something enables the arrows and goes to the first hit.
 * bFind_Click moves the position actual_, then the recordset, the grid's row and column, and the
 * counter.
 */
#include "sheet/forms/DialBuscAll.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/GrabaLog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt {

using forms::PlaceTwips;

DialBuscAll::DialBuscAll(grid::TDBGrid* tabla, grid::DataControl* datos, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
    , tabla_(tabla)
    , datos_(datos)
{
    setObjectName(QStringLiteral("DialBuscAll"));
    setModal(false);
    setFixedSize(forms::Px(3390), forms::Px(1785 - 400));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(50);
    PlaceTwips(Text1, 120, 120, 2520, 315);
    bGo = new QPushButton(QStringLiteral("Go"), this);
    bGo->setObjectName(QStringLiteral("bGo"));
    bGo->setDefault(true);
    PlaceTwips(bGo, 2700, 100, 570, 355);
    connect(bGo, &QPushButton::clicked, this, &DialBuscAll::bGo_Click);
    static const char* const flechas[] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        // A reference to the array's slot, so the new button is stored in bFind by the assignment.
        QPushButton*& b = bFind[std::size_t(i)];
        b = new QPushButton(QLatin1String(flechas[i]), this);
        b->setObjectName(QStringLiteral("bFind%1").arg(i));
        b->setAutoDefault(false);
        b->setEnabled(false);
        PlaceTwips(b, 120 + i * 570, 600, 540, 405);
        connect(b, &QPushButton::clicked, this, [this, i] { bFind_Click(i); });
    }
    lblCount = new QLabel(QStringLiteral("0"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAlignment(Qt::AlignCenter);
    PlaceTwips(lblCount, 2460, 645, 810, 315);
    Form_Load();
}

void DialBuscAll::Form_Load()
{
    setWindowTitle(TituloDeMenu(LangText(45, 1)));
    forms::PlaceOverParent(this, 4200, 2400);
}

void DialBuscAll::BotonesON(bool estado)
{
    for (QPushButton* b : bFind)
        b->setEnabled(estado);
}

void DialBuscAll::bGo_Click()
{
    const QString texto = Text1->text();
    // The old hits go first, so a blank text or a failed search ends with no hits and disabled
    // arrows instead of stepping through an earlier result.
    aciertos_.clear();
    actual_ = 0;
    if (vb::Trim(texto).isEmpty()) {
        BotonesON(false);
        lblCount->setText(QStringLiteral("0"));
        return;
    }
    try {
        vb::SetMousePointer(vb::pointer::Hourglass);
        // A null connection leaves the list empty and ends in the no-hits branch below. Auditoria
        // may be unset, and calling an empty std::function throws, hence the test before the call;
        // unset counts as false.
        if (db::Conexion* con = AbreConDatos())
            aciertos_ = BuscaEnHoja(*con, texto, Auditoria && Auditoria());
        vb::SetMousePointer(vb::pointer::Default);
    } catch (const db::DbException&) {
        vb::SetMousePointer(vb::pointer::Default);
        forms::Beep();
    }
    if (aciertos_.isEmpty()) {
        BotonesON(false);
        lblCount->setText(QStringLiteral("0"));
        return;
    }
    BotonesON(true);
    bFind_Click(0);
}

void DialBuscAll::bFind_Click(int index)
{
    if (aciertos_.isEmpty())
        return;
    const int total = int(aciertos_.size());
    // The position is held within 1 and total. With 3 hits, ">" on the third gives min(3, 4) = 3,
    // and "<" on the first gives max(1, 0) = 1, so the ends do not wrap around.
    switch (index) {
    case 0:
        actual_ = 1;
        break;
    case 1:
        actual_ = std::max(1, actual_ - 1);
        break;
    case 2:
        actual_ = std::min(total, actual_ + 1);
        break;
    default:
        actual_ = total;
    }
    // The position counts from 1 and the list from 0; the switch and the empty test above keep the
    // index in range.
    const Acierto& a = aciertos_[actual_ - 1];
    if (tabla_ && datos_) {
        try {
            db::Recordset& rs = datos_->Recordset();
            // A row the grid's recordset does not hold cannot be reached:
            // the cursor stays, the counter moves.
            if (rs.isOpen()) {
                RecordsetEnFilaDeRejilla(*tabla_, rs);
                VeAFilaN(*tabla_, rs, a.n);
            }
            tabla_->setCol(a.campo);
        } catch (const db::DbException&) {
            forms::Beep();
        }
    }
    // Reached after a database error as well: the beep sounds, yet the position has moved and the
    // counter shows it.
    lblCount->setText(vb::CStr(actual_) + QStringLiteral(" / ") + vb::CStr(total));
}

} // namespace vt
