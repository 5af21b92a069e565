// setpass: writes an installation's database password file.
//   setpass <OMx folder | file>
// The password is read from standard input (asked without echo on a
// terminal), never from the command line, where other users could see it.

#include "core/kinds/VltrPass.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string readLine(bool hidden)
{
    termios old {};
    const bool tty = hidden && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= tcflag_t(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: setpass <OMx folder | password file>  (the password is read from standard input)\n", stderr);
        return 2;
    }
    QString target = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo(target).isDir())
        target = QDir(target).filePath(QStringLiteral("VLTRPASS.OMX"));
    const bool tty = ::isatty(STDIN_FILENO);
    if (tty)
        std::fputs("Database password: ", stderr);
    const QString clave = QString::fromLocal8Bit(readLine(tty));
    if (tty) {
        std::fputs("Again: ", stderr);
        if (QString::fromLocal8Bit(readLine(true)) != clave) {
            std::fputs("setpass: the two passwords differ; nothing written\n", stderr);
            return 1;
        }
    }
    QString error;
    if (!vt::EscribeVltrPass(target, clave, &error)) {
        std::fprintf(stderr, "setpass: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
