#pragma once
// The start-up of the main program: the installation files of the
// configuration folder, the database choice, the second-copy check and the
// command line. The cover window runs it and answers its two questions
// (the database menu and the configuration password) through the hooks.
#include "core/Errores.h"
#include "core/kinds/DirecBD.h"
#include "core/security/Seguridad.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vt {

// Field 1 of the command line.
enum class PalabraClave { Ninguna, Configuracion, RBitaco, RDefect, RHabilid, REstable };

// The word that opens the catalog configuration instead of the main window.
extern const char* const PalabraConfiguracion;  // "VTCONFIG"

// The keyword of a field, compared in upper case after trimming.
PalabraClave PalabraDeComando(const QString& campo);
bool EsReporte(PalabraClave p);
// "RBitaco", "RDefect", "RHabilid" or "REstable"; empty otherwise.
QString NombreReporte(PalabraClave p);

// The program's command line as one text: the arguments after the
// program's name joined by blanks, as the fields are read from it.
QString LineaComandos(const QStringList& argumentos);

// The lines of the database menu, each ending in a line feed.
QString ListaMenuBD(const DirecBD& d);
// The menu's title and height (twips) for n entries.
QString TituloMenuBD(int n);
double AlturaMenuBD(int n);
// The menu is asked for three entries or more, never for a report run.
bool PideMenuBD(int n, PalabraClave p);

// The questions of the start-up; the form shows its dialogs for them.
struct PreguntasArranque {
    // The database menu: title, list, height; returns what was typed or chosen.
    std::function<QString(const QString& titulo, const QString& lista, double altura)> menuBD;
};

// What the start-up ended with.
enum class FinArranque {
    Principal,   // the cover stays until its timer; then the main window
    Termina,     // an error or a refused second copy: the program ends
    Configuracion,
    Reporte,
};

struct ResultadoArranque {
    FinArranque fin = FinArranque::Termina;
    PalabraClave palabra = PalabraClave::Ninguna;
    int estado = 1;  // the exit status when the program ends here
};

// Steps after the language table: the database password, the reset marker,
// the work database, the database choice and the second-copy question.
// Messages are shown through the dialog layer; `formulario` names the
// window in the error boxes.
ResultadoArranque Arranca(const QString& lineaComandos, const PreguntasArranque& preguntas,
                          const QString& formulario = QStringLiteral("Caratula"));

// The company name, line 1 of VTCompa.OMX trimmed. False after the box
// saying that the file should be a Unicode file (or when it is missing).
bool LeeCompania();

// Runs the reset of VTDIREC.OMX and QARDirec.OMX when the first item of
// PathInit.OMX is "<NEW>". Raises db-like errors as ErrorInfo through
// `error`; false when PathInit.OMX could not be read.
bool ReiniciaSiNuevo(ErrorInfo* error);

// Whether another copy of the program runs on this installation. The first
// caller of a process keeps the installation's lock until the process ends.
bool OtraCopiaActiva(const QString& rutaApp);
// The lock file of an installation folder (in the system's temporary folder).
QString ArchivoCandado(const QString& rutaApp);
// For tests: gives the lock back.
void LiberaCopiaActiva();

// The configuration keyword needs a logged-on user with the rights of the
// catalog window: configuration of the catalog (1) and security (11).
bool PermiteConfiguracion(const DerechosUsuarioT& d);

} // namespace vt
