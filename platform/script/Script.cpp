#include "platform/script/Script.h"

#include "platform/vb/Vb.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt::script {

using vb::VbError;

QString RuntimeSource()
{
    return QStringLiteral("Microsoft VBScript runtime error");
}

QString CompilationSource()
{
    return QStringLiteral("Microsoft VBScript compilation error");
}

namespace {

[[noreturn]] void RuntimeError(int number, const QString& description = QString())
{
    throw VbError(number, description, RuntimeSource());
}

[[noreturn]] void CompileError(int number, const QString& description)
{
    throw VbError(number, description, CompilationSource());
}

// Raises the runtime layer's errors again under the script control's source.
template <typename F>
auto Runtime(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const VbError& e) {
        if (e.source().isEmpty()) RuntimeError(e.number(), e.description());
        throw;
    }
}

double Checked(double v)
{
    if (std::isnan(v)) RuntimeError(vb::err::InvalidCall);
    if (std::isinf(v)) RuntimeError(vb::err::Overflow);
    return v;
}

} // namespace

// ---------------------------------------------------------------- values

double Value::toNumber() const
{
    switch (type_) {
    case Type::Empty: return 0;
    case Type::Null: RuntimeError(vb::err::InvalidUseOfNull);
    case Type::String:
        return Runtime([&] { return vb::CDbl(str_); });
    default: return num_;
    }
}

QString Value::toText() const
{
    switch (type_) {
    case Type::Empty: return QString();
    case Type::Null: RuntimeError(vb::err::InvalidUseOfNull);
    case Type::String: return str_;
    case Type::Boolean: return vb::CStr(num_ != 0);
    case Type::Date: return Runtime([&] { return vb::GeneralDate(num_); });
    case Type::Number: return vb::CStr(num_);
    }
    return QString();
}

bool Value::truth() const
{
    if (type_ == Type::Null) RuntimeError(vb::err::InvalidUseOfNull);
    if (type_ == Type::String) {
        // A truth value written as text reads back as one.
        for (const QString& t : {vb::CurrentLocale().trueText, QStringLiteral("True")})
            if (str_.compare(t, Qt::CaseInsensitive) == 0) return true;
        for (const QString& f : {vb::CurrentLocale().falseText, QStringLiteral("False")})
            if (str_.compare(f, Qt::CaseInsensitive) == 0) return false;
    }
    return toNumber() != 0;
}

// ---------------------------------------------------------------- parse tree

