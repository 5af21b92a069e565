#pragma once

// The quality certificate of the open data sheet: the concept list of a
// template (its header, or the "VU_" names of a workbook), the concept
// values kept in the work database's table CERTIFI, the statistics of the
// certificate's rows, and the text certificate itself, made by a function
// from the template's body and a context, so that a test or a fuzz target
// drives it without a window or a database.
//
// A text template: comment lines ("REM" in any case), a count line N, then
// N concept lines (comments among them not counted), then the body. In the
// body "&nn" puts in concept nn's value and "@" starts a code (header,
// characteristic, statistic or data row); "[ALARM=...]" is a condition
// that, when it holds, blocks printing and export of the certificate;
// "[REPEAT" or "|" repeats the next line holding "@" once per data row.

#include "core/Errores.h"
#include "core/formats/Caracteristicas.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vt {

// The most concepts a template has; those after are not taken.
constexpr int MaxConceptos = 120;

// A text template's header read from its lines.
struct CabeceraCertificado {
    QStringList conceptos;     // 1 to N (at most MaxConceptos), as written
    qsizetype inicioCuerpo = 0;   // index of the first body line
};
// Comment lines, the count line and the N concept lines; a template that
// ends before them gives the concepts read so far.
CabeceraCertificado LeeCabeceraCertificado(const QStringList& lineas);

// The lines of a template file of RutaCCC (Windows-1252, CR LF or LF).
// Raises vb::VbError 53 naming the file when it cannot be read.
QStringList LeePlantillaCertificado(const QString& ruta);

// Whether a name is a workbook template (".xls" or ".xlsx" in any case).
bool EsPlantillaLibro(const QString& nombre);
// The concepts of the template file: a text template's header (TABs kept),
// or the rest of every defined name of a workbook that begins with exactly
// "VU_", in the workbook's order. Raises the layers' errors.
QStringList ConceptosPlantilla(const QString& ruta);

// The template names of RutaCCC as the window lists them: "*.txt", then
// "*.xls" (which finds ".xlsx" as well), each group sorted.
QStringList PlantillasCertificado(const QString& carpeta);
// A name typed or chosen in the window is read only when it is one of the
// names listed, without any folder part.
bool EsPlantillaListada(const QString& nombre, const QStringList& listadas);

// CERTIFI ----------------------------------------------------------------

// Adds the concepts of template `arch` that have no row yet (Text = the
// concept's own name), all in one transaction on the work database; the
// names are bound. Rows of concepts gone from the template stay.
void AgregaConceptos(db::Conexion& trabajo, const QString& arch, const QStringList& conceptos);
// The value of each concept (1 to N): its row's Text (Null as empty), or
// the concept's own name when it has no row.
QStringList ValoresConceptos(db::Conexion& trabajo, const QString& arch, const QStringList& conceptos);
// The Text of the concept's row (Null as empty); nullopt without a row.
std::optional<QString> ValorConcepto(db::Conexion& trabajo, const QString& arch, const QString& concepto);
// The grid's query: every row of the template by concept, Arch bound.
QString ConsultaCertifi();

// Helpers of the templates ------------------------------------------------

// The column number of a name: -5 N, -4 FECHA, -3 HORA, -2 TURNO,
// -1 OPERADOR, 0 BITACORA, 1.. the first characteristic whose cleaned code
// equals it, -99 none.
qint16 UbicaColumna(const QString& nombre, const ArregloCaracteristicas& car, int num);
// Upper case, keeping only the characters a workbook's defined name holds.
QString LimpiaNombreExcel(const QString& texto);
// The index of the field of that name in any case; -1 when none.
int IndiceCampo(const db::Recordset& rs, const QString& nombre);
// Every TAB becomes seven blanks.
QString SpacexTab(const QString& texto);
// A column number above `num` is warned of (text 3/6 and the line) and
// becomes 1; any other passes.
void AvisaColumna(int& columna, const QString& linea, int num);

// Statistics -------------------------------------------------------------

// EstadisticasCertificado: elements 1..num the capability statistics of
// each characteristic of kind "V" or "A" over the rows, under the limits
// in force at `fechaFin`; element 0 and the other kinds all zero.
std::vector<IndicesCap> EstadisticasCertificado(db::Recordset& rows, const ArregloCaracteristicas& car, int num,
                                                const HistEspecificacionesT& hist, double fechaFin);

// The text certificate ---------------------------------------------------

// What the body is made from.
struct ContextoCertificado {
    const ArregloCaracteristicas* car = nullptr;
    int num = 0;
    std::vector<IndicesCap> stats;      // 0..num
    std::vector<double> esSup, esInf;   // 0..num, limits at the end date
    QHash<QString, QString> cabecera;   // "CU", "NU", ... their values
    QStringList valores;                // concept values 1..N at 0..N-1
    db::Recordset* rows = nullptr;      // the certificate's rows
};

// The header codes' values from the program's state: the user, station,
// machine, product and format keys and their descriptions.
QHash<QString, QString> CodigosCabecera();

// The context for the program's state: characteristics, statistics of the
// rows under the limits at `fechaFin`, the header codes and the values.
ContextoCertificado ContextoPrograma(db::Recordset& rows, double fechaFin, const QStringList& valores);

// One line with its "@" codes replaced, for the current row.
QString GencccCara(const QString& linea, const ContextoCertificado& ctx);

struct ResultadoCertificado {
    bool alarma = false;               // MarcaAlarma
    std::optional<ErrorInfo> error;    // what ended it, if anything did
    qint64 lineas = 0;                 // lines written
};

// Turns the body lines (TABs already replaced) into certificate lines,
// each handed to `escribe` as it is made. An alarm that holds writes its
// lines and shows its box. An error (an alarm code out of range, a data
// code with no current row, a database error) ends it: what was written
// stays and the error is returned, not shown.
ResultadoCertificado ProcesaCuerpo(const QStringList& cuerpo, qsizetype desde, const ContextoCertificado& ctx,
                                   const std::function<void(const QString&)>& escribe);

// The statistics preparation of both certificate writers: the selection's
// rows located in the grid's clone for column `colActual`, RsAnalisis opened
// over the sheet with `filtro`; false when there are no rows (IniDataProcOK
// has said why, if anything is to be said).
bool PreparaDatosCertificado(const QString& filtro, int colActual);

// The text certificate of template `plantilla` (a name of RutaCCC) into a
// new report file of the title's _Reports folder, which `archivo` names
// once it is written. An error shows "<ventana>_CertiProc." and keeps what
// was written; with no data nothing is written and `archivo` is cleared.
// Returns MarcaAlarma.
bool CertiProc(const QString& ventana, const QString& plantilla, const QString& filtro, int colActual,
               const QString& titulo, QString& archivo);

} // namespace vt
