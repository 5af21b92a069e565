#pragma once

// The catalog tree of the configuration window without the window: the six
// levels (users, stations, machines, products, formats, characteristics)
// with their boxes, queries, columns and listings; the preselection text
// `Comando`; the sort clauses of the grids; the left grid's filter and the
// grids' search criteria; the column probe ExisteCampo; the resize rule.
// The window (catalogs/forms/VTC) lays its grids out from these.

#include "platform/db/Conexion.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

namespace vt {

// The levels in the order of the tree.
enum class NivelVTC { USU, EXU, MXE, PXM, FXP, CXF };
constexpr int NumNivelesVTC = 6;

// What a level is: its tag, its tag in `Comando`, its catalog table and
// prefix, its relation table with the child and parent columns, the third
// column of its catalog, the caption text of its caption control (section
// 44), its listings and the tool tips of the listing buttons (section 46;
// 0 for none).
struct DatosNivelVTC {
    NivelVTC nivel;
    const char* tag;          // "USU" ... "CXF"
    const char* tagComando;   // "OPER:" ... "CARA:"
    const char* tabla;        // the catalog table: "USU", "EST", ...
    const char* clave;        // its key column: "USUCLAVE", "ESTCLAVE", ...
    const char* relacion;     // "EXU" ...; empty at "USU"
    const char* hijo;         // the relation's child column: "EXUESTAC" ...
    const char* padre;        // the relation's parent column: "EXUUSUAR" ...
    const char* tercera;      // "ESTMAPA", "MAQMAPA", "PROMAPA", "FRMTIPO", "CARUNIDM"
    int textoCaption;         // 1 to 6 of section 44
    const char* listado1;     // cmdRepo1 ("" hidden)
    const char* listado2;     // cmdRepo2
    const char* listado3;     // cmdRepo3 ("" hidden)
    int tip1, tip2, tip3;     // tool tips of the three buttons
};

const DatosNivelVTC& DatosNivel(NivelVTC n);
// The level of a tag ("USU" ...); none for any other text.
std::optional<NivelVTC> NivelDeTag(const QString& tag);
// The level above (none for the users).
std::optional<NivelVTC> NivelPadre(NivelVTC n);

// The key width and first description width of a level's table, as the
// catalog's widths are in force (Globales).
int AnchoClaveNivel(NivelVTC n);
int AnchoDescNivel(NivelVTC n);
// `codigo` right-padded with blanks to the level's key width (cut to it
// when longer): what a breadcrumb box holds.
QString CodigoCaja(NivelVTC n, const QString& codigo);
// The code a box's text stands for: its first key-width characters.
QString CodigoDeCaja(NivelVTC n, const QString& caja);

// The preselection text: for each tag present, the key-width characters
// that follow it; a missing tag gives no code. The codes keep their
// blanks, padded to the key width.
std::array<std::optional<QString>, NumNivelesVTC> LeeComando(const QString& comando);
// The text the main window writes: each code given, in the tree's order,
// after its tag and padded to its width.
QString ArmaComando(const std::array<std::optional<QString>, NumNivelesVTC>& codigos);
// The description a chooser's line holds after its first double blank
// (the empty text when it holds none).
QString DescripcionDeLinea(const QString& linea);

// The window's caption: the product and its version ("1.0"), the
// window's name and the catalog database of the installation's kind.
QString TituloVTC(const QString& version);

// ---------------------------------------------------------------- grids

enum class GridVTC { Izquierda, Derecha };

// The starting sort clause of a grid at a level (" order by ESTCLAVE ASC");
// empty for the right grid at the user level, which shows nothing.
QString OrdenInicial(GridVTC g, NivelVTC n);
// The clause a click on the heading of `campo` makes of `actual`: the
// same field reverses a clause ending in "ASC", anything else sorts
// ascending.
QString CambiaOrden(const QString& actual, const QString& campo);

// The sort clauses of a window: eleven texts, each living as long as the
// window.
class OrdenesVTC {
public:
    OrdenesVTC();
    QString clausula(GridVTC g, NivelVTC n) const;
    void ordena(GridVTC g, NivelVTC n, const QString& campo);

private:
    std::array<QString, NumNivelesVTC> izq_, der_;
};

// A grid's query: the SQL and the values bound to its parameters.
struct ConsultaVTC {
    QString sql;
    QVariantList parametros;
};
// The left grid's query at a level with its sort clause: the catalog's
// code, the description in the current language, the third column, then
// the other six descriptions in the order of OrdenIdiomas ("Select * from
// USU" at the user level).
ConsultaVTC ConsultaIzquierda(NivelVTC n, const QString& orden);
// The right grid's query: the relation rows of `padre` (the parent box's
// code, untrimmed, bound) joined with their catalog rows, so that a row
// whose child is missing from the catalog is not shown.
ConsultaVTC ConsultaDerecha(NivelVTC n, const QString& padre, const QString& orden);

// One column of a catalog grid as the window lays it out.
struct ColumnaVTC {
    QString campo;
    int anchoTwips = 0;       // 0: the grid's default
    QString caption;
    int largo = 0;            // input length; 0 unlimited
    bool visible = true;
    bool soloLectura = false;
    QColor fondo;             // invalid: the grid's
    bool centrada = false;
    // Stored value and the text shown for it ("0" shown as text 22 of
    // section 42 ...); empty: no value list.
    QList<QPair<QString, QString>> valores;
};
// The left grid's columns for the fields `campos` of its query (the user
// table is laid out by column name; the lower levels by position).
QList<ColumnaVTC> ColumnasIzquierda(NivelVTC n, const QStringList& campos);
// The right grid's columns at a level (none at the user level).
QList<ColumnaVTC> ColumnasDerecha(NivelVTC n);
// The read-only back colour of the breadcrumbs and locked columns.
QColor AmarilloVTC();

// The column of a grid whose code a search looks at: the catalog's key on
// the left, the relation's child on the right.
QString CampoCodigo(GridVTC g, NivelVTC n);
// The criteria of an incremental search: the code column like the first
// key-width characters of the text, trimmed, followed by "%", every quote
// doubled inside the literal. Empty when the trimmed text is empty.
QString CriterioBusqueda(GridVTC g, NivelVTC n, const QString& texto);

// One filter cell of the left grid: its column's data field and type (the
// layer's adtype) and the text typed.
struct CeldaFiltro {
    QString campo;
    int tipo = 0;
    QString texto;
};
// The left grid's filter: a term per cell that is neither empty nor "%"
// once trimmed, in column order, joined by " AND "; numbers compare with
// "=", dates give no term, other fields LIKE the text followed by "%" (a
// quote doubled). A cell of exactly one character first becomes it + "%"
// in `celdas` itself, as the grid then shows it.
QString TextoFiltro(QList<CeldaFiltro>& celdas);

// ExisteCampo: "No", or "Si|" and the column's type in the words of the
// installation's kind (TipoBD), ready to add a column of that type. Reads
// one row of `tabla` (its name quoted for the kind) on `con`; an error of
// that query passes to the caller.
QString ExisteCampo(db::Conexion& con, const QString& tabla, const QString& columna);

// ---------------------------------------------------------------- resize

// The design size of the window, in twips.
constexpr int AnchoDisenoVTC = 13560;
constexpr int AltoDisenoVTC = 7560;
// A size in twips held to at least the design size.
QSize TamanoMinimoVTC(QSize twips);
// A control's design rectangle (twips) scaled by the window's size
// (twips) over the design size: left and width by the width's factor, top
// and height by the height's.
QRectF EscalaDiseno(const QRectF& diseno, QSizeF ventana);

} // namespace vt