namespace {

enum class Op {
    Literal, Slot, Neg, Not,
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Cat,
    Eq, Ne, Lt, Gt, Le, Ge,
    And, Or, Xor,
    Call
};

enum class Fn {
    Abs, Int, Fix, Round, Sqr, Exp, Log, Sin, Cos, Tan, Atn, Sgn,
    Len, Left, Right, Mid, Trim, LTrim, RTrim, UCase, LCase, InStr, Replace,
    CStr, CDbl, CInt, CLng, IsNumeric, Val, IIf,
    Now, Date, Year, Month, Day, Hour, Minute, Second, DateDiff, DateAdd, Weekday
};

struct FnInfo {
    Fn fn;
    int minArgs;
    int maxArgs;
    QString name;
};

const QHash<QString, FnInfo>& Functions()
{
    static const QHash<QString, FnInfo> table = [] {
        QHash<QString, FnInfo> t;
        auto add = [&t](const char* name, Fn fn, int lo, int hi) {
            const QString n = QString::fromLatin1(name);
            t.insert(n.toUpper(), FnInfo{fn, lo, hi, n});
        };
        add("Abs", Fn::Abs, 1, 1);
        add("Int", Fn::Int, 1, 1);
        add("Fix", Fn::Fix, 1, 1);
        add("Round", Fn::Round, 1, 2);
        add("Sqr", Fn::Sqr, 1, 1);
        add("Exp", Fn::Exp, 1, 1);
        add("Log", Fn::Log, 1, 1);
        add("Sin", Fn::Sin, 1, 1);
        add("Cos", Fn::Cos, 1, 1);
        add("Tan", Fn::Tan, 1, 1);
        add("Atn", Fn::Atn, 1, 1);
        add("Sgn", Fn::Sgn, 1, 1);
        add("Len", Fn::Len, 1, 1);
        add("Left", Fn::Left, 2, 2);
        add("Right", Fn::Right, 2, 2);
        add("Mid", Fn::Mid, 2, 3);
        add("Trim", Fn::Trim, 1, 1);
        add("LTrim", Fn::LTrim, 1, 1);
        add("RTrim", Fn::RTrim, 1, 1);
        add("UCase", Fn::UCase, 1, 1);
        add("LCase", Fn::LCase, 1, 1);
        add("InStr", Fn::InStr, 2, 4);
        add("Replace", Fn::Replace, 3, 6);
        add("CStr", Fn::CStr, 1, 1);
        add("CDbl", Fn::CDbl, 1, 1);
        add("CInt", Fn::CInt, 1, 1);
        add("CLng", Fn::CLng, 1, 1);
        add("IsNumeric", Fn::IsNumeric, 1, 1);
        add("Val", Fn::Val, 1, 1);
        add("IIf", Fn::IIf, 3, 3);
        add("Now", Fn::Now, 0, 0);
        add("Date", Fn::Date, 0, 0);
        add("Year", Fn::Year, 1, 1);
        add("Month", Fn::Month, 1, 1);
        add("Day", Fn::Day, 1, 1);
        add("Hour", Fn::Hour, 1, 1);
        add("Minute", Fn::Minute, 1, 1);
        add("Second", Fn::Second, 1, 1);
        add("DateDiff", Fn::DateDiff, 3, 3);
        add("DateAdd", Fn::DateAdd, 3, 3);
        add("Weekday", Fn::Weekday, 1, 2);
        return t;
    }();
    return table;
}

struct Node {
    Op op = Op::Literal;
    int height = 1;   // of the tree below, which bounds the evaluation's recursion
    int a = -1;
    int b = -1;
    int slot = -1;
    Fn fn = Fn::Abs;
    std::vector<int> args;
    Value literal;
};

enum class Tok { End, Number, String, Date, Ident, Ref, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;   // identifier (upper case) or operator
    Value value;    // literals
    int ref = 0;
};

class Parser {
public:
    Parser(const QString& text, bool refs, std::vector<Node>& nodes, std::vector<int>& references)
        : s_(text), refs_(refs), nodes_(nodes), references_(references)
    {
        next();
    }

    int parseAll()
    {
        const int root = parseXor();
        if (tok_.kind != Tok::End) CompileError(err::ExpectedEnd, QStringLiteral("Expected end of statement"));
        return root;
    }

private:
    static bool isIdentStart(QChar c) { return c.isLetter(); }
    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    void next()
    {
        while (pos_ < s_.size() && (s_[pos_] == QLatin1Char(' ') || s_[pos_] == QLatin1Char('\t')))
            ++pos_;
        tok_ = Token();
        if (pos_ >= s_.size()) return;
        const QChar c = s_[pos_];
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            lexNumber();
        } else if (c == QLatin1Char('"')) {
            lexString();
        } else if (c == QLatin1Char('#')) {
            lexDate();
        } else if (isIdentStart(c)) {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
            tok_.kind = Tok::Ident;
            tok_.text = s_.mid(start, pos_ - start).toUpper(); // Qt form: names are ASCII, case folding only
        } else if (c == QLatin1Char('@') && refs_) {
            if (pos_ + 4 > s_.size()) CompileError(err::Syntax, QStringLiteral("Invalid character"));
            const QString code = s_.mid(pos_ + 1, 3);
            bool ok = code.size() == 3;
            for (int i = 0; ok && i < 3; ++i)
                ok = code[i].isDigit() || (i == 0 && code[i] == QLatin1Char('-'));
            if (!ok) CompileError(err::Syntax, QStringLiteral("Invalid character"));
            tok_.kind = Tok::Ref;
            tok_.ref = vb::FixLong(vb::Val(code));
            pos_ += 4;
        } else if (c == QLatin1Char('(')) {
            tok_.kind = Tok::LParen;
            ++pos_;
        } else if (c == QLatin1Char(')')) {
            tok_.kind = Tok::RParen;
            ++pos_;
        } else if (c == QLatin1Char(',')) {
            tok_.kind = Tok::Comma;
            ++pos_;
        } else if (QStringLiteral("+-*/\\^&=<>").contains(c)) {
            tok_.kind = Tok::Op;
            tok_.text = QString(c);
            ++pos_;
            if (c == QLatin1Char('<') && pos_ < s_.size()
                && (s_[pos_] == QLatin1Char('>') || s_[pos_] == QLatin1Char('='))) {
                tok_.text += s_[pos_++];
            } else if (c == QLatin1Char('>') && pos_ < s_.size() && s_[pos_] == QLatin1Char('=')) {
                tok_.text += s_[pos_++];
            }
        } else {
            CompileError(err::Syntax, QStringLiteral("Invalid character"));
        }
    }

