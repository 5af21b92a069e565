#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// Opens the chart heading template VLTRHEAD.RTF in the editor that
// Menu.OMX names under "[RICHTEXT]" and distributes it by the save scope
// the user picks: options 0 and 1 edit the user's own copy; 2 also copies
// it over the shared file and 3 edits the shared file and copies it into
// every user folder. Options 2 and 3 change every user's heading and need
// the chart-configuration right. The editor is started detached, with the
// template's path as one argument of its own (never through a shell).
void EditHead();

// How EditHead starts a program; true when it started. Tests replace it.
using LanzaPrograma = std::function<bool(const QString& programa, const QStringList& argumentos)>;
LanzaPrograma& LanzadorEditHead();

} // namespace vt
