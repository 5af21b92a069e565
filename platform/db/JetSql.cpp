#include "platform/db/JetSql.h"

#include "platform/db/JetInternal.h"
#include "platform/db/JetPassword.h"
#include "platform/db/SqlAuthorizer.h"
#include "platform/db/JetTokens.h"
#include "platform/files/Files.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace vt::db::jet {

namespace {

const QString kSource = QStringLiteral("JetSql");

int g_aliasCounter = 0;

QString stripEnd(const QString& sql)
{
    int n = int(sql.size());
    while (n > 0 && (sql[n - 1].isSpace() || sql[n - 1] == u';'))
        --n;
    return sql.left(n);
}

QString text(sqlite3_stmt* st, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p) : QString();
}

int bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return sqlite3_bind_null(st, i);
    QString s;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::UChar:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, i, v.toDouble()); // Qt form: the variant holds a number already
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        s = isoDateTime(d.year(), d.month(), d.day(), 0, 0, 0);
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        s = isoDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
        break;
    }
    case QMetaType::QTime: { // a time alone is a time of day 0
        const QTime t = v.toTime();
        s = isoDateTime(1899, 12, 30, t.hour(), t.minute(), t.second());
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default:
        s = v.toString();
    }
    const QByteArray u = s.toUtf8();
    return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A translated statement kept by its JET text; `busy` while a Statement
// reads its rows, `dropped` once the cache let it go meanwhile (the reader
// then finalizes it).
struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    QStringList types;
    std::shared_ptr<Described> described;
    bool busy = false;
    bool dropped = false;
};

