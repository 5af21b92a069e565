#include "core/formulas/Formulas.h"

#include "core/kinds/CamposHoja.h"
#include "core/security/Contrasenas.h"

#include "core/formats/Caracteristicas.h"
#include "core/Errores.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vt {

using script::Value;

namespace {

const QString kNoChange = QStringLiteral("NOCHANGE");
const QString kBlankMarker = QStringLiteral("00");

// A text as a quoted literal of the expression language. Quotes inside are
// doubled, so a captured text can only ever be a text.
QString Quote(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString Unquote(const QString& item)
{
    QString s = vb::Trim(item);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) {
        s = s.mid(1, s.size() - 2);
        s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return s;
}

QString Prefix(const QString& compiled)
{
    return vb::UCase(vb::Left(compiled, 3));
}

// The text between "XXX(" and the last character.
QString ValueList(const QString& text)
{
    return text.size() > 5 ? text.mid(4, text.size() - 5) : QString();
}

// The reference number of the three characters behind an "@". Compiled
// formulas hold "001" to "999" or "-04" to "-01" there; any other text that
// reads as a number beyond them ("4D9") is no reference and raises 6.
int RefNumber(const QString& text, qsizetype at)
{
    const qint32 r = vb::FixLong(vb::Val(text.mid(at + 1, 3)));
    if (r < -999 || r > 999) vb::Raise(vb::err::Overflow);
    return r;
}

QString FieldText(const db::Recordset& rs, int index)
{
    return CellText(rs.value(index));
}

bool IsL(const FormulaCharacteristic* fc)
{
    return fc && fc->TipoAnalisis == QLatin1String("L");
}

QString DropStar(const QString& text)
{
    return text.endsWith(QLatin1Char('*')) ? text.left(text.size() - 1) : text;
}

double DateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return vb::ToDate(v.toDate());
    return vb::CDate(CellText(v));
}

// Puts the cursor back where it was, whatever happens in between.
class KeepPosition {
public:
    explicit KeepPosition(db::Recordset rs) : rs_(std::move(rs)), mark_(rs_.Bookmark()) {}
    ~KeepPosition()
    {
        try {
            rs_.setBookmark(mark_);
        } catch (const LayerError&) {
            // The kept row was deleted meanwhile: the cursor stays where it
            // is, and a destructor must not throw.
        }
    }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    db::Recordset rs_;
    QVariant mark_;
};

struct Failure {
    qint64 number;
    QString source;
    QString description;
};

void ShowCalcError(const QString& compiled, const QString& substituted, const Failure& f)
{
    const QString msg = QStringLiteral("Module1. CalcResult(") + compiled + QStringLiteral(", ") + substituted
                        + QStringLiteral(")\n") + f.source + QLatin1Char('\n') + NumberText(f.number)
                        + QStringLiteral(".- ") + f.description;
    ui::MsgBox(MaskPasswords(msg), ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Items of a value list: each piece before a comma; "00" (and, over previous
// rows, an empty cell) is no item; the rest read by their leading numeric
// characters, so a quoted text counts as 0.
std::vector<double> Items(const QString& list, bool skipBlank)
{
    std::vector<double> out;
    const QString text = list + QLatin1Char(',');
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), from);
        if (comma < 0) break;
        const QString item = text.mid(from, comma - from);
        from = comma + 1;
        if (item == kBlankMarker) continue;
        if (skipBlank && vb::Trim(item).isEmpty()) continue;
        out.push_back(vb::Val(item));
    }
    return out;
}

// A group of k rows ends at the current row: by the nearest counter column
// (INC( or SEQ() before c when it holds a value, else by the row number.
bool GroupComplete(const FormulaContext& ctx, int c, int k)
{
    const db::Recordset& rs = ctx.Datos;
    for (int j = c - 1; j >= 1; --j) {
        const FormulaCharacteristic* fc = ctx.characteristic(j);
        if (!fc) continue;
        const QString head = vb::UCase(vb::Left(fc->Formula, 4));
        if (head != QLatin1String("INC(") && head != QLatin1String("SEQ(")) continue;
        const QVariant v = rs.value(CampoCaracteristica(j));
        if (v.isNull()) break;
        return TextoANumero(CellText(v)) == k;
    }
    const double n = TextoANumero(FieldText(rs, 0));
    return vb::Mod(n, k) == 0;
}

void Aggregate(const FormulaContext& ctx, const QString& compiled, const QString& substituted, const QString& prefix,
               double& number)
{
    const bool overRows = prefix == QLatin1String("TST") || vb::UCase(vb::Mid(compiled, 4, 1)) == QLatin1String("V");
    std::vector<double> items;
    int c = 0;
    if (overRows) {
        c = RefNumber(compiled, 5);
        const int k = vb::FixLong(vb::Val(vb::Mid(compiled, 11)));
        if (GroupComplete(ctx, c, k)) {
            items = Items(ValoresAnteriores(ctx, c, k), true);
        } else if (prefix == QLatin1String("SUM") || prefix == QLatin1String("AVG")
                   || prefix == QLatin1String("TST")) {
            number = kNotDue;
            return;
        }
    } else {
        items = Items(ValueList(substituted), false);
    }
    // The square sum of the t statistic is taken about the first value, so
    // that values far from 0 keep the digits of their spread.
    double sum = 0, sumSq = 0, shiftedSum = 0, hi = 0, lo = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const double x = items[i];
        const double d = x - items.front();
        sum += x;
        shiftedSum += d;
        sumSq += d * d;
        if (i == 0 || x > hi) hi = x;
        if (i == 0 || x < lo) lo = x;
    }
    const double n = double(items.size());
    if (prefix == QLatin1String("SUM")) {
        number = vb::CheckOverflow(sum);
    } else if (prefix == QLatin1String("AVG")) {
        number = DivSegura(sum, n);
    } else if (prefix == QLatin1String("MAX")) {
        number = items.empty() ? -kNotDue : hi;
    } else if (prefix == QLatin1String("MIN")) {
        number = items.empty() ? kNotDue : lo;
    } else if (prefix == QLatin1String("RNG")) {
        number = items.empty() ? -2 * kNotDue : hi - lo;
    } else {
        // t statistic of the group against the nominal value; an empty group
        // divides 0 by 0 and is reported.
        const double m = vb::Divide(sum, n);
        const double s = DesviacionDesplazada(n, shiftedSum, sumSq);
        const FormulaCharacteristic* fc = ctx.characteristic(c);
        const double nominal = fc ? fc->EspNom : 0;
        const double num = ctx.FondoTSTV ? nominal - m : m - nominal;
        number = DivSegura(num, DivSegura(s, std::sqrt(n)));
    }
}