    void lexNumber()
    {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('.')) {
            ++pos_;
            while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('E') || s_[pos_] == QLatin1Char('e'))) {
            qsizetype p = pos_ + 1;
            if (p < s_.size() && (s_[p] == QLatin1Char('+') || s_[p] == QLatin1Char('-'))) ++p;
            if (p < s_.size() && s_[p].isDigit()) {
                while (p < s_.size() && s_[p].isDigit()) ++p;
                pos_ = p;
            }
        }
        if (pos_ < s_.size() && isIdentChar(s_[pos_])) CompileError(err::ExpectedEnd, QStringLiteral("Expected end of statement"));
        tok_.kind = Tok::Number;
        tok_.value = Value::Number(Runtime([&] { return vb::Val(s_.mid(start, pos_ - start)); }));
    }

    void lexString()
    {
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size()) CompileError(err::Unterminated, QStringLiteral("Unterminated string constant"));
            const QChar c = s_[pos_++];
            if (c == QLatin1Char('"')) {
                if (pos_ < s_.size() && s_[pos_] == QLatin1Char('"')) {
                    out += c;
                    ++pos_;
                    continue;
                }
                break;
            }
            out += c;
        }
        tok_.kind = Tok::String;
        tok_.value = Value::String(out);
    }

    void lexDate()
    {
        const qsizetype end = s_.indexOf(QLatin1Char('#'), pos_ + 1);
        if (end < 0) CompileError(err::Syntax, QStringLiteral("Syntax error"));
        const QString inner = s_.mid(pos_ + 1, end - pos_ - 1);
        if (!vb::IsDate(inner)) CompileError(err::Syntax, QStringLiteral("Syntax error"));
        tok_.kind = Tok::Date;
        tok_.value = Value::Date(vb::CDate(inner));
        pos_ = end + 1;
    }

    bool isOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == QLatin1String(op); }
    bool isWord(const char* w) const { return tok_.kind == Tok::Ident && tok_.text == QLatin1String(w); }

    int add(Node n)
    {
        for (int child : {n.a, n.b})
            if (child >= 0) n.height = std::max(n.height, nodes_[static_cast<size_t>(child)].height + 1);
        for (int child : n.args) n.height = std::max(n.height, nodes_[static_cast<size_t>(child)].height + 1);
        if (n.height > MaxHeight) CompileError(err::TooComplex, QStringLiteral("Out of stack space"));
        nodes_.push_back(std::move(n));
        return static_cast<int>(nodes_.size()) - 1;
    }
    int binary(Op op, int a, int b)
    {
        Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        return add(std::move(n));
    }

    struct DepthGuard {
        explicit DepthGuard(int& d) : d_(d)
        {
            if (++d_ > MaxDepth) CompileError(err::TooComplex, QStringLiteral("Out of stack space"));
        }
        ~DepthGuard() { --d_; }
        int& d_;
    };

    int parseXor()
    {
        DepthGuard g(depth_);
        int left = parseOr();
        while (isWord("XOR")) {
            next();
            left = binary(Op::Xor, left, parseOr());
        }
        return left;
    }
    int parseOr()
    {
        int left = parseAnd();
        while (isWord("OR")) {
            next();
            left = binary(Op::Or, left, parseAnd());
        }
        return left;
    }
    int parseAnd()
    {
        int left = parseNot();
        while (isWord("AND")) {
            next();
            left = binary(Op::And, left, parseNot());
        }
        return left;
    }
    int parseNot()
    {
        if (isWord("NOT")) {
            DepthGuard g(depth_);
            next();
            return binary(Op::Not, parseNot(), -1);
        }
        return parseCompare();
    }
    int parseCompare()
    {
        int left = parseConcat();
        for (;;) {
            Op op;
            if (isOp("=")) op = Op::Eq;
            else if (isOp("<>")) op = Op::Ne;
            else if (isOp("<")) op = Op::Lt;
            else if (isOp(">")) op = Op::Gt;
            else if (isOp("<=")) op = Op::Le;
            else if (isOp(">=")) op = Op::Ge;
            else return left;
            next();
            left = binary(op, left, parseConcat());
        }
    }
    int parseConcat()
    {
        int left = parseAdd();
        while (isOp("&")) {
            next();
            left = binary(Op::Cat, left, parseAdd());
        }
        return left;
    }
    int parseAdd()
    {
        int left = parseMod();
        for (;;) {
            Op op;
            if (isOp("+")) op = Op::Add;
            else if (isOp("-")) op = Op::Sub;
            else return left;
            next();
            left = binary(op, left, parseMod());
        }
    }
    int parseMod()
    {
        int left = parseIntDiv();
        while (isWord("MOD")) {
            next();
            left = binary(Op::Mod, left, parseIntDiv());
        }
        return left;
    }
    int parseIntDiv()
    {
        int left = parseMul();
        while (isOp("\\")) {
            next();
            left = binary(Op::IntDiv, left, parseMul());
        }
        return left;
    }
    int parseMul()
    {
        int left = parseUnary();
        for (;;) {
            Op op;
            if (isOp("*")) op = Op::Mul;
            else if (isOp("/")) op = Op::Div;
            else return left;
            next();
            left = binary(op, left, parseUnary());
        }
    }
    // Negation binds below "^": -2^2 is -4.
    int parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            DepthGuard g(depth_);
            const bool neg = isOp("-");
            next();
            const int operand = parseUnary();
            return neg ? binary(Op::Neg, operand, -1) : operand;
        }
        return parsePow();
    }
    int parsePow()
    {
        int left = parsePrimary();
        while (isOp("^")) {
            next();
            left = binary(Op::Pow, left, parseExponent());
        }
        return left;
    }
    // The exponent may carry its own sign: 2^-1.
    int parseExponent()
    {
        if (isOp("-") || isOp("+")) {
            DepthGuard g(depth_);
            const bool neg = isOp("-");
            next();
            const int operand = parseExponent();
            return neg ? binary(Op::Neg, operand, -1) : operand;
        }
        return parsePrimary();
    }

    int parsePrimary()
    {
        DepthGuard g(depth_);
        switch (tok_.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            Node n;
            n.literal = tok_.value;
            next();
            return add(std::move(n));
        }
        case Tok::Ref: {
            Node n;
            n.op = Op::Slot;
            const auto it = std::find(references_.begin(), references_.end(), tok_.ref);
            n.slot = static_cast<int>(it - references_.begin());
            if (it == references_.end()) references_.push_back(tok_.ref);
            next();
            return add(std::move(n));
        }
        case Tok::LParen: {
            next();
            const int inner = parseXor();
            if (tok_.kind != Tok::RParen) CompileError(err::ExpectedParen, QStringLiteral("Expected ')'"));
            next();
            return inner;
        }
        case Tok::Ident: return parseName();
        default: break;
        }
        CompileError(err::Syntax, QStringLiteral("Syntax error"));
    }

    int parseName()
    {
        const QString name = tok_.text;
        Node n;
        if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE")) {
            n.literal = Value::Boolean(name == QLatin1String("TRUE"));
            next();
            return add(std::move(n));
        }
        if (name == QLatin1String("NULL")) {
            n.literal = Value::Null();
            next();
            return add(std::move(n));
        }
        if (name == QLatin1String("EMPTY")) {
            next();
            return add(std::move(n));
        }
        const auto& fns = Functions();
        const auto it = fns.constFind(name);
        if (it == fns.constEnd())
            RuntimeError(err::Undefined, QStringLiteral("Variable is undefined: '%1'").arg(name)); // Qt form: message text
        next();
        n.op = Op::Call;
        n.fn = it->fn;
        if (tok_.kind == Tok::LParen) {
            next();
            if (tok_.kind != Tok::RParen) {
                for (;;) {
                    n.args.push_back(parseXor());
                    if (tok_.kind == Tok::Comma) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            if (tok_.kind != Tok::RParen) CompileError(err::ExpectedParen, QStringLiteral("Expected ')'"));
            next();
        }
        const int count = static_cast<int>(n.args.size());
        if (count < it->minArgs || count > it->maxArgs)
            RuntimeError(err::WrongArguments,
                         QStringLiteral("Wrong number of arguments or invalid property assignment: '%1'") // Qt form: message text
                             .arg(it->name));
        return add(std::move(n));
    }

    const QString& s_;
    bool refs_;
    std::vector<Node>& nodes_;
    std::vector<int>& references_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    Token tok_;
};

