/*
 * Shows a tab-separated message as a small read-only grid. Showing the window runs Form_Load,
 * which has FilasAviso2 cut Mensaje into rows and then rebuilds the grid, so Titulo and Mensaje
 * must be set beforehand. The first line of the message serves as the heading row.
 */
#include "dialogs/Aviso2.h"

#include "dialogs/FormSupport.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vt {

QList<QStringList> FilasAviso2(const QString& mensaje)
{
    QList<QStringList> rows;
    QStringList lines = mensaje.split(QLatin1Char('\n'));
    // split returns at least one element, so this holds for an empty message too, which then gives
    // no rows.
    lines.removeLast();  // text after the last line feed is not shown
    for (QString rest : lines) {
        QStringList cells(7);
        for (int c = 1; c <= 5; ++c) {
            const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
            // A short line leaves the middle cells empty: "a", tab, "b" puts a in column 1 and b
            // in column 6, with 2 to 5 blank.
            if (tab < 0)
                break;
            cells[c] = rest.left(tab);
            rest = rest.mid(tab + 1);
        }
        cells[6] = rest;
        rows.append(cells);
    }
    return rows;
}

Aviso2::Aviso2(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Aviso2"));
    setFixedSize(forms::Px(7365), forms::Px(3885));
    FlexGrid1 = new QTableWidget(this);
    FlexGrid1->setObjectName(QStringLiteral("FlexGrid1"));
    FlexGrid1->horizontalHeader()->hide();
    FlexGrid1->verticalHeader()->hide();
    FlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FlexGrid1);
}

Aviso2& Aviso2::Instance()
{
    static Aviso2* form = new Aviso2();
    return *form;
}

void Aviso2::Form_Load()
{
    setWindowTitle(QStringLiteral("  ") + Titulo);
    static const int widths[7] = {150, 1050, 1050, 1800, 1050, 900, 900};
    // Deletes the items of the previous showing, since the shared window is filled again each
    // time.
    FlexGrid1->clear();
    FlexGrid1->setColumnCount(7);
    for (int c = 0; c < 7; ++c)
        FlexGrid1->setColumnWidth(c, forms::Px(widths[c]));
    // Three lines give four grid rows, and an empty message still gives two blank ones.
    const QList<QStringList> rows = FilasAviso2(Mensaje);
    // One empty row always stays at the end.
    FlexGrid1->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 1; c < 7; ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            if (c == 5 || c == 6)
                item->setTextAlignment(Qt::AlignCenter);
            // Row 0 gets the button colour and bold type because the grid's own headers are
            // hidden.
            if (r == 0) {
                item->setBackground(palette().button());
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // The grid takes ownership of the item.
            FlexGrid1->setItem(r, c, item);
        }
    }
}

void Aviso2::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

} // namespace vt
