#include "platform/db/OdbcBackend.h"

#include "platform/db/Sentencias.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <deque>

namespace vt::db {

struct OdbcBackend::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
};

namespace {

const QString kSource = QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers");

QString fromWide(const SQLWCHAR* w, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(w), chars);
}

std::vector<SQLWCHAR> toWide(const QString& s)
{
    std::vector<SQLWCHAR> out(std::size_t(s.size()) + 1, 0);
    std::memcpy(out.data(), s.utf16(), std::size_t(s.size()) * sizeof(SQLWCHAR));
    return out;
}

} // namespace

DbError mapOdbc(const QString& state, const QString& message)
{
    const QString lower = message.toLower();
    auto make = [&](qint64 n, const QString& words) {
        return DbError{n, kSource, words.isEmpty() ? message : words + QLatin1String(" (") + message + u')'};
    };
    if (state == QLatin1String("28000"))
        return make(err::LoginFailed, {});
    if (state == QLatin1String("IM002") || state == QLatin1String("IM003") || lower.contains(QLatin1String("can't open lib"))
        || lower.contains(QLatin1String("data source name not found")))
        return make(err::ProviderMissing, QStringLiteral("Provider cannot be found. It may not be properly installed."));
    if (state == QLatin1String("42S02") || lower.contains(QLatin1String("no such table")))
        return make(err::NoSuchTable, QStringLiteral("The table or view does not exist"));
    if (state == QLatin1String("42S22") || lower.contains(QLatin1String("no such column")))
        return make(err::NoSuchColumn, QStringLiteral("No value given for one or more required parameters"));
    if (state == QLatin1String("42S21") || lower.contains(QLatin1String("duplicate column")))
        return make(err::MultipleStep, QStringLiteral("Field already exists"));
    if (state.startsWith(QLatin1String("23")) || lower.contains(QLatin1String("unique constraint"))
        || lower.contains(QLatin1String("duplicate key")))
        return make(err::DuplicateKey, QStringLiteral("The changes were not successful because they would create duplicate values"));
    // Servers report a missing right or a read-only database with a state
    // of the syntax class (SQL Server 42000: "... because the database is
    // read-only") or a general one, so the words are read before the class.
    if (state == QLatin1String("42501") || state == QLatin1String("25006") || lower.contains(QLatin1String("permission"))
        || lower.contains(QLatin1String("read-only")) || lower.contains(QLatin1String("readonly"))
        || lower.contains(QLatin1String("read only")))
        return make(err::PermissionDenied, QStringLiteral("Permission denied"));
    if (state == QLatin1String("42000") || state == QLatin1String("37000") || state.startsWith(QLatin1String("42"))
        || lower.contains(QLatin1String("syntax error")))
        return make(err::Syntax, QStringLiteral("Syntax error in SQL statement"));
    if (state.startsWith(QLatin1String("22")))
        return make(err::CannotConvert, {});
    if (state == QLatin1String("40001") || lower.contains(QLatin1String("database is locked")))
        return make(err::Locked, QStringLiteral("Could not update; currently locked by another user"));
    return make(err::Unspecified, {});
}

