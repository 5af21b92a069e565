#include "platform/db/SqliteBackend.h"

#include "platform/db/Sentencias.h"
#include "platform/db/SqlAuthorizer.h"

#include "platform/db/JetPassword.h"
#include "platform/db/JetSql.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <tuple>

namespace vt::db {

namespace {

const QString kSource = QStringLiteral("Microsoft JET Database Engine");
constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void fail(sqlite3* db, int rc)
{
    raise(fromSqlite(db, rc, kSource));
}

void execPlain(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        fail(db, rc);
}

QString columnText(const unsigned char* p)
{
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
}

// Expression columns carry no declared type: the first value tells.
void inferType(FieldInfo* f, const ColumnData& col)
{
    for (std::size_t i = 0; i < col.size(); ++i) {
        if (col.isNull(i))
            continue;
        const QVariant v = col.get(i);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: f->type = adtype::Integer; f->definedSize = 4; return;
        case QMetaType::Double: f->type = adtype::Double; f->definedSize = 8; return;
        case QMetaType::QByteArray: f->type = adtype::LongVarBinary; f->definedSize = 1073741823; return;
        default: f->type = adtype::VarWChar; f->definedSize = 255; return;
        }
    }
    f->type = adtype::VarWChar;
    f->definedSize = 255;
}

// The file header's read and write versions are 2 for a WAL file.
bool inWalMode(sqlite3* db)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return false;
    unsigned char header[20];
    if (f->pMethods->xRead(f, header, int(sizeof header), 0) != SQLITE_OK)
        return false;
    return header[18] == 2 && header[19] == 2;
}

} // namespace

