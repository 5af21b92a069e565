#pragma once
// Menu.OMX: the commands an installation adds to the main window's menus,
// and how they are started.
#include <QList>
#include <QString>
#include <QStringList>

namespace vt {

struct ComandoUsuario {
    QString caption;
    QString comando;
    QString modo;   // "PATH" adds the current selection to the command
};

struct MenusUsuarioOMX {
    QList<ComandoUsuario> ComandosMain, ComandosGraph, ComandosReport, ComandosTool;
    QString EditorRichText;   // the [RICHTEXT] editor command
};

// Reads the file item by item (comma-separated, quotes allowed). Raises
// vb::VbError when it cannot be read (53 when missing).
MenusUsuarioOMX LeeMenuOMX(const QString& path);

// The selection a "PATH" command receives.
struct ContextoComando {
    QString usuario, estacion, maquina, producto, formato;
    bool rejillaVisible = false;
    QString caracteristica, valor;
};

// "OPER:" and the user, then " ESTA:", " MAQI:", " PART:", " FORM:" with
// each code that is not blank, then " CARA:" and " VALO:" while the grid
// shows.
QString ArmaComando(const ContextoComando& c);

// The program and its arguments. The command line of the entry is split
// into words (double quotes group a word with blanks); a "PATH" entry gets
// the context as arguments after it: "OPER:<user>" and each further
// " TAG:<code>" pair as one argument, the cell value "VALO:<value>" always
// one argument of its own whatever it holds, so that no value typed in a
// cell can add a program argument or reach a shell.
struct ProgramaUsuario {
    QString programa;
    QStringList argumentos;
};
ProgramaUsuario PreparaComando(const ComandoUsuario& e, const ContextoComando& c);
QStringList DivideLinea(const QString& linea);

} // namespace vt