namespace {

DbError diag(SQLSMALLINT type, SQLHANDLE h)
{
    SQLWCHAR state[6] = {0};
    SQLWCHAR msg[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    QString first, all;
    for (SQLSMALLINT i = 1; SQLGetDiagRecW(type, h, i, state, &native, msg, SQLSMALLINT(std::size(msg)), &len) == SQL_SUCCESS; ++i) {
        if (first.isEmpty())
            first = fromWide(state, 5);
        if (!all.isEmpty())
            all += u'\n';
        all += fromWide(msg, std::min<qsizetype>(len, qsizetype(std::size(msg)) - 1));
    }
    if (first.isEmpty())
        return DbError{err::Unspecified, kSource, QStringLiteral("Unspecified error")};
    return mapOdbc(first, all);
}

bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

struct Stmt {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Stmt(SQLHDBC dbc)
    {
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            raise(diag(SQL_HANDLE_DBC, dbc));
    }
    ~Stmt() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    void check(SQLRETURN rc) const
    {
        if (!ok(rc) && rc != SQL_NO_DATA)
            raise(diag(SQL_HANDLE_STMT, h));
    }
};

// Parameter buffers that live until the statement has run.
struct Bound {
    std::deque<std::vector<SQLWCHAR>> texts;
    std::deque<SQLBIGINT> ints;
    std::deque<double> dbls;
    std::deque<SQL_TIMESTAMP_STRUCT> stamps;
    std::deque<QByteArray> blobs;
    std::deque<SQLLEN> lens;
};

// A text bound as wide characters of the server type `sqlType`.
SQLRETURN bindText(const Stmt& st, SQLUSMALLINT n, Bound* b, const QString& s, SQLSMALLINT sqlType, SQLULEN size)
{
    b->texts.push_back(toWide(s));
    b->lens.push_back(SQLLEN(s.size() * qsizetype(sizeof(SQLWCHAR))));
    return SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType, size, 0, b->texts.back().data(),
                            b->lens.back(), &b->lens.back());
}

void bindParams(const Stmt& st, const QVariantList& params, Bound* b, bool datesAsText)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const SQLUSMALLINT n = SQLUSMALLINT(i + 1);
        SQLRETURN rc;
        if (v.isNull() || !v.isValid()) {
            b->lens.push_back(SQL_NULL_DATA);
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &b->lens.back());
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                b->ints.push_back(v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong());
                b->lens.push_back(0);
                rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b->ints.back(), 0,
                                      &b->lens.back());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b->dbls.push_back(v.value<double>());
                b->lens.push_back(0);
                rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b->dbls.back(), 0,
                                      &b->lens.back());
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                if (datesAsText) {
                    // SQLite keeps dates as text; its driver would add fractions.
                    const QString s = formatStoredDate(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                                      : v.toDateTime());
                    rc = bindText(st, n, b, s, SQL_WVARCHAR, SQLULEN(s.size()));
                    break;
                }
                const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                SQL_TIMESTAMP_STRUCT ts = {};
                ts.year = SQLSMALLINT(dt.date().year());
                ts.month = SQLUSMALLINT(dt.date().month());
                ts.day = SQLUSMALLINT(dt.date().day());
                ts.hour = SQLUSMALLINT(dt.time().hour());
                ts.minute = SQLUSMALLINT(dt.time().minute());
                ts.second = SQLUSMALLINT(dt.time().second());
                b->stamps.push_back(ts);
                b->lens.push_back(0);
                rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                      &b->stamps.back(), 0, &b->lens.back());
                break;
            }
            case QMetaType::QByteArray:
                b->blobs.push_back(v.toByteArray());
                b->lens.push_back(SQLLEN(b->blobs.back().size()));
                rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                      SQLULEN(std::max<qsizetype>(1, b->blobs.back().size())), 0,
                                      b->blobs.back().data(), b->lens.back(), &b->lens.back());
                break;
            default: {
                const QString s = v.toString();
                rc = bindText(st, n, b, s, s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                              SQLULEN(std::max<qsizetype>(1, s.size())));
            }
            }
        }
        st.check(rc);
    }
}

int adoType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_SMALLINT: return adtype::SmallInt;
    case SQL_INTEGER: return adtype::Integer;
    case SQL_TINYINT: return adtype::UnsignedTinyInt;
    case SQL_BIGINT: return adtype::BigInt;
    case SQL_REAL: return adtype::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adtype::Double;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return adtype::Numeric;
    case SQL_BIT: return adtype::Boolean;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIMESTAMP: return adtype::DBTimeStamp;
    case SQL_CHAR:
    case SQL_VARCHAR: return adtype::VarChar;
    case SQL_WCHAR:
    case SQL_WVARCHAR: return adtype::VarWChar;
    case SQL_LONGVARCHAR: return adtype::LongVarChar;
    case SQL_WLONGVARCHAR: return adtype::LongVarWChar;
    case SQL_BINARY:
    case SQL_VARBINARY: return adtype::Binary;
    case SQL_LONGVARBINARY: return adtype::LongVarBinary;
    default: return adtype::VarWChar;
    }
}