sqlite3* openSqliteFile(const QString& path, bool create)
{
    if (!create && !QFileInfo::exists(path))
        raise(err::Unspecified, kSource, QStringLiteral("Could not find file '%1'.").arg(path));
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        DbError e = fromSqlite(db, rc, kSource);
        sqlite3_close_v2(db);
        raise(e);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        // Reading the schema is what tells a damaged or foreign file.
        execPlain(db, "SELECT count(*) FROM sqlite_master");
        // A file opened before is in WAL already (the mode is kept in the
        // file); asking again would cost a statement and its locks on
        // every open.
        if (!inWalMode(db))
            execPlain(db, "PRAGMA journal_mode=WAL");
        jet::installFunctions(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// The catalog's answers and the state of the file they were read in: the
// columns depend on the schemas alone, the table list also on the meta
// table's rows (which of them are unions).
struct SqliteBackend::CatalogMemo {
    int mainSchema = -1, tempSchema = -1;
    qint64 data = -1, changes = -1;
    bool haveTables = false;
    QList<CatalogTable> tables;
    QHash<QString, QList<CatalogColumn>> columns;
    sqlite3_stmt* stamp[3] = {};
    sqlite3_stmt* schemaCheck = nullptr;
    ~CatalogMemo()
    {
        for (sqlite3_stmt* st : stamp)
            sqlite3_finalize(st);
        sqlite3_finalize(schemaCheck);
    }
};

SqliteBackend::SqliteBackend(const QString& path, const QString& password, bool create) : path_(path)
{
    db_ = openSqliteFile(path, create);
    installAuthorizer(db_);
    DbError e = verifyJetPassword(db_, QStringLiteral("main"), password);
    if (!e && create && !password.isEmpty())
        e = setJetPassword(db_, QStringLiteral("main"), password);
    if (e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        raise(e);
    }
    // Union sheets keep their views in the file and are rebuilt on every
    // open. A view whose source file is missing is left out rather than
    // refusing the whole file: reading it then names the missing table, and
    // the sheet code that opens unions reports the cause itself.
    (void)jet::openViews(db_, password);
    jet::keepStatements(db_);
}

SqliteBackend::~SqliteBackend()
{
    endStreams();
    for (sqlite3_stmt* st : std::as_const(cache_))
        sqlite3_finalize(st);
    for (sqlite3_stmt* st : groupStmts_)
        sqlite3_finalize(st);
    catalog_.reset();
    if (db_) {
        jet::closing(db_);
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
}

namespace {

// A deque keeps every buffer in place as more slots are added: a vector
// would move them (and a short text lives inside its string) while earlier
// parameters of the same statement still point at them.
std::string& textBuffer(int slot)
{
    thread_local std::deque<std::string> buffers;
    while (std::size_t(slot) >= buffers.size())
        buffers.emplace_back();
    return buffers[std::size_t(slot)];
}

void encodeUtf8(const QString& s, std::string* out)
{
    out->clear();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            out->push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out->push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out->push_back(char(0xE0 | (c >> 12)));
            out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out->push_back(char(0xF0 | (c >> 18)));
            out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

std::vector<const QVariant*> refsOf(const QVariantList& params)
{
    std::vector<const QVariant*> refs;
    refs.reserve(std::size_t(params.size()));
    for (const QVariant& v : params)
        refs.push_back(&v);
    return refs;
}

} // namespace

void SqliteBackend::bind(sqlite3* db, sqlite3_stmt* st, const QVariantList& params)
{
    bind(db, st, refsOf(params));
}

void SqliteBackend::bind(sqlite3* db, sqlite3_stmt* st, const std::vector<const QVariant*>& params)
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 0; i < int(params.size()) && i < n; ++i) {
        const QVariant& v = *params[std::size_t(i)];
        int rc;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(st, i + 1, v.toBool() ? -1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort: rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(st, i + 1, v.value<double>()); break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                const qint64 civil = v.typeId() == QMetaType::QDate
                    ? (v.toDate().toJulianDay() - 2440588) * 86400
                    : dateTimeToCivil(*static_cast<const QDateTime*>(v.constData()));
                std::string& u = textBuffer(i);
                u.resize(19);
                formatStoredDateUtf8(civil, u.data());
                rc = sqlite3_bind_text(st, i + 1, u.data(), int(u.size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QString: {
                // The text stays in a buffer of this slot until the next
                // binding: every run binds every parameter again.
                std::string& u = textBuffer(i);
                encodeUtf8(*static_cast<const QString*>(v.constData()), &u);
                rc = sqlite3_bind_text(st, i + 1, u.data(), int(u.size()), SQLITE_STATIC);
                break;
            }
            default: {
                const QByteArray u = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(db, rc);
    }
    // Statements are reused without clearing: missing values are Null.
    for (int i = int(params.size()); i < n; ++i)
        sqlite3_bind_null(st, i + 1);
}

namespace {

// Sets the fields of the statement's result in `out`; gives, per column,
// whether its type is to be taken from its values.
std::vector<bool> describe(sqlite3* db, sqlite3_stmt* st, RowStore* out, const QStringList& jetTypes,
                           jet::Described* memo = nullptr)
{
    if (memo && memo->ready) {
        out->setFields(memo->fields, &memo->byName);
        return memo->infer;
    }
    const int n = sqlite3_column_count(st);
    std::vector<FieldInfo> fields(static_cast<std::size_t>(n));
    std::vector<bool> infer(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        FieldInfo& f = fields[std::size_t(i)];
        f.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* decl = sqlite3_column_decltype(st, i);
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        if (i < jetTypes.size() && !jetTypes[i].isEmpty()) {
            f.declaredType = jetTypes[i];
            const DeclaredType t = typeFromDeclared(f.declaredType);
            f.type = t.type;
            f.definedSize = t.definedSize;
        } else if (decl) {
            f.declaredType = QString::fromUtf8(decl);
            const DeclaredType t = typeFromDeclared(f.declaredType);
            f.type = t.type;
            f.definedSize = t.definedSize;
        } else {
            f.type = adtype::Variant;
            infer[std::size_t(i)] = true;
        }
        if (table && origin && schema) {
            f.baseTable = QString::fromUtf8(table);
            f.baseColumn = QString::fromUtf8(origin);
            f.baseSchema = QString::fromUtf8(schema);
            const char* dt = nullptr;
            const char* coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db, schema, table, origin, &dt, &coll, &notNull, &pk, &autoinc)
                == SQLITE_OK) {
                f.nullable = !notNull;
                f.keyColumn = pk != 0;
                f.autoIncrement = autoinc != 0;
                // The rowid alias is the JET counter even when declared INTEGER.
                if (f.autoIncrement || (pk && dt && QByteArray(dt).compare("INTEGER", Qt::CaseInsensitive) == 0))
                    f.nullable = false;
            }
            // Rows of files attached for one statement cannot be written back.
            if (f.baseSchema != QLatin1String("main"))
                f.baseTable.clear();
        }
    }
    // The engine names a column that several tables of a join give under
    // one name after its table: "XLSCONFI.PUERT", "XLSRELOJ.PUERT".
    QHash<QString, int> seen;
    for (const FieldInfo& f : fields)
        ++seen[f.name.toUpper()];
    for (int i = 0; i < n; ++i) {
        FieldInfo& f = fields[std::size_t(i)];
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        if (seen.value(f.name.toUpper()) > 1 && table && origin
            && f.name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0)
            f.name = QString::fromUtf8(table) + u'.' + f.name;
    }
    if (memo) {
        memo->fields = fields;
        memo->infer = infer;
    }
    out->setFields(std::move(fields));
    if (memo) {
        memo->byName = out->byName;
        memo->ready = true;
    }
    return infer;
}

// Appends the row the statement stands on. Each cell is read through its
// value, taken once: every sqlite3_column_* call locks the connection
// again, and a pass reads a few of them per cell of every row. The value is
// read on this thread only, as the connection is.
void appendCurrentRow(sqlite3_stmt* st, int n, RowStore* out)
{
    for (int i = 0; i < n; ++i) {
        ColumnData& c = out->columns[std::size_t(i)];
        sqlite3_value* v = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: c.appendNull(); break;
        case SQLITE_INTEGER: c.appendInt(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: c.appendDouble(sqlite3_value_double(v)); break;
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            c.appendText(t, sqlite3_value_bytes(v));
            break;
        }
        default: {
            const void* b = sqlite3_value_blob(v);
            c.append(QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(v)));
        }
        }
    }
}

void inferTypes(RowStore* out, const std::vector<bool>& infer)
{
    for (std::size_t i = 0; i < infer.size(); ++i)
        if (infer[i])
            inferType(&out->fields[i], out->columns[i]);
}

} // namespace

void SqliteBackend::load(sqlite3* db, sqlite3_stmt* st, RowStore* out, const QStringList& jetTypes,
                         jet::Described* described)
{
    const std::vector<bool> infer = describe(db, st, out, jetTypes, described);
    const int n = sqlite3_column_count(st);
    std::size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        appendCurrentRow(st, n, out);
        ++rows;
    }
    if (rc != SQLITE_DONE)
        fail(db, rc);
    inferTypes(out, infer);
    out->finishLoad(rows);
}

// The statement of a pass stays open between chunks, always standing on
// the first row not yet read. Anything else the connection runs that could
// write, or change what it holds, settles it first: the rest is read into
// the store and the statement ends, so that no write meets the pass's
// older view of the file and no lock outlives the pass's need.
class SqliteStream : public RowStream {
public:
    SqliteStream(SqliteBackend* owner, sqlite3* db, std::unique_ptr<jet::Statement> st, std::shared_ptr<RowStore> out,
                 std::size_t chunk)
        : owner_(owner), db_(db), st_(std::move(st)), out_(std::move(out)), chunk_(chunk)
    {
    }
    ~SqliteStream() override
    {
        if (owner_)
            owner_->forgetStream(this);
    }
    bool more() const override { return st_ != nullptr; }
    void fetch() override
    {
        out_->clearRows();
        read(chunk_);
    }
    void settle() override
    {
        if (st_)
            read(std::numeric_limits<std::size_t>::max());
    }
    void orphan() { owner_ = nullptr; }

    // Appends up to `limit` rows, from the one the statement stands on.
    void read(std::size_t limit)
    {
        sqlite3_stmt* s = st_->stmt();
        const int n = sqlite3_column_count(s);
        const std::size_t before = out_->rowCount();
        std::size_t added = 0;
        int rc = SQLITE_ROW;
        while (added < limit) {
            appendCurrentRow(s, n, out_.get());
            ++added;
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW)
                break;
        }
        out_->finishLoad(before + added);
        if (rc != SQLITE_ROW) {
            const DbError e = rc == SQLITE_DONE ? DbError{} : fromSqlite(db_, rc, kSource);
            st_.reset();
            if (e)
                raise(e);
        }
    }

private:
    SqliteBackend* owner_;
    sqlite3* db_;
    std::unique_ptr<jet::Statement> st_;
    std::shared_ptr<RowStore> out_;
    std::size_t chunk_;
};

