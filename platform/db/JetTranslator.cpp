// Parses the JET statement forms the system writes into a small tree and
// writes them back as SQLite. Anything outside these forms throws
// NotUnderstood and reaches SQLite as written.

#include "platform/db/JetInternal.h"
#include "platform/db/JetTokens.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace vt::db::jet {

namespace {

struct Select;
using SelectP = std::shared_ptr<Select>;
struct Node;
using NodeP = std::shared_ptr<Node>;

struct Node {
    enum Kind {
        Num, Str, Date, Param, Null, Bool, Name, Star, Call, Unary, Binary, Between,
        InList, InSelect, Exists, SubSelect, IsNull, Paren, Raw
    } kind = Num;
    QString text;        // number, text, date, operator, function name
    QStringList parts;   // qualified name or star qualifier
    std::vector<NodeP> args;
    SelectP sub;
    bool negated = false;
    bool distinct = false;
};

struct From;
using FromP = std::shared_ptr<From>;
struct From {
    enum Kind { Table, Sub, Join, Paren } kind = Table;
    QString schema, table, alias;
    SelectP sub;
    QString joinType;
    FromP left, right;
    NodeP on;
};

struct Item {
    NodeP expr;
    QString alias;
};

struct OrderItem {
    NodeP expr;
    QString dir;
};

struct Select {
    bool distinct = false;
    QString top;
    std::vector<Item> items;
    QString intoSchema, intoTable;
    bool hasInto = false;
    std::vector<FromP> from;
    NodeP where;
    std::vector<NodeP> groupBy;
    NodeP having;
    std::vector<std::pair<QString, SelectP>> compound; // "UNION" / "UNION ALL" arms
    std::vector<OrderItem> orderBy;
};

const QSet<QString>& reserved()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "UNION",
                              "INTO", "IN", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER",
                              "AND", "OR", "NOT", "LIKE", "IS", "NULL", "BETWEEN", "EXISTS",
                              "DISTINCT", "TOP", "ASC", "DESC", "ALL", "SET", "VALUES", "INSERT",
                              "UPDATE", "DELETE", "MOD", "XOR", "TRUE", "FALSE", "PERCENT",
                              "DISTINCTROW", "TRANSFORM", "PIVOT", "WITH", "LIMIT", "CROSS",
                              "FULL", "NATURAL", "USING", "CASE", "WHEN", "THEN", "ELSE", "END",
                              "ESCAPE", "COLLATE", "EXCEPT", "INTERSECT", "CAST"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// Function names of JET whose SQLite name differs: SQLite's own function of
// the same name has other semantics, or the name is a keyword there.
const QHash<QString, QString>& functionNames()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("round"), QStringLiteral("jround")},
        {QStringLiteral("trim"), QStringLiteral("jtrim")},
        {QStringLiteral("ltrim"), QStringLiteral("jltrim")},
        {QStringLiteral("rtrim"), QStringLiteral("jrtrim")},
        {QStringLiteral("log"), QStringLiteral("jlog")},
        {QStringLiteral("date"), QStringLiteral("jdate")},
        {QStringLiteral("time"), QStringLiteral("jtime")},
        {QStringLiteral("format"), QStringLiteral("jformat")},
        {QStringLiteral("left"), QStringLiteral("jleft")},
        {QStringLiteral("right"), QStringLiteral("jright")},
        {QStringLiteral("int"), QStringLiteral("jint")},
        {QStringLiteral("len"), QStringLiteral("jlen")},
        {QStringLiteral("instr"), QStringLiteral("jinstr")},
        {QStringLiteral("replace"), QStringLiteral("jreplace")},
        {QStringLiteral("abs"), QStringLiteral("jabs")},
        {QStringLiteral("exp"), QStringLiteral("jexp")},
        {QStringLiteral("sqrt"), QStringLiteral("sqr")},
        {QStringLiteral("isnull"), QStringLiteral("jisnull")},
    };
    return map;
}

struct FileSpec {
    QString path;
    QString password;
};