// ---------------------------------------------------------------- operators

bool IsStr(const Value& v) { return v.type() == Value::Type::String; }
bool IsDate(const Value& v) { return v.type() == Value::Type::Date; }

Value Arith(Op op, const Value& x, const Value& y)
{
    if (x.isNull() || y.isNull()) return Value::Null();
    if (op == Op::Add) {
        if (IsStr(x) && IsStr(y)) return Value::String(x.string() + y.string());
        if (IsStr(x) && y.isEmpty()) return x;
        if (x.isEmpty() && IsStr(y)) return y;
    }
    const double a = x.toNumber();
    const double b = y.toNumber();
    switch (op) {
    case Op::Add: {
        const double r = Checked(a + b);
        return (IsDate(x) || IsDate(y)) ? Value::Date(r) : Value::Number(r);
    }
    case Op::Sub: {
        const double r = Checked(a - b);
        return (IsDate(x) != IsDate(y)) ? Value::Date(r) : Value::Number(r);
    }
    case Op::Mul: return Value::Number(Checked(a * b));
    case Op::Div: return Value::Number(Runtime([&] { return vb::Divide(a, b); }));
    case Op::IntDiv: return Value::Number(Runtime([&] { return double(vb::IntDiv(a, b)); }));
    case Op::Mod: return Value::Number(Runtime([&] { return double(vb::Mod(a, b)); }));
    case Op::Pow:
        if (a == 0 && b < 0) RuntimeError(vb::err::InvalidCall);
        return Value::Number(Checked(std::pow(a, b)));
    default: break;
    }
    return Value();
}

