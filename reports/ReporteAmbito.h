#pragma once

// What the scope reports (log book, defects, stability, capability) share
// apart from their window: the run's context, the walk over the formats of
// the scope with the report file's skeleton and head, the products and
// machines of a format that fall in the scope, the opening of one data
// sheet, and the period of an unattended run.

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/EstadoSeleccion.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "reports/FuenteReporte.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vt {

class EscritorHTML;

// One run of a scope report, taken from the window and the program state
// when its Preparar button is pressed.
struct ContextoReporte {
    QString ventana;          // the window's name, for the error boxes ("RBitaco")
    QString caption;          // the window's caption: names the report's folder and file
    QString titulo;           // the report's title in the report language
    int idioma = 1;           // the report language, 1 to 7
    double desde = 0;         // the period, date-times
    double hasta = 0;
    QString filtro;           // the window's Filtro, checked before it reaches a query
    QStringList formatos, maquinas, productos;  // the scope, in selection order
    std::array<bool, 4> niveles{false, false, true, true};  // 1 minor, 2 major, 3 critical
    QString columnasSel;      // the selection's characteristics text (empty: all)
    IncluyeBitacora incluir;
    FuenteReporte fuente;
    // Label3: the progress line (empty clears it).
    std::function<void(const QString&)> progreso;
};

// The context of the program state: the scope selections, ParamGrafica's
// period, language, characteristics text and the critical levels.
ContextoReporte ContextoPrograma(const QString& ventana, const QString& caption, const QString& titulo,
                                 const QString& filtro, const FuenteReporte& fuente);

// The sheet the report procedure reads for one format, machine and
// product, with the format's characteristics set up for them.
struct HojaAmbito {
    QString formato, maquina, producto;
    QString descMaquina, descProducto;     // in the report language; "MAQDESCn?" without a row
    ArregloCaracteristicas caracteristicas;
    HistEspecificacionesT hist;
    QString ruta;                           // the JET file, or the data database
    QString cadena;                         // its connection string
    QString tabla;                          // its data table
};

// Products of the format (FXP, by FXPPRODU) kept when they are in the
// scope's products, case and trailing blanks ignored ("***" never is).
QStringList ProductosDelFormato(const QString& formato, const QStringList& productos);
// Machines of the product (PXM, by PXMMAQUI) in the scope's machines.
QStringList MaquinasDelProducto(const QString& producto, const QStringList& maquinas);
// A catalog description of `tabla` (MAQ, PRO) in language `idioma`, or the
// column's name followed by "?" when the key has no row. The key is bound.
QString DescripcionAmbito(const QString& tabla, const QString& clave, int idioma);
// What one run of a report over many sheets reads once instead of once
// per sheet: each description (a machine's is asked again for every
// product it makes), and the current product's set-up and history rows for
// all its machines at once.
class MemoRecorrido {
public:
    QString Descripcion(const QString& tabla, const QString& clave, int idioma);
    // The product whose sheets on `maquinas` come next.
    void Producto(const QString& producto, const QStringList& maquinas, const ArregloCaracteristicas& caracteristicas);
    // The rows read ahead for `producto`, if it is the current one and they
    // could be read.
    const FilasHistoria* Historia(const QString& producto) const;
    const FilasPuesta* Puesta(const QString& producto) const;

private:
    QHash<QString, QString> descripciones_;
    QString producto_;
    std::optional<FilasHistoria> historia_;
    std::optional<FilasPuesta> puesta_;
};

// The sheet of the format, machine and product: its names, the
// specification history and each characteristic's set-up. With
// `avisaHistoria` the characteristics without history are named in a
// timed box.
HojaAmbito PreparaHoja(const QString& formato, const QString& maquina, const QString& producto,
                       const ArregloCaracteristicas& caracteristicas, int idioma, bool avisaHistoria = false,
                       MemoRecorrido* memo = nullptr);

// The format's head table of a report: its key and description, and the
// filter on a line of its own when there is one.
void EscribeTablaFormato(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                         EscritorHTML& salida);

// Each sheet of the format in the scope, product by product and machine by
// machine, with the progress line naming it while `hoja` runs.
// `finProducto`, when given, runs after the last machine of each product.
void RecorreHojas(const ContextoReporte& c, const QString& formato, const ArregloCaracteristicas& caracteristicas,
                  const std::function<void(HojaAmbito&)>& hoja,
                  const std::function<void(const QString& producto)>& finProducto = {});

// The characteristics a report lists for a format: with one format in the
// scope those of the selection's text (all when it is empty), with several
// every one whose criticality level is ticked (all when none is).
QList<int> CaracteristicasListadas(const ContextoReporte& c, const ArregloCaracteristicas& caracteristicas);
// A characteristic's limit sides as the reports read them, trimmed and in
// upper case ("B" both, "I" lower, "S" upper, "N" none, or another letter),
// and its subgroup size, at least 1.
QString LadosDe(const RegCaracteristica& car);
int TamanoSubgrupo(const RegCaracteristica& car);