class JetStatement : public Statement {
public:
    explicit JetStatement(sqlite3* db) : session(db) {}
    ~JetStatement() override
    {
        if (cached_) {
            sqlite3_reset(stmt_);
            cached_->busy = false;
            if (cached_->dropped)
                sqlite3_finalize(stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
        session.release();
    }
    sqlite3_stmt* stmt() const override { return stmt_; }
    qint64 rowsAffected() const override { return rows_; }
    QStringList columnTypes() const override { return types_; }
    Described* described() const override { return cached_ ? cached_->described.get() : nullptr; }

    Session session;
    QStringList types_;
    sqlite3_stmt* stmt_ = nullptr;
    qint64 rows_ = 0;
    std::shared_ptr<CachedStatement> cached_;
};

// The translated statements of each connection, by their JET text: a
// statement the system runs again and again (a query per page, a row
// written per line) is translated and prepared once, then reset and bound
// afresh. Only a statement that became one SQLite statement naming no other
// file is kept. The translation reads the schema (column types, views), so
// a connection's statements are dropped when its schema may have changed:
// the layer's own DDL, a statement passed to SQLite untranslated, a file
// attached or detached, a kept view made or dropped, the handle given out,
// and any change of main's schema cookie (another connection's).
struct StatementCache {
    QHash<QString, std::shared_ptr<CachedStatement>> byText;
    int cookie = -1;
    sqlite3_stmt* cookieStmt = nullptr;
    // What the connection's translations depend on (see schemaKey); made
    // again whenever the statements are dropped.
    bool keyRead = false;
    QByteArray schemaKey;
};

constexpr int kCachedStatements = 128;

QHash<sqlite3*, StatementCache>& statementCaches()
{
    // Never destroyed: a connection held by a program-wide object closes
    // after the function statics are gone, at exit.
    static auto* caches = new QHash<sqlite3*, StatementCache>;
    return *caches;
}

void dropStatements(StatementCache& c)
{
    c.keyRead = false;
    c.schemaKey.clear();
    for (const auto& e : std::as_const(c.byText)) {
        if (e->busy)
            e->dropped = true;
        else
            sqlite3_finalize(e->stmt);
    }
    c.byText.clear();
}

// The schema version of main, read now (another connection's change shows
// in it); false when unreadable.
bool readCookie(sqlite3* db, StatementCache& c, int* out)
{
    const OwnStatements own;
    if (!c.cookieStmt
        && sqlite3_prepare_v3(db, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &c.cookieStmt, nullptr)
            != SQLITE_OK) {
        sqlite3_finalize(c.cookieStmt);
        c.cookieStmt = nullptr;
        return false;
    }
    const bool ok = sqlite3_step(c.cookieStmt) == SQLITE_ROW;
    *out = ok ? sqlite3_column_int(c.cookieStmt, 0) : -1;
    sqlite3_reset(c.cookieStmt);
    return ok;
}

// The connection's cache, emptied first when the schema changed since the
// statements in it were translated.
StatementCache* currentCache(sqlite3* db)
{
    const auto it = statementCaches().find(db);
    if (it == statementCaches().end())
        return nullptr;
    StatementCache& c = *it;
    int now;
    if (!readCookie(db, c, &now)) {
        dropStatements(c);
        return nullptr;
    }
    if (now != c.cookie) {
        dropStatements(c);
        c.cookie = now;
    }
    return &c;
}

// The translations shared by every connection on a file of one
// schema: a report opens hundreds of sheets made from one model and runs
// the same text on each. Keyed by the schema (schemaKey) and the JET text.
struct SharedPlan {
    QByteArray sql;
    QStringList types;
    std::shared_ptr<Described> described;
};

constexpr int kSharedPlans = 256;

QHash<QByteArray, SharedPlan>& sharedPlans()
{
    static auto* plans = new QHash<QByteArray, SharedPlan>;
    return *plans;
}

QByteArray sharedKey(const QByteArray& schemaKey, const QString& jetSql)
{
    return schemaKey + jetSql.toUtf8();
}

} // namespace

void keepStatements(sqlite3* db)
{
    statementCaches()[db];
}

void statementsChanged(sqlite3* db)
{
    auto it = statementCaches().find(db);
    if (it != statementCaches().end())
        dropStatements(*it);
}

namespace {
} // namespace

// ---- shared helpers ----

DbError sqliteError(sqlite3* db, int rc)
{
    DbError e = fromSqlite(db, rc, kSource);
    if (db && QString::fromUtf8(sqlite3_errmsg(db)).startsWith(QLatin1String(kConvertError))) {
        e.number = err::CannotConvert;
        e.description = QStringLiteral("Data type conversion error. (") + QString::fromUtf8(sqlite3_errmsg(db)) + u')';
    }
    if (db && QString::fromUtf8(sqlite3_errmsg(db)).startsWith(QLatin1String(kTooLongError))) {
        e.number = err::MultipleStep;
        e.description = QStringLiteral("The field is too small to accept the amount of data you attempted to add. (")
            + QString::fromUtf8(sqlite3_errmsg(db)) + u')';
    }
    if (!e.isError())
        e = DbError{err::Unspecified, kSource, QString::fromUtf8(sqlite3_errstr(rc))};
    return e;
}

void exec(sqlite3* db, const QString& sql)
{
    const QByteArray u = sql.toUtf8();
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
}

Session::~Session()
{
    release();
}

int attachedCount(sqlite3* db)
{
    // The engine numbers its schemas: main, temp, then the attached files.
    int n = 0;
    while (sqlite3_db_name(db, n + 2))
        ++n;
    return n;
}

int attachLimit(sqlite3* db)
{
    return sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
}

QString persistentAlias(sqlite3* db, const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    sqlite3_stmt* st = nullptr;
    QString alias;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = text(st, 1);
            if (name.startsWith(QLatin1String("jetu")) && QFileInfo(text(st, 2)).canonicalFilePath() == wanted) {
                alias = name;
                break;
            }
        }
    sqlite3_finalize(st);
    return alias;
}

namespace {
void detachPending(sqlite3* db);
} // namespace

