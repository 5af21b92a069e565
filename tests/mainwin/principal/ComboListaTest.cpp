#include "mainwin/ComboLista.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

// The drop-down of a selection list shows its header and then every row,
// below the box, in every widget style.
TEST(ComboLista, EveryRowShowsUnderTheHeaderInEveryStyle)
{
    const QString antes = QApplication::style()->name();
    for (const QString& nombre : QStyleFactory::keys()) {
        SCOPED_TRACE(nombre.toStdString());
        ASSERT_NE(QApplication::setStyle(nombre), nullptr);
        QWidget w;
        w.resize(500, 300);
        ComboLista c(&w);
        c.setGeometry(10, 10, 300, 24);
        auto* model = new QStandardItemModel(0, 2, &c);
        for (int i = 0; i < 6; ++i)
            model->appendRow({new QStandardItem(QStringLiteral("K%1").arg(i)), new QStandardItem(QStringLiteral("Row %1").arg(i))});
        model->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Description")});
        c.setModel(model);
        c.setCurrentIndex(3);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        c.showPopup();
        QTableView* v = c.tabla();
        ASSERT_TRUE(v->isVisible());
        const QRect popup = v->window()->geometry();
        const QRect box(c.mapToGlobal(QPoint(0, 0)), c.size());
        EXPECT_TRUE(popup.top() > box.bottom() || popup.bottom() < box.top()) << "the list covers its box";
        EXPECT_FALSE(v->horizontalHeader()->isHidden());
        for (int r = 0; r < model->rowCount(); ++r) {
            const QRect row = v->visualRect(model->index(r, 0));
            EXPECT_TRUE(v->viewport()->rect().contains(row)) << "row " << r << " hidden";
        }
        c.hidePopup();
    }
    QApplication::setStyle(antes);
}

TEST(ComboLista, ListGoesAboveWhenTheScreenEndsBelowAndKeepsToTheScreen)
{
    const QRect pantalla(0, 0, 1000, 700);
    // Room below: below the box, as tall as asked.
    EXPECT_EQ(ComboLista::Colocacion(QRect(100, 100, 300, 24), 400, 200, pantalla), QRect(100, 124, 400, 200));
    // Near the bottom: above the box.
    const QRect arriba = ComboLista::Colocacion(QRect(100, 600, 300, 24), 300, 200, pantalla);
    EXPECT_EQ(arriba.bottom(), 599);
    EXPECT_EQ(arriba.height(), 200);
    // Taller than the screen: cut to the larger side; never off the right edge.
    const QRect alto = ComboLista::Colocacion(QRect(800, 100, 300, 24), 300, 5000, pantalla);
    EXPECT_EQ(alto.top(), 124);
    EXPECT_LE(alto.bottom(), 699);
    EXPECT_LE(alto.right(), 999);
}
