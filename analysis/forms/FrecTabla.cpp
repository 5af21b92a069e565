/*
 * Shows the frequencies of a histogram in a fixed-size grid dialog. The caller sets the public
 * members and then calls exec(), which sizes the window and fills the cells from them before it
 * goes modal.
 */
#include "analysis/forms/FrecTabla.h"

#include "analysis/Histograma.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>

namespace vt {

FrecTabla::FrecTabla(QWidget* parent) : QDialog(parent), FlexGrid1(new QTableWidget(this))
{
    setObjectName(QStringLiteral("FrecTabla"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    FlexGrid1->setObjectName(QStringLiteral("FlexGrid1"));
    FlexGrid1->horizontalHeader()->hide();
    FlexGrid1->verticalHeader()->hide();
    FlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FrecTabla::Form_Load()
{
    setWindowTitle(Titulo);
    // One header row plus one row per frequency makes L + 2 rows of 245 twips: 10 frequencies give
    // L = 9 and 245 * 9 + 490 = 2695, which is 11 rows. At L = 30 the formula reaches 7840, the
    // fixed height used beyond it, so longer tables scroll.
    const int L = static_cast<int>(Frecuencias.size()) - 1;
    const bool fixed = L > 30;
    const int gridH = fixed ? 7840 : 245 * L + 490;
    const int gridW = fixed ? 4665 : 4590;
    const int formH = gridH + (fixed ? 570 : 630);
    const int formW = fixed ? 4935 : 4740;
    FlexGrid1->setGeometry(vb::TwipsToPixels(60), vb::TwipsToPixels(60), vb::TwipsToPixels(gridW),
                           vb::TwipsToPixels(gridH));
    setFixedSize(vb::TwipsToPixels(formW), vb::TwipsToPixels(formH));
    FlexGrid1->setColumnCount(6);
    FlexGrid1->setRowCount(std::max(L, -1) + 2);
    static constexpr int widths[] = {480, 900, 750, 750, 750, 750};
    // The grid owns the items it is given and deletes the one it replaces, so filling it again
    // leaks nothing.
    auto cell = [&](int row, int col, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        FlexGrid1->setItem(row, col, item);
    };
    for (int c = 0; c < 6; ++c) {
        FlexGrid1->setColumnWidth(c, vb::TwipsToPixels(widths[c]));
        // Header c is cut by position: c = 2 takes characters 21 to 30 of Cabeza.
        cell(0, c, vb::Trim(vb::Mid(Cabeza, 10 * c + 1, 10)));
    }
    const std::vector<QStringList> rows = FilasFrecuencia(Frecuencias, Min, Max, FDec);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 6; ++c) cell(static_cast<int>(i) + 1, c, rows[i][c]);
    // Centring needs the final size, so it comes after setFixedSize.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

int FrecTabla::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
