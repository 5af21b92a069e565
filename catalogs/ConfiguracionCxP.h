#pragma once

// The set-up of one characteristic on one machine and product (a CXP row),
// its dated limit history (ESP), the column's place in its format (CXF) and
// the supervisors of the product on the machine (PXM), apart from the window
// that edits them (VTCCxP, VTCESP).
//
// The window's controls are held as a RegistroCxP: each control's state by
// its name (a box's or a list's text, an option group's selected index, a
// check box's "1"/"0"). ColumnasCxP is the table that ties each CXP column
// to its control and says how the column's value is shown; MuestraCxP
// shows a row through it and AceptaCxP turns the controls back into the
// columns, after the corrections accepting makes in the boxes themselves.

#include "platform/db/Conexion.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace vt {

// How a CXP column's value is shown in its control.
enum class VistaCxP {
    Opcion,   // option group: the index of the letter in `letras`, 0 for another
    Lados,    // CXPLIMIT over chkLSup and chkLInf
    Numero,   // a number's text; Null empty
    Puerto,   // the leading number of the text
    Mover,    // cboMover: the key after a value is captured
    Replica,  // cboRetyp: the key that replicates the value
    Marca,    // check box: checked when the value is `letras`
    Texto,    // the text; Null empty
    Ninguno,  // kept in the row, shown nowhere
};

struct ColumnaCxP {
    const char* columna;
    const char* control;  // null for Ninguno
    VistaCxP muestra;
    const char* letras;   // Opcion: a letter per option; Marca: the checked value
};

// Every CXP column but the three keys, in the order the window shows them
// (the analysis kind before the decimals, so that the row's decimals win
// over the defaults the kind's option sets). Creation values:
// ValoresNuevoCXP (core/kinds/EsquemaCatalogo.h).
const QList<ColumnaCxP>& ColumnasCxP();

// The twelve limit boxes in the order of the ESP limit columns and of
// LimitesCargados: sets A, B, C (upper, nominal, lower each) and the control
// limits (upper, centre, lower).
struct LimiteCxP {
    const char* control;
    const char* esp;      // its ESP column
};
const std::array<LimiteCxP, 12>& LimitesCxP();
using LimitesT = std::array<double, 12>;

// The state of the window's controls, by control name.
struct RegistroCxP {
    QHash<QString, QString> valor;

    QString texto(const QString& control) const { return valor.value(control); }
    void pon(const QString& control, const QString& texto) { valor.insert(control, texto); }
    int opcion(const QString& control) const;
    bool marcado(const QString& control) const { return valor.value(control) == QLatin1String("1"); }
    void marca(const QString& control, bool on) { pon(control, on ? QStringLiteral("1") : QStringLiteral("0")); }
};

// The items of the two key lists (section 39 of the language table).
const QList<int>& ItemsMover();   // down, up, right, tab, none
const QList<int>& ItemsReplica(); // none, down, up, right, left, enter, tab

// A CXP row shown: every column of ColumnasCxP read through `fila`
// (column name to value; a missing or Null value shows empty).
RegistroCxP MuestraCxP(const QHash<QString, QVariant>& fila);
// The creation values of a new set-up (ValoresNuevoCXP) as a row.
QHash<QString, QVariant> FilaNuevaCxP();

// The numeric boxes accepting reads, with the language texts (item,
// section 44) that name each one in a message: the limit boxes, validity
// limits, Cp minimum, cost, subgroup size, interval and position.
struct CajaNumerica {
    QString control;
    QString nombre;       // how a message names it, in the current language
};
QList<CajaNumerica> CajasNumericasCxP();
// The first numeric box holding a text that is neither empty nor wholly a
// number (the capture's check); nullopt when every one may be accepted.
std::optional<CajaNumerica> CajaNoNumerica(const RegistroCxP& r);

// When the number in `segunda` is greater than the one in `primera`, the
// two boxes swap their texts (numbers read with TextoANumero).
void OrdenaMayorMenor(RegistroCxP& r, const QString& primera, const QString& segunda);

// The twelve limit boxes as numbers (TextoANumero).
LimitesT LimitesDeRegistro(const RegistroCxP& r);

