#pragma once

// Typing into the catalog windows' grids as a person does: a cell made
// current, its editor opened with F2, the text typed, Return.

#include "platform/grid/TDBGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::test {

inline void Abre(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The open editor: a closed one may still wait for its deletion.
inline QLineEdit* Editor(grid::TDBGrid* g)
{
    for (QLineEdit* e : g->split(0)->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types `texto` into the cell (replacing what it holds) and presses Return.
inline void TecleaCelda(grid::TDBGrid* g, int fila, int col, const QString& texto)
{
    g->setCurrentCell(fila, col);
    g->split(0)->setFocus();
    QTest::keyClick(g->split(0), Qt::Key_F2);
    QLineEdit* e = Editor(g);
    ASSERT_NE(e, nullptr) << "no editor at " << fila << "," << col;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // QTest types ASCII only; another script comes as an input method's text.
    for (QChar c : texto)
        if (c.unicode() < 128)
            QTest::keyClick(e, c.toLatin1());
        else
            e->insert(QString(c));
    QTest::keyClick(e, Qt::Key_Return);
    // The view writes and closes the editor in a queued call.
    QCoreApplication::processEvents();
}

// Escape drops an editor a refused write left open.
inline void CierraEditor(grid::TDBGrid* g)
{
    if (QLineEdit* e = Editor(g))
        QTest::keyClick(e, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

} // namespace vt::test
