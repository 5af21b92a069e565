#pragma once

// The boxes of the characteristic's set-up window that its three pickers
// (connections, value lists, text blocks) fill with a double click. The
// set-up window gives them to a picker before showing it; a box left null
// is not filled.

#include <array>

class QAbstractButton;
class QLineEdit;

namespace vt {

struct EleccionCxP {
    QLineEdit* txtConex = nullptr;
    // optCaptu(1), instrument capture: a chosen connection selects it, and
    // its click handler enables the instrument controls.
    QAbstractButton* optCaptu1 = nullptr;
    QLineEdit* txtCatal = nullptr;
    std::array<QLineEdit*, 4> txtInfo{};
};

} // namespace vt
