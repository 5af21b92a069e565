#pragma once

#include <QString>

#include <memory>
#include <vector>

// The expression evaluator that stands in for the script control: it
// evaluates one expression of the script language (numbers, double-quoted
// texts, arithmetic, "&", comparisons, And/Or/Not/Xor and the built-in
// functions formulas and templates use) with the language's type rules.
// It has no statements, no assignment, no variables of its own and no access
// to objects, files or the program, so a text can never do more than
// compute a value. Errors are raised as vt::vb::VbError with the language's
// numbers: 6 overflow, 11 division by zero, 13 type mismatch, 94 invalid use
// of Null, 5 invalid argument; the compilation errors below for a text that
// is not an expression.
namespace vt::script {

namespace err {
constexpr int WrongArguments = 450;
constexpr int Undefined = 500;
constexpr int TooComplex = 28;
constexpr int Syntax = 1002;
constexpr int ExpectedParen = 1006;
constexpr int ExpectedEnd = 1025;
constexpr int Unterminated = 1033;
} // namespace err

// The error sources the script control reports.
QString RuntimeSource();
QString CompilationSource();

// Longest text and deepest nesting accepted; beyond them the text is refused
// (28) rather than risk the stack.
constexpr int MaxLength = 65536;
constexpr int MaxDepth = 200;
// Operators chained without parentheses ("1+1+1...") nest too: the parsed
// tree may be at most this high.
constexpr int MaxHeight = 1000;

class Value {
public:
    enum class Type { Empty, Null, Boolean, Number, String, Date };

    Value() = default;
    static Value Null() { Value v; v.type_ = Type::Null; return v; }
    static Value Boolean(bool b) { Value v; v.type_ = Type::Boolean; v.num_ = b ? -1 : 0; return v; }
    static Value Number(double d) { Value v; v.type_ = Type::Number; v.num_ = d; return v; }
    static Value Date(double d) { Value v; v.type_ = Type::Date; v.num_ = d; return v; }
    static Value String(const QString& s) { Value v; v.type_ = Type::String; v.str_ = s; return v; }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isEmpty() const { return type_ == Type::Empty; }
    bool isString() const { return type_ == Type::String; }
    // Number, Boolean and Date carry a number (a truth value is -1 or 0, a
    // date its serial).
    bool isNumeric() const { return type_ == Type::Number || type_ == Type::Boolean || type_ == Type::Date; }
    double number() const { return num_; }
    bool boolean() const { return num_ != 0; }
    const QString& string() const { return str_; }

    // The language's conversions: CDbl (13 for a text that is not a
    // number, 94 for Null), CStr (94 for Null), CBool (13, 94).
    double toNumber() const;
    QString toText() const;
    bool truth() const;

    bool operator==(const Value& o) const { return type_ == o.type_ && num_ == o.num_ && str_ == o.str_; }

private:
    Type type_ = Type::Empty;
    double num_ = 0;
    QString str_;
};

// A parsed expression, evaluated as often as wanted. With references
// allowed, "@" and three characters ("@001", "@-04") is a slot whose value
// the caller supplies at each evaluation: a formula is parsed once and run
// per row without reading its text again.
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    Expression(const Expression&);
    Expression& operator=(const Expression&);

    // Raises VbError (compilation errors) for a text that is not exactly
    // one expression.
    static Expression Parse(const QString& text, bool allowReferences = false);

    // The reference numbers in slot order ("@-04" is -4); a reference that
    // occurs twice has one slot.
    const std::vector<int>& references() const;
    // The slots' values in the order of references().
    Value Evaluate(const std::vector<Value>& values = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Parses and evaluates a text in one step.
Value Eval(const QString& text);

// A value written into an expression text so that it stays one value: a
// text as a double-quoted literal (inner quotes doubled), a number in the
// form the evaluator reads in every locale ("." decimals, a negative in
// parentheses so that no operator before it changes its sign).
QString TextoLiteral(const QString& text);
QString NumeroLiteral(double value);

} // namespace vt::script
