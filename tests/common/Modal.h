#pragma once

#include <functional>

class QWidget;

namespace vt::test {

// Runs `act` on the next modal window once it is shown (for dialogs shown
// with exec), so that a test can click through it. A window that does not
// come up within two seconds fails the test.
void OnModal(std::function<void(QWidget*)> act);

} // namespace vt::test