QString colAttrText(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field)
{
    SQLWCHAR buf[256] = {0};
    SQLSMALLINT len = 0;
    if (!ok(SQLColAttributeW(h, col, field, buf, sizeof buf, &len, nullptr)))
        return {};
    return fromWide(buf, std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

SQLLEN colAttrNum(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field)
{
    SQLLEN v = 0;
    if (!ok(SQLColAttributeW(h, col, field, nullptr, 0, nullptr, &v)))
        return -1;
    return v;
}

// Reads every row of an executed statement into `out`.
// A value of fixed size, read as `cType`; false when it is Null.
template <typename T>
bool getFixed(const Stmt& st, SQLSMALLINT i, SQLSMALLINT cType, T* v)
{
    SQLLEN ind = 0;
    st.check(SQLGetData(st.h, SQLUSMALLINT(i), cType, v, 0, &ind));
    return ind != SQL_NULL_DATA;
}

// A long value read in pieces through `buf` (`units` long, of which `room`
// take data; text keeps one for its terminator), each piece handed to
// `add`; false when the value is Null.
template <typename Unit, typename Add>
bool getPieces(const Stmt& st, SQLSMALLINT i, SQLSMALLINT cType, Unit* buf, qsizetype units, qsizetype room, Add add)
{
    constexpr qsizetype unit = qsizetype(sizeof(Unit));
    while (true) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(st.h, SQLUSMALLINT(i), cType, buf, SQLLEN(units * unit), &ind);
        if (r == SQL_NO_DATA)
            return true;
        st.check(r);
        if (ind == SQL_NULL_DATA)
            return false;
        add(buf, (ind == SQL_NO_TOTAL || ind / unit > room) ? room : qsizetype(ind / unit));
        if (r == SQL_SUCCESS)
            return true;
    }
}

void readAll(const Stmt& st, RowStore* out, bool describeBase)
{
    SQLSMALLINT n = 0;
    st.check(SQLNumResultCols(st.h, &n));
    std::vector<FieldInfo> fields(static_cast<std::size_t>(n));
    std::vector<SQLSMALLINT> sqlTypes(static_cast<std::size_t>(n));
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLWCHAR name[256] = {0};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        st.check(SQLDescribeColW(st.h, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLen, &type, &size,
                                 &digits, &nullable));
        FieldInfo& f = fields[std::size_t(i - 1)];
        f.name = fromWide(name, std::min<qsizetype>(nameLen, 255));
        f.type = adoType(type);
        sqlTypes[std::size_t(i - 1)] = type;
        f.definedSize = isTextType(f.type) || f.type == adtype::Binary || f.type == adtype::LongVarBinary
            ? qint64(size)
            : fixedSize(f.type);
        f.precision = int(digits);
        f.nullable = nullable != SQL_NO_NULLS;
        if (describeBase) {
            f.baseTable = colAttrText(st.h, SQLUSMALLINT(i), SQL_DESC_BASE_TABLE_NAME);
            f.baseColumn = colAttrText(st.h, SQLUSMALLINT(i), SQL_DESC_BASE_COLUMN_NAME);
            if (f.baseColumn.isEmpty())
                f.baseTable.clear();
            f.autoIncrement = colAttrNum(st.h, SQLUSMALLINT(i), SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
            if (f.autoIncrement)
                f.nullable = false;
        }
    }
    out->setFields(std::move(fields));
    std::size_t rows = 0;
    std::vector<SQLWCHAR> wbuf(4096);
    while (true) {
        const SQLRETURN rc = SQLFetch(st.h);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc);
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            ColumnData& c = out->columns[std::size_t(i - 1)];
            const FieldInfo& f = out->fields[std::size_t(i - 1)];
            SQLLEN ind = 0;
            switch (f.type) {
            case adtype::SmallInt:
            case adtype::Integer:
            case adtype::UnsignedTinyInt:
            case adtype::BigInt:
            case adtype::Boolean: {
                SQLBIGINT v = 0;
                if (getFixed(st, i, SQL_C_SBIGINT, &v))
                    c.appendInt(v);
                else
                    c.appendNull();
                break;
            }
            case adtype::Single:
            case adtype::Double:
            case adtype::Numeric:
            case adtype::Currency: {
                double v = 0;
                if (getFixed(st, i, SQL_C_DOUBLE, &v))
                    c.appendDouble(v);
                else
                    c.appendNull();
                break;
            }
            case adtype::DBTimeStamp: {
                // Read as text: every driver writes the ISO form, and a value
                // that is no date stays the text it is.
                SQLWCHAR text[64];
                const SQLRETURN r = SQLGetData(st.h, SQLUSMALLINT(i), SQL_C_WCHAR, text, sizeof text, &ind);
                st.check(r);
                if (ind == SQL_NULL_DATA) {
                    c.appendNull();
                    break;
                }
                const QString t = fromWide(text, std::clamp<qsizetype>(ind / qsizetype(sizeof(SQLWCHAR)), 0, 63));
                qint64 civil;
                if (parseStoredDate(t, &civil))
                    c.append(civilToDateTime(civil));
                else
                    c.append(t);
                break;
            }
            case adtype::Binary:
            case adtype::LongVarBinary: {
                QByteArray all;
                char chunk[8192];
                if (getPieces(st, i, SQL_C_BINARY, chunk, qsizetype(sizeof chunk), qsizetype(sizeof chunk),
                              [&](const char* p, qsizetype n) { all.append(p, n); }))
                    c.append(all);
                else
                    c.appendNull();
                break;
            }
            default: {
                QString all;
                const qsizetype units = qsizetype(wbuf.size());
                if (getPieces(st, i, SQL_C_WCHAR, wbuf.data(), units, units - 1,
                              [&](const SQLWCHAR* p, qsizetype n) { all += fromWide(p, n); }))
                    c.append(all);
                else
                    c.appendNull();
            }
            }
        }
        ++rows;
    }
    out->finishLoad(rows);
}

} // namespace

