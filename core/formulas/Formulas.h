#pragma once

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/script/Script.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Computed columns of a data sheet: the formula language of a characteristic
// whose capture mode is "C", evaluated for the current row of the sheet's
// recordset. The capture grid, the recalculation over a range of rows and
// the import all share it: each holds the sheet's rows in a Recordset whose
// fields are N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS and then the
// characteristics in order, so that reference @NNN reads field 5 + NNN.
namespace vt {

struct RegCaracteristica;
class HistEspecificacionesT;

// What the formulas need of a characteristic record.
struct FormulaCharacteristic {
    QString Clave;
    QString TipoAnalisis;   // "V", "A", "D", "L", ...
    QString Formula;        // as typed (CXPFORMU)
    double EspNom = 0;
    QString LadosLimite;    // "B", "I" or "S"
};

// The password prompt of a signature, with the box's look.
struct PasswordRequest {
    QString title;
    QString prompt;
    int height = 1860;
    QColor background = QColor(235, 247, 235);
    QChar passwordChar = QLatin1Char('*');
};

// Hooks filled by the security layer. Until it is installed the prompt is
// the plain input box of platform/ui with hidden characters, and no
// password matches.
struct FormulaSecurity {
    // The text typed (empty when cancelled).
    std::function<QString(const PasswordRequest&)> SuperInputBox;
    // "Y" when `typed` matches the stored password slots; unset, the
    // catalog's own password check (ContraMatch) serves.
    std::function<QString(const QString& typed, const QString& stored)> ContraMatch;
    // The signer's whole check (an active user; a wrong password counted
    // and locking as at the log-on); set, it decides instead of ContraMatch.
    std::function<bool(const QString& key, const QString& typed)> FirmaValida;
};
FormulaSecurity& FormulaSecurityHooks();

struct ParsedFormula;

// Everything the formulas read besides the row itself.
struct FormulaContext {
    // Characteristic 1 is element 0.
    std::vector<FormulaCharacteristic> Caracteristicas;
    // The sheet's rows; the current record is the row computed.
    db::Recordset Datos;
    // The catalog connection (users for signatures).
    db::Conexion Config;
    // The characteristic number of the computed column, set before INC( and SEQ(.
    int ColActual = 0;
    // The customer-profile switch that turns the t statistic's numerator round.
    bool FondoTSTV = false;
    QString EstacionActual;
    // The specification limits of characteristic c in force at a date serial;
    // false when none are known.
    std::function<bool(int c, double fecha, double& lower, double& upper)> LimitsAt;

    // Parsed formulas by compiled text.
    mutable QHash<QString, std::shared_ptr<ParsedFormula>> cache;

    const FormulaCharacteristic* characteristic(int c) const;
};

// Takes the characteristics (elements 1.. of the format's array) and, when
// given, the history of specification limits for the dispositions' limits; `hist` must
// outlive the context's use.
void FillFormulaContext(FormulaContext& ctx, const QList<RegCaracteristica>& caracteristicas,
                        const HistEspecificacionesT* hist);

// Not-due markers of the functions over previous rows.
constexpr double kNotDue = 1E100;

// The text of a field as the grid shows it for the formulas: Null as empty,
// numbers in the locale's general form, dates "yyyy-mm-dd hh:nn:ss".
QString CellText(const QVariant& value);

// Every "," becomes ".".
QString ComaAPunto(const QString& text);

// The substituted text of a compiled formula for the current row; anyValue
// becomes true when a referenced cell was not blank. A reference past the
// record's fields raises the database layer's error to the caller.
void SustituyeReferencias(const FormulaContext& ctx, const QString& compiled, QString& substituted,
                          bool& anyValue);

// The fields of the row that a formula of its own row (no function over
// rows, no counter, stamp or signature) reads through its references, each
// once; false when a reference is no number, so that every field is read.
bool ReferencedFields(const QString& compiled, std::vector<int>& fields);

// Evaluates a compiled formula whose references were substituted. Errors are
// shown (a type mismatch excepted) and leave number and text as they stand.
void CalcResult(const FormulaContext& ctx, const QString& compiled, const QString& substituted, double& number,
                QString& text);

// INC(step: the code of the current row; mode "A" alphanumeric, else numeric.
QString CalcIncremento(const FormulaContext& ctx, const QString& compiled, const QString& mode);
// SEQ(a,b,...): the next item of the list after the previous row's value.
QString CalcSecuencia(const FormulaContext& ctx, const QString& compiled);
// TIS(: the time stamp when the edited characteristic concerns it, else "NOCHANGE".
QString CalcTIS(const FormulaContext& ctx, const QString& compiled, int column);

// Evaluates an expression text: 0 after an overflow, a division by zero or a
// type mismatch; any other error is shown and gives 1E30.
script::Value Eval(const QString& expression);

// The next alphanumeric code of the same length.
QString SiguienteCodigo(const QString& code);

// The cell texts of characteristic c over the current row and the k - 1 rows
// before it, "," turned into ".", joined by commas; empty on error.
QString ValoresAnteriores(const FormulaContext& ctx, int c, int k);

// One computed column of the current row, chosen by the first letters of
// its compiled formula; `edited` is the characteristic just edited (for
// TIS(). False when the column is not to be written (blank references,
// NOCHANGE, a signature already given, an error that was shown).
// `blank`, when given, is set when the formula found no value in the cells
// it references, so that the grid clears the computed cell.
bool ComputeColumn(FormulaContext& ctx, int c, const QString& compiled, int edited, double& number,
                    QString& text, bool* blank = nullptr);

// A formula of its own row (no function over rows, counter, stamp or
// signature) that reads only characteristics and computes a number from
// numbers alone (arithmetic, comparisons, logic and the numeric functions;
// no text, no date, no concatenation), made ready once so that a pass can
// evaluate it on several threads at a time: Evalua reads only its
// arguments and the parsed form, which nothing changes after Prepara.
class FormulaNumerica {
public:
    // False for any other formula: ComputeColumn alone evaluates it.
    bool Prepara(const FormulaContext& ctx, const QString& compiled);
    // The row's fields read, one per value handed to Evalua, in order.
    const std::vector<int>& Campos() const { return campos_; }

    enum class Resultado {
        Numero,  // `number` is what ComputeColumn gives and it returns true
        Vacia,   // every reference blank: ComputeColumn's `blank`, false
        General, // only ComputeColumn tells (a value it reads otherwise, an
                 // error it reports)
    };
    // The row whose field Campos()[k] holds the stored number values[k],
    // or Null where nulls[k].
    Resultado Evalua(const double* values, const bool* nulls, double& number) const;

private:
    std::shared_ptr<const ParsedFormula> p_;
    std::vector<int> campos_;
    std::vector<bool> blankIsText_; // "L" columns: a blank enters as ""
};

} // namespace vt