Value Concat(const Value& x, const Value& y)
{
    if (x.isNull() && y.isNull()) return Value::Null();
    const QString a = x.isNull() ? QString() : x.toText();
    const QString b = y.isNull() ? QString() : y.toText();
    return Value::String(a + b);
}

// -1, 0 or 1 by the language's rules: Empty as 0 or "", and a number
// against a text by what the operands are. A constant written in the
// expression (a "hard" operand) decides the comparison's type: the other
// side is converted to it, a text that is no number giving a type mismatch;
// between two computed values numbers sort below texts.
int Compare(const Value& x, const Value& y, bool hardX, bool hardY)
{
    auto cmpNum = [](double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); };
    auto cmpStr = [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    const bool xs = IsStr(x), ys = IsStr(y);
    if (xs && ys) return cmpStr(x.string(), y.string());
    if (xs && y.isEmpty()) return cmpStr(x.string(), QString());
    if (ys && x.isEmpty()) return cmpStr(QString(), y.string());
    if (!xs && !ys) return cmpNum(x.number(), y.number());
    const Value& text = xs ? x : y;
    const Value& num = xs ? y : x;
    const bool hardText = xs ? hardX : hardY;
    const bool hardNum = xs ? hardY : hardX;
    int c;
    if (hardNum) c = cmpNum(text.toNumber(), num.number());
    else if (hardText) c = cmpStr(text.string(), num.toText());
    else c = 1;
    return xs ? c : -c;
}

qint32 ToLong(const Value& v)
{
    return Runtime([&] { return vb::CLng(v.toNumber()); });
}

Value Logical(Op op, const Value& x, const Value& y)
{
    const bool bothBool = (x.type() == Value::Type::Boolean || x.isNull())
                          && (y.type() == Value::Type::Boolean || y.isNull());
    auto make = [&](qint32 r) { return bothBool ? Value::Boolean(r != 0) : Value::Number(r); };
    if (x.isNull() || y.isNull()) {
        if (x.isNull() && y.isNull()) return Value::Null();
        const qint32 other = ToLong(x.isNull() ? y : x);
        if (op == Op::And && other == 0) return make(0);
        if (op == Op::Or && other == -1) return make(-1);
        return Value::Null();
    }
    const qint32 a = ToLong(x);
    const qint32 b = ToLong(y);
    switch (op) {
    case Op::And: return make(a & b);
    case Op::Or: return make(a | b);
    default: return make(a ^ b);
    }
}

