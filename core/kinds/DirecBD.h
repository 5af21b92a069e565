#pragma once

// VTDIREC.OMX, the installation's databases: "[IMAGE]", the images folder,
// then entries, each a kind tag and its values (one folder for JET; server,
// catalog and user for the server kinds). Items are lines or
// comma-separated values, quotes optional.

#include <QString>
#include <QList>
#include <QStringList>

namespace vt {

// The items of the file, in order. False with the reason when it cannot be
// read (a missing file included).
bool LeeItemsDirec(const QString& path, QStringList* items, QString* error = nullptr);

// One database entry of VTDIREC.OMX.
struct EntradaBD {
    QString tipo;          // the kind tag
    QStringList valores;   // the JET folder, or server, catalog and user
};

struct DirecBD {
    QString imagenes;
    QList<EntradaBD> entradas;
};

// The entries of the items of VTDIREC.OMX: after "[IMAGE]" and the images
// folder, each kind tag takes the next item (JET) or three (servers); other
// items between entries are skipped.
DirecBD EntradasDirec(const QStringList& items);

// How many entries the file holds, as the start-up reads them (trimmed
// tags, each with its values); three or more make a multi-database file.
int CuentaEntradasDirec(const QStringList& items);

// What the connection dialog shows, read as the start-up reads the file
// (`EntradasDirec`: trimmed tags and values): the images folder, the
// current kind (the first entry, the one the program starts on) with its
// values, and the second entry's tag and values; the JET folder and the
// server values come from whichever of the two is of that kind. Items the
// file lacks stay empty.
struct DirecDialogo {
    QString imagenes;
    QString tipo;
    QString carpetaJet;
    QString servidor;
    QString catalogo;
    QString usuario;
    QString otroTipo;  // the tag of the second entry
};
DirecDialogo LeeDirecDialogo(const QStringList& items);

// The lines the dialog writes: "[IMAGE]", the quoted images folder, the
// chosen tag and its quoted values, then the other entry. `tipoServidor` is
// the server entry's tag when JET is chosen ("[SQLSERVER]" when it is not a
// server tag).
QStringList LineasDirec(const QString& imagenes, const QString& tipo, const QString& carpetaJet, const QString& servidor,
                        const QString& catalogo, const QString& usuario, const QString& tipoServidor = QString());

// Writes the lines (Windows-1252, CR LF), replacing the file in one step.
bool EscribeDirec(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace vt

namespace vt {

// What the connection dialog holds when "Aceptar" is pressed.
struct EleccionDirec {
    QString tipo;        // the chosen kind tag
    QString carpetaJet;
    QString servidor;
    QString catalogo;
    QString usuario;
    QString imagenes;
    QString otroTipo;    // the tag of the file's server entry
    bool predeterminar = true;
};

// The dialog's acceptance: the JET catalog must exist (a server kind must
// open with ClaveBD), the images folder must exist; then the settings of
// the current run are set and, with `predeterminar`, VTDIREC.OMX is
// rewritten with the chosen kind first. False (messages shown, nothing
// changed) when the dialog must stay open.
bool AceptaDirec(const EleccionDirec& e);

} // namespace vt