OdbcBackend::OdbcBackend(const QString& connectionString) : h_(new Handles)
{
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env))) {
        delete h_;
        h_ = nullptr;
        raise(err::ProviderLibrary, kSource, QStringLiteral("The ODBC driver manager cannot be loaded."));
    }
    SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc);
    std::vector<SQLWCHAR> cs = toWide(connectionString);
    SQLWCHAR outBuf[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnectW(h_->dbc, nullptr, cs.data(), SQL_NTS, outBuf, SQLSMALLINT(std::size(outBuf)),
                                           &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        const DbError e = diag(SQL_HANDLE_DBC, h_->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, h_->env);
        delete h_;
        h_ = nullptr;
        raise(e);
    }
    SQLWCHAR info[64] = {0};
    SQLSMALLINT len = 0;
    if (ok(SQLGetInfoW(h_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, info, sizeof info, &len)))
        quoteChar_ = trimBlanks(fromWide(info, len / qsizetype(sizeof(SQLWCHAR))));
    if (ok(SQLGetInfoW(h_->dbc, SQL_DBMS_NAME, info, sizeof info, &len)))
        dbms_ = fromWide(info, len / qsizetype(sizeof(SQLWCHAR)));
    datesAsText_ = dbms_.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

OdbcBackend::~OdbcBackend()
{
    if (!h_)
        return;
    if (inTransaction_)
        SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK);
    SQLDisconnect(h_->dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, h_->env);
    delete h_;
}

qint64 OdbcBackend::execute(const QString& sql, const QVariantList& params)
{
    columnsCache_.clear(); // the statement may change a table's columns
    return executeNative(sql, params);
}