QString Disposition(const FormulaContext& ctx, const QString& compiled, const QString& substituted)
{
    const db::Recordset& rs = ctx.Datos;
    const QVariant fechaValue = rs.value(1);
    if (vb::Trim(CellText(fechaValue)).isEmpty()) return QString();
    const double fecha = DateOf(fechaValue);
    const QStringList items = ValueList(substituted).split(QLatin1Char(','));
    bool complete = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype at = 4 + 5 * i;
        if (at >= compiled.size() || compiled[at] != QLatin1Char('@')) break;
        const int c = RefNumber(compiled, at);
        const QString item = items[i];
        if (item == kBlankMarker) {
            complete = false;
            continue;
        }
        const FormulaCharacteristic* fc = ctx.characteristic(c);
        if (!fc) continue;
        const QString& kind = fc->TipoAnalisis;
        if (kind == QLatin1String("D")) {
            if (vb::Mid(vb::Trim(item), 2, 1) == QLatin1String("R")) return QStringLiteral("R");
        } else if (kind == QLatin1String("V") || kind == QLatin1String("A") || kind == QLatin1String("L")) {
            double lower = 0, upper = 0;
            if (!ctx.LimitsAt || !ctx.LimitsAt(c, fecha, lower, upper)) continue;
            const double x = vb::Val(item);
            const QString& side = fc->LadosLimite;
            const bool out = (side == QLatin1String("B") && (x > upper || x < lower))
                             || (side == QLatin1String("I") && x < lower)
                             || (side == QLatin1String("S") && x > upper);
            if (out) return QStringLiteral("R");
        }
    }
    return complete ? QStringLiteral("A") : QString();
}

QString SignatureKey(const QString& substituted)
{
    const qsizetype q1 = substituted.indexOf(QLatin1Char('"'));
    const qsizetype q2 = substituted.lastIndexOf(QLatin1Char('"'));
    if (q1 < 0 || q2 <= q1) return QString();
    QString key = substituted.mid(q1 + 1, q2 - q1 - 1);
    key.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return vb::Trim(key);
}

