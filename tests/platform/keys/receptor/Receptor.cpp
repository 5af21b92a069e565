// A small X11 program for the keyboard tests: one window with the title
// given, that appends every character it receives to a file (UTF-8), and
// a non-character key as "{name}" ("{Down}"). Modifier keys write nothing.
//   keys_receptor <title> <file>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void AppendUtf8(std::string& out, unsigned long c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(dpy, w, argv[1]);
    XSelectInput(dpy, w, KeyPressMask);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MappingNotify) {
            XRefreshKeyboardMapping(&e.xmapping);
            continue;
        }
        if (e.type != KeyPress) continue;
        char buf[16];
        KeySym sym = NoSymbol;
        XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
        if (IsModifierKey(sym)) continue;
        std::string out;
        if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) AppendUtf8(out, sym);
        else if ((sym & 0xff000000UL) == 0x01000000UL) AppendUtf8(out, sym & 0x00ffffffUL);
        else if (const char* name = XKeysymToString(sym)) out = std::string("{") + name + "}";
        if (FILE* f = std::fopen(argv[2], "ab")) {
            std::fwrite(out.data(), 1, out.size(), f);
            std::fclose(f);
        }
    }
}
