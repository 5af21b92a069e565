#pragma once

#include "core/formats/Caracteristicas.h"
#include "core/security/Seguridad.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The decisions of the capture path, apart from the grid that asks them:
// may a cell be edited, what becomes of a value typed (or pasted, acquired,
// imported) into a characteristic column, and the one check that a text is
// a number. The grid handlers of the main window call these and act on the
// answer (message, beep, labels, cancel).
namespace vt {

// A text that is wholly a number: optional blanks around it, an optional
// sign, digits with at most one decimal sign of the installation's locale
// (at least one digit in all), and an optional exponent ("E" or "e", an
// optional sign, at least one digit). Anything else ("abc", "12abc", "1,2"
// when the decimal sign is ".", "1.2.3", "", a group separator) is no
// number: the grid, the instruments, the visual capture and the imports all
// refuse such a text instead of storing its leading digits. A number
// outside the range of a Double is refused too.
std::optional<double> NumeroCapturado(const QString& text);

// Why a cell may not be edited; each names the language text (section 0)
// the grid shows.
enum class NegativaEdicion {
    Ninguna = 0,
    VentanaTiempo = 70,   // the saved value is older than the user's edit window
    Calculada = 64,       // a calculated column (other than INC and SEQ)
    Adquisicion = 65,     // an acquisition column while the ports are read
    Rango = 66,           // outside the user's range of positions
    SinCaptura = 69,      // the user lacks right 6 (typing in the grid)
};

// What AntesColEditOK needs to know of the cell and the user.
struct ContextoEdicion {
    int col = 0;                     // grid column: 0 N .. 5 FLAGS, 5 + i characteristic i
    const RegCaracteristica* car = nullptr;  // the column's record (characteristic columns)
    const DerechosUsuarioT* derechos = nullptr;
    bool lineaNueva = false;         // the cell is on the grid's new-row line
    bool celdaConValor = false;      // the cell holds a non-blank value
    double fechaFila = 0;            // the row's FECHA (runtime date)
    double ahora = 0;                // now (runtime date)
    bool adquisicionActiva = false;  // the menu item MSerial is checked
    int usuRColI = 0, usuRColF = 0;  // the user's first and last position
};

struct PermisoEdicion {
    bool permitido = false;
    NegativaEdicion negativa = NegativaEdicion::Ninguna;
    double minutos = 0;              // the edit window, for the text of VentanaTiempo
};

// AntesColEditOK: may the cell be edited now. `valorAdquirido` is the flag
// the acquisition sets before it writes the cell; an acquisition column
// consumes it (clears it) when the ports are read.
PermisoEdicion AntesColEditOK(const ContextoEdicion& ctx, bool& valorAdquirido);

// The before-edit decision on a cell, after AntesColEditOK has answered.
enum class AccionAntesEditar {
    Cancelar,           // the edit does not start
    Editar,             // the row exists (or a control key on the new-row line): go on
    CrearFila,          // the new-row line with a typed key: create the row first
    NegarSinCaptura,    // the new-row line, a user without right 6: no row is created
};

// `n` is the row's N text (blank on the new-row line), `tecla` the key that
// started the edit (0 when the mouse did). The right to type is asked
// before a row is created, so that a refused user leaves no empty row.
AccionAntesEditar AntesEditar(bool permitido, const QString& n, int tecla, bool puedeCapturar);

// Ctrl+V and F6 write into the current cell without the key-press check, so
// they ask for right 6 themselves; F6 only in a reading ("L") column. Never
// on the new-row line.
bool PegarPermitido(bool lineaNueva, bool permitido, bool puedeCapturar);
bool FechaF6Permitida(bool lineaNueva, bool permitido, bool puedeCapturar, const QString& tipoAnalisis);

// The date and time F6 writes, in the longest form the column's stored text
// holds (`largo` characters; 0 or less holds any): the installation's general
// date (short date and the time to the second, 19 characters by default),
// else the day, month and two-digit year in the locale's order with the time
// to the minute, 14 characters, which a column of width 9 or 14 holds. Empty
// when neither fits, so that nothing is written that the sheet must refuse.
QString SelloFechaHora(double ahora, qint64 largo);

// The footer labels a verdict paints; bit values.
enum EtiquetaPie : unsigned {
    PieLInL = 1,   // lower capture bound (red)
    PieUInL = 2,   // upper capture bound (red)
    PieLSpL = 4,   // lower specification limit (red)
    PieUSpL = 8,   // upper specification limit (red)
    PieLCoL = 16,  // lower control limit (yellow)
    PieUCoL = 32,  // upper control limit (yellow)
};

// The limits in force at the row's date.
struct LimitesEnFecha {
    double infEsp = 0, supEsp = 0;
    double infCtl = 0, supCtl = 0;
};

// The limits of characteristic i in force at `fecha` (runtime date).
LimitesEnFecha LimitesDeCaptura(const HistEspecificacionesT& hist, int i, double fecha);

// Why a value was refused, for the words the grid's status bar and an
// import's list of refused cells give.
enum class MotivoRechazo {
    Ninguno,
    NoNumero,           // not wholly a number
    SeparadorDecimal,   // a number written with the other decimal sign ("25,02" where "." is in use)
    BajoMinimo,         // below the lower capture bound
    SobreMaximo,        // above the upper capture bound
    Defecto,            // a defect text that begins neither with "A" nor with "R"
    CeldaConValor,      // an import over a stored value without the right to change it
    FechaAdelantada,    // a row's date more than a day ahead of the clock
};

// The reason in the current language: language texts 320 to 323 and 326
// of section 0 (the bounds in the column's number format), 25 of section 25.
QString TextoMotivoRechazo(MotivoRechazo motivo, const RegCaracteristica& car);

// Whether the user may change the stored values of a saved row now: right
// 6 (typing) and either right 5 or the row still inside the user's edit
// window. Entering a row recomputes its flags only for such a user, so that
// a user refused the row leaves it as it is stored.
bool PuedeModificarFila(const DerechosUsuarioT& derechos, double fechaFila, double ahora);

// Whether a row dated `fechaFila` lies outside an edit window of `ventana`
// minutes now. The sheet keeps no time of capture, only FECHA, so a row
// dated ahead of the clock has no age to measure: it counts as outside
// until its date has passed, or a date typed as 2099 would open it for years.
bool FueraDeVentana(double fechaFila, double ahora, double ventana);

// Whether a row's date lies more than a day ahead of the clock, which
// capture and the imports refuse (MotivoRechazo::FechaAdelantada): a day
// leaves room for a station whose clock or time zone runs ahead.
bool FechaAdelantada(double fecha, double ahora);

// The verdict of the before-update handler on a characteristic column.
struct VeredictoCaptura {
    enum class Accion {
        Nulo,        // a cleared cell: stored as Null
        Rechazar,    // the value is refused; `etiquetas` are painted red, the update cancelled
        Guardar,     // the value is stored as `texto`
    };
    Accion accion = Accion::Guardar;
    QString texto;            // the text to store (numbers in the column's format)
    unsigned etiquetas = 0;   // EtiquetaPie bits
    MotivoRechazo motivo = MotivoRechazo::Ninguno;   // why a value was refused
    bool alarma = false;      // a specification or control limit was broken (the value stays)
    bool critica = false;     // a critical column's alarm or rejected defect: mail and log book
};

// The verdict on the trimmed text `t` typed into characteristic `car`.
// Defect ("D") texts must begin with "A" or "R" (upper case only);
// numbers ("V", "A", "L") must be wholly numbers (NumeroCapturado) within
// the capture bounds, a bound itself being inside; a reading ("L") column
// with a value list also keeps a text that is no number (a key of the
// list) when its leading number is within the bounds. Other kinds pass
// unchecked.
VeredictoCaptura ValidaCaptura(const RegCaracteristica& car, const QString& t, const LimitesEnFecha& lim);

// What ValidaAfterColUpdate writes into a calculated cell of characteristic
// `car` from a result (number and text).
struct ResultadoCelda {
    enum class Accion {
        Nulo,        // the cell is cleared
        Escribir,    // the cell receives `texto`
        SinCambio,   // the cell keeps its value
    };
    Accion accion = Accion::SinCambio;
    QString texto;
    QString respuestaPuerto;  // for a "MX8S" defect column: "St82\r" (A) or "St85\r" (R)
};
// "V"/"A": the number within the capture bounds, formatted; "L": the text's
// number within the bounds (formatted unless it is 0 or the formula is INC,
// SEQ or TIS; "NOCHANGE" of a TIS formula keeps the cell); "D": exactly "A"
// or "R". Anything else out of bounds or malformed clears the cell.
ResultadoCelda ValidaResultado(const RegCaracteristica& car, double numero, const QString& texto);

// The required columns still empty in the row being left by Up or Down:
// one line per column, "<i> <description> <textoFalta>!" and a line feed,
// and the grid column of the first (0 when none is missing). `valores`
// holds the row's characteristic values, element i for characteristic i
// (element 0 unused); a Null or "" value is empty.
struct FaltaRequerida {
    QString texto;
    int columna = 0;
};
FaltaRequerida ColumnasRequeridas(const ArregloCaracteristicas& caracteristicas, const QList<QVariant>& valores,
                                  int idioma, const QString& textoFalta);

// The mail of a critical violation.
struct CorreoAlarma {
    QString Para;     // the supervisors' addresses joined by "; "; empty: no mail
    QString Content = QStringLiteral("<Content3>");
    QString Param1, Param2, Param3;
};

// `texto` is the stored cell text (numbers as formatted).
CorreoAlarma CorreoCritico(const std::array<QString, 5>& correoSupervisores, const QString& maquina,
                           const QString& producto, const QString& descripcion, const QString& texto,
                           const QString& unidad);

// The change-log action of a cleared (nuevo empty: `textoBorrado`) or changed
// value: "<textoCambio> N=<n> <columna> <anterior> <textoBorrado>" or
// "... <anterior> <textoA> <nuevo>". Empty when nothing is to be logged:
// the old value was empty, or the text did not change.
QString AccionCambio(const QString& textoCambio, const QString& textoA, const QString& textoBorrado, qint32 n,
                     const QString& columna, const QString& anterior, const QString& nuevo);

} // namespace vt
