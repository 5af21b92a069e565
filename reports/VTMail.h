#pragma once

#include "core/Errores.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The mail settings file VTMail.xml: three templates, the transport and the
// SMTP account. It looks like XML but is a line format: each element on a
// line of its own, read with LeeEtiqueta and LeeValorEtiqueta, values never
// escaped. One reader serves the mail window, its unattended use, the
// sender and the editor.
namespace vt {

// One template: its subject and its body, each body line followed by CR LF
// (an empty body line gives an empty line).
struct PlantillaCorreo {
    QString Subject;
    QString Body;
    bool Existe = false;        // its "<ContentN>" section was found
    bool TieneSubject = false;  // the section has a "<Subject>" line
};

// What the settings file holds, as its readers take it.
struct ConfCorreo {
    // "<Content1>" to "<Content3>", from the first section of each name.
    std::array<PlantillaCorreo, 3> Plantillas;
    // The line (0-based) from which the mail window reads the method for
    // template n: the one after its closing tag; past the end when the
    // section or its closing tag is missing.
    std::array<int, 3> TrasPlantilla{};
    // Every "<Method>" line (a method in comment markers is none), in file
    // order: its line number, its value and the whole line.
    struct LineaMetodo {
        int linea = 0;
        QString valor;
        QString texto;
    };
    QList<LineaMetodo> Metodos;
    // The SMTP account, the last line of each tag in the file; a missing
    // element is the empty text. The password as stored (perhaps protected).
    QString SmtpHost, SmtpPort, SmtpAuthMethod, SmtpUserName, SmtpPassword, From;
};

// The tag name of template n (1 to 3): "<Content1>".
QString EtiquetaPlantilla(int n);

ConfCorreo LeeVTMail(const QStringList& lineas);
// The file read line by line; false with the reason when it cannot be read.
bool LeeArchivoVTMail(const QString& ruta, ConfCorreo* conf, QString* error = nullptr);

// The method the mail window chooses for template n: the last method line
// after the template naming one of "Lotus Notes", "Outlook", "Outlook
// Express" or "SMTP"; empty when there is none.
QString MetodoPlantilla(const ConfCorreo& conf, int n);

// The editor's fields as Guardar writes them.
struct DatosVTMail {
    std::array<QString, 3> Subject;
    std::array<QString, 3> Mensaje;   // lines by CR LF, LF or CR
    bool SMTP = true;                 // the SMTP method option; false: no method line
    QString Host, Port, AuthMethod, UserName, Password, From;   // Password in its stored form
};

// The element lines of a text: for each line, the indentation, "<" + name +
// ">", the line and "</" + name + ">", joined by CR LF. CR LF, a lone CR and
// a lone LF each end a line; a final line end adds no empty element, an
// empty text gives one empty element.
QString Text2XML(const QString& sangria, const QString& texto, const QString& nombre);

// The whole file in its 21-line layout (the bodies take a line each).
QStringList LineasVTMail(const DatosVTMail& d);

// Writes the file anew (Windows-1252, CR LF, through a temporary file):
// number 0 when written.
ErrorInfo Guardar(const QString& ruta, const DatosVTMail& d);

} // namespace vt