double ToDateSerial(const Value& v)
{
    if (IsStr(v)) return Runtime([&] { return vb::CDate(v.string()); });
    return v.toNumber();
}

QString Str(const Value& v) { return v.toText(); }

qsizetype Whole(const Value& v)
{
    return Runtime([&] { return qsizetype(vb::CLng(v.toNumber())); });
}

class Evaluator {
public:
    Evaluator(const std::vector<Node>& nodes, const std::vector<Value>& values) : nodes_(nodes), values_(values) {}

    Value eval(int i) const
    {
        const Node& n = nodes_[static_cast<size_t>(i)];
        switch (n.op) {
        case Op::Literal: return n.literal;
        case Op::Slot:
            return static_cast<size_t>(n.slot) < values_.size() ? values_[static_cast<size_t>(n.slot)] : Value();
        case Op::Neg: {
            const Value v = eval(n.a);
            if (v.isNull()) return v;
            const double d = -v.toNumber();
            return IsDate(v) ? Value::Date(d) : Value::Number(d);
        }
        case Op::Not: {
            const Value v = eval(n.a);
            if (v.isNull()) return v;
            if (v.type() == Value::Type::Boolean) return Value::Boolean(!v.boolean());
            return Value::Number(~ToLong(v));
        }
        case Op::Pow: case Op::Mul: case Op::Div: case Op::IntDiv: case Op::Mod: case Op::Add: case Op::Sub:
            return Arith(n.op, eval(n.a), eval(n.b));
        case Op::Cat: return Concat(eval(n.a), eval(n.b));
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
            const Value x = eval(n.a);
            const Value y = eval(n.b);
            if (x.isNull() || y.isNull()) return Value::Null();
            const int c = Compare(x, y, isHard(n.a), isHard(n.b));
            bool r = false;
            switch (n.op) {
            case Op::Eq: r = c == 0; break;
            case Op::Ne: r = c != 0; break;
            case Op::Lt: r = c < 0; break;
            case Op::Gt: r = c > 0; break;
            case Op::Le: r = c <= 0; break;
            default: r = c >= 0; break;
            }
            return Value::Boolean(r);
        }
        case Op::And: case Op::Or: case Op::Xor: return Logical(n.op, eval(n.a), eval(n.b));
        case Op::Call: return call(n);
        }
        return Value();
    }