QString Session::attach(const QString& rawPath, const QString& givenPassword)
{
    const OwnStatements own;
    detachPending(db_);
    const QString path = files::resolve(files::normalizeSeparators(rawPath));
    const QString password = givenPassword.isEmpty() ? defaultPassword_ : givenPassword;
    for (int i = 0; i < paths_.size(); ++i)
        if (paths_[i] == path)
            return aliases_[i];
    if (!QFileInfo(path).isFile())
        throw DbError{err::Unspecified, kSource,
                      QLatin1String(kMissingFile) + QStringLiteral(" '%1'.").arg(path)};
    // A file the kept views hold already serves this statement as well.
    if (const QString held = persistentAlias(db_, path); !held.isEmpty()) {
        if (DbError e = verifyJetPassword(db_, held, password))
            throw e;
        return held;
    }
    const QString alias = (persistent_ ? QStringLiteral("jetu%1") : QStringLiteral("jetf%1")).arg(++g_aliasCounter);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("ATTACH DATABASE ? AS ") + quoteName(alias)).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray p = path.toUtf8();
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        DbError e = sqliteError(db_, rc);
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
    statementsChanged(db_);
    aliases_ << alias;
    paths_ << path;
    // Reading the schema now turns a file that is no database into 3049 here.
    sqlite3_stmt* probe = nullptr;
    const QByteArray q = (QStringLiteral("SELECT count(*) FROM ") + quoteName(alias) + QStringLiteral(".sqlite_master")).toUtf8();
    rc = sqlite3_prepare_v2(db_, q.constData(), -1, &probe, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db_);
    DbError e = rc == SQLITE_OK ? DbError{} : sqliteError(db_, rc);
    sqlite3_finalize(probe);
    if (!e)
        e = verifyJetPassword(db_, alias, password);
    if (e) {
        const QByteArray d = (QStringLiteral("DETACH DATABASE ") + quoteName(alias)).toUtf8();
        sqlite3_exec(db_, d.constData(), nullptr, nullptr, nullptr);
        aliases_.removeLast();
        paths_.removeLast();
        throw e;
    }
    return alias;
}

namespace {

// Files SQLite would not detach yet: inside a transaction a file that has
// been read stays part of it until it ends.
QHash<sqlite3*, QStringList>& pendingDetach()
{
    // Never destroyed, as the kept statements' table (a connection may close at exit).
    static auto* pending = new QHash<sqlite3*, QStringList>;
    return *pending;
}

bool detach(sqlite3* db, const QString& alias)
{
    const OwnStatements own;
    const QByteArray sql = (QStringLiteral("DETACH DATABASE ") + quoteName(alias)).toUtf8();
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok)
        statementsChanged(db);
    return ok;
}

void detachPending(sqlite3* db)
{
    auto it = pendingDetach().find(db);
    if (it == pendingDetach().end())
        return;
    QStringList left;
    for (const QString& a : *it)
        if (!detach(db, a))
            left << a;
    if (left.isEmpty())
        pendingDetach().erase(it);
    else
        *it = left;
}

} // namespace

namespace {

QHash<sqlite3*, QHash<QString, std::vector<QString>>>& keptViewTypes()
{
    // Never destroyed, as the kept statements' table (a connection may close at exit).
    static auto* types = new QHash<sqlite3*, QHash<QString, std::vector<QString>>>;
    return *types;
}

} // namespace

void setViewTypes(sqlite3* db, const QString& view, const std::vector<QString>& types)
{
    if (types.empty())
        keptViewTypes()[db].remove(view.toUpper());
    else
        keptViewTypes()[db].insert(view.toUpper(), types);
}

std::vector<QString> viewTypes(sqlite3* db, const QString& view)
{
    const auto it = keptViewTypes().constFind(db);
    return it == keptViewTypes().constEnd() ? std::vector<QString>() : it->value(view.toUpper());
}

void forgetConnection(sqlite3* db)
{
    pendingDetach().remove(db);
    keptViewTypes().remove(db);
    auto it = statementCaches().find(db);
    if (it != statementCaches().end()) {
        dropStatements(*it);
        sqlite3_finalize(it->cookieStmt);
        statementCaches().erase(it);
    }
}

void Session::release()
{
    for (const QString& a : aliases_)
        if (!detach(db_, a))
            pendingDetach()[db_] << a;
    aliases_.clear();
    paths_.clear();
    detachPending(db_);
}

QStringList Session::takeAliases()
{
    QStringList a = aliases_;
    aliases_.clear();
    paths_.clear();
    return a;
}