std::unique_ptr<RowStream> SqliteBackend::queryChunked(const QString& sql, const QVariantList& params,
                                                       const std::shared_ptr<RowStore>& out, std::size_t chunk)
{
    CountStatement();
    std::unique_ptr<jet::Statement> st;
    if (DbError e = jet::prepare(db_, sql, params, &st))
        raise(e);
    if (!st->stmt()) {
        out->setFields({});
        out->finishLoad(0);
        return nullptr;
    }
    const std::vector<bool> infer = describe(db_, st->stmt(), out.get(), st->columnTypes(), st->described());
    const int rc = sqlite3_step(st->stmt());
    if (rc == SQLITE_DONE) {
        out->finishLoad(0);
        return nullptr;
    }
    if (rc != SQLITE_ROW)
        fail(db_, rc);
    auto stream = std::make_unique<SqliteStream>(this, db_, std::move(st), out, std::max<std::size_t>(chunk, 1));
    stream->read(std::max<std::size_t>(chunk, 1));
    // Types read from the values are the first chunk's.
    inferTypes(out.get(), infer);
    if (!stream->more())
        return nullptr;
    streams_.push_back(stream.get());
    return stream;
}

void SqliteBackend::forgetStream(SqliteStream* s)
{
    streams_.erase(std::remove(streams_.begin(), streams_.end(), s), streams_.end());
}

void SqliteBackend::endStreams()
{
    // A pass still open keeps the rows left, as a whole result would.
    for (SqliteStream* s : std::vector<SqliteStream*>(streams_)) {
        try {
            s->settle();
        } catch (const DbException&) {
            // The file failed mid-read: the pass ends at the rows read.
        }
        s->orphan();
    }
    streams_.clear();
}

void SqliteBackend::settleStreams()
{
    while (!streams_.empty()) {
        SqliteStream* s = streams_.back();
        streams_.pop_back();
        s->settle();
    }
}

namespace {

// A table another program is using refuses a change of its structure with
// the engine's "table in use", not the row lock a write would meet.
DbError forStatement(DbError e, const QString& sql)
{
    if (e.number == err::Locked) {
        const QString head = trimBlanks(sql).left(6).toUpper();
        if (head == QLatin1String("ALTER ") || head == QLatin1String("DROP T") || head == QLatin1String("CREATE")
            || head.startsWith(QLatin1String("DROP")))
            e.number = err::TableInUse;
    }
    return e;
}

// A cached statement is reset however its run ends, so that its next use
// starts afresh and it holds no lock meanwhile.
struct ResetOnExit {
    sqlite3_stmt* st;
    ~ResetOnExit() { sqlite3_reset(st); }
};

} // namespace

