#pragma once

// The page markup of the text reports (certificates, the customer reports):
// a file of 8-bit lines, each acting by its first character.
//
//   "["  a command: "[FONTNAME=", "[FONTSIZE=", "[FONTBOLD=", "[FONTITAL="
//        with their value from the 11th character; "[PICTURE file,x,y,w,h";
//        "[BOX x,y,w,h,columns,rows,line width" (x, y, w, h in percent of
//        the page); takes no line
//   "!"  column stops from here on: a "!" at each stop, a "." after a stop
//        marks its decimal point; "!*" spaces every character evenly
//   "@"  a heading: written here and again at the top of every later page
//   "&"  the page ends here
//   "~"  a line centred on the page
//   any other: a text line laid out on the stops
//
// A vertical page holds the headings so far, the last stop line and then
// the file's lines until it holds `renglones` counted lines, a page break
// or the end. A line longer than `columnas` characters goes on over
// horizontal pages A to Z of the same vertical page.
//
// IndiceMarcado reads a file once and keeps where every vertical page
// starts, with the font and the stops in force there, so that any page is
// drawn without walking the file again.

#include "platform/draw/Target.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

enum class TipoLineaMarcado { Comando, Paradas, Encabezado, Salto, Centrada, Texto };
TipoLineaMarcado TipoLinea(const QString& linea);

// A heading's text counts among the lines of a page unless it begins with
// "@", "[", "!" or "&" (a heading "@!*" is a stop line on every page).
bool EncabezadoCuenta(const QString& texto);

struct ComandoMarcado {
    enum class Tipo { Ninguno, NombreFuente, TamanoFuente, Negrita, Cursiva, Imagen, Caja };
    Tipo tipo = Tipo::Ninguno;
    QString valor;          // font commands: the value; a picture: its file name
    double x = 0, y = 0, ancho = 0, alto = 0;   // percent of the page
    double columnas = 0, renglones = 0, grosor = 1;
};
// Letter case ignored; the line is trimmed and a closing "]" dropped. A
// picture or grid with too few numbers, and any other command, is Ninguno.
ComandoMarcado LeeComandoMarcado(const QString& linea);

// The font of the text, as the commands leave it.
struct FuenteMarcado {
    QString nombre = QStringLiteral("Courier New");
    double puntos = 10;
    bool negrita = true;
    bool cursiva = false;

    bool operator==(const FuenteMarcado&) const = default;
};
// Applies a font command; false for a command that is no font command.
bool AplicaComandoFuente(const ComandoMarcado& c, FuenteMarcado& f);

// The column stops in force.
struct ParadasMarcado {
    bool uniforme = false;  // "!*": every character in its own cell
    QString linea;          // the last stop line other than "!*"; empty: the only stop is 1

    bool operator==(const ParadasMarcado&) const = default;
};
void AplicaParadas(const QString& lineaParadas, ParadasMarcado& p);

// The stops of a stop line for `columnas` characters a line, ascending
// (1-based): every "!", and every position p of the line with p modulo
// `columnas` equal to 1. decimal[k] is the position of the "." that
// follows stop k before the next one, 0 when none.
struct PosicionesParadas {
    std::vector<int> posicion;
    std::vector<int> decimal;
};
PosicionesParadas CalculaParadas(const QString& lineaParadas, int columnas);

// One vertical page of the index.
struct PaginaMarcado {
    int primera = 0;        // the file's first line on the page
    int fin = 0;            // one past its last line (a page break excluded)
    int encabezados = 0;    // headings collected before the page
    int paradas = -1;       // the last stop line read before it; -1 none
    FuenteMarcado fuente;   // the font in force at its start
    ParadasMarcado enVigor; // the stops in force at its start
    quint32 conTexto = 0;   // bit m - 1: horizontal page m holds a character
    int ultima = 1;         // the last horizontal page that holds one (at least 1)
};

class IndiceMarcado {
public:
    IndiceMarcado() = default;
    // Reads the file (Windows-1252, CR LF or LF; found without regard to
    // case). A missing file raises the runtime's 53, a missing folder 76.
    static IndiceMarcado Lee(const QString& ruta, int renglones, int columnas);
    static IndiceMarcado DeLineas(QStringList lineas, int renglones, int columnas);

    int renglones() const { return renglones_; }
    int columnas() const { return columnas_; }
    int paginas() const { return int(paginas_.size()); }
    const PaginaMarcado& pagina(int vertical) const { return paginas_[std::size_t(vertical - 1)]; }
    const QStringList& lineas() const { return lineas_; }
    const QStringList& encabezados() const { return encabezados_; }

    // The lines of vertical page v (1-based) in their order: the headings
    // so far (each as its "@" line), the last stop line, the page's own.
    QStringList Composicion(int vertical) const;
    // Whether horizontal page m (1 to 26) of page v is printed: not beyond
    // the last one with a character, and holding one itself.
    bool Impresa(int vertical, int horizontal) const;

private:
    QStringList Compone(const PaginaMarcado& pg) const;