bool tableExists(sqlite3* db, const QString& schema, const QString& table)
{
    const QString s = schema.isEmpty() ? QStringLiteral("main") : schema;
    // A table the engine knows answers without a statement; a view, or a
    // name it does not know, is asked of the catalog.
    if (sqlite3_table_column_metadata(db, s.toUtf8().constData(), table.toUtf8().constData(), nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK)
        return true;
    const QByteArray sql = (QStringLiteral("SELECT 1 FROM ") + quoteName(s)
                            + QStringLiteral(".sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

std::vector<ColumnInfo> tableColumns(sqlite3* db, const QString& schemaIn, const QString& table)
{
    const QString schema = schemaIn.isEmpty() ? QStringLiteral("main") : schemaIn;
    std::vector<ColumnInfo> out;
    const QByteArray sql = (QStringLiteral("PRAGMA ") + quoteName(schema) + QStringLiteral(".table_info(")
                            + quoteName(table) + u')')
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ColumnInfo c;
        c.name = text(st, 1);
        c.type = text(st, 2);
        c.notNull = sqlite3_column_int(st, 3) != 0;
        c.defaultSql = text(st, 4);
        c.primaryKey = sqlite3_column_int(st, 5) != 0;
        out.push_back(c);
    }
    sqlite3_finalize(st);
    const QByteArray s = schema.toUtf8();
    const QByteArray t = table.toUtf8();
    for (ColumnInfo& c : out) {
        const char* type = nullptr;
        const char* coll = nullptr;
        int notNull = 0, pk = 0, autoinc = 0;
        const QByteArray n = c.name.toUtf8();
        if (sqlite3_table_column_metadata(db, s.constData(), t.constData(), n.constData(), &type, &coll,
                                          &notNull, &pk, &autoinc)
            == SQLITE_OK) {
            c.collation = QString::fromUtf8(coll);
            c.autoIncrement = autoinc != 0;
        }
    }
    return out;
}

JetType jetTypeOf(const QString& declared)
{
    QString t = declared.toUpper();
    const int paren = int(t.indexOf(u'('));
    if (paren >= 0)
        t = t.left(paren);
    t = t.simplified(); // Qt form: a type keyword, not a value
    // The first word names the type ("MEMO TEXT", "INTEGER PRIMARY KEY").
    const int blank = int(t.indexOf(u' '));
    if (blank > 0)
        t = t.left(blank);
    if (t == QLatin1String("TEXT") || t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR")
        || t == QLatin1String("NVARCHAR") || t == QLatin1String("STRING") || t == QLatin1String("NCHAR"))
        return JetType::Text;
    if (t == QLatin1String("MEMO") || t == QLatin1String("LONGTEXT") || t == QLatin1String("NTEXT"))
        return JetType::Memo;
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT") || t == QLatin1String("NUMBER")
        || t == QLatin1String("NUMERIC") || t == QLatin1String("CURRENCY") || t == QLatin1String("DECIMAL")
        || t == QLatin1String("REAL") || t == QLatin1String("FLOAT8"))
        return JetType::Double;
    if (t == QLatin1String("SINGLE") || t == QLatin1String("FLOAT4"))
        return JetType::Single;
    // "Autonumerico" is how the system names a plain integer column it copies.
    if (t == QLatin1String("LONG") || t == QLatin1String("INT") || t == QLatin1String("INTEGER")
        || t == QLatin1String("INTEGER4") || t == QLatin1String("AUTONUMERICO"))
        return JetType::Long;
    if (t == QLatin1String("SMALLINT") || t == QLatin1String("SHORT") || t == QLatin1String("INTEGER2"))
        return JetType::Integer;
    if (t == QLatin1String("BYTE") || t == QLatin1String("TINYINT"))
        return JetType::Byte;
    if (t == QLatin1String("YESNO") || t == QLatin1String("BIT") || t == QLatin1String("BOOLEAN")
        || t == QLatin1String("LOGICAL"))
        return JetType::Bool;
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE") || t == QLatin1String("TIME")
        || t == QLatin1String("TIMESTAMP"))
        return JetType::DateTime;
    if (t == QLatin1String("COUNTER") || t == QLatin1String("AUTOINCREMENT"))
        return JetType::Counter;
    return JetType::Other;
}

bool isTextType(const QString& declared)
{
    const JetType t = jetTypeOf(declared);
    return t == JetType::Text || t == JetType::Memo;
}

// ---- the interface ----

namespace {

// Binds `params` in order to the statement's parameters from the
// `bound`-th on; advances `bound`.
int bindFrom(sqlite3_stmt* s, const QVariantList& params, int* bound)
{
    static const QVariant none;
    const int count = sqlite3_bind_parameter_count(s);
    for (int k = 1; k <= count; ++k) {
        const QVariant& v = *bound < params.size() ? params[*bound] : none;
        ++*bound;
        const int rc = bindValue(s, k, v);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Runs a kept statement again with new values.
DbError runCached(sqlite3* db, const std::shared_ptr<CachedStatement>& c, const QVariantList& params,
                  std::unique_ptr<Statement>* out)
{
    auto st = std::make_unique<JetStatement>(db);
    sqlite3_stmt* s = c->stmt;
    int bound = 0;
    int rc = bindFrom(s, params, &bound);
    if (rc == SQLITE_OK && sqlite3_column_count(s) > 0) {
        c->busy = true;
        st->cached_ = c;
        st->stmt_ = s;
        st->types_ = c->types;
        *out = std::move(st);
        return {};
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s);
    }
    DbError e;
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        e = sqliteError(db, rc);
    else if (sqlite3_stmt_readonly(s) == 0)
        st->rows_ = sqlite3_changes64(db);
    sqlite3_reset(s);
    if (e)
        return e;
    *out = std::move(st);
    return {};
}

// What a translation reads of the connection: the SQL of every object of
// main and temp, digested. Empty (nothing shared) while other files are
// attached or views are kept with types of their own, which the schema
// does not tell.
const QByteArray& schemaKey(sqlite3* db, StatementCache& c)
{
    if (c.keyRead)
        return c.schemaKey;
    c.keyRead = true;
    c.schemaKey.clear();
    const auto views = keptViewTypes().constFind(db);
    if (attachedCount(db) > 0 || (views != keptViewTypes().constEnd() && !views->isEmpty()))
        return c.schemaKey;
    QCryptographicHash h(QCryptographicHash::Sha1);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 0 AS s, rowid AS r, type, name, tbl_name, sql FROM main.sqlite_master UNION ALL "
                           "SELECT 1, rowid, type, name, tbl_name, sql FROM temp.sqlite_master ORDER BY s, r",
                           -1, &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return c.schemaKey;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int i = 0; i < 6; ++i) {
            if (i == 1)
                continue; // the order only
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int n = sqlite3_column_bytes(st, i);
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
            h.addData(QByteArrayView(t ? t : "", n));
        }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return c.schemaKey;
    c.schemaKey = h.result();
    return c.schemaKey;
}

} // namespace

QByteArray schemaKey(sqlite3* db)
{
    StatementCache* cache = currentCache(db);
    return cache ? schemaKey(db, *cache) : QByteArray();
}

namespace {

// Keeps the statement `s`, prepared from `sqlite`, by its JET text.
std::shared_ptr<CachedStatement> keepStatement(StatementCache* cache, const QString& jetSql, sqlite3_stmt* s,
                                               QStringList types, std::shared_ptr<Described> described)
{
    if (cache->byText.size() >= kCachedStatements)
        dropStatements(*cache);
    auto entry = std::make_shared<CachedStatement>();
    entry->stmt = s;
    entry->types = std::move(types);
    entry->described = std::move(described);
    cache->byText.insert(jetSql, entry);
    return entry;
}

DbError prepareStatement(sqlite3* db, const QString& jetSql, const QVariantList& params,
                         std::unique_ptr<Statement>* out)
{
    StatementCache* cache = currentCache(db);
    if (cache) {
        const auto it = cache->byText.constFind(jetSql);
        if (it != cache->byText.constEnd() && !(*it)->busy)
            return runCached(db, *it, params, out);
        // Translated already on another file of this schema.
        if (it == cache->byText.constEnd()) {
            const QByteArray& key = schemaKey(db, *cache);
            const auto shared = key.isEmpty() ? sharedPlans().constEnd() : sharedPlans().constFind(sharedKey(key, jetSql));
            if (shared != sharedPlans().constEnd()) {
                sqlite3_stmt* s = nullptr;
                if (sqlite3_prepare_v3(db, shared->sql.constData(), int(shared->sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                       nullptr)
                    == SQLITE_OK)
                    return runCached(db, keepStatement(cache, jetSql, s, shared->types, shared->described), params, out);
                sqlite3_finalize(s);
            }
        }
    }
    auto st = std::make_unique<JetStatement>(db);
    const QString sql = stripEnd(jetSql);
    Plan plan;
    bool understood = true;
    try {
        if (runDdl(db, sql)) {
            statementsChanged(db);
            *out = std::move(st);
            return {};
        }
        translateStatement(st->session, sql, &plan);
    } catch (const NotUnderstood&) {
        st->session.release();
        plan = Plan{};
        plan.steps.push_back(sql);
        understood = false;
    } catch (const DbError& e) {
        return e;
    }
    // Translating may itself have attached files and so emptied the cache.
    cache = understood && plan.steps.size() == 1 && plan.fixedRows < 0 && !st->session.attachedAny()
        ? currentCache(db)
        : nullptr;
    // The kept one is being read (a statement inside its pass): this one
    // runs on its own.
    if (cache && cache->byText.contains(jetSql))
        cache = nullptr;
    if (cache) {
        sqlite3_stmt* s = nullptr;
        const QByteArray u = plan.steps.front().toUtf8();
        const int rc = sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            DbError e = sqliteError(db, rc);
            sqlite3_finalize(s);
            return e;
        }
        const QStringList types(plan.columnTypes.begin(), plan.columnTypes.end());
        auto described = std::make_shared<Described>();
        // Kept here because the text and the schema alone decide it: so it
        // serves every file of the schema.
        const QByteArray& key = schemaKey(db, *cache);
        if (!key.isEmpty()) {
            if (sharedPlans().size() >= kSharedPlans)
                sharedPlans().clear();
            sharedPlans().insert(sharedKey(key, jetSql), SharedPlan{u, types, described});
        }
        return runCached(db, keepStatement(cache, jetSql, s, types, std::move(described)), params, out);
    }
    const bool several = plan.steps.size() > 1;
    if (several)
        exec(db, QStringLiteral("SAVEPOINT jet_statement"));
    int bound = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const QByteArray u = plan.steps[i].toUtf8();
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &s, nullptr);
        auto fail = [&](int code) {
            DbError e = sqliteError(db, code);
            sqlite3_finalize(s);
            if (several) {
                sqlite3_exec(db, "ROLLBACK TO jet_statement", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE jet_statement", nullptr, nullptr, nullptr);
            }
            return e;
        };
        if (rc != SQLITE_OK)
            return fail(rc);
        rc = bindFrom(s, params, &bound);
        if (rc != SQLITE_OK)
            return fail(rc);
        const bool last = i + 1 == plan.steps.size();
        if (last && sqlite3_column_count(s) > 0 && !several) {
            st->stmt_ = s;
            st->types_ = QStringList(plan.columnTypes.begin(), plan.columnTypes.end());
            break;
        }
        rc = sqlite3_step(s);
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            return fail(rc);
        if (sqlite3_stmt_readonly(s) == 0)
            st->rows_ = sqlite3_changes64(db);
        sqlite3_finalize(s);
    }
    // A statement SQLite runs as written may change anything.
    if (!understood)
        statementsChanged(db);
    if (several)
        exec(db, QStringLiteral("RELEASE jet_statement"));
    if (plan.fixedRows >= 0)
        st->rows_ = plan.fixedRows;
    if (!st->stmt_)
        st->session.release();
    *out = std::move(st);
    return {};
}

bool isDdl(const QString& sql)
{
    std::vector<Token> t;
    if (!tokenize(sql, &t))
        return false;
    return t.front().word("CREATE") || t.front().word("ALTER") || t.front().word("DROP");
}

} // namespace

DbError prepare(sqlite3* db, const QString& jetSql, const QVariantList& params,
                std::unique_ptr<Statement>* out)
{
    DbError e;
    try {
        e = prepareStatement(db, jetSql, params, out);
    } catch (const DbError& thrown) {
        e = thrown;
    }
    // A table that another program holds cannot change its structure: JET's
    // "table in use" rather than a locked row.
    if (e.number == err::Locked && isDdl(jetSql))
        e.number = err::TableInUse;
    return e;
}

void closing(sqlite3* db)
{
    forgetConnection(db);
}

QString translate(sqlite3* db, const QString& jetSql)
{
    const QString sql = stripEnd(jetSql);
    Session session(db);
    Plan plan;
    try {
        translateStatement(session, sql, &plan);
    } catch (...) {
        return sql;
    }
    QStringList steps(plan.steps.begin(), plan.steps.end());
    return steps.join(QStringLiteral(";\n"));
}

} // namespace vt::db::jet