qint64 SqliteBackend::execute(const QString& sql, const QVariantList& params)
{
    settleStreams();
    CountStatement();
    std::unique_ptr<jet::Statement> st;
    if (DbError e = jet::prepare(db_, sql, params, &st))
        raise(forStatement(e, sql));
    if (st->stmt()) {
        // A query given to Execute: its rows are read and dropped.
        int rc;
        while ((rc = sqlite3_step(st->stmt())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(db_, rc);
        return 0;
    }
    return st->rowsAffected();
}

void SqliteBackend::query(const QString& sql, const QVariantList& params, RowStore* out)
{
    CountStatement();
    std::unique_ptr<jet::Statement> st;
    if (DbError e = jet::prepare(db_, sql, params, &st))
        raise(e);
    if (!st->stmt()) {
        out->setFields({});
        out->finishLoad(0);
        return;
    }
    load(db_, st->stmt(), out, st->columnTypes(), st->described());
}

sqlite3_stmt* SqliteBackend::cached(const QString& sql)
{
    // The same text again (a run of AddNew/Update): no hashing. The cache
    // holds the key, so its characters cannot move while it is there.
    if (lastSql_ && sql.constData() == lastSql_ && sql.size() == lastSize_)
        return lastStmt_;
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd()) {
        lastSql_ = it.key().constData();
        lastSize_ = sql.size();
        lastStmt_ = it.value();
        return it.value();
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(db_, rc);
    }
    if (cache_.size() > 64) {
        for (sqlite3_stmt* old : std::as_const(cache_))
            sqlite3_finalize(old);
        cache_.clear();
    }
    auto in = cache_.insert(sql, st);
    lastSql_ = in.key().constData();
    lastSize_ = sql.size();
    lastStmt_ = st;
    return st;
}

qint64 SqliteBackend::executeNativeRefs(const QString& sql, const std::vector<const QVariant*>& params)
{
    if (!streams_.empty())
        settleStreams();
    CountStatement();
    sqlite3_stmt* st = cached(sql);
    const ResetOnExit reset{st};
    bind(db_, st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(db_, rc);
    return sqlite3_changes64(db_);
}

qint64 SqliteBackend::executeNative(const QString& sql, const QVariantList& params)
{
    return executeNativeRefs(sql, refsOf(params));
}

struct SqliteBackend::KeyedValues {
    const std::vector<qint64>* keys = nullptr;
    const QVariantList* values = nullptr;
    // The pass of updateColumnInPass running: the row handed to `value`,
    // and the values it gave, keyed, for the statement's SET to read.
    struct Pass {
        RowStore* row = nullptr;
        const std::function<bool(QVariant*)>* value = nullptr;
        // The field of the row each argument fills; the others hold Null.
        std::vector<int> argFields;
        int keyArg = 0;
        qint64 seen = 0;
        std::vector<qint64> keys;
        QVariantList values;
        std::exception_ptr error;
    };
    Pass* pass = nullptr;
    // Where the last lookup ended: the statement visits the rows in key
    // order, so the next key is nearly always the next entry.
    std::size_t next = 0;
    bool registered = false;

    // The entry of `key`, or -1.
    qsizetype find(qint64 key)
    {
        if (!keys)
            return -1;
        const std::vector<qint64>& k = *keys;
        if (next < k.size() && k[next] == key)
            return qsizetype(next++);
        const auto it = std::lower_bound(k.begin(), k.end(), key);
        if (it == k.end() || *it != key)
            return -1;
        next = std::size_t(it - k.begin()) + 1;
        return qsizetype(it - k.begin());
    }
};

namespace {

// The value of a parameter, as bind() hands it to the engine.
void resultVariant(sqlite3_context* c, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return sqlite3_result_null(c);
    switch (v.typeId()) {
    case QMetaType::Bool: return sqlite3_result_int(c, v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return sqlite3_result_int64(c, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_result_double(c, v.value<double>());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const qint64 civil = v.typeId() == QMetaType::QDate
            ? (v.toDate().toJulianDay() - 2440588) * 86400
            : dateTimeToCivil(*static_cast<const QDateTime*>(v.constData()));
        char u[19];
        formatStoredDateUtf8(civil, u);
        return sqlite3_result_text(c, u, int(sizeof u), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        return sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        std::string& u = textBuffer(0);
        encodeUtf8(*static_cast<const QString*>(v.constData()), &u);
        return sqlite3_result_text(c, u.data(), int(u.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        return sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
}

void keyedHas(sqlite3_context* c, int, sqlite3_value** a)
{
    auto* kv = static_cast<SqliteBackend::KeyedValues*>(sqlite3_user_data(c));
    sqlite3_result_int(c, kv->find(sqlite3_value_int64(a[0])) >= 0);
}

void keyedValue(sqlite3_context* c, int, sqlite3_value** a)
{
    auto* kv = static_cast<SqliteBackend::KeyedValues*>(sqlite3_user_data(c));
    const qsizetype k = kv->find(sqlite3_value_int64(a[0]));
    if (k < 0)
        return sqlite3_result_error(c, "no value for this key", -1);
    resultVariant(c, kv->values->at(k));
}

// The row of a pass, as appendCurrentRow stores a row of a query: the
// arguments are the row's columns named by `argFields` as the table holds them.
void appendArguments(sqlite3_value** a, const std::vector<int>& argFields, RowStore* out)
{
    for (std::size_t i = 0; i < argFields.size(); ++i) {
        ColumnData& c = out->columns[std::size_t(argFields[i])];
        c.clearRows();
        switch (sqlite3_value_type(a[i])) {
        case SQLITE_NULL: c.appendNull(); break;
        case SQLITE_INTEGER: c.appendInt(sqlite3_value_int64(a[i])); break;
        case SQLITE_FLOAT: c.appendDouble(sqlite3_value_double(a[i])); break;
        case SQLITE_TEXT:
            c.appendText(reinterpret_cast<const char*>(sqlite3_value_text(a[i])), sqlite3_value_bytes(a[i]));
            break;
        default: {
            const void* b = sqlite3_value_blob(a[i]);
            c.append(QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(a[i])));
        }
        }
    }
}

// The WHERE of a pass: hands the row over and keeps the value it is to get.
void passRow(sqlite3_context* c, int n, sqlite3_value** a)
{
    auto* kv = static_cast<SqliteBackend::KeyedValues*>(sqlite3_user_data(c));
    SqliteBackend::KeyedValues::Pass* p = kv->pass;
    if (!p || p->error || n != int(p->argFields.size()))
        return sqlite3_result_error(c, "no pass is running", -1);
    try {
        appendArguments(a, p->argFields, p->row);
        p->row->finishLoad(1);
        ++p->seen;
        QVariant v;
        if (!(*p->value)(&v))
            return sqlite3_result_int(c, 0);
        p->keys.push_back(sqlite3_value_int64(a[p->keyArg]));
        p->values << std::move(v);
        sqlite3_result_int(c, 1);
    } catch (...) {
        // Raised again once the statement has ended and undone its writes.
        p->error = std::current_exception();
        sqlite3_result_error(c, "the pass was stopped", -1);
    }
}

} // namespace

void SqliteBackend::registerKeyed()
{
    if (!keyed_)
        keyed_ = std::make_unique<KeyedValues>();
    if (keyed_->registered)
        return;
    // Direct-only: the schema's triggers and views cannot call them.
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
    const std::tuple<const char*, int, Fn> fns[] = {
        {"__vt_keyed_has", 1, keyedHas}, {"__vt_keyed_value", 1, keyedValue}, {"__vt_pass_row", -1, passRow}};
    for (const auto& [name, args, fn] : fns) {
        const int rc = sqlite3_create_function_v2(db_, name, args, flags, keyed_.get(), fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(db_, rc);
    }
    keyed_->registered = true;
}

qint64 SqliteBackend::updateColumnInPass(const QString& table, const QString& keyColumn, int field, qint64 lo,
                                         qint64 hi, const std::shared_ptr<RowStore>& row, const std::vector<int>& read,
                                         const std::function<bool(QVariant*)>& value)
{
    // The fields a recordset over the same rows gets: the query the
    // system would run, described and not read.
    const auto jetName = [](const QString& n) { return u'[' + QString(n).replace(u']', QLatin1String("]]")) + u']'; };
    const QString select = QLatin1String("Select * from ") + jetName(table) + QLatin1String(" where ")
        + jetName(keyColumn) + QLatin1String(" between ? and ? order by ") + jetName(keyColumn);
    {
        std::unique_ptr<jet::Statement> st;
        if (DbError e = jet::prepare(db_, select, {qint64(1), qint64(0)}, &st))
            raise(e);
        if (!st->stmt())
            return -1;
        const std::vector<bool> infer = describe(db_, st->stmt(), row.get(), st->columnTypes(), st->described());
        while (sqlite3_step(st->stmt()) == SQLITE_ROW) {
        }
        if (std::find(infer.begin(), infer.end(), true) != infer.end())
            return -1;
    }
    // Every field a column of the table itself, the key its rowid (so the
    // statement visits the rows in key order), the fields handed over and
    // the key one call's arguments.
    const std::vector<FieldInfo>& fields = row->fields;
    const int n = int(fields.size());
    if (field < 0 || field >= n)
        return -1;
    std::vector<bool> handed(std::size_t(n), read.empty());
    for (int f : read) {
        if (f < 0 || f >= n) {
            // A field past the row's: all of them, so that the reader
            // meets the same failure as over a recordset.
            handed.assign(std::size_t(n), true);
            break;
        }
        handed[std::size_t(f)] = true;
    }
    int keyField = -1, keyArg = -1;
    std::vector<int> argFields;
    for (int i = 0; i < n; ++i) {
        const FieldInfo& f = fields[std::size_t(i)];
        if (f.baseTable.compare(table, Qt::CaseInsensitive) != 0 || f.baseColumn.isEmpty())
            return -1;
        if (keyField < 0 && f.baseColumn.compare(keyColumn, Qt::CaseInsensitive) == 0) {
            keyField = i;
            keyArg = int(argFields.size());
            handed[std::size_t(i)] = true;
        }
        if (handed[std::size_t(i)])
            argFields.push_back(i);
    }
    if (keyArg < 0 || int(argFields.size()) > sqlite3_limit(db_, SQLITE_LIMIT_FUNCTION_ARG, -1))
        return -1;
    const QStringList key = primaryKey(QString(), table);
    const QByteArray t = fields[std::size_t(keyField)].baseTable.toUtf8(),
                     k = fields[std::size_t(keyField)].baseColumn.toUtf8();
    const char* declared = nullptr;
    int pk = 0;
    if (key.size() != 1 || key.front().compare(keyColumn, Qt::CaseInsensitive) != 0
        || sqlite3_table_column_metadata(db_, "main", t.constData(), k.constData(), &declared, nullptr, nullptr, &pk,
                                         nullptr)
            != SQLITE_OK
        || !pk || !declared || QByteArray(declared).compare("INTEGER", Qt::CaseInsensitive) != 0)
        return -1;

    registerKeyed();
    QString args;
    for (int i : argFields)
        args += (args.isEmpty() ? QLatin1String("") : QLatin1String(", ")) + quote(fields[std::size_t(i)].baseColumn);
    const QString kq = quote(keyColumn);
    const QString sql = QLatin1String("UPDATE ") + quote(table) + QLatin1String(" SET ")
        + quote(fields[std::size_t(field)].baseColumn) + QLatin1String(" = __vt_keyed_value(") + kq
        + QLatin1String(") WHERE ") + kq + QLatin1String(" BETWEEN ? AND ? AND __vt_pass_row(") + args + u')';
    KeyedValues::Pass pass;
    pass.row = row.get();
    pass.value = &value;
    pass.argFields = std::move(argFields);
    pass.keyArg = keyArg;
    // The fields not handed over read as Null throughout the pass.
    row->clearRows();
    for (int i = 0; i < n; ++i)
        if (!handed[std::size_t(i)])
            row->columns[std::size_t(i)].appendNull();
    struct Handover {
        KeyedValues* kv;
        ~Handover()
        {
            kv->pass = nullptr;
            kv->keys = nullptr;
            kv->values = nullptr;
        }
    } handover{keyed_.get()};
    keyed_->pass = &pass;
    keyed_->keys = &pass.keys;
    keyed_->values = &pass.values;
    keyed_->next = 0;
    const QVariant a(lo), b(hi);
    try {
        executeNativeRefs(sql, {&a, &b});
    } catch (...) {
        if (pass.error)
            std::rethrow_exception(pass.error);
        throw;
    }
    return pass.seen;
}

qint64 SqliteBackend::updateColumnByKey(const QString& table, const QString& keyColumn, const QString& column,
                                        const std::vector<qint64>& keys, const QVariantList& values)
{
    registerKeyed();
    const QString k = quote(keyColumn);
    const QString sql = QLatin1String("UPDATE ") + quote(table) + QLatin1String(" SET ") + quote(column)
        + QLatin1String(" = __vt_keyed_value(") + k + QLatin1String(") WHERE ") + k
        + QLatin1String(" BETWEEN ? AND ? AND __vt_keyed_has(") + k + u')';
    struct Handover {
        KeyedValues* kv;
        ~Handover()
        {
            kv->keys = nullptr;
            kv->values = nullptr;
        }
    } handover{keyed_.get()};
    keyed_->keys = &keys;
    keyed_->values = &values;
    keyed_->next = 0;
    const QVariant lo(keys.front()), hi(keys.back());
    return executeNativeRefs(sql, {&lo, &hi});
}

qint64 SqliteBackend::readNumbersByKey(const QString& table, const QString& keyColumn, const QStringList& columns,
                                       qint64 lo, qint64 hi, std::vector<qint64>* keys, std::vector<double>* numbers,
                                       std::vector<NumberCell>* cells)
{
    const QString k = quote(keyColumn);
    QString sql = QLatin1String("SELECT ") + k;
    for (const QString& c : columns)
        sql += QLatin1String(", ") + quote(c);
    sql += QLatin1String(" FROM ") + quote(table) + QLatin1String(" WHERE ") + k + QLatin1String(" BETWEEN ? AND ? ORDER BY ")
        + k;
    if (!streams_.empty())
        settleStreams();
    CountStatement();
    sqlite3_stmt* st = cached(sql);
    const ResetOnExit reset{st};
    const QVariant a(lo), b(hi);
    bind(db_, st, std::vector<const QVariant*>{&a, &b});
    const int n = int(columns.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        keys->push_back(sqlite3_column_int64(st, 0));
        for (int j = 1; j <= n; ++j) {
            switch (sqlite3_column_type(st, j)) {
            case SQLITE_NULL:
                numbers->push_back(0);
                cells->push_back(NumberCell::Null);
                break;
            case SQLITE_INTEGER:
                // As a Double column keeps an integer it is handed.
                numbers->push_back(double(sqlite3_column_int64(st, j)));
                cells->push_back(NumberCell::Number);
                break;
            case SQLITE_FLOAT:
                numbers->push_back(sqlite3_column_double(st, j));
                cells->push_back(NumberCell::Number);
                break;
            default:
                numbers->push_back(0);
                cells->push_back(NumberCell::Other);
            }
        }
    }
    if (rc != SQLITE_DONE)
        fail(db_, rc);
    return qint64(keys->size());
}

void SqliteBackend::queryNative(const QString& sql, const QVariantList& params, RowStore* out)
{
    CountStatement();
    sqlite3_stmt* st = cached(sql);
    const ResetOnExit reset{st};
    bind(db_, st, params);
    load(db_, st, out);
}

QString SqliteBackend::quote(const QString& name) const
{
    return quoteIdentifier(name);
}

QString SqliteBackend::qualified(const QString& schema, const QString& table) const
{
    if (schema.isEmpty() || schema == QLatin1String("main"))
        return quoteIdentifier(table);
    return quoteIdentifier(schema) + u'.' + quoteIdentifier(table);
}

QString SqliteBackend::sameValue(const QString& col, int type, const QVariant& original, QVariantList* params) const
{
    *params << original;
    // A date written by another program may lack the seconds or the time.
    if (type == adtype::Date || type == adtype::DBTimeStamp) {
        *params << original;
        return u'(' + col + QLatin1String(" = ? OR datetime(") + col + QLatin1String(") = datetime(?))");
    }
    return col + QLatin1String(" = ?");
}

QString SqliteBackend::oneRow(const QString& table, const QString& where) const
{
    return QLatin1String("rowid = (SELECT rowid FROM ") + table + QLatin1String(" WHERE ") + where
        + QLatin1String(" LIMIT 1)");
}

QStringList SqliteBackend::primaryKey(const QString& schema, const QString& table)
{
    const QString sql = QLatin1String("SELECT name FROM ") + quoteIdentifier(schema.isEmpty() ? QStringLiteral("main") : schema)
        + QLatin1String(".pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    // Every keyset open and requery asks: the statement is kept (the engine
    // prepares it again itself when the schema changes).
    sqlite3_stmt* st = cached(sql);
    ResetOnExit reset{st};
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << columnText(sqlite3_column_text(st, 0));
    if (rc != SQLITE_DONE)
        fail(db_, rc);
    return out;
}

bool SqliteBackend::newRowCondition(const QString&, const QString&, const QString&, QString* where,
                                    QVariantList* params)
{
    *where = QStringLiteral("rowid = ?");
    *params = {QVariant(qlonglong(sqlite3_last_insert_rowid(db_)))};
    return true;
}

bool SqliteBackend::insertMayFill(const QString& schema, const QString& table, const QStringList& unset)
{
    const QString db = quoteIdentifier(schema.isEmpty() ? QStringLiteral("main") : schema);
    RowStore s;
    queryNative(QLatin1String("SELECT count(*) FROM ") + db
                    + QLatin1String(".sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"),
                {table}, &s);
    if (s.rowCount() != 1 || s.columns[0].get(0).toLongLong() != 0)
        return true;
    RowStore cols;
    queryNative(QLatin1String("SELECT name FROM ") + db
                    + QLatin1String(".pragma_table_info(?) WHERE dflt_value IS NOT NULL OR pk > 0"),
                {table}, &cols);
    for (std::size_t r = 0; r < cols.rowCount(); ++r)
        if (unset.contains(cols.columns[0].get(r).toString(), Qt::CaseInsensitive))
            return true;
    return false;
}

QVariant SqliteBackend::lastIdentity()
{
    const qint64 id = sqlite3_last_insert_rowid(db_);
    return id >= INT32_MIN && id <= INT32_MAX ? QVariant(int(id)) : QVariant(qlonglong(id));
}

void SqliteBackend::begin()
{
    settleStreams();
    // IMMEDIATE: the write lock is taken now, so that a reader turned
    // writer never fails halfway through the transaction.
    execPlain(db_, "BEGIN IMMEDIATE");
}

void SqliteBackend::commit()
{
    settleStreams();
    execPlain(db_, "COMMIT");
}

void SqliteBackend::rollback()
{
    settleStreams();
    execPlain(db_, "ROLLBACK");
}

bool SqliteBackend::inTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

int SqliteBackend::groupStatement(GroupStep step)
{
    // An import opens and ends a group per line: the three statements are
    // prepared once, not parsed again each time.
    static const char* const kText[] = {"SAVEPOINT vt_group", "ROLLBACK TO vt_group", "RELEASE vt_group"};
    sqlite3_stmt*& st = groupStmts_[step];
    if (!st) {
        const int rc = sqlite3_prepare_v3(db_, kText[step], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            return rc;
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SqliteBackend::beginGroup()
{
    settleStreams();
    if (const int rc = groupStatement(Savepoint); rc != SQLITE_OK)
        fail(db_, rc);
    ++groupDepth_;
}

void SqliteBackend::endGroup(bool ok)
{
    settleStreams();
    --groupDepth_;
    if (!ok)
        groupStatement(RollbackTo);
    groupStatement(Release);
}

namespace {

// The rows of a query on the catalog, as lists of values, read straight
// from the statement: a catalog query needs neither field descriptions nor
// a store.
} // namespace

std::vector<std::vector<QVariant>> SqliteBackend::catalogRows(const QString& sql, const QVariantList& params)
{
    CountStatement();
    sqlite3_stmt* st = cached(sql);
    const ResetOnExit reset{st};
    bind(db_, st, params);
    const int n = sqlite3_column_count(st);
    std::vector<std::vector<QVariant>> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<QVariant>& row = out.emplace_back();
        row.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row.emplace_back(); break;
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(st, i);
                row.emplace_back(v >= INT32_MIN && v <= INT32_MAX ? QVariant(int(v)) : QVariant(qlonglong(v)));
                break;
            }
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: row.emplace_back(columnText(sqlite3_column_text(st, i))); break;
            default:
                row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
            }
        }
    }
    if (rc != SQLITE_DONE)
        fail(db_, rc);
    return out;
}

namespace {

bool hasMeta(SqliteBackend* b)
{
    return !b->catalogRows(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = '__jet_meta'"), {}).empty();
}

} // namespace

// Empties what the memo holds that the file's present state no longer
// bears out; false when nothing may be kept now. Inside a transaction
// nothing is: a change of the schema rolled back would give its version
// number to the next change.
bool SqliteBackend::catalogStamp(CatalogMemo* m)
{
    const auto forget = [m](bool tablesOnly) {
        m->haveTables = false;
        m->tables.clear();
        if (!tablesOnly)
            m->columns.clear();
    };
    if (!sqlite3_get_autocommit(db_)) {
        forget(false);
        m->mainSchema = -1;
        return false;
    }
    static const char* const kStamp[3] = {"PRAGMA main.schema_version", "PRAGMA temp.schema_version",
                                          "PRAGMA main.data_version"};
    qint64 v[3];
    const OwnStatements own; // the layer's own pragmas
    for (int i = 0; i < 3; ++i) {
        if (!m->stamp[i] && sqlite3_prepare_v3(db_, kStamp[i], -1, SQLITE_PREPARE_PERSISTENT, &m->stamp[i], nullptr) != SQLITE_OK) {
            sqlite3_finalize(m->stamp[i]);
            m->stamp[i] = nullptr;
            forget(false);
            m->mainSchema = -1;
            return false;
        }
        const bool ok = sqlite3_step(m->stamp[i]) == SQLITE_ROW;
        v[i] = ok ? sqlite3_column_int64(m->stamp[i], 0) : -1;
        sqlite3_reset(m->stamp[i]);
        if (!ok) {
            forget(false);
            m->mainSchema = -1;
            return false;
        }
    }
    const qint64 changes = sqlite3_total_changes64(db_);
    if (v[0] != m->mainSchema || v[1] != m->tempSchema)
        forget(false);
    else if (v[2] != m->data || changes != m->changes)
        forget(true);
    m->mainSchema = int(v[0]);
    m->tempSchema = int(v[1]);
    m->data = v[2];
    m->changes = changes;
    return true;
}

QList<CatalogTable> SqliteBackend::catalogTables()
{
    if (!catalog_)
        catalog_ = std::make_unique<CatalogMemo>();
    const bool keep = catalogStamp(catalog_.get());
    if (keep && catalog_->haveTables)
        return catalog_->tables;
    QList<CatalogTable> out;
    // Both schemas in one listing, main's first; the meta table's own row
    // says whether it may name unions.
    const auto rows = catalogRows(
        QStringLiteral("SELECT name, type, 0 AS s FROM main.sqlite_master WHERE type IN ('table', 'view') "
                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "UNION ALL SELECT name, type, 1 FROM temp.sqlite_master WHERE type IN ('table', 'view') "
                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> '__jet_meta' ORDER BY s, name"),
        {});
    bool meta = false;
    for (const auto& r : rows)
        meta = meta || (r[2].toInt() == 0 && r[0].toString() == QLatin1String("__jet_meta"));
    QStringList unions;
    if (meta)
        for (const auto& r : catalogRows(QStringLiteral("SELECT name FROM main.__jet_meta WHERE kind = 'union'"), {}))
            unions << r[0].toString();
    for (const auto& r : rows) {
        const QString name = r[0].toString();
        if (r[2].toInt() == 0 && name == QLatin1String("__jet_meta"))
            continue;
        const bool view = r[1].toString() == QLatin1String("view") || unions.contains(name, Qt::CaseInsensitive);
        bool dup = false;
        for (const CatalogTable& t : out)
            dup = dup || t.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!dup)
            out.append({name, view ? QStringLiteral("VIEW") : QStringLiteral("TABLE")});
    }
    if (keep) {
        catalog_->tables = out;
        catalog_->haveTables = true;
    }
    return out;
}

// A plain table of the file is told by the schema the connection holds,
// without listing every table: a sheet is asked this of Datos and Audit on
// every open. The schema is first brought up to the file's (a statement
// checks its version against the file's as it starts), so a table another
// program made or dropped a moment ago counts. Views, temporary tables and
// what is not there go by the listing.
QString SqliteBackend::catalogTableType(const QString& name)
{
    const QByteArray n = name.toUtf8();
    const bool propio = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                        || name.compare(QLatin1String("__jet_meta"), Qt::CaseInsensitive) == 0;
    if (!propio && sqlite3_get_autocommit(db_)) {
        if (!catalog_)
            catalog_ = std::make_unique<CatalogMemo>();
        sqlite3_stmt*& al = catalog_->schemaCheck;
        const OwnStatements own;
        if (!al && sqlite3_prepare_v3(db_, "SELECT 1 FROM main.sqlite_master LIMIT 0", -1, SQLITE_PREPARE_PERSISTENT, &al,
                                      nullptr)
                       != SQLITE_OK) {
            sqlite3_finalize(al);
            al = nullptr;
        }
        const bool alDia = al && sqlite3_step(al) == SQLITE_DONE;
        if (al)
            sqlite3_reset(al);
        if (alDia && sqlite3_table_column_metadata(db_, "main", n.constData(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                         == SQLITE_OK) {
            if (sqlite3_table_column_metadata(db_, "main", "__jet_meta", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return QStringLiteral("TABLE");
            for (const auto& r : catalogRows(QStringLiteral("SELECT name FROM main.__jet_meta WHERE kind = 'union'"), {}))
                if (r[0].toString().compare(name, Qt::CaseInsensitive) == 0)
                    return QStringLiteral("VIEW");
            return QStringLiteral("TABLE");
        }
    }
    return Backend::catalogTableType(name);
}

QList<CatalogColumn> SqliteBackend::catalogColumns(const QString& table)
{
    if (!catalog_)
        catalog_ = std::make_unique<CatalogMemo>();
    const bool keep = catalogStamp(catalog_.get());
    if (keep) {
        const auto it = catalog_->columns.constFind(table);
        if (it != catalog_->columns.constEnd())
            return *it;
    }
    // Sheets made from one model describe their tables alike: read once
    // for every file of the schema.
    static auto* shared = new QHash<QByteArray, QList<CatalogColumn>>;
    const QByteArray schema = keep ? jet::schemaKey(db_) : QByteArray();
    const QByteArray key = schema.isEmpty() ? QByteArray() : schema + '\0' + table.toUtf8();
    if (!key.isEmpty()) {
        const auto it = shared->constFind(key);
        if (it != shared->constEnd()) {
            catalog_->columns.insert(table, *it);
            return *it;
        }
    }
    QList<CatalogColumn> out;
    for (const char* schema : {"main", "temp"}) {
        const auto rows = catalogRows(
                                 QStringLiteral("SELECT name, type, \"notnull\", pk, dflt_value FROM %1.pragma_table_info(?)")
                                     .arg(QLatin1String(schema)),
                                 {table});
        for (const auto& r : rows) {
            CatalogColumn c;
            c.name = r[0].toString();
            c.declaredType = r[1].toString();
            const DeclaredType t = typeFromDeclared(c.declaredType);
            c.type = t.type;
            c.definedSize = t.definedSize;
            c.nullable = r[2].toInt() == 0;
            c.defaultValue = r[4].isNull() ? QString() : r[4].toString();
            const char* dt = nullptr;
            const char* coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db_, schema, table.toUtf8().constData(), c.name.toUtf8().constData(), &dt,
                                              &coll, &notNull, &pk, &autoinc)
                == SQLITE_OK) {
                c.autoIncrement = autoinc != 0;
                c.collation = QString::fromUtf8(coll ? coll : "");
            }
            if (c.autoIncrement)
                c.nullable = false;
            out.append(c);
        }
        if (!out.isEmpty())
            break;
    }
    if (keep)
        catalog_->columns.insert(table, out);
    if (!key.isEmpty()) {
        if (shared->size() >= 256)
            shared->clear();
        shared->insert(key, out);
    }
    return out;
}

QList<CatalogIndex> SqliteBackend::catalogIndexes(const QString& table)
{
    QList<CatalogIndex> out;
    const bool meta = hasMeta(this);
    auto jetName = [&](const QString& internal) {
        if (!meta)
            return internal;
        const auto r = catalogRows(QStringLiteral("SELECT value FROM main.__jet_meta WHERE kind = 'index' AND name = ?"),
                              {internal});
        return r.empty() ? internal : r[0][0].toString();
    };
    QString pkName = QStringLiteral("PrimaryKey");
    if (meta) {
        const auto r = catalogRows(
                              QStringLiteral("SELECT name FROM main.__jet_meta WHERE kind = 'constraint' AND value = ? "
                                             "COLLATE NOCASE ORDER BY name"),
                              {table});
        if (!r.empty())
            pkName = r[0][0].toString();
    }
    bool pkListed = false;
    for (const auto& r : catalogRows(QStringLiteral("SELECT name, \"unique\", origin FROM main.pragma_index_list(?)"), {table})) {
        CatalogIndex ix;
        const QString internal = r[0].toString();
        ix.unique = r[1].toInt() != 0;
        ix.primaryKey = r[2].toString() == QLatin1String("pk");
        ix.name = ix.primaryKey ? pkName : jetName(internal);
        pkListed = pkListed || ix.primaryKey;
        for (const auto& c : catalogRows(QStringLiteral("SELECT name, \"desc\" FROM main.pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                                    {internal})) {
            ix.columns << c[0].toString();
            ix.descending << (c[1].toInt() != 0);
        }
        out.append(ix);
    }
    if (!pkListed) {
        // A rowid key (the JET counter) has no index of its own in SQLite.
        const QStringList pk = primaryKey(QStringLiteral("main"), table);
        if (!pk.isEmpty()) {
            CatalogIndex ix;
            ix.name = pkName;
            ix.columns = pk;
            ix.primaryKey = true;
            ix.unique = true;
            out.prepend(ix);
        }
    }
    return out;
}

QString SqliteBackend::sqlName(const QString& name) const
{
    QString s = name;
    s.replace(u']', QLatin1String("]]"));
    return u'[' + s + u']';
}

} // namespace vt::db
