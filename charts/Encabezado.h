#pragma once

// The heading band of every chart page: a box, the company name and the
// plant's own rich-text template VLTRHEAD.RTF with its fields (@MAQUI,
// @FEINI, ...) replaced by the chart's context. The template is read by a
// small reader of our own that knows fonts, sizes, bold, italic,
// underline, colours and tab stops, so screen and paper look the same.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vt {

// One stretch of a paragraph: its control words (each from a "\" on, e.g.
// "\plain\f1\fs20") and the text written after them. Escaped characters
// ("\'e1", "\u241?", "\\", "\{", "\}") are already decoded into the text.
struct TramoRtf {
    QString controles;
    QString texto;
};

struct ParrafoRtf {
    QString fuente;   // the paragraph as it stands in the template, for messages
    QList<TramoRtf> tramos;
};

struct PlantillaRtf {
    QStringList fuentes;      // font table, numbered from 0
    QList<qint32> colores;    // colour table; index 0 is black
    QList<ParrafoRtf> parrafos;
};

// Reads a template (already decoded from Windows-1252). Paragraphs end at
// "\par" followed by CR LF or by LF alone.
PlantillaRtf LeePlantillaRtf(const QString& rtf);

// The template file read as Windows-1252 and parsed, kept while the file's
// path, size and modification time stay the same. Raises 53 when the file
// is missing.
const PlantillaRtf& PlantillaEncabezado(const QString& ruta);

// Replaces the first occurrence (any case) of each field in the template's
// text; the fields are (name with its "@", value).
void ReemplazaCampos(PlantillaRtf& plantilla, const QList<QPair<QString, QString>>& campos);

// Applies one stretch's control words to the current target: tab counter
// and tab stops (logical units) are the paragraph's own.
void RichTextInterpreta(const QString& controles, const QStringList& fuentes, const QList<qint32>& colores,
                        int& tab, QList<double>& tabuladores);

// Draws the paragraphs from (x, y) downwards, each line as high as its
// tallest font. A failure shows "Salida. RichTextaPicture." with the
// paragraph and stops drawing the heading.
void RichTextaPicture(const PlantillaRtf& plantilla, int x, int y);
void RichTextaPicture(const QString& rtf, int x, int y);

// The heading band: box, company name and the template at `ruta` with
// `campos` replaced. The template's fonts stay on the target: the chart
// puts its own font back afterwards.
void EncabezadoGrafica(const QString& ruta, const QList<QPair<QString, QString>>& campos);

// What the heading's fields are made of; descriptions already in the
// chart language.
struct ContextoEncabezado {
    QString titulo;
    QString estacion, maquina, producto, formato;   // descriptions
    int maquinas = 1, productos = 1, formatos = 1;  // how many are selected
    QString claveEstacion, claveFormato, claveMaquina, claveProducto, columna;
    QString caracteristica;  // its description
    QString tipoAnalisis;    // "L" has no nominal
    double nominal = 0;      // of the tolerance set in force
    bool sinNominal = false; // a heading over several sheets, each with its own
    QString formatoNumero, unidad;
    int modoInicio = 0, modoFin = 0;
    qint64 primeraFila = 0, ultimaFila = 0;
    QDateTime inicio, fin;
    bool sinFechas = false;
    QString filtro;
    QString columnaValor, valor;  // start mode 7: selection by a column's value
};
// The ten fields and their values.
QList<QPair<QString, QString>> CamposEncabezado(const ContextoEncabezado& c);
// The current station, machine and product of the main window: their keys
// and the descriptions the selection read for them in `idioma` (1..7).
void CurrentSelectionHeading(ContextoEncabezado& c, int idioma);

// The text with a blank after each character.
QString EspaciaTexto(const QString& texto);
// Every occurrence of `busca` overwritten in place by as many characters
// of `reemplazo` (the text keeps its length).
QString ReemplazaTodo(const QString& texto, const QString& busca, const QString& reemplazo);

} // namespace vt