// Of those, the measured ones (kinds "V" and "A"), which the reports of
// statistics read.
QList<int> CaracteristicasMedidas(const ContextoReporte& c, const ArregloCaracteristicas& caracteristicas);

// The checks before a sheet is read: its structure (VerifyStructOK, which
// asks before changing it), its connection and its data table. The
// program's sheet names (CadenaDatos, TablaDatos, ...) are this sheet's
// afterwards, as the main window reopens its own sheet after a report.
// False, the connection closed, when the sheet is to be passed over.
bool AbreHojaAmbito(HojaAmbito& h, db::Conexion& con);

// The columns of the sheet's data table, upper case.
QStringList ColumnasDeTabla(db::Conexion& con, const QString& tabla);

// Opens the sheet (AbreHojaAmbito) and its rows of the period under the
// window's filter: the reserved columns, then those of `elegidas` the
// sheet's table holds, whose indices `leidas` gets in that order (one the
// sheet lacks is passed over). False, all closed, when the sheet is passed
// over or has no row in the period. A refused filter throws. A report
// that reads the rows once, forward, passes a forward-only `cursor`; one
// that needs fewer of the reserved columns names them in `reservadas`.
bool AbreFilasHoja(const ContextoReporte& c, HojaAmbito& h, const QList<int>& elegidas, db::Conexion& con,
                   db::Recordset& rs, QList<int>& leidas, db::CursorType cursor = db::CursorType::Static,
                   const QString& reservadas = ColumnasReservadas);

// The program's sheet names (BaseHoja, CadenaDatos, TablaDatos, TablaLog,
// TablaAudit) as they were when it was made, given back when it goes: a
// report addresses the sheets of its scope through them, and the main
// window's own sheet gets them back afterwards.
class GuardaNombresHoja {
public:
    GuardaNombresHoja();
    ~GuardaNombresHoja();
    GuardaNombresHoja(const GuardaNombresHoja&) = delete;
    GuardaNombresHoja& operator=(const GuardaNombresHoja&) = delete;

private:
    QString base_, cadena_, datos_, log_, audit_;
};

// One value taken: the number and its row's date.
struct ValorFechado {
    double x = 0;
    double fecha = 0;
};

// The values the reports of statistics take from a sheet's rows of the
// period, read in one forward pass: per measured characteristic
// (CaracteristicasMedidas) the sheet holds, whose indices `leidas` gets,
// in the rows' order. A Null gives none, nor does a value the row's log
// marks as a re-analysis ("@" + column + " <RA>") of a sample already
// counted; a text is read by TextoANumero. False when the sheet is passed
// over or has no row in the period (AbreFilasHoja).
bool ValoresMedidos(const ContextoReporte& c, HojaAmbito& h, QList<int>& leidas,
                    std::vector<std::vector<ValorFechado>>& valores);
// The same values handed to `valor` one by one as the rows are read, `k`
// the characteristic's place in `leidas`: for a report that needs each
// value once.
bool RecorreValoresMedidos(const ContextoReporte& c, HojaAmbito& h, QList<int>& leidas,
                           const std::function<void(qsizetype k, double x, double fecha)>& valor);

// One format's part of a report, run for each format with characteristics.
using DetalleReporte = std::function<void(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                                          const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida)>;

struct ResultadoReporte {
    bool escrito = false;         // the file is in place under `ruta`
    bool algunFormato = false;    // a format of the scope had characteristics
    QString ruta;                 // adjuntar
    QString error;                // what stopped it, already shown
};

// The report procedure of the frame: the _Reports path for the caption, the
// skeleton, the scope head (with its empty paragraph when `parrafoVacio`),
// each format of the scope through `detalle`, the closing lines. A format
// without characteristics gets the exclamation box and the loop goes on.
// Any failure of the file or the catalog shows the stop box naming
// `procedimiento` and leaves no file: nothing is to be opened or mailed.
// `lineaCabeza`, when given, is a line of markup of the report's own
// written right after the head.
ResultadoReporte EscribeReporteAmbito(const ContextoReporte& c, const QString& procedimiento, bool parrafoVacio,
                                      const DetalleReporte& detalle, const QString& lineaCabeza = QString());

// The start of an unattended run's period: InicioPeriodo of now for the
// command line's letter; nothing for a letter it does not know.
std::optional<double> InicioPeriodoAuto(double ahora, const QString& letra);

// The exit status of an unattended report run.
namespace estado_reporte {
constexpr int Enviado = 0;     // written and mailed
constexpr int Fallo = 1;       // not written, or its mail could not be made
constexpr int EnBandeja = 3;   // written, its mail waits in the outbox
} // namespace estado_reporte

} // namespace vt