private:
    // Constants of the text, and the slots that stand for them.
    bool isHard(int i) const
    {
        const Op op = nodes_[static_cast<size_t>(i)].op;
        return op == Op::Literal || op == Op::Slot;
    }

    Value call(const Node& n) const
    {
        std::vector<Value> a;
        a.reserve(n.args.size());
        for (int arg : n.args) a.push_back(eval(arg));
        auto anyNull = [&a](size_t count) {
            for (size_t i = 0; i < count && i < a.size(); ++i)
                if (a[i].isNull()) return true;
            return false;
        };
        auto num = [&a](size_t i) { return a[i].toNumber(); };
        using T = Value::Type;
        switch (n.fn) {
        case Fn::Abs:
            if (anyNull(1)) return Value::Null();
            return Value::Number(std::fabs(num(0)));
        case Fn::Int:
            if (anyNull(1)) return Value::Null();
            return Value::Number(vb::Int(num(0)));
        case Fn::Fix:
            if (anyNull(1)) return Value::Null();
            return Value::Number(vb::Fix(num(0)));
        case Fn::Round: {
            if (anyNull(1)) return Value::Null();
            const int d = a.size() > 1 ? static_cast<int>(Whole(a[1])) : 0;
            if (d < 0) RuntimeError(vb::err::InvalidCall);
            return Value::Number(Runtime([&] { return vb::Round(num(0), d); }));
        }
        case Fn::Sqr:
            if (num(0) < 0) RuntimeError(vb::err::InvalidCall);
            return Value::Number(std::sqrt(num(0)));
        case Fn::Exp: return Value::Number(Checked(std::exp(num(0))));
        case Fn::Log:
            if (num(0) <= 0) RuntimeError(vb::err::InvalidCall);
            return Value::Number(std::log(num(0)));
        case Fn::Sin: return Value::Number(Checked(std::sin(num(0))));
        case Fn::Cos: return Value::Number(Checked(std::cos(num(0))));
        case Fn::Tan: return Value::Number(Checked(std::tan(num(0))));
        case Fn::Atn: return Value::Number(std::atan(num(0)));
        case Fn::Sgn: {
            const double d = num(0);
            return Value::Number(d > 0 ? 1 : (d < 0 ? -1 : 0));
        }
        case Fn::Len:
            if (anyNull(1)) return Value::Null();
            return Value::Number(double(Str(a[0]).size()));
        case Fn::Left:
            if (anyNull(1)) return Value::Null();
            return Value::String(Runtime([&] { return vb::Left(Str(a[0]), Whole(a[1])); }));
        case Fn::Right:
            if (anyNull(1)) return Value::Null();
            return Value::String(Runtime([&] { return vb::Right(Str(a[0]), Whole(a[1])); }));
        case Fn::Mid:
            if (anyNull(1)) return Value::Null();
            return Value::String(Runtime([&] {
                return vb::Mid(Str(a[0]), Whole(a[1]), a.size() > 2 ? Whole(a[2]) : -1);
            }));
        case Fn::Trim:
            if (anyNull(1)) return Value::Null();
            return Value::String(vb::Trim(Str(a[0])));
        case Fn::LTrim:
            if (anyNull(1)) return Value::Null();
            return Value::String(vb::LTrim(Str(a[0])));
        case Fn::RTrim:
            if (anyNull(1)) return Value::Null();
            return Value::String(vb::RTrim(Str(a[0])));
        case Fn::UCase:
            if (anyNull(1)) return Value::Null();
            return Value::String(vb::UCase(Str(a[0])));
        case Fn::LCase:
            if (anyNull(1)) return Value::Null();
            return Value::String(vb::LCase(Str(a[0])));
        case Fn::InStr: {
            // InStr(text, find) or InStr(start, text, find[, compare]).
            const bool withStart = a.size() >= 3;
            const size_t t = withStart ? 1 : 0;
            qsizetype start = 1;
            if (withStart) {
                if (a[0].isNull()) RuntimeError(vb::err::InvalidUseOfNull);
                start = Whole(a[0]);
                if (start < 1) RuntimeError(vb::err::InvalidCall);
            }
            if (a[t].isNull() || a[t + 1].isNull()) return Value::Null();
            const bool text = a.size() == 4 && Whole(a[3]) == 1;
            return Value::Number(double(Runtime([&] { return vb::InStr(start, Str(a[t]), Str(a[t + 1]), text); })));
        }
        case Fn::Replace: return replace(a);
        case Fn::CStr: return Value::String(Str(a[0]));
        case Fn::CDbl: return Value::Number(num(0));
        case Fn::CInt: return Value::Number(Runtime([&] { return double(vb::CInt(num(0))); }));
        case Fn::CLng: return Value::Number(Runtime([&] { return double(vb::CLng(num(0))); }));
        case Fn::IsNumeric:
            switch (a[0].type()) {
            case T::Null: case T::Date: return Value::Boolean(false);
            case T::String: return Value::Boolean(vb::IsNumeric(a[0].string()));
            default: return Value::Boolean(true);
            }
        case Fn::Val: return Value::Number(Runtime([&] { return vb::Val(Str(a[0])); }));
        case Fn::IIf: {
            const bool cond = !a[0].isNull() && a[0].truth();
            return cond ? a[1] : a[2];
        }
        case Fn::Now: return Value::Date(vb::Now());
        case Fn::Date: return Value::Date(vb::Today());
        case Fn::Year: case Fn::Month: case Fn::Day: case Fn::Hour: case Fn::Minute: case Fn::Second: {
            if (anyNull(1)) return Value::Null();
            const double d = ToDateSerial(a[0]);
            return Value::Number(Runtime([&] {
                switch (n.fn) {
                case Fn::Year: return vb::Year(d);
                case Fn::Month: return vb::Month(d);
                case Fn::Day: return vb::Day(d);
                case Fn::Hour: return vb::Hour(d);
                case Fn::Minute: return vb::Minute(d);
                default: return vb::Second(d);
                }
            }));
        }
        case Fn::Weekday: {
            if (anyNull(1)) return Value::Null();
            const double d = ToDateSerial(a[0]);
            int first = 1;
            if (a.size() > 1) {
                first = static_cast<int>(Whole(a[1]));
                if (first == 0) first = 1;
                if (first < 1 || first > 7) RuntimeError(vb::err::InvalidCall);
            }
            const int w = Runtime([&] { return vb::Weekday(d); });
            return Value::Number(double((w - first + 7) % 7 + 1));
        }
        case Fn::DateDiff: {
            if (anyNull(3)) return Value::Null();
            const QString interval = Str(a[0]);
            const double d1 = ToDateSerial(a[1]);
            const double d2 = ToDateSerial(a[2]);
            return Value::Number(double(Runtime([&] { return vb::DateDiff(interval, d1, d2); })));
        }
        case Fn::DateAdd: {
            if (anyNull(3)) return Value::Null();
            const QString interval = Str(a[0]);
            const double k = num(1);
            const double d = ToDateSerial(a[2]);
            return Value::Date(Runtime([&] { return vb::DateAdd(interval, k, d); }));
        }
        }
        return Value();
    }

    static Value replace(const std::vector<Value>& a)
    {
        for (const Value& v : a)
            if (v.isNull()) RuntimeError(vb::err::InvalidUseOfNull);
        const QString text = Str(a[0]);
        const QString find = Str(a[1]);
        const QString with = Str(a[2]);
        const qsizetype start = a.size() > 3 ? Whole(a[3]) : 1;
        const qsizetype count = a.size() > 4 ? Whole(a[4]) : -1;
        const bool textCompare = a.size() > 5 && Whole(a[5]) == 1;
        if (start < 1 || count < -1) RuntimeError(vb::err::InvalidCall);
        // The result starts at `start`, as the language's Replace returns it.
        QString rest = start > text.size() ? QString() : text.mid(start - 1);
        if (find.isEmpty() || count == 0) return Value::String(rest);
        QString out;
        qsizetype from = 0;
        qsizetype done = 0;
        const Qt::CaseSensitivity cs = textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (;;) {
            if (count >= 0 && done >= count) break;
            const qsizetype at = rest.indexOf(find, from, cs);
            if (at < 0) break;
            out += rest.mid(from, at - from);
            out += with;
            from = at + find.size();
            ++done;
        }
        out += rest.mid(from);
        return Value::String(out);
    }

    const std::vector<Node>& nodes_;
    const std::vector<Value>& values_;
};

} // namespace

