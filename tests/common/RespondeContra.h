#pragma once

#include <QString>

namespace vt::test {

// Answers the next password dialog of the main window: `contra` typed and
// accepted; when the dialog then asks for a change, `nueva` twice; with
// `cancelar`, a dialog still open after that is cancelled. Needs the event
// loop to run (the dialog is shown with exec).
void RespondeContra(const QString& contra, const QString& nueva = QString(), bool cancelar = false);

} // namespace vt::test
