#pragma once

// Shared parts of the JET SQL runner: the attachments one statement makes,
// the schema facts the translation needs, and the steps it produces.

#include "platform/db/DbError.h"
#include "platform/db/JetSql.h"
#include "platform/db/JetTokens.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

struct sqlite3;

namespace vt::db::jet {

// Thrown where the translator meets a form it does not know: the statement
// then goes to SQLite as written.
struct NotUnderstood {};

// A reading position over a statement's tokens. The last token (the End)
// is never passed: reading beyond it keeps giving it.
class TokenCursor {
public:
    explicit TokenCursor(std::vector<Token> t) : t_(std::move(t)) {}

    const Token& peek(int k = 0) const { return t_[std::min(p_ + size_t(k), t_.size() - 1)]; }
    const Token& next()
    {
        const Token& t = t_[p_];
        if (p_ + 1 < t_.size())
            ++p_;
        return t;
    }
    bool accept(const char* w)
    {
        if (peek().word(w) || peek().op(w)) {
            next();
            return true;
        }
        return false;
    }
    void expect(const char* w)
    {
        if (!accept(w))
            throw NotUnderstood{};
    }
    bool atEnd() const { return peek().type == Tok::End || (peek().op(";") && peek(1).type == Tok::End); }

private:
    std::vector<Token> t_;
    size_t p_ = 0;
};

struct ColumnInfo {
    QString name;
    QString type;       // declared type, as written at creation
    QString collation;
    QString defaultSql; // the DEFAULT expression as SQLite keeps it
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
};

// The other files one statement uses, attached for its duration.
class Session {
public:
    // A session whose files stay attached for the connection's life (the
    // kept views) names them with another prefix; `defaultPassword` serves
    // the files whose reference names no password.
    explicit Session(sqlite3* db, bool persistent = false, const QString& defaultPassword = QString())
        : db_(db), persistent_(persistent), defaultPassword_(defaultPassword)
    {
    }
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    sqlite3* db() const { return db_; }
    // Attaches `path` (checking its password) and gives its alias; a path
    // attached before in this statement reuses its alias. Throws DbError.
    QString attach(const QString& path, const QString& password);
    // Detaches everything now (the statement's rows are all read).
    void release();
    // Keeps the attachments beyond this object (the union views use them).
    QStringList takeAliases();
    bool attachedAny() const { return !aliases_.isEmpty(); }

private:
    sqlite3* db_;
    bool persistent_ = false;
    QString defaultPassword_;
    QStringList aliases_;
    QStringList paths_;
};

// Columns of `table` in `schema` ("main", "temp" or an alias), empty when
// the table does not exist.
std::vector<ColumnInfo> tableColumns(sqlite3* db, const QString& schema, const QString& table);
bool tableExists(sqlite3* db, const QString& schema, const QString& table);

// Type of a declared JET column type, for conversions.
enum class JetType { Text, Memo, Double, Single, Long, Integer, Byte, Bool, DateTime, Counter, Other };
JetType jetTypeOf(const QString& declared);
bool isTextType(const QString& declared);

// Runs one SQLite statement without parameters; throws DbError.
void exec(sqlite3* db, const QString& sql);
// fromSqlite, with the layer's own conversion failures given their number.
DbError sqliteError(sqlite3* db, int rc);

// What one JET statement becomes.
struct Plan {
    std::vector<QString> steps; // SQLite statements to run in order; the last may be a query
    qint64 fixedRows = -1;      // rows affected when the layer ran the work itself
    bool done = false;          // the layer ran everything (DDL)
    // The JET declared type of each column of the query (see itemType), for
    // the columns SQLite declares none for; empty entries leave the value
    // to decide.
    std::vector<QString> columnTypes;
};

// Drops what the layer remembers of a connection that is being closed.
void forgetConnection(sqlite3* db);

// Files attached to the connection now (main and temp not counted), and how
// many SQLite allows.
int attachedCount(sqlite3* db);
int attachLimit(sqlite3* db);
// The alias of a file the kept views hold attached, or empty.
QString persistentAlias(sqlite3* db, const QString& path);

// The columns a SQLite SELECT gives, with the declared type and collation of
// the table column each comes from (empty for expressions; an autonumber
// reads as LONG).
std::vector<ColumnInfo> selectColumns(Session& session, const QString& sqliteSelect);

// The JET types of a kept view's columns (its first select's, see
// Plan::columnTypes), remembered for the connection while the view is
// built; SQLite would type a union view's columns by its last select.
void setViewTypes(sqlite3* db, const QString& view, const std::vector<QString>& types);
std::vector<QString> viewTypes(sqlite3* db, const QString& view);

// Drops a kept view; true when `name` was one.
bool dropKeptView(sqlite3* db, const QString& name);

// Translates; throws NotUnderstood or DbError. Files named by the statement
// are attached through `session`.
void translateStatement(Session& session, const QString& sql, Plan* plan);

// The JET DDL statements SQLite lacks or writes otherwise; true when `sql`
// was one of them (and has run). Throws DbError or NotUnderstood.
bool runDdl(sqlite3* db, const QString& sql);


// Makes sure the meta table exists in `schema`.
void ensureMeta(sqlite3* db, const QString& schema = QStringLiteral("main"));

// Message start of the errors the layer's own functions raise for a value
// that does not convert.
inline constexpr const char* kConvertError = "jet: cannot convert";
// Message start of the error for a text longer than its field.
inline constexpr const char* kTooLongError = "jet: field too small";
// Description start of the error for a file a statement names but that is missing.
inline constexpr const char* kMissingFile = "Could not find file";

} // namespace vt::db::jet