// The corrections accepting makes in the controls (bounds of the lists and
// the subgroup size, the order of every set, sides, validity widened by set
// A, blanks in the empty list, connection, channel and formula boxes,
// trimmed texts) and the CXP columns they give (neither keys nor the map
// position, CXPANCHO or CXPDISPO).
QList<QPair<QString, QVariant>> AceptaCxP(RegistroCxP& r);

// The keys of a set-up, each cut to its key width and trimmed.
struct ClavesCxP {
    QString maquina;
    QString producto;
    QString formato;
    QString caracteristica;
};
// A key as the window takes it: cut to `ancho` characters, then trimmed.
QString ClaveCortada(const QString& clave, int ancho);

// The generic rule's search: the first generic row of (machine "***", P,
// C) " (*P)", (M, product "***", C) " (M*)", ("***", "***", C) " (**)".
struct GenericaCxP {
    QString marca;
    QString maquina;      // the keys of the generic row
    QString producto;
};
std::optional<GenericaCxP> BuscaGenericaCxP(db::Conexion& con, const ClavesCxP& k);
// The CXP row of the keys, by column name; nullopt when there is none.
std::optional<QHash<QString, QVariant>> LeeCxP(db::Conexion& con, const ClavesCxP& k);

// The newest ESP row's twelve limits (ESP column order of LimitesCxP), a
// Null limit as an invalid QVariant; nullopt without any history.
std::optional<std::array<QVariant, 12>> LimitesRecientes(db::Conexion& con, const ClavesCxP& k);

// The twelve limit boxes showing a history row's limits (Null empty).
RegistroCxP MuestraLimites(const std::array<QVariant, 12>& limites);

// The text the union frame shows: the union source of the CXF row, upper-cased
// (machine, product, format, characteristic); four empty texts without a row.
std::array<QString, 4> UnionCxF(db::Conexion& con, const ClavesCxP& k);
// The four supervisors of the PXM row; empty without a row.
std::array<QString, 4> SupervisoresPxM(db::Conexion& con, const ClavesCxP& k);
// The FRMTIPO of the format, upper-cased; empty without a row.
QString TipoDeFormato(db::Conexion& con, const QString& formato);

// What accepting leaves to tell.
struct RechazoSupervisor {
    int caja = 0;         // 1 to 4
    QString clave;
    QString motivo;       // text 94 (no such user) or 95 (disabled) of section 44
};
struct ResultadoGrabaCxP {
    bool sinCxf = false;             // the column has no CXF row: not written
    QString faltanUnion;             // the union check's lines; empty when all exist
    QList<RechazoSupervisor> rechazados;
    bool historia = false;           // an ESP row was added
};

// Accept's writes, after AceptaCxP has corrected `r` (its CXP columns in
// `columnas`): the CXP row (created with the creation values and a map
// position when missing), an ESP row dated `ahora` when there is no history
// or a limit differs from `cargados`, the CXF row, the union check of a
// union format, the supervisors (refused ones emptied in `r`) and the PXM
// row. Each write stands alone: a layer error passes to the caller with the
// rows before it stored.
ResultadoGrabaCxP GrabaCxP(db::Conexion& con, const ClavesCxP& k, RegistroCxP& r,
                           const QList<QPair<QString, QVariant>>& columnas, const LimitesT& cargados,
                           bool union_, const QDateTime& ahora);

// Delete: the CXP row and every ESP row of the keys; CXF and PXM stay.
void EliminaCxP(db::Conexion& con, const ClavesCxP& k);

// ------------------------------------------------------------ history

// The history's key characters; "-" is added for machines and products,
// ":" for characteristics.
QString CaracteresValidos(bool caracteristica);
// The key without the characters missing from `validos` (compared case
// sensitively), one message box for each character removed; the key is
// given the result too.
QString Validar(QString& clave, const QString& validos);

// A new history row's values before the user types: the three keys and the
// default limits (the date is left to the user).
QList<QPair<QString, QVariant>> FilaNuevaESP(const QString& maquina, const QString& producto,
                                             const QString& caracteristica);

// Why a history row may not be written: no date, or a set whose lower limit
// lies above its upper one, with the message that says so; nullopt when it
// may. `valor` gives the row's value by ESP column.
std::optional<QString> RevisaFilaESP(const std::function<QVariant(const QString&)>& valor);

} // namespace vt
