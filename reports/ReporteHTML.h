#pragma once

// The HTML report document every tabular report and listing writes: where
// its file goes (the _Reports rule), the writer that puts it on disk, the
// style block and cells, and the two heads in use (the scope reports' and
// HeadRepo, the grid reports').
//
// Every text a writer inserts (values, titles, the company name, filters,
// log texts, descriptions) passes through EscapaHTML, so an operator's text
// can never become markup in a report that is opened and mailed; only the
// writers' own constants (tags and attributes) are written as they stand.
// Files are UTF-8 with CR LF line ends and declare their character set as
// the head's first line, so descriptions in every language survive.

#include "platform/files/WholeFileWriter.h"
#include "reports/FuenteReporte.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt {

// The _Reports rule -------------------------------------------------------

// T of the rule: the title with every blank removed.
QString TituloArchivoReporte(const QString& titulo);
// RutaApp + "_Reports/" + T + "/".
QString CarpetaReporte(const QString& titulo);
// The folder, then T, the moment as "_yymmdd_hhnnss" and ".htm". Two
// reports of one title within the same second get the same path, and the
// second replaces the first.
QString RutaReporte(const QString& titulo, const QDateTime& momento);
// The path for now, its folder created when missing (CreaDir says why it
// could not be); empty when the folder is not there.
QString PreparaRutaReporte(const QString& titulo);

// Text helpers ------------------------------------------------------------

// "&", "<", ">" and the double quote as their entities, so that the text
// shows as written, a parse template's "<tid>" tags included.
QString EscapaHTML(const QString& texto);
// The same appended to `out`, for writers that build a line of many cells.
void AgregaEscapado(QString& out, QStringView texto);
// "<td" + (" " + atributos when not empty) + ">" + the escaped value +
// "</td>"; a Null gives an empty cell that keeps its attributes.
// `atributos` is the writer's own constant ("class=left width=600").
QString CeldaHTML(const QVariant& valor, const QString& atributos = QString());
// `n` empty cells.
QString CeldasVacias(int n);
// A report cell's value as a number: a stored number as it is, a text by
// the runtime's CDbl when it reads as one; false for a Null or other text.
bool NumeroDe(const QVariant& v, double* out);
// The style block for the font and points, its lines joined by CR LF, none
// after the last. Sizes always take a decimal point ("8.5pt"), whatever the
// locale; h1 and h2 take the whole points of 1.3 and 1.15 times P.
QString EstiloHTML(const QString& fuente, double puntos);

// The writer -------------------------------------------------------------

// Writes one report file. The file is written beside its final name and
// only takes that name when Cierra succeeds, so a report that fails half
// way leaves neither a partial file nor a damaged earlier one. Nothing of
// it remains when the writer goes without Cierra.
class EscritorHTML {
public:
    EscritorHTML();
    ~EscritorHTML();
    EscritorHTML(const EscritorHTML&) = delete;
    EscritorHTML& operator=(const EscritorHTML&) = delete;

    // Starts the file at `ruta`; false (with error()) when it cannot.
    bool Abre(const QString& ruta);
    bool abierto() const;
    const QString& ruta() const { return ruta_; }

    // One line of the writer's own markup, as it stands.
    void Marcado(const QString& marcado);
    // "<" + tag + ">" + the escaped text + "</" + tag + ">" on one line.
    void Elemento(const char* tag, const QString& texto);
    void Parrafo(const QString& texto) { Elemento("p", texto); }

    // "<html>", "<head>", the character set, EstiloHTML of the font,
    // "</head>", "<body>".
    void InicioDocumento(const FuenteReporte& fuente);

    // Puts the file in place under its name; false (with error()) when it
    // could not be written.
    bool Cierra();
    // Drops what was written.
    void Descarta();
    QString error() const { return error_; }

private:
    void vacia();

    files::WholeFileWriter archivo_;
    QString pendiente_;
    QString ruta_;
    QString error_;
};

// The heads ----------------------------------------------------------------

// What the scope reports' head is made of; texts in the report language.
struct CabezaAmbito {
    QString titulo;
    int idioma = 1;                // the report language, ParamGrafica.NIdi
    QDateTime inicio, fin;         // the data selection's period
    bool parrafoVacio = false;     // the log-book and defects reports add "<p></p>"
    int formatos = 1;              // how many formats the scope holds
    bool critica = true, mayor = true, menor = true;  // the levels counted
};
// Writes the head after the skeleton's first lines: company, title, period
// and, for more than one format, the criticality levels.
void CabezaReporteAmbito(EscritorHTML& salida, const CabezaAmbito& c);

// What HeadRepo writes, taken from the program state by ContextoHeadRepo;
// tests and callers may set it directly.
struct ContextoHeadRepo {
    QString estacion, formato, maquina, producto;                // trimmed keys
    QString descEstacion, descFormato, descMaquina, descProceso;  // in the report language
    QString columna;          // the characteristic's column name
    QString descCaracteristica, unidad;
    QString desde, hasta;     // language texts 1 and 2 of section 10
    QString inicio, fin;      // the start and end texts
    QString filtro;           // the filter line, trimmed
};
// The context of the main window's current selection, in the report
// language, for the characteristic at `columna` of Caracteristicas. The
// start and end texts follow the selection's modes: in modes 0 and 7 the
// row numbers UbicaRenglones last located (Seleccion().RenglonIni and
// RenglonFin) with the date in parentheses. The filter line adds the
// mode-7 condition to `filtro`.
ContextoHeadRepo ContextoSeleccionActual(const QString& filtro, int columna);

// The grid reports' head (the skeleton's first lines included) for the
// report file Globales().ArchivoReporte. A path not ending in "HTM" (case
// ignored) gets the plain refusal box and nothing is written: false.
bool HeadRepo(const FuenteReporte& fuente, EscritorHTML& salida, const QString& titulo,
              const ContextoHeadRepo& contexto, bool conCaracteristica);
// The same over the current selection.
bool HeadRepo(const FuenteReporte& fuente, EscritorHTML& salida, const QString& titulo, const QString& filtro,
              bool conCaracteristica, int columna);

} // namespace vt
