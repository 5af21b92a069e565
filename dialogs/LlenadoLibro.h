#pragma once

// What the workbook reports share (the search report, the workbook
// certificate, the quality letter): the installation's protection key, the
// reading of a template's defined names, and a filler that writes values,
// columns and chart pictures into the named ranges under one error policy
// (a refused step asks whether to try it again; any other failure ends the
// run), protects the sheets and saves the filled workbook under a new name
// through the layer's temporary file, so that the template is never written
// and an ended run leaves no file.

#include "core/stats/Estadistica.h"
#include "platform/xlsx/Workbook.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

#include <functional>
#include <optional>
#include <vector>

namespace vt {

// The installation's key for protecting filled workbooks: the first line of
// RutaConf + "VTLibros.OMX" (Windows-1252). Empty when the file is missing.
QString LeeClaveProteccionLibros(const QString& rutaConf);
// Writes the key file readable by its owner only (mode 0600). Returns the
// empty text, or what failed.
QString EscribeClaveProteccionLibros(const QString& rutaConf, const QString& clave);
// The most characters of the key a sheet is protected with.
constexpr int LargoPalabraProteccion = 9;

// What a template's defined name asks for.
struct NombreLibro {
    enum class Clase {
        Omitido,      // its reference holds "#NAME?"
        Encabezado,   // a header code: CU, NU, CE, NE ... BF (codigo)
        Descripcion,  // NE_k, NM_k, NP_k, NF_k: description `idioma` (k outside 1..7 is 1)
        Concepto,     // VU_ + the concept (resto)
        Colectivo,    // HC_: the characteristics list from its "_" (resto)
        Columna,      // two letters, "_", a column name (resto); codigo the prefix
        Otro,         // anything else: left alone
    };
    Clase clase = Clase::Otro;
    QString codigo;   // the header code, or the three-character prefix
    QString resto;
    int idioma = 1;
};
// `mayusculas`: the name is read upper-cased (the search report's names);
// otherwise exactly as written, as templates write them in upper case.
NombreLibro ClasificaNombre(const QString& nombre, const QString& formula, bool mayusculas);

// The texts of the header codes and of the description names, from the
// current user, station, machine, product and format; the format's
// descriptions are read from the catalog once, on first use (a catalog
// without the format leaves them empty).
class TextosCabeceraLibro {
public:
    // CU ... BF; the empty text for another code.
    QString Encabezado(const QString& codigo);
    // NE_, NM_, NP_, NF_ with description k (1..7).
    QString Descripcion(const QString& prefijo, int idioma);

private:
    QString formato(int idioma);
    std::optional<std::array<QString, 8>> formato_;
};

// The prefixes of a characteristic's statistics (AV_ ... ZL_): a text
// column gives none of them.
bool EsPrefijoEstadistico(const QString& prefijo);
// The number a limit or statistics prefix writes: the limits in force, the
// statistics of the column, the Z values with the sigma of the capability
// option `ccpk` (nullopt when the option names none), a division by zero
// as 0. nullopt for any other prefix.
std::optional<double> ValorEstadistico(const QString& prefijo, const IndicesCap& e, double sup, double nom, double inf,
                                       const QString& ccpk);

// The picture of a chart kind (1 control chart, 14 histogram, 15
// collective histogram) drawn once by a fresh window of the kind in its
// embedded mode for `dataProcType`; the stand-in window when the kind has
// none. Null when nothing was drawn.
QImage GraficaIncrustada(int tipo, const QString& dataProcType, int columna, const QString& tipGra);

class LlenadoLibro {
public:
    // `donde` heads every message ("Certifi!CertiProcExcel.").
    explicit LlenadoLibro(QString donde);

    xlsx::Workbook libro;
    // Set once a step ended the run: nothing more is done or written.
    bool termina = false;
    // The names whose text was longer than a cell holds (cut there).
    QStringList cortados;
    // The name being filled, for `cortados`.
    QString actual;

    // Runs one step under the error policy: a refusal of the workbook
    // (1004) asks whether to try it again (Yes) or skip it (No); any other
    // error, or any error with `final`, ends the run with text 12/6. The
    // step text follows "Doing " in the message. False when it failed.
    bool Paso(const QString& texto, const std::function<void()>& accion, bool final = false);
    // Opens the template; a workbook that cannot be read ends the run.
    bool Abre(const QString& ruta);
    // The name's areas, or the layer's refusal when it points nowhere.
    static std::vector<xlsx::Area> Areas(const xlsx::DefinedName& n);
    // The worksheet of an area; the layer's refusal when it has none.
    int Hoja(const xlsx::Area& a) const;

    // Every cell of every area gets the value.
    void Texto(const std::vector<xlsx::Area>& areas, const QString& paso, const QString& t);
    void Numero(const std::vector<xlsx::Area>& areas, const QString& paso, double x);
    void Entero(const std::vector<xlsx::Area>& areas, const QString& paso, qint32 x);
    // Fills the column of the area's first cell downwards: `pon(i, hoja,
    // fila, col)` for i = 0 .. n-1, each cell a step of its own (text
    // "Set Celda = Hoja.Cells(row, col)").
    void Columna(const xlsx::Area& a, qint64 n, const std::function<void(qint64, int, int, int)>& pon);
    // A text into one cell, cut as the layer cuts it and noted in `cortados`.
    void PonTexto(int hoja, int fila, int col, const QString& t);
    // The picture over the area, sized to it (step "ExcelPaste" + reference).
    void Imagen(const xlsx::Area& a, const QString& paso, const QImage& img, const QString& titulo);
    // Every worksheet protected with the key (at most nine characters):
    // objects, contents and scenarios locked, only hyperlinks allowed.
    void ProtegeHojas(const QString& clave);
    // Saves through the layer's temporary file; a failure ends the run.
    bool Guarda(const QString& ruta);

private:
    void Escribe(const std::vector<xlsx::Area>& areas, const QString& paso,
                 const std::function<void(int, int, int)>& pon);
    QString donde_;
};

} // namespace vt