QString Signature(const FormulaContext& ctx, const QString& substituted)
{
    if (vb::Trim(FieldText(ctx.Datos, 1)).isEmpty() || substituted.size() <= 7) return QString();
    const QString key = SignatureKey(substituted);
    PasswordRequest box;
    box.title = LangText(28, 2);
    box.prompt = key + QLatin1Char(' ') + LangText(29, 2);
    const FormulaSecurity& hooks = FormulaSecurityHooks();
    const QString typed = hooks.SuperInputBox
                              ? hooks.SuperInputBox(box)
                              : ui::InputBox(box.prompt, box.title, QString(), box.passwordChar);
    db::Conexion config = ctx.Config;  // copies share the connection
    db::Recordset usu = config.OpenRecordset(QStringLiteral("Select USUCONTR from USU where USUCLAVE = ?"),
                                             db::CursorType::Static, db::LockType::ReadOnly, {key});
    if (usu.Eof()) {
        ui::MsgBox(QStringLiteral("User ") + key + QStringLiteral(" Not Found!"), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
        return QString();
    }
    const QString stored = CellText(usu.value(0));
    if (hooks.FirmaValida)
        return hooks.FirmaValida(key, typed) ? QStringLiteral("OK ") + key : QStringLiteral("NOK");
    const QString match = hooks.ContraMatch ? hooks.ContraMatch(typed, stored) : ContraMatch(typed, stored);
    return match == QLatin1String("Y") ? QStringLiteral("OK ") + key : QStringLiteral("NOK");
}

double WorkingDays(const QString& substituted)
{
    try {
        const QStringList parts = ValueList(substituted).split(QLatin1Char(','));
        if (parts.size() < 2) return 0;
        const double d1 = vb::CDate(Unquote(parts[0]));
        const double d2 = vb::CDate(Unquote(parts[1]));
        const int w1 = vb::Weekday(d1);
        const int w2 = vb::Weekday(d2);
        double weeks = vb::Int((d2 - d1) / 7);
        if (w1 > w2) weeks += 1;
        double r = d2 - d1 - 2 * weeks;
        if (w1 == 7) r += 1;
        if (w2 == 7) r -= 1;
        return r;
    } catch (const LayerError&) {
        // A cell that holds no date yet (the row is still being captured)
        // gives 0 working days, without a message per row.
        return 0;
    }
}

// A result of the language as the column's number and text.
void TakeResult(const Value& result, bool concatenation, double& number, QString& text)
{
    if (concatenation) {
        text = result.toText();
        number = TextoANumero(text);
        return;
    }
    try {
        number = result.toNumber();
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::TypeMismatch) throw;
    }
    text = vb::CStr(number);
}

bool IsConcatenation(const QString& compiled)
{
    return compiled.contains(QStringLiteral(" & "));
}

void CalcBody(const FormulaContext& ctx, const QString& compiled, const QString& substituted, double& number,
              QString& text)
{
    const QString prefix = Prefix(compiled);
    if (prefix == QLatin1String("SUM") || prefix == QLatin1String("AVG") || prefix == QLatin1String("MAX")
        || prefix == QLatin1String("MIN") || prefix == QLatin1String("RNG") || prefix == QLatin1String("TST")) {
        Aggregate(ctx, compiled, substituted, prefix, number);
        text = vb::CStr(number);
    } else if (prefix == QLatin1String("DIS")) {
        number = 0;
        text = Disposition(ctx, compiled, substituted);
    } else if (prefix == QLatin1String("SGN")) {
        number = 0;
        text = Signature(ctx, substituted);
    } else if (prefix == QLatin1String("WRD")) {
        number = WorkingDays(substituted);
        text = vb::CStr(number);
    } else if (prefix == QLatin1String("IIF")) {
        const qsizetype c1 = substituted.indexOf(QLatin1Char(','), 4);
        const qsizetype c2 = c1 < 0 ? -1 : substituted.indexOf(QLatin1Char(','), c1 + 1);
        if (c2 < 0) {
            number = 0;
            text.clear();
            return;
        }
        const Value cond = Eval(substituted.mid(4, c1 - 4));
        const bool yes = !cond.isNull() && cond.truth();
        const Value result = yes ? Eval(substituted.mid(c1 + 1, c2 - c1 - 1))
                                 : Eval(substituted.mid(c2 + 1, substituted.size() - 1 - (c2 + 1)));
        try {
            number = result.toNumber();
        } catch (const vb::VbError& e) {
            if (e.number() != vb::err::TypeMismatch) throw;
        }
        text = result.toText();
    } else {
        TakeResult(Eval(substituted), IsConcatenation(compiled), number, text);
    }
}

// False when an error was shown (the column keeps its value).
bool CalcChecked(const FormulaContext& ctx, const QString& compiled, const QString& substituted, double& number,
                 QString& text)
{
    try {
        CalcBody(ctx, compiled, substituted, number, text);
        return true;
    } catch (const LayerError& e) {
        if (e.number() == vb::err::TypeMismatch) return true;
        // The runtime's own errors come from the program itself.
        const QString source = e.source().isEmpty() ? Globales().NombreSistema : e.source();
        ShowCalcError(compiled, substituted, {e.number(), source, e.description()});
    }
    return false;
}