// ";Database=path;PWD=p" and its relatives.
FileSpec parseConnect(const QString& s)
{
    FileSpec f;
    for (const QString& part : splitConnect(s)) {
        const int eq = int(part.indexOf(u'='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower(); // Qt form: a key name, not a value
        const QString value = connectValue(part.mid(eq + 1));
        if (key == QLatin1String("database") || key == QLatin1String("data source"))
            f.path = value;
        else if (key == QLatin1String("pwd") || key == QLatin1String("password")
                 || key == QLatin1String("jet oledb:database password"))
            f.password = value;
    }
    return f;
}

bool isFileName(const Token& t)
{
    return t.type == Tok::Quoted && t.text.startsWith(u';');
}

class Parser : public TokenCursor {
public:
    Parser(Session& s, std::vector<Token> toks) : TokenCursor(std::move(toks)), s_(s) {}
    int params_ = 0;

    bool isNameToken(const Token& t) const
    {
        return t.type == Tok::Quoted
            || (t.type == Tok::Name && !reserved().contains(t.text.toUpper()));
    }

    QString name()
    {
        const Token& t = peek();
        if (!isNameToken(t) || isFileName(t))
            throw NotUnderstood{};
        next();
        return t.text;
    }

    // A table name, possibly of another file: [;DATABASE=f].T, T IN 'f',
    // T IN '' [;Database=f;PWD=p].
    void tableName(QString* schema, QString* table)
    {
        schema->clear();
        if (isFileName(peek())) {
            const FileSpec f = parseConnect(next().text);
            expect(".");
            *schema = s_.attach(f.path, f.password);
            *table = name();
            return;
        }
        *table = name();
        if (peek().op(".") && isNameToken(peek(1))) {
            next();
            *schema = *table;
            *table = name();
        }
        inFile(schema);
    }

    // "IN 'path' [connect]" after a table name.
    void inFile(QString* schema)
    {
        if (peek().word("IN") && peek(1).type == Tok::Text) {
            next();
            FileSpec f;
            f.path = next().text;
            if (peek().type == Tok::Quoted) {
                const FileSpec c = parseConnect(next().text);
                if (f.path.isEmpty())
                    f.path = c.path;
                f.password = c.password;
            }
            if (f.path.isEmpty())
                throw NotUnderstood{};
            *schema = s_.attach(f.path, f.password);
        }
    }

    // ---- expressions, by JET's precedence ----
    NodeP expr() { return orExpr(); }

    NodeP binary(const QString& op, NodeP a, NodeP b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->text = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodeP orExpr()
    {
        NodeP a = andExpr();
        while (true) {
            if (accept("OR"))
                a = binary(QStringLiteral("OR"), a, andExpr());
            else if (accept("XOR")) {
                NodeP b = andExpr();
                a = binary(QStringLiteral("<>"), binary(QStringLiteral("<>"), a, zero()),
                           binary(QStringLiteral("<>"), b, zero()));
            } else
                return a;
        }
    }
    NodeP zero()
    {
        auto n = std::make_shared<Node>();
        n->text = QStringLiteral("0");
        return n;
    }
    NodeP andExpr()
    {
        NodeP a = notExpr();
        while (accept("AND"))
            a = binary(QStringLiteral("AND"), a, notExpr());
        return a;
    }
    NodeP notExpr()
    {
        if (accept("NOT")) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->text = QStringLiteral("NOT");
            n->args = {notExpr()};
            return n;
        }
        return comparison();
    }
    NodeP comparison()
    {
        if (peek().word("EXISTS")) {
            next();
            auto n = std::make_shared<Node>();
            n->kind = Node::Exists;
            expect("(");
            n->sub = select();
            expect(")");
            return n;
        }
        NodeP a = concat();
        while (true) {
            const Token& t = peek();
            if (t.type == Tok::Op
                && (t.text == u'=' || t.text == QLatin1String("<>") || t.text == u'<'
                    || t.text == u'>' || t.text == QLatin1String("<=") || t.text == QLatin1String(">=")
                    || t.text == QLatin1String("!=") || t.text == QLatin1String("=="))) {
                QString op = next().text;
                if (op == QLatin1String("!="))
                    op = QStringLiteral("<>");
                if (op == QLatin1String("=="))
                    op = QStringLiteral("=");
                a = binary(op, a, concat());
                continue;
            }
            bool neg = false;
            if (t.word("NOT") && (peek(1).word("LIKE") || peek(1).word("BETWEEN") || peek(1).word("IN"))) {
                next();
                neg = true;
            }
            if (accept("LIKE")) {
                a = binary(neg ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE"), a, concat());
                if (accept("ESCAPE"))
                    throw NotUnderstood{};
                continue;
            }
            if (accept("BETWEEN")) {
                auto n = std::make_shared<Node>();
                n->kind = Node::Between;
                n->negated = neg;
                NodeP lo = concat();
                expect("AND");
                n->args = {a, lo, concat()};
                a = n;
                continue;
            }
            if (accept("IN")) {
                auto n = std::make_shared<Node>();
                n->negated = neg;
                expect("(");
                if (peek().word("SELECT")) {
                    n->kind = Node::InSelect;
                    n->sub = select();
                    n->args = {a};
                } else {
                    n->kind = Node::InList;
                    n->args = {a};
                    if (!peek().op(")")) {
                        do
                            n->args.push_back(expr());
                        while (accept(","));
                    }
                }
                expect(")");
                a = n;
                continue;
            }
            if (neg)
                throw NotUnderstood{};
            if (accept("IS")) {
                auto n = std::make_shared<Node>();
                n->kind = Node::IsNull;
                n->negated = accept("NOT");
                expect("NULL");
                n->args = {a};
                a = n;
                continue;
            }
            return a;
        }
    }
    NodeP concat()
    {
        NodeP a = additive();
        while (accept("&"))
            a = binary(QStringLiteral("&"), a, additive());
        return a;
    }
    NodeP additive()
    {
        NodeP a = modulo();
        while (peek().op("+") || peek().op("-") || peek().op("||")) {
            const QString op = next().text;
            a = binary(op, a, modulo());
        }
        return a;
    }
    NodeP modulo()
    {
        NodeP a = intDiv();
        while (accept("MOD"))
            a = binary(QStringLiteral("MOD"), a, intDiv());
        return a;
    }
    NodeP intDiv()
    {
        NodeP a = multiplicative();
        while (accept("\\"))
            a = binary(QStringLiteral("\\"), a, multiplicative());
        return a;
    }
    NodeP multiplicative()
    {
        NodeP a = unary();
        while (peek().op("*") || peek().op("/") || peek().op("%")) {
            QString op = next().text;
            if (op == u'%')
                op = QStringLiteral("MOD");
            a = binary(op, a, unary());
        }
        return a;
    }
    NodeP unary()
    {
        if (peek().op("-") || peek().op("+")) {
            const QString op = next().text;
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->text = op;
            n->args = {unary()};
            return n;
        }
        return power();
    }
    NodeP power()
    {
        NodeP a = primary();
        while (accept("^")) {
            NodeP b;
            if (peek().op("-") || peek().op("+")) {
                const QString op = next().text;
                b = std::make_shared<Node>();
                b->kind = Node::Unary;
                b->text = op;
                b->args = {primary()};
            } else {
                b = primary();
            }
            a = binary(QStringLiteral("^"), a, b);
        }
        return a;
    }
    NodeP primary()
    {
        const Token t = peek();
        auto n = std::make_shared<Node>();
        switch (t.type) {
        case Tok::Number:
            next();
            n->kind = Node::Num;
            n->text = t.text;
            return n;
        case Tok::Text:
            next();
            n->kind = Node::Str;
            n->text = t.text;
            return n;
        case Tok::Date: {
            next();
            n->kind = Node::Date;
            if (!jetDateLiteral(t.text, &n->text))
                throw NotUnderstood{};
            return n;
        }
        case Tok::Param:
            next();
            n->kind = Node::Param;
            // Numbered in the order written, so that a translation may use
            // a parameter twice (the ties of TOP).
            n->text = QString::number(++params_); // Qt form: a parameter number in SQL text
            return n;
        case Tok::Punct:
            if (t.op("(")) {
                next();
                if (peek().word("SELECT")) {
                    n->kind = Node::SubSelect;
                    n->sub = select();
                } else {
                    n->kind = Node::Paren;
                    n->args = {expr()};
                }
                expect(")");
                return n;
            }
            throw NotUnderstood{};
        case Tok::Op:
            if (t.op("*")) {
                next();
                n->kind = Node::Star;
                return n;
            }
            throw NotUnderstood{};
        case Tok::Name:
            if (t.word("NULL")) {
                next();
                n->kind = Node::Null;
                return n;
            }
            if (t.word("TRUE") || t.word("FALSE")) {
                next();
                n->kind = Node::Bool;
                n->text = t.word("TRUE") ? QStringLiteral("-1") : QStringLiteral("0");
                return n;
            }
            if (peek(1).op("(") && (!reserved().contains(t.text.toUpper()) || t.word("LEFT") || t.word("RIGHT"))) {
                next();
                next();
                n->kind = Node::Call;
                n->text = t.text;
                if (accept("DISTINCT"))
                    n->distinct = true;
                if (peek().op("*") && peek(1).op(")")) {
                    next();
                    auto star = std::make_shared<Node>();
                    star->kind = Node::Star;
                    n->args.push_back(star);
                } else if (!peek().op(")")) {
                    do
                        n->args.push_back(expr());
                    while (accept(","));
                }
                expect(")");
                return n;
            }
            [[fallthrough]];
        case Tok::Quoted: {
            if (isFileName(t)) {
                next();
                const FileSpec f = parseConnect(t.text);
                n->parts.push_back(s_.attach(f.path, f.password));
                expect(".");
            } else {
                n->parts.push_back(name());
            }
            n->kind = Node::Name;
            while (peek().op(".")) {
                next();
                if (peek().op("*")) {
                    next();
                    n->kind = Node::Star;
                    return n;
                }
                n->parts.push_back(name());
            }
            return n;
        }
        default:
            throw NotUnderstood{};
        }
    }

    // ---- FROM ----
    FromP fromTerm()
    {
        if (accept("(")) {
            auto f = std::make_shared<From>();
            if (peek().word("SELECT")) {
                f->kind = From::Sub;
                f->sub = select();
                expect(")");
                accept("AS");
                if (isNameToken(peek()))
                    f->alias = name();
                return f;
            }
            f->kind = From::Paren;
            f->left = join();
            expect(")");
            return f;
        }
        auto f = std::make_shared<From>();
        f->kind = From::Table;
        tableName(&f->schema, &f->table);
        if (accept("AS"))
            f->alias = name();
        else if (isNameToken(peek()))
            f->alias = name();
        if (f->schema.isEmpty() && !f->alias.isEmpty())
            inFile(&f->schema);
        return f;
    }
    FromP join()
    {
        FromP a = fromTerm();
        while (true) {
            QString type;
            if (accept("INNER"))
                type = QStringLiteral("INNER JOIN");
            else if (accept("LEFT")) {
                accept("OUTER");
                type = QStringLiteral("LEFT JOIN");
            } else if (peek().word("RIGHT")) {
                throw NotUnderstood{}; // SQLite 3.40 has no RIGHT JOIN
            } else if (peek().word("JOIN"))
                type = QStringLiteral("JOIN");
            else
                return a;
            expect("JOIN");
            auto j = std::make_shared<From>();
            j->kind = From::Join;
            j->joinType = type;
            j->left = a;
            j->right = fromTerm();
            expect("ON");
            j->on = expr();
            a = j;
        }
    }

    // ---- SELECT ----
    SelectP selectCore()
    {
        expect("SELECT");
        auto s = std::make_shared<Select>();
        if (accept("DISTINCT"))
            s->distinct = true;
        else
            accept("ALL");
        if (accept("TOP")) {
            if (peek().type != Tok::Number)
                throw NotUnderstood{};
            s->top = next().text;
            if (peek().word("PERCENT"))
                throw NotUnderstood{};
        }
        do {
            Item it;
            it.expr = expr();
            if (accept("AS"))
                it.alias = name();
            else if (isNameToken(peek()) && it.expr->kind != Node::Star)
                it.alias = name();
            s->items.push_back(it);
        } while (accept(","));
        if (accept("INTO")) {
            s->hasInto = true;
            tableName(&s->intoSchema, &s->intoTable);
        }
        if (accept("FROM")) {
            do
                s->from.push_back(join());
            while (accept(","));
        }
        if (accept("WHERE"))
            s->where = expr();
        if (accept("GROUP")) {
            expect("BY");
            do
                s->groupBy.push_back(expr());
            while (accept(","));
        }
        if (accept("HAVING"))
            s->having = expr();
        return s;
    }

    SelectP select()
    {
        SelectP s = selectCore();
        while (peek().word("UNION")) {
            next();
            const QString op = accept("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            SelectP arm = selectCore();
            if (arm->hasInto)
                throw NotUnderstood{};
            s->compound.emplace_back(op, arm);
        }
        if (accept("ORDER")) {
            expect("BY");
            do {
                OrderItem o;
                o.expr = expr();
                if (accept("ASC"))
                    o.dir = QStringLiteral(" ASC");
                else if (accept("DESC"))
                    o.dir = QStringLiteral(" DESC");
                s->orderBy.push_back(o);
            } while (accept(","));
        }
        return s;
    }

    Session& s_;
};

// ---- writing SQLite ----

QString qualified(const QString& schema, const QString& table)
{
    return schema.isEmpty() ? quoteName(table) : quoteName(schema) + u'.' + quoteName(table);
}

class Writer {
public:
    explicit Writer(Session& s) : s_(s) {}

    // The tables a select reads, by the name its expressions use for them,
    // so that a text compared with a date column is read as a date.
    struct ScopeTable {
        QString ref, schema, table;
    };
    struct Scope {
        Writer& w;
        Scope(Writer& writer, const std::vector<FromP>& from) : w(writer)
        {
            std::vector<ScopeTable> tables;
            std::function<void(const FromP&)> add = [&](const FromP& f) {
                if (!f)
                    return;
                if (f->kind == From::Table)
                    tables.push_back({f->alias.isEmpty() ? f->table : f->alias, f->schema, f->table});
                add(f->left);
                add(f->right);
            };
            for (const FromP& f : from)
                add(f);
            w.scopes_.push_back(tables);
        }
        ~Scope() { w.scopes_.pop_back(); }
    };

    bool isDateColumn(const Node& n) { return jetTypeOf(columnType(n)) == JetType::DateTime; }

    // A text literal or a text column: JET's + joins two texts.
    bool isTextExpr(const Node& n)
    {
        if (n.kind == Node::Str)
            return true;
        if (n.kind == Node::Paren)
            return isTextExpr(*n.args[0]);
        return n.kind == Node::Name && isTextType(columnType(n));
    }

    // An expression whose value is a text by JET's rules: a text literal, a
    // text column, a text function or a concatenation.
    bool isTextValued(const Node& n)
    {
        static const QSet<QString> textFunctions = {
            QStringLiteral("mid"), QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("trim"),
            QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("ucase"), QStringLiteral("lcase"),
            QStringLiteral("format"), QStringLiteral("cstr"), QStringLiteral("replace")};
        switch (n.kind) {
        case Node::Str:
            return true;
        case Node::Name:
            return isTextType(columnType(n));
        case Node::Paren:
            return isTextValued(*n.args[0]);
        case Node::Call:
            return textFunctions.contains(callName(n));
        case Node::Binary:
            return n.text == u'&';
        default:
            return false;
        }
    }
    // A text-valued expression that is no column: it carries no collation
    // of its own in SQLite.
    bool isTextResult(const Node& n)
    {
        if (n.kind == Node::Paren)
            return isTextResult(*n.args[0]);
        return (n.kind == Node::Call || n.kind == Node::Binary) && isTextValued(n);
    }
    static QString callName(const Node& n)
    {
        QString lower = n.text.toLower();
        if (lower.endsWith(u'$')) // Mid$, Format$...: the text forms of the same functions
            lower.chop(1);
        return lower;
    }
    static bool isNumberLiteral(const Node& n)
    {
        if (n.kind == Node::Paren)
            return isNumberLiteral(*n.args[0]);
        return n.kind == Node::Num || (n.kind == Node::Unary && n.text == u'-' && isNumberLiteral(*n.args[0]));
    }

    // Dates are kept as texts: arithmetic on them must know they are dates.
    bool isDateExpr(const Node& n)
    {
        static const QSet<QString> dateFunctions = {QStringLiteral("now"), QStringLiteral("date"), QStringLiteral("time"),
                                                    QStringLiteral("datevalue"), QStringLiteral("cdate"), QStringLiteral("jetcdate"),
                                                    QStringLiteral("dateadd")};
        switch (n.kind) {
        case Node::Date:
            return true;
        case Node::Name:
            return isDateColumn(n);
        case Node::Paren:
            return isDateExpr(*n.args[0]);
        case Node::Call:
            return dateFunctions.contains(n.text.toLower());
        case Node::Binary:
            return (n.text == u'+' || n.text == u'-') && (isDateExpr(*n.args[0]) != isDateExpr(*n.args[1]));
        default:
            return false;
        }
    }

    // The JET type of a select item where SQLite declares none: dates for
    // date expressions, the column's own for Max/Min/First/Last of one.
    // Empty where the value decides.
    QString itemType(const Node& n)
    {
        if (n.kind == Node::Paren)
            return itemType(*n.args[0]);
        if (isDateExpr(n))
            return QStringLiteral("DATETIME");
        if (n.kind == Node::Name)
            return columnType(n);
        static const QSet<QString> sameType = {QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("first"),
                                               QStringLiteral("last")};
        if (n.kind == Node::Call && n.args.size() == 1 && sameType.contains(callName(n)))
            return itemType(*n.args[0]);
        return {};
    }
    // The types of a select's columns (a union's: its first select's); empty
    // when a star leaves the columns to SQLite (the star over a kept view
    // gives the view's).
    std::vector<QString> itemTypes(const Select& s)
    {
        Scope scope(*this, s.from);
        std::vector<QString> out;
        for (const Item& it : s.items) {
            if (it.expr->kind == Node::Star) {
                const std::vector<ScopeTable>& tables = scopes_.back();
                if (tables.size() != 1 || s.from.size() != 1 || s.from.front()->kind != From::Table)
                    return {};
                const std::vector<QString> kept = keptTypes(tables.front());
                if (kept.empty())
                    return {};
                out.insert(out.end(), kept.begin(), kept.end());
                continue;
            }
            out.push_back(itemType(*it.expr));
        }
        return out;
    }

    // The types the layer keeps for a view of the catalog (see JetSql.h).
    std::vector<QString> keptTypes(const ScopeTable& t)
    {
        if (!t.schema.isEmpty() && t.schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
            return {};
        return viewTypes(s_.db(), t.table);
    }

    // The declared type of the column a name reads, or empty.
    QString columnType(const Node& n)
    {
        if (n.kind != Node::Name || n.parts.isEmpty())
            return {};
        const QString col = n.parts.last();
        const QString qualifier = n.parts.size() >= 2 ? n.parts[n.parts.size() - 2] : QString();
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
            for (const ScopeTable& t : *scope) {
                if (!qualifier.isEmpty() && t.ref.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                const QString key = t.schema + u'.' + t.table;
                const std::vector<QString> kept = keptTypes(t);
                if (!columns_.contains(key)) // a kept view lies in temp
                    columns_.insert(key, tableColumns(s_.db(), kept.empty() ? t.schema : QStringLiteral("temp"), t.table));
                const std::vector<ColumnInfo>& cols = columns_[key];
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].name.compare(col, Qt::CaseInsensitive) == 0)
                        return i < kept.size() && !kept[i].isEmpty() ? kept[i] : cols[i].type;
            }
        return {};
    }

    // A text or parameter compared with a date column, as a stored date.
    QString asDateFor(const NodeP& column, const NodeP& value, const QString& sql)
    {
        if ((value->kind == Node::Str || value->kind == Node::Param) && isDateColumn(*column))
            return QStringLiteral("jetcdate(") + sql + u')';
        return sql;
    }

    static bool isLogical(const Node& n)
    {
        switch (n.kind) {
        case Node::Between:
        case Node::InList:
        case Node::InSelect:
        case Node::Exists:
        case Node::IsNull:
            return true;
        case Node::Unary:
            return n.text == QLatin1String("NOT");
        case Node::Paren:
            return isLogical(*n.args[0]);
        case Node::Binary: {
            static const QSet<QString> ops = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("="),
                                              QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                              QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("LIKE"),
                                              QStringLiteral("NOT LIKE")};
            return ops.contains(n.text);
        }
        default:
            return false;
        }
    }

    // An expression used as a value: JET's True is -1 where SQLite's is 1.
    QString value(const NodeP& n)
    {
        const QString sql = expr(n);
        return isLogical(*n) ? QStringLiteral("(-") + sql + u')' : sql;
    }

    QString expr(const NodeP& n)
    {
        switch (n->kind) {
        case Node::Num:
            return n->text.startsWith(u'.') ? u'0' + n->text : n->text;
        case Node::Str:
            return quoteText(n->text);
        case Node::Date:
            return quoteText(n->text);
        case Node::Param:
            return u'?' + n->text;
        case Node::Null:
            return QStringLiteral("NULL");
        case Node::Bool:
            return n->text;
        case Node::Name: {
            QStringList q;
            for (const QString& p : n->parts)
                q << quoteName(p);
            return q.join(u'.');
        }
        case Node::Star: {
            QStringList q;
            for (const QString& p : n->parts)
                q << quoteName(p);
            q << QStringLiteral("*");
            return q.join(u'.');
        }
        case Node::Call: {
            const QString lower = callName(*n);
            const QString fn = functionNames().value(lower, lower);
            QStringList a;
            for (const NodeP& x : n->args)
                a << value(x);
            const QString call = fn + u'(' + (n->distinct ? QStringLiteral("DISTINCT ") : QString())
                + a.join(QStringLiteral(", ")) + u')';
            // A text result groups, sorts and compares by JET's text rules.
            return isTextResult(*n) ? withJetText(call) : call;
        }
        case Node::Unary:
            if (n->text == QLatin1String("NOT"))
                return QStringLiteral("(NOT ") + expr(n->args[0]) + u')';
            return u'(' + n->text + value(n->args[0]) + u')';
        case Node::Paren:
            return u'(' + expr(n->args[0]) + u')';
        case Node::Raw:
            return n->text;
        case Node::Binary:
            return binary(n);
        case Node::Between:
            return u'(' + value(n->args[0]) + (n->negated ? QStringLiteral(" NOT") : QString())
                + QStringLiteral(" BETWEEN ") + asDateFor(n->args[0], n->args[1], value(n->args[1]))
                + QStringLiteral(" AND ") + asDateFor(n->args[0], n->args[2], value(n->args[2])) + u')';
        case Node::InList: {
            QStringList a;
            for (size_t i = 1; i < n->args.size(); ++i)
                a << value(n->args[i]);
            return u'(' + value(n->args[0]) + (n->negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                + a.join(QStringLiteral(", ")) + QStringLiteral("))");
        }
        case Node::InSelect:
            return u'(' + value(n->args[0]) + (n->negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                + select(*n->sub) + QStringLiteral("))");
        case Node::Exists:
            return QStringLiteral("EXISTS (") + select(*n->sub) + u')';
        case Node::SubSelect:
            return u'(' + select(*n->sub) + u')';
        case Node::IsNull:
            return u'(' + value(n->args[0]) + (n->negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        }
        throw NotUnderstood{};
    }

    static QString withJetText(const QString& sql) { return u'(' + sql + QStringLiteral(" COLLATE JETTEXT)"); }

    QString binary(const NodeP& n)
    {
        const QString& op = n->text;
        const bool logical = op == QLatin1String("AND") || op == QLatin1String("OR");
        const QString a = logical ? expr(n->args[0]) : value(n->args[0]);
        const QString b = logical ? expr(n->args[1]) : value(n->args[1]);
        if (op == u'&') {
            // A date joins in its regional text, as CStr gives it.
            const QString ca = isDateExpr(*n->args[0]) ? QStringLiteral("cstr(") + a + u')' : a;
            const QString cb = isDateExpr(*n->args[1]) ? QStringLiteral("cstr(") + b + u')' : b;
            return withJetText(QStringLiteral("jcat(") + ca + QStringLiteral(", ") + cb + u')');
        }
        if ((op == QLatin1String("LIKE") || op == QLatin1String("NOT LIKE")) && isDateColumn(*n->args[0]))
            // JET matches a date against a pattern in its text form.
            return QStringLiteral("(cstr(") + a + QStringLiteral(") ") + op + u' ' + b + u')';
        if (op == u'+' && (isTextExpr(*n->args[0]) || isTextExpr(*n->args[1])))
            return QStringLiteral("jplus(") + a + QStringLiteral(", ") + b + u')';
        if ((op == u'+' || op == u'-') && (isDateExpr(*n->args[0]) || isDateExpr(*n->args[1])))
            return QStringLiteral("jdatecalc('") + op + QStringLiteral("', ") + a + QStringLiteral(", ") + b + u')';
        if (op == u'/')
            return QStringLiteral("jdiv(") + a + QStringLiteral(", ") + b + u')';
        if (op == u'\\')
            return QStringLiteral("jidiv(") + a + QStringLiteral(", ") + b + u')';
        if (op == QLatin1String("MOD"))
            return QStringLiteral("jmod(") + a + QStringLiteral(", ") + b + u')';
        if (op == u'^')
            return QStringLiteral("jpow(") + a + QStringLiteral(", ") + b + u')';
        const bool compare = op == u'=' || op == QLatin1String("<>") || op == u'<' || op == u'>'
            || op == QLatin1String("<=") || op == QLatin1String(">=");
        const Node::Kind ka = n->args[0]->kind, kb = n->args[1]->kind;
        if (compare) {
            const Node& x = *n->args[0];
            const Node& y = *n->args[1];
            const Node::Kind kx = ka, ky = kb;
            // A text column against a number is JET's type mismatch.
            if ((ka == Node::Name && isNumberLiteral(y) && isTextType(columnType(x)))
                || (kb == Node::Name && isNumberLiteral(x) && isTextType(columnType(y))))
                throw DbError{err::CannotConvert, QStringLiteral("JetSql"),
                              QStringLiteral("Data type mismatch in criteria expression.")};
            // A text expression against a number compares as numbers; a
            // text that is no number matches nothing.
            if (isTextResult(x) && isNumberLiteral(y))
                return QStringLiteral("(jnum(") + a + QStringLiteral(") ") + op + u' ' + b + u')';
            if (isTextResult(y) && isNumberLiteral(x))
                return u'(' + a + u' ' + op + QStringLiteral(" jnum(") + b + QStringLiteral("))");
            // Against a parameter the bound value tells (it is written twice,
            // which its number allows).
            if (isTextResult(x) && ky == Node::Param)
                return QStringLiteral("(jnumfor(") + a + QStringLiteral(", ") + b + QStringLiteral(") COLLATE JETTEXT ") + op
                    + u' ' + b + u')';
            if (isTextResult(y) && kx == Node::Param)
                return u'(' + a + u' ' + op + QStringLiteral(" (jnumfor(") + b + QStringLiteral(", ") + a
                    + QStringLiteral(") COLLATE JETTEXT))");
        }
        if (compare && (ka == Node::Name || kb == Node::Name)) {
            const QString da = asDateFor(n->args[1], n->args[0], a);
            const QString db = asDateFor(n->args[0], n->args[1], b);
            if (da != a || db != b)
                return u'(' + da + u' ' + op + u' ' + db + u')';
        }
        if (compare && ((ka == Node::Str && kb != Node::Name) || (kb == Node::Str && ka != Node::Name))) {
            // Text compared with a literal follows JET's rules even where the
            // other side is an expression that carries no collation; a column
            // keeps its own, so that its index still serves.
            const QString la = ka == Node::Str ? a + QStringLiteral(" COLLATE JETTEXT") : a;
            const QString lb = kb == Node::Str ? b + QStringLiteral(" COLLATE JETTEXT") : b;
            return u'(' + la + u' ' + op + u' ' + lb + u')';
        }
        return u'(' + a + u' ' + op + u' ' + b + u')';
    }

    QString from(const FromP& f)
    {
        switch (f->kind) {
        case From::Table: {
            QString s = qualified(f->schema, f->table);
            if (!f->alias.isEmpty())
                s += QStringLiteral(" AS ") + quoteName(f->alias);
            else if (f->schema.startsWith(QLatin1String("jetf")) || f->schema.startsWith(QLatin1String("jetu")))
                s += QStringLiteral(" AS ") + quoteName(f->table);
            return s;
        }
        case From::Sub:
            return u'(' + select(*f->sub) + u')' + (f->alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteName(f->alias));
        case From::Paren:
            return u'(' + from(f->left) + u')';
        case From::Join:
            return from(f->left) + u' ' + f->joinType + u' ' + from(f->right) + QStringLiteral(" ON ") + expr(f->on);
        }
        throw NotUnderstood{};
    }

    QString item(const Item& it)
    {
        QString s = value(it.expr);
        if (it.expr->kind == Node::Str) // a text literal of a select list or a union arm
            s = withJetText(s);
        if (!it.alias.isEmpty())
            s += QStringLiteral(" AS ") + quoteName(it.alias);
        return s;
    }

    QString core(const Select& s, bool withItems = true, const QStringList& items = {})
    {
        Scope scope(*this, s.from);
        QString out = QStringLiteral("SELECT ");
        if (s.distinct)
            out += QStringLiteral("DISTINCT ");
        if (withItems) {
            QStringList a;
            for (const Item& it : s.items)
                a << item(it);
            out += a.join(QStringLiteral(", "));
        } else {
            out += items.join(QStringLiteral(", "));
        }
        out += tail(s);
        return out;
    }

    QString tail(const Select& s)
    {
        QString out;
        if (!s.from.empty()) {
            QStringList f;
            for (const FromP& x : s.from)
                f << from(x);
            out += QStringLiteral(" FROM ") + f.join(QStringLiteral(", "));
        }
        if (s.where)
            out += QStringLiteral(" WHERE ") + expr(s.where);
        if (!s.groupBy.empty()) {
            QStringList g;
            for (const NodeP& x : s.groupBy)
                g << value(x);
            out += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
        }
        if (s.having)
            out += QStringLiteral(" HAVING ") + expr(s.having);
        return out;
    }

    QString orderAndLimit(const Select& s, bool limit)
    {
        QString out;
        if (!s.orderBy.empty()) {
            QStringList o;
            for (const OrderItem& x : s.orderBy)
                o << value(x.expr) + x.dir;
            out += QStringLiteral(" ORDER BY ") + o.join(QStringLiteral(", "));
        }
        if (limit && !s.top.isEmpty())
            out += QStringLiteral(" LIMIT ") + s.top;
        return out;
    }

    bool isUniqueColumn(const Node& n)
    {
        if (n.kind != Node::Name || n.parts.isEmpty())
            return false;
        const QString col = n.parts.last();
        const QString qualifier = n.parts.size() >= 2 ? n.parts[n.parts.size() - 2] : QString();
        for (const ScopeTable& t : scopes_.back()) {
            if (!qualifier.isEmpty() && t.ref.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            // The table's key of one column: a code is unique under its
            // column's collation, the one its sort uses, so it has no ties
            // either.
            const std::vector<ColumnInfo> cols = tableColumns(s_.db(), t.schema, t.table);
            const auto keyColumns = std::count_if(cols.begin(), cols.end(), [](const ColumnInfo& c) { return c.primaryKey; });
            for (const ColumnInfo& c : cols)
                if (c.name.compare(col, Qt::CaseInsensitive) == 0)
                    return c.primaryKey && keyColumns == 1;
        }
        return false;
    }

    // JET's TOP n also returns the rows that tie with the n-th row on every
    // sort key: the rows not after the n-th in the sort order. Where one of
    // the keys is the table's own key no ties exist and TOP is SQLite's LIMIT.
    QString tieCondition(const Select& s)
    {
        bool ok = false;
        const int n = s.top.toInt(&ok); // Qt form: a row count in SQL text
        if (!ok || n < 1 || s.distinct || !s.groupBy.empty() || s.having || s.orderBy.empty() || s.from.empty())
            return {};
        Scope scope(*this, s.from);
        for (const OrderItem& o : s.orderBy)
            if (isUniqueColumn(*o.expr))
                return {};
        QStringList keys, order;
        std::vector<bool> desc;
        for (const OrderItem& o : s.orderBy) {
            NodeP key = o.expr;
            // A key by position or by a select item's alias sorts by that item.
            if (key->kind == Node::Num) {
                bool isIndex = false;
                const int i = key->text.toInt(&isIndex) - 1; // Qt form: a column position in SQL text
                if (!isIndex || i < 0 || size_t(i) >= s.items.size() || s.items[size_t(i)].expr->kind == Node::Star)
                    return {};
                key = s.items[size_t(i)].expr;
            }
            if (key->kind == Node::Name && key->parts.size() == 1)
                for (const Item& it : s.items)
                    if (!it.alias.isEmpty() && it.alias.compare(key->parts.front(), Qt::CaseInsensitive) == 0
                        && it.expr->kind != Node::Star)
                        key = it.expr;
            keys << value(key);
            desc.push_back(o.dir.contains(QLatin1String("DESC")));
            order << keys.back() + (desc.back() ? QStringLiteral(" DESC") : QString());
        }
        QStringList f;
        for (const FromP& x : s.from)
            f << from(x);
        QString tailSql = QStringLiteral(" FROM ") + f.join(QStringLiteral(", "));
        if (s.where)
            tailSql += QStringLiteral(" WHERE ") + expr(s.where);
        const QString offset = QStringLiteral(" LIMIT 1 OFFSET ") + QString::number(n - 1); // Qt form: an integer in SQL text
        const QString sorted = tailSql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + offset;
        // From the last key back: before the n-th row's value on this key,
        // or equal to it and not after it on the next keys. SQLite sorts
        // Null first, as JET does.
        QString cond;
        for (qsizetype i = keys.size() - 1; i >= 0; --i) {
            const QString& k = keys[i];
            const QString c = QStringLiteral("(SELECT ") + k + sorted + u')';
            const QString before = desc[size_t(i)]
                ? u'(' + k + QStringLiteral(" > ") + c + QStringLiteral(" OR (") + c + QStringLiteral(" IS NULL AND ") + k
                    + QStringLiteral(" IS NOT NULL))")
                : u'(' + k + QStringLiteral(" < ") + c + QStringLiteral(" OR (") + k + QStringLiteral(" IS NULL AND ") + c
                    + QStringLiteral(" IS NOT NULL))");
            const QString same = u'(' + k + QStringLiteral(" IS ") + c + u')';
            cond = cond.isEmpty() ? u'(' + before + QStringLiteral(" OR ") + same + u')'
                                  : u'(' + before + QStringLiteral(" OR (") + same + QStringLiteral(" AND ") + cond + QStringLiteral("))");
        }
        return QStringLiteral("(NOT EXISTS (SELECT 1") + tailSql + offset + QStringLiteral(") OR ") + cond + u')';
    }

    // The whole SELECT; `items` replaces the first core's select list.
    QString select(const Select& s, const QStringList* items = nullptr)
    {
        if (s.compound.empty() && !s.top.isEmpty()) {
            const QString cond = tieCondition(s);
            if (!cond.isEmpty()) {
                Select withTies = s;
                auto raw = std::make_shared<Node>();
                raw->kind = Node::Raw;
                raw->text = cond;
                if (s.where) {
                    auto both = std::make_shared<Node>();
                    both->kind = Node::Binary;
                    both->text = QStringLiteral("AND");
                    both->args = {s.where, raw};
                    withTies.where = both;
                } else {
                    withTies.where = raw;
                }
                return (items ? core(withTies, false, *items) : core(withTies)) + orderAndLimit(s, false);
            }
        }
        const QString first = items ? core(s, false, *items) : core(s);
        if (s.compound.empty())
            return first + orderAndLimit(s, true);
        // In a union, TOP belongs to its own select.
        auto arm = [](const QString& sql, const QString& top) {
            return top.isEmpty() ? sql : QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(" LIMIT ") + top + u')';
        };
        QString out = arm(first, s.top);
        for (const auto& [op, a] : s.compound)
            out += u' ' + op + u' ' + arm(core(*a), a->top);
        return out + orderAndLimit(s, false);
    }

    Session& s_;
    std::vector<std::vector<ScopeTable>> scopes_;
    QHash<QString, std::vector<ColumnInfo>> columns_;
};

struct ResultColumn {
    QString name;
    QString declType;
    QString originDb, originTable, originColumn;
    int firstRowType = SQLITE_NULL;
};

// The columns a SELECT gives, read from SQLite's own preparation of it.
std::vector<ResultColumn> resultColumns(sqlite3* db, const QString& sql, bool firstRow)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
    std::vector<ResultColumn> out;
    const int n = sqlite3_column_count(st);
    bool row = false;
    if (firstRow && sqlite3_bind_parameter_count(st) == 0)
        row = sqlite3_step(st) == SQLITE_ROW;
    for (int i = 0; i < n; ++i) {
        ResultColumn c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        c.declType = QString::fromUtf8(sqlite3_column_decltype(st, i));
        c.originDb = QString::fromUtf8(sqlite3_column_database_name(st, i));
        c.originTable = QString::fromUtf8(sqlite3_column_table_name(st, i));
        c.originColumn = QString::fromUtf8(sqlite3_column_origin_name(st, i));
        if (row)
            c.firstRowType = sqlite3_column_type(st, i);
        out.push_back(c);
    }
    sqlite3_finalize(st);
    return out;
}

QString columnDefinition(const ColumnInfo& c)
{
    QString d = quoteName(c.name) + u' ';
    if (c.autoIncrement)
        return d + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    d += c.type.isEmpty() ? QStringLiteral("TEXT(255)") : c.type;
    if (!c.collation.isEmpty() && c.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
        d += QStringLiteral(" COLLATE ") + c.collation;
    else if (isTextType(c.type) || c.type.isEmpty())
        d += QStringLiteral(" COLLATE JETTEXT");
    return d;
}

const ColumnInfo* findColumn(const std::vector<ColumnInfo>& cols, const QString& name)
{
    for (const ColumnInfo& c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A value written into a column: text going into a date column is turned
// into the stored date form by the layer, as JET converts it.
// A value written into a column, converted as JET converts it: text into a
// date becomes the stored date form, text into a number its value, and a
// text longer than its field an error. A value read from a column of the
// same type goes as it is.
QString valueFor(const ColumnInfo* target, const QString& sql, const QString& sourceType = QString())
{
    if (!target)
        return sql;
    if (!sourceType.isEmpty() && sourceType.simplified().compare(target->type.simplified(), Qt::CaseInsensitive) == 0) // Qt form: type names
        return sql;
    switch (jetTypeOf(target->type)) {
    case JetType::DateTime:
        return QStringLiteral("jetcdate(") + sql + u')';
    case JetType::Double:
    case JetType::Single:
    case JetType::Long:
    case JetType::Integer:
    case JetType::Byte:
    case JetType::Bool:
        return QStringLiteral("jet_store(") + sql + QStringLiteral(", ") + quoteText(target->type) + u')';
    case JetType::Text:
        if (target->type.contains(u'('))
            return QStringLiteral("jet_store(") + sql + QStringLiteral(", ") + quoteText(target->type) + u')';
        return sql;
    default:
        return sql;
    }
}

// A counter copied by SELECT ... INTO keeps its values, so that SQLite keeps
// the rows in their old counter order, not in the statement's. The
// statement's order (plain columns only) is kept in __jet_meta (kind
// 'order'), for the next rebuild of the table to copy the rows in it: the
// renumbering drops the counter and adds a new one, which JET numbers in
// the order the rows were written.
void rememberOrder(Session& session, const Select& s, bool hasCounter, Plan* plan)
{
    const bool main = s.intoSchema.isEmpty() || s.intoSchema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0;
    if (!main)
        return;
    QStringList keys;
    for (const OrderItem& o : s.orderBy) {
        if (o.expr->kind != Node::Name)
            return;
        keys << o.expr->parts.last() + (o.dir.contains(QLatin1String("DESC")) ? QStringLiteral(" DESC") : QString());
    }
    const bool had = tableExists(session.db(), QStringLiteral("main"), QStringLiteral("__jet_meta"));
    if (!hasCounter || keys.isEmpty()) {
        if (had)
            plan->steps.push_back(QStringLiteral("DELETE FROM main.__jet_meta WHERE kind = 'order' AND name = ")
                                  + quoteText(s.intoTable) + QStringLiteral(" COLLATE NOCASE"));
        return;
    }
    ensureMeta(session.db());
    plan->steps.push_back(QStringLiteral("INSERT OR REPLACE INTO main.__jet_meta(kind, name, value) VALUES ('order', ")
                          + quoteText(s.intoTable) + QStringLiteral(", ") + quoteText(keys.join(u'\n')) + u')');
}

void selectInto(Session& session, Select& s, Plan* plan)
{
    Writer w(session);
    const QString selectSql = w.select(s);
    const std::vector<ResultColumn> cols = resultColumns(session.db(), selectSql, true);
    QStringList defs, names;
    QSet<QString> seen;
    bool hasCounter = false;
    for (const ResultColumn& r : cols) {
        ColumnInfo c;
        c.name = r.name;
        if (seen.contains(r.name.toUpper()))
            throw DbError{err::MultipleStep, QStringLiteral("JetSql"),
                          QStringLiteral("The field '%1' already exists in the table.").arg(r.name)};
        seen.insert(r.name.toUpper());
        if (!r.originTable.isEmpty()) {
            const std::vector<ColumnInfo> src = tableColumns(session.db(), r.originDb, r.originTable);
            if (const ColumnInfo* o = findColumn(src, r.originColumn)) {
                c.type = o->type;
                c.collation = o->collation;
                c.autoIncrement = o->autoIncrement;
                hasCounter = hasCounter || o->autoIncrement;
            }
        }
        if (c.type.isEmpty() && !c.autoIncrement) {
            switch (r.firstRowType) {
            case SQLITE_INTEGER:
                c.type = QStringLiteral("LONG");
                break;
            case SQLITE_FLOAT:
                c.type = QStringLiteral("DOUBLE");
                break;
            default:
                c.type = QStringLiteral("TEXT(255)");
            }
        }
        defs << columnDefinition(c);
        names << quoteName(r.name);
    }
    const QString target = qualified(s.intoSchema, s.intoTable);
    plan->steps.push_back(QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')');
    rememberOrder(session, s, hasCounter, plan);
    plan->steps.push_back(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") ")
                          + selectSql);
}

// INSERT INTO t [(cols)] VALUES (...) | SELECT ...
void insertStatement(Session& session, Parser& p, Plan* plan)
{
    p.expect("INTO");
    QString schema, table;
    p.tableName(&schema, &table);
    const std::vector<ColumnInfo> target = tableColumns(session.db(), schema.isEmpty() ? QStringLiteral("main") : schema, table);
    QStringList cols;
    if (p.peek().op("(") && !p.peek(1).word("SELECT")) {
        p.next();
        do
            cols << p.name();
        while (p.accept(","));
        p.expect(")");
    }
    Writer w(session);
    const QString head = QStringLiteral("INSERT INTO ") + qualified(schema, table);
    auto colList = [](const QStringList& c) {
        QStringList q;
        for (const QString& x : c)
            q << quoteName(x);
        return QStringLiteral(" (") + q.join(QStringLiteral(", ")) + u')';
    };
    if (p.accept("VALUES")) {
        p.expect("(");
        std::vector<NodeP> values;
        do
            values.push_back(p.expr());
        while (p.accept(","));
        p.expect(")");
        if (!p.atEnd())
            throw NotUnderstood{};
        QStringList v;
        for (size_t i = 0; i < values.size(); ++i) {
            const ColumnInfo* c = nullptr;
            if (!cols.isEmpty())
                c = i < size_t(cols.size()) ? findColumn(target, cols[int(i)]) : nullptr;
            else if (i < target.size())
                c = &target[i];
            v << valueFor(c, w.value(values[i]));
        }
        plan->steps.push_back(head + (cols.isEmpty() ? QString() : colList(cols)) + QStringLiteral(" VALUES (")
                              + v.join(QStringLiteral(", ")) + u')');
        return;
    }
    if (p.peek().op("(") && p.peek(1).word("SELECT"))
        throw NotUnderstood{};
    SelectP s = p.select();
    if (!p.atEnd() || s->hasInto)
        throw NotUnderstood{};
    if (target.empty() || !s->compound.empty()) {
        plan->steps.push_back(head + (cols.isEmpty() ? QString() : colList(cols)) + u' ' + w.select(*s));
        return;
    }
    Writer::Scope scope(w, s->from); // the source columns' types
    if (!cols.isEmpty()) {
        // Columns named: positional, converted where they go to another type.
        const bool stars = std::any_of(s->items.begin(), s->items.end(), [](const Item& i) { return i.expr->kind == Node::Star; });
        QStringList items;
        if (!stars && s->items.size() == size_t(cols.size())) {
            for (size_t i = 0; i < s->items.size(); ++i)
                items << valueFor(findColumn(target, cols[int(i)]), w.value(s->items[i].expr), w.columnType(*s->items[i].expr));
            plan->steps.push_back(head + colList(cols) + u' ' + w.select(*s, &items));
        } else {
            plan->steps.push_back(head + colList(cols) + u' ' + w.select(*s));
        }
        return;
    }
    // No column list: JET appends by column name. Each select item gives one
    // column, each star the columns SQLite expands it to.
    QStringList items, names;
    QSet<QString> used;
    bool allMatched = true;
    for (const Item& it : s->items) {
        struct Produced {
            QString name, sql, type;
        };
        std::vector<Produced> produced;
        if (it.expr->kind == Node::Star) {
            Select probe = *s;
            probe.items = {it};
            probe.compound.clear();
            probe.orderBy.clear();
            probe.top.clear();
            probe.where.reset();
            probe.groupBy.clear();
            probe.having.reset();
            const std::vector<ResultColumn> rc = resultColumns(session.db(), w.select(probe) + QStringLiteral(" LIMIT 0"), false);
            for (const ResultColumn& r : rc) {
                QStringList q;
                for (const QString& part : it.expr->parts)
                    q << quoteName(part);
                q << quoteName(r.name);
                produced.push_back({r.name, q.join(u'.'), r.declType});
            }
            for (const auto& [n, e, type] : produced) {
                const ColumnInfo* c = findColumn(target, n);
                if (!c || used.contains(c->name.toUpper()))
                    continue; // the target has no such column: JET leaves it out
                used.insert(c->name.toUpper());
                names << c->name;
                items << valueFor(c, e, type);
            }
        } else {
            QString n = it.alias;
            if (n.isEmpty() && it.expr->kind == Node::Name)
                n = it.expr->parts.last();
            const ColumnInfo* c = n.isEmpty() ? nullptr : findColumn(target, n);
            if (!c) {
                allMatched = false;
                break;
            }
            used.insert(c->name.toUpper());
            names << c->name;
            items << valueFor(c, w.value(it.expr), w.columnType(*it.expr));
        }
    }
    if (!allMatched || names.isEmpty()) {
        plan->steps.push_back(head + u' ' + w.select(*s));
        return;
    }
    plan->steps.push_back(head + colList(names) + u' ' + w.select(*s, &items));
}

void updateStatement(Session& session, Parser& p, Plan* plan)
{
    QString schema, table;
    p.tableName(&schema, &table);
    QString alias;
    if (p.accept("AS"))
        alias = p.name();
    if (p.peek().word("INNER") || p.peek().word("LEFT") || p.peek().op(","))
        throw NotUnderstood{};
    p.expect("SET");
    const std::vector<ColumnInfo> target = tableColumns(session.db(), schema.isEmpty() ? QStringLiteral("main") : schema, table);
    Writer w(session);
    auto self = std::make_shared<From>();
    self->schema = schema;
    self->table = table;
    self->alias = alias;
    Writer::Scope scope(w, {self});
    QStringList sets;
    do {
        QString col = p.name();
        while (p.accept("."))
            col = p.name(); // T.col: the column of the updated table
        p.expect("=");
        sets << quoteName(col) + QStringLiteral(" = ") + valueFor(findColumn(target, col), w.value(p.expr()));
    } while (p.accept(","));
    QString out = QStringLiteral("UPDATE ") + qualified(schema, table);
    if (!alias.isEmpty())
        out += QStringLiteral(" AS ") + quoteName(alias);
    out += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (p.accept("WHERE"))
        out += QStringLiteral(" WHERE ") + w.expr(p.expr());
    if (!p.atEnd())
        throw NotUnderstood{};
    plan->steps.push_back(out);
}

void deleteStatement(Session& session, Parser& p, Plan* plan)
{
    QString qualifier;
    if (p.accept("*")) {
    } else if (!p.peek().word("FROM")) {
        qualifier = p.name();
        if (p.accept(".")) {
            p.expect("*");
        }
    }
    p.expect("FROM");
    std::vector<FromP> from;
    do
        from.push_back(p.join());
    while (p.accept(","));
    NodeP where;
    if (p.accept("WHERE"))
        where = p.expr();
    if (!p.atEnd())
        throw NotUnderstood{};
    Writer w(session);
    Writer::Scope scope(w, from);
    if (from.size() == 1 && from[0]->kind == From::Table) {
        QString out = QStringLiteral("DELETE FROM ") + qualified(from[0]->schema, from[0]->table);
        if (!from[0]->alias.isEmpty())
            out += QStringLiteral(" AS ") + quoteName(from[0]->alias);
        if (where)
            out += QStringLiteral(" WHERE ") + w.expr(where);
        plan->steps.push_back(out);
        return;
    }
    // A join: the rows of the named table that the join selects.
    std::function<FromP(const FromP&)> find = [&](const FromP& f) -> FromP {
        if (!f)
            return nullptr;
        if (f->kind == From::Table) {
            if (qualifier.isEmpty() || f->alias.compare(qualifier, Qt::CaseInsensitive) == 0
                || (f->alias.isEmpty() && f->table.compare(qualifier, Qt::CaseInsensitive) == 0))
                return f;
            return nullptr;
        }
        if (FromP l = find(f->left))
            return l;
        return find(f->right);
    };
    FromP t;
    for (const FromP& f : from)
        if ((t = find(f)))
            break;
    if (!t)
        throw NotUnderstood{};
    const QString ref = quoteName(t->alias.isEmpty() ? t->table : t->alias);
    QStringList f;
    for (const FromP& x : from)
        f << w.from(x);
    QString sub = QStringLiteral("SELECT ") + ref + QStringLiteral(".rowid FROM ") + f.join(QStringLiteral(", "));
    if (where)
        sub += QStringLiteral(" WHERE ") + w.expr(where);
    plan->steps.push_back(QStringLiteral("DELETE FROM ") + qualified(t->schema, t->table) + QStringLiteral(" WHERE rowid IN (") + sub + u')');
}

} // namespace

std::vector<ColumnInfo> selectColumns(Session& session, const QString& sqliteSelect)
{
    std::vector<ColumnInfo> out;
    for (const ResultColumn& r : resultColumns(session.db(), sqliteSelect, false)) {
        ColumnInfo c;
        c.name = r.name;
        if (!r.originTable.isEmpty()) {
            const std::vector<ColumnInfo> src = tableColumns(session.db(), r.originDb, r.originTable);
            if (const ColumnInfo* o = findColumn(src, r.originColumn)) {
                c.type = o->autoIncrement ? QStringLiteral("LONG") : o->type;
                c.collation = o->collation;
            }
        }
        out.push_back(c);
    }
    return out;
}

void translateStatement(Session& session, const QString& sql, Plan* plan)
{
    std::vector<Token> toks;
    if (!tokenize(sql, &toks))
        throw NotUnderstood{};
    Parser p(session, toks);
    const Token first = p.peek();
    if (first.word("SELECT")) {
        SelectP s = p.select();
        if (!p.atEnd())
            throw NotUnderstood{};
        if (s->hasInto) {
            selectInto(session, *s, plan);
            return;
        }
        Writer w(session);
        plan->steps.push_back(w.select(*s));
        plan->columnTypes = w.itemTypes(*s);
        return;
    }
    if (first.word("INSERT")) {
        p.next();
        insertStatement(session, p, plan);
        return;
    }
    if (first.word("UPDATE")) {
        p.next();
        updateStatement(session, p, plan);
        return;
    }
    if (first.word("DELETE")) {
        p.next();
        deleteStatement(session, p, plan);
        return;
    }
    throw NotUnderstood{};
}

} // namespace vt::db::jet