// ---------------------------------------------------------------- Expression

struct Expression::Impl {
    std::vector<Node> nodes;
    std::vector<int> references;
    int root = -1;
};

Expression::Expression() : d_(std::make_unique<Impl>()) {}
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::Expression(const Expression& o) : d_(std::make_unique<Impl>(*o.d_)) {}
Expression& Expression::operator=(const Expression& o)
{
    if (this != &o) d_ = std::make_unique<Impl>(*o.d_);
    return *this;
}

Expression Expression::Parse(const QString& text, bool allowReferences)
{
    if (text.size() > MaxLength) CompileError(err::TooComplex, QStringLiteral("Out of stack space"));
    Expression e;
    Parser p(text, allowReferences, e.d_->nodes, e.d_->references);
    e.d_->root = p.parseAll();
    return e;
}

const std::vector<int>& Expression::references() const
{
    return d_->references;
}

Value Expression::Evaluate(const std::vector<Value>& values) const
{
    if (d_->root < 0) CompileError(err::Syntax, QStringLiteral("Syntax error"));
    return Evaluator(d_->nodes, values).eval(d_->root);
}

Value Eval(const QString& text)
{
    return Expression::Parse(text).Evaluate();
}

QString TextoLiteral(const QString& text)
{
    return u'"' + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + u'"';
}

QString NumeroLiteral(double value)
{
    // Str always writes "." whatever the locale; only its leading blank goes.
    const QString t = vb::Trim(vb::Str(value));
    return value < 0 ? u'(' + t + u')' : t;
}

} // namespace vt::script