void OdbcBackend::query(const QString& sql, const QVariantList& params, RowStore* out)
{
    queryNative(sql, params, out);
}

qint64 OdbcBackend::executeNative(const QString& sql, const QVariantList& params)
{
    CountStatement();
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> w = toWide(sql);
    st.check(SQLPrepareW(st.h, w.data(), SQL_NTS));
    Bound b;
    bindParams(st, params, &b, datesAsText_);
    const SQLRETURN rc = SQLExecute(st.h);
    if (rc == SQL_NO_DATA)
        return 0;
    st.check(rc);
    SQLLEN rows = 0;
    SQLRowCount(st.h, &rows);
    // A query given to Execute: its rows are read and dropped.
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st.h, &cols);
    if (cols > 0) {
        while (ok(SQLFetch(st.h))) {
        }
        return 0;
    }
    return rows < 0 ? 0 : qint64(rows);
}

void OdbcBackend::queryNative(const QString& sql, const QVariantList& params, RowStore* out)
{
    CountStatement();
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> w = toWide(sql);
    st.check(SQLPrepareW(st.h, w.data(), SQL_NTS));
    Bound b;
    bindParams(st, params, &b, datesAsText_);
    st.check(SQLExecute(st.h));
    readAll(st, out, true);
    // Drivers describe every result column as nullable; the catalog tells.
    for (FieldInfo& f : out->fields) {
        if (f.baseTable.isEmpty() || f.autoIncrement)
            continue;
        auto it = columnsCache_.find(f.baseTable);
        if (it == columnsCache_.end())
            it = columnsCache_.insert(f.baseTable, catalogColumns(f.baseTable));
        bool found = false;
        for (const CatalogColumn& c : it.value())
            if (c.name.compare(f.baseColumn, Qt::CaseInsensitive) == 0) {
                f.nullable = c.nullable;
                found = true;
            }
        // Some drivers give an alias as the base column: such a field is
        // not written back.
        if (!found && !it.value().isEmpty())
            f.baseTable.clear();
    }
}

QString OdbcBackend::quote(const QString& name) const
{
    if (quoteChar_.isEmpty())
        return name;
    if (quoteChar_ == QLatin1String("["))
        return u'[' + QString(name).replace(u']', QLatin1String("]]")) + u']';
    QString s = name;
    s.replace(quoteChar_, quoteChar_ + quoteChar_);
    return quoteChar_ + s + quoteChar_;
}

QString OdbcBackend::qualified(const QString& schema, const QString& table) const
{
    if (schema.isEmpty())
        return quote(table);
    return quote(schema) + u'.' + quote(table);
}

QString OdbcBackend::sameValue(const QString& col, int, const QVariant& original, QVariantList* params) const
{
    *params << original;
    return col + QLatin1String(" = ?");
}

QString OdbcBackend::oneRow(const QString&, const QString& where) const
{
    return where;
}

QStringList OdbcBackend::primaryKey(const QString&, const QString& table)
{
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> t = toWide(table);
    st.check(SQLPrimaryKeysW(st.h, nullptr, 0, nullptr, 0, t.data(), SQL_NTS));
    RowStore s;
    readAll(st, &s, false);
    QList<QPair<int, QString>> cols;
    for (std::size_t r = 0; r < s.rowCount(); ++r)
        cols.append({s.columns[4].get(r).toInt(), s.columns[3].get(r).toString()});
    std::sort(cols.begin(), cols.end());
    QStringList out;
    for (const auto& c : cols)
        out << c.second;
    return out;
}

bool OdbcBackend::newRowCondition(const QString&, const QString&, const QString& autoColumn, QString* where,
                                  QVariantList* params)
{
    if (autoColumn.isEmpty())
        return false;
    const QVariant id = lastIdentity();
    if (id.isNull())
        return false;
    *where = quote(autoColumn) + QLatin1String(" = ?");
    *params = {id};
    return true;
}