// A number literal whose value is the same whether it is written into the
// text or handed over as a value: digits with an optional point and
// exponent, and a sign only where no "^" follows (-2^2 is -(2^2)).
bool PlainNumber(const QString& s, bool signAllowed)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && s[i] == QLatin1Char('-')) {
        if (!signAllowed) return false;
        ++i;
    }
    int digits = 0;
    while (i < n && s[i].isDigit()) ++i, ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i].isDigit()) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
        int exp = 0;
        while (i < n && s[i].isDigit()) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

bool IsReferenceNeighbour(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('"') || c == QLatin1Char('#')
           || c == QLatin1Char('@') || c == QLatin1Char('_');
}

// How a referenced cell enters the expression text. A number goes in as
// the canonical text of its value (so "(5)" and "5-" enter as -5), a date
// literal typed as "#...#" as that literal, anything else as a quoted text:
// no cell can change the expression around it.
struct CellForm {
    enum Kind { Blank, Number, Date, Text } kind = Blank;
    QString text;  // the literal as written into the expression
    QString value; // a text's own characters
};

CellForm FormOfCell(const FormulaContext& ctx, int r, const QString& cell)
{
    const QString t = vb::Trim(cell);
    const FormulaCharacteristic* fc = r > 0 ? ctx.characteristic(r) : nullptr;
    if (t.isEmpty()) return {CellForm::Blank, IsL(fc) ? QStringLiteral("\"\"") : kBlankMarker, {}};
    // The row's date enters as its serial, a number a formula can reckon
    // with; the shift, operator and log-book columns as the texts they hold.
    if (r == -4) {
        try {
            return {CellForm::Number, ComaAPunto(vb::CStr(vb::CDate(t))), {}};
        } catch (const vb::VbError&) {
            // not a date: its text
        }
    }
    const QString v = IsL(fc) ? vb::Trim(DropStar(t)) : t;
    if (r > 0) {
        if (vb::IsNumeric(v)) {
            try {
                // A decimal comma reads as a point, as the capture allows.
                const QString plain = ComaAPunto(v);
                const double x = PlainNumber(plain, true) ? vb::Val(plain) : vb::CDbl(v);
                return {CellForm::Number, ComaAPunto(vb::CStr(x)), {}};
            } catch (const vb::VbError&) {
                // beyond the range of a number: a text
            }
        }
        if (r > 0 && v.size() >= 3 && v.startsWith(QLatin1Char('#')) && v.endsWith(QLatin1Char('#'))
            && v.count(QLatin1Char('#')) == 2 && vb::IsDate(v.mid(1, v.size() - 2)))
            return {CellForm::Date, v, {}};
    }
    const QString& text = r > 0 ? v : t;
    return {CellForm::Text, Quote(text), text};
}

void WriteReferences(const FormulaContext& ctx, const QString& compiled, QString& substituted, bool& anyValue)
{
    substituted.clear();
    anyValue = false;
    for (qsizetype i = 0; i < compiled.size(); ++i) {
        const QChar ch = compiled[i];
        if (ch != QLatin1Char('@')) {
            substituted += ch;
            continue;
        }
        const int r = RefNumber(compiled, i);
        i += 3;
        const CellForm f = FormOfCell(ctx, r, FieldText(ctx.Datos, CampoCaracteristica(r)));
        anyValue = anyValue || f.kind != CellForm::Blank;
        substituted += f.text;
    }
}

} // namespace

// A plain expression parsed once, its references as slots.
struct ParsedFormula {
    bool usable = false;
    script::Expression expression;
    std::vector<bool> signAllowed;   // per slot
};

