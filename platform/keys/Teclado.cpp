#include "platform/keys/Teclado.h"

#include "platform/vb/Strings.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <vector>

namespace vt::keys {

namespace {

// Lets other events run while the server acts on what was sent (the
// focus change, a new key map reaching the other program).
void Espera(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

KeySym KeySymDe(char32_t c)
{
    if (c == U'\n' || c == U'\r') return XK_Return;
    if (c == U'\t') return XK_Tab;
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return KeySym(c);
    return KeySym(0x01000000u | c);
}

KeySym KeySymDe(Tecla t)
{
    switch (t) {
    case Tecla::Abajo: return XK_Down;
    case Tecla::Arriba: return XK_Up;
    case Tecla::Derecha: return XK_Right;
    case Tecla::Izquierda: return XK_Left;
    case Tecla::Enter: return XK_Return;
    case Tecla::Tab: return XK_Tab;
    case Tecla::Ninguna: break;
    }
    return NoSymbol;
}

} // namespace

Tecla TeclaPorNombre(const QString& name)
{
    const QString n = vb::UCase(vb::Trim(name));
    if (n == QLatin1String("DOWN")) return Tecla::Abajo;
    if (n == QLatin1String("UP")) return Tecla::Arriba;
    if (n == QLatin1String("RIGHT")) return Tecla::Derecha;
    if (n == QLatin1String("LEFT")) return Tecla::Izquierda;
    if (n == QLatin1String("ENTER")) return Tecla::Enter;
    if (n == QLatin1String("TAB")) return Tecla::Tab;
    return Tecla::Ninguna;
}

struct Teclado::Impl {
    Display* dpy = nullptr;
    bool xtest = false;
    bool avisado = false;

    // Key codes mapped to characters the keyboard map lacks. They stay
    // mapped while the keyboard lives: the other program reads a key with
    // the map of the moment it handles it, so a map restored right after
    // typing could reach it before the key does.
    std::map<KeySym, KeyCode> prestadas;
    std::vector<KeyCode> libres;
    bool libresLeidas = false;

    ~Impl()
    {
        if (!dpy) return;
        for (const auto& entry : prestadas) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(dpy, entry.second, 2, none, 1);
        }
        XCloseDisplay(dpy);
    }

    // A spare key code that types `sym` without modifiers; 0 when no code
    // is spare.
    KeyCode prestada(KeySym sym)
    {
        if (auto it = prestadas.find(sym); it != prestadas.end()) return it->second;
        if (!libresLeidas) {
            libres = libresDelMapa();
            libresLeidas = true;
        }
        if (libres.empty()) return 0;
        const KeyCode code = libres.back();
        libres.pop_back();
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(dpy, code, 2, both, 1);
        XSync(dpy, False);
        prestadas.emplace(sym, code);
        return code;
    }

    // Maps every character of the text the keyboard map lacks before the
    // first key is sent, then waits once: the other program must have
    // reloaded its key map before the keys arrive, or it reads a code with
    // the old map and drops the character; a program on a loaded machine
    // needs well over 150 ms.
    void prestaTodas(const QList<uint>& texto)
    {
        bool nuevas = false;
        for (char32_t c : texto) {
            const KeySym sym = KeySymDe(c);
            if (codigo(sym).first != 0 || prestadas.count(sym)) continue;
            nuevas = prestada(sym) != 0 || nuevas;
        }
        if (nuevas) Espera(400);
    }

    QString texto(Window w, Atom prop, Atom type) const
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString out;
        if (XGetWindowProperty(dpy, w, prop, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (actual != None && format == 8)
                out = actual == XA_STRING ? QString::fromLatin1(reinterpret_cast<char*>(data), int(count))
                                          : QString::fromUtf8(reinterpret_cast<char*>(data), int(count));
            XFree(data);
        }
        return out;
    }

    QString titulo(Window w) const
    {
        const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        QString t = texto(w, netName, utf8);
        if (t.isEmpty()) t = texto(w, XA_WM_NAME, AnyPropertyType);
        return t;
    }

