#pragma once

class QLabel;

namespace vt {

// Changes the colour of the current chart window found under the mouse
// (ColorClic): the user picks a new one, which is kept unique among the
// window's 21 colours and saved into its record of ColoresV.OMX with the
// save scope last chosen. A colour not in the window shows a notice for
// five seconds. `lblRGB` (the window's label) gets the record and index in
// front of its caption. True when a colour was changed.
bool EligeColor(QLabel* lblRGB);

} // namespace vt
