#pragma once

// The wait cursor the chart windows show while a drawing reads and computes.

#include <QApplication>

namespace vt {

// Shows the wait cursor while it lives.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

} // namespace vt