    // Top-level windows are the root's children, or under a reparenting
    // window manager the children of its frames.
    Window busca(Window parent, const QString& title, int depth) const
    {
        Window root = 0, par = 0, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, parent, &root, &par, &kids, &n)) return 0;
        Window found = 0;
        for (unsigned int k = n; k-- > 0 && !found;) {  // topmost first
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, kids[k], &a) || a.map_state != IsViewable) continue;
            const QString t = titulo(kids[k]);
            if (!t.isEmpty() && t.startsWith(title)) found = kids[k];
            else if (depth > 0) found = busca(kids[k], title, depth - 1);
        }
        if (kids) XFree(kids);
        return found;
    }

    bool gestorActivo(Window root) const
    {
        const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = XGetWindowProperty(dpy, root, check, 0, 1, False, XA_WINDOW, &actual, &format, &count,
                                            &after, &data) == Success &&
                         data && count == 1;
        if (data) XFree(data);
        return has;
    }

    void tecla(KeyCode code, bool shift)
    {
        const KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
        XSync(dpy, False);
    }

    // The key code and shift level that type `sym` with the current map; a
    // code of 0 when the map has no such key on its first two levels.
    std::pair<KeyCode, bool> codigo(KeySym sym) const
    {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code == 0) return {0, false};
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(dpy, code, 1, &per);
        std::pair<KeyCode, bool> r{0, false};
        if (syms) {
            if (per > 0 && syms[0] == sym) r = {code, false};
            else if (per > 1 && syms[1] == sym) r = {code, true};
            XFree(syms);
        }
        return r;
    }

    std::vector<KeyCode> libresDelMapa() const
    {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(dpy, &min, &max);
        KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(min), max - min + 1, &per);
        std::vector<KeyCode> out;
        if (!syms) return out;
        for (int c = max; c >= min; --c) {
            bool empty = true;
            for (int l = 0; l < per; ++l) empty = empty && syms[(c - min) * per + l] == NoSymbol;
            if (empty) out.push_back(KeyCode(c));
        }
        XFree(syms);
        return out;
    }
};

Teclado::Teclado(const QString& display) : d_(std::make_unique<Impl>())
{
    const QByteArray name = display.toLocal8Bit();
    d_->dpy = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!d_->dpy) return;
    int event = 0, error = 0, major = 0, minor = 0;
    d_->xtest = XTestQueryExtension(d_->dpy, &event, &error, &major, &minor);
}

Teclado::Teclado(SinPantalla) : d_(std::make_unique<Impl>()) {}

Teclado::~Teclado() = default;

Teclado& Teclado::DelPrograma()
{
    // Another display (Wayland, offscreen) may still have a DISPLAY to an X
    // server whose windows are not the user's: only an X11 program types.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        static Teclado x11;
        return x11;
    }
    static Teclado ninguno{SinPantalla{}};
    return ninguno;
}

bool Teclado::disponible() const
{
    return d_->dpy && d_->xtest;
}

bool Teclado::avisoPendiente()
{
    if (disponible() || d_->avisado) return false;
    d_->avisado = true;
    return true;
}

unsigned long Teclado::buscaVentana(const QString& title) const
{
    if (!disponible() || title.isEmpty()) return 0;
    return d_->busca(DefaultRootWindow(d_->dpy), title, 2);
}

bool Teclado::activaVentana(const QString& title)
{
    const Window w = buscaVentana(title);
    if (!w) return false;
    Display* dpy = d_->dpy;
    const Window root = DefaultRootWindow(dpy);
    if (d_->gestorActivo(root)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // a pager's request: honoured without focus-stealing checks
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(dpy, w);
    }
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    // A window manager moves the focus on its own time.
    for (int k = 0; k < 50; ++k) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == w) return true;
        Espera(10);
    }
    // Some programs give the focus to an inner window: the request was made.
    return true;
}

bool Teclado::escribe(const QString& text)
{
    if (!disponible()) return false;
    const QList<uint> texto = text.toUcs4();
    d_->prestaTodas(texto);
    for (char32_t c : texto) {
        const KeySym sym = KeySymDe(c);
        auto [code, shift] = d_->codigo(sym);
        if (code == 0) {
            code = d_->prestada(sym);
            shift = false;
            if (code == 0) continue;  // no key left to map it to: the character is not typed
        }
        d_->tecla(code, shift);
    }
    return true;
}

bool Teclado::pulsa(Tecla tecla)
{
    if (!disponible()) return false;
    const KeySym sym = KeySymDe(tecla);
    if (sym == NoSymbol) return true;
    const auto [code, shift] = d_->codigo(sym);
    if (code == 0) return false;
    d_->tecla(code, shift);
    return true;
}

} // namespace vt::keys
