#include "platform/db/DbFiles.h"

#include "platform/db/Conexion.h"
#include "platform/db/JetPassword.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqliteBackend.h"
#include "platform/files/Files.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include <thread>

namespace vt::db {

namespace {

constexpr qint64 kEntry = 62;
constexpr qint64 kMaxSlots = 255;
const QString kSource = QStringLiteral("Microsoft JET Database Engine");

bool lockRange(int fd, qint64 start, qint64 len, short type, bool test, bool* heldByOther = nullptr)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    if (test) {
        if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
            return false;
        if (heldByOther)
            *heldByOther = fl.l_type != F_UNLCK;
        return true;
    }
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Asked of the system once: every open of a file writes it.
QByteArray entryText()
{
    static const QByteArray entry = [] {
        QByteArray machine = QSysInfo::machineHostName().toLatin1().left(31);
        QByteArray user = QByteArrayLiteral("Admin");
        machine = machine.leftJustified(31, ' ');
        user = user.leftJustified(31, ' ');
        return machine + user;
    }();
    return entry;
}

[[noreturn]] void inUse(const QString& path)
{
    raise(err::FileInUse, kSource,
          QStringLiteral("Permission denied: the file '%1' is already in use.").arg(QFileInfo(path).fileName()));
}

void removeSidecars(const QString& path)
{
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
}

// A crashed writer leaves its committed rows in the -wal file: they are
// folded back into the database before it is copied or moved.
void checkpoint(const QString& path)
{
    if (!QFileInfo::exists(path + QLatin1String("-wal")))
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// Copies the schema and every row that can still be read from `src` into a
// new file `to`. A table stops at its first unreadable page. False when not
// even the schema can be read.
bool salvage(sqlite3* src, const QString& to)
{
    struct Object {
        QByteArray type, name, sql;
    };
    std::vector<Object> objects;
    {
        Stmt s;
        if (sqlite3_prepare_v2(src,
                               "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                               -1, &s.st, nullptr)
            != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
            objects.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)),
                               reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2))});
        if (rc != SQLITE_DONE)
            return false;
    }
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(to.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(out);
        return false;
    }
    struct Closer {
        sqlite3* d;
        ~Closer() { sqlite3_close_v2(d); }
    } closer{out};
    // The JET collation must exist for tables that declare it.
    jet::installFunctions(out);
    sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
    for (const Object& o : objects) {
        if (o.type != "table")
            continue;
        if (sqlite3_exec(out, o.sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            continue;
        Stmt read, write;
        const QByteArray q = "SELECT * FROM main." + quoteIdentifier(QString::fromUtf8(o.name)).toUtf8();
        if (sqlite3_prepare_v2(src, q.constData(), -1, &read.st, nullptr) != SQLITE_OK)
            continue;
        const int n = sqlite3_column_count(read.st);
        QByteArray ins = "INSERT INTO " + quoteIdentifier(QString::fromUtf8(o.name)).toUtf8() + " VALUES (";
        for (int i = 0; i < n; ++i)
            ins += i ? ",?" : "?";
        ins += ")";
        if (sqlite3_prepare_v2(out, ins.constData(), -1, &write.st, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(read.st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
            sqlite3_step(write.st);
            sqlite3_reset(write.st);
        }
    }
    // Counters continue where they were.
    {
        Stmt s;
        if (sqlite3_prepare_v2(src, "SELECT name, seq FROM main.sqlite_sequence", -1, &s.st, nullptr) == SQLITE_OK) {
            Stmt w;
            if (sqlite3_prepare_v2(out, "INSERT OR REPLACE INTO sqlite_sequence(name, seq) VALUES (?, ?)", -1, &w.st, nullptr)
                == SQLITE_OK)
                while (sqlite3_step(s.st) == SQLITE_ROW) {
                    sqlite3_bind_value(w.st, 1, sqlite3_column_value(s.st, 0));
                    sqlite3_bind_value(w.st, 2, sqlite3_column_value(s.st, 1));
                    sqlite3_step(w.st);
                    sqlite3_reset(w.st);
                }
        }
    }
    for (const Object& o : objects)
        if (o.type != "table")
            sqlite3_exec(out, o.sql.constData(), nullptr, nullptr, nullptr);
    return sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Salvages a damaged file through a copy whose header no longer vouches for
// its page count, so that SQLite reads the pages the file still has (a cut
// file is otherwise refused as a whole). Raises a wrong password.
bool salvageFile(const QString& from, const QString& to, const QString& password)
{
    const QString copy = to + QLatin1String(".salvage");
    QFile::remove(copy);
    if (!QFile::copy(from, copy))
        return false;
    struct Remover {
        QString p;
        ~Remover()
        {
            QFile::remove(p);
            QFile::remove(p + QLatin1String("-journal"));
        }
    } remover{copy};
    {
        QFile f(copy);
        if (!f.open(QIODevice::ReadWrite))
            return false;
        QByteArray header = f.read(100);
        if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3")))
            return false;
        // A WAL file stays behind: the copy is read as a plain file.
        header[18] = 1;
        header[19] = 1;
        // "Version valid for" unlike the change counter: the page count is
        // taken from the file's size.
        for (int i = 0; i < 4; ++i)
            header[92 + i] = char(~header[24 + i]);
        f.seek(0);
        f.write(header);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    struct Closer {
        sqlite3* d;
        ~Closer() { sqlite3_close_v2(d); }
    } closer{db};
    jet::installFunctions(db);
    const DbError pe = verifyJetPassword(db, QStringLiteral("main"), password);
    if (pe.number == err::WrongPassword)
        raise(pe);
    if (pe)
        return false;
    return salvage(db, to);
}

} // namespace

QString lockFilePath(const QString& databasePath)
{
    const QFileInfo fi(databasePath);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return vt::files::joinPath(fi.path(), base + QLatin1String(".LDB"));
}

namespace {

bool sameFile(int fd, const QByteArray& path)
{
    struct stat a = {}, b = {};
    return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The last holder removes the lock file, as the engine does: only when it
// can lock the whole file, so that nobody holds a slot in it.
void removeIfUnused(int fd, const QByteArray& path)
{
    if (lockRange(fd, 0, 0, F_WRLCK, false)) {
        if (sameFile(fd, path))
            ::unlink(path.constData());
        lockRange(fd, 0, 0, F_UNLCK, false);
    }
}

} // namespace

void removeLockFileIfUnused(const QString& databasePath)
{
    const QByteArray file = lockFilePath(databasePath).toUtf8();
    const int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    removeIfUnused(fd, file);
    ::close(fd);
}

LockHolder::LockHolder(const QString& databasePath)
{
    const QByteArray file = lockFilePath(databasePath).toUtf8();
    file_ = file;
    const QByteArray entry = entryText();
    for (int round = 0; round < 20; ++round) {
        fd_ = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return; // a read-only folder: the database still opens, unrecorded
        takeSlot(entry);
        // The last holder may have removed the file between our open and
        // our lock: a slot in a removed file would count for nobody.
        if (slot_ < 0 || sameFile(fd_, file))
            return;
        ::close(fd_);
        fd_ = -1;
        slot_ = -1;
    }
}

void LockHolder::takeSlot(const QByteArray& entry)
{
    const QByteArray blank(kEntry, ' ');
    for (int attempt = 0; attempt < 50 && slot_ < 0; ++attempt) {
        for (qint64 s = 0; s < kMaxSlots; ++s) {
            if (!lockRange(fd_, s * kEntry, kEntry, F_WRLCK, false))
                continue;
            if (slot_ < 0) {
                slot_ = s;
                if (::pwrite(fd_, entry.constData(), size_t(kEntry), s * kEntry) != kEntry) {
                    // keep the slot: the lock alone marks the holder
                }
                continue;
            }
            // A slot nobody holds: a crashed holder's entry is cleared.
            char buf[kEntry];
            const ssize_t got = ::pread(fd_, buf, size_t(kEntry), s * kEntry);
            if (got == kEntry && QByteArray(buf, kEntry) != blank) {
                if (::pwrite(fd_, blank.constData(), size_t(kEntry), s * kEntry) != kEntry) {
                }
            }
            lockRange(fd_, s * kEntry, kEntry, F_UNLCK, false);
            if (got < kEntry)
                break;
        }
        if (slot_ < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LockHolder::~LockHolder()
{
    if (fd_ < 0)
        return;
    if (slot_ >= 0) {
        const QByteArray blank(kEntry, ' ');
        if (::pwrite(fd_, blank.constData(), size_t(kEntry), slot_ * kEntry) != kEntry) {
        }
        lockRange(fd_, slot_ * kEntry, kEntry, F_UNLCK, false);
        removeIfUnused(fd_, file_);
    }
    ::close(fd_);
}

QStringList lockHolders(const QString& databasePath)
{
    QStringList out;
    const QByteArray file = lockFilePath(databasePath).toUtf8();
    const int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return out;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    for (qint64 s = 0; s * kEntry < size && s < kMaxSlots; ++s) {
        bool held = false;
        if (!lockRange(fd, s * kEntry, kEntry, F_WRLCK, true, &held) || !held)
            continue;
        char buf[kEntry];
        const ssize_t got = ::pread(fd, buf, size_t(kEntry), s * kEntry);
        out << trimBlanks(QString::fromLatin1(buf, got > 0 ? int(got) : 0));
    }
    ::close(fd);
    return out;
}

void ensureNotInUse(const QString& databasePath)
{
    if (!lockHolders(databasePath).isEmpty())
        inUse(databasePath);
}

void DeleteDatabaseFile(const QString& path)
{
    ensureNotInUse(path);
    if (!QFileInfo::exists(path))
        raise(err::FileNotFound, kSource, QStringLiteral("File not found"));
    if (!QFile::remove(path))
        raise(75, kSource, QStringLiteral("Path/File access error"));
    removeSidecars(path);
    removeLockFileIfUnused(path);
}

void RenameDatabaseFile(const QString& from, const QString& to)
{
    ensureNotInUse(from);
    if (QFileInfo::exists(to))
        ensureNotInUse(to);
    if (!QFileInfo::exists(from))
        raise(err::FileNotFound, kSource, QStringLiteral("File not found"));
    if (QFileInfo::exists(to))
        raise(58, kSource, QStringLiteral("File already exists"));
    checkpoint(from);
    if (!QFile::rename(from, to))
        raise(75, kSource, QStringLiteral("Path/File access error"));
    removeSidecars(from);
    removeLockFileIfUnused(from);
}

namespace {

// fsync of a file, or of a folder's entries.
bool syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

void ReplaceDatabaseFile(const QString& from, const QString& to, const QString& keepAs)
{
    ensureNotInUse(from);
    if (!QFileInfo::exists(from))
        raise(err::FileNotFound, kSource, QStringLiteral("File not found"));
    const bool old = QFileInfo::exists(to);
    if (old)
        ensureNotInUse(to);
    if (!keepAs.isEmpty() && QFileInfo::exists(keepAs))
        raise(58, kSource, QStringLiteral("File already exists"));
    // Both files whole in themselves first: the old one's journal must not
    // outlive it beside the new one, whose rows it does not describe.
    checkpoint(from);
    if (!syncPath(from, false))
        raise(75, kSource, QStringLiteral("Path/File access error"));
    if (old)
        checkpoint(to);
    removeSidecars(to);
    if (old && !keepAs.isEmpty()) {
        const QByteArray a = QFile::encodeName(to), b = QFile::encodeName(keepAs);
        // A second name of the old file, so that the rename below moves no
        // file away; a copy where the file system has no links.
        if (::link(a.constData(), b.constData()) != 0 && !QFile::copy(to, keepAs))
            raise(75, kSource, QStringLiteral("Path/File access error"));
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        raise(75, kSource, QStringLiteral("Path/File access error"));
    // Without this a crash could leave the old name's entry on disk.
    syncPath(QFileInfo(to).absolutePath(), true);
    removeSidecars(from);
    removeLockFileIfUnused(from);
}

void CopyDatabaseFile(const QString& from, const QString& to)
{
    ensureNotInUse(from);
    if (QFileInfo::exists(to))
        ensureNotInUse(to);
    checkpoint(from);
    const vt::files::TextResult r = vt::files::copyFile(from, to);
    if (!r.ok)
        raise(75, kSource, r.error);
    removeSidecars(to);
}

void CompactDatabase(const QString& source, const QString& destination)
{
    const ConnectionString src(source), dst(destination);
    const QString from = vt::files::resolve(src.value(QStringLiteral("Data Source")));
    const QString to = vt::files::normalizeSeparators(dst.value(QStringLiteral("Data Source")));
    if (!QFileInfo::exists(from))
        raise(err::Unspecified, kSource, QStringLiteral("Could not find file '%1'.").arg(from));
    if (QFileInfo::exists(to))
        raise(-2147217897, kSource, QStringLiteral("Database already exists."));
    ensureNotInUse(from);
    const QString password = src.value(QStringLiteral("Jet OLEDB:Database Password"));

    DbError damage;
    try {
        sqlite3* db = openSqliteFile(from, false);
        struct Closer {
            sqlite3* d;
            ~Closer() { sqlite3_close_v2(d); }
        } closer{db};
        if (DbError e = verifyJetPassword(db, QStringLiteral("main"), password))
            raise(e);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray u = to.toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        const DbError e = (rc == SQLITE_DONE || rc == SQLITE_OK) ? DbError{} : fromSqlite(db, rc, kSource);
        sqlite3_finalize(st);
        if (e)
            raise(e);
    } catch (const DbException& e) {
        QFile::remove(to);
        removeSidecars(to);
        if (e.number() != err::DamagedFile)
            throw;
        damage = e.error();
    }
    // A damaged file is rebuilt from what can still be read of it, so that
    // the recovery of an opening ends with a file that opens.
    if (damage && !salvageFile(from, to, password)) {
        QFile::remove(to);
        removeSidecars(to);
        raise(damage);
    }

    sqlite3* out = nullptr;
    try {
        out = openSqliteFile(to, false);
        if (DbError pe = setJetPassword(out, QStringLiteral("main"), dst.value(QStringLiteral("Jet OLEDB:Database Password"))))
            raise(pe);
    } catch (...) {
        sqlite3_close_v2(out);
        QFile::remove(to);
        removeSidecars(to);
        throw;
    }
    sqlite3_close_v2(out);
}

} // namespace vt::db
