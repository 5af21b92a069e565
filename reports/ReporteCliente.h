#pragma once

// What the customer's text reports (tonnage, compliance indices, pallets)
// share: the period slots a run reports on, the report file in the preview
// markup with its first lines and title, the formats of the scope read from
// FRM, the messages of a format without columns and of a run that reported
// nothing, and the printer's measures handed to the preview.

#include "core/formats/Caracteristicas.h"
#include "reports/ConsultaHojaAmbito.h"
#include "reports/FuenteReporte.h"
#include "reports/SalidaTexto.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace vt::draw {
class Target;
}

namespace vt {

// One run of a customer report, taken from its window and the calendar.
struct ContextoCliente {
    QString ventana;        // the window's name, for the error boxes ("RIndices")
    QString caption;        // names the report's folder and file
    int idioma = 1;         // the report language, ParamGrafica.NIdi
    int periodos = 5;       // 5 weekly (slots 1 to 5), 4 monthly (slots 1 to 4)
    // The slots' ends, 1 to 5 (element 0 unused).
    std::array<double, 6> desde{}, hasta{};
    // False for slot 2 when the calendar had no previous period: its column
    // prints "." and no sheet is read for it.
    bool previo = true;
    QString semana;         // the week as typed, for the indices' title
    QString filtro;         // the window's Filtro, checked before it reaches a query
    BaseFecha base = BaseFecha::Fabricacion;
    bool especificacion = false;  // judge by the specification limits (opLimRojo), else the control limits
    FuenteReporte fuente;
    std::function<void(const QString&)> progreso;  // Label4 (empty clears it)

    // Slot p is reported on.
    bool usa(int p) const { return p != 2 || previo; }
};

// The context of the program state: the period slots of ParamGrafica for
// the weekly or monthly run and the report language.
ContextoCliente ContextoClientePrograma(const QString& ventana, const QString& caption, bool semanal, bool previo);

// The report file and its first lines: the font commands of the report
// font, "!", "@", "@" and the company name.
class ReporteCliente {
public:
    // The _Reports path of the caption, its folder made when missing
    // (CreaDir says why it could not be); false when it cannot be written.
    bool Abre(const ContextoCliente& c);
    void Linea(const QString& linea) { salida_.escribe(linea); }
    // Puts the file in place; false when it could not be written.
    bool Cierra();
    void Descarta() { salida_.descarta(); }
    const QString& ruta() const { return ruta_; }

private:
    SalidaTexto salida_;
    QString ruta_;
};

// The title line: `titulo` (ending in ".  ") + "desde" text + " " + slot
// 1's start + " " + "hasta" text + " " + its end + ".", the two texts of
// section 10 in the report language, the dates by FecLang.
QString LineaTituloCliente(const ContextoCliente& c, const QString& titulo);
// A period date of the column heads: the first 10 characters of its
// general date form (the date alone for a short date of 10 characters).
QString FechaCabezaCliente(double fecha);

// The layout of a report's period table: the label part of its lines
// (`ancho` characters, cut by `paradas` into key and description) and one
// cell of `cifra` characters per period, with its stop and decimal stop.
struct FormaTablaCliente {
    QString paradas;        // the stops of the label part
    int ancho = 52;
    int cifra = 12;
    QString celda, celdaDecimal;     // one period's stop, and with its decimal stop
    QString titulosSemanal, titulosMensual;  // the line naming the periods
};
// The column head: the stop line, the periods' names, their starts and
// their ends (after "Producto"), "!*", the rule and the decimal stops.
QStringList CabezaTablaCliente(const ContextoCliente& c, const FormaTablaCliente& f);
// "!*", the rule and the decimal stops again, before a total.
QStringList ReglaTablaCliente(const ContextoCliente& c, const FormaTablaCliente& f);
// A cell without a figure: the dot under the decimal stop.
QString PuntoCliente(const FormaTablaCliente& f);

// What a customer report procedure came to.
struct ResultadoCliente {
    bool escrito = false;       // the file is in place under `ruta`
    bool algunFormato = false;  // a format got its body
    QString ruta;
};

// A format of the scope as FRM holds it: its key as read, its description
// in the report language and its columns. `existe` false without a row.
struct FormatoCliente {
    bool existe = false;
    QString clave, descripcion;
    ArregloCaracteristicas caracteristicas;
    bool tieneColumnas() const { return caracteristicas.size() > 1; }
};
// The key is bound. Raises the layer's error for a failing query.
FormatoCliente LeeFormatoCliente(const QString& clave, int idioma);

// Writes the body of each format of `claves` that FRM holds through
// `cuerpo`, with "&" before every body but the first; a format without
// columns gets its box and is passed over. Sets `algunFormato` of `res`
// when a body was written. A layer error of the catalog is the caller's.
void CuerposFormatos(const QStringList& claves, int idioma, ReporteCliente& r, ResultadoCliente& res,
                     const std::function<void(const FormatoCliente&)>& cuerpo);
// Closes the report into `res` and, when no format got a body, shows the
// timed box that says so.
void TerminaReporteCliente(ReporteCliente& r, ResultadoCliente& res);

// The exclamation box of a format without columns.
void AvisoFormatoSinColumnas(const QString& clave);
// The 3-second box of a run in which no format was reported.
void AvisoNadaReportado();

// The critical box of a report procedure: the window's name, ". ",
// the procedure and "." heading the error.
void ErrorProcedimientoCliente(const ContextoCliente& c, const char* procedimiento, const LayerError& e);

// Characters per line and lines per page for the preview.
struct MedidasTexto {
    qint16 columnas = 132;
    qint16 renglones = 70;
};
// Measured on the target in its current font: the characters of
// "MMMMM12345" that fit its width, nine tenths of them rounded half to
// even, cut down to a multiple of `paso` and never below it; the lines of
// "A" that fit its height divided by 15, never below `minRenglones` + 1.
// A target that cannot be measured gives 132 and 70.
MedidasTexto MedidasImpresora(const draw::Target& impresora, qint16 paso, qint16 minRenglones);
// The same on a page of the paper target in the report font, at the size
// the preview prints it.
MedidasTexto MedidasImpresora(const FuenteReporte& fuente, qint16 paso, qint16 minRenglones);

} // namespace vt