namespace {

std::shared_ptr<ParsedFormula> Parse(const FormulaContext& ctx, const QString& compiled)
{
    auto it = ctx.cache.constFind(compiled);
    if (it != ctx.cache.constEnd()) return *it;
    auto p = std::make_shared<ParsedFormula>();
    ctx.cache.insert(compiled, p);
    // References inside literals or glued to other tokens read differently
    // once substituted: such formulas always go through the text.
    bool inText = false;
    QHash<int, bool> powerAfter;
    for (qsizetype i = 0; i < compiled.size(); ++i) {
        const QChar c = compiled[i];
        if (c == QLatin1Char('#')) return p;
        if (c == QLatin1Char('"')) inText = !inText;
        if (c != QLatin1Char('@')) continue;
        if (inText || i + 4 > compiled.size()) return p;
        if (i > 0 && IsReferenceNeighbour(compiled[i - 1])) return p;
        if (i + 4 < compiled.size() && IsReferenceNeighbour(compiled[i + 4])) return p;
        qsizetype j = i + 4;
        while (j < compiled.size() && compiled[j] == QLatin1Char(' ')) ++j;
        const int r = RefNumber(compiled, i);
        if (j < compiled.size() && compiled[j] == QLatin1Char('^')) powerAfter[r] = true;
        i += 3;
    }
    try {
        p->expression = script::Expression::Parse(compiled, true);
    } catch (const vb::VbError&) {
        return p;
    }
    for (int r : p->expression.references()) p->signAllowed.push_back(!powerAfter.value(r, false));
    p->usable = true;
    return p;
}

enum class Fast { Done, Blank, Fallback };

// A stored number of a characteristic as its substitution would write it
// into the text: false where the text decides (a negative number where a
// sign may not stand alone).
bool StoredNumberValue(double d, bool signAllowed, Value& out)
{
    // The number goes into the text in its general form, which is always
    // numeric: read that form back without building the text.
    if (d == 0) {
        out = Value::Number(0);
        return true;
    }
    if (d < 0 && !signAllowed) return false;
    // The general form keeps 15 significant digits: a number whose
    // shortest exact form is no longer reads back as itself.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    int digits = 0;
    bool leading = true;
    for (const char* p = buf; p < res.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9' || (leading && *p == '0')) continue;
        leading = false;
        ++digits;
    }
    if (digits <= 15) {
        out = Value::Number(d);
    } else {
        std::snprintf(buf, sizeof buf, "%.15G", d);
        out = Value::Number(vb::Val(QString::fromLatin1(buf)));
    }
    return true;
}

// The value a reference's substitution would write, without writing it.
bool ReferenceValue(const FormulaContext& ctx, int r, bool signAllowed, Value& out, bool& anyValue)
{
    const QVariant cell = ctx.Datos.value(CampoCaracteristica(r));
    if (r > 0 && cell.typeId() == QMetaType::Double && !cell.isNull()) {
        anyValue = true;
        return StoredNumberValue(cell.value<double>(), signAllowed, out);
    }
    const CellForm f = FormOfCell(ctx, r, CellText(cell));
    switch (f.kind) {
    case CellForm::Blank:
        out = IsL(r > 0 ? ctx.characteristic(r) : nullptr) ? Value::String(QString()) : Value::Number(0);
        return true;
    case CellForm::Number:
        anyValue = true;
        if (!PlainNumber(f.text, signAllowed)) return false;
        out = Value::Number(vb::Val(f.text));
        return true;
    case CellForm::Date:
        return false;
    case CellForm::Text:
        anyValue = true;
        out = Value::String(f.value);
        return true;
    }
    return false;
}

Fast FastEvaluate(const FormulaContext& ctx, const QString& compiled, double& number, QString& text)
{
    const std::shared_ptr<ParsedFormula> p = Parse(ctx, compiled);
    if (!p->usable) return Fast::Fallback;
    const std::vector<int>& refs = p->expression.references();
    std::vector<Value> values(refs.size());
    bool anyValue = false;
    try {
        for (size_t s = 0; s < refs.size(); ++s)
            if (!ReferenceValue(ctx, refs[s], p->signAllowed[s], values[s], anyValue)) return Fast::Fallback;
        if (!anyValue) return Fast::Blank;
        const Value result = p->expression.Evaluate(values);
        double n = number;
        QString t;
        TakeResult(result, IsConcatenation(compiled), n, t);
        number = n;
        text = t;
        return Fast::Done;
    } catch (const LayerError&) {
        // Errors are reported from the text, as the user wrote it: the
        // general evaluation runs it again and shows its message.
        return Fast::Fallback;
    }
}

} // namespace

FormulaSecurity& FormulaSecurityHooks()
{
    static FormulaSecurity hooks;
    return hooks;
}

void FillFormulaContext(FormulaContext& ctx, const QList<RegCaracteristica>& caracteristicas,
                        const HistEspecificacionesT* hist)
{
    ctx.Caracteristicas.clear();
    std::vector<int> indices;
    for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
        const RegCaracteristica& reg = caracteristicas[i];
        FormulaCharacteristic fc;
        fc.Clave = reg.ClaveCar;
        fc.TipoAnalisis = reg.TipoAnalisis;
        fc.Formula = reg.Formula;
        fc.EspNom = reg.EspNom;
        fc.LadosLimite = reg.LadosLimite;
        ctx.Caracteristicas.push_back(fc);
        indices.push_back(reg.Indice);
    }
    ctx.LimitsAt = nullptr;
    if (!hist) return;
    ctx.LimitsAt = [hist, indices](int c, double fecha, double& lower, double& upper) {
        if (c < 1 || c > static_cast<int>(indices.size())) return false;
        const int index = indices[static_cast<size_t>(c - 1)];
        lower = LInfEspEnFecha(*hist, index, fecha);
        upper = LSupEspEnFecha(*hist, index, fecha);
        return true;
    };
}

const FormulaCharacteristic* FormulaContext::characteristic(int c) const
{
    if (c < 1 || c > static_cast<int>(Caracteristicas.size())) return nullptr;
    return &Caracteristicas[static_cast<size_t>(c - 1)];
}

