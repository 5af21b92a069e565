#pragma once

#include <QRect>

#include <functional>

// The screen object's mouse pointer and the twips of the form runtime.
namespace vt::vb {

namespace pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Hourglass = 11;
} // namespace pointer

// One global value, as the original's Screen.MousePointer: setting it
// replaces whatever was set before (it is not a stack), so restoring inside
// a nested hourglass ends it. The widget layer installs a sink that shows
// the value; without one only the value is kept.
int MousePointer();
void SetMousePointer(int value);
void SetMousePointerSink(std::function<void(int)> sink);

// The hourglass while a procedure works, the default pointer when it ends.
struct HourglassPointer {
    HourglassPointer() { SetMousePointer(pointer::Hourglass); }
    ~HourglassPointer() { SetMousePointer(pointer::Default); }
    HourglassPointer(const HourglassPointer&) = delete;
    HourglassPointer& operator=(const HourglassPointer&) = delete;
};

// 1440 twips an inch, 15 a pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// The size of a window's frame around its client area, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Left, Top, Width and Height of a form are the outer frame in twips, while
// the toolkit places the client area in pixels: these convert between them.
QRect ClientRectFromOuterTwips(int left, int top, int width, int height, const FrameMargins& m);
QRect OuterTwipsFromClientRect(const QRect& client, const FrameMargins& m);

} // namespace vt::vb
