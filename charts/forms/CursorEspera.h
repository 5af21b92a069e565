#pragma once

// The wait cursor the chart windows show while a drawing reads and computes.

#include "platform/vb/Screen.h"

#include <QApplication>

namespace vt {

// Shows the wait cursor while it lives.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// The program's own mouse pointer an hourglass while it lives, the
// default one after (the regression windows draw under it).
struct PunteroEspera {
    PunteroEspera() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~PunteroEspera() { vb::SetMousePointer(vb::pointer::Default); }
    PunteroEspera(const PunteroEspera&) = delete;
    PunteroEspera& operator=(const PunteroEspera&) = delete;
};

} // namespace vt
