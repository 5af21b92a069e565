#pragma once

#include <QString>

#include <memory>

// Typing into another program's window: find a top-level window by its
// title, activate it, and type a text and a named key as if on its
// keyboard. This needs an X11 display (Xlib and the XTest extension); on any
// other display (Wayland, offscreen) the layer says it is not available, and
// the program tells the user once per run.
namespace vt::keys {

// The keys a column may send after its value.
enum class Tecla { Ninguna, Abajo, Arriba, Derecha, Izquierda, Enter, Tab };

// "DOWN", "UP", "RIGHT", "LEFT", "ENTER", "TAB" (any case); anything else,
// "NO" included, is Ninguna.
Tecla TeclaPorNombre(const QString& name);

class Teclado {
public:
    // Opens the X11 display `display` (":1"); an empty name takes $DISPLAY.
    explicit Teclado(const QString& display = QString());
    ~Teclado();
    Teclado(const Teclado&) = delete;
    Teclado& operator=(const Teclado&) = delete;

    // The program's own keyboard: the X11 display of the running program,
    // unavailable when the program does not run on X11 (Qt platform other
    // than "xcb").
    static Teclado& DelPrograma();

    // The display is open and has the XTest extension.
    bool disponible() const;

    // The first viewable top-level window whose title equals `title` or
    // begins with it (case-sensitive); 0 when there is none.
    unsigned long buscaVentana(const QString& title) const;
    // Finds the window, raises it and gives it the keyboard focus (through
    // the window manager when one runs). False when not found or unavailable.
    bool activaVentana(const QString& title);

    // Types every character of `text` as itself: braces, "+", "^", "%", "~"
    // and parentheses are characters like any other, never key commands.
    // A line feed types Enter and a tab Tab. Characters missing from the
    // keyboard map are typed through a spare key code, mapped for the text
    // and restored afterwards. False when unavailable.
    bool escribe(const QString& text);
    // Presses and releases one named key (Ninguna does nothing).
    bool pulsa(Tecla tecla);

    // True the first time it is asked while the display is not available,
    // so that the message that typing into other windows needs an X11
    // display is shown once per run (DelPrograma lives for the run); false
    // afterwards and whenever it is available.
    bool avisoPendiente();

private:
    struct SinPantalla {};
    explicit Teclado(SinPantalla);
    struct Impl;
    std::unique_ptr<Impl> d_;
};


} // namespace vt::keys
