#include "platform/db/Conexion.h"

#include "platform/db/DbFiles.h"
#include "platform/db/JetSql.h"
#include "platform/db/OdbcBackend.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteBackend.h"
#include "platform/files/Files.h"

#include <QFileInfo>

namespace vt::db {

namespace {

const QString kConnSource = QStringLiteral("Microsoft OLE DB Service Components");
const QString kAdoSource = QStringLiteral("ADODB.Connection");

[[noreturn]] void closedError()
{
    raise(3704, kAdoSource, QStringLiteral("Operation is not allowed when the object is closed."));
}

} // namespace

ConnectionString::ConnectionString(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = trimBlanks(text.mid(i, eq - i));
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar q = text[i++];
            while (i < n) {
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else if (i < n && text[i] == u'{') {
            // ODBC braces: DRIVER={SQLite3 ODBC Driver}
            const qsizetype close = text.indexOf(u'}', i);
            value = text.mid(i, (close < 0 ? n : close + 1) - i);
            const qsizetype semi = text.indexOf(u';', close < 0 ? n : close);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = trimBlanks(text.mid(i, (semi < 0 ? n : semi) - i));
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            parts_.append({key, value});
    }
}

QString ConnectionString::value(const QString& key) const
{
    for (const auto& p : parts_)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

bool ConnectionString::has(const QString& key) const
{
    for (const auto& p : parts_)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ConnectionString::without(const QStringList& keys) const
{
    QString out;
    for (const auto& p : parts_) {
        if (keys.contains(p.first, Qt::CaseInsensitive))
            continue;
        out += p.first + u'=' + p.second + u';';
    }
    return out;
}

bool isJetConnectionString(const QString& text)
{
    const QString provider = ConnectionString(text).value(QStringLiteral("Provider"));
    return provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive);
}

ConnImpl::~ConnImpl()
{
    backend.reset();
    holder.reset();
}

Conexion::Conexion() = default;

void Conexion::Open(const QString& text)
{
    if (isOpen())
        raise(3705, kAdoSource, QStringLiteral("Operation is not allowed when the object is open."));
    const vt::db::ConnectionString cs(text);
    auto d = std::make_shared<ConnImpl>();
    d->connectionString = text;
    const QString provider = cs.value(QStringLiteral("Provider"));
    if (isJetConnectionString(text)) {
        const QString source = cs.value(QStringLiteral("Data Source"));
        if (source.isEmpty())
            raise(err::Unspecified, kConnSource, QStringLiteral("Could not find file ''."));
        d->path = vt::files::resolve(source);
        const QString password = cs.value(QStringLiteral("Jet OLEDB:Database Password"));
        auto backend = std::make_unique<SqliteBackend>(d->path, password, false);
        d->holder = std::make_unique<LockHolder>(d->path);
        d->backend = std::move(backend);
    } else if (provider.isEmpty() && (cs.has(QStringLiteral("DRIVER")) || cs.has(QStringLiteral("DSN")))) {
        d->backend = std::make_unique<OdbcBackend>(text);
    } else {
        raise(err::ProviderMissing, QStringLiteral("ADODB.Connection"),
              QStringLiteral("Provider cannot be found. It may not be properly installed."));
    }
    d_ = std::move(d);
}

void Conexion::Close()
{
    // Recordsets still open on the connection keep their rows, detached.
    if (d_) {
        d_->backend.reset();
        d_->holder.reset();
    }
    d_.reset();
}

bool Conexion::isOpen() const
{
    return d_ && d_->backend;
}

bool Conexion::isJet() const
{
    return isOpen() && d_->backend->isJet();
}

QString Conexion::ConnectionString() const
{
    return d_ ? d_->connectionString : QString();
}

Backend* Conexion::backend() const
{
    return d_ ? d_->backend.get() : nullptr;
}

qint64 Conexion::Execute(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        closedError();
    return d_->backend->execute(sql, params);
}

qint64 Conexion::UpdateColumnByKey(const QString& table, const QString& keyColumn, const QString& column,
                                   const std::vector<qint64>& keys, const QVariantList& values)
{
    if (!isOpen())
        closedError();
    Q_ASSERT(qsizetype(keys.size()) == values.size());
    if (keys.empty())
        return 0;
    return d_->backend->updateColumnByKey(table, keyColumn, column, keys, values);
}

qint64 Conexion::ReadNumbersByKey(const QString& table, const QString& keyColumn, const QStringList& columns, qint64 lo,
                                   qint64 hi, std::vector<qint64>* keys, std::vector<double>* numbers,
                                   std::vector<NumberCell>* cells)
{
    if (!isOpen())
        closedError();
    keys->clear();
    numbers->clear();
    cells->clear();
    if (lo > hi)
        return 0;
    return d_->backend->readNumbersByKey(table, keyColumn, columns, lo, hi, keys, numbers, cells);
}

qint64 Conexion::UpdateColumnInPass(const QString& table, const QString& keyColumn, int field, qint64 lo, qint64 hi,
                                     Recordset* row, const std::vector<int>& read,
                                     const std::function<bool(QVariant*)>& value)
{
    if (!isOpen())
        closedError();
    if (lo > hi)
        return 0;
    auto store = std::make_shared<RowStore>();
    row->openOver(store, d_);
    struct CloseOnExit {
        Recordset* rs;
        ~CloseOnExit()
        {
            if (rs->isOpen())
                rs->Close();
        }
    } close{row};
    return d_->backend->updateColumnInPass(table, keyColumn, field, lo, hi, store, read, value);
}

Recordset Conexion::OpenRecordset(const QString& sql, CursorType cursor, LockType lock, const QVariantList& params)
{
    Recordset rs;
    rs.Open(sql, *this, cursor, lock, params);
    return rs;
}

void Conexion::BeginTrans()
{
    if (!isOpen())
        closedError();
    d_->backend->begin();
}

void Conexion::CommitTrans()
{
    if (!isOpen())
        closedError();
    d_->backend->commit();
}

void Conexion::RollbackTrans()
{
    if (!isOpen())
        closedError();
    d_->backend->rollback();
}

bool Conexion::inTransaction() const
{
    return isOpen() && d_->backend->inTransaction();
}

QString Conexion::path() const
{
    return d_ ? d_->path : QString();
}

sqlite3* Conexion::sqliteHandle() const
{
    if (!isOpen() || !d_->backend->isJet())
        return nullptr;
    // Whoever takes the handle may write through it.
    auto* b = static_cast<SqliteBackend*>(d_->backend.get());
    b->settleStreams();
    jet::statementsChanged(b->handle());
    return b->handle();
}

void Conexion::CreateJetDatabase(const QString& path, const QString& password)
{
    if (QFileInfo::exists(path))
        raise(-2147217897, kConnSource, QStringLiteral("Database already exists."));
    SqliteBackend b(path, password, true);
}

} // namespace vt::db