QVariant OdbcBackend::lastIdentity()
{
    QString sql;
    const QString d = dbms_.toLower();
    if (d.contains(QLatin1String("sqlite")))
        sql = QStringLiteral("SELECT last_insert_rowid()");
    else if (d.contains(QLatin1String("informix")))
        sql = QStringLiteral("SELECT DBINFO('sqlca.sqlerrd1') FROM systables WHERE tabid = 1");
    else
        sql = QStringLiteral("SELECT @@IDENTITY");
    RowStore s;
    queryNative(sql, {}, &s);
    if (s.rowCount() != 1)
        return {};
    return s.columns[0].get(0);
}

void OdbcBackend::begin()
{
    if (!ok(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        raise(diag(SQL_HANDLE_DBC, h_->dbc));
    inTransaction_ = true;
}

void OdbcBackend::commit()
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_COMMIT);
    const DbError e = ok(rc) ? DbError{} : diag(SQL_HANDLE_DBC, h_->dbc);
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
    if (e)
        raise(e);
}

void OdbcBackend::rollback()
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK);
    const DbError e = ok(rc) ? DbError{} : diag(SQL_HANDLE_DBC, h_->dbc);
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
    if (e)
        raise(e);
}

QList<CatalogTable> OdbcBackend::catalogTables()
{
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> types = toWide(QStringLiteral("TABLE,VIEW"));
    st.check(SQLTablesW(st.h, nullptr, 0, nullptr, 0, nullptr, 0, types.data(), SQL_NTS));
    RowStore s;
    readAll(st, &s, false);
    QList<CatalogTable> out;
    for (std::size_t r = 0; r < s.rowCount(); ++r) {
        const QString type = s.columns[3].get(r).toString().toUpper();
        if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW"))
            out.append({s.columns[2].get(r).toString(), type});
    }
    return out;
}

QList<CatalogColumn> OdbcBackend::catalogColumns(const QString& table)
{
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> t = toWide(table);
    st.check(SQLColumnsW(st.h, nullptr, 0, nullptr, 0, t.data(), SQL_NTS, nullptr, 0));
    RowStore s;
    readAll(st, &s, false);
    QList<CatalogColumn> out;
    for (std::size_t r = 0; r < s.rowCount(); ++r) {
        CatalogColumn c;
        c.name = s.columns[3].get(r).toString();
        c.type = adoType(SQLSMALLINT(s.columns[4].get(r).toInt()));
        c.declaredType = s.columns[5].get(r).toString();
        c.definedSize = isTextType(c.type) ? s.columns[6].get(r).toLongLong() : fixedSize(c.type);
        c.nullable = s.columns[10].get(r).toInt() != SQL_NO_NULLS;
        c.autoIncrement = c.declaredType.contains(QLatin1String("identity"), Qt::CaseInsensitive)
            || c.declaredType.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
        out.append(c);
    }
    return out;
}

QList<CatalogIndex> OdbcBackend::catalogIndexes(const QString& table)
{
    const QStringList pk = primaryKey({}, table);
    Stmt st(h_->dbc);
    std::vector<SQLWCHAR> t = toWide(table);
    st.check(SQLStatisticsW(st.h, nullptr, 0, nullptr, 0, t.data(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
    RowStore s;
    readAll(st, &s, false);
    QList<CatalogIndex> out;
    for (std::size_t r = 0; r < s.rowCount(); ++r) {
        const QString name = s.columns[5].get(r).toString();
        if (name.isEmpty())
            continue; // table statistics row
        CatalogIndex* ix = nullptr;
        for (CatalogIndex& i : out)
            if (i.name == name)
                ix = &i;
        if (!ix) {
            out.append(CatalogIndex{name, {}, false, s.columns[3].get(r).toInt() == 0, {}});
            ix = &out.back();
        }
        ix->columns << s.columns[8].get(r).toString();
    }
    for (CatalogIndex& i : out)
        i.primaryKey = !pk.isEmpty() && i.columns == pk && i.unique;
    return out;
}

QString OdbcBackend::sqlName(const QString& name) const
{
    return quote(name);
}

} // namespace vt::db