    QStringList lineas_;
    QStringList encabezados_;
    std::vector<PaginaMarcado> paginas_;
    int renglones_ = 66;
    int columnas_ = 90;
};

// What a page is drawn on.
struct SalidaMarcado {
    draw::Target* destino = nullptr;
    bool impresora = false;     // the printer: font sizes as written
    bool horizontal = false;    // the page lies in landscape
    double margen = 3;          // left margin, percent of the width
    QString carpetaImagenes;    // RutaImagenes
};

// Draws horizontal page `horizontal` of vertical page `vertical` on the
// target in its current scale (W its scale width): the font and stops in
// force at the page's start, then the composed lines (commands and stops
// acting, text laid out on the character cell (W - M) / (C + 3)), then the
// page label "P." + page + letter at 0.9 W in 8 points. A page beyond the
// end draws nothing. Raises the runtime's errors: a picture that cannot be
// loaded (53) or whose name leaves the images folder (52, nothing drawn),
// a grid with no columns or rows (11) or without room for its cells (5);
// what was drawn before stays.
class DibujoMarcado {
public:
    explicit DibujoMarcado(const IndiceMarcado& indice) : indice_(indice) {}
    void DibujaPagina(const SalidaMarcado& s, int vertical, int horizontal);

private:
    void AplicaFuente(const SalidaMarcado& s, const FuenteMarcado& f);
    void Imagen(const SalidaMarcado& s, const ComandoMarcado& c);
    void Caja(const SalidaMarcado& s, const ComandoMarcado& c);
    void Texto(const SalidaMarcado& s, const QString& linea, const ParadasMarcado& p, int horizontal, double M,
               double celda);
    void Centrada(const SalidaMarcado& s, const QString& linea, int horizontal);

    const IndiceMarcado& indice_;
    // Pictures already loaded, by path: a certificate's logo is drawn on
    // every page.
    QHash<QString, QImage> imagenes_;
    PosicionesParadas posiciones_;
    QString paradasCalculadas_;
    int columnasCalculadas_ = -1;
};

// Prints on a printer page in the printer's scale (twips, 1.02 times the
// page, origin 0,0), font sizes as written: with `todas` every page that is
// printed (each vertical page's horizontal pages that hold a character, in
// order), a new printer page between two; otherwise only the page asked.
// Returns the pages printed. Raises as DibujaPagina; the pages printed
// before stay on the job.
int ImprimeMarcado(const IndiceMarcado& indice, draw::PaperTarget& papel, const SalidaMarcado& salida, bool todas,
                   int vertical, int horizontal);

// The picture of a PICTURE command: the name joined to the images folder.
// A name holding "/", "\" or ".." would reach outside it: raises 52 naming
// it. A file that is not there raises 53 naming it.
QString RutaImagenMarcado(const QString& carpeta, const QString& nombre);

// The export: the file's lines as tab-separated text. A leading "@" is
// dropped; lines starting with "&" or "[" are left out; a stop line sets
// the tab positions (every "!" from position 2 on; "!*" keeps them) and is
// not written; every other line gets a TAB before each position, the last
// position first (a line shorter than a position gets a trailing TAB).
QStringList LineasExportacion(const QStringList& lineas);

// Writes the exported lines as Windows-1252 text with CR LF, or as a
// workbook of one sheet with one cell per field (a field that is a plain
// decimal number becomes a number, every other one stays a text, trimmed).
// Either is written beside its name and takes it only when whole; what a
// killed export left beside it is removed first. Raises the runtime's
// errors (53 for a missing markup file, 75 when the target cannot be
// written) or the workbook layer's.
void ExportaTexto(const QString& marcado, const QString& destino);
void ExportaLibro(const QString& marcado, const QString& destino);
// Rows of cells as such a workbook (the table reports' export too).
void ExportaTablaLibro(const QList<QStringList>& filas, const QString& destino);

// The page settings of the viewer, kept per title in table INFORME.
struct ConfPagina {
    int margen = 3;
    int renglones = 66;
    int columnas = 90;

    bool operator==(const ConfPagina&) const = default;
};
// The row of the title's first 50 characters (bound, never pasted into
// the SQL), or margin 3 and the two defaults; each value held within the
// viewer's ranges (0 to 99, 25 to 250, 50 to 500), an empty column giving
// its default. The work database not opening gives the defaults (OpenDBOK
// said why).
ConfPagina LeeConfPagina(const QString& titulo, int renglonesOmision, int columnasOmision);
// Stores them, adding the row when missing. False when the work database
// does not open.
bool GuardaConfPagina(const QString& titulo, const ConfPagina& c);

} // namespace vt