QString CellText(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return vb::CStr(value.value<double>());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return vb::CStr(qint64(value.value<qlonglong>()));
    case QMetaType::Bool: return vb::CStr(value.value<bool>());
    case QMetaType::QDateTime:
        return vb::FormatDate(vb::ToDate(value.toDateTime()), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    case QMetaType::QDate: return vb::FormatDate(vb::ToDate(value.toDate()), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    default: return value.toString();
    }
}

QString ComaAPunto(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

void SustituyeReferencias(const FormulaContext& ctx, const QString& compiled, QString& substituted, bool& anyValue)
{
    WriteReferences(ctx, compiled, substituted, anyValue);
}

bool ReferencedFields(const QString& compiled, std::vector<int>& fields)
{
    fields.clear();
    try {
        // Every "@" the substitution meets, as it meets them: the parsed
        // form reads no other.
        for (qsizetype i = 0; i < compiled.size(); ++i) {
            if (compiled[i] != QLatin1Char('@')) continue;
            const int f = CampoCaracteristica(RefNumber(compiled, i));
            i += 3;
            if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
        }
    } catch (const LayerError&) {
        return false;
    }
    return true;
}

void CalcResult(const FormulaContext& ctx, const QString& compiled, const QString& substituted, double& number,
                QString& text)
{
    CalcChecked(ctx, compiled, substituted, number, text);
}

namespace {

// `code` after `steps` calls of SiguienteCodigo: each digit and capital
// letter is a wheel of an odometer (a blank one a digit wheel still at zero),
// any other character hands the carry on, and the carry out of the first
// character is dropped.
QString AdvanceCode(QString code, quint64 steps)
{
    for (qsizetype i = code.size() - 1; i >= 0 && steps > 0; --i) {
        const QChar c = code[i];
        if (c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            const quint64 total = (c == QLatin1Char(' ') ? 0 : c.unicode() - u'0') + steps;
            code[i] = QChar(u'0' + char16_t(total % 10));
            steps = total / 10;
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            const quint64 total = quint64(c.unicode() - u'A') + steps;
            code[i] = QChar(u'A' + char16_t(total % 26));
            steps = total / 26;
        }
    }
    return code;
}

} // namespace

QString CalcIncremento(const FormulaContext& ctx, const QString& compiled, const QString& mode)
{
    try {
        db::Recordset rs = ctx.Datos;
        const int col = CampoCaracteristica(ctx.ColActual);
        const QString current = vb::Trim(FieldText(rs, col));
        if (rs.AbsolutePosition() <= 1 || current.endsWith(QLatin1Char('*'))) return current;
        QString previous;
        {
            KeepPosition keep(rs);
            rs.MovePrevious();
            previous = vb::Trim(DropStar(vb::Trim(FieldText(rs, col))));
        }
        const double step = vb::Val(vb::Mid(compiled, 5));
        if (mode == QLatin1String("A")) {
            // As many codes on as a loop over the step would go, without
            // looping a step long: beyond exact whole numbers it overflows.
            if (!(step > 0)) return previous;
            if (step > 9007199254740992.0) vb::Raise(vb::err::Overflow);
            return AdvanceCode(previous, quint64(std::ceil(step)));
        }
        return vb::CStr(vb::CheckOverflow(TextoANumero(previous) + step));
    } catch (const LayerError&) {
        // A counter that cannot go on (an overflow, the previous row gone)
        // leaves the column empty for the user to fill, without a message.
        return QString();
    }
}

QString CalcSecuencia(const FormulaContext& ctx, const QString& compiled)
{
    try {
        db::Recordset rs = ctx.Datos;
        const int col = CampoCaracteristica(ctx.ColActual);
        const QString list = ValueList(compiled);
        const qsizetype firstComma = compiled.indexOf(QLatin1Char(','));
        const QString first = firstComma < 0 ? QString() : compiled.mid(4, firstComma - 4);
        if (rs.AbsolutePosition() <= 1) return first;
        const QString current = vb::Trim(FieldText(rs, col));
        if (current.endsWith(QLatin1Char('*'))) return current;
        QString previous;
        {
            KeepPosition keep(rs);
            rs.MovePrevious();
            previous = vb::Trim(DropStar(vb::Trim(FieldText(rs, col))));
        }
        if (previous.isEmpty()) return first;
        const QString items = list + QLatin1Char(',');
        const qsizetype at = vb::InStr(items, previous + QLatin1Char(','));
        if (at == 0) return QString();
        const qsizetype next = at + previous.size() + 1;
        if (next > items.size()) return first;
        return vb::Mid(items, next, vb::InStr(next, items, QStringLiteral(",")) - next);
    } catch (const LayerError&) {
        // As a counter that cannot go on: the column stays empty.
        return QString();
    }
}

QString CalcTIS(const FormulaContext& ctx, const QString& compiled, int column)
{
    if (vb::Trim(FieldText(ctx.Datos, 1)).isEmpty()) return kNoChange;
    bool concerns = vb::UCase(compiled) == QLatin1String("TIS()");
    for (qsizetype at = 4; !concerns && at < compiled.size() && compiled[at] == QLatin1Char('@'); at += 5)
        concerns = RefNumber(compiled, at) == column;
    if (!concerns) return kNoChange;
    return vb::FormatDate(vb::Now(), QStringLiteral("d-mmm-yyyy hh:mm:ss"));
}

script::Value Eval(const QString& expression)
{
    try {
        return script::Eval(expression);
    } catch (const vb::VbError& e) {
        const int n = e.number();
        if (n == vb::err::Overflow || n == vb::err::DivisionByZero || n == vb::err::TypeMismatch)
            return Value::Number(0);
        ReportError(QStringLiteral("Module1. Eval(") + expression + QLatin1Char(')'),
                    ErrorInfo{n, e.source(), e.description()}, QStringLiteral("\n"));
        return Value::Number(1E30);
    }
}

QString SiguienteCodigo(const QString& code)
{
    if (code.isEmpty()) return code;
    const QChar last = code.back();
    const QString rest = code.left(code.size() - 1);
    const bool single = code.size() == 1;
    if (last == QLatin1Char(' ')) return rest + QLatin1Char('1');
    if (last >= QLatin1Char('0') && last < QLatin1Char('9')) return rest + QChar(last.unicode() + 1);
    if (last == QLatin1Char('9')) return single ? QStringLiteral("0") : SiguienteCodigo(rest) + QLatin1Char('0');
    if (last >= QLatin1Char('A') && last < QLatin1Char('Z')) return rest + QChar(last.unicode() + 1);
    if (last == QLatin1Char('Z')) return single ? QStringLiteral("A") : SiguienteCodigo(rest) + QLatin1Char('A');
    return single ? code : SiguienteCodigo(rest) + last;
}

QString ValoresAnteriores(const FormulaContext& ctx, int c, int k)
{
    try {
        db::Recordset rs = ctx.Datos;
        KeepPosition keep(rs);
        int back = 0;
        while (back < k - 1) {
            rs.MovePrevious();
            if (rs.Bof()) {
                rs.MoveFirst();
                break;
            }
            ++back;
        }
        QStringList parts;
        for (int i = 0; i <= back; ++i) {
            parts << ComaAPunto(vb::Trim(FieldText(rs, CampoCaracteristica(c))));
            rs.MoveNext();
        }
        return parts.join(QLatin1Char(','));
    } catch (const LayerError&) {
        // Rows that cannot be read give no values, rather than a message
        // for every row recalculated.
        return QString();
    }
}

namespace {

// The functions of the sheet (over rows, dispositions, signatures, ...)
// that the first letters of a compiled formula name.
bool IsSheetFunction(const QString& prefix)
{
    static const QStringList kFunctions = {QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MAX"),
                                           QStringLiteral("MIN"), QStringLiteral("RNG"), QStringLiteral("TST"),
                                           QStringLiteral("DIS"), QStringLiteral("SGN"), QStringLiteral("WRD"),
                                           QStringLiteral("IIF")};
    return kFunctions.contains(prefix);
}

bool ComputeUnchecked(FormulaContext& ctx, int c, const QString& compiled, int edited, double& number,
                      QString& text, bool* blank)
{
    const QString prefix = Prefix(compiled);
    if (prefix == QLatin1String("INC")) {
        ctx.ColActual = c;
        const FormulaCharacteristic* fc = ctx.characteristic(c);
        const bool numeric = fc && (fc->TipoAnalisis == QLatin1String("V") || fc->TipoAnalisis == QLatin1String("A"));
        text = CalcIncremento(ctx, compiled, numeric ? QStringLiteral("N") : QStringLiteral("A"));
        number = TextoANumero(text);
        return true;
    }
    if (prefix == QLatin1String("SEQ")) {
        ctx.ColActual = c;
        text = CalcSecuencia(ctx, compiled);
        number = TextoANumero(text);
        return true;
    }
    if (prefix == QLatin1String("TIS")) {
        const QString stamp = CalcTIS(ctx, compiled, edited);
        if (stamp == kNoChange) return false;
        text = stamp;
        number = 0;
        return true;
    }
    if (!IsSheetFunction(prefix)) {
        const Fast fast = FastEvaluate(ctx, compiled, number, text);
        if (fast == Fast::Done) return true;
        if (fast == Fast::Blank) {
            if (blank) *blank = true;
            return false;
        }
    }
    QString substituted;
    bool anyValue = false;
    SustituyeReferencias(ctx, compiled, substituted, anyValue);
    if (!anyValue) {
        if (blank) *blank = true;
        return false;
    }
    if (prefix == QLatin1String("SGN")
        && vb::Trim(FieldText(ctx.Datos, CampoCaracteristica(c))) == QStringLiteral("OK ") + SignatureKey(substituted))
        return false;
    return CalcChecked(ctx, compiled, substituted, number, text);
}

} // namespace

bool ComputeColumn(FormulaContext& ctx, int c, const QString& compiled, int edited, double& number, QString& text,
                   bool* blank)
{
    // A row that cannot be read (a reference past the sheet's columns, no
    // current record) is reported like any other failure of the formula.
    try {
        return ComputeUnchecked(ctx, c, compiled, edited, number, text, blank);
    } catch (const LayerError& e) {
        ShowCalcError(compiled, QString(), {e.number(), e.source(), e.description()});
    }
    return false;
}

namespace {

// Whether every word of a formula is an operator or a function of numbers
// whose evaluation reads nothing but its arguments: no text, date, clock
// or locale, so that it gives the same on any thread. Letters right after
// a digit belong to the number (an exponent).
bool OnlyNumericWords(const QString& compiled)
{
    static const QStringList kWords = {
        QStringLiteral("ABS"), QStringLiteral("INT"), QStringLiteral("FIX"), QStringLiteral("ROUND"),
        QStringLiteral("SQR"), QStringLiteral("EXP"), QStringLiteral("LOG"), QStringLiteral("SIN"),
        QStringLiteral("COS"), QStringLiteral("TAN"), QStringLiteral("ATN"), QStringLiteral("SGN"),
        QStringLiteral("IIF"), QStringLiteral("CINT"), QStringLiteral("CLNG"), QStringLiteral("CDBL"),
        QStringLiteral("MOD"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("XOR")};
    for (qsizetype i = 0; i < compiled.size(); ++i) {
        const QChar c = compiled[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('#') || c == QLatin1Char('&')) return false;
        if (!c.isLetter()) continue;
        qsizetype j = i;
        while (j < compiled.size() && (compiled[j].isLetterOrNumber() || compiled[j] == QLatin1Char('_'))) ++j;
        const bool exponent = i > 0 && (compiled[i - 1].isDigit() || compiled[i - 1] == QLatin1Char('.'));
        if (!exponent && !kWords.contains(compiled.mid(i, j - i).toUpper())) return false;
        i = j - 1;
    }
    return true;
}

} // namespace

bool FormulaNumerica::Prepara(const FormulaContext& ctx, const QString& compiled)
{
    p_.reset();
    campos_.clear();
    blankIsText_.clear();
    const QString prefix = Prefix(compiled);
    if (prefix == QLatin1String("INC") || prefix == QLatin1String("SEQ") || prefix == QLatin1String("TIS")
        || IsSheetFunction(prefix) || IsConcatenation(compiled) || !OnlyNumericWords(compiled))
        return false;
    std::shared_ptr<ParsedFormula> p;
    try {
        p = Parse(ctx, compiled);
    } catch (const LayerError&) {
        return false;
    }
    if (!p->usable) return false;
    for (int r : p->expression.references()) {
        // The row's date, shift, operator and log book enter as texts.
        if (r <= 0) {
            campos_.clear();
            blankIsText_.clear();
            return false;
        }
        campos_.push_back(CampoCaracteristica(r));
        blankIsText_.push_back(IsL(ctx.characteristic(r)));
    }
    p_ = std::move(p);
    return true;
}

FormulaNumerica::Resultado FormulaNumerica::Evalua(const double* values, const bool* nulls, double& number) const
{
    // The slots as FastEvaluate fills them from a row's cells.
    thread_local std::vector<Value> entradas;
    entradas.resize(campos_.size());
    bool anyValue = false;
    for (std::size_t s = 0; s < campos_.size(); ++s) {
        if (nulls[s]) {
            entradas[s] = blankIsText_[s] ? Value::String(QString()) : Value::Number(0);
            continue;
        }
        anyValue = true;
        if (!StoredNumberValue(values[s], p_->signAllowed[s], entradas[s])) return Resultado::General;
    }
    if (!anyValue) return Resultado::Vacia;
    try {
        const Value result = p_->expression.Evaluate(entradas);
        // As TakeResult takes a result that is no concatenation: a text
        // that is no number leaves the number as it was.
        try {
            number = result.toNumber();
        } catch (const vb::VbError& e) {
            if (e.number() != vb::err::TypeMismatch) throw;
        }
    } catch (const LayerError&) {
        return Resultado::General;
    }
    return Resultado::Numero;
}

} // namespace vt
